#include "core/db/db_definition_file.h"

#include "core/foundation/gzip_codec.h"

#include <stdexcept>

namespace DbDefinitionFile {
namespace {
// A database definition lists tables and columns: a few hundred kilobytes at most.
constexpr qsizetype kMaxUnpackedBytes = qsizetype(4) * 1024 * 1024;

QByteArray unpack(const QByteArray &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::runtime_error("the database definition is not Base64 text");
    return gzip::decompress(*decoded, kMaxUnpackedBytes);
}

[[noreturn]] void notAnObject() { throw std::runtime_error("the database definition is not a JSON object"); }

// Follows the JSON's events until "version"."version_number" has been read, then stops the
// parser; nothing else is kept.
class VersionNumberReader : public nlohmann::json_sax<Value> {
public:
    Value number;
    bool notAnObject = false;
    bool damaged = false;

    bool null() override { return scalar(Value()); }
    bool boolean(bool v) override { return scalar(v); }
    bool number_integer(number_integer_t v) override { return scalar(v); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(v); }
    bool number_float(number_float_t v, const string_t &) override { return scalar(v); }
    bool string(string_t &v) override { return scalar(v); }
    bool binary(binary_t &) override { return scalar(Value()); }
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t &name) override
    {
        if (m_depth == 1)
            m_outerKey = name;
        else if (m_depth == 2)
            m_innerKey = name;
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override
    {
        damaged = true;
        return false;
    }

private:
    [[nodiscard]] bool inVersion() const { return m_depth == 2 && m_versionIsObject; }

    bool scalar(Value v)
    {
        if (m_depth == 0) {
            notAnObject = true;
            return false;
        }
        if (inVersion() && m_innerKey == "version_number") {
            number = std::move(v);
            return false; // all that was asked for
        }
        return true;
    }
    bool open(bool object)
    {
        if (m_depth == 0 && !object) {
            notAnObject = true;
            return false;
        }
        ++m_depth;
        if (m_depth == 2)
            m_versionIsObject = object && m_outerKey == "version";
        return true;
    }
    bool close()
    {
        // A version without its number: the rest of the file cannot add one.
        if (inVersion())
            return false;
        --m_depth;
        return true;
    }

    int m_depth = 0;
    bool m_versionIsObject = false;
    string_t m_outerKey;
    string_t m_innerKey;
};
} // namespace

Value decode(const QByteArray &text)
{
    const std::optional<Value> parsed = value::parse(unpack(text));
    if (!parsed || !parsed->is_object())
        notAnObject();
    return *parsed;
}

Value versionNumber(const QByteArray &text)
{
    const QByteArray json = unpack(text);
    VersionNumberReader reader;
    Value::sax_parse(json.cbegin(), json.cend(), &reader);
    if (reader.damaged)
        throw std::runtime_error("the database definition is not JSON");
    if (reader.notAnObject)
        notAnObject();
    return reader.number;
}

QByteArray encode(const Value &definition)
{
    return gzip::compress(QByteArray::fromStdString(definition.dump())).toBase64();
}

} // namespace DbDefinitionFile
