#include "core/db/database.h"

#include "core/db/db_error.h"

#include <sqlite3.h>

#include <QFile>

#include <string_view>
#include <unordered_set>
#include <utility>

namespace {

// Why the refusal authorizer last denied a statement on this thread: it denies while the statement
// is prepared (or prepared again by its step), and the failure is read on the same thread right
// after. Each thread keeps its own, so no text is shared between threads: the text itself lives
// with its connection (Database::m_refusal).
thread_local QString t_deniedBecause;

QString errorText(sqlite3 *db, int code)
{
    if (db)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(code));
}

// The error of a failed statement: SQLite's text and the statement's; a write refused while the
// handle's writes are refused says only why, as the user reads it.
DbError statementError(sqlite3 *db, int code, const QString &sql)
{
    if (db && (sqlite3_extended_errcode(db) & 0xff) == SQLITE_AUTH && !t_deniedBecause.isEmpty())
        return DbError(std::exchange(t_deniedBecause, QString()), code);
    return DbError(QStringLiteral("%1 in: %2").arg(errorText(db, code), sql), code);
}

// Pragmas that only read, even with an argument (the table or index they describe).
bool isReadingPragma(const char *name)
{
    static const std::unordered_set<std::string_view> reading = {
        "table_info", "table_xinfo", "index_list", "index_info", "index_xinfo", "foreign_key_list",
        "database_list", "collation_list", "function_list", "module_list", "pragma_list", "table_list",
        "compile_options", "integrity_check", "quick_check", "foreign_key_check"};
    return name && reading.count(name);
}

// Set by the thread preparing the one statement a refusal lets through (prepareDespiteRefusal).
thread_local bool t_preparingDespiteRefusal = false;

// Lets reads through and refuses everything else: changes of rows or schema, transaction and
// savepoint statements (a write from elsewhere must not open, join or end the held transaction),
// attaching, and pragmas that set something. `refusal` is the connection's refusal text: SQLite
// calls this only under the connection's own lock (or on its one thread), the lock under which
// refuseWrites() installs a new text, so the text read here is never being replaced.
int refuseWritesAuthorizer(void *refusal, int action, const char *first, const char *second, const char *, const char *)
{
    if (t_preparingDespiteRefusal)
        return SQLITE_OK;
    bool allowed = false;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        allowed = true;
        break;
    case SQLITE_PRAGMA:
        allowed = second == nullptr || isReadingPragma(first);
        break;
    default:
        break;
    }
    if (allowed)
        return SQLITE_OK;
    t_deniedBecause = *static_cast<const QString *>(refusal);
    return SQLITE_DENY;
}

bool isBlank(std::string_view text)
{
    for (const char c : text) {
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != ';')
            return false;
    }
    return true;
}

} // namespace

void Database::Closer::operator()(sqlite3 *db) const
{
    sqlite3_close_v2(db);
}

Database Database::open(const QString &path, bool create)
{
    return openWith(path, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0));
}

Database Database::openReadOnly(const QString &path, ThreadUse use)
{
    return openWith(path, SQLITE_OPEN_READONLY, use);
}

Database Database::openWith(const QString &path, int flags, ThreadUse use)
{
    // A long write commits on a pool thread over the window's own connection: a shared connection
    // is serialized by SQLite itself. Background reads hand their connection between threads, one
    // at a time. A library built without any thread safety ignores both modes, so it is refused
    // here instead.
    if (sqlite3_threadsafe() == 0)
        throw DbError(QStringLiteral("cannot open %1: the SQLite library was built without thread safety").arg(path));
    sqlite3 *raw = nullptr;
    const int threading = use == ThreadUse::shared ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags | threading, nullptr);
    Database db;
    db.m_handle.reset(raw);
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("cannot open %1: %2").arg(path, errorText(raw, rc)), rc);
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, 5000);
    return db;
}

sqlite3 *Database::handle() const
{
    if (!m_handle)
        throw DbError(QStringLiteral("the database is not open"));
    return m_handle.get();
}

void Database::close()
{
    m_handle.reset();
    m_refusal.reset();
}

