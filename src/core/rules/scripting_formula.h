#pragma once

#include "core/foundation/value.h"

#include <QString>

#include <memory>
#include <vector>

class FormHeader;

// The text of a computed value: an integer in plain digits; a floating-point number as the
// shortest decimal that reads back to it, with at least one digit after the point ("12.0"), in
// exponent form from 1e21 up and below 1e-6 ("1e+21", "1.5e-7"), and "Infinity", "-Infinity",
// "NaN"; a text as it is; null as "null"; anything else as compact JSON.
[[nodiscard]] QString formulaValueText(const Value &v);

// Evaluates the statement language of field formulas: statements separated by ";", each
// "target=expression" or a bare expression. An expression is SUM or COUNT (in any letter case)
// over the lines of the top-level document, or groups in parentheses combined with one operator
// kind per group. A line's value inside a total is a plain expression: no total again.
//
// There is no operator precedence: a group is split on the first of "+", "-", "*", "/" that it
// holds, tested in that order, and its parts are combined left to right ("2+3*4" is 2 plus the
// part "3*4", which is not a number and counts as 0). Stored formulas rely on this; parentheses
// are the way to mix operators ("2+(3*4)" is 14). A group's computed value stays one operand
// where it is used ("(2-7)*3" is -15), also when its text holds "-" or an exponent.
//
// Operands: numbers, field references "{{name}}" (read from the document's fields, changed
// values, then values; "{{doc.name}}" reads the parent document named doc), default-value tokens
// ("QV_CURRENT_DATE" ...), and "text {{name}}" for a label followed by a value.
//
// Numbers parsed from text are floating-point; numbers from a document's data keep their kind;
// integer with integer stays integer while the result fits in 64 bits (past that it is
// floating-point), division is always floating-point.
class ScriptingFormula {
public:
    // Formulas come from metadata and run on the calling (UI) thread, so the text of a whole
    // formula, all its "|" pieces together, and the work of evaluating it are bounded. Work is
    // counted in characters handled: every group resolved and every operand read charges the
    // text it looks at, once per line inside a line total. A line total over 20,000 lines of a
    // short formula stays well inside the budget.
    static constexpr qsizetype kMaxFormulaLength = 4000;
    static constexpr qsizetype kMaxFormulaGroups = 100;
    static constexpr qint64 kMaxFormulaWork = 20'000'000;

    // Throws std::runtime_error when the text (a whole formula, or all of a template's items)
    // is longer than kMaxFormulaLength or holds more than kMaxFormulaGroups groups.
    static void refuseOversized(const QString &text);

    QString formula;
    // The work left for this evaluation; callers that evaluate several pieces of one formula
    // hand the same counter to each. Left unset, the evaluation has a budget of its own.
    qint64 *workLeft = nullptr;
    std::shared_ptr<FormHeader> formHeader;
    std::shared_ptr<FormHeader> topLevelFormHeader;
    std::shared_ptr<FormHeader> parentFormHeader;

    // The assigned targets (key as written, "{{" and "}}" removed) in assignment order, or
    // {"value": the running value} when nothing was assigned. Throws std::runtime_error where
    // the language has no meaning (adding a number to a text, SUM over a line whose value is no
    // number), for a formula past kMaxFormulaLength characters or kMaxFormulaGroups groups, which
    // is not evaluated at all, and when the work budget runs out.
    Value getValue();

    // The paired form of a field name: "amount" <-> "vvAmount".
    [[nodiscard]] static QString pairedName(const QString &name);
    // Whether two field names are the same or each other's paired form.
    [[nodiscard]] static bool namesMatch(const QString &a, const QString &b);

private:
    Value valueFromFormula(const QString &text);
    Value rightSideValue(const QString &expression);
    Value rightSideValueFromHeader(QString expression, const std::shared_ptr<FormHeader> &document);
    Value statementValue(const QString &group, const std::shared_ptr<FormHeader> &document);
    Value firstOperand(const QString &text, const std::shared_ptr<FormHeader> &document);
    Value secondOperand(const QString &text, const std::shared_ptr<FormHeader> &document);
    Value valueForFormFields(const QString &reference, const std::shared_ptr<FormHeader> &document) const;
    QString withGroupTexts(QString text) const;
    const Value *groupValue(const QString &text) const;
    void charge(qsizetype characters);

    Value m_retDataMap = Value::object();
    // Computed group values, by the marker that stands for them in the expression text.
    std::vector<Value> m_groups;
    bool m_inLineTotal = false;
    qint64 m_ownWorkLeft = kMaxFormulaWork;
};
