/*
 * Builds the module screen: a title bar over five tabs, the first with the module's menus and the
 * others with its favourites, charts, reports and queries. The constructor loads the grouped menus
 * into the service, then gives a ResponsiveArea a builder that makes the whole tab row again when
 * the width class changes. navigatorPage() turns the groups into tiles, captions or plain elements
 * according to the settings and the width. A tapped caption goes to onTitleExpansion(), which
 * renames the bar and, in the wide layout, fills the side panel.
 */
#include "ui/dashboard/module_dashboard.h"

#include "core/reports/chart_loading.h"
#include "core/reports/report_service.h"
#include "ui/charts/chart_for_module.h"

#include "core/dashboard/dashboard_icons.h"
#include "core/dashboard/favourites_defaults.h"
#include "core/dashboard/saved_queries.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/navigation_group.h"
#include "core/session/settings_state.h"
#include "core/shell/common_utils_colors.h"
#include "core/shell/device_details.h"
#include "core/shell/search_navigation.h"
#include "core/shell/screen_state.h"
#include "core/shell/shell_services.h"
#include "ui/dashboard/home_frame.h"
#include "ui/dashboard/home_tabs.h"
#include "ui/dashboard/module_lists.h"
#include "ui/dashboard/primary_navigation_element.h"
#include "ui/dashboard/saved_query_screen.h"
#include "ui/dashboard/title_icons.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/keyboard_tap.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/small_widgets.h"
#include "ui/kit/tiles_panels.h"
#include "ui/kit/wrap_layout.h"
#include "ui/navigation/navigation_fragment.h"
#include "ui/navigation/navigation_list_tile.h"
#include "ui/shell/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The menu column of the wide layout: two menu boxes side by side.
constexpr int kMenuColumn = 345;

