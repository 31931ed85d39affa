#include "core/form/line_headers.h"

#include "core/document/form_header.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/net/entity_address.h"
#include "core/net/row_address.h"
#include "core/session/host_address.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

bool lineTextIsValue(const Value &v)
{
    return !v.is_null() && StringExtension::isNotNull(value::toQString(v));
}

// The text a previous line document held for a field: a changed or filled field's text first,
// then its stored value.
std::optional<QString> previousLineText(const FormHeader *previous, const QString &key)
{
    if (!previous)
        return std::nullopt;
    std::optional<QString> found;
    if (previous->formFields)
        for (const auto &field : *previous->formFields)
            if (field && field->name == key && StringExtension::isNotNull(previous->fieldTexts->text(*field)))
                found = previous->fieldTexts->text(*field);
    if (found)
        return found;
    if (previous->formData)
        if (const Value *v = value::find(*previous->formData, toStd(key)); v && lineTextIsValue(*v))
            return value::toQString(*v);
    return std::nullopt;
}

// The text of a field the user changed on the previous line document: it is not the one the
// field was built with (kept in the document's formHeaderData). That text wins over the item's
// value, so a typed edit survives the rebuild.
std::optional<QString> changedTextOf(const FormHeader *previous, const QString &key)
{
    if (!previous || !previous->formFields)
        return std::nullopt;
    const Value *built = previous->formHeaderData ? value::find(*previous->formHeaderData, toStd(key)) : nullptr;
    const QString builtText = built && lineTextIsValue(*built) ? value::toQString(*built) : QString();
    std::optional<QString> found;
    for (const auto &field : *previous->formFields)
        if (field && field->name == key && previous->fieldTexts->isChanged(*field) &&
            previous->fieldTexts->text(*field) != builtText)
            found = previous->fieldTexts->text(*field);
    return found;
}

bool isReadonlyBySettings(const Value &settings, const QString &name)
{
    const Value *entry = value::find(settings, toStd(name));
    if (!entry || !entry->is_object())
        return false;
    const Value *readonly = value::find(*entry, "readonly");
    if (!readonly)
        return false;
    const QString text = value::toQString(*readonly);
    return text == QLatin1String("true") || text == QLatin1String("1");
}

// The line's own address: its last "self" link, else nothing.
void lineSelfLinkOf(const Value &line, std::optional<QString> &name, std::optional<QString> &path)
{
    const Value *links = value::find(line, "links");
    if (!links || !links->is_array() || links->empty())
        return;
    for (const Value &link : *links) {
        if (!link.is_object())
            continue;
        const Value *rel = value::find(link, "rel");
        if (!rel || value::toQString(*rel) != QLatin1String("self"))
            continue;
        const Value *n = value::find(link, "name");
        const Value *h = value::find(link, "href");
        name = n ? value::toOptionalQString(*n) : std::nullopt;
        path = h ? value::toOptionalQString(*h) : std::nullopt;
    }
}

std::shared_ptr<FormHeader> lineDocument(const EntityDefinition &tabDefinition, const std::optional<QString> &path,
                                         const std::optional<QString> &name)
{
    // The line gets fields of its own below: the tab's are not copied for it first.
    auto definition = std::make_shared<EntityDefinition>(EntityDefinition::withSharedFields(tabDefinition));
    if (path && !path->isEmpty())
        definition->entityPath = path;
    if (name && !name->isEmpty())
        definition->entityName = name;
    auto line = FormHeader::withEntity(path, definition);
    definition->elementNames = std::make_shared<EntityDefinition::OptionalTexts>();
    definition->formFields = std::make_shared<EntityDefinition::FieldList>();
    line->formFields = std::make_shared<FormHeader::Fields>();
    return line;
}

void copyChildFormsForLine(const ChildForms *tabChildForms, FormHeader &line, const Value &item, std::size_t index)
{
    if (!tabChildForms || tabChildForms->empty())
        return;
    auto forms = std::make_shared<ChildForms>();
    for (const auto &[key, child] : *tabChildForms) {
        if (!child)
            continue;
        std::shared_ptr<FormHeader> copy = FormHeader::withCopy(*child);
        if (copy->formData && copy->formData->is_object()) {
            Value *items = copy->formData->contains("items") ? &(*copy->formData)["items"] : nullptr;
            if (items && items->is_array() && index < items->size()) {
                Value picked = Value::object();
                const Value &source = (*items)[index];
                if (source.is_object())
                    for (auto it = source.begin(); it != source.end(); ++it)
                        picked[it.key()] = item.is_object() && item.contains(it.key()) ? it.value() : Value();
                *items = Value::array({picked});
            }
        }
        forms->insert(key, std::move(copy));
    }
    line.childForms = std::move(forms);
}

