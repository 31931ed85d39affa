#pragma once

#include "core/foundation/enums.h"
#include "core/metadata/zandoro_application.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// What a long generation run reports while it works: the step, and how far it is when the step
// counts (done of total; total 0 when it does not).
struct GenerationProgress {
    QString step;
    int done = 0;
    int total = 0;

    using Sink = std::function<void(const GenerationProgress &)>;
    friend bool operator==(const GenerationProgress &, const GenerationProgress &) = default;
};

// The metadata generators the administrator's actions start. Declared here so that the actions
// (which sit beside the generators, not above them) can reach them; the generators install the
// implementation at start. Each run completes with the text the action reports on success and
// fails (std::exception) with the reason otherwise.
class MetadataGenerators {
public:
    virtual ~MetadataGenerators() = default;

    // Menu paths and form fields of an installed application from the column descriptors its
    // first instance serves at the application's base path followed by "/DbInfo".
    virtual QCoro::Task<QString> createRestApis(ZandoroApplication application, GenerationProgress::Sink progress) = 0;
    // Child paths between the top-level paths of one application and back-end kind that share a
    // primary-key name. Without a code or a kind: the Oracle EBS paths ("OracleEBS",
    // oracleCloudSimilar).
    virtual QCoro::Task<QString> createMenuPathsWithParentPathForAll(std::optional<QString> applicationCode,
                                                                       std::optional<EntityType> kind,
                                                                       GenerationProgress::Sink progress) = 0;
    // Renumbers menu_path and menu_form_field from 1 without gaps, in one transaction, and points
    // fields, favourites and saved queries at their paths' new ids. Completes with a summary.
    virtual QCoro::Task<QString> resequenceMenuPaths(GenerationProgress::Sink progress) = 0;
    // Writes the database definition file of the current schema; completes with its path.
    virtual QCoro::Task<QString> createDbJsonFile(GenerationProgress::Sink progress) = 0;
};

namespace MetadataGeneratorServices {
// Not owned; null uninstalls. Answers the previous one.
MetadataGenerators *set(MetadataGenerators *generators);
[[nodiscard]] MetadataGenerators *get();
} // namespace MetadataGeneratorServices
