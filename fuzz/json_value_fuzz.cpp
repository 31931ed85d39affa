// The JSON value parser: it answers a value exactly when the text is JSON nesting at most 256
// levels, and what it answers prints and parses back to itself.
#include "fuzz_support.h"

#include "core/foundation/value.h"

namespace {

constexpr int kDepthLimit = 256;

// Validity and deepest nesting of a text, found by nlohmann's event parser, which builds no value
// (so a text nested a million levels deep cannot overflow anything here).
struct DepthProbe : nlohmann::json_sax<Value> {
    int depth = 0;
    int deepest = 0;
    bool open()
    {
        deepest = std::max(deepest, ++depth);
        return true;
    }
    bool close()
    {
        --depth;
        return true;
    }
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t &) override { return true; }
    bool string(string_t &) override { return true; }
    bool binary(binary_t &) override { return true; }
    bool start_object(std::size_t) override { return open(); }
    bool key(string_t &) override { return true; }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override { return false; }
};

struct Probed {
    bool valid = false;
    int deepest = 0;
};

Probed probe(const QByteArray &bytes)
{
    DepthProbe sax;
    const bool valid = Value::sax_parse(bytes.cbegin(), bytes.cend(), &sax, nlohmann::detail::input_format_t::json, true);
    return {valid, sax.deepest};
}

// The text nested `levels` times in lists or objects, by the given choice of each level.
QByteArray nested(const QByteArray &inner, int levels, std::uint8_t shape)
{
    QByteArray open, close;
    for (int i = 0; i < levels; ++i) {
        const bool object = (shape >> (i % 8)) & 1;
        open += object ? "{\"k\":" : "[";
        close.prepend(object ? '}' : ']');
    }
    return open + inner + close;
}

void checkParse(const QByteArray &bytes)
{
    const Probed expected = probe(bytes);
    const std::optional<Value> parsed = value::parse(bytes);
    const bool acceptable = expected.valid && expected.deepest <= kDepthLimit;
    FUZZ_CHECK(parsed.has_value() == acceptable,
               QStringLiteral("valid %1, depth %2, parsed %3").arg(expected.valid).arg(expected.deepest).arg(parsed.has_value()));
    if (!parsed)
        return;
    const QString text = value::dump(*parsed);
    const std::optional<Value> again = value::parse(text);
    FUZZ_CHECK(again.has_value(), text);
    FUZZ_CHECK(*again == *parsed, text);
    FUZZ_CHECK(value::dump(*again) == text, text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzing::Input input(data, size);
    const std::uint8_t mode = input.byte();
    if (mode % 2 == 0) {
        checkParse(input.rest());
        return 0;
    }
    // Around the limit: the rest nested between 240 and 271 levels deeper.
    const int levels = 240 + (input.byte() % 32);
    const std::uint8_t shape = input.byte();
    checkParse(nested(input.rest(), levels, shape));
    return 0;
}
