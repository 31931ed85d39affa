#pragma once

#include "core/foundation/enums.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class AppInstance;
class EntityDefinition;
class MenuPath;

// What one tap on a menu element hands to the dispatcher: the tapped values and the element's own
// menu path, definition and instance.
struct MenuTapRequest {
    QPointer<QObject> context;
    std::optional<QString> uriPath;
    std::optional<QString> module;
    std::optional<EntityType> entityType;
    std::optional<bool> isCloud;
    std::shared_ptr<EntityDefinition> entityDefinition;
    std::shared_ptr<MenuPath> menuPath;
    std::optional<ButtonActionType> buttonActionType;
    // The element's own.
    std::shared_ptr<MenuPath> elementMenuPath;
    std::shared_ptr<EntityDefinition> elementDefinition;
    std::shared_ptr<AppInstance> appInstance;
};

// What a tap opened.
enum class MenuTapOutcome {
    ignored,         // the element's previous tap was still running
    chart,           // a sample chart page
    scan,            // the barcode scanner
    invalidMenuPath, // no usable definition: the "Invalid menu path" dialog
    refused,         // the role check refused the entity: its message in a bottom sheet
    popup,           // a single record of a "DATA" path in a dialog
    newForm,         // a new record form page
    searchDialog,    // the search form in a dialog (screens wider than 600)
    searchPage,      // the search form as a page
};

// The one road from a menu tap to a screen. One dispatcher per menu element: a tap while the
// element's previous dispatch still runs is ignored, so a double tap opens one screen.
class MenuTapDispatcher {
public:
    MenuTapDispatcher();

    // Completes when the opened screen has been started (the dialog and pop-up forms when closed).
    QCoro::Task<MenuTapOutcome> menuOnTapAction(MenuTapRequest request);
    [[nodiscard]] bool isRunning() const { return *m_running; }

    // The page of the sample charts and its title for a chart key.
    [[nodiscard]] static QString sampleChartTitle(const QString &chartKey);

private:
    static QCoro::Task<MenuTapOutcome> dispatch(MenuTapRequest request);
    std::shared_ptr<bool> m_running;
};

namespace DashboardPages {
inline const QString sampleChart = QStringLiteral("SampleChartScreen");
inline const QString barcodeScan = QStringLiteral("BarcodeScan");
inline const QString moduleDashboard = QStringLiteral("ModuleDashboard");
inline const QString savedSearchResult = QStringLiteral("SavedSearchResultScreen");
inline const QString tabScreen = QStringLiteral("TabScreen");
inline const QString quickSearch = QStringLiteral("QuickSearch");
} // namespace DashboardPages

inline const QString kInvalidMenuPathTitle = QStringLiteral("Invalid menu path");
inline const QString kInvalidMenuPathMessage = QStringLiteral("Screen is not available.Menu path is not correctly configured2.");
