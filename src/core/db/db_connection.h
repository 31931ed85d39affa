#pragma once

#include "core/db/app_assets.h"
#include "core/db/database.h"
#include "core/db/db_logging.h"
#include "core/db/keyset_pages.h"
#include "core/db/read_cancel.h"
#include "core/db/schema_inspector.h"
#include "core/db/search_criteria.h"
#include "core/db/search_indexes.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <utility>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// What a column-value search selects. Column names are checked against the table.
struct ColumnSearch {
    Value values = Value::object();             // column -> text or null; contains, or equal when exact
    std::optional<bool> exactMatch;             // absent counts as false
    Value sort = Value::object();               // {"asc"|"desc": column}; only the first entry counts
    Value equalColumns = Value::object();       // column -> column of the same row
    std::optional<int> limit;
    std::optional<int> offset;                  // a page index: skips limit * offset rows
    std::optional<std::vector<SearchCriteria>> criteria; // replaces `values` when given
    std::optional<ReadCancel> cancel;           // stops a read on the worker (findByColumnValuesAwaited)
};

// The one connection of the process to the local database file
// <support folder>/zandoro/db/zandoro_erp.db. The file is made from the initial database that
// ships with the app when it is missing, and opened by the first operation that needs it.
// UI thread only; every call runs to its end before it returns, so statements reach SQLite in
// the order the callers issue them.
//
// A long write (core/db/long_write.h) holds the connection between its slices: writes made then
// are refused with DbError, reads go on.
//
// Operations throw DbError unless they say otherwise. Table and column names are checked
// against the database's catalogue and quoted; values are always bound.
class DbConnection
{
public:
    [[nodiscard]] static DbConnection &instance();

    // The application-support folder under which "zandoro/db" lives. Tests point it at a
    // temporary folder; changing it closes an open handle.
    void setSupportFolder(const QString &folder);
    void setAssetLoader(AppAssets::Loader loader);
    // Where the files shipped with the app are read from (the initial database, the database
    // definition, the standard configuration files).
    [[nodiscard]] const AppAssets::Loader &assetLoader() const { return m_assets; }
    // Where the text of a failed opening goes; by default a new error-log file of FileUtils.
    void setOpenFailureLog(std::function<void(const QString &text)> log);
    [[nodiscard]] QString dbPath() const;

    // Opens on first use; throws DbError when the file cannot be made or opened.
    [[nodiscard]] Database &database();
    // As database(), for a caller that shows a failed opening to the user itself (the start-up's
    // error page, which writes the log file): the failure is not written to the open-failure log
    // and counts as written, so later uses that meet the same failure do not log it a second time.
    [[nodiscard]] Database &databaseReportedByCaller();
    [[nodiscard]] bool isOpen() const { return m_db.isOpen(); }
    void close();
    [[nodiscard]] SchemaInspector &schema() { return m_schema; }

    // Creates a table from its creation statement; a failure is logged, not passed on.
    void initTable(const QString &createSql);

    // Changes a row on its way into a table, in the caller's map (the layer that knows which
    // columns hold secrets installs one, so that credentials never reach a row in the clear).
    using RowProtector = std::function<void(const QString &table, Value &row)>;
    // Installs the protector every insert and update passes through; answers the previous one.
    static RowProtector setRowProtector(RowProtector protector);

    // Brings a file written at an older user version up to this one (given the stored version),
    // inside the transaction that sets the new version; the layer that knows what the shipped
    // file holds installs it. A failure leaves the file at its old version, so the next opening
    // tries again, and the file opens all the same.
    using VersionUpgrade = std::function<void(Database &db, int storedVersion)>;
    // Installs the upgrade; answers the previous one.
    static VersionUpgrade setVersionUpgrade(VersionUpgrade upgrade);

    // Columns of one table that may hold only protected text (starting with `prefix`). The database
    // itself refuses a clear value in them, whatever code writes the row; the layer that knows
    // the secret columns installs them before the database is opened.
    struct GuardedColumns {
        QString table;
        QStringList columns;
        QString prefix;
    };
    static void setGuardedColumns(GuardedColumns guarded);

