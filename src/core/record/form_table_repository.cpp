// Writing an open document into its local table.
#include "core/record/form_table_repository.h"

#include "core/db/db_connection.h"
#include "core/db/db_error.h"
#include "core/db/db_repository.h"
#include "core/db/long_write.h"
#include "core/document/form_header.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"

#include <QLoggingCategory>

#include <functional>

Q_LOGGING_CATEGORY(lcFormTable, "pontum.form.table")

namespace {

using FormTableRepository::RowCheck;
using FormTableRepository::RowRefused;

// Lays the fields the user changed over the row: the field's name as key, the form's text of the
// field as value (always text, whatever the column's type).
void applyChangedValues(Value &row, const FormHeader &form)
{
    if (!form.formFields)
        return;
    for (const std::shared_ptr<MenuFormField> &field : *form.formFields) {
        if (!field)
            throw DbError(QStringLiteral("a form field of the document is missing"));
        if (!form.fieldTexts->isChanged(*field))
            continue;
        row[field->name.value_or(QString()).toStdString()] = form.fieldTexts->text(*field).toStdString();
    }
}

// The line document the user typed line `i` in; null when the tab has not made it (its item is
// its row). A line left null without a maker is no such line: it lost its fields.
const FormHeader *lineDocument(const FormHeader &form, std::size_t i)
{
    if (!form.formLines || i >= form.formLines->size())
        return nullptr;
    const std::shared_ptr<FormHeader> &lineForm = (*form.formLines)[i];
    if ((!lineForm && !form.lineMaker) || (lineForm && !lineForm->formFields))
        throw DbError(QStringLiteral("line %1 of the document has no fields").arg(i + 1));
    return lineForm.get();
}

// Lays what the user typed on line `i` of the document over its row.
void applyLineEdits(Value &row, const FormHeader &form, std::size_t i)
{
    if (const FormHeader *lineForm = lineDocument(form, i))
        applyChangedValues(row, *lineForm);
}

// Line `i` exactly as it will be written: a copy of its row with the user's edits laid over it.
Value rowAsWritten(const Value &items, const FormHeader &form, std::size_t i)
{
    Value row = items[i];
    if (!row.is_object())
        throw DbError(QStringLiteral("line %1 of the document is not a row").arg(i + 1));
    applyLineEdits(row, form, i);
    return row;
}

void checkLine(const RowCheck &check, const Value &row, const FormHeader &form, std::size_t i)
{
    if (!check)
        return;
    const FormHeader *lineForm = lineDocument(form, i);
    check(row, lineForm ? *lineForm : form, i);
}

// The app's connection, once the repository is bound to a table that exists there.
DbConnection &connectionWithTableOf(const DbRepository &repository)
{
    const QString table = repository.tableName().value_or(QString());
    if (table.isEmpty())
        throw DbError(QStringLiteral("the repository is bound to no table"));
    DbConnection &db = DbConnection::instance();
    if (!db.schema().hasTable(db.database(), table))
        throw DbError(QStringLiteral("no such table: %1").arg(table));
    return db;
}

// The answer of a save of a document's lines: each line's result, all lines or none, so when one
// failed every line written beside it reads as not saved, and the answer's "error" names the line
// that failed (the first, counted from 1) and why.
Value linesAnswer(Value results, bool failed)
{
    Value out = Value::object();
    if (failed) {
        std::size_t failedLine = 0;
        QString reason;
        for (std::size_t i = 0; i < results.size(); ++i) {
            if (const Value *error = value::find(results[i], "error")) {
                failedLine = i + 1;
                reason = value::toQString(*error);
                break;
            }
        }
        for (Value &result : results)
            if (!result.contains("error"))
                result = Value{{"error", toStd(QStringLiteral("not saved: line %1 of the document failed").arg(failedLine))}};
        out["error"] = toStd(QStringLiteral("Line %1 could not be saved: %2. Nothing was saved.").arg(failedLine).arg(reason));
    }
    out["items"] = std::move(results);
    return out;
}

bool isLineList(const Value &formData)
{
    const Value *items = value::find(formData, "items");
    return items && items->is_array();
}



// Binds the repository to the table of the form's own entity definition.
void bindToFormTable(DbRepository &repository, const FormHeader &form)
{
    if (!form.entityDefinition)
        throw DbError(QStringLiteral("the form has no entity definition"));
    repository.bindToTable(form.entityDefinition->getTableName(), QStringLiteral("id"));
}

template <class R, class F>
R guarded(const char *text, R fallback, F &&body)
{
    try {
        return body();
    } catch (const RowRefused &) {
        throw; // the caller says why to the user
    } catch (const std::exception &e) {
        // DbError texts name statements with placeholders, never bound values or credentials.
        qCWarning(lcFormTable).noquote() << text << e.what();
        return fallback;
    }
}

} // namespace

