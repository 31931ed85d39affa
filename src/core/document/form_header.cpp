/*
 * Builds, copies, compares and writes out documents whose parts mostly sit behind shared pointers.
 * The public constructors start from one set of defaults, while allParams fills a bare document
 * with the values given; copying goes through allParams, so a copy holds the source's own lists
 * but new data maps. Lines may stand as null in the shared line list and are made on first
 * request, and a field object shared by the lines of a tab is split off before one line writes to
 * it. Equality and hashing follow that sharing: lists and maps count by address, not by content.
 */
#include "core/document/form_header.h"

#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"

#include <stdexcept>

namespace {

const QString kAppDefault = QStringLiteral("app_default");

// An absent text gives 0, which leaves an XOR of hashes as it was.
std::size_t hashText(const std::optional<QString> &text)
{
    return text ? qHash(*text) : 0;
}

// The added 1 keeps a value whose own hash is 0 apart from an absent one, which gives 0.
template <typename E>
std::size_t hashEnum(const std::optional<E> &value)
{
    return value ? qHash(static_cast<int>(*value)) + 1 : 0;
}

// Hashes the address, not the content, to agree with operator==, which compares the same pointers.
// Writing into a map in place therefore leaves the hash as it was.
template <typename T>
std::size_t hashIdentity(const std::shared_ptr<T> &pointer)
{
    return std::hash<const void *>()(pointer.get());
}

// An absent value becomes the string "null" here, while textOrNull gives a real null value.
template <typename E>
Value enumText(const std::optional<E> &value)
{
    return toStd(value ? toFullText(*value) : QStringLiteral("null"));
}

Value textOrNull(const std::optional<QString> &text)
{
    return text ? Value(toStd(*text)) : Value(nullptr);
}

// The values a document starts with: new empty maps, lists and texts, mode update, validation none.
FormHeaderParams documentDefaults()
{
    // formData, formHeaderData and entityDefinition stay null here; a factory that wants an empty
    // data map puts one in itself.
    FormHeaderParams p;
    p.changedData = std::make_shared<Value>(Value::object());
    p.changedDataForSingleForm = std::make_shared<Value>(Value::object());
    p.childForms = std::make_shared<ChildForms>();
    p.formLines = std::make_shared<FormHeaderParams::Lines>();
    p.formEntityActions = std::make_shared<FormHeaderParams::EntityActions>();
    p.formFields = std::make_shared<FormHeaderParams::Fields>();
    p.formViewMode = FormViewMode::update;
    p.formValidationType = FormValidationType::none;
    p.formValidationConditions = std::make_shared<FormHeaderParams::ValidationConditions>();
    p.fieldTexts = std::make_shared<FormFieldTexts>();
    return p;
}

// Never returns null: a missing map, or a value that is not an object, gives a new empty object.
std::shared_ptr<Value> shallowCopy(const std::shared_ptr<Value> &map)
{
    if (!map || !map->is_object())
        return std::make_shared<Value>(Value::object());
    return std::make_shared<Value>(*map);
}

} // namespace

void ChildForms::insert(const QString &key, std::shared_ptr<FormHeader> child)
{
    // The search keeps keys unique, and a replaced entry keeps its position in the order.
    for (Entry &entry : m_entries) {
        if (entry.first == key) {
            entry.second = std::move(child);
            return;
        }
    }
    m_entries.emplace_back(key, std::move(child));
}

// Null means either an unknown key or a key stored with a null document; contains tells the two
// apart.
std::shared_ptr<FormHeader> ChildForms::value(const QString &key) const
{
    for (const Entry &entry : m_entries) {
        if (entry.first == key)
            return entry.second;
    }
    return nullptr;
}

bool ChildForms::contains(const QString &key) const
{
    for (const Entry &entry : m_entries) {
        if (entry.first == key)
            return true;
    }
    return false;
}

bool ChildForms::remove(const QString &key)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->first == key) {
            // erase invalidates the iterator, so the loop must end here; keys are unique, so no
            // second match can follow.
            m_entries.erase(it);
            return true;
        }
    }
    return false;
}

