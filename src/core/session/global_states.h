#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/session/color_schemes.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <utility>

class AppInstance;
class ChangeNotifiers;
class EntityDefinition;
class FormHeader;
class FormTabTitle;
class ListOfValue;
class MenuPath;
class NavigationGroup;
class OAuthClient;
class PrintTemplate;
class SearchResult;
class TextController;
class UserSession;
class ZandoroApplication;

// The one place for state shared between screens, services and connectors for the whole run.
// Used on the UI thread only. Nothing here is persisted: settings are copied in from the
// preferences store at start, everything else starts empty. A restart of the window keeps it all;
// only reset() (tests) or a new process starts afresh.
//
// Records owned by other parts of the core are held through shared_ptr so this header compiles
// without their definitions. Widgets are held as QPointer<QObject>: the core never sees widget
// types, and a destroyed page leaves a null pointer instead of a dangling one.
namespace GlobalStates {

// The logged-in session of one back-end kind.
struct ActiveSession {
    QString username;
    QString password; // in memory only; never logged or stored
    std::shared_ptr<AppInstance> instance;
};

// Empty holder kept per loaded document key; only ever grows.
struct EntityScreen {};

struct State {
    State();
    ~State();
    State(const State &) = delete;
    State &operator=(const State &) = delete;

    // Handles, settings copies and display settings
    std::shared_ptr<QSettings> prefs;
    std::optional<QString> selectedColorSchemeName = ColorSchemes::defaultSchemeName;
    std::optional<ColorScheme> selectedColorSchemeValue; // read through selectedColorScheme()
    QColor primaryColor = QColor::fromRgba(0xFF0D3B53);
    bool useMultiColorTheme = false;
    bool showBackGroundImage = false;
    bool showExpansionTileForMenus = false;
    bool showOnlyDefinedTabsForOracle = false;
    bool showOnlyDefinedTabsForEbs = false;
    bool dataSyncStatus = false;
    int perPage = 10;
    std::unique_ptr<TextController> perPageController; // text "10" at start
    SearchResultDisplayType searchResultDisplayType = SearchResultDisplayType::LIST;
    int noOfElementsOnTitle = 3;
    int posTerminalId = 0; // 0: no terminal chosen
    std::optional<QString> javaScriptUrl;
    std::optional<QString> defaultMainDashboard;
    std::optional<QString> defaultEmployeeName;
    std::optional<QString> defaultEmployeeId;
    std::optional<QString> d365bcCompanyName;
    std::optional<QString> d365bcCompanyId;
    std::optional<bool> isDatabaseUpToDate;

    // Fixed values and shared constants
    QString pontumVersion = QStringLiteral("0.1.0");
    int maximumSearchResult = 500;
    QString quickBookDefaultCompany = QStringLiteral("4620816365257778210");
    QString pageUrl = QStringLiteral("search");
    QStringList allowedPathsForAllUsers{QStringLiteral("QvSecUser(id={{id}})"), QStringLiteral("QvSecUser/{{id}}")};
    QRegularExpression camelCaseWords{QStringLiteral("(?:[A-Z]+|^)[a-z]*")};
    std::optional<double> inputFieldHeightValue; // read through inputFieldHeight()
    std::shared_ptr<AppInstance> defaultLocalInstanceValue; // read through defaultLocalInstance()

    // Instances, sessions and login headers
    std::optional<QList<std::shared_ptr<AppInstance>>> loadedAppInstanceList;
    std::optional<QList<std::shared_ptr<ZandoroApplication>>> allAplications;
    QList<std::shared_ptr<AppInstance>> activeSessions;
    std::map<std::optional<EntityType>, ActiveSession> activeSessionsMap;
    QMap<QString, std::shared_ptr<UserSession>> userSessionMap;
    std::map<std::optional<qint64>, std::shared_ptr<OAuthClient>> oAuthValues;
    // JWT by instance id: instance codes are not unique, ids are.
    std::map<std::optional<qint64>, std::optional<QString>> jwsToken;
    QMap<QString, QString> oracleCloudLoginMapData;
    QMap<QString, std::optional<QString>> sapCloudLoginMapData;
    std::optional<QString> currentCSRFToken;
    std::optional<QString> cloudAppUserName;
    std::optional<QString> cloudAppPassWord;
    std::optional<QString> userName;
    std::map<std::optional<QString>, Value> userDetailsFormServer;
    Value roleDetailsForOracleCloudSimilar = Value::object();
    Value roleAccessForOracleCloudSimilar = Value::object();
    std::optional<bool> zandoroDisableClientSecurity;

