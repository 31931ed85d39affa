#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class DbRepository;
class FormHeader;

// Writing an open document into its local table, and deleting its row.
namespace FormTableRepository {

// A row the save refused to write; its text is what the user is told. Passes through the
// logging wrappers below (which answer absent for every other failure) so the caller can say why.
class RowRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Asked of every row exactly as it will be written (the user's edits laid over it), before any row
// of the document is written; throws RowRefused to stop the save. `fields` is the document the
// user typed the row's values in (a line's own document when the tab made one), for the labels;
// `line` the row's place among the document's lines from 0, absent for a one-record document.
using RowCheck = std::function<void(const Value &row, const FormHeader &fields, std::optional<std::size_t> line)>;

// Writes a document into the table the repository is bound to. Header mode (no non-empty
// "items" list): one row of formData's values with the user's changed fields laid over it. Lines
// mode: one row per element of formData["items"], each with its line document's changed fields,
// all in one transaction; the answer is {"items": [line results]}, and when a line failed, every
// line reads as not saved and "error" says which line failed and why. Only columns of the table
// are written. A document in create mode always inserts. The line maps inside formData get their
// new ids and tracking columns. `check` sees every row before the first is written. Throws DbError
// for a malformed document, and what `check` throws (nothing written then).
Value saveWithFormHeader(DbRepository &repository, FormHeader &form, std::optional<bool> isNewEntity,
                         const RowCheck &check = {});
// The same after binding the repository to the table of the form's entity definition.
Value newSaveWithFormHeader(DbRepository &repository, FormHeader &form, std::optional<bool> isNewEntity,
                            const RowCheck &check = {});
// Lines mode of saveWithFormHeader for thousands of lines: the same rows, all or none, written in
// a long write (LongWrite) whose slices give the window's event loop a turn and whose commit runs
// off the window's thread; other writes are refused meanwhile, with the busy text. The lines are
// looked up in the document's form data at every row and never changed: the answer
// ({"items": [line results]}, "error" as above) holds the rows as written, for the caller to put in
// their place. Every row is first put to `check` as it will be written, in slices of its own, and
// only then are rows written. Lines changed in number meanwhile, or a row `check` throws for, fail
// the save (nothing stays written). A line the tab has not made (see FormHeader::formLines) holds
// no change: its item is its row. Throws as saveWithFormHeader does; `repository` must outlive the
// task.
QCoro::Task<Value> saveLinesInSlices(DbRepository &repository, std::shared_ptr<FormHeader> form,
                                     std::optional<bool> isNewEntity, RowCheck check = {});

// Deletes the row of a form's own table named by its formData "id"; throws DbError for a form
// without entity definition or data.
bool newDeleteEntity(DbRepository &repository, const FormHeader &form);

// The same on a fresh repository (bound to the table of the record class, or of the form's
// definition); a failure is logged and answers absent, a refused row throws RowRefused.
std::optional<Value> saveWithFormHeaderOfClass(const QString &className, FormHeader &form, std::optional<bool> isNewEntity,
                                               const RowCheck &check = {});
template <class T>
std::optional<Value> saveWithFormHeader(FormHeader &form, std::optional<bool> isNewEntity)
{
    return saveWithFormHeaderOfClass(QString::fromLatin1(T::kClassName), form, isNewEntity);
}
std::optional<Value> newSaveWithFormHeader(FormHeader &form, std::optional<bool> isNewEntity, const RowCheck &check = {});
std::optional<bool> newDeleteEntity(const FormHeader &form);

} // namespace FormTableRepository
