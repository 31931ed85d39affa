#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A standard configuration file: Base64 text of a gzip stream of the UTF-8 JSON object
// {"MenuPath": [tuple, ...], "MenuFormField": [tuple, ...]}. Each tuple is one SQL value tuple
// text, "(" + values + ")", the values separated by ",": 50 menu-path columns, or 45 form-field
// values in which control_field stands twice.
//
// The tuples are data, never SQL: TupleReader takes them apart into literals that the loader
// binds to a prepared statement.
namespace StandardConfigFile {

inline constexpr std::string_view kMenuPathKey = "MenuPath";
inline constexpr std::string_view kMenuFormFieldKey = "MenuFormField";

enum class Table { MenuPath, MenuFormField };

// The column of each tuple position. The form-field list names control_field twice (positions
// 42 and 43); the table keeps the first of the two values, as an INSERT naming a column twice does.
[[nodiscard]] const std::vector<std::string_view> &tupleColumns(Table table);
[[nodiscard]] std::string_view tableName(Table table);
[[nodiscard]] std::string_view keyOf(Table table);

// A file that cannot be read as a standard configuration file. The text says why, for a person.
class FileError : public std::runtime_error
{
public:
    explicit FileError(const QString &why)
        : std::runtime_error(why.toStdString())
    {
    }
    [[nodiscard]] QString text() const { return QString::fromUtf8(what()); }
};

// The tuple lists of one file, in file order.
struct Content {
    std::optional<std::vector<std::string>> menuPaths;   // absent: the file has no "MenuPath" key
    std::optional<std::vector<std::string>> formFields;  // absent: no "MenuFormField" key
    QStringList otherKeys;                               // keys that name no table, in file order
};

// Trims the text, then Base64, gzip, UTF-8 JSON. Throws FileError for a text that is not Base64,
// a damaged or cut gzip stream, JSON that is not one object, or a table key whose value is not a
// list of texts.
[[nodiscard]] Content decode(const QByteArray &text);
// The file text for the given lists; an absent list leaves its key out.
[[nodiscard]] QByteArray encode(const Content &content);

// One value of a tuple. Text views point into the tuple or into the reader's own buffer, and
// stay valid until the reader reads the next tuple.
struct Literal {
    enum class Kind { Null, Text, Integer, Real };
    Kind kind = Kind::Null;
    std::string_view text;  // Text: the value with '' turned back into '
    qint64 integer = 0;
    double real = 0;
};

// Reads one tuple strictly: "(" then literals separated by "," then ")", blanks allowed between
// tokens. A literal is a text in single quotes with '' for a quote inside, NULL in any letter
// case, or a decimal number. Anything else (an unclosed quote, a word, a second statement after
// the tuple) rejects the whole tuple.
class TupleReader
{
public:
    // False when the text is not one tuple; error() says why.
    bool read(std::string_view tuple);
    [[nodiscard]] const std::vector<Literal> &values() const { return m_values; }
    [[nodiscard]] const QString &error() const { return m_error; }

private:
    bool fail(const QString &why);

    std::vector<Literal> m_values;
    struct Unescaped {
        size_t index;   // of the value
        size_t offset;  // in m_buffer
        size_t length;
    };
    std::vector<Unescaped> m_unescaped;
    std::string m_buffer;
    QString m_error;
};

// The tuple text of the given values: texts quoted with '' for a quote inside, absent as NULL.
[[nodiscard]] std::string tupleText(const std::vector<std::optional<std::string>> &values);

} // namespace StandardConfigFile
