#pragma once

#include "core/document/form_tab_title.h"
#include "core/foundation/enums.h"
#include "core/foundation/form_action.h"
#include "core/foundation/value.h"
#include "core/net/request_address.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppInstance;
class EntityDefinition;
class FormHeader;
class MenuFormField;
class MenuPath;
class ShowFormCubit;

// What a host of a tab's lines hands to a line action (the single-record tab, the lines tab, the
// step form and the line cards all act through runLineAction).
struct LineActionRequest {
    std::shared_ptr<AppInstance> instance;
    std::shared_ptr<FormHeader> tabHeader;   // its formData "items" holds the line maps
    QPointer<QObject> context;              // dialogs, notices and the tab's display controller
    std::shared_ptr<FormHeader> lineHeader;  // the selected line's document
    FormTabTitle tabTitle;
    std::shared_ptr<MenuPath> menuPath;      // the form's menu path
    std::shared_ptr<FormHeader> topLevelFormHeader;
    FormAction action = FormAction::add;
    std::optional<Value> lineMap;            // the selected line's values
    std::optional<int> lineIndex;            // its place in the items and in formLines
    int deleteSettleMs = 1000;               // the pause after a delete is confirmed
};

// The line actions of a tab: add and duplicate in memory (the line is saved with the document),
// delete and update of the entity definition, each confirmed and carried out, and the redraw of
// the tab afterwards.
namespace LineActions {

// The sheet colours of an action's outcome on a line or a child-form row.
inline const QColor kNoticeGreen = QColor::fromRgb(0x4C, 0xAF, 0x50);
inline const QColor kNoticeRed = QColor::fromRgb(0xFF, 0x57, 0x22);
inline const QColor kNoticeGrey = QColor::fromRgb(0x60, 0x7D, 0x8B);

// Tells the outcome of a line or child-form action in a bottom sheet (nothing without a shell).
void notice(QObject *context, const QString &text, const QColor &color);

// Asks "Confirm Action" with the question. A refusal (or a closed dialog) is told as
// "<Action> action is cancelled" in a grey notice; answers whether the user confirmed.
QCoro::Task<bool> confirmedOrCancelled(QPointer<QObject> context, FormAction action, QString question);
// Tells a finished action: the common success text in green, else `failure` in red.
void noticeDone(QObject *context, bool done, const QString &failure);
// Updates the stored entity definition from the document's values and tells the outcome.
QCoro::Task<void> updateEntityDefinitionTold(QPointer<QObject> context, std::shared_ptr<FormHeader> document);

// The line maps of a tab: "items" of its form data, made an empty list (in object form data)
// when missing.
[[nodiscard]] Value &tabItems(FormHeader &tab);
// Takes a deleted line out of its tab: its map from "items" (at `index` when it stands there,
// else wherever an equal map is) and its document from the lines (`line` itself, else the one at
// `index`; given neither, the one holding an equal map).
void forgetLine(FormHeader &tab, const Value &lineMap, std::optional<int> index = std::nullopt,
                const std::shared_ptr<FormHeader> &line = nullptr);
// Ends the tab's loading state by showing its lines again; a failed redraw is only logged.
void showLinesAgain(ShowFormCubit *cubit);

// The tab's display controller: the one owned by the nearest ancestor of `context` that has one.
[[nodiscard]] ShowFormCubit *tabCubitOf(QObject *context);

// Carries out the action and redraws the tab. Add and duplicate without a line, its values or a
// tab definition with an entity path refuse with a notice and change nothing. Never throws for
// a failed delete: the outcome is told in a notice.
QCoro::Task<void> runLineAction(LineActionRequest request);

// The values of a new line made from the selected one (see the add and duplicate rules in the
// .cpp), with its marker entries set. Child links are not included.
[[nodiscard]] Value newLineValues(const FormHeader &lineHeader, const Value &lineMap, FormAction action,
                                  const std::shared_ptr<FormHeader> &topLevelFormHeader);

// The values of a new row of `definition` made from the selected row `lineMap`, field by field:
// a field the row lacks is empty (a foreign key looked up through `foreignKeyOf`); a field not
// copied, or on an add anything but a foreign key, is empty; a field with a formula takes its
// value for a duplicate (evaluated on `formulaDocument` under `topLevelFormHeader`); a foreign
// key without a value is looked up; anything else keeps the row's value. Lines and child rows
// differ only in how they look up a foreign key and which document a formula reads.
[[nodiscard]] Value rowValuesFromDefinition(const EntityDefinition &definition, const Value &lineMap, bool duplicate,
                                            const std::function<std::optional<Value>(const MenuFormField &)> &foreignKeyOf,
                                            const std::shared_ptr<FormHeader> &formulaDocument,
                                            const std::shared_ptr<FormHeader> &topLevelFormHeader);

// The value a foreign-key field takes from the open document: its own name, then its parent
// field's, then its source field's. Absent when none gives a value.
[[nodiscard]] std::optional<Value> foreignKeyValue(const MenuFormField &field, const FormHeader *source);
// What a document holds under one name: a field's text, a changed value, a stored value, the
// first line's value, in that order of preference.
[[nodiscard]] std::optional<Value> foreignKeyValueForAll(const QString &name, const FormHeader *source);

// Whether the tab lists the fields of an entity definition: known by the tab's key or its
// document's entity, never by the title shown.
[[nodiscard]] bool isEntityDefinitionTab(const FormTabTitle &tab, const FormHeader *tabHeader);

// The one address a line may be deleted at, whole: its last "self" link inside the line's
// service on the instance; for the OData kinds (SAP, Dynamics) the link the server wrote into the
// row ("__metadata"."uri", "@odata.editLink", "@odata.id") inside its service, else the key path
// a Dynamics line's document was given, else the row's keys on its entity ("Set(key)"). A link
// anywhere else, a collection, a parent or any other relation is never one. Absent when the line
// has none.
[[nodiscard]] std::optional<net::RequestAddress> deleteAddressOf(const Value &lineMap, const FormHeader &lineHeader,
                                                                const AppInstance *instance);

// The refusal of a line's delete when deleteAddressOf finds no address: it names the line.
[[nodiscard]] QString refusedWithoutAddress(const Value &lineMap, const FormHeader &lineHeader);

// Deletes a line's record on its back end at its own address, through the form service, which
// sends the entity tag the line was read with (a server that guards changes asks for it). Answers
// the server's text (empty when it sent none); throws what FormHeaderService's delete throws.
QCoro::Task<QString> deleteAtOwnAddress(std::shared_ptr<AppInstance> instance, std::shared_ptr<EntityDefinition> definition,
                                        Value lineMap, net::RequestAddress address);

// "Delete" is offered when a local (or undefined) line's menu path allows deleting, or when the
// line's definition does not forbid it.
[[nodiscard]] bool deleteEnabled(const FormHeader *lineHeader, const MenuPath *menuPath);

// What a delete ended with, told to the user in one notice.
struct DeleteOutcome {
    bool confirmed = false;
    bool success = false;
    QString message;
};
// Confirms, deletes the line's record (locally or on its back end), removes a deleted line from
// the tab's items and lines, and tells the outcome. A line added on the screen and never saved
// is only removed from memory.
QCoro::Task<DeleteOutcome> deleteLine(LineActionRequest request);

} // namespace LineActions
