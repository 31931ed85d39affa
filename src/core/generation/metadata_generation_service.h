#pragma once

#include "core/shell/metadata_generators.h"

// The generators the administrator's actions start: menu metadata from an application's column
// descriptors, and child paths between paths that share a key. Installed once at start.
class MetadataGenerationService : public MetadataGenerators {
public:
    QCoro::Task<QString> createRestApis(ZandoroApplication application, GenerationProgress::Sink progress) override;
    QCoro::Task<QString> createMenuPathsWithParentPathForAll(std::optional<QString> applicationCode,
                                                               std::optional<EntityType> kind,
                                                               GenerationProgress::Sink progress) override;
    QCoro::Task<QString> resequenceMenuPaths(GenerationProgress::Sink progress) override;
    QCoro::Task<QString> createDbJsonFile(GenerationProgress::Sink progress) override;

    // Puts the one service of the process into MetadataGeneratorServices.
    static void install();

    // Used when the action names no application or no kind.
    static inline const QString kDefaultApplicationCode = QStringLiteral("OracleEBS");
};
