/*
 * Builds the bar under a search result: a switch between list and table, the charts menu, and the
 * actions that save the query or export the rows. The bar holds no result itself. Its handlers
 * call the m_page callback at each press and work on the page it returns then, treating a missing
 * callback like a missing page. Outcomes are reported in a bottom sheet, while failed saves and
 * exports open a message dialog. A new view type is written to the shared settings and then passed
 * to the owner's callback.
 */
#include "ui/search/result_nav_bar.h"

#include "core/foundation/capital_words.h"
#include "core/foundation/task.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/saved_search_result.h"
#include "core/reports/chart_pages.h"
#include "core/reports/export_csv.h"
#include "core/search/result_bar_actions.h"
#include "core/search/result_export.h"
#include "core/search/search_result.h"
#include "core/search/search_title.h"
#include "core/session/settings_state.h"
#include "core/shell/dialog_service.h"
#include "core/shell/navigation_helpers.h"
#include "core/shell/shell_services.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace {

// Where a menu opens so that it ends on the top edge of the button it belongs to.
QPoint aboveOf(QWidget *button, const QMenu &menu)
{
    // With the button's top at screen height 700 and a menu 120 tall, the menu starts at 580. The
    // size hint is used because a menu that has not been shown yet has no final height.
    return button->mapToGlobal(QPoint(0, -menu.sizeHint().height()));
}

// The item is made without a parent; adding it to the bar's layout gives it one, and with that an
// owner.
QToolButton *navBarItem(const QString &name, const QString &label, const QString &icon, const QString &tooltip)
{
    auto *item = new QToolButton;
    item->setObjectName(name);
    item->setText(label);
    item->setToolTip(tooltip);
    item->setIcon(MaterialIcon::icon(icon, 22, KitStyle::headerText()));
    item->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    item->setAutoRaise(true);
    item->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 11px; padding: 0 6px; } "
                                       "QToolButton::menu-indicator { image: none; }")
                            .arg(KitStyle::headerText().name()));
    return item;
}

// A list of the entity types that offer charts. A missing definition or type counts as no, and so
// does a type not named here, so a new type gets no charts until it is added.
bool chartsAvailableFor(const std::shared_ptr<EntityDefinition> &definition)
{
    if (!definition || !definition->entityType)
        return false;
    switch (*definition->entityType) {
    case EntityType::sapHana:
    case EntityType::sapHanaCloud:
    case EntityType::sapHanaCloudSimilar:
    case EntityType::oracleCloud:
    case EntityType::oracleCloudSimilar:
    case EntityType::oracleEBS:
    case EntityType::msDynamics:
    case EntityType::msDynamicsBusiness:
    case EntityType::serviceNow:
    case EntityType::salesForce:
    case EntityType::quickBooks: return true;
    default: return false;
    }
}

} // namespace

