#pragma once

#include "core/foundation/value.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

// The configuration records (modules, tabs, saved searches, defaults, ...) are plain structs of
// optional texts and optional integers. Each one describes its columns once, as a table of
// ConfigField, and the functions below read and write every record by that table, so the reading
// rules live in one place:
//   - an integer is taken from the camelCase key when that holds a number, else from the column
//     key when that holds a number (a text such as "12.7" counts and is truncated); otherwise it
//     is absent. A field whose key equals its column (id, sequence, ...) has one key only.
//   - a text is taken from whichever of its two keys comes later in the map; it must be a text or
//     null, anything else is a RecordFieldError naming the key.
//   - keys that name no field are ignored.

namespace config_record {

// A value of the wrong kind under a text key: the row or map cannot become a record.
class RecordFieldError : public std::runtime_error {
public:
    explicit RecordFieldError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The descriptive constants a record class carries about its table; a constant that the class does
// not give stays absent.
struct RecordMetadata {
    std::optional<QStringList> entityColumnNames;
    std::optional<QString> entityTableName;
    std::optional<QString> createTableSql;
    std::optional<QString> primaryKeyName;
    std::optional<QStringList> checkBoxColumnNames;
    std::optional<QStringList> hiddenColumnNames;
    std::optional<QStringList> readOnlyColumnNames;
    std::optional<QStringList> requiredColumnNames;
};

// The eight constants as ", name: value" entries, in their order, for the records that print them.
[[nodiscard]] QString printedMetadata(const RecordMetadata &metadata);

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

// An integer field read camelCase key first, then column key (see the rules above).
[[nodiscard]] std::optional<qint64> readInt(const Value &map, const char *key, const char *column);
// A text value or null; anything else is a RecordFieldError naming the key.
[[nodiscard]] std::optional<QString> textValue(const Value &value, std::string_view key);

[[nodiscard]] inline Value optionalText(const std::optional<QString> &text)
{
    return text ? value::fromQString(*text) : Value(nullptr);
}
[[nodiscard]] inline Value optionalInt(const std::optional<qint64> &number)
{
    return number ? Value(*number) : Value(nullptr);
}

template <typename R>
void readFields(R &record, const Value &map, const std::vector<ConfigField<R>> &fields)
{
    for (const ConfigField<R> &field : fields)
        if (field.integer)
            record.*field.integer = readInt(map, field.key, field.column);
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
            row[field.column] = optionalText(record.*field.text);
        else if (std::string_view(field.column) == "id")
            row[field.column] = (record.*field.integer).value_or(-1);
        else
            row[field.column] = optionalInt(record.*field.integer);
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

// The creation statement of a local table, as the schema gives it.
[[nodiscard]] std::optional<QString> createTableSqlOf(const QString &tableName);


} // namespace config_record