QStringList ChildForms::keys() const
{
    QStringList keys;
    for (const Entry &entry : m_entries)
        keys.append(entry.first);
    return keys;
}

FormHeader::FormHeader() : FormHeaderParams(documentDefaults()) {}

FormHeader::FormHeader(std::shared_ptr<Value> formData_) : FormHeaderParams(documentDefaults())
{
    name = kAppDefault;
    entityPath = kAppDefault;
    module = QStringLiteral("ADMIN");
    formData = std::move(formData_);
}

// Every value empty, for allParams to fill.
FormHeader::FormHeader(Bare) {}

FormHeader::~FormHeader() = default;

std::shared_ptr<FormHeader> FormHeader::withEntity(std::optional<QString> entityPath,
                                                   std::shared_ptr<EntityDefinition> entityDefinition)
{
    auto header = std::make_shared<FormHeader>();
    header->entityPath = std::move(entityPath);
    header->entityDefinition = std::move(entityDefinition);
    header->formData = std::make_shared<Value>(Value::object());
    return header;
}

std::shared_ptr<FormHeader> FormHeader::withData(std::shared_ptr<Value> formData,
                                                 std::shared_ptr<EntityDefinition> entityDefinition)
{
    auto header = std::make_shared<FormHeader>();
    header->formData = std::move(formData);
    header->entityDefinition = std::move(entityDefinition);
    return header;
}

std::shared_ptr<FormHeader> FormHeader::withEntityDefinition(std::shared_ptr<EntityDefinition> entityDefinition,
                                                             std::shared_ptr<Value> formData)
{
    if (!entityDefinition)
        throw std::invalid_argument("a document made from an entity definition needs one");
    auto header = std::make_shared<FormHeader>();
    // Has to come before the move below, which leaves the local entityDefinition null.
    header->entityPath = entityDefinition->entityPath;
    header->entityDefinition = std::move(entityDefinition);
    header->formData = std::move(formData);
    return header;
}

// formData stays null, so toMap writes null for it; path gives an empty map instead.
std::shared_ptr<FormHeader> FormHeader::noParams()
{
    return std::make_shared<FormHeader>();
}

std::shared_ptr<FormHeader> FormHeader::path(std::optional<QString> entityPath)
{
    auto header = std::make_shared<FormHeader>();
    header->entityPath = std::move(entityPath);
    header->formData = std::make_shared<Value>(Value::object());
    return header;
}

std::shared_ptr<FormHeader> FormHeader::allParams(AllParams p)
{
    // make_shared cannot reach the private constructor, hence the plain new.
    std::shared_ptr<FormHeader> header(new FormHeader(Bare{}));
    // Assigns the base part alone, because assignment of a whole FormHeader is deleted. The
    // members FormHeader declares itself keep their initial values.
    static_cast<AllParams &>(*header) = std::move(p);
    if (!header->fieldTexts)
        header->fieldTexts = std::make_shared<FormFieldTexts>();
    return header;
}

std::shared_ptr<FormHeader> FormHeader::withCopy(const FormHeader &source)
{
    return withCopyHolding(source, shallowCopy(source.formData));
}

std::shared_ptr<FormHeader> FormHeader::withCopyHolding(const FormHeader &source, std::shared_ptr<Value> formData)
{
    // Copying into the base type leaves out what FormHeader itself declares, such as newElementId,
    // valueEditsNoted and pendingEditsMemo, so these start afresh in the copy. The pointers copied
    // here still lead to the source's own lists, definition and field texts.
    AllParams copied = source;
    copied.formData = formData ? std::move(formData) : std::make_shared<Value>(Value::object());
    copied.formHeaderData = shallowCopy(source.formHeaderData);
    copied.menuPath = nullptr;
    return allParams(std::move(copied));
}

