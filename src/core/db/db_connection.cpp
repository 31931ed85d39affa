#include "core/db/db_connection.h"

#include "core/db/background_reads.h"
#include "core/db/db_error.h"
#include "core/db/local_schema.h"
#include "core/db/long_write.h"
#include "core/foundation/file_utils.h"
#include "core/foundation/gzip_codec.h"
#include "core/foundation/service_slot.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// The shipped initial database is made from the schema at build time and stays far below this.
constexpr qsizetype kMaxInitialDatabaseBytes = qsizetype(64) * 1024 * 1024;

void printLine(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

ServiceSlot<DbConnection::VersionUpgrade> g_versionUpgrade("database version upgrade");

// Runs the installed upgrade of a file at an older version; false when it failed, which undoes
// only its own changes.
bool upgradeToThisVersion(Database &db, int storedVersion)
{
    const DbConnection::VersionUpgrade &upgrade = g_versionUpgrade.get();
    if (!upgrade)
        return true;
    try {
        Transaction step(db);
        upgrade(db, storedVersion);
        step.commit();
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcDb) << "the database file stays at version" << storedVersion << "; its upgrade failed:" << e.what();
        return false;
    }
}

// Booleans are never stored as such.
void convertBooleans(Value &row)
{
    for (auto &entry : row.items()) {
        if (entry.value().is_boolean())
            entry.value() = entry.value().get<bool>() ? 1 : 0;
    }
}

