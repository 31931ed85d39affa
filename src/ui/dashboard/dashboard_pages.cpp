/*
 * Builds the dashboard pages and the tab page and registers them under their page names. A builder
 * takes a PageRequest, looks up the groups or tabs to show, and returns a title bar over a tab
 * area, or a card when there is nothing to show. The tab area comes from a lambda that is given a
 * width, so the chosen tab is kept outside it in a shared integer. A TabScreen loads its contents
 * once, in its constructor, sorts their views into display areas, and later only adjusts the
 * widths of those areas when its viewport is resized.
 */
#include "ui/dashboard/dashboard_pages.h"

#include "core/foundation/service_slot.h"
#include "ui/charts/chart_from_header.h"

#include "core/dashboard/dashboard_choice.h"
#include "core/dashboard/dashboard_icons.h"
#include "core/dashboard/menu_tap.h"
#include "core/dashboard/module_groups.h"
#include "core/dashboard/user_dashboards.h"
#include "core/foundation/enum_text.h"
#include "core/login/dashboard_opening.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/dashboard_tab.h"
#include "core/metadata/module_group.h"
#include "core/metadata/tab_header.h"
#include "core/foundation/task.h"
#include "core/session/session_state.h"
#include "core/shell/device_details.h"
#include "core/shell/navigation_helpers.h"
#include "core/shell/shell_services.h"
#include "ui/dashboard/home_frame.h"
#include "ui/dashboard/home_tabs.h"
#include "ui/dashboard/message_tiles.h"
#include "ui/dashboard/module_dashboard.h"
#include "ui/dashboard/module_lists.h"
#include "ui/dashboard/saved_query_screen.h"
#include "ui/dashboard/title_icons.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/small_widgets.h"
#include "ui/kit/wrap_layout.h"
#include "ui/dashboard/primary_navigation_element.h"
#include "ui/shell/navigator.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The common fallback of the three dashboard builders below, used when the lookup gives no groups,
// tabs or specification.
QWidget *dashboardNoModulesCard()
{
    auto *card = new FullPageCard({.message = UserDashboardService::kNoModulesFound,
                                   .icon = QStringLiteral("error_outline"),
                                   .color = QColor(0x60, 0x7D, 0x8B),
                                   .withoutBackground = true});
    card->setObjectName(QStringLiteral("noModulesFound"));
    return card;
}

// The bottom bar of the constant-button dashboards: "Home" and "Favourites".
QWidget *constantBottomNavigationBar(std::shared_ptr<int> selected)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("constantBottomNavigationBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#constantBottomNavigationBar { background: white; border-top: 1px solid #DDD; }"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 4, 0, 4);
    auto *group = new QButtonGroup(bar);
    const QList<std::pair<QString, QString>> items{{QStringLiteral("Home"), QStringLiteral("home")},
                                                   {QStringLiteral("Favourites"), QStringLiteral("favorite")}};
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("bottomItem_") + items[i].first);
        button->setCheckable(true);
        // Checked before the group becomes exclusive, from the index passed in; with 0 the bar
        // starts on "Home".
        button->setChecked(i == *selected);
        button->setText(items[i].first);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(MaterialIcon::icon(items[i].second, 22, QColor(0x60, 0x7D, 0x8B)));
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; color: #607D8B; }"
                                             " QToolButton:checked { color: %1; font-weight: 600; }")
                                  .arg(KitStyle::rgba(KitStyle::headerBg())));
        // The loop index becomes the button's id, which the click handler reads back: 0 is "Home",
        // 1 is "Favourites". Reordering the items means changing that handler too.
        group->addButton(button, i);
        row->addWidget(button, 1);
    }
    group->setExclusive(true);
    // idClicked reports clicks by the user, so the initial setChecked pushes no page. A click on
    // the entry already checked does count and pushes its page again. The connection ends with
    // bar, its context object, and the shared index lives as long as the handler.
    QObject::connect(group, &QButtonGroup::idClicked, bar, [bar, selected](int id) {
        *selected = id;
        // Without a navigation service the click changes just the checked button and the stored
        // index.
        if (auto *navigation = ShellServices::navigation())
            navigation->push(bar, {.page = id == 0 ? PageNames::homePage : PageNames::userFavourites});
    });
    return bar;
}

} // namespace