std::shared_ptr<FormHeader> FormHeader::lineAt(std::size_t index) const
{
    if (!formLines || index >= formLines->size())
        return nullptr;
    // A reference into the shared vector, so the line made below is stored there and every copy
    // holding the same formLines sees it. The maker must not resize that vector while it runs, or
    // the reference dangles. With 3 entries, index 1 is made once and then reused, while index 3
    // gives null.
    std::shared_ptr<FormHeader> &line = (*formLines)[index];
    if (!line && lineMaker)
        line = lineMaker->make(*this, index);
    return line;
}

const FormHeader::Lines &FormHeader::allLines() const
{
    // A static list, so that the returned reference stays valid for a document without lines.
    static const Lines kNone;
    if (!formLines)
        return kNone;
    // Without a maker, null entries stay null, so callers still have to check each line. The
    // result is the live shared list, not a snapshot.
    if (lineMaker)
        for (std::size_t i = 0; i < formLines->size(); ++i)
            (void)lineAt(i);
    return *formLines;
}

std::shared_ptr<MenuFormField> FormHeader::ownField(const std::shared_ptr<MenuFormField> &field)
{
    // A field that is not shared comes back as it is, so calling again with the returned copy
    // makes no second one. Callers must go on with the returned pointer: the shared object is no
    // longer in this document's lists after the first call, and passing it again would give a copy
    // that no list holds.
    if (!field || !fieldsSharedBy || !fieldsSharedBy->sharesField(field.get()))
        return field;
    // The shared fields are copies of the definition's already (no id, no button function name), so
    // a copy of one loses nothing more.
    auto own = std::make_shared<MenuFormField>(MenuFormField::withCopy(*field));
    const std::shared_ptr<MenuFormField> shared = field; // `field` may be an entry replaced below
    // Entries are matched by address, so another field with equal content is left alone.
    // formFields itself is changed in place, which any document holding the same list sees.
    if (formFields)
        for (auto &entry : *formFields)
            if (entry == shared)
                entry = own;
    // A line's definition object is its own (its path and name are the line's) but its field list
    // may be another's (a line card's definition holds the tab's): the copy goes into a list of its
    // own.
    if (entityDefinition && entityDefinition->formFields && entityDefinition->formFields->contains(shared)) {
        auto list = std::make_shared<EntityDefinition::FieldList>(*entityDefinition->formFields);
        for (auto &entry : *list)
            if (entry == shared)
                entry = own;
        entityDefinition->formFields = std::move(list);
    }
    return own;
}

std::optional<FormViewMode> FormHeader::getFormViewModeFromStr(const QString &text)
{
    return parseEnum<FormViewMode>(text);
}

Value FormHeader::toMap() const
{
    Value map = Value::object();
    map["entityPath"] = textOrNull(entityPath);
    map["name"] = textOrNull(name);
    map["fullEntityPath"] = textOrNull(fullEntityPathText());
    // Written as null whatever the document holds, as are links, primaryId and selectedAction
    // below.
    map["parentPath"] = nullptr;
    map["module"] = textOrNull(module);
    map["formData"] = formData ? *formData : Value(nullptr);
    map["formHeaderData"] = formHeaderData ? *formHeaderData : Value(nullptr);
    map["links"] = nullptr;
    map["primaryId"] = nullptr;
    map["status"] = enumText(status);
    map["statusMessage"] = textOrNull(statusMessage);
    map["selectedAction"] = nullptr;
    if (entityDefinition)
        map["entityDefinition"] = entityDefinition->toMapForDb();
    map["formViewMode"] = enumText(formViewMode);
    if (menuPath)
        map["menuPath"] = menuPath->toMapFromEntity();
    return map;
}

Value FormHeader::toMapForJs() const
{
    Value map = toMap();
    // Replaces the entry toMap wrote in its database form; without a definition the key stays out.
    if (entityDefinition)
        map["entityDefinition"] = entityDefinition->toMapForJs();
    return map;
}

// Writes into the definition object itself, so every document sharing it, copies included, is
// switched too.
void FormHeader::enableSingleFormSubmission()
{
    if (entityDefinition)
        entityDefinition->singleFormSubmissionEnabled = true;
}