// The scroll area takes ownership of the content. Being resizable, it stretches the content to the
// viewport, so the wrap layouts inside get the real width to break their rows by.
QScrollArea *moduleScrolling(QWidget *content, const QString &key)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(key);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// A caption that reports its tap.
class ModuleGroupCaption : public QLabel {
public:
    ModuleGroupCaption(const QString &text, std::function<void()> onTap) : QLabel(text), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        // Gives the keyboard the same action as the mouse, with the caption's text passed along
        // for it.
        KeyboardTap::enable(this, text, [this] {
            if (m_onTap)
                m_onTap();
        });
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        // The tap counts on release and only while the pointer is still over the caption, so
        // dragging off it before letting go cancels the tap.
        if (rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// A list tab of the module screen: the local list screen of that page, without its title bar,
// restricted to the module and its application.
QWidget *moduleListTab(const QString &page, const QString &moduleCode, const std::shared_ptr<AppInstance> &instance,
                       const std::optional<QString> &applicationCode)
{
    PageRequest request{.page = page, .instance = instance};
    request.data = Value{{"moduleName", toStd(moduleCode)}, {"hideAppBar", true}};
    // The key is left out when no application is known, rather than being sent as an empty text.
    if (applicationCode)
        request.data["applicationCode"] = toStd(*applicationCode);
    // An unregistered page still yields a widget, so the tab keeps its place and the remembered
    // tab index goes on meaning the same tab.
    if (!PageRegistry::contains(page)) {
        auto *card = new FullPageCard({.message = QStringLiteral("This list is not available."),
                                       .icon = QStringLiteral("error_outline"),
                                       .color = QColor(0x60, 0x7D, 0x8B),
                                       .withoutBackground = true});
        card->setObjectName(QStringLiteral("moduleListMissing"));
        return card;
    }
    return PageRegistry::create(request);
}

// The application whose records the list tabs show: the one the module's own menu paths carry.
// The local tables' module ("Local") is shown under any instance, whose application is another.
std::optional<QString> applicationOfModule(const MenuGrouping &menus, const std::shared_ptr<AppInstance> &instance)
{
    // The first path with a non-empty code decides, in the order of the grouping. If the first
    // group's paths carry none and the second's carry "A", the answer is "A", even under an
    // instance whose own code is "B". The instance's code counts only when no path has one, and
    // without an instance the answer is absent.
    for (auto it = menus.begin(); it != menus.end(); ++it) {
        for (const std::shared_ptr<MenuPath> &path : it.value()) {
            if (path && path->applicationCode && !path->applicationCode->isEmpty())
                return path->applicationCode;
        }
    }
    return instance ? instance->applicationCode : std::nullopt;
}

} // namespace

// The service is built from the members because the parameters have already been moved from;
// m_moduleCode and m_instance must therefore be declared before m_service in the class.
ModuleDashboard::ModuleDashboard(QString moduleCode, std::optional<EntityType> moduleKind,
                                 std::shared_ptr<AppInstance> instance, QWidget *parent)
    : QWidget(parent), m_moduleCode(std::move(moduleCode)), m_kind(moduleKind), m_instance(std::move(instance)),
      m_service(m_moduleCode, m_instance)
{
    setObjectName(QStringLiteral("moduleDashboard"));
    // Must come before the grouping is read: the application is derived from it just below, and
    // the ResponsiveArea runs its builder, and with it navigatorPage(), as soon as it is
    // constructed.
    m_service.setAllTabContents(m_kind);
    const std::optional<QString> application = applicationOfModule(m_service.groupedMenus(), m_instance);
    m_bar = HomeFrame::titleBar(MainDashBoardService::moduleTitle(m_moduleCode));
    m_bar->addAction(new QuickSearchIcon(m_instance));
    m_bar->addAction(new NotificationIcon);
    // The chosen tab lives outside the tab row, since each rebuild replaces the row. The builder
    // and the signal handler share this number, so a user on "Reports" (index 3) is still there
    // after the window crosses a width threshold.
    auto selected = std::make_shared<int>(0);
    auto *area = new ResponsiveArea([this, selected, application](double width) -> QWidget * {
        auto *tabs = new HomeTabs(width);
        tabs->addHomeTab(navigatorPage(width), QStringLiteral("navigation"), QStringLiteral("Navigator"));
        tabs->addHomeTab(moduleListTab(PageNames::userFavourites, m_moduleCode, m_instance, application),
                         QStringLiteral("favorite_border"), QStringLiteral("Favourites"));
        tabs->addHomeTab(moduleListTab(PageNames::chartList, m_moduleCode, m_instance, application), QStringLiteral("pie_chart"),
                         QStringLiteral("Charts"));
        tabs->addHomeTab(moduleListTab(PageNames::reportList, m_moduleCode, m_instance, application), QStringLiteral("bubble_chart"),
                         QStringLiteral("Reports"));
        tabs->addHomeTab(moduleListTab(PageNames::savedQueryList, m_moduleCode, m_instance, application), QStringLiteral("search_off"),
                         QStringLiteral("Queries"));
        // The index is restored before the signal is connected. Adding the first tab already makes
        // it current and reports index 0, so a handler connected earlier would overwrite the
        // remembered tab.
        tabs->setCurrentIndex(*selected);
        QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [selected](int index) { *selected = index; });
        return tabs;
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(HomeFrame::page(QStringLiteral("moduleDashboardPage"), m_bar, area, true));
}

QString ModuleDashboard::title() const
{
    return m_bar->title();
}

// Makes one element for each path in the wanted form, without a parent; the caller puts them into
// a layout. Null paths are skipped and take no number: for null, A, B the elements of A and B get
// 1 and 2, used both as index and as colour index.
QList<QWidget *> ModuleDashboard::menuElements(const QList<std::shared_ptr<MenuPath>> &paths, MenuElementType form,
                                               const std::shared_ptr<AppInstance> &instance)
{
    QList<QWidget *> elements;
    int number = 0;
    for (const auto &path : paths) {
        if (!path)
            continue;
        ++number;
        // Runs before the element is made, because the element is given the path's
        // entityDefinition as it stands at that moment.
        MainDashBoardService::prepareDefinition(*path);
        auto *element = new PrimaryNavigationElement({
            .icon = DashboardIcons::iconOr(path->icon, QString()),
            .label = MainDashBoardService::elementCaption(*path),
            .uriPath = path->pathUrl.value_or(QString()),
            .module = path->moduleApi,
            .index = number,
            .menuElementType = form,
            .entityType = path->type,
            .entityDefinition = path->entityDefinition,
            .menuPath = path,
            .colorIndex = number,
            .appInstance = instance,
            .roundedBoxDisplayType = RoundedBoxDisplayType::withMenu,
        });
        // Boxes are wrapped in a container, and navigatorPage() relies on that type to tell them
        // from entries whose width it has to set.
        elements << (form == MenuElementType::box ? static_cast<QWidget *>(new ZanMenuButtonContainer(element)) : element);
    }
    return elements;
}

// Gives one menu group in one of two shapes inside a coloured frame: a bare caption whose menus
// appear elsewhere when it is tapped, or an expansion tile holding the group's menus itself. The
// width decides which.
QWidget *ModuleDashboard::groupEntry(const QString &groupCode, double width, int colorNumber)
{
    const NavigationGroup group = MainDashBoardService::navigationGroupFor(groupCode);
    const QString caption = MainDashBoardService::groupCaption(groupCode);
    const SettingsState &settings = SettingsState::instance();
    // With the multi-colour theme the number picks the colour, so neighbouring groups can differ;
    // otherwise every group gets the same light grey. Over a background image the alpha of 51 out
    // of 255 leaves the colour at 20 percent.
    QColor color = settings.useMultiColorTheme ? shell::getTextColor(colorNumber) : QColor::fromRgba(0xFFF2F3F4);
    if (settings.showBackGroundImage)
        color.setAlpha(51);
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("menuGroup_") + groupCode);
    frame->setAttribute(Qt::WA_StyledBackground);
    // The rule is bound to the frame's object name, so its background and border are not taken
    // over by the widgets inside.
    frame->setStyleSheet(QStringLiteral("#menuGroup_%1 { background: %2; border: 1px solid %2; border-radius: 5px; }")
                             .arg(groupCode, KitStyle::rgba(color)));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // In this shape no menu elements are built yet; onTitleExpansion() makes them on the tap.
    if (MainDashBoardService::groupsAsCaptions(width)) {
        QPointer<ModuleDashboard> self(this);
        auto *label = new ModuleGroupCaption(caption, [self, groupCode] {
            if (self)
                self->onTitleExpansion(groupCode);
        });
        label->setObjectName(QStringLiteral("groupCaption_") + groupCode);
        label->setContentsMargins(16, 16, 16, 16);
        label->setStyleSheet(DeviceDetails::normalText().styleSheet());
        layout->addWidget(label);
        return frame;
    }
    const MenuElementType form = MainDashBoardService::elementTypeFor(width, std::nullopt);
    auto *title = new QWidget;
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(8, 0, 8, 0);
    auto *icon = new ZanIcon(DashboardIcons::drawable(MainDashBoardService::groupIcon(group)), QColor(0x60, 0x7D, 0x8B));
    titleRow->addWidget(icon);
    auto *text = new QLabel(caption);
    text->setStyleSheet(DeviceDetails::normalText().styleSheet());
    titleRow->addWidget(text, 1);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("menuGroupBody"));
    body->setStyleSheet(QStringLiteral("#menuGroupBody { background: white; }"));
    auto *wrap = new WrapLayout(body, 4, 4);
    for (QWidget *element : menuElements(m_service.groupedMenus().value(groupCode), form, m_instance))
        wrap->addWidget(element);
    // The group's elements are all created here, even while the tile is closed. The key joins the
    // module and group codes, so that the same group shown under two modules is not taken for one
    // tile.
    auto *tile = new ZanExpansionTile({.key = QStringLiteral("moduleGroup_") + m_moduleCode + groupCode,
                                       .headerHeight = qRound(3 * DeviceDetails::defaultFontSize()),
                                       .title = title,
                                       .onExpansionChanged = [](bool open) {
                                           // Opening a group sets the shared expanded line back to
                                           // 0; closing one leaves it alone.
                                           if (open)
                                               ScreenState::instance().expandedLineIndex = 0;
                                       },
                                       .children = {body}});
    tile->setObjectName(QStringLiteral("groupTile_") + groupCode);
    layout->addWidget(tile);
    return frame;
}

