/*
 * Writes edited values into the maps of a record and reads them back. updateOnChangedData is the
 * strict way: it checks the shapes first, throws on a misfit and files the change under path and
 * row. writeRecordValue is the lenient way and answers false for a list-shaped record, which
 * writeCellEdit then handles itself. The values sit either directly in formData or in the first
 * line of its "items"; later lines are not touched.
 */
#include "core/form/field_value_updates.h"

#include "core/document/form_field_texts.h"
#include "core/document/form_header.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"

Q_LOGGING_CATEGORY(lcFieldValues, "pontum.fields.values", QtInfoMsg)

namespace FormFieldUpdate {

namespace {

const char *const kUnable = "Unable to update form data";

bool isLocalDocument(const FormHeader &header)
{
    return header.entityDefinition && header.entityDefinition->entityType == EntityType::local;
}

// The map the record's values are written into: formData itself, or the first line of its
// "items" list. Throws when neither is a map.
Value &recordMap(Value &formData)
{
    // {"qty": 1} is used as it stands, while {"items": [{"qty": 1}, {"qty": 2}]} gives the line
    // with 1. The presence of "items" alone decides, so an empty list throws instead of falling
    // back to the outer map.
    if (!formData.is_object())
        throw FieldUpdateError(kUnable);
    if (!formData.contains("items"))
        return formData;
    Value &items = formData["items"];
    if (!items.is_array() || items.empty() || !items.front().is_object())
        throw FieldUpdateError(kUnable);
    return items.front();
}

// A missing or null entry passes because the write creates a map in its place; a text, a number or
// a list is refused, as no key can be written into it.
bool holdsMapOrNothing(const Value &map, const std::string &key)
{
    const Value *entry = value::find(map, key);
    return !entry || entry->is_null() || entry->is_object();
}

} // namespace

void updateOnChangedData(const QString &name, const Value &value, const QString &entityPath, FormHeader &formHeader,
                         int index)
{
    if (!formHeader.formData)
        throw FieldUpdateError(kUnable);
    Value &target = recordMap(*formHeader.formData);
    if (!formHeader.changedData)
        formHeader.changedData = std::make_shared<Value>(Value::object());
    Value &changed = *formHeader.changedData;
    if (!changed.is_object())
        throw FieldUpdateError(kUnable);
    const std::string path = toStd(entityPath);
    const std::string row = std::to_string(index);
    if (!holdsMapOrNothing(changed, path))
        throw FieldUpdateError(kUnable);
    // The row is checked only inside an existing path map; without one there is no row yet that
    // could have the wrong shape.
    if (const Value *pathMap = value::find(changed, path); pathMap && pathMap->is_object() &&
                                                           !holdsMapOrNothing(*pathMap, row))
        throw FieldUpdateError(kUnable);

    const std::string key = toStd(name);
    formHeader.noteValueEdited();
    target[key] = value;
    // For path "order", index 2, name "qty" and value 5, changedData gains {"order": {"2": {"qty":
    // 5}}}; a local document also gets "qty": 5 at the top level.
    if (isLocalDocument(formHeader))
        changed[key] = value;
    Value &pathMap = changed[path];
    if (pathMap.is_null())
        pathMap = Value::object();
    Value &rowMap = pathMap[row];
    if (rowMap.is_null())
        rowMap = Value::object();
    rowMap[key] = value;

    qCDebug(lcFieldValues).noquote() << "In _updateOnChangedData 2 changedData " << value::dump(changed);
}

bool writeRecordValue(FormHeader &record, const QString &name, const QString &text)
{
    if (!record.formData)
        record.formData = std::make_shared<Value>(Value::object());
    // Refused before the edit is noted and before changedData is created, so a refused record
    // keeps its maps as they were.
    if (!record.formData->is_object() || record.formData->contains("items"))
        return false;
    // A changedData that is not a map is replaced by an empty one here, where updateOnChangedData
    // throws.
    if (!record.changedData || !record.changedData->is_object())
        record.changedData = std::make_shared<Value>(Value::object());
    const std::string key = toStd(name);
    record.noteValueEdited();
    (*record.formData)[key] = toStd(text);
    (*record.changedData)[key] = toStd(text);
    qCDebug(lcFieldValues).noquote() << "record value" << name << "=" << text;
    return true;
}

void writeCellEdit(FormHeader &record, const QString &name, const QString &text)
{
    if (record.formFields) {
        for (const auto &field : *record.formFields) {
            // The loop goes on after a match, so two fields of the same name both take the text
            // and the mark.
            if (field && field->name == name) {
                record.fieldTexts->setText(*field, text);
                record.fieldTexts->setChanged(*field);
            }
        }
    }
    // A false answer means that formData is not a map or holds "items", since a missing formData
    // has just been created.
    if (writeRecordValue(record, name, text))
        return;
    // A record whose values are a list under "items": its one record is the first line.
    if (!record.formData || !record.formData->is_object() || !record.formData->contains("items"))
        return;
    Value *items = &(*record.formData)["items"];
    // Field texts and marks set above remain even when the list has no line that can take the
    // value.
    if (!items->is_array() || items->empty() || !items->front().is_object())
        return;
    if (!record.changedData || !record.changedData->is_object())
        record.changedData = std::make_shared<Value>(Value::object());
    const std::string key = toStd(name);
    record.noteValueEdited();
    items->front()[key] = toStd(text);
    (*record.changedData)[key] = toStd(text);
}

std::optional<QString> recordValue(const FormHeader &record, const QString &name)
{
    if (!record.formData || !record.formData->is_object())
        return std::nullopt;
    const Value *source = record.formData.get();
    // Follows the same first-line rule as recordMap, but answers absent where that one throws.
    if (const Value *items = value::find(*source, "items")) {
        if (!items->is_array() || items->empty() || !items->front().is_object())
            return std::nullopt;
        source = &items->front();
    }
    const Value *v = value::find(*source, toStd(name));
    if (!v || v->is_null())
        return std::nullopt;
    return value::toQString(*v);
}

} // namespace FormFieldUpdate
