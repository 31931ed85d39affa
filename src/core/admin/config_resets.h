#pragma once

#include "core/shell/metadata_generators.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Database;
class ZandoroApplication;

namespace ConfigTransfer {
class ExportFiles;
} // namespace ConfigTransfer

// The resets of the local configuration as a whole. Each one that empties tables does it in one
// transaction: all of its tables are emptied, or none is.
namespace ConfigResets {

// The configuration tables "Delete All Configs" and "Reset Config" empty, in order. The form
// fields stay; menu-path ids are never handed out again, so they never attach to a new path.
[[nodiscard]] const QStringList &configurationTables();
// The personal tables "Delete All Personalization" empties, in order.
[[nodiscard]] const QStringList &personalizationTables();

// Empties the tables in one transaction; answers how many rows went. Throws DbError (nothing
// changed then).
int emptyTables(Database &db, const QStringList &tables);

// The actions; each answers its success text or throws std::runtime_error with the message.
[[nodiscard]] QString deleteAllConfigs(Database &db);
[[nodiscard]] QString deleteAllPersonalization(Database &db);

// Reloads one installed application's standard configuration: nothing on success, else why not.
using Reload = std::function<QCoro::Task<std::optional<QString>>(ZandoroApplication application)>;
// The installer's load.
[[nodiscard]] Reload installerReload();
// Empties the configuration tables, then reloads the standard configuration once per installed
// application, reporting each. Fails, naming every application that did not reload, when any did not.
[[nodiscard]] QCoro::Task<QString> resetConfig(Reload reload, GenerationProgress::Sink progress);

// Columns a database snapshot never carries a value in: credentials, tokens, keys and
// authorisation values of any table. The local schema's own key-named columns that hold no secret
// (field flags such as is_primary_key, result keys, the instance's authorisation type, end point
// and scopes) are kept, so the seed still describes its forms and instances.
[[nodiscard]] bool isCredentialColumn(const QString &table, const QString &column);
// Names of stored request headers and parameters whose value is a credential ("Authorization",
// "Cookie", "X-API-Key", "api_key", "access_token", "client_secret", ...).
[[nodiscard]] bool isCredentialName(const QString &name);
// A copy of the database made through SQLite (consistent while the app writes), with every
// credential column cleared, the values of the business tests' credential headers and parameters
// blanked and the freed pages wiped, gzip-compressed: the seed form of the
// initial database. Answers the gzip bytes. Throws DbError or std::runtime_error; while a long
// write holds the connection, DbError with its busy text and nothing is copied.
[[nodiscard]] QByteArray databaseSnapshot(Database &db);
// Writes the snapshot as "zandoro_erp.txt" into the export folder; answers the success text.
[[nodiscard]] QString exportDatabase(Database &db, ConfigTransfer::ExportFiles &files);

} // namespace ConfigResets