namespace FormTableRepository {

bool newDeleteEntity(DbRepository &repository, const FormHeader &form)
{
    bindToFormTable(repository, form);
    if (!form.formData)
        throw DbError(QStringLiteral("the form has no data"));
    return repository.deleteEntity(*form.formData);
}

Value newSaveWithFormHeader(DbRepository &repository, FormHeader &form, std::optional<bool> isNewEntity, const RowCheck &check)
{
    bindToFormTable(repository, form);
    return saveWithFormHeader(repository, form, isNewEntity, check);
}

Value saveWithFormHeader(DbRepository &repository, FormHeader &form, std::optional<bool> isNewEntity, const RowCheck &check)
{
    DbConnection &db = connectionWithTableOf(repository);
    if (form.formViewMode == FormViewMode::create)
        isNewEntity = true;

    Value row = Value::object();
    if (form.formData && isLineList(*form.formData)) {
        // The line maps live inside the caller's document and get their ids in place.
        Value &items = (*form.formData)["items"];
        if (!items.empty()) {
            // Every row is made and checked before the first is written.
            std::vector<Value> rows;
            rows.reserve(items.size());
            for (size_t i = 0; i < items.size(); ++i) {
                rows.push_back(rowAsWritten(items, form, i));
                checkLine(check, rows.back(), form, i);
            }
            Value results = Value::array();
            bool failed = false;
            Transaction tx(db.database());
            for (size_t i = 0; i < rows.size(); ++i) {
                Value result = repository.saveFormRow(rows[i], isNewEntity);
                failed = failed || result.contains("error");
                results.push_back(std::move(result));
            }
            if (!failed) {
                tx.commit();
                for (size_t i = 0; i < rows.size(); ++i)
                    items[i] = std::move(rows[i]);
            }
            // Failed: the rows written are undone, and the lines keep what the user had.
            return linesAnswer(std::move(results), failed);
        }
    } else if (form.formData && form.formData->is_object()) {
        row = *form.formData;
    }
    applyChangedValues(row, form);
    if (check)
        check(row, form, std::nullopt);
    return repository.saveFormRow(row, isNewEntity);
}

QCoro::Task<Value> saveLinesInSlices(DbRepository &repository, std::shared_ptr<FormHeader> form,
                                     std::optional<bool> isNewEntity, RowCheck check)
{
    (void)connectionWithTableOf(repository);
    if (form->formViewMode == FormViewMode::create)
        isNewEntity = true;
    // Held for the whole write: between two slices the window may give the document other data.
    const std::shared_ptr<Value> data = form->formData;
    if (!data || !isLineList(*data))
        throw DbError(QStringLiteral("the document holds no lines"));
    const std::size_t count = (*data)["items"].size();
    // Each row is written from a copy of its line, made in its slice: the document's lines stay as
    // they were until the answer replaces them, so a failed save leaves them as the user had them
    // without a copy of all of them made up front.
    Value results = Value::array();
    bool failed = false;
    {
        LongWrite write(QStringLiteral("the save of %1 lines").arg(count));
        // Looked up again after every turn the window had: no reference outlives one.
        const auto lineAt = [&data, &form, count](std::size_t i) {
            const Value &items = (*data)["items"];
            if (!items.is_array() || items.size() != count)
                throw DbError(QStringLiteral("the lines changed while they were saved"));
            return rowAsWritten(items, *form, i);
        };
        // First every row is put to the check, so a refused one leaves nothing written at all.
        if (check) {
            for (std::size_t i = 0; i < count; ++i) {
                auto pausing = write.pauseWhenDue();
                co_await std::move(pausing);
                checkLine(check, lineAt(i), *form, i);
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            auto pausing = write.pauseWhenDue();
            co_await std::move(pausing);
            Value line = lineAt(i);
            if (check)
                checkLine(check, line, *form, i); // the window may have changed it in between
            Value result = repository.saveFormRow(line, isNewEntity);
            failed = failed || result.contains("error");
            results.push_back(std::move(result));
        }
        if (!failed) {
            auto committing = write.commitOffThread();
            co_await std::move(committing);
        }
        // Not committed (a failed line, an error thrown above): the rows written go with the write.
    }
    co_return linesAnswer(std::move(results), failed);
}

std::optional<Value> saveWithFormHeaderOfClass(const QString &className, FormHeader &form, std::optional<bool> isNewEntity,
                                               const RowCheck &check)
{
    DbRepository repository;
    repository.initEntity(className);
    return guarded<std::optional<Value>>("Error saveEntity  ", std::nullopt, [&] {
        return std::optional<Value>(saveWithFormHeader(repository, form, isNewEntity, check));
    });
}

std::optional<Value> newSaveWithFormHeader(FormHeader &form, std::optional<bool> isNewEntity, const RowCheck &check)
{
    DbRepository repository;
    return guarded<std::optional<Value>>("Error saveEntity  ", std::nullopt, [&] {
        return std::optional<Value>(newSaveWithFormHeader(repository, form, isNewEntity, check));
    });
}

std::optional<bool> newDeleteEntity(const FormHeader &form)
{
    DbRepository repository;
    return guarded<std::optional<bool>>("deleteEntity error  ", std::nullopt,
                                        [&] { return std::optional<bool>(newDeleteEntity(repository, form)); });
}

} // namespace FormTableRepository
