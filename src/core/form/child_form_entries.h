#pragma once

#include "core/document/form_tab_title.h"
#include "core/foundation/form_action.h"
#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AppInstance;
class FormHeader;
class MenuPath;

// The child forms of a record that are already in memory, shown inside the record under the link
// that leads to them, and the actions of their rows.
namespace ChildFormEntries {

// The child document behind a link's address: the record's own (a new record's only when it
// carries the record's new-line id), else one of its lines', else the top-level document's.
// Null when none holds data.
[[nodiscard]] std::shared_ptr<FormHeader> findChild(const FormHeader &record, const FormHeader *topLevel,
                                                    const QString &address);
// The child's rows: its "items" list, or its data as the one row. Rows that are not maps are
// left out.
[[nodiscard]] Value childRows(const FormHeader &child);
// Gives the child one line document per row (the rows of childRows, in order); each holds the
// child's own row, so an edit made through a line is in the child's data, and takes the row's
// "self" link as its address.
void buildChildLines(FormHeader &child);
// Gives each line document that holds one of the document's own rows a copy of it instead. Called
// before the document's rows change shape (a row added, removed or the list replaced), which
// would move or free the rows those lines hold; the lines are built again with the entry.
void letGoOfRows(FormHeader &document);
// "Order Id - 7 ": the first key that is not "__metadata…" or "_to…", in capital words, and its
// value. Empty when no key qualifies.
[[nodiscard]] QString rowLabel(const Value &row);
// The last "_"-separated part of a link's name in capital words.
[[nodiscard]] QString entryTitle(const QString &linkName);
// The document the separate screen shows: a child whose definition's menu path code is the link
// name (the last one), else the record.
[[nodiscard]] std::shared_ptr<FormHeader> dialogForm(const std::shared_ptr<FormHeader> &record, const QString &linkName);

// What a row's action menu acts on.
struct ChildActionRequest {
    std::shared_ptr<FormHeader> childFormHeader; // the child form whose rows are shown
    std::shared_ptr<FormHeader> formHeader;      // the record that shows the entry
    std::shared_ptr<MenuPath> menuPath;
    Value lineData = Value::object();            // the row the menu sits on
    FormTabTitle formTabTitle;
    std::shared_ptr<AppInstance> appInstance;
    std::shared_ptr<FormHeader> topLevelFormHeader;
    QPointer<QObject> context;
    FormAction action = FormAction::add;
};

// The values of a new row made from the row the menu sits on.
[[nodiscard]] Value newChildLine(const ChildActionRequest &request);
// Adds or copies a row (in memory), deletes the row's record (after "Confirm Action" for the
// fields of an entity definition, else through the delete dialog), or updates the stored entity
// definition. Every action first puts the tab into its loading state.
QCoro::Task<void> runChildAction(ChildActionRequest request);

} // namespace ChildFormEntries
