/*
 * Compares the tables and columns a SQLite database has with those a definition file asks for,
 * then builds and runs the SQL that adds what is absent. updateDataBase decodes the definition,
 * takes the live catalogue from getDbDataAsMap, lets upgradeScript work out the difference and
 * runs the result in one transaction with a new sys_db_version row. isDbUpToDate reads that table
 * to tell whether the work is needed. Both sides use the same column record keys, so one set of
 * helpers reads either. The helpers throw DbError; the two public instance methods catch it and
 * answer with text or false.
 */
#include "core/db/local_db_service.h"

#include "core/db/db_connection.h"
#include "core/db/db_definition_file.h"
#include "core/db/db_error.h"
#include "core/db/local_schema.h"
#include "core/db/timestamp_text.h"
#include "core/foundation/common_utils_values.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Column records the columns query answers; the keys of the definition file, in its order.
const char *const kCatalogueSql = R"sql(
SELECT m.type AS tableType,
       CASE WHEN m.type = 'table' THEN 'false' ELSE 'true' END AS isView,
       CASE WHEN p.pk = 1 THEN '1' ELSE '0' END AS isPrimary,
       m.tbl_name AS tableName,
       p.cid AS cid,
       p.name AS columnName,
       p."notnull" AS isNullable,
       p.type AS columnType,
       p.pk AS columnKey,
       p.pk AS primaryKey
FROM sqlite_master AS m
JOIN pragma_table_info(m.name) AS p
WHERE m.type IN ('table', 'view')
  AND m.name NOT LIKE 'sqlite\_%' ESCAPE '\'
  AND m.tbl_name IS NOT NULL AND m.tbl_name <> ''
  AND lower(substr(m.tbl_name, 1, 2)) <> 'qv'
  AND p.name IS NOT NULL AND p.name <> ''
  AND p.name <> m.name
ORDER BY m.tbl_name, p.cid
)sql";

// Flags are compared by their text, so a missing value, or one that reads as anything but "1",
// counts as not set.
bool readsOne(const Value *v)
{
    return v && value::toQString(*v) == QLatin1String("1");
}

// A missing key and an empty value both come back as empty text; columnName refuses that, while
// checkedType lets it pass.
QString dbServiceTextOf(const Value &record, const char *key)
{
    const Value *v = value::find(record, key);
    return v ? value::toQString(*v) : QString();
}

// A declared type from the file goes into SQL text, so it must look like a type and nothing more.
QString checkedType(const QString &type)
{
    // The pattern must match the whole text: "DECIMAL(10, 2)" fits as letters plus one or two
    // numbers in brackets, but "TEXT; x" fails at the ';'. An empty type is let through below,
    // since SQLite allows a column without one.
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral(R"([A-Za-z][A-Za-z ]*(\(\s*\d+\s*(,\s*\d+\s*)?\))?)")));
    if (!type.isEmpty() && !shape.match(type).hasMatch())
        throw DbError(QStringLiteral("the column type %1 is not a type").arg(type));
    return type;
}

QString columnName(const Value &record)
{
    const QString name = dbServiceTextOf(record, "columnName");
    if (name.isEmpty())
        throw DbError(QStringLiteral("a column record has no name"));
    return name;
}

} // namespace

Value getDbDataAsMap()
{
    const std::vector<Value> rows = DbConnection::instance().findBySQL(QString::fromUtf8(kCatalogueSql));
    Value answer = Value::object();
    // The number is the program's own constant, not the one stored in sys_db_version.
    // updateDataBase uses just the "data" part of this answer.
    answer["version"] = {{"version_number", LocalSchema::kDefinitionVersion}, {"version_date", localTimestampText().toStdString()}};
    Value data = Value::object();
    for (const Value &row : rows) {
        const std::string table = row["tableName"].get<std::string>();
        // A table gets its list at its first row. The query sorts by table and then by cid, so the
        // records in a list stand in column order.
        if (!data.contains(table))
            data[table] = Value::array();
        data[table].push_back(row);
    }
    answer["data"] = std::move(data);
    return answer;
}

LocalDbService::LocalDbService(AppAssets::Loader assets)
    : m_assets(std::move(assets))
{
}

// The loader is asked again on each call and nothing is cached. An empty loader is treated like a
// missing asset.
QByteArray LocalDbService::definitionText() const
{
    std::optional<QByteArray> text = m_assets ? m_assets(AppAssets::kDatabaseDefinition) : std::nullopt;
    if (!text)
        throw DbError(QStringLiteral("the database definition %1 is missing").arg(AppAssets::kDatabaseDefinition));
    return std::move(*text);
}

Value LocalDbService::loadDefinition() const { return DbDefinitionFile::decode(definitionText()); }

