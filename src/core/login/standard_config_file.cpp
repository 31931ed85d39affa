/*
 * Converts between the packed file text and lists of tuple texts, and between one tuple text and
 * its values. decode() unpacks the text under a size cap and hands the JSON to JsonTupleScanner,
 * which checks the encoding first and then walks the text once, left to right, throwing FileError
 * at the first fault. The tuple texts come out uninterpreted; a TupleReader then splits one at a
 * time and reports faults through its return value instead of an exception. encode() and
 * tupleText() go the other way. The column lists tie a value's position in a tuple to its column,
 * so reading and writing must share them.
 */
#include "core/login/standard_config_file.h"

#include "core/foundation/gzip_codec.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace StandardConfigFile {

namespace {

// A standard configuration (an application's menu paths and form fields) unpacks to a few
// megabytes; the cap leaves room for the largest while a small packed bomb is refused early.
constexpr qsizetype kMaxUnpackedBytes = qsizetype(32) * 1024 * 1024;

// The order is part of the file format: a value is matched to its column by position alone, so
// inserting, removing or moving a name here shifts the meaning of the values after it.
const std::vector<std::string_view> kMenuPathColumns = {
    "id", "path_url", "type", "application_code", "path_code", "module_name", "module_api", "parent_path_url",
    "parent_path_code", "post_path_code", "label", "icon", "description", "instance_name", "post_url",
    "default_trnx", "result_display", "path_type", "navigation_group", "allow_get", "allow_post", "allow_patch",
    "allow_delete", "use_path_from_data_to_post", "enable_single_form_submission", "sequence", "path_url_as_child",
    "alternate_host", "path_pre_fix", "before_get", "after_get", "before_patch", "after_patch", "before_post",
    "after_post", "before_delete", "after_delete", "rest_table_name", "post_path_codes", "single_entity_for_post",
    "as_child_show_in_main", "print_template_code", "cascade_patch", "cascade_post", "cascade_delete",
    "base_table_name", "default_display", "data_source_path_code", "data_source_instance_code",
    "data_source_path_url"};

// control_field has to stay listed twice, at zero-based positions 42 and 43. Dropping one would
// move db_column_name from 44 to 43 and pair it with the wrong value.
const std::vector<std::string_view> kFormFieldColumns = {
    "id", "menu_path_id", "name", "parent_field_name", "application_code", "label", "title", "field_group",
    "description", "input_type", "default_value", "max_length", "is_readonly", "is_hidden", "is_primary_key",
    "is_intransient", "is_foreign_key", "field_formula", "is_readonly_after_insert", "is_printable", "is_disabled",
    "validation_formula", "java_script_function", "is_not_selectable", "is_unique_key", "is_required",
    "is_not_posted", "is_posted_on_patch", "is_not_copied", "is_confirmation_required", "is_required_in_search",
    "button_path", "button_function", "button_function_name", "source_field_name", "select_path_code",
    "select_path_code_field_name", "lov_href_path", "select_path_code_field_label", "sequence", "select_list",
    "select_other_field_mappings", "control_field", "control_field", "db_column_name"};

// Declared ahead of its definition because the scanner's member functions below call it.
bool isBlank(char c);

// Reads the file's JSON text into the tuple lists. A file holds hundreds of thousands of tuple
// texts; a general parser spends most of the load's time building them character by character,
// so this one copies plain runs of a text at once. It is strict JSON all the same: any text that
// is not one JSON object with valid UTF-8 is refused, and the values under keys that name no
// table are checked and passed over.
class JsonTupleScanner
{
public:
    // Takes the half-open range [begin, end) and copies nothing, so the bytes must stay alive and
    // unchanged until read() returns. The Content it gives back owns its strings and does not
    // depend on them.
    JsonTupleScanner(const char *begin, const char *end)
        : m_begin(begin)
        , m_p(begin)
        , m_end(end)
    {
    }

