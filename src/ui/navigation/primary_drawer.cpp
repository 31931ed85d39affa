/*
 * Builds the side menu, shows it over a window and carries out what its rows lead to.
 * PrimaryDrawer::open hands a new drawer to a DrawerOverlay, which becomes its parent, sizes it
 * and decides when both go away. A tap on a row emits entryChosen, which closes the overlay, and
 * then calls DrawerEntries::open with the entry id. That function tries the table of plain pages
 * first and has a branch for each remaining id. The ids tie the list, the table and the branches
 * together, so a new entry needs a row and a destination.
 */
#include "ui/navigation/primary_drawer.h"

#include "core/foundation/task.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_lookup.h"
#include "core/session/settings_state.h"
#include "core/shell/dialog_service.h"
#include "core/shell/navigation_helpers.h"
#include "core/shell/search_navigation.h"
#include "core/shell/shell_services.h"
#include "core/shell/url_opener.h"
#include "ui/kit/device_metrics.h"
#include "ui/kit/header_background.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/navigation/navigation_list_tile.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcDrawer, "pontum.navigation.drawer")

namespace {

void pushPage(QObject *context, const QString &page)
{
    if (auto *nav = ShellServices::navigation())
        nav->push(context, {.page = page});
    else
        qCWarning(lcDrawer) << "no navigator installed; cannot open" << page;
}

// Pages the drawer opens as they are, by entry id.
const QHash<QString, QString> &plainPages()
{
    // Built on the first call and kept for the rest of the run, so the reference stays valid. It
    // covers ten of the sixteen entry ids; the other six are handled by branches in open().
    static const QHash<QString, QString> pages{
        {QStringLiteral("home_page"), PageNames::homePage},
        {QStringLiteral("dashboard_list"), PageNames::dashboardList},
        {QStringLiteral("user_favourite"), PageNames::userFavourites},
        {QStringLiteral("chart_definition"), PageNames::chartList},
        {QStringLiteral("report_screen"), PageNames::reportList},
        {QStringLiteral("tab_header"), PageNames::tabList},
        {QStringLiteral("saved_search_result"), PageNames::savedQueryList},
        {QStringLiteral("zandoro_application"), PageNames::applicationList},
        {QStringLiteral("app_default"), PageNames::appDefaultList},
        {QStringLiteral("customization_list"), PageNames::customizationList},
    };
    return pages;
}

// The search screen of a local configuration table, through its own menu path.
QCoro::Task<> openLocalTableSearch(QPointer<QObject> context, QString table)
{
    auto lookup = table == QLatin1String("app_instance") ? metadata::getAppInstanceMenuPath()
                                                          : metadata::getMenuPathMenuPath();
    // The coroutine may be suspended here while the window goes away. The context is therefore a
    // QPointer and the table a value: a raw pointer would not notice the deletion, and a reference
    // could dangle. If the context is gone afterwards, the search is dropped without a message.
    std::shared_ptr<MenuPath> menuPath = co_await std::move(lookup);
    if (!context)
        co_return;
    if (!GlobalStates::navigateToSearchScreen(context, table, menuPath)) {
        GlobalStates::customSnackBar(context, QStringLiteral("No search is defined for ") + table, KitStyle::blueGrey);
    }
}

// A dimming barrier over a window holding the drawer at its left edge.
class DrawerOverlay : public QWidget {
public:
    DrawerOverlay(QWidget *host, PrimaryDrawer *drawer) : QWidget(host), m_drawer(drawer)
    {
        setObjectName(QStringLiteral("primaryDrawerOverlay"));
        // Has the stylesheet background painted on this QWidget, which has no paintEvent of its
        // own.
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#primaryDrawerOverlay { background: rgba(0,0,0,138); }"));
        setFocusPolicy(Qt::StrongFocus);
        drawer->setParent(this);
        // The filter reports only later resizes, so the first size is set by the direct call
        // below. Qt drops the filter when the overlay is destroyed.
        host->installEventFilter(this);
        fitToHost();
    }

    // Runs at construction and on each resize of the host, so the drawer's width follows the
    // window: a host 360 wide gives a drawer of 288, one 1000 wide gives 600.
    void fitToHost()
    {
        QWidget *host = parentWidget();
        setGeometry(host->rect());
        DeviceDetails::setAll(host);
        m_drawer->setGeometry(0, 0, DrawerEntries::drawerWidth(host->width()), host->height());
    }

