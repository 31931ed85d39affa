#include "core/db/column_value_fit.h"

#include <QRegularExpression>

#include <cmath>

namespace ColumnValueFit {

Kind kindOf(const QString &declaredType)
{
    // The order of SQLite's rules matters: "CHARINT" is an integer column, "FLOATING POINT" a real one.
    const QString type = declaredType.toUpper();
    if (type.contains(QLatin1String("INT")))
        return Kind::integer;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("TEXT")))
        return Kind::text;
    if (type.isEmpty() || type.contains(QLatin1String("BLOB")))
        return Kind::blob;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) || type.contains(QLatin1String("DOUB")))
        return Kind::real;
    return Kind::numeric;
}

namespace {

// A finite decimal number as SQLite reads one from a text: optional sign, digits with an optional
// fraction, an optional exponent, blanks around it.
std::optional<double> decimalOf(const QString &text)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double parsed = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return std::nullopt;
    return parsed;
}

bool isBooleanText(const QString &text)
{
    return text == QLatin1String("true") || text == QLatin1String("false");
}

} // namespace

std::optional<QString> refusal(Kind kind, const Value &value)
{
    if (kind == Kind::text || kind == Kind::blob || value.is_null() || value.is_boolean())
        return std::nullopt;
    const QString wholeNumbers = QStringLiteral("whole numbers");
    const QString numbers = QStringLiteral("numbers");
    if (value.is_number_integer())
        return std::nullopt;
    if (value.is_number()) {
        const double number = value.get<double>();
        if (!std::isfinite(number))
            return kind == Kind::integer ? wholeNumbers : numbers;
        if (kind == Kind::integer && number != std::floor(number))
            return wholeNumbers;
        return std::nullopt;
    }
    if (!value.is_string())
        return kind == Kind::integer ? wholeNumbers : numbers;
    const QString text = QString::fromStdString(value.get<std::string>());
    // Empty texts and the texts of booleans are what forms have always written to these columns.
    if (text.trimmed().isEmpty() || (kind != Kind::real && isBooleanText(text)))
        return std::nullopt;
    const std::optional<double> number = decimalOf(text);
    if (!number)
        return kind == Kind::integer ? wholeNumbers : numbers;
    if (kind == Kind::integer && *number != std::floor(*number))
        return wholeNumbers;
    return std::nullopt;
}

} // namespace ColumnValueFit
