#pragma once

#include "core/foundation/value.h"
#include "core/generation/create_rest_api.h"
#include "core/metadata/zandoro_application.h"
#include "core/shell/metadata_generators.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <vector>

// The local database's own schema as generation input and as a file.
namespace LocalSchemaGeneration {

// One column descriptor per column of every table and view of the local database (index entries
// and SQLite's own tables left out), joined with the optional sys_table_info and sys_column_info
// rows. Empty, and logged, when the catalogue cannot be read (one of the joined tables missing).
[[nodiscard]] std::vector<Value> catalogueRows();

// Writes the database definition file of the current schema as db_config.txt in `folder` (made
// when missing), replacing an earlier one whole or not at all. Answers the file's path; throws
// with the reason when the schema cannot be read or the file cannot be written.
QString createDbJsonFile(const QString &folder);

// Menu paths for the local tables of `rows`, with the local-schema rules: the twin of the run over
// a business system's column descriptors, over rows it is given instead of fetching them.
// Made per run and dropped; its task owns what it uses.
class NewMenuService {
public:
    // Throws GenerationError when the application has no type.
    NewMenuService(ZandoroApplication application, std::vector<Value> rows, GenerationProgress::Sink progress = {});

    // Paths, fields and links written in one transaction, then the post-generation rules over
    // every stored path of the application. Fails (GenerationError) when there are rows and the
    // application's type names no back-end kind.
    [[nodiscard]] QCoro::Task<CreateRestApi::Outcome> createAllMenus() const;

private:
    static QCoro::Task<CreateRestApi::Outcome> run(NewMenuService self, EntityType kind);

    ZandoroApplication m_application;
    std::vector<Value> m_rows;
    GenerationProgress::Sink m_progress;
};

// The installed application the local tables belong to: the one whose code is "Local" (in any
// case). Found by its code, never by a row id: ids differ between databases, and another
// application's stored forms must never be rewritten with the local tables' menus.
[[nodiscard]] std::optional<ZandoroApplication> installedLocalApplication();

// The catalogue's rows turned into menu paths of the local-schema application. Completes with the
// run's summary; fails with the reason, having changed nothing, when that application is not
// installed or has no type.
[[nodiscard]] QCoro::Task<QString> createNewEntityFromTableName(GenerationProgress::Sink progress = {});

inline const QString kDbConfigFileName = QStringLiteral("db_config.txt");

} // namespace LocalSchemaGeneration