namespace DashboardScreens {

// The kind derived from the instance decides which module groups become tabs, one tab per group.
// The instance may be null: the list is then built without an entity type.
QWidget *erpDashboard(const PageRequest &request)
{
    const std::shared_ptr<AppInstance> instance = request.instance;
    const EntityType kind = ModuleGroups::dashboardKind(instance);
    const std::vector<ModuleGroup> groups = ModuleGroups::moduleGroupsFor(kind);
    if (groups.empty())
        return HomeFrame::page(PageNames::defaultDashboardErp, HomeFrame::titleBar(QStringLiteral("ZanDoro Pontum")),
                               dashboardNoModulesCard(), false);
    AppBar *bar = HomeFrame::titleBar(HomeFrame::titleFor(instance));
    bar->addAction(new QuickSearchIcon(instance));
    bar->addAction(new NotificationIcon);
    // Kept outside the lambda because the tabs are created anew on every run of it. With tab 2
    // chosen, a later run for another width reads 2 here and opens there again.
    auto selected = std::make_shared<int>(0);
    // Captured by value: the area keeps the lambda after this function has returned, when
    // references to groups or instance would dangle.
    auto *area = new ResponsiveArea([instance, groups, selected](double width) -> QWidget * {
        auto *tabs = new HomeTabs(width);
        for (const ModuleGroup &group : groups) {
            auto *page = new DashboardNavigationList(
                {.entityType = instance ? instance->type : std::nullopt,
                 .appInstance = instance,
                 .moduleGroupType = ModuleGroupIntegrator::getModuleGroupTypeFromString(group.moduleGroupType)},
                width);
            // A group without an icon falls back to "not_interested", and one without a type gets
            // an empty caption, so neither loses its tab.
            tabs->addHomeTab(page, DashboardIcons::iconOr(group.icon, QStringLiteral("not_interested")),
                             group.moduleGroupType.value_or(QString()));
        }
        // The order matters. A QTabWidget makes its first tab current as it is added and signals
        // that, so a connection made before the tabs were filled would write 0 over the remembered
        // index.
        tabs->setCurrentIndex(*selected);
        QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [selected](int index) { *selected = index; });
        return tabs;
    });
    return HomeFrame::page(PageNames::defaultDashboardErp, bar, area, true);
}

// One builder serves several page names and tells them apart by request.page, which selects the
// specification. A name without one gets the bare card, with no frame or title bar around it.
QWidget *constantDashboard(const PageRequest &request)
{
    const std::optional<ModuleGroups::ConstantDashboard> spec = ModuleGroups::constantDashboard(request.page);
    if (!spec)
        return dashboardNoModulesCard();
    // When the specification does not keep the instance, the search icon and the action lists
    // below get null, even if the request carried an instance.
    const std::shared_ptr<AppInstance> instance = spec->keepsInstance ? request.instance : nullptr;
    AppBar *bar = HomeFrame::titleBar(QStringLiteral("ZanDoro Pontum"));
    bar->addAction(new QuickSearchIcon(instance));
    auto selectedTab = std::make_shared<int>(0);
    auto *area = new ResponsiveArea([spec, instance, selectedTab](double width) -> QWidget * {
        auto *tabs = new HomeTabs(width);
        const QStringList &captions = ModuleGroups::constantTabCaptions();
        const QStringList &icons = ModuleGroups::constantTabIcons();
        // Captions and icons are matched to the tabs by position, so both lists need at least as
        // many entries as the specification has tabs.
        for (int i = 0; i < spec->tabs.size(); ++i)
            tabs->addHomeTab(new DashboardActionList(spec->tabs[i], spec->moduleKind, instance), icons[i], captions[i]);
        tabs->setCurrentIndex(*selectedTab);
        // Connected after the index is restored, as in erpDashboard, so filling the tabs cannot
        // reset it.
        QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [selectedTab](int index) { *selectedTab = index; });
        return tabs;
    });
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The stretch of 1 gives the tab area the spare height and leaves the bottom bar at its own
    // height.
    column->addWidget(area, 1);
    column->addWidget(constantBottomNavigationBar(std::make_shared<int>(0)));
    // Framed under the requested name, since the pages that share this builder must stay
    // distinguishable.
    return HomeFrame::page(request.page, bar, body, false);
}

