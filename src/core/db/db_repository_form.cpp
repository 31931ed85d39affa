// Writing an open document into its local table.
#include "core/db/db_connection.h"
#include "core/db/db_repository.h"
#include "core/document/form_header.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"

namespace {

// Lays the fields the user changed over the row: the field's name as key, the text of its
// controller as value (always text, whatever the column's type).
void applyChangedValues(Value &row, const std::shared_ptr<FormHeader::Fields> &fields)
{
    if (!fields)
        return;
    for (const std::shared_ptr<MenuFormField> &field : *fields) {
        if (!field)
            throw DbError(QStringLiteral("a form field of the document is missing"));
        if (!field->isValueChanged)
            continue;
        if (!field->textEditingController)
            throw DbError(QStringLiteral("the changed field %1 has no text").arg(field->name.value_or(QString())));
        row[field->name.value_or(QString()).toStdString()] = field->currentText().toStdString();
    }
}

bool isLineList(const Value &formData)
{
    const Value *items = value::find(formData, "items");
    return items && items->is_array();
}

} // namespace

void DbRepository::bindToFormTable(const FormHeader &form)
{
    if (!form.entityDefinition)
        throw DbError(QStringLiteral("the form has no entity definition"));
    m_binding.tableName = form.entityDefinition->getTableName();
    m_binding.primaryId = QStringLiteral("id");
}

bool DbRepository::newDeleteEntity(const FormHeader &form)
{
    bindToFormTable(form);
    if (!form.formData)
        throw DbError(QStringLiteral("the form has no data"));
    return deleteEntity(*form.formData);
}

Value DbRepository::newSaveWithFormHeader(FormHeader &form, std::optional<bool> isNewEntity)
{
    bindToFormTable(form);
    return saveWithFormHeader(form, isNewEntity);
}

// Saves only the entries that name columns of the table, then copies what the save changed
// (new id, tracking columns) back into the caller's row.
Value DbRepository::saveFormRow(Value &row, std::optional<bool> isNewEntity)
{
    const QString &table = requireTable();
    DbConnection &db = connection();
    Value written = Value::object();
    for (const auto &entry : row.items()) {
        if (db.schema().hasColumn(db.database(), table, QString::fromStdString(entry.key())))
            written[entry.key()] = entry.value();
    }
    const Value result = saveEntity(written, isNewEntity);
    if (!result.contains("error")) {
        for (const auto &entry : written.items())
            row[entry.key()] = entry.value();
    }
    return result;
}

Value DbRepository::saveWithFormHeader(FormHeader &form, std::optional<bool> isNewEntity)
{
    const QString table = requireTable();
    if (!connection().schema().hasTable(connection().database(), table))
        throw DbError(QStringLiteral("no such table: %1").arg(table));
    if (form.formViewMode == FormViewMode::create)
        isNewEntity = true;

    Value row = Value::object();
    if (form.formData && isLineList(*form.formData)) {
        // The line maps live inside the caller's document and get their ids in place.
        Value &items = (*form.formData)["items"];
        if (!items.empty()) {
            const Value before = items;
            Value results = Value::array();
            bool failed = false;
            Transaction tx(connection().database());
            try {
                for (size_t i = 0; i < items.size(); ++i) {
                    Value &line = items[i];
                    if (!line.is_object())
                        throw DbError(QStringLiteral("line %1 of the document is not a row").arg(i + 1));
                    if (form.formLines && i < form.formLines->size()) {
                        const std::shared_ptr<FormHeader> &lineForm = (*form.formLines)[i];
                        if (!lineForm || !lineForm->formFields)
                            throw DbError(QStringLiteral("line %1 of the document has no fields").arg(i + 1));
                        applyChangedValues(line, lineForm->formFields);
                    }
                    Value result = saveFormRow(line, isNewEntity);
                    failed = failed || result.contains("error");
                    results.push_back(std::move(result));
                }
            } catch (...) {
                items = before;
                throw;
            }
            if (!failed) {
                tx.commit();
                Value out = Value::object();
                out["items"] = std::move(results);
                return out;
            }
            // All lines or none: the rows written before the failure are undone, and so are
            // the ids and stamps they left in the document.
            items = before;
            for (Value &result : results) {
                if (!result.contains("error"))
                    result = Value{{"error", "not saved: another line of the document failed"}};
            }
            Value out = Value::object();
            out["items"] = std::move(results);
            return out;
        }
    } else if (form.formData && form.formData->is_object()) {
        row = *form.formData;
    }
    applyChangedValues(row, form.formFields);
    return saveFormRow(row, isNewEntity);
}
