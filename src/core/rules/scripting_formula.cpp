/*
 * Turns a formula text into a JSON object of values by rewriting the text step by step. Each
 * statement's right side is either a total, evaluated once per line, or a plain expression whose
 * innermost parentheses are computed first, stored in m_groups and replaced by a marker, until no
 * pair is left and the remaining operands are combined. Operands are looked up in the document
 * passed down the calls: a line inside a total, formHeader elsewhere. The steps share m_groups,
 * m_inLineTotal and a work budget, so one object runs one evaluation at a time.
 */
#include "core/rules/scripting_formula.h"

#include "core/document/form_header.h"
#include "core/foundation/common_utils_values.h"
#include "core/session/default_value_tokens.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/menu_form_field.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// A computed group stands in the expression text as this marker around its index, so that its
// value is never split again on a "-" or "+" of its own text.
const QChar kGroupOpen(0xE000);
const QChar kGroupClose(0xE001);

const char *const kTokens[] = {
    "QV_CURRENT_DATE_TIME",        "QV_CURRENT_DATE_TIME_EBS",        "QV_CURRENT_TIME",
    "QV_CURRENT_DATE",             "QV_TIMESTAMP",                    "QV_UNIQUE_ID",
    "QV_EBS_USERNAME",             "QV_USER_ID",                      "QV_REMOVE_ALL",
    "QV_SELECTED_ACTION",          "QV_USER_DETAILS_FROM_SERVER",     "QV_CURRENT_DATE_TIME_ALWAYS",
    "QV_CURRENT_DATE_TIME_EBS_ALWAYS", "QV_CURRENT_TIME_ALWAYS",      "QV_CURRENT_DATE_ALWAYS",
    "QV_TIMESTAMP_ALWAYS",         "QV_UNIQUE_ID_ALWAYS",             "QV_EBS_USERNAME_ALWAYS",
    "QV_USER_ID_ALWAYS"};

