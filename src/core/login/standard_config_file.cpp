#include "core/login/standard_config_file.h"

#include "core/db/gzip_codec.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>

namespace StandardConfigFile {

namespace {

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

const std::vector<std::string_view> kFormFieldColumns = {
    "id", "menu_path_id", "name", "parent_field_name", "application_code", "label", "title", "field_group",
    "description", "input_type", "default_value", "max_length", "is_readonly", "is_hidden", "is_primary_key",
    "is_intransient", "is_foreign_key", "field_formula", "is_readonly_after_insert", "is_printable", "is_disabled",
    "validation_formula", "java_script_function", "is_not_selectable", "is_unique_key", "is_required",
    "is_not_posted", "is_posted_on_patch", "is_not_copied", "is_confirmation_required", "is_required_in_search",
    "button_path", "button_function", "button_function_name", "source_field_name", "select_path_code",
    "select_path_code_field_name", "lov_href_path", "select_path_code_field_label", "sequence", "select_list",
    "select_other_field_mappings", "control_field", "control_field", "db_column_name"};

// Collects the tuple lists straight from the parser's events: a file holds hundreds of thousands
// of tuple texts, and a document tree of them would cost more than the database insert.
class TupleListCollector : public nlohmann::json_sax<nlohmann::json>
{
public:
    explicit TupleListCollector(Content &content)
        : m_content(content)
    {
    }

    bool null() override { return scalar("null"); }
    bool boolean(bool) override { return scalar("a truth value"); }
    bool number_integer(number_integer_t) override { return scalar("a number"); }
    bool number_unsigned(number_unsigned_t) override { return scalar("a number"); }
    bool number_float(number_float_t, const string_t &) override { return scalar("a number"); }
    bool binary(binary_t &) override { return scalar("binary data"); }

    bool string(string_t &text) override
    {
        if (m_depth == 0)
            return refuse(QStringLiteral("the file holds a text, not an object"));
        if (m_depth == 2 && m_list)
            (*m_list)->push_back(std::move(text));
        else if (m_depth == 1 && m_list)
            return refuse(QStringLiteral("\"%1\" is not a list of tuples").arg(m_key));
        return true;
    }

    bool start_object(std::size_t) override
    {
        if (m_depth == 1 && m_list)
            return refuse(QStringLiteral("\"%1\" is not a list of tuples").arg(m_key));
        if (m_depth == 2 && m_list)
            return refuse(QStringLiteral("\"%1\" holds an object where a tuple text belongs").arg(m_key));
        ++m_depth;
        return true;
    }

    bool end_object() override
    {
        --m_depth;
        if (m_depth == 1)
            m_list = nullptr;
        if (m_depth == 0)
            m_done = true;
        return true;
    }

    bool start_array(std::size_t) override
    {
        if (m_depth == 0)
            return refuse(QStringLiteral("the file holds a list, not an object"));
        if (m_depth == 2 && m_list)
            return refuse(QStringLiteral("\"%1\" holds a list where a tuple text belongs").arg(m_key));
        if (m_depth == 1 && m_list)
            m_list->emplace();
        ++m_depth;
        return true;
    }

    bool end_array() override
    {
        --m_depth;
        if (m_depth == 1)
            m_list = nullptr;
        return true;
    }

    bool key(string_t &key) override
    {
        if (m_depth != 1)
            return true;
        m_key = QString::fromStdString(key);
        if (key == kMenuFormFieldKey)
            m_list = &m_content.formFields;
        else if (key == kMenuPathKey)
            m_list = &m_content.menuPaths;
        else {
            m_list = nullptr;
            m_content.otherKeys << m_key;
            return true;
        }
        if (m_list->has_value())
            return refuse(QStringLiteral("the key \"%1\" stands twice").arg(m_key));
        return true;
    }

    bool parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &) override
    {
        if (m_why.isEmpty())
            m_why = QStringLiteral("the JSON text is broken at byte %1").arg(position);
        return false;
    }

    [[nodiscard]] const QString &why() const { return m_why; }
    [[nodiscard]] bool done() const { return m_done; }

private:
    bool scalar(const char *what)
    {
        if (m_depth == 0)
            return refuse(QStringLiteral("the file holds %1, not an object").arg(QString::fromLatin1(what)));
        if (m_list)
            return refuse(QStringLiteral("\"%1\" holds %2 where a tuple text belongs").arg(m_key, QString::fromLatin1(what)));
        return true;
    }
    bool refuse(const QString &why)
    {
        m_why = why;
        return false;
    }

    Content &m_content;
    std::optional<std::vector<std::string>> *m_list = nullptr;  // the table list being read, if any
    int m_depth = 0;
    bool m_done = false;
    QString m_key;
    QString m_why;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// NULL in any letter case at the start of the text.
bool isNullWord(std::string_view text)
{
    constexpr std::string_view word = "NULL";
    if (text.size() < word.size())
        return false;
    for (size_t k = 0; k < word.size(); ++k) {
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
    QByteArray base64 = text.trimmed();
    // Line breaks inside the text are a common way of wrapping Base64; nothing else may be there.
    base64.removeIf([](char c) { return isBlank(c); });
    if (base64.isEmpty())
        throw FileError(QStringLiteral("the file is empty"));
    const auto compressed = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!compressed)
        throw FileError(QStringLiteral("the file is not Base64 text"));
    QByteArray json;
    try {
        json = gzip::decompress(*compressed);
    } catch (const std::exception &) {
        throw FileError(QStringLiteral("the compressed data is damaged or cut short"));
    }
    Content content;
    TupleListCollector collector(content);
    const bool ok = nlohmann::json::sax_parse(json.cbegin(), json.cend(), &collector,
                                              nlohmann::json::input_format_t::json, true);
    if (!ok || !collector.done())
        throw FileError(collector.why().isEmpty() ? QStringLiteral("the file does not hold one JSON object")
                                                  : collector.why());
    return content;
}

QByteArray encode(const Content &content)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    if (content.menuPaths)
        object[std::string(kMenuPathKey)] = *content.menuPaths;
    if (content.formFields)
        object[std::string(kMenuFormFieldKey)] = *content.formFields;
    return gzip::compress(QByteArray::fromStdString(object.dump())).toBase64();
}

bool TupleReader::fail(const QString &why)
{
    m_error = why;
    return false;
}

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
        const char c = tuple[i];
        if (c == '\'') {
            ++i;
            const size_t start = i;
            size_t quote = tuple.find('\'', i);
            if (quote != std::string_view::npos && quote + 1 < n && tuple[quote + 1] == '\'') {
                // The text holds a quote, written doubled: unescape it into the buffer.
                const size_t offset = m_buffer.size();
                size_t from = start;
                for (;;) {
                    quote = tuple.find('\'', from);
                    if (quote == std::string_view::npos)
                        break;
                    if (quote + 1 < n && tuple[quote + 1] == '\'') {
                        m_buffer.append(tuple.substr(from, quote + 1 - from));
                        from = quote + 2;
                        continue;
                    }
                    m_buffer.append(tuple.substr(from, quote - from));
                    break;
                }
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
                real = ec != std::errc() || end != last;  // too large for an integer: keep it as a real
                literal.kind = Literal::Kind::Integer;
            }
            if (real) {
                const auto [end, ec] = std::from_chars(first, last, literal.real);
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
