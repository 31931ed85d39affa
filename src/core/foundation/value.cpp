#include "core/foundation/value.h"


#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace value {

Value fromQString(const QString &text) { return Value(text.toStdString()); }

QString numberText(qint64 number) { return QString::number(number); }

QString numberText(double number)
{
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
        return QString::number(static_cast<qint64>(number));
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString toQString(const Value &v)
{
    switch (v.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded:
        return {};
    case Value::value_t::string:
        return QString::fromStdString(v.get_ref<const std::string &>());
    case Value::value_t::boolean:
        return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Value::value_t::number_integer:
        return QString::number(v.get<qint64>());
    case Value::value_t::number_unsigned:
        return QString::number(v.get<quint64>());
    case Value::value_t::number_float: {
        const double d = v.get<double>();
        // A stored real keeps its fraction mark so that 5.0 does not read back as an integer.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<qint64>(d)) + QStringLiteral(".0");
        return numberText(d);
    }
    case Value::value_t::object:
    case Value::value_t::array:
    case Value::value_t::binary:
        return QString::fromStdString(v.dump());
    }
    return {};
}

std::optional<QString> toOptionalQString(const Value &v)
{
    if (v.is_null())
        return std::nullopt;
    return toQString(v);
}

namespace {

// Deeper nesting than this is refused: copying or printing such a value recurses once per level
// and would overflow the stack. No reply or file of the system nests anywhere near it.
constexpr int kMaxDepth = 256;

bool nestsTooDeep(const QByteArray &bytes)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Builds a Value from the parser's events as the library's own builder does (a repeated key keeps
// its first place and takes the later value), but finds a key among a large object's members
// through a hash: the library's ordered object looks for each new key among all the ones before
// it, which made an object of a few thousand keys (an icon list) take tens of milliseconds.
class ValueBuilder : public nlohmann::json_sax<Value>
{
public:
    Value root;

    bool null() override { return add(Value()); }
    bool boolean(bool v) override { return add(Value(v)); }
    bool number_integer(number_integer_t v) override { return add(Value(v)); }
    bool number_unsigned(number_unsigned_t v) override { return add(Value(v)); }
    bool number_float(number_float_t v, const string_t &) override { return add(Value(v)); }
    bool string(string_t &v) override { return add(Value(std::move(v))); }
    bool binary(binary_t &v) override { return add(Value::binary(std::move(v))); }
    bool start_object(std::size_t) override { return open(Value::object()); }
    bool start_array(std::size_t) override { return open(Value::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t &name) override
    {
        m_key = std::move(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override { return false; }

private:
    // Objects up to this size are searched member by member: cheaper than a hash.
    static constexpr size_t kSearchedMembers = 32;

    struct Open {
        Value *container;
        std::unique_ptr<std::unordered_map<std::string, size_t>> placeOf; // a large object's keys
    };

    // Places `v` in the container being built (or as the whole value) and answers where it went.
    Value *place(Value &&v)
    {
        if (m_open.empty()) {
            root = std::move(v);
            return &root;
        }
        Open &top = m_open.back();
        if (top.container->is_array()) {
            auto &items = top.container->get_ref<Value::array_t &>();
            items.push_back(std::move(v));
            return &items.back();
        }
        auto &members = top.container->get_ref<Value::object_t &>();
        if (const std::optional<size_t> at = memberAt(top, members)) {
            Value &member = (members.begin() + static_cast<std::ptrdiff_t>(*at))->second;
            member = std::move(v);
            return &member;
        }
        if (top.placeOf)
            top.placeOf->emplace(m_key, members.size());
        members.emplace_back(std::move(m_key), std::move(v));
        if (!top.placeOf && members.size() > kSearchedMembers) {
            top.placeOf = std::make_unique<std::unordered_map<std::string, size_t>>();
            for (size_t i = 0; i < members.size(); ++i)
                top.placeOf->emplace((members.begin() + static_cast<std::ptrdiff_t>(i))->first, i);
        }
        return &members.back().second;
    }

    std::optional<size_t> memberAt(const Open &top, const Value::object_t &members) const
    {
        if (top.placeOf) {
            const auto found = top.placeOf->find(m_key);
            return found == top.placeOf->end() ? std::nullopt : std::optional<size_t>(found->second);
        }
        for (size_t i = 0; i < members.size(); ++i)
            if ((members.begin() + static_cast<std::ptrdiff_t>(i))->first == m_key)
                return i;
        return std::nullopt;
    }

    bool add(Value &&v)
    {
        (void)place(std::move(v));
        return true;
    }
    // Only the innermost open container grows, so the pointers to the ones around it stay good.
    bool open(Value &&container)
    {
        m_open.push_back({place(std::move(container)), nullptr});
        return true;
    }
    bool close()
    {
        m_open.pop_back();
        return true;
    }

    std::vector<Open> m_open;
    string_t m_key;
};

} // namespace

std::optional<Value> parse(const QByteArray &bytes)
{
    if (nestsTooDeep(bytes))
        return std::nullopt;
    ValueBuilder builder;
    if (!Value::sax_parse(bytes.cbegin(), bytes.cend(), &builder))
        return std::nullopt;
    return std::move(builder.root);
}

std::optional<Value> parse(const QString &text) { return parse(text.toUtf8()); }

QString dump(const Value &v) { return QString::fromStdString(v.dump(-1, ' ', false, Value::error_handler_t::replace)); }

const Value *find(const Value &v, std::string_view key)
{
    if (!v.is_object())
        return nullptr;
    const auto it = v.find(key);
    return it == v.end() ? nullptr : &*it;
}

std::optional<QString> textAt(const Value &v, std::string_view key)
{
    const Value *found = find(v, key);
    return found && found->is_string() ? std::optional<QString>(toQString(*found)) : std::nullopt;
}

bool hasKeysInOrder(const Value &v, const std::vector<std::string> &keys)
{
    if (!v.is_object() || v.size() != keys.size())
        return false;
    size_t i = 0;
    for (const auto &entry : v.items()) {
        if (entry.key() != keys[i++])
            return false;
    }
    return true;
}

MemberSetter::MemberSetter(Value &object)
    : m_members((object.is_object() ? object : object = Value::object()).get_ref<Value::object_t &>())
{
    for (size_t i = 0; i < m_members.size(); ++i)
        m_placeOf.emplace((m_members.begin() + static_cast<std::ptrdiff_t>(i))->first, i);
}

void MemberSetter::set(std::string key, Value member)
{
    const auto [place, added] = m_placeOf.try_emplace(std::move(key), m_members.size());
    if (added)
        m_members.emplace_back(place->first, std::move(member));
    else
        (m_members.begin() + static_cast<std::ptrdiff_t>(place->second))->second = std::move(member);
}

} // namespace value
