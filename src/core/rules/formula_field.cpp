/*
 * Splits a field's formula at "|", runs the pieces that belong to the current moment through
 * ScriptingFormula, and turns each result into an answer text. On change and on copy the
 * assignments of each result also go to updateFormValue, which finds the document a target names
 * and writes there. The header members steer that search, so getValueFromFieldFormula settles them
 * before it calls evaluate. Every write takes its text from newText, so an operator in a target
 * means the same for fields, lines and row maps.
 */
#include "core/rules/formula_field.h"

#include "core/document/form_header.h"
#include "core/foundation/common_utils_values.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/rules/scripting_formula.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFormula, "pontum.rules.formula")

namespace {

// Compared as case-sensitive prefixes. None of them is the start of another, so their order has no
// effect.
const char *const kTriggers[] = {"ON_CHANGE", "ON_COPY", "ON_PRINT"};

// Removes the operators wherever they stand, not just at the end: "stock-" becomes "stock". The
// operation must therefore be read from the target before this is applied.
QString withoutOperators(QString text)
{
    for (const QChar op : {QLatin1Char('*'), QLatin1Char('+'), QLatin1Char('-'), QLatin1Char('/')})
        text.remove(op);
    return text;
}

// The trigger word a piece begins with (empty when none) and the statements after its ":".
std::pair<QString, QString> splitTrigger(const QString &piece)
{
    const QString trimmed = piece.trimmed();
    for (const char *word : kTriggers) {
        const QString trigger = QString::fromLatin1(word);
        if (!trimmed.startsWith(trigger))
            continue;
        // The colon is optional and may have spaces around it: "ON_COPY : {{a}}=1" gives "ON_COPY"
        // and "{{a}}=1".
        QString rest = trimmed.mid(trigger.size()).trimmed();
        if (rest.startsWith(QLatin1Char(':')))
            rest = rest.mid(1);
        return {trigger, rest.trimmed()};
    }
    return {QString(), trimmed};
}

// "{a: 1.0, b: x}"
QString mapText(const Value &map)
{
    QStringList entries;
    for (const auto &[key, v] : map.items())
        entries << fromStd(key) + QStringLiteral(": ") + formulaValueText(v);
    return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// Without an operator the value replaces the current one, which is not looked at. With one, the
// result is computed and then formatted: current "5", value 1 and subtract give the text of 4. A
// current text that is not numeric gives 0, not the value.
QString newText(FormulaOperation operation, const Value &current, const Value &value)
{
    if (operation == FormulaOperation::none)
        return formulaValueText(value);
    return formulaValueText(FormulaField::getValueAfterOperation(operation, current, value));
}

// Keeps three places in step: the field texts, formData and changedData. The current text has to
// be read before setText, because an operator works on it. Both maps receive the formatted text,
// even when the result was a number.
void writeField(FormHeader &document, MenuFormField &field, FormulaOperation operation, const Value &value)
{
    const QString text = newText(operation, Value(toStd(document.fieldTexts->text(field))), value);
    document.fieldTexts->setText(field, text);
    document.fieldTexts->setChanged(field);
    // Both callers skip fields without a name, so the empty fallback key does not come up.
    const std::string key = toStd(field.name.value_or(QString()));
    document.noteValueEdited();
    // The keyed writes below need an object, so a missing map or one of another kind is replaced.
    // An existing object is changed in place, which every holder of the shared pointer sees.
    if (!document.formData || !document.formData->is_object())
        document.formData = std::make_shared<Value>(Value::object());
    if (!document.changedData || !document.changedData->is_object())
        document.changedData = std::make_shared<Value>(Value::object());
    (*document.formData)[key] = toStd(text);
    (*document.changedData)[key] = toStd(text);
}

// Does not stop at the first match: each field whose name namesMatch accepts is written, and an
// operator works on that field's own current text.
void writeMatchingFields(FormHeader &document, const QString &fieldName, FormulaOperation operation, const Value &value)
{
    if (!document.formFields)
        return;
    for (const auto &field : *document.formFields) {
        if (field && field->name && ScriptingFormula::namesMatch(*field->name, fieldName))
            writeField(document, *field, operation, value);
    }
}

// An absent name equals nothing, not even an empty text.
bool equalsIgnoringCase(const std::optional<QString> &a, const QString &b)
{
    return a && a->compare(b, Qt::CaseInsensitive) == 0;
}

// Sets the matching keys of a row map, then the names of the matching fields of the child's
// definition (added when absent).
void updateRowMap(Value &row, const FormHeader &child, const QString &fieldName, FormulaOperation operation,
                  const Value &value)
{
    for (auto &[key, current] : row.items()) {
        if (ScriptingFormula::namesMatch(fromStd(key), fieldName))
            current = toStd(newText(operation, current, value));
    }
    if (!child.entityDefinition || !child.entityDefinition->formFields)
        return;
    for (const auto &field : std::as_const(*child.entityDefinition->formFields)) {
        if (!field || !field->name || !ScriptingFormula::namesMatch(*field->name, fieldName))
            continue;
        const std::string key = toStd(*field->name);
        // An absent key counts as null: a plain assignment then adds the value, while an operator
        // gives 0.
        const Value current = row.contains(key) ? row[key] : Value(nullptr);
        row[key] = toStd(newText(operation, current, value));
    }
}

} // namespace

std::optional<QString> FormulaField::getValueFromFieldFormula(FormAction action, std::shared_ptr<FormHeader> header,
                                                              std::shared_ptr<FormHeader> topLevel)
{
    try {
        if (header)
            formHeader = std::move(header);
        // Without a topLevel argument the form itself becomes the top level, even if the
        // topLevelFormHeader member was set before. A caller with a separate top-level document
        // has to pass it here. The parent member changes only when the top level carries a
        // parentFormCopy.
        topLevelFormHeader = topLevel ? std::move(topLevel) : formHeader;
        if (topLevelFormHeader && topLevelFormHeader->parentFormCopy)
            parentFormHeader = topLevelFormHeader->parentFormCopy;
        return evaluate(action);
    } catch (const std::exception &e) {
        qCWarning(lcFormula).noquote() << "getValueFromFieldFormula Error and Trace " << e.what();
        return std::nullopt;
    }
}

std::optional<QString> FormulaField::evaluate(FormAction action)
{
    std::optional<QString> formula;
    // The formula set on this object goes first, if isNotNull accepts it. Otherwise the form
    // field's formula is taken as it is, and without a form field there is none.
    if (fieldFormula && StringExtension::isNotNull(*fieldFormula))
        formula = fieldFormula;
    else if (formField)
        formula = formField->fieldFormula;
    if (!formula)
        return std::nullopt;

    QString trigger;
    bool updateForm = true;
    switch (action) {
    case FormAction::onChange:
        trigger = QStringLiteral("ON_CHANGE");
        break;
    case FormAction::onDuplicate:
        trigger = QStringLiteral("ON_COPY");
        break;
    case FormAction::onPrint:
    case FormAction::print:
        trigger = QStringLiteral("ON_PRINT");
        // Printing only reads the answer; the document must not change through it.
        updateForm = false;
        break;
    default:
        // Other actions have no trigger, so nothing runs, not even a piece without one. The answer
        // is the text "null", which a caller can tell from the absent answer of a field without a
        // formula.
        return QStringLiteral("null");
    }

    // The bounds hold for the formula as a whole: its pieces share one length and one budget.
    ScriptingFormula::refuseOversized(*formula);
    qint64 ownWorkLeft = ScriptingFormula::kMaxFormulaWork;
    // The pieces draw on the budget through this pointer, so what one piece uses is gone for the
    // next. ownWorkLeft has to live as long as the loop.
    qint64 *const work = workLeft ? workLeft : &ownWorkLeft;

    QString answer = QStringLiteral("null");
    for (const QString &piece : formula->split(QLatin1Char('|'))) {
        const auto [word, statements] = splitTrigger(piece);
        // On copy, "ON_COPY:{{a}}=1|{{b}}=2" runs its first piece but answers the empty text,
        // because the second piece comes last and resets the answer.
        if (action == FormAction::onDuplicate && word != trigger) {
            answer = QString();
            continue;
        }
        // Unlike on copy, a skipped piece leaves the answer alone: on change, "1|ON_PRINT:2" still
        // answers from its first piece.
        if (!word.isEmpty() && word != trigger)
            continue; // a piece of another moment
        // Splitting keeps empty pieces, so on change "{{a}}=1|" runs its first piece and still
        // answers "null" for the empty one after the bar.
        if (statements.isEmpty()) {
            answer = QStringLiteral("null");
            continue;
        }
        ScriptingFormula scripting;
        scripting.formula = statements;
        scripting.formHeader = formHeader;
        scripting.topLevelFormHeader = topLevelFormHeader;
        scripting.parentFormHeader = parentFormHeader;
        scripting.workLeft = work;
        const Value result = scripting.getValue();
        if (updateForm) {
            // The assignments are written before the next piece is evaluated, so they are already
            // in the document by then.
            for (const auto &[target, v] : result.items())
                updateFormValue(fromStd(target), v);
        }
        answer = result.contains("value") ? formulaValueText(result["value"]) : mapText(result);
    }
    return answer;
}

// Looks through the whole target, form name included, in the order + - * /. The first operator
// found in that order decides, not the first in the text: "stock*-" is a subtraction.
FormulaOperation FormulaField::getFormulaOperation(const QString &target)
{
    if (target.contains(QLatin1Char('+')))
        return FormulaOperation::add;
    if (target.contains(QLatin1Char('-')))
        return FormulaOperation::subtract;
    if (target.contains(QLatin1Char('*')))
        return FormulaOperation::multiply;
    if (target.contains(QLatin1Char('/')))
        return FormulaOperation::divide;
    return FormulaOperation::none;
}

Value FormulaField::getValueAfterOperation(FormulaOperation operation, const Value &current, const Value &computed)
{
    if (current.is_null() || computed.is_null())
        return Value(0);
    // Takes numbers as they are and numeric text after conversion, since current values come from
    // field texts and are therefore strings. Anything else has no number.
    const auto asNumber = [](const Value &v) -> std::optional<Value> {
        if (v.is_number())
            return v;
        if (v.is_string() && CommonUtils::isNumeric(value::toQString(v)))
            return CommonUtils::getNumber(v);
        return std::nullopt;
    };
    const std::optional<Value> a = asNumber(current);
    const std::optional<Value> b = asNumber(computed);
    if (!a || !b)
        return Value(0);
    // Two integers stay integers, so 5 - 1 gives 4 and not 4.0. A fraction on either side moves
    // the calculation to double.
    const bool integers = a->is_number_integer() && b->is_number_integer();
    switch (operation) {
    case FormulaOperation::add:
        return integers ? Value(a->get<qint64>() + b->get<qint64>()) : Value(a->get<double>() + b->get<double>());
    case FormulaOperation::subtract:
        return integers ? Value(a->get<qint64>() - b->get<qint64>()) : Value(a->get<double>() - b->get<double>());
    case FormulaOperation::multiply:
        return integers ? Value(a->get<qint64>() * b->get<qint64>()) : Value(a->get<double>() * b->get<double>());
    case FormulaOperation::divide:
        // Division is done in double even for two integers: 7 / 2 gives 3.5.
        return Value(a->get<double>() / b->get<double>());
    case FormulaOperation::none:
        return Value(0);
    }
    return Value(0);
}

// A target without a dot belongs to formHeader. "form.field" is looked up in the top-level
// document, then in its child forms, then among the open forms. The first of these that applies
// ends the search, even when no field in it matched.
void FormulaField::updateFormValue(const QString &target, const Value &value)
{
    const FormulaOperation operation = getFormulaOperation(target);
    if (!target.contains(QLatin1Char('.'))) {
        if (formHeader)
            writeMatchingFields(*formHeader, withoutOperators(target), operation, value);
        return;
    }
    const QStringList parts = target.split(QLatin1Char('.'));
    // Only one dot is accepted: "a.b.c" gives three parts and writes nothing.
    if (parts.size() != 2)
        return;
    const QString formName = parts.at(0);
    const QString fieldName = withoutOperators(parts.at(1));
    if (fieldName.isEmpty())
        return;
    if (topLevelFormHeader && topLevelFormHeader->entityDefinition
        && equalsIgnoringCase(topLevelFormHeader->entityDefinition->entityPath, formName)) {
        writeMatchingFields(*topLevelFormHeader, fieldName, operation, value);
        return;
    }
    // A top-level document that has child forms ends the search here, so an open form is not tried
    // even when no child has the title.
    if (topLevelFormHeader && topLevelFormHeader->childForms && !topLevelFormHeader->childForms->empty()) {
        updateValueForChildForms(formName, fieldName, operation, value);
        return;
    }
    std::shared_ptr<FormHeader> openForm;
    const auto &openForms = CacheState::instance().allActiveOpenForms;
    for (auto it = openForms.begin(); it != openForms.end(); ++it) {
        const std::shared_ptr<FormHeader> &form = it.value();
        if (!form)
            continue;
        // The map key, the entity path or the form's name may match. The loop does not stop at a
        // match, so of several matching forms the last in the map's order is written.
        if (it.key().compare(formName, Qt::CaseInsensitive) == 0
            || (form->entityDefinition && equalsIgnoringCase(form->entityDefinition->entityPath, formName))
            || equalsIgnoringCase(form->name, formName))
            openForm = form;
    }
    if (!openForm || !openForm->formFields)
        return;
    // Open forms are matched by exact name, not through namesMatch. A name that begins with "vv"
    // stands for itself alone; another name also reaches the field that pairedName gives. An empty
    // pair is left out so that it cannot match a field with an empty name.
    const QString vvName = fieldName.startsWith(QLatin1String("vv")) ? QString() : ScriptingFormula::pairedName(fieldName);
    for (const auto &field : *openForm->formFields) {
        if (field && field->name && (*field->name == fieldName || (!vvName.isEmpty() && *field->name == vvName)))
            writeField(*openForm, *field, operation, value);
    }
}

// Writes into each child whose title matches, in the first place the child has: its fields, its
// lines, or else its raw formData. The caller must have checked that topLevelFormHeader and its
// childForms exist.
void FormulaField::updateValueForChildForms(const QString &formName, const QString &fieldName, FormulaOperation operation,
                                            const Value &value)
{
    for (const auto &[title, child] : *topLevelFormHeader->childForms) {
        if (!child || title.compare(formName, Qt::CaseInsensitive) != 0)
            continue;
        if (child->formFields && !child->formFields->empty()) {
            writeMatchingFields(*child, fieldName, operation, value);
            continue;
        }
        if (child->formLines && !child->formLines->empty()) {
            // Each line takes the value, and an operator works on the line's own current text.
            for (const auto &line : child->allLines()) {
                if (line && line->formFields)
                    writeMatchingFields(*line, fieldName, operation, value);
            }
            continue;
        }
        if (!child->formData || !child->formData->is_object() || child->formData->empty())
            continue;
        child->noteValueEdited();
        Value &formData = *child->formData;
        if (formData.contains("items")) {
            Value &items = formData["items"];
            if (items.is_array()) {
                Value rows = Value::array();
                for (const Value &element : items) {
                    // An element that is no object is replaced by an empty map, so the number and
                    // order of the rows stay the same.
                    Value row = element.is_object() ? element : Value::object();
                    updateRowMap(row, *child, fieldName, operation, value);
                    rows.push_back(std::move(row));
                }
                items = std::move(rows);
            } else if (items.is_object()) {
                updateRowMap(items, *child, fieldName, operation, value);
            }
            continue;
        }
        if (!child->changedData || !child->changedData->is_object())
            child->changedData = std::make_shared<Value>(Value::object());
        // Only keys already in the data are set. Unlike in the row maps, nothing is added from the
        // definition.
        for (auto &[key, current] : formData.items()) {
            if (!ScriptingFormula::namesMatch(fromStd(key), fieldName))
                continue;
            current = toStd(newText(operation, current, value));
            (*child->changedData)[key] = current;
        }
    }
}