// What the line documents of one tab are made from, taken from the tab when its lines are (re)built:
// the maker of the lines a tab leaves for later, and the builder of the ones made at once. Used on
// the window's thread, as the documents are.
//
// The field objects of its lines are its own and shared by them all: one copy of each field of the
// tab's definition, and one field made up for each item key the definition lacks (added when a line
// first has that key). A line keeps only what is its own: its texts and their changed and look-up
// marks (FormFieldTexts), and a copy of a field whose metadata it changes (FormHeader::ownField;
// the read-only flags its item's "dataDefinition" sets, below). Each line's fields cost it a pointer
// each, not a field object each (27 fields made a line cost 24 KB of copies).
class TabLines : public LineMaker, public std::enable_shared_from_this<TabLines> {
public:
    TabLines(std::shared_ptr<AppInstance> appInstance, const FormHeader &tab,
             const std::shared_ptr<FormHeader> &topLevelFormHeader);
    [[nodiscard]] std::shared_ptr<FormHeader> make(const FormHeader &tab, std::size_t index) const override;
    [[nodiscard]] bool sharesField(const MenuFormField *field) const override;
    [[nodiscard]] std::shared_ptr<MenuFormField> sharedCopyOf(const MenuFormField *source) const override;
    // The line at index i of the items; `previous` is the line document that stood there (what the
    // user typed on it stays).
    [[nodiscard]] std::shared_ptr<FormHeader> makeLine(const Value &items, std::size_t i, const FormHeader *previous) const;

private:
    // The field every line has under `key`.
    [[nodiscard]] std::shared_ptr<MenuFormField> sharedField(const QString &key) const;

    std::shared_ptr<AppInstance> m_appInstance;
    EntityDefinition m_tabDefinition;
    // The lines' fields by name (see the class comment); grows as lines bring keys of their own.
    mutable QHash<QString, std::shared_ptr<MenuFormField>> m_fields;
    // The copy of each field of the tab's definition (which m_tabDefinition keeps alive), and
    // every field object the lines share.
    QHash<const MenuFormField *, std::shared_ptr<MenuFormField>> m_copiesOf;
    mutable QSet<const MenuFormField *> m_shared;
    std::shared_ptr<ChildForms> m_childForms;
    std::optional<FormViewMode> m_viewMode;
    bool m_parentInCreate = false;
    std::optional<QString> m_cycleCountPath;
};

} // namespace

namespace LineHeaders {

bool needsRebuild(const FormHeader &tab, const Value &items)
{
    if (!tab.formLines)
        return true;
    const std::size_t count = items.is_array() ? items.size() : 0;
    return tab.formLines->size() != count;
}

void updateDataUsingExistingParent(const FormHeader *parent, Value &line)
{
    if (!parent || !parent->formFields || parent->formFields->empty() || !line.is_object())
        return;
    for (const auto &field : *parent->formFields)
        if (field && parent->fieldTexts->isChanged(*field) && field->name)
            line[toStd(*field->name)] = toStd(parent->fieldTexts->text(*field));
}

void buildFormsForMultipleLines(const std::shared_ptr<AppInstance> &appInstance, FormHeader &tab, const Value &items,
                                const std::shared_ptr<FormHeader> &topLevelFormHeader)
{
    const auto lines = std::make_shared<const TabLines>(appInstance, tab, topLevelFormHeader);
    const FormHeader::Lines previous = tab.formLines ? *tab.formLines : FormHeader::Lines{};
    const std::size_t count = items.is_array() ? items.size() : 0;
    auto made = std::make_shared<FormHeader::Lines>();
    made->reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        made->push_back(lines->makeLine(items, i, i < previous.size() ? previous[i].get() : nullptr));
    tab.formLines = std::move(made);
    tab.lineMaker = nullptr;
}

void buildWhenLookedAt(const std::shared_ptr<AppInstance> &appInstance, FormHeader &tab, const Value &items,
                       const std::shared_ptr<FormHeader> &topLevelFormHeader)
{
    auto lines = std::make_shared<const TabLines>(appInstance, tab, topLevelFormHeader);
    const FormHeader::Lines previous = tab.formLines ? *tab.formLines : FormHeader::Lines{};
    const std::size_t count = items.is_array() ? items.size() : 0;
    auto made = std::make_shared<FormHeader::Lines>(count);
    for (std::size_t i = 0; i < count && i < previous.size(); ++i)
        if (previous[i])
            (*made)[i] = lines->makeLine(items, i, previous[i].get());
    tab.formLines = std::move(made);
    tab.lineMaker = std::move(lines);
}

bool ensureLinesToShow(const std::shared_ptr<AppInstance> &appInstance, FormHeader &tab, const Value &items,
                       const std::shared_ptr<FormHeader> &topLevelFormHeader)
{
    if (!needsRebuild(tab, items))
        return false;
    // A line left for later is made from the tab's own items (FormHeader::lineMaker): lines shown
    // from a list of their own (a new record's blank line) are made now, or they would be made
    // from nothing. The tab's own lines are left for later whatever their number.
    const Value *ownItems = tab.formData && tab.formData->is_object() ? value::find(*tab.formData, "items") : nullptr;
    if (ownItems != &items && (items.is_array() ? items.size() : 0) <= kLinesMadeAtOnce)
        buildFormsForMultipleLines(appInstance, tab, items, topLevelFormHeader);
    else
        buildWhenLookedAt(appInstance, tab, items, topLevelFormHeader);
    return true;
}

bool ensureLineHeaders(const std::shared_ptr<AppInstance> &appInstance, FormHeader &tab, const Value &items,
                       const std::shared_ptr<FormHeader> &topLevelFormHeader)
{
    if (!needsRebuild(tab, items))
        return false;
    buildFormsForMultipleLines(appInstance, tab, items, topLevelFormHeader);
    return true;
}


} // namespace LineHeaders

