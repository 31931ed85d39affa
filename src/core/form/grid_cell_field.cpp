/*
 * Picks the field a grid cell edits, trying the line's own field first, then a copy from the
 * definition or document, and last a fresh text field, so the answer is never null.
 */
#include "core/form/grid_cell_field.h"

#include "core/document/form_header.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"

namespace GridCellField {

namespace {

template <class List>
std::shared_ptr<MenuFormField> namedIn(const List *fields, const QString &name)
{
    // A missing list counts as one without a match. Null entries are skipped and the first of
    // several equal names wins.
    if (!fields)
        return nullptr;
    for (const auto &field : *fields)
        if (field && field->name == name)
            return field;
    return nullptr;
}

std::shared_ptr<MenuFormField> copyOf(const std::shared_ptr<MenuFormField> &field)
{
    // The copy keeps an edit in the cell from changing the field object held by the definition or
    // document.
    return field ? std::make_shared<MenuFormField>(MenuFormField::withCopy(*field)) : nullptr;
}

std::shared_ptr<MenuFormField> textField(const QString &key)
{
    auto field = std::make_shared<MenuFormField>(key.trimmed());
    field->inputType = InputType::text;
    return field;
}

} // namespace

std::shared_ptr<MenuFormField> fieldFor(const FormHeader *document, int row, const QString &key)
{
    if (!document)
        return textField(key);
    // The sign is tested before the cast, since -1 would become a huge index.
    if (const std::shared_ptr<FormHeader> made = row >= 0 ? document->lineAt(static_cast<std::size_t>(row)) : nullptr) {
        const FormHeader &line = *made;
        if (auto own = namedIn(line.formFields.get(), key))
            return own;
        const auto *definitionFields = line.entityDefinition ? line.entityDefinition->formFields.get() : nullptr;
        if (auto copy = copyOf(namedIn(definitionFields, key)))
            return copy;
        return textField(key);
    }
    if (auto copy = copyOf(namedIn(document->formFields.get(), key)))
        return copy;
    return textField(key);
}

} // namespace GridCellField
