/*
 * Fills in derived columns of a document's formData, in place, for charts, dashboard tabs, app
 * instances and navigation groups. Each of these four entry points does nothing unless formData is
 * an object, then may build the code column from the name. Charts and dashboard tabs also merge
 * the edits found in a child document's changedData into one column of the parent, chart_data or
 * tab_content. For dashboard tabs the content type picks the descriptor class, and one template
 * does the merge for all three classes. No state is kept between calls; the result is whatever
 * formData holds afterwards.
 */
#include "core/record/local_table_updates.h"

#include "core/document/form_header.h"
#include "core/foundation/common_utils_values.h"
#include "core/metadata/chart_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/tab_content.h"

#include <algorithm>
#include <stdexcept>

namespace {

// True for an absent key, a JSON null and the literal text "null". An empty text does not count as
// null here.
bool isNullOrNullText(const Value *v)
{
    return !v || v->is_null() || value::toQString(*v) == QLatin1String("null");
}

// A missing or null id marks a record that is not stored yet; with minusOneIsNew the id -1, as
// number or text, does too.
bool isNewId(const Value *id, bool minusOneIsNew)
{
    if (isNullOrNullText(id))
        return true;
    return minusOneIsNew && value::toQString(*id) == QLatin1String("-1");
}

// The code column takes the name's code when `derive` says so. A name that is no text leaves
// the code as typed.
void deriveCode(Value &formData, const char *codeKey, const char *nameKey, bool derive)
{
    if (!derive)
        return;
    const Value *name = value::find(formData, nameKey);
    if (!name || !name->is_string())
        return;
    formData[codeKey] = toStd(FormLocalUpdates::codeFromName(value::toQString(*name)));
}

// A chart value: a number, a numeric text, or nothing (null, an empty text).
Value chartNumber(const Value &v, const std::string &column)
{
    // Null stays null instead of becoming 0, so a cleared value remains distinct from a real zero.
    if (v.is_null())
        return Value(nullptr);
    if (v.is_number())
        return Value(v.get<double>());
    if (v.is_string()) {
        // Trimming comes first, so " 12.5 " is read as 12.5 and a text of blanks only counts as
        // nothing.
        const QString text = value::toQString(v).trimmed();
        if (text.isEmpty())
            return Value(nullptr);
        if (CommonUtils::isNumeric(text))
            return Value(CommonUtils::getNumber(Value(toStd(text))).get<double>());
    }
    // Words, booleans, arrays and objects end here. The exception passes through
    // updateFieldValuesForChartDefinition, which does not catch it, so its caller must expect it.
    throw std::invalid_argument("the chart value " + column + " is not a number: " + v.dump());
}

// Keys of changedData are row numbers written as text. The empty key is refused separately because
// all_of is true for an empty range, and std::stoul would throw on it.
bool isIndexText(const std::string &key)
{
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The child document of the tab content tab: the loader keeps it under the tab's shown title
// ("content"), older documents under the column name.
std::shared_ptr<FormHeader> tabContentChild(const FormHeader &document)
{
    if (!document.childForms)
        return {};
    // A null child under this key falls through to the other one. When neither exists the result
    // is null, which updateTabContent accepts as "no edits".
    if (auto child = document.childForms->value(QStringLiteral("tab_content")))
        return child;
    return document.childForms->value(QStringLiteral("content"));
}

// Applies the rows enabled and disabled on the tab content tab to one kind of descriptor.
template <class Descriptor>
void updateTabContent(FormHeader &document, const std::shared_ptr<FormHeader> &tabContent, const char *itemKey)
{
    // Dereferenced without a check: updateFieldValuesForDashboardTab has already made sure that
    // formData is there and is an object.
    Value &formData = *document.formData;
    Descriptor descriptor;
    EnabledEntries entries;
    if (const Value *stored = value::find(formData, "tab_content"); stored && !stored->is_null()) {
        // The stored value may be text or already an object; an object is turned back into text so
        // that fromString gets one form only.
        const Value storedText = stored->is_string() ? *stored : Value(toStd(value::dump(*stored)));
        const Descriptor read = Descriptor::fromString(storedText);
        if (read.enabled && !read.enabled->empty())
            entries = *read.enabled;
    }

    bool edited = false;
    if (tabContent && tabContent->changedData) {
        const Value *changes = value::find(*tabContent->changedData, "tab_content");
        const Value *items = tabContent->formData ? value::find(*tabContent->formData, "items") : nullptr;
        if (changes && changes->is_object() && items && items->is_array()) {
            for (const auto &[rowKey, columns] : changes->items()) {
                if (!isIndexText(rowKey) || !columns.is_object())
                    continue;
                // The row key is an index into the child's "items": an edit under "2" belongs to
                // items[2], whose itemKey value names the entry. Rows beyond the list or without a
                // code are skipped.
                const std::size_t row = std::stoul(rowKey);
                if (row >= items->size())
                    continue;
                const Value *code = value::find((*items)[row], itemKey);
                if (!code || code->is_null())
                    continue;
                const QString itemCode = value::toQString(*code);
                const Value *flag = value::find(columns, "enable_flag");
                if (!flag)
                    continue;
                const QString flagText = value::toQString(*flag);
                // Entries are matched by code, so enabling an item twice updates its sequence
                // instead of adding a duplicate.
                auto existing = std::find_if(entries.begin(), entries.end(),
                                             [&](const auto &e) { return e.first == itemCode; });
                if (flagText == QLatin1String("true")) {
                    // 100 is used when the edited row brings no numeric sequence, also for an item
                    // that was already enabled.
                    qint64 sequence = 100;
                    if (const Value *seq = value::find(columns, "sequence"); seq && CommonUtils::isNumeric(*seq))
                        sequence = CommonUtils::getInt(*seq).value_or(100); // a fraction is cut off
                    if (existing != entries.end())
                        existing->second = sequence;
                    else
                        entries.emplace_back(itemCode, sequence);
                    edited = true;
                } else if (flagText == QLatin1String("false")) {
                    if (existing != entries.end())
                        entries.erase(existing);
                    // Set even if the item was not in the list, so the column is rewritten in that
                    // case as well.
                    edited = true;
                }
            }
        }
    }
    // An edit that disables the last enabled item is stored too: the tab then shows nothing.
    if (!entries.empty() || edited) {
        descriptor.enabled = entries;
        formData["tab_content"] = toStd(descriptor.toStringForDb());
    }
}

} // namespace


// "Main menu" becomes "MAIN_MENU". Each space gives one underscore, so two spaces give two; other
// punctuation is kept.
QString FormLocalUpdates::codeFromName(const QString &name)
{
    return name.toUpper().replace(QLatin1Char(' '), QLatin1Char('_'));
}

// Only chart_name has to be present; chart_code is added if it is missing. Throws
// std::invalid_argument when an edited chart value is not a number.
void FormLocalUpdates::updateFieldValuesForChartDefinition(FormHeader &document)
{
    if (!document.formData || !document.formData->is_object())
        return;
    Value &formData = *document.formData;
    if (formData.contains("chart_name")) {
        // On a new record the name decides the code even if one was typed. On a stored record an
        // existing code is kept, so renaming does not change it.
        const bool derive = isNullOrNullText(value::find(formData, "chart_code"))
            || isNewId(value::find(formData, "id"), true);
        deriveCode(formData, "chart_code", "chart_name", derive);
    }

    // Edits are laid over the chart data, which goes back into formData: a stored text would
    // otherwise keep the old pairs.
    ChartData chartData = ChartData::fromValue(formData.contains("chart_data") ? formData["chart_data"] : Value(nullptr));
    // Done before the child documents are looked at, so chart_data has the form-map shape even
    // when there are no edits.
    formData["chart_data"] = chartData.toFormMap();
    if (!document.childForms)
        return;
    for (const auto &[title, child] : *document.childForms) {
        if (!child || !child->formLines || child->formLines->empty())
            break;
        // Edits are taken from the changedData of the child's first line only.
        const std::shared_ptr<FormHeader> first = child->lineAt(0);
        if (!first || !first->changedData)
            continue;
        const Value *changes = value::find(*first->changedData, "chart_data");
        if (!changes || !changes->is_object() || changes->empty())
            continue;
        for (const auto &[rowKey, columns] : changes->items()) {
            if (!isIndexText(rowKey) || !columns.is_object())
                continue;
            for (const auto &[column, v] : columns.items()) {
                for (int i = 0; i < ChartData::kPairs; ++i) {
                    // Column names count from 1 and the arrays from 0: "field3" goes to fields[2]
                    // and "value3" to values[2]. A null clears that half of the pair, and columns
                    // with other names are ignored.
                    if (column == "field" + std::to_string(i + 1)) {
                        chartData.fields[std::size_t(i)] = v.is_null() ? std::nullopt : std::optional<QString>(value::toQString(v));
                    } else if (column == "value" + std::to_string(i + 1)) {
                        const Value number = chartNumber(v, column);
                        chartData.values[std::size_t(i)] = number.is_null() ? std::nullopt : std::optional<double>(number.get<double>());
                    }
                }
            }
        }
        formData["chart_data"] = chartData.toFormMap();
    }
}

// Derives the code first, then merges the tab content. A content type other than the three below
// leaves tab_content as it is.
void FormLocalUpdates::updateFieldValuesForDashboardTab(FormHeader &document)
{
    if (!document.formData || !document.formData->is_object())
        return;
    Value &formData = *document.formData;
    if (formData.contains("tab_code") && formData.contains("tab_name")) {
        const bool derive = isNullOrNullText(value::find(formData, "tab_code"))
            || isNewId(value::find(formData, "id"), true);
        deriveCode(formData, "tab_code", "tab_name", derive);
    }
    const Value *type = value::find(formData, "content_type");
    if (!type)
        type = value::find(formData, "contentType");
    if (!type)
        return;
    const QString contentType = value::toQString(*type);
    const std::shared_ptr<FormHeader> child = tabContentChild(document);
    if (contentType == QLatin1String("NAV_MENU"))
        updateFieldValuesForDashboardTabWithNavigationList(document, child);
    else if (contentType == QLatin1String("SAVED_QUERY"))
        updateFieldValuesForDashboardTabWithSavedQuery(document, child);
    else if (contentType == QLatin1String("CHART"))
        updateFieldValuesForDashboardTabWithChartList(document, child);
}

void FormLocalUpdates::updateFieldValuesForDashboardTabWithNavigationList(FormHeader &document,
                                                                          const std::shared_ptr<FormHeader> &tabContent)
{
    // The last argument is the key that holds an item's code in the child's rows; it differs for
    // each content type.
    updateTabContent<NavigationList>(document, tabContent, "name");
}

void FormLocalUpdates::updateFieldValuesForDashboardTabWithSavedQuery(FormHeader &document,
                                                                      const std::shared_ptr<FormHeader> &tabContent)
{
    updateTabContent<SavedSearchResultList>(document, tabContent, "reportCode");
}

void FormLocalUpdates::updateFieldValuesForDashboardTabWithChartList(FormHeader &document,
                                                                     const std::shared_ptr<FormHeader> &tabContent)
{
    updateTabContent<ChartList>(document, tabContent, "chartCode");
}

void FormLocalUpdates::updateFieldValuesForAppInstance(FormHeader &document)
{
    if (!document.formData || !document.formData->is_object())
        return;
    Value &formData = *document.formData;
    if (!formData.contains("instance_code") || !formData.contains("instance_name"))
        return;
    const Value *code = value::find(formData, "instance_code");
    // The text INSTANCE_CODE counts as a code not yet entered. The null test must stay first,
    // since it keeps *code from being dereferenced when the pointer is null.
    const bool derive = isNullOrNullText(code) || value::toQString(*code) == QLatin1String("INSTANCE_CODE")
        || isNewId(value::find(formData, "id"), true);
    deriveCode(formData, "instance_code", "instance_name", derive);
}

void FormLocalUpdates::updateFieldValuesForNavigationGroup(FormHeader &document)
{
    if (!document.formData || !document.formData->is_object())
        return;
    Value &formData = *document.formData;
    // Both columns must be present, so a formData without group_code does not gain one here.
    if (!formData.contains("group_code") || !formData.contains("group_name"))
        return;
    const bool derive = isNullOrNullText(value::find(formData, "group_code"))
        || isNewId(value::find(formData, "id"), true);
    deriveCode(formData, "group_code", "group_name", derive);
}
