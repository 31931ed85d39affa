// The formula evaluator: any formula text evaluates to a map or fails with the language's own
// error, without undefined behaviour (integer overflow included), and a formula put in
// parentheses keeps its value.
#include "fuzz_support.h"

#include "core/document/form_header.h"
#include "core/metadata/menu_form_field.h"
#include "core/rules/scripting_formula.h"

#include <limits>
#include <stdexcept>

namespace {

// Takes the data by value and moves it into a store of its own, so documents built from the same
// values don't share one. The field put in the list is also the one its text is filed under.
std::shared_ptr<FormHeader> documentOf(Value data, const std::vector<std::pair<QString, QString>> &fields)
{
    auto document = FormHeader::withData(std::make_shared<Value>(std::move(data)));
    for (const auto &[name, text] : fields) {
        auto field = std::make_shared<MenuFormField>(name);
        document->formFields->push_back(field);
        document->fieldTexts->setText(*field, text);
    }
    return document;
}

struct Documents {
    std::shared_ptr<FormHeader> form;
    std::shared_ptr<FormHeader> top;
    std::shared_ptr<FormHeader> parent;
};

// Fields and values of every kind, the extremes of the integers among them.
Documents documentsFrom(fuzzing::Input &input)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    // The reads here come before the formula's: eight bytes for n, then two texts, each ended by a
    // NUL or 64 bytes. Reordering them changes what existing inputs mean. A short input still
    // works, with n padded by zero bytes and empty texts.
    const qint64 n = input.i64();
    const QString a = input.text(64);
    const QString b = input.text(64);
    Value data = {{"big", kMax}, {"low", kMin}, {"one", 1}, {"n", n}, {"half", 0.5}, {"t", "text"},
                  {"flag", true}, {"list", Value::array({1, 2})}, {"none", nullptr}};
    Documents documents;
    documents.form = documentOf(data, {{QStringLiteral("a"), a}, {QStringLiteral("b"), b}});
    documents.top = documentOf(data, {});
    // The quantities mix the largest qint64, n, a numeric text and null. With n = 1 the first two
    // already add up past the qint64 range.
    for (const Value &qty : {Value(kMax), Value(n), Value("7"), Value(nullptr)})
        documents.top->formLines->push_back(documentOf({{"qty", qty}, {"price", 2}}, {{QStringLiteral("a"), a}}));
    documents.parent = documentOf({{"rate", n}}, {});
    documents.parent->name = QStringLiteral("doc");
    return documents;
}

std::optional<Value> evaluated(const QString &formula, const Documents &documents)
{
    ScriptingFormula scripting;
    scripting.formula = formula;
    scripting.formHeader = documents.form;
    scripting.topLevelFormHeader = documents.top;
    scripting.parentFormHeader = documents.parent;
    try {
        return scripting.getValue();
    } catch (const std::runtime_error &) {
        // Must come before the wider handler, since runtime_error is itself a std::exception. Its
        // subclasses, such as overflow_error, also count as a formula's failure; a logic_error or
        // bad_alloc goes on to fail the property.
        return std::nullopt;
    } catch (const std::exception &e) {
        fuzzing::fail("only the language's own errors escape", __FILE__, __LINE__, QString::fromUtf8(e.what()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzing::Input input(data, size);
    const Documents documents = documentsFrom(input);
    const QString formula = input.text();

    const std::optional<Value> result = evaluated(formula, documents);
    if (!result)
        return 0;
    FUZZ_CHECK(result->is_object() && !result->empty(), QString::fromStdString(result->dump()));

    // One expression (no statements, targets, groups or line totals) means the same in parentheses.
    const QString upper = formula.trimmed().toUpper();
    // The prefixes are matched on the trimmed, upper-cased text, so `sum` is caught in any case.
    // Names that merely begin that way, such as `country`, are skipped too, which costs coverage
    // but raises no false alarm.
    if (formula.contains(QLatin1Char(';')) || formula.contains(QLatin1Char('=')) || formula.contains(QLatin1Char('('))
        || formula.contains(QLatin1Char(')')) || upper.startsWith(QLatin1String("SUM")) || upper.startsWith(QLatin1String("COUNT")))
        return 0;
    // Both runs use the same documents. The plain formula has already succeeded, so a failure in
    // parentheses breaks the property, just as a different value text does.
    const std::optional<Value> grouped = evaluated(QLatin1Char('(') + formula + QLatin1Char(')'), documents);
    FUZZ_CHECK(grouped && formulaValueText((*grouped)["value"]) == formulaValueText((*result)["value"]),
               formula + QStringLiteral(" gave ") + formulaValueText((*result)["value"]));
    return 0;
}