    Content read()
    {
        // This runs before any parsing so that readString() can copy bytes of 0x80 and above
        // without looking at them.
        checkUtf8();
        Content content;
        skipBlanks();
        if (m_p == m_end)
            fail(QStringLiteral("the file does not hold one JSON object"));
        if (*m_p == '[')
            fail(QStringLiteral("the file holds a list, not an object"));
        if (*m_p != '{')
            fail(QStringLiteral("the file does not hold one JSON object"));
        ++m_p;
        skipBlanks();
        // An empty object is accepted and leaves both lists absent, which differs from a key that
        // is present with an empty list.
        if (peek() == '}') {
            ++m_p;
        } else {
            for (;;) {
                skipBlanks();
                if (peek() != '"')
                    broken();
                const std::string key = readString();
                skipBlanks();
                expect(':');
                skipBlanks();
                std::optional<std::vector<std::string>> *list = nullptr;
                if (key == kMenuPathKey)
                    list = &content.menuPaths;
                else if (key == kMenuFormFieldKey)
                    list = &content.formFields;
                if (list) {
                    // A second list under the same table key is refused, since emplace() would
                    // silently discard the first. Other keys may repeat and are then recorded once
                    // per appearance.
                    if (list->has_value())
                        fail(QStringLiteral("the key \"%1\" stands twice").arg(QString::fromStdString(key)));
                    readTupleList(list->emplace(), QString::fromStdString(key));
                } else {
                    content.otherKeys << QString::fromStdString(key);
                    skipValue(1);
                }
                skipBlanks();
                // After a comma the loop demands another key, so a trailing comma as in {"a":1,}
                // is refused at the closing brace.
                if (peek() == ',') {
                    ++m_p;
                    continue;
                }
                expect('}');
                break;
            }
        }
        // Blanks may follow the object, but a second value or stray text after it makes the whole
        // file invalid.
        skipBlanks();
        if (m_p != m_end)
            broken();
        return content;
    }

private:
    static constexpr int kMaxDepth = 256;

    [[noreturn]] void fail(const QString &why) const { throw FileError(why); }
    // The offset is zero-based and counts bytes of the unpacked JSON, not of the packed file.
    // Callers rely on this not returning: the code after a failed check assumes the check held.
    [[noreturn]] void broken() const
    {
        fail(QStringLiteral("the JSON text is broken at byte %1").arg(static_cast<qint64>(m_p - m_begin)));
    }
    // Gives '\0' at the end instead of reading past it. No token starts with that character, so a
    // text that stops early fails the same comparisons as one with a wrong character.
    char peek() const { return m_p < m_end ? *m_p : '\0'; }
    void expect(char c)
    {
        if (peek() != c)
            broken();
        ++m_p;
    }
    void skipBlanks()
    {
        while (m_p < m_end && isBlank(*m_p))
            ++m_p;
    }

    void readTupleList(std::vector<std::string> &list, const QString &key)
    {
        if (peek() != '[')
            fail(QStringLiteral("\"%1\" is not a list of tuples").arg(key));
        ++m_p;
        skipBlanks();
        // The empty list is handled here because the loop below expects a text at the start and
        // after each comma, which also refuses a trailing comma.
        if (peek() == ']') {
            ++m_p;
            return;
        }
        for (;;) {
            skipBlanks();
            if (peek() != '"') {
                if (peek() == '{' || peek() == '[')
                    fail(QStringLiteral("\"%1\" holds a list or an object where a tuple text belongs").arg(key));
                fail(QStringLiteral("\"%1\" holds a value where a tuple text belongs").arg(key));
            }
            list.push_back(readString());
            skipBlanks();
            if (peek() == ',') {
                ++m_p;
                continue;
            }
            expect(']');
            return;
        }
    }

