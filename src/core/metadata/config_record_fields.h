#pragma once

#include "core/db/generic_entity.h"
#include "core/foundation/value.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The configuration records (modules, tabs, saved searches, defaults, ...) are GenericEntity
// classes of optional texts and optional integers. Each one describes its columns once, as a table
// of ConfigField, and the functions below read and write every record by that table with the
// shared record rules (core/db/generic_entity.h):
//   - an integer is taken from the camelCase key when that holds a number, else from the column
//     key (a text such as "12.7" counts and is truncated); otherwise it is absent.
//   - a text is taken from whichever of its two keys comes later in the map; it must be a text or
//     null, anything else is a RecordTypeError naming the key.
//   - keys that name no field are ignored.

namespace config_record {

template <typename R>
struct ConfigField {
    const char *column;       // snake_case column name
    const char *key;          // camelCase key; the same text as column when the name is one word
    std::optional<QString> R::*text = nullptr;
    std::optional<qint64> R::*integer = nullptr;
};

template <typename R>
ConfigField<R> textField(const char *column, const char *key, std::optional<QString> R::*member)
{
    return {column, key, member, nullptr};
}

template <typename R>
ConfigField<R> intField(const char *column, const char *key, std::optional<qint64> R::*member)
{
    return {column, key, nullptr, member};
}

// A text value or null; anything else is a RecordTypeError naming the key.
[[nodiscard]] std::optional<QString> textValue(const Value &value, std::string_view key);

template <typename R>
void readFields(R &record, const Value &map, const std::vector<ConfigField<R>> &fields)
{
    for (const ConfigField<R> &field : fields)
        if (field.integer)
            record.*field.integer = record::readInteger(map, field.column);
    if (!map.is_object())
        return;
    for (const auto &[key, entry] : map.items()) {
        for (const ConfigField<R> &field : fields) {
            if (field.text && (key == field.column || key == field.key)) {
                record.*field.text = textValue(entry, key);
                break;
            }
        }
    }
}

// A record built from a row or JSON map by its own field table.
template <typename R>
R build(const Value &map)
{
    R record;
    readFields(record, map, R::fields());
    return record;
}

// Row map in the order of the given fields; an absent id is written as -1 (a row not yet stored).
template <typename R>
Value writeRow(const R &record, const std::vector<ConfigField<R>> &fields)
{
    Value row = Value::object();
    for (const ConfigField<R> &field : fields) {
        if (field.text)
            row[field.column] = record::optionalValue(record.*field.text);
        else if (std::string_view(field.column) == "id")
            row[field.column] = record::idValue(record.*field.integer);
        else
            row[field.column] = record::optionalValue(record.*field.integer);
    }
    return row;
}

// Columns of a field table, in its order.
template <typename R>
QStringList columnNames(const std::vector<ConfigField<R>> &fields)
{
    QStringList names;
    for (const ConfigField<R> &field : fields)
        names.append(QString::fromLatin1(field.column));
    return names;
}

// Values as the records print them: absent as "null", lists as "[a, b]".
[[nodiscard]] QString printed(const std::optional<QString> &text);
[[nodiscard]] QString printed(const std::optional<qint64> &number);
[[nodiscard]] QString printed(const std::optional<QStringList> &list);

// "Class{id: 1, field: value, other: null" (no closing brace: callers may add entries).
template <typename R>
QString printedRecord(const QString &className, const R &record, const std::vector<ConfigField<R>> &fields)
{
    QStringList entries;
    for (const ConfigField<R> &field : fields)
        entries.append(QString::fromLatin1(field.key) + QStringLiteral(": ")
                       + (field.text ? printed(record.*field.text) : printed(record.*field.integer)));
    return className + QLatin1Char('{') + entries.join(QStringLiteral(", "));
}

// The eight metadata constants as ", name: value" entries, in their order, for the records that
// print them.
[[nodiscard]] QString printedMetadata(const RecordMetadata &metadata);

// The creation statement of a local table, as the schema gives it.
[[nodiscard]] std::optional<QString> createTableSqlOf(const QString &tableName);

} // namespace config_record