void Database::exec(std::string_view script)
{
    sqlite3 *db = handle();
    std::string_view rest = script;
    while (!isBlank(rest)) {
        sqlite3_stmt *raw = nullptr;
        const char *tail = nullptr;
        const int rc = sqlite3_prepare_v2(db, rest.data(), static_cast<int>(rest.size()), &raw, &tail);
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
        const std::string_view current = rest.substr(0, static_cast<size_t>(tail - rest.data()));
        if (rc != SQLITE_OK)
            throw statementError(db, rc, QString::fromUtf8(current.data(), qsizetype(current.size())).trimmed());
        rest.remove_prefix(current.size());
        if (!stmt)
            continue; // a comment or blank piece
        int step = SQLITE_ROW;
        while (step == SQLITE_ROW)
            step = sqlite3_step(stmt.get());
        if (step != SQLITE_DONE)
            throw statementError(db, step, QString::fromUtf8(current.data(), qsizetype(current.size())).trimmed());
    }
}

void Database::exec(std::string_view sql, const SqlParams &params)
{
    Statement st(*this, sql);
    st.bindAll(params);
    st.run();
}

void Database::backupTo(const QString &path) const
{
    Database copy = open(path, true);
    sqlite3_backup *backup = sqlite3_backup_init(copy.handle(), "main", handle(), "main");
    if (!backup)
        throw DbError(QStringLiteral("cannot copy the database: %1").arg(QString::fromUtf8(sqlite3_errmsg(copy.handle()))));
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
        throw DbError(QStringLiteral("cannot copy the database: %1").arg(QString::fromUtf8(sqlite3_errstr(stepped != SQLITE_DONE ? stepped : finished))));
}

void Database::refuseWrites(const QString &refusal)
{
    sqlite3 *db = handle();
    if (refusal.isEmpty()) {
        // Statements prepared while writes were refused hold no write; nothing needs preparing again.
        sqlite3_set_authorizer(db, nullptr, nullptr);
        m_refusal.reset();
        return;
    }
    // The new text is handed to SQLite under the connection's lock; once that returns no
    // statement can still be reading the old one, which goes only then.
    auto text = std::make_unique<const QString>(refusal);
    // Setting an authorizer expires every prepared statement of the handle: a cached insert
    // prepared before is prepared (and refused) again on its next run.
    sqlite3_set_authorizer(db, &refuseWritesAuthorizer, const_cast<QString *>(text.get()));
    m_refusal = std::move(text);
}

sqlite3_stmt *Database::prepareDespiteRefusal(std::string_view sql)
{
    sqlite3 *db = handle();
    sqlite3_stmt *statement = nullptr;
    t_preparingDespiteRefusal = true;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    t_preparingDespiteRefusal = false;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw statementError(db, rc, QString::fromUtf8(sql.data(), qsizetype(sql.size())));
    }
    return statement;
}

qint64 Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(handle());
}

int Database::changes() const
{
    return sqlite3_changes(handle());
}

qint64 Database::totalChanges() const
{
    return sqlite3_total_changes64(handle());
}

int Database::userVersion()
{
    Statement st(*this, "PRAGMA user_version");
    return st.step() ? static_cast<int>(st.column(0).get<qint64>()) : 0;
}

void Database::setUserVersion(int version)
{
    // PRAGMA takes no bound parameters; the value is an integer we produce ourselves.
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version).toStdString());
}

void Statement::Finalizer::operator()(sqlite3_stmt *stmt) const
{
    sqlite3_finalize(stmt);
}

Statement::Statement(sqlite3 *db, std::string_view sql)
    : m_db(db)
{
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
    m_stmt.reset(raw);
    if (rc != SQLITE_OK)
        throw statementError(db, rc, QString::fromUtf8(sql.data(), qsizetype(sql.size())));
    if (!m_stmt)
        throw DbError(QStringLiteral("empty statement"));
    if (tail && !isBlank(std::string_view(tail, static_cast<size_t>(sql.data() + sql.size() - tail))))
        throw DbError(QStringLiteral("more than one statement in: %1").arg(QString::fromUtf8(sql.data(), qsizetype(sql.size()))));
}