QString LocalDbService::getCreateTableStmt(const Value &tables)
{
    QString script;
    for (const auto &table : tables.items()) {
        QStringList definitions;
        for (const Value &record : table.value()) {
            const QString name = quoteIdentifier(columnName(record));
            // The declared type of a key is ignored, because SQLite accepts AUTOINCREMENT only on
            // INTEGER PRIMARY KEY. In the next branch isNullable carries SQLite's notnull flag,
            // despite its name, so "1" there means NOT NULL.
            if (readsOne(value::find(record, "primaryKey")))
                definitions << name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT ");
            else if (readsOne(value::find(record, "isNullable")))
                definitions << name + QLatin1Char(' ') + checkedType(dbServiceTextOf(record, "columnType")) + QStringLiteral("   NOT NULL");
            else
                definitions << name + QLatin1Char(' ') + checkedType(dbServiceTextOf(record, "columnType"));
        }
        script += QStringLiteral("\nCREATE TABLE IF NOT EXISTS ") + quoteIdentifier(QString::fromStdString(table.key()))
            + QStringLiteral("  ( ") + definitions.join(QLatin1Char(',')) + QStringLiteral(" ) ;");
    }
    return script;
}

QString LocalDbService::getAlterColumnStmt(const Value &columns)
{
    QString script;
    for (const Value &record : columns) {
        // The table name comes from the record itself, as the list has no table keys. NOT NULL is
        // left out even where the record asks for it, since SQLite refuses to add such a column
        // without a non-null default.
        script += QStringLiteral("\nALTER TABLE ") + quoteIdentifier(dbServiceTextOf(record, "tableName")) + QStringLiteral(" ADD COLUMN  ")
            + quoteIdentifier(columnName(record)) + QStringLiteral("  ") + checkedType(dbServiceTextOf(record, "columnType"))
            + QStringLiteral(" ;");
    }
    return script;
}

QString LocalDbService::upgradeScript(const Value &definition, const Value &current)
{
    if (!definition.is_object() || !current.is_object())
        throw DbError(QStringLiteral("the schema snapshots are not maps"));
    Value newTables = Value::object();
    Value newColumns = Value::array();
    for (const auto &table : definition.items()) {
        if (!table.value().is_array())
            throw DbError(QStringLiteral("the columns of %1 are not a list").arg(QString::fromStdString(table.key())));
        const auto existing = current.find(table.key());
        if (existing == current.end()) {
            newTables[table.key()] = table.value();
            continue;
        }
        // If the database has Id and Name and the definition lists id, name and age, known holds
        // "id" and "name", and only age goes on to an ALTER TABLE.
        QSet<QString> known;
        for (const Value &record : *existing)
            known.insert(dbServiceTextOf(record, "columnName").toLower());
        for (const Value &record : table.value()) {
            if (!known.contains(columnName(record).toLower()))
                newColumns.push_back(record);
        }
    }
    return getCreateTableStmt(newTables) + getAlterColumnStmt(newColumns);
}

QString LocalDbService::updateDataBase() const
{
    try {
        const Value definition = loadDefinition();
        const Value *data = value::find(definition, "data");
        const Value *version = value::find(definition, "version");
        if (!data || !version || !version->is_object())
            throw DbError(QStringLiteral("the database definition has no data or version"));
        DbConnection &connection = DbConnection::instance();
        // The difference is worked out before the transaction opens, so a malformed definition
        // fails without any statement having run.
        const QString script = upgradeScript(*data, getDbDataAsMap()["data"]);
        const Value versionNumber = version->value("version_number", Value(nullptr));
        const Value versionDate = version->value("version_date", Value(nullptr));
        Transaction tx(connection.database());
        if (!script.trimmed().isEmpty())
            connection.executeOrThrow(script);
        // The row is written even when the script is empty; otherwise a new version that changes
        // no table would keep isDbUpToDate false. Rows are added, not replaced, which is why the
        // reader takes the MAX.
        connection.executeOrThrow(QStringLiteral("INSERT INTO sys_db_version (version_number, version_date) VALUES (?1, ?2)"),
                                  {versionNumber, versionDate});
        tx.commit();
        return value::toQString(versionNumber);
    } catch (const std::exception &e) {
        qCWarning(lcDb) << "error in completeInitialDataLoad " << e.what();
        return QStringLiteral("error is :\n") + QString::fromUtf8(e.what());
    }
}

bool LocalDbService::isDbUpToDate() const
{
    try {
        const std::optional<qint64> snapshot = CommonUtils::getInt(DbDefinitionFile::versionNumber(definitionText()));
        const std::vector<Value> rows = DbConnection::instance().findBySQL(
            QStringLiteral("SELECT MAX(version_number) as version_number from sys_db_version"));
        if (rows.empty())
            return false;
        // MAX over an empty table still gives one row, holding NULL. A number that cannot be read
        // ends in the catch below, so the answer is false.
        const std::optional<qint64> recorded = CommonUtils::getInt(rows.front()["version_number"]);
        if (!snapshot || !recorded)
            throw DbError(QStringLiteral("a version number cannot be read"));
        // Only equality counts: with 20 in the file, a recorded 21 answers false just as 19 does.
        return *recorded == *snapshot;
    } catch (const std::exception &e) {
        qCDebug(lcDb) << "error in completeInitialDataLoad " << e.what();
        return false;
    }
}
