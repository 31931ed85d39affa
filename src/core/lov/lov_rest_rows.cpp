#include "core/lov/lov_rest_rows.h"

#include "core/foundation/back_end_profile.h"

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
    switch (backend::profile(*kind).rowsAt) {
    case backend::RowsAt::items:
        return listOrEmpty(memberOrNull(reply, "items"));
    case backend::RowsAt::sapData:
        if (reply.contains("d"))
            return listOrEmpty(memberOrNull(reply["d"], "results"));
        return listOrEmpty(memberOrNull(reply, "value"));
    case backend::RowsAt::result:
        return listOrEmpty(memberOrNull(reply, "result"));
    case backend::RowsAt::value:
        return listOrEmpty(memberOrNull(reply, "value"));
    // Other kinds answer no rows for a list of values.
    case backend::RowsAt::records:
    case backend::RowsAt::queryResponse:
    case backend::RowsAt::wholeReply:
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
    value::MemberSetter members(list);
    for (const Value &row : rowsOf(reply, kind)) {
        if (!row.is_object() || !row.contains(valueKey))
            continue;
        const QString stored = value::toQString(row[valueKey]);
        const std::optional<QString> label =
            labelColumns.isEmpty() ? std::optional<QString>(stored) : labelOf(row, labelColumns, stored);
        if (label)
            members.set(stored.toStdString(), label->toStdString());
    }
    return list;
}

} // namespace LovRestRows