TabLines::TabLines(std::shared_ptr<AppInstance> appInstance, const FormHeader &tab,
                   const std::shared_ptr<FormHeader> &topLevelFormHeader)
    : m_appInstance(std::move(appInstance)),
      // Without a definition of its own the tab's lines still get documents, so indices match.
      m_tabDefinition(tab.entityDefinition ? *tab.entityDefinition : EntityDefinition()), m_childForms(tab.childForms),
      m_viewMode(tab.formViewMode),
      m_parentInCreate(topLevelFormHeader && topLevelFormHeader->formViewMode == FormViewMode::create)
{
    if (tab.entityPath == QStringLiteral("cycleCountTransactions-countLines"))
        m_cycleCountPath = tab.entityPath;
    // A name the definition holds twice stands for its last field, as a look-up by name found it.
    if (m_tabDefinition.formFields)
        for (const auto &field : std::as_const(*m_tabDefinition.formFields)) {
            if (!field)
                continue;
            auto copy = std::make_shared<MenuFormField>(MenuFormField::withCopy(*field));
            m_copiesOf.insert(field.get(), copy);
            m_shared.insert(copy.get());
            if (field->name)
                m_fields.insert(*field->name, std::move(copy));
        }
}

bool TabLines::sharesField(const MenuFormField *field) const { return field && m_shared.contains(field); }

std::shared_ptr<MenuFormField> TabLines::sharedCopyOf(const MenuFormField *source) const
{
    return m_copiesOf.value(source);
}

std::shared_ptr<MenuFormField> TabLines::sharedField(const QString &key) const
{
    if (auto known = m_fields.value(key))
        return known;
    auto made = std::make_shared<MenuFormField>(key);
    made->label = foundation::getCapitalWords(key);
    m_fields.insert(key, made);
    m_shared.insert(made.get());
    return made;
}

std::shared_ptr<FormHeader> TabLines::make(const FormHeader &tab, std::size_t index) const
{
    static const Value kNone = Value::array();
    const Value *items = tab.formData && tab.formData->is_object() ? value::find(*tab.formData, "items") : nullptr;
    return makeLine(items ? *items : kNone, index, nullptr);
}