    // At the opening quote; answers the text with its escapes resolved.
    std::string readString()
    {
        ++m_p;
        std::string out;
        for (;;) {
            const char *run = m_p;
            // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
            // negative, compare below 0x20 and be taken for control characters.
            while (m_p < m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20)
                ++m_p;
            // Copies the whole run in one append; a text without escapes needs just this one.
            out.append(run, m_p);
            if (m_p == m_end)
                fail(QStringLiteral("a text of the file never ends"));
            if (*m_p == '"') {
                ++m_p;
                return out;
            }
            if (*m_p != '\\')
                broken();  // a control character inside a text
            ++m_p;
            const char escape = peek();
            ++m_p;
            switch (escape) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': appendCodePoint(out); break;
            // Stepping back makes the reported offset point at the character after the backslash.
            // It also returns m_p to m_end when the text ends right after the backslash, where the
            // step above went one past it.
            default: --m_p; broken();
            }
        }
    }

    unsigned readHex4()
    {
        // The length is checked once up front so that the loop can read four bytes without testing
        // for the end. Each digit shifts the value by four bits: "00e9" gives 0x0, 0x0, 0xE and
        // then 0xE9.
        if (m_end - m_p < 4)
            broken();
        unsigned value = 0;
        for (int i = 0; i < 4; ++i, ++m_p) {
            const char c = *m_p;
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<unsigned>(c - 'A' + 10);
            else
                broken();
        }
        return value;
    }

    void appendCodePoint(std::string &out)
    {
        unsigned cp = readHex4();
        if (cp >= 0xDC00 && cp <= 0xDFFF)
            broken();  // a low surrogate alone
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                broken();
            m_p += 2;
            const unsigned low = readHex4();
            if (low < 0xDC00 || low > 0xDFFF)
                broken();
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Moves past one value of any kind while holding it to the JSON grammar; nothing it reads is
    // kept.
    void skipValue(int depth)
    {
        // Each nesting level is one more recursive call, so the limit bounds stack use. The value
        // directly under a key has depth 1: 256 nested lists pass if the innermost is empty, but
        // an element inside that one would have depth 257 and is refused.
        if (depth > kMaxDepth)
            fail(QStringLiteral("the file nests too deeply"));
        const char c = peek();
        if (c == '"') {
            (void)readString();
        } else if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++m_p;
            skipBlanks();
            if (peek() == close) {
                ++m_p;
                return;
            }
            for (;;) {
                skipBlanks();
                // Objects and lists share this loop; an object merely has a key and a colon to
                // pass before each value.
                if (c == '{') {
                    if (peek() != '"')
                        broken();
                    (void)readString();
                    skipBlanks();
                    expect(':');
                    skipBlanks();
                }
                skipValue(depth + 1);
                skipBlanks();
                if (peek() == ',') {
                    ++m_p;
                    continue;
                }
                expect(close);
                return;
            }
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            skipNumber();
        } else if (!skipWord("true") && !skipWord("false") && !skipWord("null")) {
            broken();
        }
    }

