/*
 * Sorts the entries of a record into named field groups. Both public groupings start from an empty
 * DEFAULT group and run placeMetadata, which adds the fields that have metadata and notes their
 * names in `placed`. A pass over the record's own keys then puts the entries not noted there under
 * LINKS, REFERENCE or, in groupRecordFields, attachments. The second pass relies on `placed` to
 * skip what the first one added, so each addition has to be noted in it.
 */
#include "core/form/form_screen_groups.h"

#include "core/document/form_header.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"

#include <QSet>

namespace {

using FieldPtr = std::shared_ptr<MenuFormField>;
const QString kDefaultGroup = QStringLiteral("DEFAULT");

FieldPtr deepCopy(const MenuFormField &field)
{
    return std::make_shared<MenuFormField>(MenuFormField::withCopy(field));
}

QString camelOf(const QString &snakeName)
{
    QString pascal = StringExtension::snakeToPascalCase(snakeName);
    if (!pascal.isEmpty())
        pascal[0] = pascal[0].toLower();
    return pascal;
}

bool recordHas(const Value &record, const QString &key)
{
    return record.is_object() && record.contains(toStd(key));
}

void addToGroup(FieldGroups &groups, const QString &group, FieldPtr field)
{
    // groupNames carries the order of the groups and the map their fields, so a new group is
    // entered in both when its first field arrives.
    if (!groups.groupedFormFields.contains(group)) {
        groups.groupedFormFields.insert(group, {});
        groups.groupNames.append(group);
    }
    groups.groupedFormFields[group].append(std::move(field));
}

FieldGroups startGroups()
{
    FieldGroups groups;
    groups.groupNames.append(kDefaultGroup);
    groups.groupedFormFields.insert(kDefaultGroup, {});
    return groups;
}

// Whether the definition's fields are the metadata source (else the header's own).
bool definitionIsSource(const FormHeader &header)
{
    const EntityDefinition *definition = header.entityDefinition.get();
    if (!definition)
        return false;
    // The header's own fields serve only when there are at least as many as the definition has: 8
    // own against 8 defined uses the own ones, 5 against 8 the definition's.
    const auto *own = header.formFields.get();
    return !own || own->empty() || !definition->formFields
        || static_cast<qsizetype>(own->size()) < definition->formFields->size();
}

bool isNewLineEntry(const QString &key, const Value &value)
{
    if (key == QLatin1String("qvIsNewElement") || key == QLatin1String("qvNewElementId"))
        return true;
    return value.is_string() && (value == "NewElementLabel" || value == "NewElement");
}

// The metadata passes; `groupless` says what becomes of a matching definition field without group.
void placeMetadata(FieldGroups &groups, QSet<QString> &placed, FormHeader &header, const Value &record,
                   bool grouplessToDefault)
{
    if (definitionIsSource(header)) {
        const auto &fields = header.entityDefinition->formFields;
        if (!fields)
            return;
        for (const FieldPtr &field : *fields) {
            if (!field || !field->name)
                continue;
            const QString &name = *field->name;
            // A record may carry the field in snake or camel form: "dept_name" is also found as
            // "deptName". The metadata name is what gets noted, and isPlaced converts record keys
            // to snake form to match it.
            if (!recordHas(record, name) && (name.isEmpty() || !recordHas(record, camelOf(name))))
                continue;
            if (!field->fieldGroup) {
                // A field skipped here is not noted in `placed`, so the pass over the record's
                // keys can still pick it up and give it a group.
                if (!grouplessToDefault)
                    continue;
                field->fieldGroup = kDefaultGroup;
            }
            placed.insert(name);
            addToGroup(groups, *field->fieldGroup, deepCopy(*field));
        }
        return;
    }
    if (!header.formFields)
        return;
    // The header's own fields are matched by exact name only and added without a copy, so the
    // groups share these objects with the header.
    for (const FieldPtr &field : *header.formFields) {
        if (!field || !field->name || !recordHas(record, *field->name) || !field->fieldGroup)
            continue;
        placed.insert(*field->name);
        addToGroup(groups, *field->fieldGroup, field);
    }
}

bool isPlaced(const QSet<QString> &placed, const QString &key)
{
    return placed.contains(key) || placed.contains(StringExtension::camelToSnake(key));
}

} // namespace

namespace FormScreenGroups {

FieldPtr madeUpField(const QString &key, const Value &value)
{
    auto field = std::make_shared<MenuFormField>(key);
    field->label = foundation::getCapitalWords(key);
    if (isNewLineEntry(key, value))
        field->isReadonly = true;
    return field;
}

FieldGroups groupRecordFields(FormHeader &header, const Value &record)
{
    FieldGroups groups = startGroups();
    QSet<QString> placed;
    placeMetadata(groups, placed, header, record, false);
    // "attachments" starts afresh after the metadata groups (keeping an earlier position).
    const QString attachments = QStringLiteral("attachments");
    if (!groups.groupNames.contains(attachments))
        groups.groupNames.append(attachments);
    groups.groupedFormFields.insert(attachments, {});
    if (!record.is_object())
        return groups;
    for (auto it = record.begin(); it != record.end(); ++it) {
        const QString key = fromStd(it.key());
        if (isPlaced(placed, key))
            continue;
        const QString lower = key.toLower();
        const QString group = lower == QLatin1String("links")         ? QStringLiteral("LINKS")
                              : lower == QLatin1String("attachments") ? attachments
                                                                       : QStringLiteral("REFERENCE");
        // Metadata is looked for once more by exact key, because fields without a group may have
        // been passed over above. The header's own field is used as it is and keeps the group set
        // below; a definition's field is copied first, so the definition does not receive that
        // group.
        FieldPtr field;
        if (header.formFields)
            for (const FieldPtr &own : *header.formFields)
                if (own && own->name == key) {
                    field = own;
                    break;
                }
        if (!field && header.entityDefinition && header.entityDefinition->formFields)
            for (const FieldPtr &defined : *header.entityDefinition->formFields)
                if (defined && defined->name == key) {
                    field = deepCopy(*defined);
                    break;
                }
        if (!field)
            field = madeUpField(key, it.value());
        field->fieldGroup = group;
        placed.insert(key);
        addToGroup(groups, group, std::move(field));
    }
    return groups;
}

FieldGroups groupNonFormRecordFields(FormHeader &header, const Value *record)
{
    FieldGroups groups = startGroups();
    QSet<QString> placed;
    // With `true`, definition fields that have no group land in DEFAULT, whereas groupRecordFields
    // leaves them to its pass over the keys.
    if (record)
        placeMetadata(groups, placed, header, *record, true);
    if (!record || !record->is_object())
        return groups;
    for (auto it = record->begin(); it != record->end(); ++it) {
        const QString key = fromStd(it.key());
        // An empty key or one reading "null" bypasses the placed check and gets an entry of its
        // own.
        if (StringExtension::isNotNull(key) && isPlaced(placed, key))
            continue;
        const QString group = key.toLower() == QLatin1String("links") ? QStringLiteral("LINKS")
                                                                     : QStringLiteral("REFERENCE");
        // Leftovers are made up from key and value here, even when the header or the definition
        // has a field of that name.
        FieldPtr field = madeUpField(key, it.value());
        field->fieldGroup = group;
        placed.insert(key);
        addToGroup(groups, group, std::move(field));
    }
    return groups;
}

} // namespace FormScreenGroups