QWidget *userDashboard(const PageRequest &request)
{
    const std::shared_ptr<UserDashboard> dashboard = request.userDashboard;
    // A request without a user dashboard is treated like a dashboard without tabs: both lead to
    // the card.
    const std::vector<TabHeader> headers = dashboard ? UserDashboardService::tabHeaders(*dashboard) : std::vector<TabHeader>{};
    if (headers.empty())
        return HomeFrame::page(PageNames::userDashboard, HomeFrame::titleBar(QStringLiteral("ZanDoro Pontum")),
                               dashboardNoModulesCard(), false);
    const std::shared_ptr<AppInstance> instance = request.instance;
    AppBar *bar = HomeFrame::titleBar(HomeFrame::titleFor(instance));
    bar->addAction(new QuickSearchIcon(instance));
    bar->addAction(new NotificationIcon);
    auto selected = std::make_shared<int>(0);
    auto *area = new ResponsiveArea([headers, instance, selected](double width) -> QWidget * {
        auto *tabs = new HomeTabs(width);
        for (const TabHeader &header : headers) {
            // The screen takes its header by shared pointer, so it gets a copy made for this run
            // instead of a pointer into the captured list.
            auto shared = std::make_shared<TabHeader>(header);
            // No app bar in the embedded screen, because the dashboard already has one above the
            // tabs.
            tabs->addHomeTab(new TabScreen(header.id, instance, shared, false),
                             DashboardIcons::iconOr(header.icon, QStringLiteral("not_interested")),
                             header.tabName.value_or(QString()));
        }
        tabs->setCurrentIndex(*selected);
        QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [selected](int index) { *selected = index; });
        return tabs;
    });
    return HomeFrame::page(PageNames::userDashboard, bar, area, true);
}

// Connects page names with their builders and sets the hooks for going back and for opening a
// dashboard after login. Until it has run, the names below are not registered from here.
void install()
{
    PageRegistry::add(PageNames::defaultDashboardErp, &erpDashboard);
    // These four share constantDashboard, which looks at the requested name again to find its
    // tabs.
    for (const QString &page : {PageNames::mainDashboard, PageNames::defaultDashboardOracle,
                                PageNames::defaultDashboardEbs, PageNames::defaultDashboardSap})
        PageRegistry::add(page, &constantDashboard);
    PageRegistry::add(PageNames::userDashboard, &userDashboard);
    PageRegistry::add(DashboardPages::moduleDashboard, &ModuleDashboard::makePage);
    PageRegistry::add(DashboardPages::savedSearchResult, &SavedSearchResultScreen::makePage);
    // Opens a tab page from plain request data. A missing "tabHeaderId" becomes 0 and a missing
    // "showAppBar" becomes true; no header record is passed, so the screen has to work from the
    // id.
    PageRegistry::add(DashboardPages::tabScreen, [](const PageRequest &request) -> QWidget * {
        const qint64 id = request.data.value("tabHeaderId", qint64(0));
        const bool withAppBar = request.data.value("showAppBar", true);
        return new TabScreen(id, request.instance, nullptr, withAppBar);
    });
    // Going back needs a page below the current one: depth 1 gives false, depth 2 gives true. A
    // context outside any navigator gives false as well.
    DashboardChoice::setCanGoBack([](QObject *context) {
        const Navigator *navigator = Navigator::of(context);
        return navigator && navigator->depth() > 1;
    });
    login::setDashboardOpener(&DashboardChoice::openDashboard);
}

} // namespace DashboardScreens