QString doubleText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Negative zero compares equal to 0 as well, so it loses its sign here.
    if (d == 0)
        return QStringLiteral("0.0");
    char buffer[64];
    // Without a precision, to_chars writes the fewest digits that read back to the same value. The
    // sign is left out here and put back at the end.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(d), std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    // "d.ddde[+-]xx": the shortest digits and the decimal exponent.
    const std::size_t e = text.find('e');
    std::string digits = text.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(text.substr(e + 1));
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1; // value = 0.digits x 10^n
    std::string out;
    if (k <= n && n <= 21) {
        // 1200 has the digits "12" and n 4, so two zeros are added to give "1200.0".
        out = digits + std::string(static_cast<std::size_t>(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        out = digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        // 0.00015 has the digits "15" and n -3, so three zeros go between the point and the
        // digits.
        out = "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    } else {
        // 1e21 has n 22 and 1.5e-7 has n -6, both just outside the plain ranges; n - 1 gives the
        // exponent back.
        out = digits.substr(0, 1);
        if (k > 1)
            out += "." + digits.substr(1);
        out += "e";
        out += (n - 1 >= 0 ? "+" : "-");
        out += std::to_string(std::abs(n - 1));
    }
    if (d < 0)
        out.insert(out.begin(), '-');
    return QString::fromStdString(out);
}

// An integer zero, so that a sum started from it keeps the kind of what is added: 0 plus the
// integer 7 is 7, not 7.0.
Value zero()
{
    return Value(0);
}

bool isNumericText(const QString &text)
{
    return CommonUtils::isNumeric(text);
}

Value numberOfText(const QString &text)
{
    return CommonUtils::getNumber(Value(toStd(text.trimmed())));
}

// A number stays; a numeric text becomes its number; anything else is left as it is.
Value numberIfNumeric(const Value &v)
{
    if (v.is_number())
        return v;
    if (v.is_string() && isNumericText(value::toQString(v)))
        return CommonUtils::getNumber(v);
    return v;
}

// Operands of an operator: a number, a numeric text's number, else 0.
Value asOperand(const Value &v)
{
    const Value n = numberIfNumeric(v);
    return n.is_number() ? n : zero();
}

// The value as a 64-bit integer when it is an integer that fits: a JSON integer above the signed
// range arrives as an unsigned one and is computed as a floating-point number instead.
std::optional<qint64> exactInteger(const Value &v)
{
    // Unsigned is tested first because is_number_integer is also true for an unsigned value, and
    // reading a too large one as qint64 would change it.
    if (v.is_number_unsigned())
        return v.get<quint64>() <= quint64(std::numeric_limits<qint64>::max()) ? std::optional(v.get<qint64>()) : std::nullopt;
    if (v.is_number_integer())
        return v.get<qint64>();
    return std::nullopt;
}

// Both operands must already be numbers; callers pass them through asOperand or test is_number
// first. Two integers are computed exactly except for "/", so 7/2 is 3.5.
Value arithmetic(QChar op, const Value &a, const Value &b)
{
    const std::optional<qint64> x = exactInteger(a);
    const std::optional<qint64> y = exactInteger(b);
    if (x && y && op != QLatin1Char('/')) {
        qint64 exact = 0;
        const bool overflows = op == QLatin1Char('+')   ? __builtin_add_overflow(*x, *y, &exact)
                               : op == QLatin1Char('-') ? __builtin_sub_overflow(*x, *y, &exact)
                                                        : __builtin_mul_overflow(*x, *y, &exact);
        // Past the 64-bit range the result is floating-point, as a script's numbers would be.
        if (!overflows)
            return Value(exact);
    }
    const double u = a.get<double>();
    const double v = b.get<double>();
    if (op == QLatin1Char('+'))
        return Value(u + v);
    if (op == QLatin1Char('-'))
        return Value(u - v);
    if (op == QLatin1Char('*'))
        return Value(u * v);
    // Division by zero does not throw: 5/0 is infinity and 0/0 is NaN, and formulaValueText has a
    // word for each.
    return Value(u / v);
}

// Answers null for a text that is not exactly one of kTokens, and for a known token that has no
// value in the session.
Value tokenValue(const QString &token)
{
    for (const char *known : kTokens) {
        if (token == QLatin1String(known)) {
            const std::optional<QString> v = session::getDefaultValueOverride(token);
            return v ? Value(toStd(*v)) : Value(nullptr);
        }
    }
    return Value(nullptr);
}

QString withoutBraces(QString text)
{
    return text.remove(QStringLiteral("{{")).remove(QStringLiteral("}}"));
}

// Null is ruled out first because formulaValueText would turn it into the word "null".
bool isFilled(const Value &v)
{
    return !v.is_null() && StringExtension::isNotNull(formulaValueText(v));
}

// Each later source is asked only while the earlier ones gave nothing filled. The answer is null
// without a document or a match.
Value lookupInDocument(const QString &name, const FormHeader *document)
{
    if (!document)
        return Value(nullptr);
    const QString paired = ScriptingFormula::pairedName(name);
    Value result(nullptr);
    if (document->formFields) {
        for (const auto &field : *document->formFields) {
            if (!field)
                continue;
            const bool named = (field->name && ScriptingFormula::namesMatch(*field->name, name))
                || (field->selectPathCodeFieldName && ScriptingFormula::namesMatch(*field->selectPathCodeFieldName, name));
            const QString text = document->fieldTexts->text(*field);
            // The loop does not stop at a match: the last matching field with a text wins, and one
            // without a text leaves an earlier result alone.
            if (named && StringExtension::isNotNull(text))
                result = Value(toStd(text));
        }
    }
    const auto readFrom = [&](const std::shared_ptr<Value> &map) {
        if (!map || !map->is_object())
            return;
        // A map that has neither form of the name leaves the result found so far as it is.
        if (!map->contains(toStd(name)) && !map->contains(toStd(paired)))
            return;
        const Value *v = value::find(*map, toStd(name));
        result = v ? *v : Value(nullptr);
    };
    if (!isFilled(result))
        readFrom(document->changedData);
    if (!isFilled(result))
        readFrom(document->formData);
    return result;
}

} // namespace

QString formulaValueText(const Value &v)
{
    if (v.is_null())
        return QStringLiteral("null");
    if (v.is_string())
        return value::toQString(v);
    if (v.is_number_integer())
        return QString::number(v.get<qint64>());
    if (v.is_number_float())
        return doubleText(v.get<double>());
    if (v.is_boolean())
        return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return value::dump(v);
}

