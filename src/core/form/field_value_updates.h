#pragma once

#include "core/foundation/value.h"

#include <QLoggingCategory>
#include <QString>

#include <stdexcept>

class FormHeader;

// Field values are business data: console lines name the fields, and only this category (debug,
// off unless QT_LOGGING_RULES="pontum.fields.values.debug=true") prints the values themselves.
Q_DECLARE_LOGGING_CATEGORY(lcFieldValues)

// A write the record's maps cannot take; the text is "Unable to update form data".
struct FieldUpdateError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace FormFieldUpdate {

// Writes one edited value everywhere the rest of the system looks for it: the record's values
// (the first line of a list-shaped record), the process-wide changed values, the document's flat
// changed values when its entity is a local table, and the document's per-row changed values
// (changedData[entityPath][index as text][name]). Every shape is checked before anything is
// written: a formData that is not a map, an "items" entry that is not a non-empty list of maps,
// or a changedData entry for the path (or row) that is not a map throws FieldUpdateError and
// leaves every map as it was. The value is stored unchanged.
void updateOnChangedData(const QString &name, const Value &value, const QString &entityPath, FormHeader &formHeader,
                         int index);

// The record's own write of select, date, switch and text fields: the text under name in
// formData and as a flat entry of changedData. A record whose values are a list under "items"
// gets nothing; a record without formData gets one. Answers whether it wrote.
bool writeRecordValue(FormHeader &record, const QString &name, const QString &text);

// A grid cell's edit of a record (a line of a lines tab, a result row's line, or a record shown
// as one row), written as that record's field control writes it: the text of its field of that
// name, the field's changed mark, the value in its formData (the first line when its values are a
// list under "items") and the flat changed entry. A name without a field of the record still
// reaches its values and changed entries, so every save road finds the edit.
void writeCellEdit(FormHeader &record, const QString &name, const QString &text);

// The text a record holds under name: in its first line when its values are a list under
// "items"; absent when it holds none (or null).
[[nodiscard]] std::optional<QString> recordValue(const FormHeader &record, const QString &name);

} // namespace FormFieldUpdate
