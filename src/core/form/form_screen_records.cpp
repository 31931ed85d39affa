/*
 * Turns a document and a tab into the records to show and picks the body that shows them. Records
 * are either a live view of the document's own "items" or a separate list built here, and the
 * TabRecords type hides which of the two a caller has. Splitting attachments turns a live view
 * into a separate list only when there is something to split. The last step for a new entity
 * definition works on the header itself, changing its view mode, its changed values and its
 * definition's fields.
 */
#include "core/form/form_screen_records.h"

#include "core/document/form_header.h"
#include "core/foundation/common_utils_values.h"
#include "core/metadata/entity_definition.h"
#include "core/record/form_entity_action.h"
#include "core/metadata/menu_form_field.h"

#include <algorithm>

namespace {

// Goes by the shown title in any letter case, not by the tab's key.
bool isActionsTab(const FormTabTitle &tab)
{
    return tab.title.toLower() == QLatin1String("actions");
}

// An unset text becomes null, so the link still carries the key.
Value textOrNull(const std::optional<QString> &text)
{
    return text ? Value(toStd(*text)) : Value();
}

} // namespace

// A value that is not a list is replaced by an empty one, so the source pointer is never null and
// list() can use it unchecked.
TabRecords::TabRecords(Value list)
    : m_source(std::make_shared<const Value>(list.is_array() ? std::move(list) : Value::array()))
{
}

TabRecords TabRecords::linesOf(std::shared_ptr<const Value> formData)
{
    // Starts as an empty list of its own and stays so when there is no form data.
    TabRecords records;
    if (formData) {
        records.m_source = std::move(formData);
        records.m_linesOf = true;
    }
    return records;
}

const Value &TabRecords::list() const
{
    // Static because a reference is returned: the empty list must outlive the call.
    static const Value kNone = Value::array();
    if (!m_linesOf)
        return *m_source;
    const Value *items = m_source->is_object() ? value::find(*m_source, "items") : nullptr;
    return items && items->is_array() ? *items : kNone;
}