// Not a strict inverse: "Amount" becomes "vvAmount", which becomes "amount". A bare "vv" has no
// name after the prefix, so it is treated as a plain name and becomes "vvVv".
QString ScriptingFormula::pairedName(const QString &name)
{
    if (name.size() > 2 && name.startsWith(QLatin1String("vv")))
        return name.mid(2, 1).toLower() + name.mid(3);
    if (name.isEmpty())
        return QStringLiteral("vv");
    return QStringLiteral("vv") + name.left(1).toUpper() + name.mid(1);
}

bool ScriptingFormula::namesMatch(const QString &a, const QString &b)
{
    // Both directions are tried because pairing loses the case of the first letter: "Amount" and
    // "vvAmount" match only through pairedName(a).
    return a == b || a == pairedName(b) || pairedName(a) == b;
}

void ScriptingFormula::refuseOversized(const QString &text)
{
    // Each group costs a pass over the text and a level of the evaluation, so a formula of
    // 20,000 nested groups exhausts the stack; real formulas stay far below both limits.
    if (text.size() > kMaxFormulaLength)
        throw std::runtime_error("the formula is " + std::to_string(text.size()) + " characters long; at most "
                                 + std::to_string(kMaxFormulaLength) + " are evaluated");
    const qsizetype groups = text.count(QLatin1Char('('));
    if (groups > kMaxFormulaGroups)
        throw std::runtime_error("the formula holds " + std::to_string(groups) + " parenthesised groups; at most "
                                 + std::to_string(kMaxFormulaGroups) + " are evaluated");
}

// Takes the cost before the work is done, so a run stops ahead of the step that would overdraw the
// budget. getValue does not refill the object's own counter, so repeated runs on one object draw
// on the same budget.
void ScriptingFormula::charge(qsizetype characters)
{
    qint64 &left = workLeft ? *workLeft : m_ownWorkLeft;
    // Even an empty text costs 1, so that steps over empty expressions are bounded too.
    left -= std::max<qsizetype>(characters, 1);
    if (left < 0)
        throw std::runtime_error("the formula needs more than " + std::to_string(kMaxFormulaWork)
                                 + " steps over the lines of this document; it is not evaluated further");
}

Value ScriptingFormula::getValue()
{
    refuseOversized(formula);
    m_retDataMap = Value::object();
    // Markers are indexes into this list, so it starts empty for a run and is then kept across the
    // run's statements.
    m_groups.clear();
    const Value running = valueFromFormula(formula);
    if (m_retDataMap.empty())
        m_retDataMap["value"] = running;
    return m_retDataMap;
}

// Runs the statements in order and adds up their numbers: "a=1;b=2" assigns both targets and
// leaves their sum, 3, as the running value. A text replaces the running value, and a number after
// it throws.
Value ScriptingFormula::valueFromFormula(const QString &text)
{
    if (text.isEmpty())
        return zero();
    Value running = zero();
    for (const QString &statement : text.split(QLatin1Char(';'))) {
        std::optional<QString> target;
        QString expression = statement;
        if (statement.contains(QLatin1Char('='))) {
            const QStringList parts = statement.split(QLatin1Char('='));
            target = parts.at(0);
            expression = parts.at(1);
        }
        const Value v = rightSideValue(expression);
        if (v.is_number()) {
            if (!running.is_number())
                throw std::runtime_error("a number cannot be added to the text " + formulaValueText(running).toStdString());
            running = arithmetic(QLatin1Char('+'), running, v);
        } else {
            running = v;
        }
        // A null value assigns nothing, though it has already replaced the running value.
        if (!v.is_null() && target && StringExtension::isNotNull(*target)) {
            const QString key = target->contains(QStringLiteral("{{")) ? withoutBraces(*target) : *target;
            m_retDataMap[toStd(key)] = v;
        }
    }
    return running;
}

