#include "core/metadata/config_record_fields.h"

#include "core/db/local_schema.h"
#include "core/foundation/common_utils_values.h"


namespace config_record {

std::optional<qint64> integerOf(const Value *value)
{
    // getInt answers absent for whatever is no number: asking isNumeric first read a text twice.
    return value ? CommonUtils::getInt(*value) : std::nullopt;
}

bool isTrueValue(const Value &value) { return CommonUtils::isTrue(value); }

std::optional<QString> createTableSqlOf(const QString &tableName)
{
    const TableSchema *table = LocalSchema::byTableName(tableName);
    return table ? std::optional(table->createSql) : std::nullopt;
}

QString printedMetadata(const RecordMetadata &m)
{
    return QStringLiteral(", entityColumnNames: ") + printed(m.entityColumnNames)
        + QStringLiteral(", entityTableName: ") + printed(m.entityTableName)
        + QStringLiteral(", createTableSql: ") + printed(m.createTableSql)
        + QStringLiteral(", primaryKeyName: ") + printed(m.primaryKeyName)
        + QStringLiteral(", checkBoxColumnNames: ") + printed(m.checkBoxColumnNames)
        + QStringLiteral(", hiddenColumnNames: ") + printed(m.hiddenColumnNames)
        + QStringLiteral(", readOnlyColumnNames: ") + printed(m.readOnlyColumnNames)
        + QStringLiteral(", requiredColumnNames: ") + printed(m.requiredColumnNames);
}

} // namespace config_record
