#include "core/db/db_repository.h"

#include "core/db/db_connection.h"
#include "core/db/timestamp_text.h"
#include "core/foundation/common_utils_values.h"

#include <string_view>

namespace {

Value errorResult(const QString &text)
{
    Value out = Value::object();
    out["error"] = text.toStdString();
    return out;
}

// Whether a row carries an id at all: present and not "" or "null". The row-map saves update a
// row that carries one, whatever its number; an id that names no row fails that update.
bool carriesId(const Value &row)
{
    const Value *id = value::find(row, "id");
    if (!id || id->is_null())
        return false;
    if (id->is_string()) {
        const std::string &text = id->get_ref<const std::string &>();
        if (text.empty() || text == "null")
            return false;
    }
    return true;
}

// The id of a record that was stored: carried, and above 0 when it is a number (a record never
// stored writes -1). A text that is no number still counts, so that the update reports it.
bool namesStoredRow(const Value &row)
{
    if (!carriesId(row))
        return false;
    const Value &id = *value::find(row, "id");
    if (CommonUtils::isNumeric(id)) {
        const std::optional<qint64> n = CommonUtils::getInt(id);
        return n && *n > 0;
    }
    return true;
}

// Appends a member the row does not hold. A full member list grows here by moving each value
// across: the map's own growth copies every value, key and all (its keys are const, so its
// members cannot be moved), which cost a save as much as the insert itself.
void appendNewMember(Value &row, const char *key, Value value)
{
    auto &members = row.get_ref<Value::object_t &>();
    if (members.size() == members.capacity()) {
        Value::object_t grown;
        grown.reserve(members.size() * 2 + 1);
        for (auto &member : members)
            grown.emplace_back(member.first, std::move(member.second));
        members.swap(grown);
    }
    members.emplace_back(key, std::move(value));
}

constexpr std::string_view kUnknownUser = "UnKnown";

// Sets a member to a text, writing into the text it already holds: a save stamps four members
// of every row, and a new text value would allocate each time and free the old one.
void assignText(Value &member, std::string_view text)
{
    if (member.is_string())
        member.get_ref<std::string &>().assign(text);
    else
        member = std::string(text);
}

} // namespace

const QString &DbRepository::requireTable() const
{
    if (!m_binding.tableName || m_binding.tableName->isEmpty())
        throw DbError(QStringLiteral("the repository is bound to no table"));
    return *m_binding.tableName;
}

void DbRepository::init()
{
    if (!m_binding.createDbSql)
        throw DbError(QStringLiteral("the repository has no creation statement"));
    connection().initTable(*m_binding.createDbSql);
}

Value DbRepository::save(const GenericEntity &record, std::optional<bool> isNewEntity)
{
    Value row = toMapFromEntity(record);
    QString table = m_binding.tableName.value_or(QString());
    if (table.isEmpty())
        table = record.entityTableName().value_or(QString());
    if (isNewEntity == true)
        return createNewEntity(row, table);
    if (namesStoredRow(row))
        return updateExistingEntity(row, table);
    if (isNewEntity == false)
        return errorResult(QStringLiteral("nothing saved: the %1 record has no id").arg(record.className()));
    return createNewEntity(row, table);
}

Value DbRepository::saveEntity(Value &row, std::optional<bool> isNewEntity)
{
    const QString table = requireTable();
    if (isNewEntity != true && carriesId(row))
        return updateExistingEntity(row, table);
    return createNewEntity(row, table);
}

Value DbRepository::newSaveEntity(Value &row, std::optional<bool> isNewEntity, const std::optional<QString> &dbTableName)
{
    if (dbTableName)
        m_binding.tableName = dbTableName;
    m_binding.primaryId = QStringLiteral("id");
    return saveEntity(row, isNewEntity);
}