// Called by the tab builder for each width class. With the expansion setting on, every group
// becomes one entry; with it off, the elements of the groups follow one another in one flat list
// without group titles. The entries then go into a single scrolling list or, on a wide window,
// into a column beside the side panel.
QWidget *ModuleDashboard::navigatorPage(double width)
{
    const MenuGrouping &grouping = m_service.groupedMenus();
    QList<QWidget *> entries;
    if (SettingsState::instance().showExpansionTileForMenus && !grouping.isEmpty()) {
        // Counts up with the groups, so the first gets 150, the second 151 and so on; groupEntry()
        // uses the number only under the multi-colour theme.
        int colorNumber = 150;
        for (auto it = grouping.begin(); it != grouping.end(); ++it)
            entries << groupEntry(it.key(), width, colorNumber++);
    } else {
        const MenuElementType form = MainDashBoardService::elementTypeFor(width, std::nullopt);
        for (auto it = grouping.begin(); it != grouping.end(); ++it)
            entries << menuElements(it.value(), form, m_instance);
    }
    if (entries.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No activity found"));
        none->setObjectName(QStringLiteral("noActivity"));
        none->setAlignment(Qt::AlignCenter);
        return none;
    }
    const bool wide = MainDashBoardService::wideLayout(width);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("navigatorEntries"));
    auto *wrap = new WrapLayout(list, 0, 0);
    wrap->setContentsMargins(5, 10, 5, 0);
    for (QWidget *entry : entries) {
        // Boxes keep their own size so that several fit in a row, while other entries fill the
        // row. In the wide layout that is 345 - 10 = 335, the column less its side margins of 5
        // each. In the narrow one a window of 500 gives 470, and the floor of 200 holds below 230.
        if (!qobject_cast<ZanMenuButtonContainer *>(entry))
            entry->setFixedWidth(wide ? kMenuColumn - 10 : qMax(200, int(width) - 30));
        wrap->addWidget(entry);
    }
    if (!wide)
        return moduleScrolling(list, QStringLiteral("navigatorList"));
    // The menu column and the side panel scroll together under one scroll bar at the window's
    // edge; a scroll bar of the column alone stood in the middle of the screen.
    auto *both = new QWidget;
    both->setObjectName(QStringLiteral("navigatorColumns"));
    auto *row = new QHBoxLayout(both);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Without a fixed width the column would not match the 335 reckoned for its entries, nor the
    // kMenuColumn that is subtracted for the panel.
    list->setFixedWidth(kMenuColumn);
    row->addWidget(list, 0, Qt::AlignTop);
    // The side panel shows the module's charts until a group caption is tapped.
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("navigatorPanel"));
    auto *panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(0, 0, 0, 0);
    // The charts get what the menu column leaves, less 40 to spare: a window of 1200 gives 1200 -
    // 345 - 40 = 815.
    panel->addWidget(new ChartForModule({.moduleName = m_moduleCode, .appInstance = m_instance}, width - kMenuColumn - 40));
    row->addWidget(m_panel, 1, Qt::AlignTop);
    return moduleScrolling(both, QStringLiteral("navigatorList"));
}