Statement &Statement::bind(int index, const Value &value)
{
    sqlite3_stmt *st = m_stmt.get();
    int rc = SQLITE_OK;
    switch (value.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded:
        rc = sqlite3_bind_null(st, index);
        break;
    case Value::value_t::boolean:
        rc = sqlite3_bind_int64(st, index, value.get<bool>() ? 1 : 0);
        break;
    case Value::value_t::number_integer:
        rc = sqlite3_bind_int64(st, index, value.get<qint64>());
        break;
    case Value::value_t::number_unsigned:
        rc = sqlite3_bind_int64(st, index, static_cast<sqlite3_int64>(value.get<quint64>()));
        break;
    case Value::value_t::number_float:
        rc = sqlite3_bind_double(st, index, value.get<double>());
        break;
    case Value::value_t::string: {
        const std::string &text = value.get_ref<const std::string &>();
        rc = sqlite3_bind_text64(st, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case Value::value_t::object:
    case Value::value_t::array:
    case Value::value_t::binary: {
        const std::string text = value.dump();
        rc = sqlite3_bind_text64(st, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    }
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement &Statement::bindText(int index, std::string_view text)
{
    const int rc = sqlite3_bind_text64(m_stmt.get(), index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement &Statement::bindKeptText(int index, std::string_view text)
{
    const int rc = sqlite3_bind_text64(m_stmt.get(), index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement &Statement::bindInt64(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(m_stmt.get(), index, value);
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement &Statement::bindDouble(int index, double value)
{
    const int rc = sqlite3_bind_double(m_stmt.get(), index, value);
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement &Statement::bindNull(int index)
{
    const int rc = sqlite3_bind_null(m_stmt.get(), index);
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement &Statement::bindAll(const SqlParams &params)
{
    if (static_cast<int>(params.size()) > sqlite3_bind_parameter_count(m_stmt.get()))
        throw DbError(QStringLiteral("%1 values for %2 placeholders in: %3")
                          .arg(params.size())
                          .arg(sqlite3_bind_parameter_count(m_stmt.get()))
                          .arg(sql()));
    for (size_t i = 0; i < params.size(); ++i)
        bind(static_cast<int>(i) + 1, params[i]);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(rc);
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::runWithMembersOf(const Value &row, const Value *last)
{
    sqlite3_stmt *st = m_stmt.get();
    // Whether the run ends or throws, SQLite must not keep a pointer into the row.
    struct Unbind {
        sqlite3_stmt *st;
        ~Unbind()
        {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    } unbind{st};
    int index = 1;
    for (const auto &entry : row.items()) {
        const Value &value = entry.value();
        if (value.is_string()) {
            const std::string &text = value.get_ref<const std::string &>();
            const int rc = sqlite3_bind_text64(st, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
            if (rc != SQLITE_OK)
                fail(rc);
        } else {
            bind(index, value);
        }
        ++index;
    }
    if (last)
        bind(index, *last);
    run();
}

void Statement::reset()
{
    sqlite3_reset(m_stmt.get());
    sqlite3_clear_bindings(m_stmt.get());
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt.get());
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt.get(), column));
}

namespace {

// A column's value as a Value, read from the one value SQLite hands out for it: one call that
// locks the connection per column instead of three, on the thread that steps the statement (a
// connection is used by one thread at a time).
Value valueOf(sqlite3_value *cell)
{
    switch (sqlite3_value_type(cell)) {
    case SQLITE_INTEGER:
        return Value(static_cast<qint64>(sqlite3_value_int64(cell)));
    case SQLITE_FLOAT:
        return Value(sqlite3_value_double(cell));
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const auto *data = reinterpret_cast<const char *>(sqlite3_value_text(cell));
        const int size = sqlite3_value_bytes(cell);
        return Value(std::string(data ? data : "", static_cast<size_t>(size)));
    }
    default:
        return Value(nullptr);
    }
}

} // namespace

Value Statement::column(int column) const
{
    return valueOf(cell(column));
}

sqlite3_value *Statement::cell(int column) const
{
    return sqlite3_column_value(m_stmt.get(), column);
}

namespace {

// The key of each result column, or none when the statement names a column twice ("a.id, b.id"):
// then a later column replaces the earlier one's value in its place, as a map insert does.
std::optional<std::vector<std::string>> distinctColumnKeys(sqlite3_stmt *st)
{
    const int count = sqlite3_column_count(st);
    std::vector<std::string> keys;
    keys.reserve(size_t(count)); // no reallocation: the views in `seen` stay valid
    std::unordered_set<std::string_view> seen;
    for (int i = 0; i < count; ++i) {
        keys.emplace_back(sqlite3_column_name(st, i));
        if (!seen.insert(keys.back()).second)
            return std::nullopt;
    }
    return keys;
}

} // namespace

Value Statement::rowWithKeys(const std::optional<std::vector<std::string>> &keys) const
{
    Value out = Value::object();
    const int count = columnCount();
    if (!keys) {
        for (int i = 0; i < count; ++i)
            out[sqlite3_column_name(m_stmt.get(), i)] = column(i);
        return out;
    }
    // Distinct names: each column is appended, without looking for its key among those before.
    auto &members = out.get_ref<Value::object_t &>();
    members.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        members.emplace_back((*keys)[size_t(i)], column(i));
    return out;
}

Value Statement::row() const
{
    return rowWithKeys(distinctColumnKeys(m_stmt.get()));
}

std::vector<Value> Statement::allRows()
{
    std::vector<Value> rows;
    if (!step())
        return rows;
    // Column names are read once for all rows of the statement.
    const std::optional<std::vector<std::string>> keys = distinctColumnKeys(m_stmt.get());
    do
        rows.push_back(rowWithKeys(keys));
    while (step());
    return rows;
}

void Statement::refillCell(Value &cell, int column) const
{
    // The value is taken once: reading it again for a cell that is no text cost a lock of the
    // connection per cell.
    sqlite3_value *value = this->cell(column);
    const int type = sqlite3_value_type(value);
    if ((type == SQLITE_TEXT || type == SQLITE_BLOB) && cell.is_string()) {
        const auto *data = reinterpret_cast<const char *>(sqlite3_value_text(value));
        const int size = sqlite3_value_bytes(value);
        cell.get_ref<std::string &>().assign(data ? data : "", static_cast<size_t>(size));
    } else {
        cell = valueOf(value);
    }
}

void Statement::eachRow(const std::function<void(const Value &row)> &visit)
{
    if (!step())
        return;
    const std::optional<std::vector<std::string>> keys = distinctColumnKeys(m_stmt.get());
    if (!keys) {
        // A column named twice: each row is made afresh, as row() makes it.
        do
            visit(rowWithKeys(keys));
        while (step());
        return;
    }
    Value row = rowWithKeys(keys);
    auto &members = row.get_ref<Value::object_t &>();
    for (;;) {
        visit(row);
        if (!step())
            return;
        for (int i = 0; i < int(members.size()); ++i)
            refillCell(members.data()[i].second, i);
    }
}

QString Statement::sql() const
{
    return QString::fromUtf8(sqlite3_sql(m_stmt.get()));
}

bool Statement::isReadOnly() const
{
    return sqlite3_stmt_readonly(m_stmt.get()) != 0;
}

void Statement::fail(int code) const
{
    throw statementError(m_db, code, sql());
}

Transaction::Transaction(Database &db)
    : m_db(db)
{
    m_nested = sqlite3_get_autocommit(m_db.handle()) == 0;
    m_db.exec(m_nested ? "SAVEPOINT pontum_nested" : "BEGIN");
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        if (m_nested)
            m_db.exec("ROLLBACK TO pontum_nested; RELEASE pontum_nested");
        else
            m_db.exec("ROLLBACK");
    } catch (...) {
        // A failed statement may already have ended the transaction; nothing more to undo.
    }
}

void Transaction::commit()
{
    m_db.exec(m_nested ? "RELEASE pontum_nested" : "COMMIT");
    m_done = true;
}

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
