#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/form_action.h"
#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppInstance;
class EntityDefinition;
class FormHeaderBloc;
class MenuPath;

// What a result screen hands to every row action: the result's entity and where it lives.
struct ResultRowSettings {
    std::shared_ptr<AppInstance> instance;
    std::shared_ptr<MenuPath> menuPath;
    std::shared_ptr<EntityDefinition> definition;
    bool isCloud = true;
    std::optional<SearchResultDisplayType> displayType;
    // Told the row of a record deleted from its menu, so that the screen drops it from its rows.
    std::function<void(const Value &row)> rowDeleted;
};

// The actions of result rows, the same for the list, tile and grid views. A choice first passes the
// rights of the menu path (a disabled entry cannot be reached any other way); a form is then
// prepared for the row and opened as a page, or answered to the caller to show beside the rows.
// Every sheet opened here closes on every path, and failures are shown, never swallowed.
namespace ResultRowActions {

inline const QString kDeleteCancelled = QStringLiteral("Delete action is cancelled");
inline const QString kNoKey = QStringLiteral("This row has no key to open its record by");
inline const QString kNoMenuForPath = QStringLiteral("Entity definition not found for this path ");
inline const QString kSyncCancelled = QStringLiteral("\"Synchronize the path with server REST APIs\" action is cancelled");
inline const QString kNoSyncSession =
    QStringLiteral("Login to the Oracle REST instance to synchronize the path with the server");

// A row menu's choice: the rights check, then by the kind of the result either the form road
// (openRow) or the own-ERP record by the row's key. Answers the prepared controller, or null.
QCoro::Task<std::shared_ptr<FormHeaderBloc>> choose(ResultRowSettings settings, QObject *context, FormAction action,
                                                    Value row, int index, bool navigate);

// The result screen's handler of a row action on the form road: confirmations for delete and the
// entity-definition actions, the controller's event for the others, and the form page unless
// `navigate` is false. `rowData` is the row (or, for a post, the selected rows).
QCoro::Task<std::shared_ptr<FormHeaderBloc>> openRow(ResultRowSettings settings, QObject *context,
                                                     std::optional<QString> path, FormAction action, int index,
                                                     Value rowData, bool navigate);

// The form controller of a row: a form service for the row's address, its document holding a copy
// of the row, the definition and the menu path, in its initial state.
[[nodiscard]] std::shared_ptr<FormHeaderBloc> formForRow(const ResultRowSettings &settings,
                                                         std::optional<QString> path, Value row);

// The own-ERP record of a row opened by its key (refused without one, or without the server
// setting). Answers whether a form opened.
QCoro::Task<bool> openOwnErpRecord(ResultRowSettings settings, QObject *context, std::optional<QString> key);

// A menu_path row: the search screen of the first stored menu path matching it.
QCoro::Task<void> navigateToMenu(QObject *context, Value row);
// A menu_path row sent to the Oracle-style REST instance after a confirmation; the notice says what
// the server answered.
QCoro::Task<void> syncWithServer(QObject *context, Value row);

} // namespace ResultRowActions
