#include "core/metadata/config_record_fields.h"

#include "core/foundation/common_utils_values.h"

namespace config_record {

std::optional<qint64> readInt(const Value &map, const char *key, const char *column)
{
    if (!map.is_object())
        return std::nullopt;
    for (const char *name : {key, column}) {
        const Value *found = value::find(map, name);
        if (found && CommonUtils::isNumeric(*found))
            return CommonUtils::getInt(*found);
        if (std::string_view(key) == column)
            break;
    }
    return std::nullopt;
}

std::optional<QString> textValue(const Value &value, std::string_view key)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    throw RecordFieldError(QStringLiteral("\"%1\" holds %2 where a text is expected")
                               .arg(QString::fromUtf8(key.data(), qsizetype(key.size())),
                                    QString::fromLatin1(value.type_name())));
}

std::optional<QString> createTableSqlOf(const QString &)
{
    return std::nullopt;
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