namespace {

// One slot for the whole program, filled through TabScreen::setReportViewMaker and read while a
// tab page creates its report views. Setting it later does not change views that already exist.
ServiceSlot<TabScreen::ReportViewMaker> g_reportViewMaker("report view of the tab pages");

const TabScreen::ReportViewMaker &reportViewMaker()
{
    return g_reportViewMaker.get();
}

// The width that decides between half and full areas, taken from the top-level window. A widget
// that has no parent yet is its own window, so its own width counts then. The device width, and
// after it 1280, step in when there is no positive window width.
double tabWindowWidth(const QWidget *w)
{
    const QWidget *top = w ? w->window() : nullptr;
    if (top && top->width() > 0)
        return top->width();
    return DeviceDetails::metrics().deviceWidth > 0 ? DeviceDetails::metrics().deviceWidth : 1280;
}

} // namespace

TabScreen::ReportViewMaker TabScreen::setReportViewMaker(ReportViewMaker maker)
{
    return g_reportViewMaker.set(std::move(maker));
}

// Left and right areas share a row once the window is wider than kWideWidth; at exactly that width
// they still take a full row. Top and bottom areas are full width at any size.
bool TabScreen::isHalfWidth(DisplayArea area, double windowWidth)
{
    switch (area) {
    case DisplayArea::pageHeaderLeft:
    case DisplayArea::pageHeaderRight:
    case DisplayArea::contentLeft:
    case DisplayArea::contentRight:
    case DisplayArea::pageFooterLeft:
    case DisplayArea::pageFooterRight:
        return windowWidth > kWideWidth;
    case DisplayArea::pageHeaderTop:
    case DisplayArea::pageHeaderBottom:
    case DisplayArea::contentTop:
    case DisplayArea::contentBottom:
    case DisplayArea::pageFooterTop:
    case DisplayArea::pageFooterBottom:
        return false;
    }
    // Reached just for a value outside the listed areas, which is then treated as full width.
    return false;
}

