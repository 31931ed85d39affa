#pragma once

#include "core/foundation/enums.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/navigation_group.h"
#include "core/generation/developer_log.h"
#include "core/shell/metadata_generators.h"

#include <QHash>
#include <QStringList>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

// Links the top-level paths of one application and back-end kind: every pair that has a primary
// key of the same name (not one of nonLinkingKeyNames) gets a child under each of the two,
// filtered by the linked entity's keys, with copies of its stored fields. A child that already
// exists is not made again, so a second run adds nothing. Keeps no state.
class EbsImport {
public:
    struct Outcome {
        int topLevelPaths = 0;
        int created = 0;
    };

    // Completes when every pair is done; fails with the first error (children stored before it
    // stay). Yields to the event loop between pairs so the window keeps answering.
    [[nodiscard]] static QCoro::Task<Outcome> createMenuPathsWithParentPathForAll(QString applicationCode, EntityType kind,
                                                                                GenerationProgress::Sink progress = {});

    // "(a={{a}},b={{b}})": one piece per primary-key field, in field order.
    [[nodiscard]] static QString keyFilter(const MenuPath::FieldList &fields);

    // ---- Table-description import ----
    // Menu paths of application "OracleEBS" from the EBS table-description files of
    // `importFolder` (one JSON object per file: table key -> column descriptions), then the key
    // fields of those paths marked from the primary-key files of `keyFolder`. Every file is read
    // and checked before anything is written; the paths and fields are then written in one
    // transaction, so a bad file leaves the tables as they were.
    struct [[gnu::abi_tag("cxx11")]] ImportOutcome {
        int files = 0;
        int paths = 0;
        int fields = 0;
        int keyedPaths = 0;   // paths the key files named
        int markedFields = 0; // fields newly marked as keys
        [[nodiscard]] QString summary() const;
    };
    static inline const QString kEbsApplicationCode = QStringLiteral("OracleEBS");
    [[nodiscard]] static QCoro::Task<ImportOutcome> createMenus(QString importFolder, QString keyFolder,
                                                                GenerationProgress::Sink progress = {},
                                                                DeveloperLogSink log = {});
    // The paths of one description file's object (`prefix`: the file name before its first ".").
    // Throws GenerationError for a description it cannot read.
    [[nodiscard]] static MenuPath::PathList pathsOfFile(const QString &prefix, const Value &tables,
                                                       const QList<std::shared_ptr<NavigationGroup>> &groups,
                                                       const DeveloperLogSink &log = {});
    // The module of an EBS product code (any case); "OTHER" for an unknown one.
    [[nodiscard]] static QString moduleNameOf(const QString &code);
    // Entity name -> key field names, from every file of the folder; a later file's entry wins.
    [[nodiscard]] static QHash<QString, QStringList> findPrimaryKeys(const QString &keyFolder,
                                                                     const DeveloperLogSink &log = {});
    // The key names of the path address `url`: its own entry, else (for a "Qveo" address) the
    // address less its last 6 characters, else less its last 2, then 3.
    [[nodiscard]] static std::optional<QStringList> keysOf(const QString &url, const QHash<QString, QStringList> &keys);
    // Marks the key fields of the stored paths of application OracleEBS (kind oracleCloudSimilar)
    // only, in one transaction; a flag already set stays. Answers paths keyed and fields marked.
    static std::pair<int, int> updateMenuPathsWithPrimaryKeysForEbs(const QHash<QString, QStringList> &keys,
                                                                    const DeveloperLogSink &log = {});
};
