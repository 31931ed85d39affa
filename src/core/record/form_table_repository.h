#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DbRepository;
class FormHeader;

// Writing an open document into its local table, and deleting its row.
namespace FormTableRepository {

// Writes a document into the table the repository is bound to. Header mode (no non-empty
// "items" list): one row of formData's values with the user's changed fields laid over it. Lines
// mode: one row per element of formData["items"], each with its line document's changed fields,
// all in one transaction; the answer is {"items": [line results]}. Only columns of the table are
// written. A document in create mode always inserts. The line maps inside formData get their new
// ids and tracking columns. Throws DbError for a malformed document.
Value saveWithFormHeader(DbRepository &repository, FormHeader &form, std::optional<bool> isNewEntity);
// The same after binding the repository to the table of the form's entity definition.
Value newSaveWithFormHeader(DbRepository &repository, FormHeader &form, std::optional<bool> isNewEntity);
// Lines mode of saveWithFormHeader for thousands of lines: the same rows, all or none, written in
// a long write (LongWrite) whose slices give the window's event loop a turn and whose commit runs
// off the window's thread; other writes are refused meanwhile, with the busy text. The lines are
// looked up in the document's form data at every row and never changed: the answer
// ({"items": [line results]}) holds the rows as written, for the caller to put in their place.
// Lines changed in number meanwhile, or a row `checkRow` throws for, fail the save (nothing stays
// written). A line the tab has not made (see FormHeader::formLines) holds no change: its item is
// its row. Throws as saveWithFormHeader does (and what checkRow throws); `repository` must outlive
// the task.
QCoro::Task<Value> saveLinesInSlices(DbRepository &repository, std::shared_ptr<FormHeader> form,
                                     std::optional<bool> isNewEntity,
                                     std::function<void(const Value &row)> checkRow = {});

// Deletes the row of a form's own table named by its formData "id"; throws DbError for a form
// without entity definition or data.
bool newDeleteEntity(DbRepository &repository, const FormHeader &form);

// The same on a fresh repository (bound to the table of the record class, or of the form's
// definition); a failure is logged and answers absent.
std::optional<Value> saveWithFormHeaderOfClass(const QString &className, FormHeader &form, std::optional<bool> isNewEntity);
template <class T>
std::optional<Value> saveWithFormHeader(FormHeader &form, std::optional<bool> isNewEntity)
{
    return saveWithFormHeaderOfClass(QString::fromLatin1(T::kClassName), form, isNewEntity);
}
std::optional<Value> newSaveWithFormHeader(FormHeader &form, std::optional<bool> isNewEntity);
std::optional<bool> newDeleteEntity(const FormHeader &form);

} // namespace FormTableRepository
