// The standard configuration file: the tuple reader takes back exactly the values a tuple was
// written from (a quote inside a text never ends it early), and the file decoder agrees with a
// general JSON parser on every file it accepts and reads back every file written from its result.
#include "fuzz_support.h"

#include "core/foundation/gzip_codec.h"
#include "core/foundation/value.h"
#include "core/login/standard_config_file.h"

#include <charconv>
#include <cmath>

using StandardConfigFile::Literal;

namespace {

std::string literalText(const Literal &literal)
{
    char buffer[64];
    switch (literal.kind) {
    case Literal::Kind::Null:
        return "NULL";
    case Literal::Kind::Text: {
        const std::vector<std::optional<std::string>> one = {std::string(literal.text)};
        const std::string tuple = StandardConfigFile::tupleText(one);
        return tuple.substr(1, tuple.size() - 2);
    }
    case Literal::Kind::Integer:
        return std::to_string(literal.integer);
    case Literal::Kind::Real: {
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, literal.real, std::chars_format::scientific).ptr;
        return std::string(buffer, end);
    }
    }
    return {};
}

bool sameLiteral(const Literal &a, const Literal &b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case Literal::Kind::Null: return true;
    case Literal::Kind::Text: return a.text == b.text;
    case Literal::Kind::Integer: return a.integer == b.integer;
    case Literal::Kind::Real: return a.real == b.real;
    }
    return false;
}

struct Copied {
    Literal::Kind kind;
    std::string text;
    qint64 integer;
    double real;
};

std::vector<Copied> copied(const std::vector<Literal> &values)
{
    std::vector<Copied> out;
    for (const Literal &v : values)
        out.push_back({v.kind, std::string(v.text), v.integer, v.real});
    return out;
}

// Any text: what the reader accepts is written again, literal by literal, and read back the same.
void checkReadTuple(const QByteArray &bytes)
{
    StandardConfigFile::TupleReader reader;
    if (!reader.read(std::string_view(bytes.constData(), bytes.size()))) {
        FUZZ_CHECK(!reader.error().isEmpty());
        return;
    }
    for (const Literal &v : reader.values())
        FUZZ_CHECK(v.kind != Literal::Kind::Real || std::isfinite(v.real));
    const std::vector<Copied> first = copied(reader.values());
    std::string again = "(";
    for (size_t i = 0; i < reader.values().size(); ++i)
        again += (i ? "," : "") + literalText(reader.values()[i]);
    again += ")";
    StandardConfigFile::TupleReader second;
    FUZZ_CHECK(second.read(again), QString::fromStdString(again) + QStringLiteral(": ") + second.error());
    FUZZ_CHECK(second.values().size() == first.size(), QString::fromStdString(again));
    for (size_t i = 0; i < first.size(); ++i) {
        const Copied &c = first[i];
        Literal expected;
        expected.kind = c.kind;
        expected.text = c.text;
        expected.integer = c.integer;
        expected.real = c.real;
        FUZZ_CHECK(sameLiteral(second.values()[i], expected), QString::fromStdString(again));
    }
}

// Values split from the input: the tuple written from them reads back to them.
void checkWrittenTuple(fuzzing::Input &input)
{
    std::vector<std::optional<std::string>> values;
    while (!input.atEnd()) {
        const QByteArray field = input.field(512);
        if (field == "\x01")
            values.push_back(std::nullopt);
        else
            values.push_back(field.toStdString());
    }
    if (values.empty())
        values.push_back(std::string());  // "()" holds no value: no tuple of a table
    const std::string tuple = StandardConfigFile::tupleText(values);
    StandardConfigFile::TupleReader reader;
    FUZZ_CHECK(reader.read(tuple), QString::fromStdString(tuple) + QStringLiteral(": ") + reader.error());
    FUZZ_CHECK(reader.values().size() == values.size(), QString::fromStdString(tuple));
    for (size_t i = 0; i < values.size(); ++i) {
        const Literal &v = reader.values()[i];
        if (!values[i])
            FUZZ_CHECK(v.kind == Literal::Kind::Null);
        else
            FUZZ_CHECK(v.kind == Literal::Kind::Text && v.text == *values[i], QString::fromStdString(tuple));
    }
}

std::optional<std::vector<std::string>> textsUnder(const Value &object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    return it->get<std::vector<std::string>>();
}

void checkContent(const StandardConfigFile::Content &content, const QByteArray &json)
{
    // Every accepted file is JSON to a general parser as well, holding the same lists.
    const auto general = Value::parse(json.cbegin(), json.cend(), nullptr, false);
    FUZZ_CHECK(!general.is_discarded() && general.is_object(), QString::fromUtf8(json.left(300)));
    FUZZ_CHECK(textsUnder(general, StandardConfigFile::kMenuPathKey) == content.menuPaths);
    FUZZ_CHECK(textsUnder(general, StandardConfigFile::kMenuFormFieldKey) == content.formFields);

    // And what is written from the lists decodes to the same lists.
    const StandardConfigFile::Content back = StandardConfigFile::decode(StandardConfigFile::encode(content));
    FUZZ_CHECK(back.menuPaths == content.menuPaths && back.formFields == content.formFields);
}

void checkDecode(const QByteArray &fileText, const std::optional<QByteArray> &json)
{
    StandardConfigFile::Content content;
    try {
        content = StandardConfigFile::decode(fileText);
    } catch (const StandardConfigFile::FileError &e) {
        FUZZ_CHECK(!e.text().isEmpty());
        return;
    }
    if (json)
        checkContent(content, *json);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzing::Input input(data, size);
    switch (input.byte() % 4) {
    case 0:
        checkReadTuple(input.rest());
        break;
    case 1:
        checkWrittenTuple(input);
        break;
    case 2: {
        // The JSON layer, reached through a well-formed Base64 and gzip wrapping.
        const QByteArray json = input.rest();
        checkDecode(gzip::compress(json).toBase64(), json);
        break;
    }
    case 3:
        // The outer layers: whatever the text is, the decoder answers or says why not.
        checkDecode(input.rest(), std::nullopt);
        break;
    }
    return 0;
}