// Builds the whole page in one go: load the contents, choose between the empty card and the full
// layout, create a region per filled area, then fit the widths. The contents are not loaded again
// afterwards.
TabScreen::TabScreen(std::optional<qint64> tabHeaderId, std::shared_ptr<AppInstance> instance,
                     std::shared_ptr<TabHeader> tabHeader, bool withAppBar, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tabScreen"));
    TabHeaderIntegrator integrator{tabHeader, tabHeaderId, std::move(instance)};
    bool failed = false;
    // A failed load is caught here, so it does not escape the constructor; the user sees the same
    // card as for a tab without contents.
    try {
        m_contents = integrator.getAllMappedTabContents();
    } catch (const std::exception &) {
        failed = true;
    }
    // Read from the integrator after loading, not from the argument, which is null when the page
    // was opened by id. It may still be null, hence the name "Tab".
    const std::shared_ptr<TabHeader> header = integrator.tabHeader;
    m_name = header && header->tabName ? *header->tabName : QStringLiteral("Tab");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (failed || m_contents.empty()) {
        auto *page = new FullPageCardWithScaffold(m_name + QStringLiteral(" Details"),
                                                  {.message = QStringLiteral("No default elements found for this screen."),
                                                   .icon = QStringLiteral("error"),
                                                   .color = QColor(0, 0, 0, 115),
                                                   .withoutBackground = true});
        page->setObjectName(QStringLiteral("tabScreenEmpty"));
        column->addWidget(page);
        // Leaves no regions behind, so region returns null for every area of an empty page.
        return;
    }
    if (withAppBar)
        column->addWidget(HomeFrame::titleBar(m_name));
    const double width = tabWindowWidth(this);
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("tabScreenBody"));
    auto *bodyColumn = new QVBoxLayout(m_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    auto *settingsRow = new QHBoxLayout;
    settingsRow->setContentsMargins(0, 2, 4, 0);
    settingsRow->addStretch(1);
    auto *configure = new QToolButton;
    configure->setObjectName(QStringLiteral("tabConfigure"));
    configure->setToolTip(QStringLiteral("Configure ") + m_name);
    configure->setAccessibleName(QStringLiteral("Configure ") + m_name);
    const int iconSize = qRound(DeviceDetails::defaultFontSize());
    configure->setIcon(MaterialIcon::icon(QStringLiteral("settings"), iconSize, QColor(0x60, 0x7D, 0x8B)));
    configure->setIconSize(QSize(iconSize, iconSize));
    configure->setAutoRaise(true);
    configure->setCursor(Qt::PointingHandCursor);
    // The record is copied into the handler, so a click opens it as it was when the page was
    // built. The connection is bound to this screen and ends with it.
    if (header) {
        const TabHeader record = *header;
        connect(configure, &QToolButton::clicked, this,
                [this, record] { task::detach(TabHeaderIntegrator::navigateToTabHeader(this, record)); });
    }
    settingsRow->addWidget(configure);
    bodyColumn->addLayout(settingsRow);
    auto *regionsHost = new QWidget;
    regionsHost->setObjectName(QStringLiteral("tabRegions"));
    // No gaps between regions: two halves add up to the available width at most, and any spacing
    // could push the second one into the next row.
    auto *flow = new WrapLayout(regionsHost, 0, 0);
    // Regions appear in layoutOrder, not in the order of the contents; within an area the contents
    // keep their loaded order. An area without contents gets no region at all.
    for (DisplayArea area : TabHeaderIntegrator::layoutOrder()) {
        QList<const TabLineContent *> here;
        for (const TabLineContent &content : m_contents)
            if (content.area == area)
                here << &content;
        if (here.isEmpty())
            continue;
        // An estimate from the window width, used to size the views. layoutRegions sets the real
        // width of the region afterwards from the viewport.
        const double regionWidth = isHalfWidth(area, width) ? width / 2 : width;
        auto *region = new QWidget;
        region->setObjectName(QStringLiteral("tabArea_") + toValue(area));
        auto *wrap = new WrapLayout(region, 8, 8);
        wrap->setContentsMargins(8, 8, 8, 8);
        // The 16 is the left and right margin of 8 each: in a window of 1400 that counts as wide,
        // a half area is 700 and its views get 684.
        for (const TabLineContent *content : here)
            wrap->addWidget(viewOf(*content, regionWidth - 16));
        // The entry comes after the area's own contents. An area without contents was skipped
        // above, so it does not get one.
        if (area == DisplayArea::pageHeaderTop && TabHeaderIntegrator::offersPointOfSale(header.get()))
            wrap->addWidget(pointOfSaleEntry());
        flow->addWidget(region);
        m_regions.emplace_back(area, region);
    }
    bodyColumn->addWidget(regionsHost);
    bodyColumn->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("tabScreenScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_body);
    m_viewport = scroll->viewport();
    // The regions follow the visible width, never the body's: fixed to the body they would hold it
    // wider than the page once a scroll bar takes its room.
    m_viewport->installEventFilter(this);
    column->addWidget(scroll, 1);
    // The first fit, after the regions and the viewport exist; later ones come from the event
    // filter.
    layoutRegions();
}

QWidget *TabScreen::region(DisplayArea area) const
{
    for (const auto &[a, w] : m_regions)
        if (a == area)
            return w;
    return nullptr;
}

// Watches the viewport instead of the screen, since a scroll bar that appears narrows the viewport
// without resizing the screen. The event is passed on, so the scroll area still handles it.
bool TabScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport && event->type() == QEvent::Resize)
        layoutRegions();
    return QWidget::eventFilter(watched, event);
}

// Sets the outer width of the regions; the views inside keep the sizes viewOf gave them. It can
// run repeatedly, because a region that already fits is left alone.
void TabScreen::layoutRegions()
{
    if (!m_body || !m_viewport)
        return;
    // Which areas halve follows the window; the halves share what the page has, so two of them
    // always fit side by side.
    const double window = tabWindowWidth(this);
    const int available = m_viewport->width() > 0 ? m_viewport->width() : int(window);
    for (const auto &[area, region] : m_regions) {
        // Whole pixels, rounded down: a viewport of 1301 gives two halves of 650, together 1300,
        // which still fit in one row.
        const int w = isHalfWidth(area, window) ? available / 2 : available;
        // Both values are compared because a region can happen to have the right width without
        // being fixed to it. Skipping the rest avoids needless layout work during a resize.
        if (region->width() != w || region->minimumWidth() != w)
            region->setFixedWidth(w);
    }
}

