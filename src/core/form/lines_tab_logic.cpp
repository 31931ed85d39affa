/*
 * Chooses the layout of a lines tab, builds the menu for switching it, and readies the documents
 * and texts its step and card views show. A record held as one flat map can be turned into a
 * one-item list, the shape from which line documents are made. For steps, a document is picked by
 * a clamped index and its fields are then narrowed to the ones worth asking for. For cards, a line
 * document is changed in place, taking its definition and field objects from its tab where it can.
 * The menu, title and index helpers only compute from their arguments and keep no state between
 * calls.
 */
#include "core/form/lines_tab_logic.h"

#include "core/document/form_header.h"
#include "core/form/href_link_actions.h"
#include "core/form/line_actions.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"

#include <algorithm>

namespace {

const Value *definitionFieldValue(const Value &data, const QString &name)
{
    return value::find(data, toStd(name));
}

} // namespace

namespace LinesTabLogic {

// The rules run in order of precedence: a tab titled "actions" gets no layout even in create mode,
// then the menu path's default wins, then create mode gives step. An empty answer means no rule
// applied.
std::optional<FormDisplayType> firstSingleLayout(const FormTabTitle &tab, const MenuPath *menuPath,
                                                 std::optional<FormViewMode> mode)
{
    if (tab.title.toLower() == QLatin1String("actions"))
        return std::nullopt;
    // A default of unKnown counts as none, so create mode can still choose step.
    if (menuPath && menuPath->defaultDisplay && *menuPath->defaultDisplay != FormDisplayType::unKnown)
        return menuPath->defaultDisplay;
    if (mode == FormViewMode::create)
        return FormDisplayType::step;
    return std::nullopt;
}

// Turns a flat record into a list of one line. With definition fields name and price, {"id": "7",
// "name": "A"} becomes {"items": [{"id": "7", "name": "A", "price": ""}]}. Data that already has
// an items array is left alone, so a second call changes nothing.
void convertMapToListFormData(FormHeader &header)
{
    // Missing or non-map data counts as an empty map, which still gives one line, with each named
    // definition field blank.
    const Value data = header.formData && header.formData->is_object() ? *header.formData : Value::object();
    if (const Value *items = value::find(data, "items"); items && items->is_array())
        return;
    Value line = Value::object();
    const EntityDefinition *definition = header.entityDefinition.get();
    if (definition && definition->formFields && !definition->formFields->empty()) {
        for (const auto &field : *definition->formFields) {
            if (!field || !field->name)
                continue;
            const Value *v = definitionFieldValue(data, *field->name);
            // The key is written even when the record lacks it, because TabLines::makeLine gives a
            // line fields only for the keys its item has.
            line[toStd(*field->name)] = v ? *v : Value("");
        }
    }
    // Keys the definition does not list stay on the line: dropping them would lose the record's
    // own values (its id, its links) when the line is saved.
    for (auto it = data.begin(); it != data.end(); ++it)
        if (it.key() != "items" && !line.contains(it.key()))
            line[it.key()] = it.value();
    // The flat record is kept here before formData is replaced below. A map that already holds
    // something is not overwritten.
    if (!header.formHeaderData || !header.formHeaderData->is_object() || header.formHeaderData->empty())
        header.formHeaderData = std::make_shared<Value>(data);
    header.formData = std::make_shared<Value>(Value{{"items", Value::array({line})}});
}

// Built on the first call and kept, so the reference stays valid. The keys are matched letter for
// letter in flowMenuFor, odd spelling included: a key changed in one place only would silently
// drop its entry from the menu.
const std::vector<FlowEntry> &flowEntries()
{
    static const std::vector<FlowEntry> entries{
        {QStringLiteral("step"), QStringLiteral("View simple step form"), QStringLiteral("stairs")},
        {QStringLiteral("hirearchy"), QStringLiteral("View data in hirearchy format"), QStringLiteral("account_tree")},
        {QStringLiteral("gantt"), QStringLiteral("View data in gantt chart"), QStringLiteral("calendar_month")},
        {QStringLiteral("list"), QStringLiteral("View data in list format"), QStringLiteral("view_agenda")},
        {QStringLiteral("table"), QStringLiteral("View data in tabular format"), QStringLiteral("grid_on")},
        {QStringLiteral("menu"), QStringLiteral("Toggle data format menu"), QStringLiteral("menu")},
    };
    return entries;
}

// Offers the four other layouts and then the menu toggle. The layouts testCase and unKnown are
// treated as list, so they are not offered list either.
std::vector<FlowEntry> flowMenuFor(FormDisplayType shown)
{
    QStringList keys;
    switch (shown) {
    case FormDisplayType::hirearchy:
        keys = {QStringLiteral("step"), QStringLiteral("list"), QStringLiteral("table"), QStringLiteral("gantt")};
        break;
    case FormDisplayType::gantt:
        keys = {QStringLiteral("hirearchy"), QStringLiteral("step"), QStringLiteral("list"), QStringLiteral("table")};
        break;
    case FormDisplayType::step:
        keys = {QStringLiteral("hirearchy"), QStringLiteral("list"), QStringLiteral("table"), QStringLiteral("gantt")};
        break;
    case FormDisplayType::table:
        keys = {QStringLiteral("hirearchy"), QStringLiteral("list"), QStringLiteral("step"), QStringLiteral("gantt")};
        break;
    case FormDisplayType::list:
    case FormDisplayType::testCase:
    case FormDisplayType::unKnown:
        keys = {QStringLiteral("step"), QStringLiteral("hirearchy"), QStringLiteral("table"), QStringLiteral("gantt")};
        break;
    }
    keys << QStringLiteral("menu");
    std::vector<FlowEntry> out;
    // The outer loop runs over the keys, so the menu follows their order and not that of
    // flowEntries.
    for (const QString &key : keys)
        for (const FlowEntry &entry : flowEntries())
            if (entry.key == key)
                out.push_back(entry);
    return out;
}

// The menu entry is a toggle and no layout, so it is answered with nothing before the key is
// parsed.
std::optional<FormDisplayType> formatOfKey(const QString &key)
{
    if (key == QLatin1String("menu"))
        return std::nullopt;
    return parseEnum<FormDisplayType>(key);
}

// The width must exceed 600: at exactly 600 a table gets no inset.
int messageInset(double deviceWidth, const FormHeader &header)
{
    return deviceWidth > 600 && header.searchResultDisplayType == SearchResultDisplayType::TABLE ? 40 : 0;
}

// With three lines, 7 becomes 2 and -1 becomes 0. An empty tab also answers 0, so callers must
// check for lines before using the index, as stepDocument does.
int clampedLineIndex(int index, const FormHeader &tab)
{
    const int count = tab.formLines ? static_cast<int>(tab.formLines->size()) : 0;
    // Without this return the upper bound would be -1, below the lower one, which std::clamp does
    // not allow.
    if (count == 0)
        return 0;
    return std::clamp(index, 0, count - 1);
}

std::shared_ptr<FormHeader> stepDocument(FormHeader &tab, const std::shared_ptr<FormHeader> &self, FormEntityType type,
                                         int index)
{
    if (type == FormEntityType::single)
        return self;
    if (!tab.formLines || tab.formLines->empty())
        return nullptr;
    // Goes through lineAt because an entry of formLines may be null until it is first looked at;
    // reading the list directly could hand back that null.
    return tab.lineAt(std::size_t(clampedLineIndex(index, tab)));
}

// Required fields win and are taken without a limit, whether or not they are read-only or
// labelled. Only when there are none do the first five labelled fields not marked read-only stand
// in: 27 fields with two required give two steps, with none required at most five.
std::vector<std::shared_ptr<MenuFormField>> stepFields(const FormHeader &document)
{
    std::vector<std::shared_ptr<MenuFormField>> list;
    if (document.formFields && !document.formFields->empty())
        list.assign(document.formFields->begin(), document.formFields->end());
    else if (document.entityDefinition && document.entityDefinition->formFields)
        list.assign(document.entityDefinition->formFields->begin(), document.entityDefinition->formFields->end());
    std::vector<std::shared_ptr<MenuFormField>> steps;
    for (const auto &field : list)
        if (field && field->isRequired == true)
            steps.push_back(field);
    if (!steps.empty())
        return steps;
    for (const auto &field : list) {
        if (steps.size() >= 5)
            break;
        if (field && field->isReadonly != true && field->label && !field->label->isEmpty())
            steps.push_back(field);
    }
    return steps;
}

QString stepTitle(int stepNumber, const MenuFormField &field)
{
    return QStringLiteral("Step ") + QString::number(stepNumber) + QLatin1Char(' ') + field.label.value_or(QString());
}

// The definition is replaced first, since the mode, the field count and the look-up of shared
// fields below all read the new one.
void prepareLineForCard(FormHeader &line, const FormHeader &tab)
{
    // The line's definition holds the tab's field records, not copies of them. A line given fields
    // afresh (below) takes those its tab's lines share, and a copy only where its own flag differs:
    // a copy of every field for every card cost 24 KB a line of 27 fields.
    if (tab.entityDefinition)
        line.entityDefinition = std::make_shared<EntityDefinition>(EntityDefinition::withSharedFields(*tab.entityDefinition));
    const EntityDefinition *definition = line.entityDefinition.get();
    // Both flags must be 0; if either differs, the line keeps the mode it had.
    if (definition && definition->allowPost == 0 && definition->allowPatch == 0)
        line.formViewMode = FormViewMode::readOnly;
    // Taken before the list is replaced, as both branches below still need the old fields.
    const FormHeader::Fields old = line.formFields ? *line.formFields : FormHeader::Fields{};
    line.formFields = std::make_shared<FormHeader::Fields>();
    const qsizetype definitionCount = definition && definition->formFields ? definition->formFields->size() : 0;
    // Against a definition of 27 fields, a line with 20 is given fresh ones, while a line with 27
    // or more keeps its own.
    if (definitionCount == 0 || qsizetype(old.size()) < definitionCount) {
        // Fresh fields from the definition start from their default texts.
        line.fieldTexts = std::make_shared<FormFieldTexts>();
        if (definition && definition->formFields)
            for (const auto &field : *definition->formFields) {
                if (!field)
                    continue;
                std::optional<bool> disabled;
                // Only the disabled flag is carried over, matched by name; if a name occurs twice,
                // the last one with a flag set wins.
                for (const auto &before : old)
                    if (before && before->name == field->name && before->isDisabled)
                        disabled = before->isDisabled;
                // The field the tab's lines share, unless this line's own flag differs from it.
                const std::shared_ptr<MenuFormField> shared =
                    line.fieldsSharedBy ? line.fieldsSharedBy->sharedCopyOf(field.get()) : nullptr;
                // A shared field is seen by the tab's other lines, so it must not be written to.
                // If the old field was disabled and the shared one is not, the line gets its own
                // copy below, as does a line with no sharing maker.
                if (shared && (!disabled || shared->isDisabled == disabled)) {
                    line.formFields->push_back(shared);
                    continue;
                }
                auto copy = std::make_shared<MenuFormField>(MenuFormField::withCopy(*field));
                if (disabled)
                    copy->isDisabled = disabled;
                line.formFields->push_back(std::move(copy));
            }
    } else {
        // The line's own fields keep their texts and changed marks: a copy would drop what the
        // user typed into this line.
        for (const auto &field : old)
            if (field)
                line.formFields->push_back(field);
    }
    if (!line.entityPath)
        line.entityPath = tab.entityPath;
}

// Joins short values into a line's summary: {"customerId": "9", "name": "Coffee"} gives "Coffee |
// ". Keys that end in "id" in any case are passed over, which also leaves out a key such as
// "paid".
QString cardSummary(const Value &data, int index, int noOfElementsOnTitle)
{
    QString text;
    int count = 0;
    if (data.is_object())
        for (auto it = data.begin(); it != data.end(); ++it) {
            const QString key = fromStd(it.key());
            if (key.size() < 3 || count > noOfElementsOnTitle)
                continue;
            if (key.right(2).toLower() == QLatin1String("id") || key.startsWith(QLatin1Char('@')))
                continue;
            // A value the line does not hold says nothing about it: "null | Coffee | null" named
            // the gaps rather than the line.
            if (it.value().is_null())
                continue;
            const QString shown = value::toQString(it.value());
            if (shown.isEmpty() || shown.size() > 50)
                continue;
            text += shown + QStringLiteral(" | ");
            ++count;
        }
    // One value with its separator is already four characters or more, so the fallback is used
    // only when no value qualified.
    return text.size() < 3 ? QStringLiteral("Item ") + QString::number(index) : text;
}

QString cardTitle(const Value &data, int index, int noOfElementsOnTitle)
{
    return QStringLiteral("# ") + QString::number(index + 1) + QStringLiteral(" - ")
        + cardSummary(data, index, noOfElementsOnTitle);
}

// childTexts changes only the wording of the first two entries, not their actions. One create
// check governs add, duplicate and update, while delete has its own; Post appears only when
// postSource has a definition with a postUrl.
std::vector<LineMenuEntry> lineMenuEntries(const FormHeader &line, const FormHeader *postSource,
                                           const MenuPath *menuPath, bool childTexts)
{
    const bool createEnabled = HrefLinkActions::checkCreateNewEnabled(false, line);
    std::vector<LineMenuEntry> entries{
        {childTexts ? QStringLiteral("Add New Line") : QStringLiteral("Add New Entity"),
         QStringLiteral("add_circle_outline"), FormAction::add, createEnabled},
        {childTexts ? QStringLiteral("Copy Line") : QStringLiteral("Duplicate Entity"), QStringLiteral("content_copy"),
         FormAction::duplicate, createEnabled},
        {QStringLiteral("Delete"), QStringLiteral("delete"), FormAction::delete_, LineActions::deleteEnabled(&line, menuPath)},
        {QStringLiteral("Update Entity"), QStringLiteral("update"), FormAction::updateEntity, createEnabled},
    };
    if (postSource && postSource->entityDefinition && postSource->entityDefinition->postUrl)
        entries.push_back({QStringLiteral("Post"), QStringLiteral("post_add"), FormAction::navigateToPost, false});
    return entries;
}

} // namespace LinesTabLogic
