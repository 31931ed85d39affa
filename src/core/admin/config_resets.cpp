/*
 * Empties groups of configuration tables, can then reload the installed applications, and produces
 * a gzip-compressed copy of the database with its credentials cleared. Both delete actions and the
 * reset go through emptyTables, which owns the transaction and the clearing of the caches. The
 * export takes another road: databaseSnapshot copies the live database into a temporary file and
 * scrubs that copy, and exportDatabase writes the resulting bytes into the export folder. What
 * gets scrubbed is decided by isCredentialColumn and isCredentialName, so a new credential column
 * is covered only if its name is caught there.
 */
#include "core/admin/config_resets.h"

#include "core/admin/config_transfer.h"
#include "core/admin/zandoro_application_service.h"
#include "core/db/database.h"
#include "core/db/db_connection.h"
#include "core/db/db_error.h"
#include "core/db/long_write.h"
#include "core/foundation/gzip_codec.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/menu_path_repository.h"
#include "core/session/app_instance_source.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcConfigResets, "pontum.admin.resets")

namespace ConfigResets {

namespace {

// The seed file of new installations; the initial-database asset has this form.
const QString kSeedFileName = QStringLiteral("zandoro_erp.txt");

std::vector<QString> tablesOf(Database &db)
{
    // SQLite's own tables, such as sqlite_sequence, are left out. The names are collected in full,
    // so this statement is finished before a caller changes the tables.
    Statement statement(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    std::vector<QString> names;
    while (statement.step())
        names.push_back(value::toQString(statement.column(0)));
    return names;
}

struct Column {
    QString name;
    bool notNull = false;
};

std::vector<Column> columnsOf(Database &db, const QString &table)
{
    Statement statement(db, "SELECT name, \"notnull\" FROM pragma_table_info(?1)");
    statement.bind(1, Value(table.toStdString()));
    std::vector<Column> columns;
    while (statement.step())
        columns.push_back({value::toQString(statement.column(0)), statement.column(1) == 1});
    return columns;
}

// The empty value of a column: NULL, or the empty text where the column refuses NULL.
QString clearedValueOf(const Column &column)
{
    return column.notNull ? QStringLiteral("''") : QStringLiteral("NULL");
}

// The stored requests of the business tests keep their credentials as rows (a header named
// "Authorization", a parameter named "api_key"): their values are blanked, the rows kept.
void scrubCredentialRows(Database &snapshot, const std::vector<QString> &tables)
{
    for (const char *name : {"biz_test_header", "biz_test_param"}) {
        const QString table = QString::fromLatin1(name);
        // A database without this table is passed over, since preparing the SELECT below would
        // fail.
        if (std::find(tables.begin(), tables.end(), table) == tables.end())
            continue;
        // The ids are gathered first and the reading statement is closed with its block, so the
        // updates do not run under an open cursor on the same table.
        std::vector<Value> ids;
        {
            Statement rows(snapshot, (QStringLiteral("SELECT id, element_name, value FROM ") + quoteIdentifier(table)).toStdString());
            while (rows.step()) {
                const QString element = value::toQString(rows.column(1));
                const QString stored = value::toQString(rows.column(2)).trimmed();
                // Catches a credential stored under a harmless name: an element "X-Forward" with
                // the value "bearer abc" is blanked because of its scheme. The space after the
                // scheme is part of the test, so "Bearerabc" does not match.
                const bool schemeValue = stored.startsWith(QLatin1String("Bearer "), Qt::CaseInsensitive)
                    || stored.startsWith(QLatin1String("Basic "), Qt::CaseInsensitive);
                if (isCredentialName(element) || schemeValue)
                    ids.push_back(rows.column(0));
            }
        }
        Statement blank(snapshot, (QStringLiteral("UPDATE ") + quoteIdentifier(table) + QStringLiteral(" SET value = '' WHERE id = ?1")).toStdString());
        for (const Value &id : ids) {
            blank.bind(1, id);
            blank.run();
            // SQLite refuses new bindings on a statement that has run and was not reset, so the
            // next id depends on this.
            blank.reset();
        }
    }
}

// Clears every credential column of the snapshot and the credential rows of the stored requests,
// then rewrites the file so that no page still holds an old value (secure_delete zeroes what the
// updates free; the VACUUM drops free pages).
void scrubCredentials(Database &snapshot)
{
    // Has to precede the updates, because it affects only content freed after it is set.
    snapshot.exec("PRAGMA secure_delete = ON");
    {
        Transaction transaction(snapshot);
        const std::vector<QString> tables = tablesOf(snapshot);
        for (const QString &table : tables) {
            for (const Column &column : columnsOf(snapshot, table)) {
                if (!isCredentialColumn(table, column.name))
                    continue;
                // There is no WHERE, so the column is cleared in every row: a nullable
                // access_token becomes NULL, one declared NOT NULL becomes the empty text.
                snapshot.exec((QStringLiteral("UPDATE ") + quoteIdentifier(table) + QStringLiteral(" SET ") +
                               quoteIdentifier(column.name) + QStringLiteral(" = ") + clearedValueOf(column))
                                  .toStdString());
            }
        }
        scrubCredentialRows(snapshot, tables);
        transaction.commit();
    }
    // VACUUM cannot run inside a transaction, hence the block above that ends it first.
    snapshot.exec("VACUUM");
}

} // namespace

const QStringList &configurationTables()
{
    static const QStringList tables = {
        QStringLiteral("chart_definition"), QStringLiteral("app_instance"),     QStringLiteral("user_favourite"),
        QStringLiteral("dashboard_tab"),    QStringLiteral("user_dashboard"),   QStringLiteral("saved_search_result"),
        QStringLiteral("navigation_group"), QStringLiteral("menu_path"),
    };
    return tables;
}

const QStringList &personalizationTables()
{
    // Both tables are also in configurationTables(), so deleting all configurations removes the
    // personal rows too.
    static const QStringList tables = {QStringLiteral("user_favourite"), QStringLiteral("saved_search_result")};
    return tables;
}

int emptyTables(Database &db, const QStringList &tables)
{
    int removed = 0;
    {
        Transaction transaction(db);
        for (const QString &table : tables) {
            // Menu paths are deleted through their repository instead of the plain DELETE below;
            // the count it answers joins the same sum.
            if (table == QLatin1String("menu_path")) {
                removed += MenuPathRepository::deleteAllPaths(db);
                continue;
            }
            db.exec((QStringLiteral("DELETE FROM ") + quoteIdentifier(table)).toStdString());
            // Read directly after its DELETE, since SQLite's count covers only the latest
            // statement. Deleting 3 favourites and then 2 saved results gives 5.
            removed += db.changes();
        }
        // An exception before this point skips both the commit and the clearing of the caches, so
        // the caches are dropped only for rows that are really gone.
        transaction.commit();
    }
    // What the screens hold of these tables is read again on next use.
    CacheState::clearAllCaches();
    return removed;
}

QString deleteAllConfigs(Database &db)
{
    const int removed = emptyTables(db, configurationTables());
    return QStringLiteral("\nThe configuration tables are emptied: %1 rows deleted.").arg(removed);
}

QString deleteAllPersonalization(Database &db)
{
    const int removed = emptyTables(db, personalizationTables());
    return QStringLiteral("\nFavourites and saved queries are deleted: %1 rows.").arg(removed);
}

Reload installerReload()
{
    return [](ZandoroApplication application) {
        return ZandoroApplicationService().installApplication(std::move(application), ZandoroApplicationService::kInstall);
    };
}

QCoro::Task<QString> resetConfig(Reload reload, GenerationProgress::Sink progress)
{
    if (progress)
        progress({QStringLiteral("Emptying the configuration tables"), 0, 0});
    Database &db = DbConnection::instance().database();
    // This is committed before the first reload starts, so a reload that fails later does not
    // bring the old rows back.
    const int removed = emptyTables(db, configurationTables());

    std::vector<ZandoroApplication> installed;
    for (ZandoroApplication &application : ZandoroApplicationService::allApplications()) {
        // A missing install flag counts as 0 and excludes the application. A missing code counts
        // as empty and does not, while "local" is left out in any letter case.
        if (application.isInstalled.value_or(0) == 1 && application.code.value_or(QString()).compare(QLatin1String("local"), Qt::CaseInsensitive) != 0)
            installed.push_back(std::move(application));
    }
    QStringList failures;
    int done = 0;
    for (const ZandoroApplication &application : installed) {
        const QString name = application.name.value_or(application.code.value_or(QStringLiteral("an application")));
        // The count is of applications already finished: with three of them the reports run 0, 1
        // and 2 of 3.
        if (progress)
            progress({QStringLiteral("Reloading %1").arg(name), done, int(installed.size())});
        std::optional<QString> problem;
        // Covers both the call that makes the task and the wait for it, so one application's
        // exception becomes its failure text and the loop goes on to the next.
        try {
            auto load = reload(application);
            problem = co_await std::move(load);
        } catch (const std::exception &e) {
            problem = QString::fromUtf8(e.what());
        }
        // A blank text counts as success, just as no text does.
        if (problem && !problem->trimmed().isEmpty())
            failures << name + QStringLiteral(": ") + *problem;
        ++done;
    }
    // Runs before failures are reported, because the tables have been emptied whether or not every
    // reload succeeded.
    auto refresh = session::setAppAndInstances(true);
    co_await std::move(refresh);
    // The failure texts are inserted last, so a "%1" inside one of them is not taken for a
    // placeholder.
    if (!failures.isEmpty())
        throw std::runtime_error(QStringLiteral("The configuration tables were emptied (%1 rows), but %2 of %3 applications did not "
                                                "reload:\n%4")
                                     .arg(removed)
                                     .arg(failures.size())
                                     .arg(installed.size())
                                     .arg(failures.join(QLatin1Char('\n')))
                                     .toStdString());
    co_return QStringLiteral("\nThe configuration is reset: %1 rows deleted and %2 applications reloaded.").arg(removed).arg(installed.size());
}

bool isCredentialName(const QString &name)
{
    QString words = name.trimmed().toLower();
    words.replace(QLatin1Char('-'), QLatin1Char('_')).replace(QLatin1Char(' '), QLatin1Char('_'));
    static const QStringList parts = {QStringLiteral("password"), QStringLiteral("passwd"),    QStringLiteral("secret"),
                                      QStringLiteral("token"),    QStringLiteral("key"),       QStringLiteral("auth"),
                                      QStringLiteral("cookie"),   QStringLiteral("credential"), QStringLiteral("signature"),
                                      QStringLiteral("session")};
    // A part found anywhere is enough: "X-API-Key" matches through "key", and "Author" through
    // "auth". This is broader than isCredentialColumn, which accepts "auth" only at the start.
    for (const QString &part : parts)
        if (words.contains(part))
            return true;
    return false;
}

bool isCredentialColumn(const QString &table, const QString &column)
{
    const QString name = column.toLower();
    // Asked first, so a column the instance declares secret is cleared even if the list of
    // exceptions below names it. The column is compared as given here, and in lower case from
    // there on.
    if (table == QLatin1String("app_instance") && AppInstance::secretColumnNames().contains(column))
        return true;
    // Key- and auth-named columns of the local schema that describe data, not secrets.
    static const QStringList described = {
        QStringLiteral("is_primary_key"),     QStringLiteral("is_foreign_key"),     QStringLiteral("is_unique_key"),
        QStringLiteral("search_result_key"),  QStringLiteral("save_result_key"),    QStringLiteral("rest_data_key"),
        QStringLiteral("authorization_type"), QStringLiteral("authorization_end_point"), QStringLiteral("auth_scopes"),
        QStringLiteral("token_end_point")};
    // Must come before the general test, which would otherwise claim "is_primary_key" through
    // "key" and "token_end_point" through "token".
    if (described.contains(name))
        return false;
    // "auth" counts only at the start, so "last_author" keeps its values while "auth_header" is
    // cleared.
    return name.contains(QLatin1String("password")) || name.contains(QLatin1String("passwd")) ||
           name.contains(QLatin1String("secret")) || name.contains(QLatin1String("token")) ||
           name.contains(QLatin1String("key")) || name.startsWith(QLatin1String("auth")) ||
           name.contains(QLatin1String("credential")) || name.contains(QLatin1String("cookie"));
}

QByteArray databaseSnapshot(Database &db)
{
    // Removes itself with its contents when the function ends, also by an exception, so the copy
    // does not outlast the call.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw DbError(QStringLiteral("cannot make a temporary folder for the database copy"));
    const QString path = folder.filePath(QStringLiteral("snapshot.db"));
    // The backup reads through the app's own connection, so between two slices of a long write
    // it would copy that write's unfinished transaction: half an import, as if it were whole.
    LongWrite::refuseWhileHeld();
    // SQLite copies a consistent state of the live database, whatever the app writes meanwhile.
    db.backupTo(path);
    {
        // The inner block closes this connection before the file is read, so the bytes read below
        // are those of the finished, scrubbed database.
        Database snapshot = Database::open(path);
        scrubCredentials(snapshot);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("cannot read the database copy: %1").arg(file.errorString()));
    return gzip::compress(file.readAll());
}

QString exportDatabase(Database &db, ConfigTransfer::ExportFiles &files)
{
    // Taken before the folder is touched: if the copy is refused or fails, no export file is
    // written.
    const QByteArray seed = databaseSnapshot(db);
    // The name ends in .txt although the content is gzip data. The message shows the path that
    // write answers, and write throws TransferError when it cannot create the file.
    const QString path = files.write(std::nullopt, kSeedFileName, seed);
    return QStringLiteral("\nThe database is exported to %1").arg(path);
}

} // namespace ConfigResets