namespace FormScreenRecords {

TabRecords tabRecords(const FormHeader *document, const FormTabTitle &tab)
{
    if (!document)
        return TabRecords();
    const Value *data = document->formData.get();
    // The Actions tab is excluded here, so a document with lines still shows its actions there. A
    // record without "items" falls through to the one-record case at the end.
    if (data && data->is_object() && data->contains("items") && !isActionsTab(tab)) {
        const Value &items = (*data)["items"];
        return items.is_array() ? TabRecords::linesOf(document->formData) : TabRecords();
    }
    if (isActionsTab(tab)) {
        // The record's actions, as the loaders collected them, become its links of the "action"
        // kind: buttons that run the action.
        Value links = Value::array();
        if (document->formEntityActions)
            for (const auto &action : *document->formEntityActions) {
                if (!action)
                    continue;
                const bool typed = action->actionType && !action->actionType->isEmpty();
                // Every pair starts with a string, so the braces build an object. An action
                // without a type, or with an empty one, gets "GET".
                links.push_back(Value{{"href", textOrNull(action->link)},
                                      {"name", textOrNull(action->name)},
                                      {"kind", textOrNull(action->kind)},
                                      {"rel", "action"},
                                      {"actionType", typed ? toStd(*action->actionType) : std::string("GET")},
                                      {"actionMethod", "MANUAL"}});
            }
        Value record = Value::object();
        record["links"] = std::move(links);
        return TabRecords(Value::array({record}));
    }
    // Here the form data is copied into a list of one, so later changes to the document do not
    // show in it. Without form data the one record is an empty object, not an empty list.
    return TabRecords(Value::array({data ? *data : Value::object()}));
}

void splitAttachments(TabRecords &records)
{
    const Value &list = records.list();
    // Uses the same test as the loop that splits, so a copy is made exactly when at least one
    // record would change.
    const bool anyToSplit = std::any_of(list.begin(), list.end(), [](const Value &record) {
        return record.is_object() && !record.contains("attachments") && record.contains("links");
    });
    if (!anyToSplit)
        return;
    // The copy must be complete before the assignment below, since that may release the value that
    // the list reference points into.
    Value own = list;
    splitAttachments(own);
    records = TabRecords(std::move(own));
}

void splitAttachments(Value &records)
{
    if (!records.is_array())
        return;
    for (Value &record : records) {
        if (!record.is_object() || record.contains("attachments") || !record.contains("links"))
            continue;
        // Both lists are built aside and written back after the loop, because the loop still reads
        // the record's old links. Three links of which one has group "attachment" end as two links
        // and one attachment; links that are not a list end as two empty lists.
        Value links = Value::array();
        Value attachments = Value::array();
        if (record["links"].is_array())
            for (const Value &link : record["links"]) {
                const Value *group = value::find(link, "group");
                if (group && group->is_string() && *group == "attachment")
                    attachments.push_back(link);
                else
                    links.push_back(link);
            }
        record["links"] = std::move(links);
        record["attachments"] = std::move(attachments);
    }
}

TabBody chooseTabBody(const FormHeader *document, const FormTabTitle &tab, const Value &records, bool &onceSingle)
{
    if (!records.is_array() || records.empty())
        return TabBody::noElements;
    const QString title = tab.title.toLower();
    // Set before the view mode is checked, so the memory is kept even while the non-form page is
    // shown. Basics with one record sets it; if three records follow, the body is still the single
    // one. An empty list returns earlier and leaves the memory as it was.
    if (records.size() == 1 && (title == QLatin1String("basics") || title == QLatin1String("actions")))
        onceSingle = true;
    if (document && document->formViewMode == FormViewMode::noFormReadOnly)
        return TabBody::nonFormPage;
    return onceSingle ? TabBody::singleRecord : TabBody::lines;
}

bool prepareNewEntityDefinition(FormHeader &header, const Value &record)
{
    const Value *flag = value::find(record, "zanDoroNewEntityDefinition");
    if (!flag || !flag->is_boolean() || !flag->get<bool>())
        return false;
    header.formViewMode = FormViewMode::create;
    // Without a parent key only the view mode changes, yet the answer is still true because the
    // record did announce a definition.
    const Value *parentKey = value::find(record, "zanDoroParentPrimaryKeyValue");
    if (!parentKey)
        return true;
    if (!header.changedData)
        header.changedData = std::make_shared<Value>(Value::object());
    Value row = Value::object();
    row["zanDoroParentPrimaryKeyValue"] = *parentKey;
    row["zanDoroNewEntityDefinition"] = 1;
    // The changed values are nested by entity path, then row index, then field, and this row gets
    // index "0". The assignment replaces whatever was recorded for that path before.
    Value byIndex = Value::object();
    byIndex["0"] = std::move(row);
    (*header.changedData)[toStd(header.entityPath.value_or(QString()))] = std::move(byIndex);
    EntityDefinition *definition = header.entityDefinition.get();
    if (!definition || !definition->formFields || definition->formFields->isEmpty())
        return true;
    // Fields are matched by name, so a second call adds nothing and leaves the default value of
    // the field already there. The append changes the definition object itself, which everything
    // that shares it will see.
    const auto addOnce = [definition](const QString &name, const QString &defaultValue, const QString &label) {
        for (const auto &field : *definition->formFields)
            if (field && field->name == name)
                return;
        auto field = std::make_shared<MenuFormField>(name);
        field->inputType = InputType::textField;
        field->isReadonly = true;
        field->defaultValue = defaultValue;
        field->label = label;
        definition->formFields->append(std::move(field));
    };
    addOnce(QStringLiteral("zanDoroNewEntityDefinition"), QStringLiteral("true"), QStringLiteral("New Entity"));
    addOnce(QStringLiteral("zanDoroParentPrimaryKeyValue"), value::toQString(*parentKey), QStringLiteral("Parent Key"));
    return true;
}

QString noElementsText(const FormTabTitle &tab)
{
    return QStringLiteral("No elements defined for ") + tab.title;
}

QString notListedText(const FormTabTitle &tab)
{
    return QStringLiteral("No elements found for ") + tab.title;
}

} // namespace FormScreenRecords