std::shared_ptr<FormHeader> TabLines::makeLine(const Value &items, std::size_t i, const FormHeader *previous) const
{
    Value item = items.is_array() && i < items.size() ? items[i] : Value();
    // The tab's own address for a cycle count's first line, else the line's self link.
    std::optional<QString> name;
    std::optional<QString> path;
    if (m_cycleCountPath && i == 0)
        name = path = m_cycleCountPath;
    if (m_parentInCreate && m_childForms && item.is_object())
        for (const auto &[key, child] : *m_childForms)
            if (child)
                LineHeaders::updateDataUsingExistingParent(child->parentFormCopy.get(), item);
    if (!name) {
        lineSelfLinkOf(item, name, path);
        if (path)
            path = RowAddress::ownSelfLink(&m_tabDefinition, *path);
    }
    const EntityType type = m_tabDefinition.entityType.value_or(EntityType::Others);
    if ((type == EntityType::msDynamics || type == EntityType::msDynamicsBusiness) && m_appInstance && item.is_object()) {
        EntityDefinition keyDefinition = EntityDefinition::withCopy(m_tabDefinition);
        if (const auto key = net::getLinkForDynamics(keyDefinition, item)) {
            const QString host = session::getHostDetails(type, m_appInstance.get()).value_or(QString());
            // A tab read at a link the server wrote keys its lines on that whole address: it is
            // kept on the instance, never put behind the host a second time.
            if (RowAddress::isWhole(*key)) {
                const std::optional<QString> entity = RowAddress::entityAddress(keyDefinition, m_appInstance.get());
                path = entity ? RowAddress::onInstance(*key, *entity) : std::nullopt;
            } else {
                path = type == EntityType::msDynamics ? host + QStringLiteral("/data/") + *key
                                                        : host + QLatin1Char('/') + *key;
            }
        }
    }
    std::shared_ptr<FormHeader> line = lineDocument(m_tabDefinition, path, name);
    line->fieldsSharedBy = shared_from_this();
    if (item.is_object()) {
        Value settings = Value::object();
        if (const Value *s = value::find(item, "dataDefinition"); s && s->is_object())
            settings = *s;
        // The texts the line is built with, each marked changed (FormFieldTexts::startFrom): the
        // item's values as texts, an empty one taking the previous line's. A field without one
        // shows its default, which the built texts hold apart (what differs from them later was
        // typed). Most lines have none: the two maps are then one.
        auto startTexts = std::make_shared<Value>(Value::object());
        Value defaultsShown = Value::object();
        struct Typed {
            std::shared_ptr<MenuFormField> field;
            QString text;
        };
        std::vector<Typed> typed;
        for (auto it = item.begin(); it != item.end(); ++it) {
            const QString key = fromStd(it.key());
            std::optional<QString> text;
            if (lineTextIsValue(it.value()))
                text = value::toQString(it.value());
            else
                text = previousLineText(previous, key);
            std::shared_ptr<MenuFormField> field = sharedField(key);
            // Read-only on this line alone: a field of its own.
            if (!settings.empty() && isReadonlyBySettings(settings, key)) {
                field = std::make_shared<MenuFormField>(MenuFormField::withCopy(*field));
                field->isReadonly = true;
                field->isDisabled = true;
            }
            if (text && StringExtension::isNotNull(*text))
                (*startTexts)[it.key()] = toStd(*text);
            else if (field->defaultValue && !field->defaultValue->isEmpty())
                defaultsShown[it.key()] = toStd(*field->defaultValue);
            // What the user typed on this line before the rebuild stays typed and changed.
            if (auto changed = changedTextOf(previous, key))
                typed.push_back({field, std::move(*changed)});
            line->entityDefinition->formFields->append(field);
            line->formFields->push_back(field);
        }
        FormFieldTexts &lineTexts = *line->fieldTexts;
        lineTexts.startFrom(startTexts);
        // Nothing writes into formHeaderData in place (a new etag replaces the map), so the line's
        // texts may start from it.
        if (defaultsShown.empty()) {
            line->formHeaderData = startTexts;
        } else {
            line->formHeaderData = std::make_shared<Value>(*startTexts);
            line->formHeaderData->update(defaultsShown);
        }
        // The line as its item made it. The typed texts are written after this count, so the
        // unsaved-edits question reads this line (FormPendingEdits), and it compares them with the
        // texts the line was built with (formHeaderData), not with its record, which takes them
        // below: an edit taken over by a line made again is still an edit no save has taken.
        line->textWritesWhenMade = lineTexts.writes();
        for (const Typed &t : typed) {
            lineTexts.setText(*t.field, t.text);
            lineTexts.setChanged(*t.field);
        }
        line->formData = std::make_shared<Value>(item);
        for (const auto &field : *line->formFields) {
            const QString key = field->name.value_or(QString());
            const QString text = lineTexts.text(*field);
            if (key.toLower() != QLatin1String("links") && StringExtension::isNotNull(text))
                (*line->formData)[toStd(key)] = toStd(text);
        }
        if (previous && previous->changedData && previous->changedData->is_object() && !previous->changedData->empty())
            line->changedData = std::make_shared<Value>(*previous->changedData);
        if (!line->changedData)
            line->changedData = std::make_shared<Value>(Value::object());
    }
    if (m_viewMode)
        line->formViewMode = m_viewMode;
    else if (const Value *isNew = value::find(item, "qvIsNewElement"); isNew && isNew->is_boolean() && isNew->get<bool>())
        line->formViewMode = FormViewMode::create;
    copyChildFormsForLine(m_childForms.get(), *line, item, i);
    if (!line->textWritesWhenMade)
        line->textWritesWhenMade = line->fieldTexts->writes();
    return line;
}