Value &DbRepository::updateTrackingFields(Value &row, bool isNew)
{
    if (!row.is_object())
        return row;
    // One stamp per row: creation and update of a new row carry the same time.
    std::optional<std::string> now;
    const auto stamp = [&now]() -> const std::string & {
        if (!now)
            now = localTimestampString();
        return *now;
    };
    using namespace std::string_view_literals; // compared by length first
    for (auto &entry : row.items()) {
        const std::string_view key = entry.key();
        if (isNew && key == "created_by"sv)
            assignText(entry.value(), kUnknownUser);
        else if (isNew && key == "creation_date"sv)
            assignText(entry.value(), stamp());
        else if (key == "last_update_date"sv)
            assignText(entry.value(), stamp());
        else if (key == "last_updated_by"sv)
            assignText(entry.value(), kUnknownUser);
    }
    return row;
}

Value DbRepository::createNewEntity(Value &row, const QString &table)
{
    try {
        if (!row.is_object())
            throw DbError(QStringLiteral("the row to save is not a map"));
        updateTrackingFields(row, true);
        row.erase("id");
        const qint64 newId = connection().insertObject(table, row);
        appendNewMember(row, "id", std::to_string(newId));
        qCDebug(lcDb) << "id is " << newId;
        return row;
    } catch (const std::exception &e) {
        qCWarning(lcDb) << "saveEntity error " << e.what();
        return errorResult(QString::fromUtf8(e.what()));
    }
}

Value DbRepository::updateExistingEntity(Value &row, const QString &table)
{
    try {
        updateTrackingFields(row, false);
        qCDebug(lcDb) << "In _updateExistingEntity 1 : " << m_binding.tableName.value_or(QString()) << " : "
                      << m_entityClassName.value_or(QString());
        const Value &idValue = row["id"];
        std::optional<qint64> id;
        if (idValue.is_number_integer()) {
            id = idValue.get<qint64>();
        } else {
            bool ok = false;
            const qint64 parsed = value::toQString(idValue).trimmed().toLongLong(&ok);
            if (ok)
                id = parsed;
        }
        if (!id)
            throw DbError(QStringLiteral("the id %1 is not an integer").arg(value::toQString(idValue)));
        if (connection().updateObject(table, row, *id) == 0)
            throw DbError(QStringLiteral("no row of %1 has the id %2").arg(table).arg(*id));
        return row;
    } catch (const std::exception &e) {
        qCWarning(lcDb) << "saveEntity error " << e.what();
        return errorResult(QString::fromUtf8(e.what()));
    }
}

bool DbRepository::deleteEntity(const Value &row)
{
    // Only the id is logged: rows of app_instance hold credentials.
    const Value *id = value::find(row, "id");
    qCDebug(lcDb) << "data to be deleted, id" << (id ? value::toQString(*id) : QStringLiteral("none"));
    bool deleted = false;
    if (id && CommonUtils::isNumeric(*id)) {
        const std::optional<qint64> n = CommonUtils::getInt(*id);
        if (n && *n > 0)
            deleted = connection().deleteObject(requireTable(), m_binding.primaryId.value_or(QStringLiteral("id")), *n) > 0;
    }
    qCDebug(lcDb) << "deleteStatus : " << deleted;
    return deleted;
}

QString DbRepository::deleteAllRows()
{
    const QString message = connection().deleteAllRows(m_binding.tableName.value_or(QString()));
    qCDebug(lcDb) << "deleteMessage " << message;
    return message;
}

std::optional<std::vector<Value>> DbRepository::findAllRecords()
{
    return connection().fetchAllRows(requireTable());
}

std::unique_ptr<GenericEntity> DbRepository::findEntityById(qint64 id)
{
    const Value row = connection().findById(requireTable(), m_binding.primaryId.value_or(QStringLiteral("id")), Value(id));
    return classFromMap(row);
}

Value DbRepository::findObjectById(qint64 id)
{
    const Value row = connection().findById(requireTable(), m_binding.primaryId.value_or(QStringLiteral("id")), Value(id));
    return toObjectMapFromRowMap(row);
}

Value DbRepository::findObjectByData(const Value &data)
{
    const Value *id = value::find(data, "id");
    if (!id || !CommonUtils::isNumeric(*id))
        return Value::object();
    const std::optional<qint64> n = CommonUtils::getInt(*id);
    return n ? findObjectById(*n) : Value::object();
}

Value DbRepository::newFindObjectByData(const Value &data, const QString &tableName)
{
    m_binding.tableName = tableName;
    m_binding.primaryId = QStringLiteral("id");
    if (data.is_null())
        throw DbError(QStringLiteral("no data to find a row by"));
    return findObjectByData(data);
}