    // Booleans of the row become 1 and 0 in the caller's map, and the row passes the installed
    // protector. Answers the new row id.
    qint64 insertObject(const QString &table, Value &row);
    // Sets every column of the row on the row whose column id equals `id`; answers the count.
    int updateObject(const QString &table, Value &row, qint64 id);
    int deleteObject(const QString &table, const QString &keyColumn, qint64 id);
    // "SUCCESS", or the failure's text.
    QString deleteAllRows(const QString &table);
    // The first row whose key equals the id, or an empty map (also for a null id, without a
    // query, and after a failure).
    Value findById(const QString &table, const QString &keyColumn, const Value &id);
    std::vector<Value> findByColumnValues(const QString &table, const ColumnSearch &search);
    // The same rows by the same statements; a table of SearchIndexes::kLargeTable rows or more is
    // read (and given its missing search indexes) on BackgroundReads' thread while the caller's
    // event loop runs on. A small table is read at once. Throws what findByColumnValues throws, and
    // DbError when the connection was closed (the file replaced or moved) before the rows came,
    // or when `search.cancel` was cancelled before the worker's rows came.
    QCoro::Task<std::vector<Value>> findByColumnValuesAwaited(QString table, ColumnSearch search);
    std::vector<Value> findBySQL(const QString &sql, const SqlParams &params = {});
    // The rows findBySQL answers, handed to `visit` one by one as Statement::eachRow hands them.
    void eachRowOfSQL(const QString &sql, const SqlParams &params, const std::function<void(const Value &row)> &visit);
    // Absent when the query failed (the failure is logged).
    std::optional<std::vector<Value>> fetchAllRows(const QString &table);
    std::optional<std::vector<Value>> runSQL(const QString &sql, const SqlParams &params = {});
    // Runs one statement with values, or a script of several without; a failure is logged and
    // not passed on. executeOrThrow passes it on.
    void execute(const QString &sql, const SqlParams &params = {});
    void executeOrThrow(const QString &sql, const SqlParams &params = {});

    // Factory reset: closes the file and puts the initial database in its place. The new file is
    // written under a temporary name and renamed over the old one, nothing is dropped in place:
    // a failure (thrown) leaves the old database whole. The next use opens the new file. While a
    // long write holds the connection it throws the long write's busy text and changes nothing.
    void reInitializeDb();

    // Set when the last opening found an empty or table-less database file, moved it aside and
    // started from the initial database: the text for the user, naming where the old file went.
    // Taking it clears it.
    [[nodiscard]] std::optional<QString> takeRecoveryNotice() { return std::exchange(m_recoveryNotice, std::nullopt); }

private:
    DbConnection();
    void openDatabase();
    void loadInitialDb(const QString &path);
    // True for a file without a single table (an empty file too); a damaged file says false.
    static bool holdsNoTables(Database &db);
    // An existing file with nothing usable in it (no bytes, or no table) is renamed aside and the
    // initial database written in its place; a damaged file is left for the open to report.
    void replaceUnusableFile(const QString &path);
    Statement &cachedStatement(const QString &sql);
    // Prepares and binds a statement of the caller's text, lets `read` step it, and keeps the
    // connection's caches true when the text wrote or changed the schema.
    void runQuery(const QString &sql, const SqlParams &params, const std::function<void(Statement &)> &read);
    void schemaMayHaveChanged();
    struct PlannedSearch;
    // The statements of a search, checked and bound; its indexes made here or left to the caller.
    PlannedSearch planSearch(const QString &table, const ColumnSearch &search, bool indexHere);
    void keepPageEnd(const PlannedSearch &plan, const std::vector<Value> &rows);
    // Counts of close() and of schemaMayHaveChanged() calls: a search that awaited its rows keeps
    // what they taught only when neither moved meanwhile.
    quint64 m_closings = 0;
    quint64 m_schemaChanges = 0;
    // Refuses, on this connection, any write of a clear value into a secret column of
    // app_instance: raw SQL cannot bypass the protection insertObject and updateObject apply.
    void guardSecretColumns(Database &db);
    SearchIndexes m_searchIndexes;

    QString m_supportFolder;
    AppAssets::Loader m_assets;
    std::function<void(const QString &)> m_openFailureLog;
    QString m_dbPath;
    std::optional<QString> m_recoveryNotice;
    QString m_loggedOpenFailure;
    bool m_callerReportsOpenFailure = false;
    // The window's connection. Owned by the window's thread, which opens, uses and closes it; the
    // one other thread that touches it is a long write's commit on a pool thread
    // (LongWrite::commitOffThread), which is why it is opened serialized (ThreadUse::shared) and
    // why closing it waits for that commit.
    Database m_db;
    SchemaInspector m_schema;
    std::unordered_map<QString, std::unique_ptr<Statement>> m_statements;
    // The statement of the last insert (and of the last update) and the columns it names, in
    // order: a generic save writes rows of one table with the same columns one after another, and
    // rebuilding the text (with a schema look-up per column) cost more than the write itself.
    // Forgotten with m_statements.
    struct LastWrite {
        QString table;
        std::vector<std::string> columns;
        Statement *statement = nullptr;
    };
    LastWrite m_lastInsert;
    // Updates of one kind of record come in a few shapes (a member written only when the record
    // has a value for it), which follow each other in any order: the last few are kept.
    std::vector<LastWrite> m_lastUpdates;
    void forgetLastWrites()
    {
        m_lastInsert = {};
        m_lastUpdates.clear();
    }
    KeysetPages m_keysetPages;
    [[nodiscard]] static bool writesLike(const LastWrite &last, const QString &table, const Value &row);
};