// Only these statements can make, remake or change a table (and drop its triggers with it).
bool changesSchema(const QString &sql)
{
    static const QRegularExpression words(QStringLiteral("\\b(CREATE|ALTER|DROP)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return words.match(sql).hasMatch();
}

// The pattern that finds the value anywhere in a column. A "%" or "_" the user typed stays a
// wildcard; the value is bound as a parameter, never written into the statement.
QString likeContains(const Value &v)
{
    return QLatin1Char('%') + value::toQString(v) + QLatin1Char('%');
}

const QString kLike = QStringLiteral(" LIKE ");

} // namespace

DbConnection &DbConnection::instance()
{
    static DbConnection connection;
    return connection;
}

DbConnection::DbConnection()
    : m_assets(&AppAssets::load)
    , m_openFailureLog([](const QString &text) {
        (void)FileUtils::instance().createFile(FilePurpose::WriteLog, std::nullopt, text.toUtf8());
    })
{
}

void DbConnection::setOpenFailureLog(std::function<void(const QString &text)> log)
{
    m_openFailureLog = std::move(log);
    m_loggedOpenFailure.clear();
}

void DbConnection::setSupportFolder(const QString &folder)
{
    close();
    m_supportFolder = folder;
}

void DbConnection::setAssetLoader(AppAssets::Loader loader)
{
    m_assets = std::move(loader);
}

QString DbConnection::dbPath() const
{
    QString support = m_supportFolder;
    if (support.isEmpty())
        support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(support).filePath(QStringLiteral("zandoro/db/zandoro_erp.db"));
}

Database &DbConnection::database()
{
    if (!m_db.isOpen())
        openDatabase();
    return m_db;
}

Database &DbConnection::databaseReportedByCaller()
{
    const bool previous = std::exchange(m_callerReportsOpenFailure, true);
    try {
        Database &db = database();
        m_callerReportsOpenFailure = previous;
        return db;
    } catch (...) {
        m_callerReportsOpenFailure = previous;
        throw;
    }
}

void DbConnection::close()
{
    ++m_closings;
    // A long write's transaction ends with the handle: it must not go on writing into the next one.
    LongWrite::connectionClosing();
    m_keysetPages.forget();
    m_searchIndexes.forget();
    forgetLastWrites();
    m_statements.clear();
    m_schema.forget();
    m_db.close();
    // After this connection let go of its locks: a worker's read waiting for them would otherwise
    // wait out its busy timeout before it could stop.
    BackgroundReads::closeConnections();
}

void DbConnection::openDatabase()
{
    m_dbPath = dbPath();
    qCDebug(lcDb) << "Dbpath" << QFileInfo(m_dbPath).absolutePath();
    try {
        if (!QFileInfo::exists(m_dbPath))
            loadInitialDb(m_dbPath);
        // Instance rows and their protected secrets live here: nobody else may read the file.
        QFile::setPermissions(m_dbPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Database db = Database::open(m_dbPath);
        // Checked on the connection the app keeps: a second connection only to look reads and
        // parses the whole schema once more on every start.
        if (holdsNoTables(db)) {
            db.close();
            replaceUnusableFile(m_dbPath);
            QFile::setPermissions(m_dbPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            db = Database::open(m_dbPath);
        }
        {
            Transaction tx(db);
            const int stored = db.userVersion();
            if (stored < LocalSchema::kUserVersion) {
                printLine(QStringLiteral("DbVersion oldVersion: %1 newVersion : %2 ")
                              .arg(stored)
                              .arg(LocalSchema::kUserVersion));
                if (upgradeToThisVersion(db, stored))
                    db.setUserVersion(LocalSchema::kUserVersion);
            } else if (stored > LocalSchema::kUserVersion) {
                // A file written by a newer build keeps its mark, so that build still sees its own version.
                qCWarning(lcDb) << "the database file has version" << stored << "newer than"
                                << LocalSchema::kUserVersion << "; its version mark is kept";
            }
            tx.commit();
        }
        guardSecretColumns(db);
        SearchIndexes::indexConfigurationLookups(db);
        m_db = std::move(db);
        m_loggedOpenFailure.clear();
    } catch (const std::exception &e) {
        qCWarning(lcDb) << "Unable to openDB" << e.what();
        // C++ exceptions carry no stack trace; the text names the step that failed.
        // Every use retries the open: the same failure is written to the log once, not once per try.
        const QString text = QString::fromUtf8(e.what()) + QStringLiteral(" trace: ") + QStringLiteral("DbConnection::openDatabase");
        if (text != m_loggedOpenFailure) {
            m_loggedOpenFailure = text;
            if (m_openFailureLog && !m_callerReportsOpenFailure)
                m_openFailureLog(text);
        }
        throw;
    }
}

void DbConnection::loadInitialDb(const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw DbError(QStringLiteral("cannot create the folder of %1").arg(path));
    const std::optional<QByteArray> asset = m_assets ? m_assets(AppAssets::kInitialDatabase) : std::nullopt;
    if (!asset)
        throw DbError(QStringLiteral("the initial database %1 is missing").arg(AppAssets::kInitialDatabase));
    const QByteArray bytes = gzip::decompress(*asset, kMaxInitialDatabaseBytes);
    if (!bytes.startsWith(QByteArrayLiteral("SQLite format 3")))
        throw DbError(QStringLiteral("the initial database %1 holds no SQLite database").arg(AppAssets::kInitialDatabase));
    // Written to a temporary file and renamed, so a crash never leaves a truncated file that a
    // later start would take for a database.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw DbError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

namespace {

// Renames the file to "<path>.unusable-<UTC second>", with "-2", "-3", ... when that name is taken
// (a second unusable file within the same second); answers the new name, or empty when none worked.
QString moveUnusableFileAside(const QString &path)
{
    const QString stem =
        path + QStringLiteral(".unusable-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    constexpr int kAsideAttempts = 1000;
    for (int attempt = 1; attempt <= kAsideAttempts; ++attempt) {
        const QString aside = attempt == 1 ? stem : stem + QLatin1Char('-') + QString::number(attempt);
        // rename never replaces an existing file, so an earlier aside copy is never lost.
        if (!QFileInfo::exists(aside) && QFile::rename(path, aside))
            return aside;
    }
    return {};
}

} // namespace

bool DbConnection::holdsNoTables(Database &db)
{
    try {
        Statement count(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'");
        return count.step() && count.column(0) == Value(0);
    } catch (const std::exception &) {
        // Not a database at all: the open fails on its first real use and says so.
        return false;
    }
}

void DbConnection::replaceUnusableFile(const QString &path)
{
    const QString aside = moveUnusableFileAside(path);
    if (aside.isEmpty())
        throw DbError(QStringLiteral("the database file %1 holds no tables and cannot be moved aside").arg(path));
    loadInitialDb(path);
    m_recoveryNotice = QStringLiteral("The database file held no data and was replaced by a new one. The old file "
                                      "was kept as %1.")
                           .arg(aside);
    qCWarning(lcDb).noquote() << m_recoveryNotice.value();
}

Statement &DbConnection::cachedStatement(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        // Searches of many different shapes (each set of filtered columns is a text of its own)
        // must not grow the cache without end: past the cap it starts afresh.
        constexpr size_t kMostStatements = 256;
        if (m_statements.size() >= kMostStatements) {
            forgetLastWrites();
            m_statements.clear();
        }
        auto statement = std::make_unique<Statement>(database(), sql.toStdString());
        it = m_statements.emplace(sql, std::move(statement)).first;
    } else {
        it->second->reset();
    }
    return *it->second;
}

void DbConnection::schemaMayHaveChanged()
{
    ++m_schemaChanges;
    m_schema.forget();
    m_keysetPages.forget();
    m_searchIndexes.forget();
    forgetLastWrites();
    m_statements.clear();
}

namespace {

DbConnection::GuardedColumns &installedGuardedColumns()
{
    static DbConnection::GuardedColumns guarded;
    return guarded;
}

} // namespace

void DbConnection::setGuardedColumns(GuardedColumns guarded)
{
    installedGuardedColumns() = std::move(guarded);
}

void DbConnection::guardSecretColumns(Database &db)
{
    const GuardedColumns &guarded = installedGuardedColumns();
    const QString &table = guarded.table;
    const QString &prefix = guarded.prefix;
    QStringList clear;
    QStringList columns;
    m_schema.forget();
    if (table.isEmpty() || !m_schema.hasTable(db, table))
        return;
    for (const QString &column : guarded.columns) {
        if (!m_schema.hasColumn(db, table, column))
            continue;
        const QString c = QStringLiteral("NEW.") + quoteIdentifier(column);
        columns << quoteIdentifier(column);
        clear << QStringLiteral("(%1 IS NOT NULL AND %1 <> '' AND (typeof(%1) <> 'text' OR substr(%1, 1, %2) <> '%3'))")
                     .arg(c)
                     .arg(prefix.size())
                     .arg(prefix);
    }
    const QString quoted = QStringLiteral("main.") + quoteIdentifier(table);
    const QString refuse = QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'a secret of %1 must be written protected'); END;")
                               .arg(table);
    QString script = QStringLiteral("DROP TRIGGER IF EXISTS temp.pontum_secret_insert;"
                                    "DROP TRIGGER IF EXISTS temp.pontum_secret_update;");
    if (!clear.isEmpty()) {
        const QString when = QStringLiteral(" WHEN ") + clear.join(QStringLiteral(" OR "));
        script += QStringLiteral("CREATE TEMP TRIGGER pontum_secret_insert BEFORE INSERT ON ") + quoted + when + refuse;
        script += QStringLiteral("CREATE TEMP TRIGGER pontum_secret_update BEFORE UPDATE OF ")
                  + columns.join(QLatin1Char(',')) + QStringLiteral(" ON ") + quoted + when + refuse;
    }
    db.exec(script.toStdString());
}

void DbConnection::initTable(const QString &createSql)
{
    try {
        database().exec(createSql.toStdString());
    } catch (const std::exception &e) {
        qCDebug(lcDb) << "Unable to createDb" << e.what();
    }
    schemaMayHaveChanged();
    if (m_db.isOpen())
        guardSecretColumns(m_db);
}

namespace {

ServiceSlot<DbConnection::RowProtector> g_rowProtector("row protector");

const DbConnection::RowProtector &installedRowProtector()
{
    return g_rowProtector.get();
}

void protectRow(const QString &table, Value &row)
{
    if (const DbConnection::RowProtector &protector = installedRowProtector())
        protector(table, row);
}

} // namespace

DbConnection::VersionUpgrade DbConnection::setVersionUpgrade(VersionUpgrade upgrade)
{
    return g_versionUpgrade.set(std::move(upgrade));
}

DbConnection::RowProtector DbConnection::setRowProtector(RowProtector protector)
{
    return g_rowProtector.set(std::move(protector));
}

bool DbConnection::writesLike(const LastWrite &last, const QString &table, const Value &row)
{
    return last.statement && last.table == table && value::hasKeysInOrder(row, last.columns);
}

qint64 DbConnection::insertObject(const QString &table, Value &row)
{
    Database &db = database();
    convertBooleans(row);
    protectRow(table, row);
    Statement *st = nullptr;
    if (writesLike(m_lastInsert, table, row)) {
        st = m_lastInsert.statement;
        st->reset();
    } else {
        QStringList columns;
        std::vector<std::string> keys;
        keys.reserve(row.size());
        for (const auto &entry : row.items()) {
            columns << QString::fromStdString(entry.key());
            keys.push_back(entry.key());
        }
        st = &cachedStatement(m_schema.insertSql(db, table, columns));
        m_lastInsert = {table, std::move(keys), st};
    }
    st->runWithMembersOf(row);
    return db.lastInsertRowId();
}

int DbConnection::updateObject(const QString &table, Value &row, qint64 id)
{
    Database &db = database();
    convertBooleans(row);
    protectRow(table, row);
    Statement *st = nullptr;
    const auto kept = std::find_if(m_lastUpdates.begin(), m_lastUpdates.end(),
                                   [&](const LastWrite &last) { return writesLike(last, table, row); });
    if (kept != m_lastUpdates.end()) {
        st = kept->statement;
        st->reset();
    } else {
        const QString quotedTable = m_schema.quotedTable(db, table);
        QStringList sets;
        std::vector<std::string> keys;
        keys.reserve(row.size());
        for (const auto &entry : row.items()) {
            sets << m_schema.quotedColumn(db, table, QString::fromStdString(entry.key())) + QStringLiteral(" = ?")
                    + QString::number(sets.size() + 1);
            keys.push_back(entry.key());
        }
        if (sets.isEmpty())
            return 0;
        const QString sql = QStringLiteral("UPDATE ") + quotedTable + QStringLiteral(" SET ") + sets.join(QLatin1Char(','))
            + QStringLiteral(" WHERE ") + m_schema.quotedColumn(db, table, QStringLiteral("id")) + QStringLiteral(" = ?")
            + QString::number(sets.size() + 1);
        st = &cachedStatement(sql);
        constexpr size_t kKeptUpdateShapes = 8;
        if (m_lastUpdates.size() >= kKeptUpdateShapes)
            m_lastUpdates.erase(m_lastUpdates.begin());
        m_lastUpdates.push_back({table, std::move(keys), st});
    }
    const Value key(id);
    st->runWithMembersOf(row, &key);
    return db.changes();
}

int DbConnection::deleteObject(const QString &table, const QString &keyColumn, qint64 id)
{
    Database &db = database();
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?1")
                            .arg(m_schema.quotedTable(db, table), m_schema.quotedColumn(db, table, keyColumn));
    db.exec(sql.toStdString(), {Value(id)});
    return db.changes();
}

QString DbConnection::deleteAllRows(const QString &table)
{
    try {
        Database &db = database();
        db.exec(QStringLiteral("DELETE FROM %1").arg(m_schema.quotedTable(db, table)).toStdString());
        return QStringLiteral("SUCCESS");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

Value DbConnection::findById(const QString &table, const QString &keyColumn, const Value &id)
{
    if (id.is_null())
        return Value::object();
    try {
        Database &db = database();
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?1")
                                .arg(m_schema.quotedTable(db, table), m_schema.quotedColumn(db, table, keyColumn));
        Statement st(db, sql.toStdString());
        st.bind(1, value::fromQString(value::toQString(id)));
        return st.step() ? st.row() : Value::object();
    } catch (const std::exception &e) {
        printLine(QString::fromUtf8(e.what()));
        return Value::object();
    }
}

// A search's statements, and what keeps its page's end once its rows are read.
struct DbConnection::PlannedSearch {
    BackgroundReads::Read read;
    std::string pagesKey; // empty: the page's end is not kept
    int page = 0;
    qint64 pageRows = 0;
    qint64 changes = 0;
    QString key;
    std::optional<QString> spelledOrder;
};

DbConnection::PlannedSearch DbConnection::planSearch(const QString &table, const ColumnSearch &search, bool indexHere)
{
    Database &db = database();
    PlannedSearch plan;
    const QString quotedTable = m_schema.quotedTable(db, table);
    const auto column = [&](const QString &name) { return m_schema.quotedColumn(db, table, name); };
    QStringList conditions;
    SqlParams params;
    const auto bound = [&](const Value &v) {
        params.push_back(v);
        return QStringLiteral("?%1").arg(params.size());
    };
    const bool exact = search.exactMatch.value_or(false);

    if (!search.criteria) {
        if (!search.values.is_null() && !search.values.is_object())
            throw DbError(QStringLiteral("the search values are not a map"));
        for (const auto &entry : search.values.items()) {
            const QString name = column(QString::fromStdString(entry.key()));
            const Value &v = entry.value();
            if (v.is_null())
                conditions << name + QStringLiteral(" IS NULL");
            else if (!v.is_string())
                throw DbError(QStringLiteral("the search value of %1 is not text").arg(QString::fromStdString(entry.key())));
            else if (exact)
                conditions << name + QStringLiteral(" = ") + bound(v);
            else
                conditions << name + kLike + bound(value::fromQString(likeContains(v)));
        }
    } else {
        for (const SearchCriteria &c : *search.criteria) {
            const QString op = exact ? QStringLiteral("=") : c.condition;
            const bool nullTest = op == QLatin1String("NULL") || op == QLatin1String("null")
                || op == QLatin1String("NOT_NULL") || op == QLatin1String("not_null");
            const QString text = c.fieldValue.value_or(QString());
            if (!nullTest && text.isEmpty())
                continue;
            const QString name = column(c.fieldName);
            if (op == QLatin1String("STARTS_WITH") || op == QLatin1String("starts_with"))
                conditions << name + kLike + bound(value::fromQString(text + QLatin1Char('%')));
            else if (op == QLatin1String("ENDS_WITH") || op == QLatin1String("ends_with"))
                conditions << name + kLike + bound(value::fromQString(QLatin1Char('%') + text));
            else if (op == QLatin1String("DOES_NOT_CONTAINS") || op == QLatin1String("does_not_contains"))
                // A field without a value does not contain the text either; NOT LIKE alone would
                // leave its rows out, since NULL compares as unknown.
                conditions << QStringLiteral("(%1 IS NULL OR %1 NOT LIKE %2)")
                                  .arg(name, bound(value::fromQString(likeContains(value::fromQString(text)))));
            else if (op == QLatin1String("NULL") || op == QLatin1String("null"))
                conditions << name + QStringLiteral(" IS NULL");
            else if (op == QLatin1String("NOT_NULL") || op == QLatin1String("not_null"))
                conditions << name + QStringLiteral(" IS NOT NULL");
            else if (QStringList{"=", "!=", ">", ">=", "<", "<="}.contains(op))
                conditions << name + QLatin1Char(' ') + op + QLatin1Char(' ') + bound(value::fromQString(text));
            else
                conditions << name + kLike + bound(value::fromQString(likeContains(value::fromQString(text))));
        }
    }
    if (search.equalColumns.is_object()) {
        for (const auto &entry : search.equalColumns.items()) {
            const QString left = QString::fromStdString(entry.key()).trimmed().toUpper();
            const QString right = value::toQString(entry.value()).trimmed().toUpper();
            conditions << column(left) + QStringLiteral(" = ") + column(right);
        }
    }

    std::optional<QString> orderColumn;
    QString direction = QStringLiteral("ASC");
    if (search.sort.is_object() && !search.sort.empty()) {
        const auto first = search.sort.items().begin();
        direction = QString::fromStdString(first.key()).trimmed().toUpper();
        if (direction != QLatin1String("ASC") && direction != QLatin1String("DESC"))
            throw DbError(QStringLiteral("the sort direction %1 is neither asc nor desc").arg(QString::fromStdString(first.key())));
        orderColumn = value::toQString(first.value());
    }
    if ((search.limit && *search.limit < 0) || (search.offset && *search.offset < 0))
        throw DbError(QStringLiteral("The page size and page number of a search cannot be negative"));
    QStringList seekable;
    if (orderColumn)
        seekable << *orderColumn;
    if (!search.criteria && exact) {
        for (const auto &entry : search.values.items())
            seekable << QString::fromStdString(entry.key());
    } else if (search.criteria) {
        for (const SearchCriteria &c : *search.criteria)
            if (exact || c.condition == QLatin1String("="))
                seekable << c.fieldName;
    }
    // A large table is found or ordered through an index on the column from its first such search.
    if (indexHere)
        m_searchIndexes.indexLargeTable(db, m_schema, table, seekable);
    else
        plan.read.indexes = m_searchIndexes.largeTableIndexes(db, m_schema, table, seekable);

    // Pages of a table with an integer row key are in a total order (ties follow the key in the
    // order's direction; a search without an order of its own keeps the table's key order), so a
    // page can start right after the last row of the page before it.
    const std::optional<QString> key = search.limit && *search.limit > 0 ? m_schema.integerKey(db, table) : std::nullopt;
    const bool ascending = direction == QLatin1String("ASC");
    QStringList order;
    if (orderColumn)
        order << column(*orderColumn) + QLatin1Char(' ') + direction;
    if (key)
        order << column(*key) + QLatin1Char(' ') + direction;
    const int page = search.offset.value_or(0);
    std::string pagesKey;
    std::optional<KeysetPages::Boundary> after;
    if (key) {
        pagesKey = KeysetPages::searchOf(quotedTable, conditions, order, *search.limit, params);
        after = m_keysetPages.startOf(pagesKey, page, db.totalChanges(), orderColumn.has_value(), ascending);
    }
    QStringList nullTail;
    if (after) {
        const std::optional<QString> quotedOrder = orderColumn ? std::optional(column(*orderColumn)) : std::nullopt;
        KeysetPages::Seek seek = KeysetPages::seekAfter(*after, conditions, column(*key), quotedOrder, ascending, bound);
        conditions = std::move(seek.conditions);
        nullTail = std::move(seek.nullTail);
    }

    const auto selectText = [&](const QStringList &where, const QString &limitMark, const QString &offsetMark) {
        QString text = QStringLiteral("SELECT * FROM ") + quotedTable;
        if (!where.isEmpty())
            text += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        if (!order.isEmpty())
            text += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
        if (!limitMark.isEmpty())
            text += QStringLiteral(" LIMIT ") + limitMark;
        if (!offsetMark.isEmpty())
            text += QStringLiteral(" OFFSET ") + offsetMark;
        return text;
    };
    QString limitMark;
    QString offsetMark;
    if (search.limit) {
        limitMark = bound(Value(*search.limit));
        // The offset counts pages of `limit` rows; without a limit there are no pages to skip.
        if (search.offset && !after)
            offsetMark = bound(Value(qint64(*search.limit) * qint64(*search.offset)));
    }
    const QString sql = selectText(conditions, limitMark, offsetMark);
    qCDebug(lcDb) << "_findByColumnValuesForEqualColumns querySQL : " << sql;
    plan.read.sql = sql.toStdString();
    if (!nullTail.isEmpty()) {
        plan.read.tailSql = selectText(nullTail, limitMark, {}).toStdString();
        plan.read.limitParam = size_t(limitMark.mid(1).toInt() - 1);
        plan.read.limit = *search.limit;
    }
    plan.read.params = std::move(params);
    if (key) {
        plan.pagesKey = std::move(pagesKey);
        plan.page = page;
        plan.changes = db.totalChanges();
        plan.key = *key;
        plan.pageRows = *search.limit;
        plan.spelledOrder =
            orderColumn ? std::optional(m_schema.spelledColumn(db, table, *orderColumn).value_or(*orderColumn)) : std::nullopt;
    }
    return plan;
}

void DbConnection::keepPageEnd(const PlannedSearch &plan, const std::vector<Value> &rows)
{
    if (!plan.pagesKey.empty() && qint64(rows.size()) == plan.pageRows && !rows.empty())
        m_keysetPages.rememberEnd(plan.pagesKey, plan.page, plan.changes, rows.back(), plan.key, plan.spelledOrder);
}

std::vector<Value> DbConnection::findByColumnValues(const QString &table, const ColumnSearch &search)
{
    const PlannedSearch plan = planSearch(table, search, true);
    // Paging through a result runs the same text again and again: prepared once.
    Statement &st = cachedStatement(QString::fromStdString(plan.read.sql));
    std::vector<Value> rows = BackgroundReads::readWith(m_db, st, plan.read);
    keepPageEnd(plan, rows);
    return rows;
}

QCoro::Task<std::vector<Value>> DbConnection::findByColumnValuesAwaited(QString table, ColumnSearch search)
{
    Database &db = database();
    if (!SearchIndexes::isLarge(db, m_schema, table)) {
        std::vector<Value> rows = findByColumnValues(table, search);
        co_return rows;
    }
    const PlannedSearch plan = planSearch(table, search, false);
    const quint64 closings = m_closings;
    const quint64 schemaChanges = m_schemaChanges;
    BackgroundReads::Read read = plan.read;
    read.path = m_dbPath;
    read.cancel = search.cancel;
    auto reading = BackgroundReads::run(std::move(read));
    BackgroundReads::Answer answer = co_await std::move(reading);
    // Rows of a file closed, replaced or moved meanwhile belong to no page the user can see now.
    if (answer.stopped || closings != m_closings)
        throw DbError(QStringLiteral("the database was closed while the search of %1 ran").arg(table));
    if (answer.cancelled)
        throw DbError(QStringLiteral("the search of %1 was cancelled").arg(table));
    if (answer.error)
        throw DbError(*answer.error);
    // Page ends are kept only while the schema they were read under holds.
    if (schemaChanges == m_schemaChanges)
        keepPageEnd(plan, answer.rows);
    std::vector<Value> rows = std::move(answer.rows);
    co_return rows;
}

std::vector<Value> DbConnection::findBySQL(const QString &sql, const SqlParams &params)
{
    std::vector<Value> rows;
    runQuery(sql, params, [&rows](Statement &st) { rows = st.allRows(); });
    return rows;
}

void DbConnection::eachRowOfSQL(const QString &sql, const SqlParams &params, const std::function<void(const Value &row)> &visit)
{
    runQuery(sql, params, [&visit](Statement &st) { st.eachRow(visit); });
}

void DbConnection::runQuery(const QString &sql, const SqlParams &params, const std::function<void(Statement &)> &read)
{
    Database &db = database();
    Statement st(db, sql.toStdString());
    const bool writes = !st.isReadOnly();
    if (writes)
        schemaMayHaveChanged();
    st.bindAll(params);
    read(st);
    if (writes && changesSchema(sql))
        guardSecretColumns(db);
    qCDebug(lcDb) << "findBySQL querySQL " << sql;
}

std::optional<std::vector<Value>> DbConnection::fetchAllRows(const QString &table)
{
    try {
        Database &db = database();
        Statement st(db, (QStringLiteral("SELECT * FROM ") + m_schema.quotedTable(db, table)).toStdString());
        return st.allRows();
    } catch (const std::exception &e) {
        printLine(QStringLiteral("Error in fetchAllRows %1").arg(QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

std::optional<std::vector<Value>> DbConnection::runSQL(const QString &sql, const SqlParams &params)
{
    try {
        return findBySQL(sql, params);
    } catch (const std::exception &e) {
        qCDebug(lcDb) << "runSQL" << e.what();
        return std::nullopt;
    }
}

void DbConnection::executeOrThrow(const QString &sql, const SqlParams &params)
{
    Database &db = database();
    schemaMayHaveChanged();
    if (params.empty())
        db.exec(sql.toStdString());
    else
        db.exec(sql.toStdString(), params);
    // The script may have made or remade app_instance.
    if (changesSchema(sql))
        guardSecretColumns(db);
}

void DbConnection::execute(const QString &sql, const SqlParams &params)
{
    try {
        executeOrThrow(sql, params);
    } catch (const std::exception &e) {
        printLine(QStringLiteral("Error in execute %1").arg(QString::fromUtf8(e.what())));
    }
}

void DbConnection::reInitializeDb()
{
    // Between two slices of a long write the reset would end that write's transaction under it:
    // refused like any other write then, with the file left as it is.
    LongWrite::refuseWhileHeld();
    // Closing first lets SQLite fold its side files back into the old file, so it is whole
    // should the new one fail to come.
    close();
    const QString path = m_dbPath.isEmpty() ? dbPath() : m_dbPath;
    loadInitialDb(path);
    // Side files left of the old database would otherwise be replayed onto the new one.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}
