#include "core/metadata/config_record_fields.h"

#include "core/db/local_schema.h"

namespace config_record {

std::optional<QString> textValue(const Value &value, std::string_view key)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    throw RecordTypeError("type error: the field " + std::string(key) + " holds " + value.type_name() + ", not text");
}

std::optional<QString> createTableSqlOf(const QString &tableName)
{
    const TableSchema *table = LocalSchema::byTableName(tableName);
    return table ? std::optional(table->createSql) : std::nullopt;
}

QString printed(const std::optional<QString> &text) { return text ? *text : QStringLiteral("null"); }

QString printed(const std::optional<qint64> &number)
{
    return number ? QString::number(*number) : QStringLiteral("null");
}

QString printed(const std::optional<QStringList> &list)
{
    return list ? QLatin1Char('[') + list->join(QStringLiteral(", ")) + QLatin1Char(']') : QStringLiteral("null");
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