    // Caches and loaded lists
    QMap<QString, std::shared_ptr<FormHeader>> formHeaderMap;
    QMap<QString, std::shared_ptr<FormHeader>> allActiveOpenForms;
    Value changedFormData = Value::object();
    Value formData = Value::object();
    QMap<QString, std::shared_ptr<EntityDefinition>> entityDefinitionMap;
    std::map<std::optional<qint64>, std::shared_ptr<EntityDefinition>> cachedEntityDefinition;
    std::map<std::optional<QString>, std::shared_ptr<MenuPath>> cachedMenuPaths;
    QMap<QString, QPointer<QObject>> cachedWidget;
    QMap<QString, std::shared_ptr<SearchResult>> searchResultMap;
    QMap<QString, Value> genericDataCacheWithUrl;
    std::map<std::optional<qint64>, Value> cachedMessageData;
    QMap<QString, QMap<QString, QList<std::shared_ptr<MenuPath>>>> groupedMenusForModules;
    QList<std::shared_ptr<NavigationGroup>> allNavGroups;
    std::optional<QList<std::shared_ptr<PrintTemplate>>> printTemplatesCache;
    QList<std::shared_ptr<ListOfValue>> lovList;
    QStringList lovFieldNames;
    QMap<QString, Value> lovMapValues;
    QStringList lovValueElements;
    QStringList inventoryTransactionTypes;
    std::optional<QStringList> ebsInventoryTransactionTypes;
    Value savedSearchResultList = Value::array();
    QMap<QString, std::shared_ptr<TextController>> textEditingControllers;

    // Screen and form working state
    std::optional<QString> docTitle;
    QList<std::shared_ptr<FormTabTitle>> currentFormTabTitles;
    QList<std::optional<int>> formLinesOnceExpanded;
    FormRefreshStatus isFormRefreshed = FormRefreshStatus::inactive;
    bool isNewForm = false;
    bool showProgress = false;
    int showProgressIndex = 99999; // matches no navigation element
    bool showSearchList = false;
    bool showGoToButton = false;
    std::optional<int> expnadedListIndex;
    std::optional<int> currentPage;
    QMap<QString, QPointer<QObject>> openEntityForms; // key: pinned-window count, "_", form name
    QList<std::pair<QString, QPointer<QObject>>> mainTabs; // tab name -> page, in tab order
    std::optional<QString> module;
    Value sessionLog = Value::object(); // key text -> message, insertion order kept
    QList<qint64> qvUniqueIds;
    std::optional<qint64> lastUniqueId; // survives the emptying of qvUniqueIds
    QMap<QString, std::shared_ptr<EntityScreen>> entityScreens;

    // The four change notifiers that screens listen to.
    std::unique_ptr<ChangeNotifiers> notifiers;
};

// The process-wide state, made on first use.
[[nodiscard]] State &state();
// Starts every field afresh, as a new process would. Tests only; the notifier object is kept
// (its values go back to their start values) so connections made before stay valid.
void reset();

[[nodiscard]] ChangeNotifiers &notifiers();

// The colour map of the selected scheme; made on first read from selectedColorSchemeName, falling
// back to DarkBlue for an unknown name.
[[nodiscard]] const ColorScheme &selectedColorScheme();
void setSelectedColorScheme(ColorScheme scheme);
// A colour of the selected scheme, or fallback when the scheme lacks the key.
[[nodiscard]] QColor schemeColor(const QString &key, QColor fallback = {});

// Height of single-line input fields: 2.6 times the base font size, fixed at first read.
[[nodiscard]] double inputFieldHeight();

// The page-size field of the search form.
[[nodiscard]] TextController &perPageController();

// The holder kept for key, made on first use.
std::shared_ptr<EntityScreen> getEntityScreen(const QString &key);

// A new id, counting up by one from the microsecond time stamp of the first call. Never answers a
// value at or below one already handed out in this run, even after the remembered list is emptied.
qint64 getNextUniqueId(std::optional<qint64> startingUniqueId = std::nullopt);

// Empties the document and data caches (at the start of every instance login).
void clearAllCaches();

// Page size for searches: the page-size field when it holds a number, else perPage.
[[nodiscard]] int getPerPage();

// The instance used for local entities (id 999, code "local", name "Local", basic authorisation,
// kind local), made on first use.
[[nodiscard]] std::shared_ptr<AppInstance> defaultLocalInstance();

// The instance of an active session: with an instance code (and any session active) the active
// instance of that code or none, whatever the kind; otherwise the instance stored for the kind.
[[nodiscard]] std::shared_ptr<AppInstance> getAppInstance(std::optional<EntityType> entityType,
                                                          const std::optional<QString> &instanceCode = std::nullopt);

// Sets docTitle from a definition: its name (else its path) in capital words; for the SAP kinds
// only the part after the last "/" and without its first "A ".
void setDocTitle(const EntityDefinition &definition);

// Puts a tab of the application frame, replacing a tab of the same name in place.
void setMainTab(const QString &name, QObject *page);

} // namespace GlobalStates