// The page comes as a callback instead of a pointer, so the bar need not be built again when the
// result page changes.
SearchResultNavBar::SearchResultNavBar(SearchResultDisplayType current, PageSource page, std::shared_ptr<MenuPath> menuPath,
                                       DisplayTypeChange onDisplayTypeChange, QWidget *parent)
    : QWidget(parent), m_current(current), m_page(std::move(page)), m_menuPath(std::move(menuPath)),
      m_onChange(std::move(onDisplayTypeChange))
{
    setObjectName(QStringLiteral("searchResultNavBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(2);
    // Text, tooltip and icon are provisional here; refreshSwitch at the end of the constructor
    // sets them from m_current.
    m_switch = navBarItem(QStringLiteral("navBarViewSwitch"), QString(), QStringLiteral("view_agenda"), QString());
    connect(m_switch, &QToolButton::clicked, this, &SearchResultNavBar::switchView);
    m_charts = navBarItem(QStringLiteral("navBarCharts"), QStringLiteral("Charts"), QStringLiteral("show_chart"),
                          QStringLiteral("View all available charts"));
    connect(m_charts, &QToolButton::clicked, this, &SearchResultNavBar::showCharts);
    auto *actions = navBarItem(QStringLiteral("navBarActions"), QStringLiteral("Actions"), QStringLiteral("more_horiz"),
                               QStringLiteral("Save or download the results"));
    auto *menu = new QMenu(actions);
    menu->setObjectName(QStringLiteral("navBarActionEntries"));
    const QColor iconColor(0x37, 0x47, 0x4F);
    connect(menu->addAction(MaterialIcon::icon(QStringLiteral("save"), 18, iconColor), QStringLiteral("Save Result")),
            &QAction::triggered, this, &SearchResultNavBar::saveResult);
    connect(menu->addAction(MaterialIcon::icon(QStringLiteral("download"), 18, iconColor), QStringLiteral("Download")),
            &QAction::triggered, this, &SearchResultNavBar::download);
    // The bar stands at the foot of the window: its menus open upwards, inside the window.
    connect(actions, &QToolButton::clicked, menu, [menu, actions] { menu->popup(aboveOf(actions, *menu)); });
    layout->addWidget(m_switch);
    layout->addWidget(m_charts);
    layout->addWidget(actions);
    layout->addStretch(1);
    refreshSwitch();
}

// The button names the view it leads to, not the one shown: in LIST it reads "Table", in TABLE or
// another type it reads "List". Its test must agree with the one in switchView, or the label would
// promise the wrong view.
void SearchResultNavBar::refreshSwitch()
{
    const bool toList = m_current != SearchResultDisplayType::LIST;
    m_switch->setText(toList ? QStringLiteral("List") : QStringLiteral("Table"));
    m_switch->setToolTip(toList ? QStringLiteral("View Results In List") : QStringLiteral("View Results In Table"));
    m_switch->setIcon(MaterialIcon::icon(toList ? QStringLiteral("view_agenda") : QStringLiteral("view_comfy"), 22,
                                                 KitStyle::headerText()));
}

// LIST goes to TABLE, and every other type goes to LIST, so a third type is left on the first
// press and not reached again from here.
void SearchResultNavBar::switchView()
{
    m_current = m_current == SearchResultDisplayType::LIST ? SearchResultDisplayType::TABLE : SearchResultDisplayType::LIST;
    // Stored before the callback runs, so code called from there already reads the new type from
    // the settings.
    SettingsState::instance().searchResultDisplayType = m_current;
    refreshSwitch();
    if (m_onChange)
        m_onChange(m_current);
}

void SearchResultNavBar::showCharts()
{
    const std::shared_ptr<SearchResult> page = m_page ? m_page() : nullptr;
    const auto definition = page ? page->definition() : nullptr;
    // This also catches a missing page, whose definition is null here. The code below may
    // therefore dereference the definition without another test.
    if (!chartsAvailableFor(definition)) {
        GlobalStates::showBottomSheet(this, QStringLiteral("Action is not available for local entities"));
        return;
    }
    const std::vector<Value> charts = ResultBarActions::chartsFor(definition->entityPath.value_or(QString()));
    if (charts.empty()) {
        GlobalStates::showBottomSheet(this, QStringLiteral("No chart is found for ") + searchTitleOf(*definition));
        return;
    }
    QMenu menu(this);
    // Each entry carries its position in the charts vector. The text could not identify a chart,
    // as it is recapitalised and cut to 30 characters, so two charts may look the same.
    for (std::size_t i = 0; i < charts.size(); ++i) {
        QString name = foundation::getCapitalWords(value::toQString(charts[i].value("chart_name", Value(""))));
        menu.addAction(MaterialIcon::icon(QStringLiteral("insert_chart"), 18, QColor(0x37, 0x47, 0x4F)), name.left(30))
            ->setData(qulonglong(i));
    }
    // exec waits until the menu closes and returns null when it is dismissed. The chosen action
    // belongs to the local menu, so its index is read before the menu goes out of scope.
    if (QAction *chosen = menu.exec(aboveOf(m_charts, menu)))
        openChart(charts[std::size_t(chosen->data().toULongLong())]);
}

// Asks for the page again, so the chart gets the rows that are current at the moment of the
// choice. Without a navigation service nothing opens.
void SearchResultNavBar::openChart(const Value &chartRow)
{
    // The chart of the page's own rows, as a page: nothing is fetched again.
    const std::shared_ptr<SearchResult> page = m_page ? m_page() : nullptr;
    // Starts as an empty array, so a page without rows still hands over a list and not a null
    // value.
    Value items = Value::array();
    if (page && page->items)
        for (const Value &row : *page->items)
            items.push_back(row);
    if (ShellNavigation *navigation = ShellServices::navigation())
        navigation->push(this, {.page = ChartPages::genericChart,
                                .title = value::toQString(chartRow.value("chart_name", Value(""))),
                                .data = Value{{"chartHeader", chartRow}, {"items", std::move(items)}}});
}

// Stores a query built from the menu path and the page, stamped with the current time. Without a
// page the press does nothing.
void SearchResultNavBar::saveResult()
{
    const std::shared_ptr<SearchResult> page = m_page ? m_page() : nullptr;
    if (!page)
        return;
    const SavedSearchResult query = ResultBarActions::savedQueryFor(m_menuPath.get(), *page, QDateTime::currentDateTime());
    const ResultBarActions::Stored stored = ResultBarActions::storeSavedQuery(query);
    // No id means that storing failed and the error text explains why. The dialog is a task, and
    // this plain slot cannot await it, so it is detached and the method returns at once.
    if (!stored.id) {
        task::detach(DialogServices::dialogs().showDialogMessage(this, stored.error, QStringLiteral("Action Message")));
        return;
    }
    GlobalStates::showBottomSheet(this, ResultBarActions::savedQueryNotice(query.savedResultName.value_or(QString())));
}

// Writes the current page's rows to a file in the export folder. Only the rows of this page are
// passed on; no further page is fetched.
void SearchResultNavBar::download()
{
    const std::shared_ptr<SearchResult> page = m_page ? m_page() : nullptr;
    if (!page)
        return;
    // The menu path's address wins, then the entity path of the page's definition, and an empty
    // string is used if neither is there. A menu path without an address therefore still falls
    // back to the definition.
    const QString path = m_menuPath && m_menuPath->pathUrl ? *m_menuPath->pathUrl
                         : page->definition() ? page->definition()->entityPath.value_or(QString())
                                                  : QString();
    // A page without rows is exported too: its file says "No data found".
    const ExportCsv::Written written =
        ExportCsv::writeResultPage(page->items ? *page->items : std::vector<Value>{}, path, ResultExport::exportFolder(),
                                   QDateTime::currentMSecsSinceEpoch(), ResultExport::formulaGuard());
    // The writer reports failure by leaving the path empty, so the path must be tested before it
    // is used in the notice below.
    if (!written.path) {
        task::detach(DialogServices::dialogs().showDialogMessage(this, QStringLiteral("Data is not exported: ") + written.error,
                                                                 QStringLiteral("Action Message")));
        return;
    }
    GlobalStates::showBottomSheet(this, QStringLiteral("Data is exported to file ") + *written.path);
}
