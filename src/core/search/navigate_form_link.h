#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/shell/shell_services.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class AppInstance;
class EntityDefinition;
class FormHeaderBloc;
class MenuPath;

// The one road on which entity forms open: a form service for the path, its document given the row
// data, definition, menu path and name, a form controller in its initial state with exactly one
// event (create or fetch), and the entity form screen over that controller, as a page or in a
// dialog. Menus, dashboards, tab pages, message tiles, charts and the dock open their forms here.
class NavigateFormLink {
public:
    // The address the form loads from; absent or the text "null" is resolved from the sessions.
    std::optional<QString> pathUrl;
    std::shared_ptr<EntityDefinition> entityDefinition; // required
    QPointer<QObject> context;
    // The row or the prefilled values; becomes the document's formData itself (not a copy).
    std::shared_ptr<Value> data;
    std::shared_ptr<MenuPath> menuPath;
    std::shared_ptr<AppInstance> appInstance;
    std::optional<FormViewMode> formViewMode;         // absent: update (the record is fetched)
    std::optional<bool> formScreenFlag;               // absent: false
    std::optional<bool> loadFromLocalDb;              // absent: the document keeps its default
    std::optional<SearchResultDisplayType> searchResultDisplayType;

    // Pushes the form page. Answers the controller, or null when nothing opened: no address ("Invalid
    // path configuration. Contact your admin" in a bottom sheet) or access refused (its message in a
    // bottom sheet). Throws std::invalid_argument without an entity definition.
    std::shared_ptr<FormHeaderBloc> navigate();
    // The same in a dialog titled by the document's name ("Form" without one); completes when the
    // dialog closes, or at once when nothing opened.
    QCoro::Task<void> showInPopup();
    // The entity's address on the active session of its kind with the user placeholders filled from
    // the login details ("{{userId}}" from "userId", "{{id}}" from "id"). Absent for a user-details
    // path without a placeholder, and when no session of the kind gives an address.
    [[nodiscard]] std::optional<QString> getPathUrl() const;

    // The client-side role check every opening makes (advisory; the back end decides): an
    // Oracle-style REST entity opens only when its path name (up to the first "/") is open to every
    // user or listed in the role access of the login, unless client security is switched off. Other
    // kinds always pass. Answers the refusal text, or absent when the entity may open.
    [[nodiscard]] static std::optional<QString> accessRefusal(const EntityDefinition &definition);

private:
    // Resolves the address, checks access and builds the controller with its one event; null when
    // nothing may open (the user was told why).
    std::shared_ptr<FormHeaderBloc> prepare();
};

inline const QString kInvalidPathMessage = QStringLiteral("Invalid path configuration. Contact your admin");

// The form links every screen uses (ShellServices::formLinks): each request opens through
// NavigateFormLink in fetch mode, its pass-through value becoming the screen's flag when it is a
// boolean.
class NavigateFormLinks : public FormLinkNavigation {
public:
    void navigate(QObject *context, const FormLinkRequest &request) override;
};