void FormHeader::resetFormDataFromEntityElements()
{
    // A new map instead of clearing the old one, so whoever else holds the old map keeps its
    // values. Element names "a", absent, "b" give {"a": null, "b": null}.
    formData = std::make_shared<Value>(Value::object());
    if (!entityDefinition || !entityDefinition->elementNames)
        return;
    for (const std::optional<QString> &element : *entityDefinition->elementNames) {
        if (element)
            (*formData)[toStd(*element)] = nullptr;
    }
}

std::optional<QString> FormHeader::fullEntityPathText() const
{
    return fullEntityPath ? std::optional(fullEntityPath->text()) : std::nullopt;
}

// XOR makes the order of the parts irrelevant and lets absent ones drop out as 0. The parent copy
// is hashed by its own values, up the whole chain of parents. Replacing a hashed part, such as
// formData, changes the result, so a document used as a hash key must not have its parts replaced
// meanwhile.
std::size_t FormHeader::hashCode() const
{
    return hashText(name) ^ hashText(entityPath) ^ hashText(fullEntityPathText()) ^ hashText(parentPath)
        ^ hashText(module) ^ hashIdentity(formData) ^ hashIdentity(formHeaderData) ^ hashEnum(status)
        ^ hashText(statusMessage) ^ (entityDefinition ? entityDefinition->hashCode() : 0)
        ^ hashIdentity(changedData) ^ hashIdentity(changedDataForSingleForm) ^ hashIdentity(childForms)
        ^ hashIdentity(formLines) ^ (parentFormCopy ? parentFormCopy->hashCode() : 0)
        ^ hashIdentity(formEntityActions) ^ hashIdentity(formFields) ^ hashEnum(formViewMode)
        ^ hashEnum(formValidationType) ^ hashIdentity(formValidationConditions);
}

QString FormHeader::toString(bool, bool, bool) const
{
    QStringList children;
    if (childForms) {
        // Calls itself for each child, so the child forms must not form a cycle. A null child
        // prints as "null", and the children are joined by ", " inside braces.
        for (const auto &[key, child] : *childForms)
            children.append(key + QStringLiteral(": ") + (child ? child->toString() : QStringLiteral("null")));
    }
    return QStringLiteral("Form Print disabled : _entityPath: ") + entityPath.value_or(QStringLiteral("null"))
        + QLatin1Char('\n') + (childForms ? QLatin1Char('{') + children.join(QStringLiteral(", ")) + QLatin1Char('}')
                                          : QStringLiteral("null"))
        + QLatin1Char('\n') + (formData ? value::dump(*formData) : QStringLiteral("null"));
}

bool operator==(const FormHeader &a, const FormHeader &b)
{
    if (&a == &b)
        return true;
    // Definitions may be separate objects with equal values; the pointer test comes first and also
    // covers two absent ones.
    const bool sameDefinition = a.entityDefinition == b.entityDefinition
        || (a.entityDefinition && b.entityDefinition && *a.entityDefinition == *b.entityDefinition);
    // The shared pointers here compare by address, while parentFormCopy goes through sameDocument
    // and so back into this operator, one parent at a time. Menu path, field texts and line maker
    // take no part.
    return a.name == b.name && a.entityPath == b.entityPath && a.fullEntityPath == b.fullEntityPath
        && a.module == b.module && a.statusMessage == b.statusMessage && a.formData == b.formData
        && a.formHeaderData == b.formHeaderData && a.status == b.status && a.formViewMode == b.formViewMode
        && a.formValidationType == b.formValidationType && sameDefinition
        && sameDocument(a.parentFormCopy, b.parentFormCopy) && a.changedData == b.changedData
        && a.changedDataForSingleForm == b.changedDataForSingleForm && a.childForms == b.childForms
        && a.formLines == b.formLines && a.formEntityActions == b.formEntityActions
        && a.formFields == b.formFields && a.formValidationConditions == b.formValidationConditions;
}

bool sameDocument(const std::shared_ptr<FormHeader> &a, const std::shared_ptr<FormHeader> &b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}