    // Hides at once but leaves the deletion to the event loop: a row's tap handler may still be
    // running inside the drawer when entryChosen leads here, and deleting directly would destroy
    // the row and its callback beneath it.
    void close()
    {
        hide();
        deleteLater();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            fitToHost();
        return QWidget::eventFilter(watched, event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Releases that the drawer's children leave unhandled can bubble up to the overlay, so the
        // position is tested against the drawer. Both are in overlay coordinates, as the drawer is
        // its direct child.
        if (!m_drawer->geometry().contains(event->position().toPoint()))
            close();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Keys arrive here only while the overlay, or a child that passes them up, has the focus.
        if (event->key() == Qt::Key_Escape)
            close();
        else
            QWidget::keyPressEvent(event);
    }

private:
    PrimaryDrawer *m_drawer;
};

} // namespace

namespace DrawerEntries {

const QList<DrawerEntry> &all()
{
    // The order here is the order of the rows. The third field must match a key of plainPages() or
    // a branch of open(); otherwise a tap closes the drawer and just logs a warning.
    static const QList<DrawerEntry> entries{
        {QStringLiteral("Home Screen"), QStringLiteral("home"), QStringLiteral("home_page")},
        {QStringLiteral("Application Instance"), QStringLiteral("link"), QStringLiteral("app_instance")},
        {QStringLiteral("Navigation Menus"), QStringLiteral("menu_open"), QStringLiteral("menu_path")},
        {QStringLiteral("All Dashboards"), QStringLiteral("dashboard_customize"), QStringLiteral("dashboard_list")},
        {QStringLiteral("Point of sale"), QStringLiteral("point_of_sale"), QStringLiteral("pos")},
        {QStringLiteral("Favourites"), QStringLiteral("favorite"), QStringLiteral("user_favourite")},
        {QStringLiteral("My Charts"), QStringLiteral("bubble_chart"), QStringLiteral("chart_definition")},
        {QStringLiteral("Reports"), QStringLiteral("scatter_plot"), QStringLiteral("report_screen")},
        {QStringLiteral("Tabs"), QStringLiteral("tab"), QStringLiteral("tab_header")},
        {QStringLiteral("Saved Queries"), QStringLiteral("saved_search"), QStringLiteral("saved_search_result")},
        {QStringLiteral("Applications"), QStringLiteral("apps"), QStringLiteral("zandoro_application")},
        {QStringLiteral("App Defaults"), QStringLiteral("featured_play_list"), QStringLiteral("app_default")},
        {QStringLiteral("Configuration"), QStringLiteral("build"), QStringLiteral("customization_list")},
        {QStringLiteral("Settings"), QStringLiteral("settings"), QStringLiteral("app_config")},
        {QStringLiteral("Documentation"), QStringLiteral("book"), QStringLiteral("documentation")},
        {QStringLiteral("About ZanDoro Pontum"), QStringLiteral("info"), QStringLiteral("about_zandoro")},
    };
    return entries;
}

QString aboutText()
{
    return QStringLiteral(
               "Pontum is a mobile/desktop application for creating, viewing, and updating various business-related "
               "documents and transactions in a single user interface. The default configuration of Pontum supports "
               "different business systems such as Oracle Cloud Applications, SAP HANA S/4, Oracle E-Business Suite "
               "R12, Microsoft Dynamics 365 Business Central, Microsoft Dynamics 365 for Finance and Operations, "
               "ServiceNow, etc. You can also use the Pontum with any other ERP, PLM, Quality, MES business system "
               "that provides REST/ODATA APIs similar to any seeded applications.\nVersion : ")
        + SettingsState::instance().pontumVersion + QLatin1Char('\n') + GlobalStates::productWebAddress()
        + QLatin1Char('.');
}

int drawerWidth(double screenWidth)
{
    // The width jumps at the limit: 600 still counts as narrow and gives 480, while 601 gives 600.
    // The fraction is cut off, not rounded, so 597 gives 477.
    return screenWidth > 600 ? 600 : static_cast<int>(screenWidth * 0.8);
}

// uriPath is taken by value because the search and the About box can suspend the coroutine beyond
// the life of the caller's string.
QCoro::Task<> open(QObject *context, QString uriPath)
{
    QPointer<QObject> guard(context);
    if (const auto page = plainPages().constFind(uriPath); page != plainPages().cend()) {
        pushPage(context, *page);
    } else if (uriPath == QLatin1String("app_instance") || uriPath == QLatin1String("menu_path")) {
        auto search = openLocalTableSearch(guard, uriPath);
        co_await std::move(search);
    } else if (uriPath == QLatin1String("pos")) {
        GlobalStates::navigateToPosScreen(context);
    } else if (uriPath == QLatin1String("app_config")) {
        GlobalStates::navigateToAppSettings(context);
    } else if (uriPath == QLatin1String("documentation")) {
        // The browser page, as the other guide openers: it shows the address and opens it on request.
        GlobalStates::navigateToUserGuide(context);
    } else if (uriPath == QLatin1String("about_zandoro")) {
        auto about = DialogServices::dialogs().showDialogMessage(context, aboutText(),
                                                                 QStringLiteral("About ZanDoro Pontum"));
        co_await std::move(about);
    } else {
        qCWarning(lcDrawer) << "no drawer entry" << uriPath;
    }
}

} // namespace DrawerEntries

PrimaryDrawer::PrimaryDrawer(QObject *navigationContext, QWidget *parent)
    : QFrame(parent), m_context(navigationContext)
{
    setObjectName(QStringLiteral("primaryDrawer"));
    DeviceDetails::setAll(parent ? parent : qobject_cast<QWidget *>(navigationContext));
    const double f = DeviceDetails::defaultFontSize();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("primaryDrawerScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both stay transparent so that the background drawn in paintEvent shows behind the header and
    // below the list.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #primaryDrawerContent { background: transparent; }"));
    outer->addWidget(scroll);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("primaryDrawerContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    scroll->setWidget(content);

    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("primaryDrawerHeader"));
    header->setFixedHeight(qRound(4 * f));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 0, 8, 0);
    headerRow->setSpacing(0);
    const QColor headerText = KitStyle::headerText();
    headerRow->addWidget(MaterialIcon::label(QStringLiteral("location_history"), qRound(1.5 * f), headerText));
    auto *title = new QLabel(QStringLiteral("User Menu"));
    title->setObjectName(QStringLiteral("primaryDrawerTitle"));
    TextStyle titleStyle = DeviceDetails::headerText();
    titleStyle.color = headerText;
    title->setStyleSheet(titleStyle.styleSheet() + QStringLiteral(" padding-left: 12px;"));
    headerRow->addWidget(title, 1);
    column->addWidget(header);

    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("primaryDrawerList"));
    list->setAttribute(Qt::WA_StyledBackground);
    list->setStyleSheet(QStringLiteral("#primaryDrawerList { background: white; }"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const DrawerEntry &entry : DrawerEntries::all()) {
        const QString uri = entry.uriPath;
        NavigationListTile::Options options{
            .label = entry.caption,
            .icon = entry.icon,
            // Not a coroutine itself: the task it answers holds copies of all it needs.
            .onTap = [drawer = QPointer<PrimaryDrawer>(this), uri](QObject *tile, std::optional<NavigationTapValues>) {
                // The row serves as context only when the drawer is already gone. Otherwise the
                // context is read first and entryChosen emitted next, so the overlay is hidden
                // before the destination opens.
                QObject *context = tile;
                if (drawer) {
                    context = drawer->navigationContext();
                    Q_EMIT drawer->entryChosen(uri);
                }
                return DrawerEntries::open(context, uri);
            },
            .uriPath = uri,
            .isCloud = false,
            .entityType = EntityType::local,
            .simpleTap = true,
            .textStyle = DeviceDetails::fieldText(),
        };
        rows->addWidget(new NavigationListTile(std::move(options)));
    }
    column->addWidget(list);
    // Takes up the spare height, so the rows stay together under the header in a tall window.
    column->addStretch(1);
}

QObject *PrimaryDrawer::navigationContext() const
{
    // The QPointer turns null when the context is destroyed, and the drawer then stands in for it.
    // The cast is needed because the method is const but answers a mutable object.
    return m_context ? m_context.data() : const_cast<PrimaryDrawer *>(this);
}

PrimaryDrawer *PrimaryDrawer::open(QWidget *opener)
{
    QWidget *host = opener->window();
    // The opener is passed as navigation context, not as parent. Destinations are then opened from
    // a widget that is not deleted along with the drawer, and the overlay takes ownership on the
    // next line.
    auto *drawer = new PrimaryDrawer(opener);
    auto *overlay = new DrawerOverlay(host, drawer);
    // The overlay is the receiver object, so the connection ends with it and the lambda cannot run
    // on a deleted pointer.
    QObject::connect(drawer, &PrimaryDrawer::entryChosen, overlay, [overlay] { overlay->close(); });
    overlay->show();
    overlay->raise();
    drawer->show();
    // Without the focus, Escape would go to the widget that had it before and not reach the
    // overlay's keyPressEvent.
    overlay->setFocus();
    return drawer;
}

void PrimaryDrawer::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    kit::paintDecoration(
        painter, rect(), shell::bgDecoration(KitStyle::headerBg(), shell::headerImageAsset, 1.0));
    QFrame::paintEvent(event);
}