// A total is recognised only when the text begins with its word, and everything after the word is
// then computed per line: "SUM({{a}})*2" over two lines with a of 3 and 4 adds 6 and 8 to give 14.
Value ScriptingFormula::rightSideValue(const QString &expression)
{
    const QString upper = expression.trimmed().toUpper();
    // Inside a line total a line's value is a plain expression: a total in a total would walk
    // every line again for each line, a run that grows as the lines to the power of the nesting.
    const bool isSum = !m_inLineTotal && upper.startsWith(QLatin1String("SUM"));
    const bool isCount = !m_inLineTotal && !isSum && upper.startsWith(QLatin1String("COUNT"));
    if (!isSum && !isCount)
        return rightSideValueFromHeader(expression, formHeader);

    const QString word = isSum ? QStringLiteral("SUM") : QStringLiteral("COUNT");
    QString rest = expression;
    if (const qsizetype at = rest.indexOf(word, 0, Qt::CaseInsensitive); at >= 0)
        rest.remove(at, word.size());
    if (!topLevelFormHeader || !topLevelFormHeader->formLines || topLevelFormHeader->formLines->empty())
        return zero();
    Value total = zero();
    qint64 count = 0;
    // The flag is restored when the scope ends, also when a line throws, so the object does not
    // stay in line mode.
    const QScopedValueRollback inLineTotal(m_inLineTotal, true);
    // The groups computed for one line stand for nothing on the next: dropping them keeps each
    // line's work to the length of the formula instead of growing with the lines before it.
    const std::size_t outerGroups = m_groups.size();
    for (const std::shared_ptr<FormHeader> &line : topLevelFormHeader->allLines()) {
        m_groups.resize(outerGroups);
        const Value v = rightSideValueFromHeader(rest, line);
        if (v.is_null())
            continue;
        // statementValue reads a field that is missing on the line as 0, not null, so COUNT({{a}})
        // counts that line too.
        ++count;
        if (isSum) {
            if (!v.is_number())
                throw std::runtime_error("SUM met a value that is no number: " + formulaValueText(v).toStdString());
            total = arithmetic(QLatin1Char('+'), total, v);
        }
    }
    return isSum ? total : Value(count);
}

// Resolves one group per call and recurses on the rewritten text. "(1+2)*(3+4)" first turns 3+4
// into marker 0, then 1+2 into marker 1, and marker 1 times marker 0 gives 21.
Value ScriptingFormula::rightSideValueFromHeader(QString expression, const std::shared_ptr<FormHeader> &document)
{
    charge(expression.size());
    if (!expression.contains(QLatin1Char('(')) || !expression.contains(QLatin1Char(')')))
        return statementValue(expression, document);
    // No other "(" follows the last one, so no group is nested inside this one.
    const qsizetype open = expression.lastIndexOf(QLatin1Char('('));
    qsizetype close = expression.indexOf(QLatin1Char(')'));
    // The first ")" may close an earlier group: in "(1+2)*(3+4)" it stands at 4 and the last "("
    // at 6, so the search is repeated from there and finds 10.
    if (close < open)
        close = expression.indexOf(QLatin1Char(')'), open);
    if (close < 0)
        return statementValue(expression, document);
    const QString inner = expression.mid(open + 1, close - open - 1);
    const Value v = statementValue(inner, document);
    if (v.is_null())
        return Value(nullptr);
    m_groups.push_back(v);
    const QString marker = kGroupOpen + QString::number(m_groups.size() - 1) + kGroupClose;
    // Groups with the same text are all replaced at once, so "(2+1)*(2+1)" is computed once and
    // both places share a marker.
    expression.replace(QLatin1Char('(') + inner + QLatin1Char(')'), marker);
    // Inside a line total the rest of the expression reads the same line as its first group.
    if (m_inLineTotal)
        return rightSideValueFromHeader(expression, document);
    return rightSideValue(expression);
}

// Answers only when the whole text is one marker; a marker within longer text is left to
// withGroupTexts. The pointer leads into m_groups and holds only until that list changes, so
// callers copy the value at once.
const Value *ScriptingFormula::groupValue(const QString &text) const
{
    const QString t = text.trimmed();
    if (t.size() < 3 || t.front() != kGroupOpen || t.back() != kGroupClose)
        return nullptr;
    bool ok = false;
    const int index = t.mid(1, t.size() - 2).toInt(&ok);
    if (!ok || index < 0 || static_cast<std::size_t>(index) >= m_groups.size())
        return nullptr;
    return &m_groups[static_cast<std::size_t>(index)];
}