    // Moves m_p only on a match, so the caller can try one word after another. What follows the
    // word is not looked at here: in "truex" the x is refused by the caller, which expects a comma
    // or a closing bracket.
    bool skipWord(std::string_view word)
    {
        if (static_cast<size_t>(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    void skipNumber()
    {
        // Demands at least one digit, so "-", "1." and "1e" are all refused.
        const auto digits = [this] {
            const char *start = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            if (m_p == start)
                broken();
        };
        if (peek() == '-')
            ++m_p;
        // JSON allows no leading zeros, so a zero is taken alone. In "012" the 1 is left over and
        // the caller refuses it.
        if (peek() == '0')
            ++m_p;
        else
            digits();
        if (peek() == '.') {
            ++m_p;
            digits();
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_p;
            if (peek() == '+' || peek() == '-')
                ++m_p;
            digits();
        }
    }

    // The whole text must be UTF-8; ASCII runs are passed over eight bytes at a time.
    void checkUtf8() const
    {
        const auto *p = reinterpret_cast<const unsigned char *>(m_begin);
        const auto *end = reinterpret_cast<const unsigned char *>(m_end);
        while (p < end) {
            if (end - p >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p, 8);
                // The mask picks the top bit of each of the eight bytes, which is clear for ASCII;
                // byte order makes no difference. memcpy is used because p need not be aligned for
                // a 64-bit read.
                if ((word & 0x8080808080808080ULL) == 0) {
                    p += 8;
                    continue;
                }
            }
            const unsigned char c = *p;
            if (c < 0x80) {
                ++p;
                continue;
            }
            int length = 0;
            std::uint32_t cp = 0;
            // The lead byte fixes the length and supplies the top bits. C0 and C1 could only start
            // overlong forms, 80 to BF are continuation bytes, and F5 and above would exceed
            // 0x10FFFF, so they fall through to the refusal.
            if (c >= 0xC2 && c <= 0xDF) {
                length = 2;
                cp = c & 0x1F;
            } else if (c >= 0xE0 && c <= 0xEF) {
                length = 3;
                cp = c & 0x0F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                length = 4;
                cp = c & 0x07;
            } else {
                notUtf8(p);
            }
            // Checked before the continuation bytes are read, so a character cut off by the end of
            // the text is refused without reading beyond it.
            if (end - p < length)
                notUtf8(p);
            for (int i = 1; i < length; ++i) {
                if ((p[i] & 0xC0) != 0x80)
                    notUtf8(p);
                cp = (cp << 6) | (p[i] & 0x3F);
            }
            // The lead byte alone cannot rule these out. E0 80 80 decodes to 0 in three bytes and
            // is overlong, ED A0 80 decodes to the surrogate 0xD800, and F4 90 80 80 decodes to
            // 0x110000, above the last code point. Two-byte overlongs were already excluded by the
            // lead byte range.
            const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
            if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                notUtf8(p);
            p += length;
        }
    }
    // Must not return: after an invalid lead byte the length is still 0, and the loop in
    // checkUtf8() would never advance.
    [[noreturn]] void notUtf8(const unsigned char *at) const
    {
        fail(QStringLiteral("the text is not UTF-8 at byte %1").arg(static_cast<qint64>(at - reinterpret_cast<const unsigned char *>(m_begin))));
    }

    const char *m_begin;
    // The next byte to read. m_begin stays put because error offsets are measured from it.
    const char *m_p;
    const char *m_end;
};

bool isBlank(char c)
{
    // Just the four blanks JSON allows. TupleReader uses the same set, so a form feed or a
    // no-break space between tuple tokens is refused.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// NULL in any letter case at the start of the text.
bool isNullWord(std::string_view text)
{
    constexpr std::string_view word = "NULL";
    if (text.size() < word.size())
        return false;
    for (size_t k = 0; k < word.size(); ++k) {
        // toupper() is undefined for negative values other than EOF, hence the cast for bytes
        // above 0x7F.
        if (std::toupper(static_cast<unsigned char>(text[k])) != word[k])
            return false;
    }
    return true;
}

} // namespace

const std::vector<std::string_view> &tupleColumns(Table table)
{
    return table == Table::MenuPath ? kMenuPathColumns : kFormFieldColumns;
}

std::string_view tableName(Table table)
{
    return table == Table::MenuPath ? std::string_view("menu_path") : std::string_view("menu_form_field");
}

std::string_view keyOf(Table table)
{
    return table == Table::MenuPath ? kMenuPathKey : kMenuFormFieldKey;
}

Content decode(const QByteArray &text)
{
    // The cap goes into the unpacking itself, so an oversized file is reported as a problem here
    // and never reaches the scanner.
    const gzip::UnpackedText unpacked = gzip::unpackBase64Text(text, kMaxUnpackedBytes);
    if (unpacked.problem) {
        switch (*unpacked.problem) {
        case gzip::TextProblem::empty: throw FileError(QStringLiteral("the file is empty"));
        case gzip::TextProblem::notBase64: throw FileError(QStringLiteral("the file is not Base64 text"));
        case gzip::TextProblem::damaged: throw FileError(QStringLiteral("the compressed data is damaged or cut short"));
        case gzip::TextProblem::tooLarge:
            throw FileError(QStringLiteral("the file unpacks to more than %1 MiB, more than a standard configuration holds")
                                .arg(kMaxUnpackedBytes / (1024 * 1024)));
        }
    }
    // Refers into unpacked, which lives until this function returns and so outlasts the scanner's
    // pointers.
    const QByteArray &json = unpacked.bytes;
    return JsonTupleScanner(json.constData(), json.constData() + json.size()).read();
}

QByteArray encode(const Content &content)
{
    // The ordered variant keeps insertion order, putting MenuPath first; the plain json type would
    // sort the keys and put MenuFormField first. otherKeys is not written, so decoding and
    // encoding a file drops those keys.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    if (content.menuPaths)
        object[std::string(kMenuPathKey)] = *content.menuPaths;
    if (content.formFields)
        object[std::string(kMenuFormFieldKey)] = *content.formFields;
    return gzip::packBase64Text(QByteArray::fromStdString(object.dump()));
}

// Returns false so that read() can record the reason and leave in one statement.
bool TupleReader::fail(const QString &why)
{
    m_error = why;
    return false;
}

// values() is meaningful only after this returns true. On failure it may hold the literals read
// before the fault, and those with doubled quotes have no text yet. Resetting the members here
// also invalidates the views handed out for the previous tuple.
bool TupleReader::read(std::string_view tuple)
{
    m_values.clear();
    m_unescaped.clear();
    m_buffer.clear();
    m_error.clear();
    size_t i = 0;
    const size_t n = tuple.size();
    const auto skipBlanks = [&] {
        while (i < n && isBlank(tuple[i]))
            ++i;
    };
    skipBlanks();
    if (i == n || tuple[i] != '(')
        return fail(QStringLiteral("the tuple does not start with \"(\""));
    ++i;
    for (;;) {
        skipBlanks();
        if (i == n)
            return fail(QStringLiteral("the tuple ends inside its values"));
        Literal literal;
        // A value is required here, so "()" and a trailing comma as in "(1,)" are refused.
        const char c = tuple[i];
        if (c == '\'') {
            ++i;
            const size_t start = i;
            size_t quote = tuple.find('\'', i);
            // If the first quote found is not doubled, it closes the text, and the literal can
            // view the tuple directly without a copy. An empty text '' takes that path too, with a
            // view of length 0.
            if (quote != std::string_view::npos && quote + 1 < n && tuple[quote + 1] == '\'') {
                // The text holds a quote, written doubled: unescape it into the buffer.
                const size_t offset = m_buffer.size();
                size_t from = start;
                for (;;) {
                    quote = tuple.find('\'', from);
                    if (quote == std::string_view::npos)
                        break;
                    if (quote + 1 < n && tuple[quote + 1] == '\'') {
                        // Copies up to and including the first quote of the pair and resumes after
                        // the second. For 'a''b' this appends a' and the closing step appends b,
                        // leaving a'b in the buffer.
                        m_buffer.append(tuple.substr(from, quote + 1 - from));
                        from = quote + 2;
                        continue;
                    }
                    m_buffer.append(tuple.substr(from, quote - from));
                    break;
                }
                // Records an offset instead of a view, because a later append may move the buffer.
                // m_values.size() is the index this literal gets when it is pushed below.
                m_unescaped.push_back({m_values.size(), offset, m_buffer.size() - offset});
            } else if (quote != std::string_view::npos) {
                literal.text = tuple.substr(start, quote - start);
            }
            if (quote == std::string_view::npos)
                return fail(QStringLiteral("value %1 opens a quote that never closes").arg(m_values.size() + 1));
            i = quote + 1;
            literal.kind = Literal::Kind::Text;
        } else if (c == 'N' || c == 'n') {
            if (!isNullWord(tuple.substr(i)))
                return fail(QStringLiteral("value %1 is neither a quoted text, NULL nor a number").arg(m_values.size() + 1));
            // isNullWord() checked only the four letters. In "NULLX" the X is refused below, where
            // a comma or the closing parenthesis must follow.
            i += 4;
            literal.kind = Literal::Kind::Null;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const size_t start = i;
            if (tuple[i] == '-')
                ++i;
            const size_t digits = i;
            while (i < n && tuple[i] >= '0' && tuple[i] <= '9')
                ++i;
            if (i == digits)
                return fail(QStringLiteral("value %1 is not a number").arg(m_values.size() + 1));
            // Set by a fraction or an exponent, and later by an integer that does not fit. Unlike
            // the JSON numbers above, leading zeros are accepted, so 007 reads as 7.
            bool real = false;
            if (i < n && tuple[i] == '.') {
                real = true;
                ++i;
                const size_t fraction = i;
                while (i < n && tuple[i] >= '0' && tuple[i] <= '9')
                    ++i;
                if (i == fraction)
                    return fail(QStringLiteral("value %1 is not a number").arg(m_values.size() + 1));
            }
            if (i < n && (tuple[i] == 'e' || tuple[i] == 'E')) {
                real = true;
                ++i;
                if (i < n && (tuple[i] == '+' || tuple[i] == '-'))
                    ++i;
                const size_t exponent = i;
                while (i < n && tuple[i] >= '0' && tuple[i] <= '9')
                    ++i;
                if (i == exponent)
                    return fail(QStringLiteral("value %1 is not a number").arg(m_values.size() + 1));
            }
            const char *first = tuple.data() + start;
            const char *last = tuple.data() + i;
            if (!real) {
                const auto [end, ec] = std::from_chars(first, last, literal.integer);
                // For example, 99999999999999999999 exceeds 64 bits, so it is parsed again as a
                // double and the kind set on the next line is replaced by Real.
                real = ec != std::errc() || end != last;  // too large for an integer: keep it as a real
                literal.kind = Literal::Kind::Integer;
            }
            if (real) {
                const auto [end, ec] = std::from_chars(first, last, literal.real);
                // A number outside the range of double, such as 1e999, also ends up here and
                // rejects the tuple.
                if (ec != std::errc() || end != last)
                    return fail(QStringLiteral("value %1 is not a number").arg(m_values.size() + 1));
                literal.kind = Literal::Kind::Real;
            }
        } else {
            return fail(QStringLiteral("value %1 is neither a quoted text, NULL nor a number").arg(m_values.size() + 1));
        }
        m_values.push_back(literal);
        skipBlanks();
        if (i == n)
            return fail(QStringLiteral("the tuple does not end with \")\""));
        if (tuple[i] == ',') {
            ++i;
            continue;
        }
        if (tuple[i] == ')') {
            ++i;
            break;
        }
        // The literal has been pushed already, so size() is its one-based number; the messages
        // above need the + 1.
        return fail(QStringLiteral("value %1 is followed by text that is not part of the tuple").arg(m_values.size()));
    }
    skipBlanks();
    if (i != n)
        return fail(QStringLiteral("text follows the tuple's closing \")\""));
    // The buffer has stopped growing: its views are stable now.
    for (const Unescaped &text : m_unescaped)
        m_values[text.index].text = std::string_view(m_buffer).substr(text.offset, text.length);
    return true;
}

// Every present value is quoted, numbers included, so TupleReader gives it back as Text. The
// values a'b and absent become ('a''b',NULL). An empty list gives "()", which TupleReader refuses.
std::string tupleText(const std::vector<std::optional<std::string>> &values)
{
    std::string out = "(";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ',';
        if (!values[i]) {
            out += "NULL";
            continue;
        }
        out += '\'';
        for (const char c : *values[i]) {
            if (c == '\'')
                out += '\'';
            out += c;
        }
        out += '\'';
    }
    out += ')';
    return out;
}

} // namespace StandardConfigFile
