#pragma once

#include "core/foundation/value.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppInstance;
class QWidget;
class FormHeader;
class EntityDefinition;
class MenuPath;
class UserDashboard;

// What the core asks of the window: pages to open and notices to show. The UI implements these
// interfaces and installs them at start; tests install fakes. A `context` is the widget (or any
// object below it) on whose behalf the call is made: push works on the navigator that holds it,
// replace-all on the root navigator, notices on the page that holds it.

// A page to open, by its registered name and the few things pages are made with.
struct PageRequest {
    QString page;
    std::optional<QString> title;
    std::optional<QString> path;
    std::shared_ptr<AppInstance> instance;
    std::shared_ptr<MenuPath> menuPath;
    std::shared_ptr<EntityDefinition> entityDefinition;
    std::shared_ptr<UserDashboard> userDashboard;
    Value data = Value::object();
    // The open document a page works on (the business test screen's case).
    std::shared_ptr<FormHeader> formHeader;
    // Makes the page itself, over objects a name cannot carry (a search's result page, a prepared
    // form controller); the name then only labels the request. Absent: the page registered under
    // the name.
    std::function<QWidget *()> make;
};

class ShellNavigation {
public:
    virtual ~ShellNavigation() = default;
    // Adds the page on top of the navigator that holds the context.
    virtual void push(QObject *context, const PageRequest &request) = 0;
    // Clears the root navigator and shows only the page.
    virtual void replaceAll(QObject *context, const PageRequest &request) = 0;
};

// An entity form to open for a path: in fetch mode, or in create mode when the link says so.
struct FormLinkRequest {
    std::optional<QString> path;
    std::shared_ptr<EntityDefinition> entityDefinition;
    std::optional<Value> formData;
    std::shared_ptr<MenuPath> menuPath;
    std::shared_ptr<AppInstance> instance;
    Value passThrough; // handed unchanged to the form screen that opens
};

// Opens entity forms the one way every screen does (the search engine implements it).
class FormLinkNavigation {
public:
    virtual ~FormLinkNavigation() = default;
    virtual void navigate(QObject *context, const FormLinkRequest &request) = 0;
};

struct SheetRequest {
    QString text;
    QColor color;
    bool hideCloseButton = false;
    bool showLoading = false;
    bool modal = false;
};

class ShellNotices {
public:
    virtual ~ShellNotices() = default;
    virtual void showSheet(QObject *context, const SheetRequest &request) = 0;
    // durationMs absent: the toolkit's default duration.
    virtual void showSnackBar(QObject *context, const QString &text, const QColor &color,
                              std::optional<int> durationMs) = 0;
};

namespace ShellServices {

// Installs the implementations (not owned; they must outlive their use or be uninstalled by
// passing null). Answers the previous one.
ShellNavigation *setNavigation(ShellNavigation *navigation);
ShellNotices *setNotices(ShellNotices *notices);
FormLinkNavigation *setFormLinks(FormLinkNavigation *links);
[[nodiscard]] FormLinkNavigation *formLinks();
[[nodiscard]] ShellNavigation *navigation();
[[nodiscard]] ShellNotices *notices();

} // namespace ShellServices

// Page names the navigation helpers open; screens register under these names.
namespace PageNames {
inline const QString homePage = QStringLiteral("HomePage");
inline const QString applicationList = QStringLiteral("ApplicationListScreen");
inline const QString applicationTab = QStringLiteral("ApplicationTab");
inline const QString entitySearch = QStringLiteral("EntitySearchScreen");
inline const QString appConfig = QStringLiteral("AppConfig");
inline const QString posScreen = QStringLiteral("PosScreen");
inline const QString sessionLog = QStringLiteral("SessionLogScreen");
inline const QString openInBrowser = QStringLiteral("OpenInBrowser");
inline const QString mainDashboard = QStringLiteral("MainDashboardScreen");
inline const QString userDashboard = QStringLiteral("UserDashboardScreen");
inline const QString defaultDashboardOracle = QStringLiteral("DefaultDashboardOracle");
inline const QString defaultDashboardSap = QStringLiteral("DefaultDashboardSAP");
inline const QString defaultDashboardEbs = QStringLiteral("DefaultDashboardEbs");
inline const QString defaultDashboardErp = QStringLiteral("DefaultDashboardErp");
// The lists and admin screens the side drawer opens.
inline const QString dashboardList = QStringLiteral("DashboardListScreen");
inline const QString bizTestScreen = QStringLiteral("BizTestScreen");
inline const QString userFavourites = QStringLiteral("UserFavouriteScreen");
inline const QString chartList = QStringLiteral("ChartListScreen");
inline const QString reportList = QStringLiteral("ReportListScreen");
inline const QString tabList = QStringLiteral("TabListScreen");
inline const QString savedQueryList = QStringLiteral("SavedQueryListScreen");
inline const QString appDefaultList = QStringLiteral("AddDefaultListScreen");
inline const QString customizationList = QStringLiteral("CustomizationListScreen");
// The administrator's actions (the catalogue, or one form action's inputs).
inline const QString appActions = QStringLiteral("AppActionsScreen");
} // namespace PageNames
