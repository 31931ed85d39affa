#pragma once

#include "core/foundation/value.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class FormHeader;
class MenuFormField;

// How the fields of a record are grouped on screen: the groups in the order they are shown and
// the fields of each, in the order they were added.
struct FieldGroups {
    QStringList groupNames;
    QHash<QString, QList<std::shared_ptr<MenuFormField>>> groupedFormFields;

    [[nodiscard]] QList<std::shared_ptr<MenuFormField>> fieldsOf(const QString &group) const
    {
        return groupedFormFields.value(group);
    }
};

namespace FormScreenGroups {

// The groups of one record: "DEFAULT" first, then the metadata groups in order of first use,
// "attachments", then "LINKS" and "REFERENCE" as the record's remaining keys need them. Metadata
// comes from the entity definition (deep copies) unless the header's own field list is at least as
// long (then the header's own fields, used in place). Every record key no metadata field placed
// gets a field: the header's own, a copy of the definition's, else one made up for the key (read
// only for the keys and values of a line added on the screen). A header without an entity
// definition is grouped from its own fields and made-up ones.
[[nodiscard]] FieldGroups groupRecordFields(FormHeader &header, const Value &record);

// The groups of a record on a page without form: as groupRecordFields, but a matching definition
// field without group goes to "DEFAULT" (and keeps that group), no "attachments" group, and every
// key left over gets a made-up field ("LINKS" for links, else "REFERENCE"). Without a record only
// the header's own fields are grouped.
[[nodiscard]] FieldGroups groupNonFormRecordFields(FormHeader &header, const Value *record);

// A field for a record key that has no metadata: the key, its label in capital words.
[[nodiscard]] std::shared_ptr<MenuFormField> madeUpField(const QString &key, const Value &value);

} // namespace FormScreenGroups
