#pragma once

#include "core/foundation/value.h"

#include <QString>
#include <QStringList>

#include <concepts>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>

// The base of every record kept in a local table (one class per table).
//
// How a record class plugs in:
//   class Module : public GenericEntity {
//   public:
//       static constexpr const char *kClassName = "Module";        // the name the schema knows
//       QString className() const override { return QString::fromLatin1(kClassName); }
//       static Module fromMap(const Value &map);                     // reads with record:: below
//       Value toMapFromEntity() const override;                      // only if the class writes rows
//       std::optional<QString> entityTableName() const override;     // only if the class names it
//       friend bool operator==(const Module &, const Module &) = default;
//   };
//   and, in module.cpp:  PONTUM_REGISTER_RECORD(Module)
// The registration lets repositories bound only by class name (a form of a local table, a
// saved search) build the record from a row; the typed facade calls register T themselves.
// A class with its own object-map form (JSON columns decoded for a form) registers with
// PONTUM_REGISTER_RECORD_WITH_OBJECT_MAP(Class, function).
class GenericEntity
{
public:
    virtual ~GenericEntity() = default;

    [[nodiscard]] virtual QString className() const = 0;
    // The table the record writes into when its repository names none.
    [[nodiscard]] virtual std::optional<QString> entityTableName() const { return std::nullopt; }
    // The row map in table column order, "id" -1 for a record not stored yet. The base answers
    // an empty map: a class without its own row form is written as a row map, never as a record.
    [[nodiscard]] virtual Value toMapFromEntity() const;

    bool operator==(const GenericEntity &) const = default;

protected:
    GenericEntity() = default;
    GenericEntity(const GenericEntity &) = default;
    GenericEntity(GenericEntity &&) = default;
    GenericEntity &operator=(const GenericEntity &) = default;
    GenericEntity &operator=(GenericEntity &&) = default;
};

template <class T>
concept RecordClass = std::derived_from<T, GenericEntity> && requires(const Value &map) {
    { T::kClassName } -> std::convertible_to<const char *>;
    { T::fromMap(map) } -> std::convertible_to<T>;
};

// The descriptive constants a record class carries about its table; a field the class does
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
    friend bool operator==(const RecordMetadata &, const RecordMetadata &) = default;
};

// A text field of a map held a number, a list or an object.
class RecordTypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The shared reading and writing rules of records.
namespace record {

// "menu_path_id" -> "menuPathId".
[[nodiscard]] std::string camelName(std::string_view snakeName);

// An integer field: the camelCase key first, then the snake_case key; the first value that is
// numeric wins (a text "12.7" gives 12); a value that is not numeric counts as missing.
[[nodiscard]] std::optional<qint64> readInteger(const Value &map, std::string_view snakeName);

// The one reading of a text member: text, or null for absent; any other value is a
// RecordTypeError naming the key.
[[nodiscard]] std::optional<QString> textOrNull(const Value &value, std::string_view key);

struct TextField {
    std::string_view column; // snake_case name; the camelCase form is accepted too
    std::optional<QString> *target;
};
// Walks the map once in its own order; a key naming a field stores its value, so when both
// names of a field are present the later one wins. Null stores absent. A value that is
// neither text nor null throws RecordTypeError.
void readTexts(const Value &map, std::initializer_list<TextField> fields);

// Row values: -1 marks a record that is not stored yet.
[[nodiscard]] Value idValue(const std::optional<qint64> &id);
[[nodiscard]] Value optionalValue(const std::optional<QString> &text);
[[nodiscard]] Value optionalValue(const std::optional<qint64> &number);

// Values as every record prints them: absent as "null", lists as "[a, b]".
[[nodiscard]] QString printed(const std::optional<QString> &text);
[[nodiscard]] QString printed(const std::optional<QStringList> &list);
template <typename N>
    requires std::is_arithmetic_v<N>
[[nodiscard]] QString printed(const std::optional<N> &number)
{
    return number ? QString::number(*number) : QStringLiteral("null");
}

} // namespace record
