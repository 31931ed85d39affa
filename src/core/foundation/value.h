#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The dynamic value of stored and sent data: insertion order is kept and integers stay apart
// from fractional numbers (unlike QJsonObject/QVariantMap, which sort keys and fold 5.0 into 5).
using Value = nlohmann::ordered_json;

namespace value {

[[nodiscard]] Value fromQString(const QString &text);
// Text of a value as a user or a URL sees it: strings unquoted, null as "", numbers in their
// shortest exact form, objects and arrays as compact JSON.
[[nodiscard]] QString toQString(const Value &v);
// Like toQString, but absent for null.
[[nodiscard]] std::optional<QString> toOptionalQString(const Value &v);

// A number in the text form the core writes: integers without a fraction, reals in the shortest
// form that reads back to the same double ("2.5", "0.1", "1e+20").
[[nodiscard]] QString numberText(double number);
[[nodiscard]] QString numberText(qint64 number);

// Parses JSON text; absent when the text is not JSON or nests deeper than 256 levels.
[[nodiscard]] std::optional<Value> parse(const QString &text);
[[nodiscard]] std::optional<Value> parse(const QByteArray &bytes);
// Compact JSON text of a value, UTF-8 as written by nlohmann (no key sorting).
[[nodiscard]] QString dump(const Value &v);

// Member lookup that tolerates non-objects: absent when v is not an object or lacks the key.
[[nodiscard]] const Value *find(const Value &v, std::string_view key);
// The text under a key: absent when the member is missing or is no string (a number, null, ...).
[[nodiscard]] std::optional<QString> textAt(const Value &v, std::string_view key);

// True when v is an object whose keys are exactly `keys`, in that order: how a writer knows a row
// of the shape it saw last without looking each key up.
[[nodiscard]] bool hasKeysInOrder(const Value &v, const std::vector<std::string> &keys);

// Sets the members of an object one after another as `object[key] = value` does (a key set again
// keeps its first place and takes the new value), without searching the members before for each
// key: setting thousands of members by key (a list of values, the icon names) took quadratic
// time on the window's thread. The object must outlive the setter and change through it alone.
class MemberSetter
{
public:
    explicit MemberSetter(Value &object);
    void set(std::string key, Value member);

private:
    Value::object_t &m_members;
    std::unordered_map<std::string, size_t> m_placeOf;
};

} // namespace value

inline std::string toStd(const QString &s) { return s.toStdString(); }
inline QString fromStd(const std::string &s) { return QString::fromStdString(s); }