QString ScriptingFormula::withGroupTexts(QString text) const
{
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        text.replace(kGroupOpen + QString::number(i) + kGroupClose, formulaValueText(m_groups[i]));
    return text;
}

// Picks one operator for the whole text and combines the parts from left to right: "10-2-3" is 8,
// then 5. "10-2+3" splits on "+", its part "10-2" is no number and counts as 0, and the result is
// 3.
Value ScriptingFormula::statementValue(const QString &group, const std::shared_ptr<FormHeader> &document)
{
    charge(group.size());
    QChar op;
    for (const QChar candidate : {QLatin1Char('+'), QLatin1Char('-'), QLatin1Char('*'), QLatin1Char('/')}) {
        if (group.contains(candidate)) {
            op = candidate;
            break;
        }
    }
    if (op.isNull()) {
        // The marker is looked up before any text is put in its place, so a computed value keeps
        // its kind.
        if (const Value *computed = groupValue(group))
            return *computed;
        const QString text = withGroupTexts(group);
        if (isNumericText(text))
            return numberOfText(text);
        const Value v = firstOperand(group, document);
        // A text standing alone stays a text, while beside an operator asOperand makes it 0. A
        // value that was not found becomes 0 in both cases.
        return v.is_null() ? zero() : v;
    }
    const QStringList parts = group.split(op);
    Value acc = arithmetic(op, asOperand(firstOperand(parts.at(0), document)), asOperand(secondOperand(parts.at(1), document)));
    for (qsizetype i = 2; i < parts.size(); ++i)
        acc = arithmetic(op, acc, asOperand(secondOperand(parts.at(i), document)));
    return acc;
}

Value ScriptingFormula::firstOperand(const QString &written, const std::shared_ptr<FormHeader> &document)
{
    if (const Value *computed = groupValue(written))
        return *computed;
    const QString text = withGroupTexts(written);
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("QV")))
        return numberIfNumeric(tokenValue(text));
    if (trimmed.startsWith(QLatin1String("{{")))
        return numberIfNumeric(valueForFormFields(withoutBraces(trimmed), document));
    if (isNumericText(trimmed))
        return numberOfText(trimmed);
    if (trimmed.contains(QLatin1String("{{"))) {
        const QStringList parts = text.split(QStringLiteral("{{"));
        // "Total{{amount}}" with an amount of 12.0 gives "Total 12.0", and a missing amount gives
        // "Total null". Two references make three parts, which yield null.
        if (parts.size() == 2) {
            const QString reference = QString(parts.at(1).trimmed()).remove(QStringLiteral("}}"));
            return Value(toStd(parts.at(0) + QLatin1Char(' ') + formulaValueText(valueForFormFields(reference, document))));
        }
    }
    return Value(nullptr);
}

// Has no label form, unlike firstOperand: a label gives a text, and a text beside an operator
// counts as 0 anyway.
Value ScriptingFormula::secondOperand(const QString &written, const std::shared_ptr<FormHeader> &document)
{
    if (const Value *computed = groupValue(written))
        return *computed;
    const QString trimmed = withGroupTexts(written).trimmed();
    // The token's value can stay a text here because statementValue passes it through asOperand.
    if (trimmed.startsWith(QLatin1String("QV")))
        return tokenValue(trimmed);
    if (trimmed.startsWith(QLatin1String("{{")))
        return numberIfNumeric(valueForFormFields(withoutBraces(trimmed), document));
    if (isNumericText(trimmed))
        return numberOfText(trimmed);
    return Value(nullptr);
}

// A dotted reference must have exactly one dot and name the parent document, so "a.b.c" gives
// null. Without a dot, the document passed in is read, which inside a total is the current line.
Value ScriptingFormula::valueForFormFields(const QString &reference, const std::shared_ptr<FormHeader> &document) const
{
    if (reference.contains(QLatin1Char('.'))) {
        const QStringList parts = reference.split(QLatin1Char('.'));
        if (parts.size() != 2 || !parentFormHeader || parentFormHeader->name != parts.at(0))
            return Value(nullptr);
        return lookupInDocument(parts.at(1), parentFormHeader.get());
    }
    return lookupInDocument(reference, document.get());
}
