#include "core/db/data_repository.h"

#include "core/db/db_connection.h"
#include "core/db/local_schema.h"
#include "core/db/record_registry.h"

TableBinding TableBinding::forClass(const QString &className)
{
    const TableSchema *table = LocalSchema::byClassName(className);
    if (!table)
        return {};
    return {table->tableName, table->columnNames, table->createSql, QStringLiteral("id")};
}

DataRepository::DataRepository(TableBinding binding)
    : m_binding(std::move(binding))
{
}

DbConnection &DataRepository::connection() const
{
    return DbConnection::instance();
}

void DataRepository::initEntity(const QString &className)
{
    m_entityClassName = className;
    qCDebug(lcDb) << "initEntity getAllRecordsAsObjects entity name 1  " << className;
    if (LocalSchema::byClassName(className))
        m_binding = TableBinding::forClass(className);
}

std::unique_ptr<GenericEntity> DataRepository::fromMap(const Value &row) const
{
    return classFromMap(row);
}

std::unique_ptr<GenericEntity> DataRepository::classFromMap(const Value &row) const
{
    const RecordRegistry::Entry *entry = rowReader();
    return entry ? entry->fromMap(row) : nullptr;
}

const RecordRegistry::Entry *DataRepository::rowReader() const
{
    if (!m_entityClassName || !LocalSchema::byClassName(*m_entityClassName))
        return nullptr;
    const RecordRegistry::Entry *entry = RecordRegistry::find(*m_entityClassName);
    return entry && entry->fromMap ? entry : nullptr;
}

Value DataRepository::toMapFromEntity(const GenericEntity &record) const
{
    return record.toMapFromEntity();
}

Value DataRepository::toObjectMapFromRowMap(const Value &row) const
{
    if (m_entityClassName) {
        const RecordRegistry::Entry *entry = RecordRegistry::find(*m_entityClassName);
        if (entry && entry->toObjectMap)
            return entry->toObjectMap(row);
    }
    return row;
}