// Shows the tapped group in the title and puts its menus into the side panel in place of the
// charts or the group shown before. Without a panel the new title is the whole effect.
void ModuleDashboard::onTitleExpansion(const QString &groupCode)
{
    m_bar->setTitle(MainDashBoardService::moduleTitle(m_moduleCode, groupCode));
    if (!m_panel)
        return;
    const double width = DeviceDetails::metrics().deviceWidth;
    QPointer<ModuleDashboard> self(this);
    const QString code = groupCode;
    auto *fragment = new NavigationFragment({
        .elementType = MenuElementType::box,
        .title = groupCode,
        .views = menuElements(m_service.groupedMenus().value(groupCode), MenuElementType::box, m_instance),
        .onPress = [self, code](MenuElementType look) -> QList<QWidget *> {
            if (!self)
                return {};
            return menuElements(self->m_service.groupedMenus().value(code), look, self->m_instance);
        },
        .width = width - kMenuColumn,
    });
    fragment->setObjectName(QStringLiteral("groupPanel_") + groupCode);
    // The search runs before the new fragment joins the panel, so it finds only the old content.
    // Direct children are enough, as deeper widgets are deleted with their parents. Hiding them at
    // once matters because the deletion itself happens later, and old and new would otherwise show
    // together.
    for (QWidget *shown : m_panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        shown->hide();
        shown->deleteLater();
    }
    m_panel->layout()->addWidget(fragment);
    fragment->show();
}

// Reads the module from the request's data. A missing "moduleCode" becomes an empty code, while a
// missing "moduleEntityType" leaves the kind absent instead of parsing an empty text into some
// type.
QWidget *ModuleDashboard::makePage(const PageRequest &request)
{
    const QString code = QString::fromStdString(request.data.value("moduleCode", std::string()));
    std::optional<EntityType> kind;
    if (request.data.contains("moduleEntityType"))
        kind = EntityDefinition::getEntityTypeFromString(
            QString::fromStdString(request.data.value("moduleEntityType", std::string())));
    return new ModuleDashboard(code, kind, request.instance);
}
