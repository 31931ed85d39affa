#include "core/foundation/value.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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

} // namespace

std::optional<Value> parse(const QByteArray &bytes)
{
    if (nestsTooDeep(bytes))
        return std::nullopt;
    Value parsed = Value::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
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

MemberCursor::MemberCursor(const Value &object)
    : m_members(object.is_object() ? &object.get_ref<const Value::object_t &>() : nullptr)
{
}

const Value *MemberCursor::find(std::string_view key)
{
    if (!m_members)
        return nullptr;
    const size_t count = m_members->size();
    for (size_t step = 0; step < count; ++step) {
        const size_t at = (m_next + step) % count;
        const auto &member = m_members->data()[at];
        if (member.first == key) {
            m_next = at + 1;
            return &member.second;
        }
    }
    return nullptr;
}

bool MemberCursor::anyKeyHasCapital()
{
    if (!m_anyKeyHasCapital) {
        m_anyKeyHasCapital = m_members && std::any_of(m_members->begin(), m_members->end(), [](const auto &member) {
            return std::any_of(member.first.begin(), member.first.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        });
    }
    return *m_anyKeyHasCapital;
}

} // namespace value