// The entry uses the session's default local instance rather than the tab's own. Its callback
// ignores the path it is given and goes straight to the point of sale screen.
QWidget *TabScreen::pointOfSaleEntry()
{
    auto *element = new PrimaryNavigationElement({
        .icon = QStringLiteral("point_of_sale"),
        .label = QStringLiteral("Point Of Sales"),
        .uriPath = QStringLiteral("pos_screen"),
        .module = QStringLiteral("SCM"),
        .index = 1,
        .menuElementType = MenuElementType::box,
        .entityType = EntityType::local,
        .moduleEntityType = EntityType::local,
        .textStyle = DeviceDetails::smallText(),
        .ownCallBack = [](QObject *context, const QString &) { GlobalStates::navigateToPosScreen(context); },
        .appInstance = SessionState::defaultLocalInstance(),
        .roundedBoxDisplayType = RoundedBoxDisplayType::simple,
    });
    auto *box = new ZanMenuButtonContainer(element);
    box->setObjectName(QStringLiteral("tabPointOfSale"));
    return box;
}

// Creates the view for one content entry, with width as the room inside the region. Some kinds
// take it as a minimum, others as a fixed size. The message and savedQuery kinds dereference their
// pointer or optional, so it must be set for them.
QWidget *TabScreen::viewOf(const TabLineContent &content, double width)
{
    const double f = DeviceDetails::defaultFontSize();
    switch (content.kind) {
    case TabLineContent::Kind::moduleGroup: {
        auto *list = new ModuleNavigationList({.entityType = content.instance ? content.instance->type : std::nullopt,
                                               .appInstance = content.instance,
                                               .moduleGroupType = content.groupType});
        // At most 600, so a wide region does not force the list to fill it; a region with room for
        // 400 gives 400.
        list->setMinimumWidth(int(qMin(width, 600.0)));
        return list;
    }
    case TabLineContent::Kind::chart: {
        auto *chart = new ChartFromHeader(ChartHeader::fromMap(content.row), content.instance, true);
        // The chart asks for its own box width but never for more than the region offers. The
        // height has no such limit, since the page scrolls vertically.
        chart->setMinimumWidth(int(std::min(width, TabHeaderIntegrator::chartBoxWidth(content.row, f))));
        chart->setMinimumHeight(int(TabHeaderIntegrator::chartBoxHeight(content.row, f)));
        return chart;
    }
    case TabLineContent::Kind::message:
        // A tab page's tiles have no hide action: "Hide" leaves them where they are.
        return new GenericMessage(*content.message, {}, content.instance);
    case TabLineContent::Kind::savedQuery: {
        auto *screen = new SavedSearchResultScreen(*content.savedQuery,
                                                   {.isFullPage = false,
                                                    .searchResultDisplayType = SearchResultDisplayType::TABLE,
                                                    .showWindowListBarDown = false});
        // Fixed at 80 percent of the device height: 900 gives 720.
        screen->setFixedSize(int(width), int(0.8 * DeviceDetails::metrics().deviceHeight));
        return screen;
    }
    case TabLineContent::Kind::report: {
        // Two cases end at the card below: no maker is set, or the maker returns null for this
        // content.
        if (reportViewMaker()) {
            if (QWidget *view = reportViewMaker()(content, width))
                return view;
        }
        auto *card = new FullPageCard({.message = QStringLiteral("Reports are not available yet."),
                                       .icon = QStringLiteral("data_usage"),
                                       .color = QColor(0x60, 0x7D, 0x8B),
                                       .withoutBackground = true});
        card->setFixedSize(int(width), 800);
        return card;
    }
    case TabLineContent::Kind::noData:
        // Leaves the switch for the "No data found" card at the end, which also catches a kind the
        // switch does not know.
        break;
    }
    auto *card = new FullPageCard({.message = QStringLiteral("No data found") + QStringLiteral(" ."),
                                   .icon = QStringLiteral("error_outline"),
                                   .color = QColor(0x60, 0x7D, 0x8B),
                                   .withoutBackground = true});
    card->setObjectName(QStringLiteral("tabNoData"));
    card->setMinimumSize(qMin(280, int(width)), 200);
    return card;
}
