#pragma once

#include "core/db/generic_entity.h"
#include "core/foundation/value.h"

#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

// The records (modules, tabs, saved searches, defaults, instances, form-field rows, ...) are
// GenericEntity classes of optional texts, integers, flags and enumerations. Each one describes its
// columns once, as a table of ConfigField, and the functions below read and write every record by
// that table with the shared record rules (core/db/generic_entity.h):
//   - an integer is taken from the camelCase key when that holds a number, else from the column
//     key (a text such as "12.7" counts and is truncated); otherwise it is absent. A field marked
//     columnKeyFirst asks the column key first.
//   - a text is taken from whichever of its two keys comes later in the map; it must be a text or
//     null, anything else is a RecordTypeError naming the key.
//   - a flag is true when either key holds a true value (true, 1, "1", "true"), false when a key
//     is present otherwise, and keeps its prior value when neither key is present.
//   - an enumeration is read from its stored text (text or null, as a text field) under the column
//     key whenever that is present, else under the camelCase key; its parser decides the value.
//   - keys that name no field are ignored.

namespace config_record {

template <typename R>
struct ConfigField {
    const char *column;       // snake_case column name
    const char *key;          // camelCase key; the same text as column when the name is one word
    std::optional<QString> R::*text = nullptr;
    std::optional<qint64> R::*integer = nullptr;
    std::optional<bool> R::*flag = nullptr;
    // An enumeration: sets the member from the stored text, and gives the text to store.
    void (*readEnum)(R &, const std::optional<QString> &) = nullptr;
    std::optional<QString> (*enumText)(const R &) = nullptr;
    bool columnKeyFirst = false;
    bool secret = false; // a credential: rows keep it protected, memory holds it in the clear
};

template <typename R>
ConfigField<R> textField(const char *column, const char *key, std::optional<QString> R::*member)
{
    return {column, key, member};
}

template <typename R>
ConfigField<R> secretField(const char *column, const char *key, std::optional<QString> R::*member)
{
    ConfigField<R> field{column, key, member};
    field.secret = true;
    return field;
}

template <typename R>
ConfigField<R> intField(const char *column, const char *key, std::optional<qint64> R::*member)
{
    return {column, key, nullptr, member};
}

template <typename R>
ConfigField<R> flagField(const char *column, const char *key, std::optional<bool> R::*member)
{
    return {column, key, nullptr, nullptr, member};
}

// An enumeration member read by Parse (stored text -> value) and written by Format (value -> text).
template <typename R, typename E, std::optional<E> R::*Member, auto Parse, auto Format>
ConfigField<R> enumField(const char *column, const char *key)
{
    ConfigField<R> field{column, key};
    field.readEnum = [](R &record, const std::optional<QString> &text) { record.*Member = Parse(text); };
    field.enumText = [](const R &record) -> std::optional<QString> { return Format(record.*Member); };
    return field;
}

[[nodiscard]] std::optional<qint64> integerOf(const Value *value);
[[nodiscard]] bool isTrueValue(const Value &value);

// Which fields read a key, as their column (isColumn) or their camelCase key, in table order.
struct KeySlot {
    quint32 field;
    bool isColumn;
};
using KeySlots = std::unordered_map<std::string_view, QVarLengthArray<KeySlot, 2>>;
// The slots of a record's field table (R::fields()), made once: field tables are static, and a
// row is read key by key through one look-up instead of a search per field.
template <typename R>
const KeySlots &keySlots()
{
    static const KeySlots slots = [] {
        const std::vector<ConfigField<R>> &fields = R::fields();
        KeySlots made;
        for (quint32 i = 0; i < fields.size(); ++i) {
            made[fields[i].column].push_back({i, true});
            if (std::string_view(fields[i].key) != fields[i].column)
                made[fields[i].key].push_back({i, false});
        }
        return made;
    }();
    return slots;
}

// The fields a row key feeds: the first text field of the table that claims the key takes its text
// (`onText(field)`), and every other field that names it, integer, flag or enumeration, notes it
// (`onNoted(field, isColumn)`, as its column or as its camelCase key). A key that names no field
// feeds nothing.
template <typename R, typename OnText, typename OnNoted>
void forFieldsOfKey(const std::vector<ConfigField<R>> &fields, const KeySlots &slots, std::string_view key,
                    OnText onText, OnNoted onNoted)
{
    const auto found = slots.find(key);
    if (found == slots.end())
        return;
    bool textTaken = false;
    for (const KeySlot &slot : found->second) {
        const ConfigField<R> &field = fields[slot.field];
        if (field.text) {
            if (!textTaken)
                onText(slot.field);
            textTaken = true;
        } else {
            onNoted(slot.field, slot.isColumn);
        }
    }
}

// Reads a row or JSON map into the record by its own field table (R::fields()).
template <typename R>
void readFields(R &record, const Value &map)
{
    const std::vector<ConfigField<R>> &fields = R::fields();
    if (!map.is_object()) {
        for (const ConfigField<R> &field : fields)
            if (field.integer)
                record.*field.integer = std::nullopt;
        return;
    }
    // One pass over the row's keys: a text takes the later of its two keys (the first text field
    // of the table that claims the key); an integer, flag or enumeration notes where its keys are
    // and is decided after, by its own rule.
    const KeySlots &slots = keySlots<R>();
    QVarLengthArray<const Value *, 64> atColumn(static_cast<qsizetype>(fields.size()), nullptr);
    QVarLengthArray<const Value *, 64> atKey(static_cast<qsizetype>(fields.size()), nullptr);
    for (const auto &[key, entry] : map.items()) {
        forFieldsOfKey(
            fields, slots, key, [&](quint32 field) { record.*fields[field].text = record::textOrNull(entry, key); },
            [&](quint32 field, bool isColumn) { (isColumn ? atColumn : atKey)[field] = &entry; });
    }
    for (quint32 i = 0; i < fields.size(); ++i) {
        const ConfigField<R> &field = fields[i];
        const Value *column = atColumn[i];
        const Value *key = atKey[i];
        if (field.integer) {
            const Value *first = field.columnKeyFirst ? column : key;
            const Value *second = field.columnKeyFirst ? key : column;
            std::optional<qint64> number = integerOf(first);
            record.*field.integer = number ? number : integerOf(second);
        } else if (field.flag) {
            if (column || key)
                record.*field.flag = (column && isTrueValue(*column)) || (key && isTrueValue(*key));
        } else if (field.readEnum) {
            if (column)
                field.readEnum(record, record::textOrNull(*column, field.column));
            else if (key)
                field.readEnum(record, record::textOrNull(*key, field.key));
        }
    }
}

// A record built from a row or JSON map by its own field table.
template <typename R>
R build(const Value &map)
{
    R record;
    readFields(record, map);
    return record;
}

// The metadata of a record kept in its own table (R::kTableName) under the key "id": its columns
// in field-table order, the columns a save requires, and those shown as check boxes or read only.
template <typename R>
RecordMetadata metadataOf(QStringList required, QStringList checkBoxes = {}, QStringList readOnly = {})
{
    return RecordMetadata{
        .entityColumnNames = columnNames(R::fields()),
        .entityTableName = QString::fromLatin1(R::kTableName),
        .primaryKeyName = QStringLiteral("id"),
        .checkBoxColumnNames = std::move(checkBoxes),
        .hiddenColumnNames = QStringList{},
        .readOnlyColumnNames = std::move(readOnly),
        .requiredColumnNames = std::move(required),
    };
}

// The columns of a table whose fields are credentials.
template <typename R>
QStringList secretColumnNames(const std::vector<ConfigField<R>> &fields)
{
    QStringList names;
    for (const ConfigField<R> &field : fields)
        if (field.secret)
            names.append(QString::fromLatin1(field.column));
    return names;
}

// The row value of one field; an absent id is written as -1 (a row not yet stored).
template <typename R>
Value rowValue(const R &record, const ConfigField<R> &field)
{
    if (field.text)
        return record::optionalValue(record.*field.text);
    if (field.flag)
        return record.*field.flag ? Value(*(record.*field.flag)) : Value(nullptr);
    if (field.enumText)
        return record::optionalValue(field.enumText(record));
    if (std::string_view(field.column) == "id")
        return record::idValue(record.*field.integer);
    return record::optionalValue(record.*field.integer);
}

// Row map in the order of the given fields.
template <typename R>
Value writeRow(const R &record, const std::vector<ConfigField<R>> &fields)
{
    Value row = Value::object();
    for (const ConfigField<R> &field : fields)
        row[field.column] = rowValue(record, field);
    return row;
}

// The field of a column; nullptr when the table has none.
template <typename R>
const ConfigField<R> *fieldOf(const std::vector<ConfigField<R>> &fields, std::string_view column)
{
    for (const ConfigField<R> &field : fields)
        if (column == field.column)
            return &field;
    return nullptr;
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

using record::printed;

template <typename R>
QString printedValue(const R &record, const ConfigField<R> &field)
{
    if (field.text)
        return printed(record.*field.text);
    if (field.flag)
        return record.*field.flag ? QString::fromLatin1(*(record.*field.flag) ? "true" : "false") : QStringLiteral("null");
    if (field.enumText)
        return printed(field.enumText(record));
    return printed(record.*field.integer);
}

// "Class{id: 1, field: value, other: null" (no closing brace: callers may add entries).
template <typename R>
QString printedRecord(const QString &className, const R &record, const std::vector<ConfigField<R>> &fields)
{
    QStringList entries;
    for (const ConfigField<R> &field : fields)
        entries.append(QString::fromLatin1(field.key) + QStringLiteral(": ") + printedValue(record, field));
    return className + QLatin1Char('{') + entries.join(QStringLiteral(", "));
}

// The eight metadata constants as ", name: value" entries, in their order, for the records that
// print them.
[[nodiscard]] QString printedMetadata(const RecordMetadata &metadata);

// The creation statement of a local table, as the schema gives it.
[[nodiscard]] std::optional<QString> createTableSqlOf(const QString &tableName);

} // namespace config_record
