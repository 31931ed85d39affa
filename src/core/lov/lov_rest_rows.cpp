#include "core/lov/lov_rest_rows.h"

#include <QStringList>

namespace {

const Value &memberOrNull(const Value &object, std::string_view key)
{
    static const Value null;
    const Value *found = value::find(object, key);
    return found ? *found : null;
}

} // namespace

namespace LovRestRows {

Value rowsOf(const Value &reply, std::optional<EntityType> kind)
{
    if (!reply.is_object())
        return Value::array();
    auto listOrEmpty = [](const Value &candidate) { return candidate.is_array() ? candidate : Value::array(); };
    if (!kind)
        return listOrEmpty(memberOrNull(reply, "items"));
    switch (*kind) {
    case EntityType::oracleCloud:
    case EntityType::oracleEBS:
    case EntityType::oracleCloudSimilar:
        return listOrEmpty(memberOrNull(reply, "items"));
    case EntityType::sapHana:
    case EntityType::sapHanaCloud:
    case EntityType::sapHanaCloudSimilar:
        if (reply.contains("d"))
            return listOrEmpty(memberOrNull(reply["d"], "results"));
        return listOrEmpty(memberOrNull(reply, "value"));
    case EntityType::serviceNow:
        return listOrEmpty(memberOrNull(reply, "result"));
    case EntityType::msDynamics:
    case EntityType::msDynamicsBusiness:
        return listOrEmpty(memberOrNull(reply, "value"));
    case EntityType::salesForce:
    case EntityType::zanREST:
    case EntityType::externalREST:
    case EntityType::quickBooks:
    case EntityType::local:
    case EntityType::Others:
    case EntityType::chart:
    case EntityType::scan:
    case EntityType::modulePath:
        return Value::array();
    }
    return Value::array();
}

std::optional<QString> labelOf(const Value &row, const QStringList &labelColumns,
                               const std::optional<QString> &storedValue)
{
    QStringList parts;
    for (const QString &column : labelColumns) {
        const std::string key = column.toStdString();
        if (row.contains(key)) {
            parts.append(value::toQString(row[key]));
        } else if (row.size() < 4) {
            for (const auto &[name, cell] : row.items()) {
                if (name == "links" || QString::fromStdString(name).endsWith(QLatin1String("Id")))
                    continue;
                parts.append(value::toQString(cell));
            }
        } else if (storedValue) {
            parts.append(*storedValue);
        }
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" : "));
}

Value lovValues(const std::optional<QString> &labelText, const QString &dbFieldName, std::optional<EntityType> kind,
                const Value &reply)
{
    const QStringList labelColumns =
        labelText && !labelText->isEmpty() ? labelText->split(QLatin1Char('|')) : QStringList();
    const std::string valueKey = dbFieldName.toStdString();
    Value list = Value::object();
    for (const Value &row : rowsOf(reply, kind)) {
        if (!row.is_object() || !row.contains(valueKey))
            continue;
        const QString stored = value::toQString(row[valueKey]);
        const std::optional<QString> label =
            labelColumns.isEmpty() ? std::optional<QString>(stored) : labelOf(row, labelColumns, stored);
        if (label)
            list[stored.toStdString()] = label->toStdString();
    }
    return list;
}

} // namespace LovRestRows