std::vector<Value> DbRepository::searchRecords(const Value &values, const QString &tableName,
                                               std::optional<bool> exactMatch, std::optional<int> limit)
{
    return connection().findByColumnValues(tableName, {.values = values, .exactMatch = exactMatch, .limit = limit});
}

std::vector<Value> DbRepository::newSearchRecords(const Value &values, const QString &tableName, std::optional<int> limit,
                                                  std::optional<int> offset, const Value &orderBy,
                                                  std::optional<std::vector<SearchCriteria>> criteria)
{
    return connection().findByColumnValues(tableName, {.values = values,
                                                       .sort = orderBy,
                                                       .limit = limit,
                                                       .offset = offset,
                                                       .criteria = std::move(criteria)});
}

std::vector<std::unique_ptr<GenericEntity>> DbRepository::searchRecordsAsObjects(const Value &values, const QString &tableName,
                                                                                  const Value &equalColumns,
                                                                                  std::optional<bool> exactMatch)
{
    const std::vector<Value> rows = connection().findByColumnValues(
        tableName, {.values = values, .exactMatch = exactMatch, .equalColumns = equalColumns});
    std::vector<std::unique_ptr<GenericEntity>> records;
    for (const Value &row : rows)
        records.push_back(fromMap(row));
    return records;
}

std::vector<std::unique_ptr<GenericEntity>> DbRepository::convertAll(const std::vector<Value> &rows, bool ownFromMap) const
{
    std::vector<std::unique_ptr<GenericEntity>> records;
    records.reserve(rows.size());
    for (const Value &row : rows) {
        std::unique_ptr<GenericEntity> record = ownFromMap ? fromMap(row) : classFromMap(row);
        if (!record)
            throw DbError(QStringLiteral("no record class %1 to read a row into").arg(m_entityClassName.value_or(QString())));
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<std::unique_ptr<GenericEntity>> DbRepository::getAllRecordsAsObjects()
{
    const auto rows = findAllRecords();
    return rows ? convertAll(*rows, false) : std::vector<std::unique_ptr<GenericEntity>>{};
}

std::vector<std::unique_ptr<GenericEntity>> DbRepository::findAllRecordsAsObjects()
{
    const auto rows = findAllRecords();
    return rows ? convertAll(*rows, true) : std::vector<std::unique_ptr<GenericEntity>>{};
}

std::vector<std::unique_ptr<GenericEntity>> DbRepository::getRecordsAsObjectsFromSQL(const QString &sql, const SqlParams &params)
{
    return convertAll(connection().findBySQL(sql, params), false);
}

std::vector<Value> DbRepository::rowsOfSQL(const QString &sql, const SqlParams &params) const
{
    return connection().findBySQL(sql, params);
}

void DbRepository::eachRowOfSQL(const QString &sql, const SqlParams &params, const std::function<void(const Value &row)> &visit) const
{
    connection().eachRowOfSQL(sql, params, visit);
}

std::optional<std::vector<Value>> DbRepository::runSQL(const QString &sql, const SqlParams &params)
{
    return connection().runSQL(sql, params);
}

void DbRepository::executeSQL(const QString &sql, const SqlParams &params)
{
    connection().execute(sql, params);
}

// Saves only the entries that name columns of the table, then copies what the save changed
// (new id, tracking columns) back into the caller's row.
Value DbRepository::saveFormRow(Value &row, std::optional<bool> isNewEntity)
{
    const QString &table = requireTable();
    DbConnection &db = connection();
    Value written = Value::object();
    for (const auto &entry : row.items()) {
        if (db.schema().hasColumn(db.database(), table, QString::fromStdString(entry.key())))
            written[entry.key()] = entry.value();
    }
    const Value result = saveEntity(written, isNewEntity);
    if (!result.contains("error")) {
        for (const auto &entry : written.items())
            row[entry.key()] = entry.value();
    }
    return result;
}

void DbRepository::bindToTable(const QString &table, const QString &primaryId)
{
    m_binding.tableName = table;
    m_binding.primaryId = primaryId;
}
