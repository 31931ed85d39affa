#include "journey.h"

#include "core/db/db_connection.h"
#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/search/search_result.h"
#include "core/search/search_result_service.h"
#include "core/session/settings_state.h"
#include "core/shell/search_navigation.h"
#include "support/await_task.h"
#include "support/printers.h"
#include "ui/dashboard/primary_navigation_element.h"
#include "ui/kit/keyboard_tap.h"
#include "ui/login/instance_list.h"
#include "ui/search/entity_search_screen.h"
#include "ui/search/search_result_screen.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// Where a control sits in the window, and whether the user can get at it: inside the window's
// width always (no sideways scrolling outside a grid), and inside its height unless a scroll area
// that scrolls up and down holds it.
class Reach {
public:
    explicit Reach(QWidget *window) : m_window(window) {}

    void expectReachable(QWidget *control, const std::string &what) const
    {
        ASSERT_TRUE(control) << what << " is there";
        EXPECT_TRUE(control->isVisibleTo(m_window)) << what << " is shown";
        const QRect placed(control->mapTo(m_window, QPoint(0, 0)), control->size());
        EXPECT_GE(placed.left(), 0) << what;
        EXPECT_LE(placed.right(), m_window->width() - 1) << what << " runs past the right edge at " << placed.right();
        EXPECT_GE(placed.width(), 24) << what << " is wide enough to hit";
        if (!insideVerticalScroll(control)) {
            EXPECT_GE(placed.top(), 0) << what;
            EXPECT_LE(placed.bottom(), m_window->height() - 1) << what << " runs past the bottom at " << placed.bottom();
        }
    }

    // No scroll area outside a grid scrolls sideways.
    void expectNoSidewaysScrolling(const std::string &screen) const
    {
        for (QAbstractScrollArea *area : m_window->findChildren<QAbstractScrollArea *>()) {
            if (!area->isVisibleTo(m_window) || area->inherits("QAbstractItemView"))
                continue;
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible() && area->horizontalScrollBar()->maximum() > 0)
                << screen << ": " << area->objectName().toStdString() << " of " << area->parentWidget()->metaObject()->className()
                << " scrolls sideways by " << area->horizontalScrollBar()->maximum();
        }
    }

    // A scroll bar that is shown sits at the window's right edge, not in the middle of the screen.
    void expectScrollBarsAtTheEdge(QWidget *page, const std::string &screen) const
    {
        for (QAbstractScrollArea *area : page->findChildren<QAbstractScrollArea *>()) {
            QScrollBar *bar = area->verticalScrollBar();
            if (!area->isVisibleTo(m_window) || !bar->isVisibleTo(m_window) || area->inherits("QAbstractItemView"))
                continue;
            const int right = bar->mapTo(m_window, QPoint(bar->width() - 1, 0)).x();
            EXPECT_GE(right, m_window->width() - 4) << screen << ": the scroll bar of " << area->objectName().toStdString()
                                                     << " ends at " << right;
        }
    }

    // A button keeps its look hovered and pressed: its text or icon stays visible on its face.
    void expectButtonsKeepTheirLook(QWidget *page, const std::string &screen) const
    {
        for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
            if (!button->isVisibleTo(m_window) || button->size().isEmpty() || (button->text().isEmpty() && button->icon().isNull()))
                continue;
            const std::string name = screen + ": " + button->metaObject()->className() + "#" + button->objectName().toStdString()
                                     + " '" + button->text().toStdString() + "'";
            // Grabbed from the window, so the face is seen over what lies under it.
            const QRect face(button->mapTo(m_window, QPoint(0, 0)), button->size());
            if (!m_window->rect().contains(face))
                continue; // scrolled out of sight
            const auto look = [&] { return m_window->grab(face).toImage(); };
            EXPECT_TRUE(showsSomething(look())) << name << " is blank";
            button->setAttribute(Qt::WA_UnderMouse, true);
            EXPECT_TRUE(showsSomething(look())) << name << " is blank when hovered";
            const bool wasDown = button->isDown();
            button->setDown(true);
            EXPECT_TRUE(showsSomething(look())) << name << " is blank when pressed";
            button->setDown(wasDown);
            button->setAttribute(Qt::WA_UnderMouse, false);
        }
    }

private:
    // Something stands out on the face: some pixels differ clearly from its main colour (a text or
    // icon drawn in the colour of its background shows nothing).
    static bool showsSomething(const QImage &face)
    {
        QHash<QRgb, int> counts;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                ++counts[face.pixel(x, y)];
        QRgb main = 0;
        int most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most) {
                most = it.value();
                main = it.key();
            }
        int standingOut = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            const int distance = std::abs(qRed(it.key()) - qRed(main)) + std::abs(qGreen(it.key()) - qGreen(main)) +
                                 std::abs(qBlue(it.key()) - qBlue(main));
            if (distance > 90)
                standingOut += it.value();
        }
        return standingOut >= 12;
    }

    bool insideVerticalScroll(QWidget *control) const
    {
        for (QWidget *w = control->parentWidget(); w && w != m_window; w = w->parentWidget()) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
                return area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        }
        return false;
    }

    QWidget *m_window;
};

// The innermost widgets whose least width is above the given one: what holds a window wider.
std::string widthHolders(QWidget *root, int width)
{
    std::string found;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(root))
            continue;
        const int least = std::max(w->minimumSizeHint().width(), w->minimumWidth());
        if (least <= width)
            continue;
        bool inner = true;
        for (QWidget *child : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(root) && std::max(child->minimumSizeHint().width(), child->minimumWidth()) > width)
                inner = false;
        if (inner)
            found += std::string(w->metaObject()->className()) + "#" + w->objectName().toStdString() + "(" +
                     std::to_string(least) + ") ";
    }
    return found;
}

class ScreenReach : public Journey, public testing::WithParamInterface<QSize> {
protected:
    QString sized(const char *name) const
    {
        return QStringLiteral("reach_%1_%2x%3").arg(QLatin1String(name)).arg(GetParam().width()).arg(GetParam().height());
    }
};

TEST_P(ScreenReach, EveryControlOfTheRoadLiesWithinTheWindow)
{
    const QSize size = GetParam();
    quitApp();
    startApp(size);
    MainWindow &window = this->window();
    const Reach reach(&window);
    InstanceListWidget *list = nullptr;
    ASSERT_TRUE(waitFor([&] {
        list = window.findChild<InstanceListWidget *>(QStringLiteral("instanceLov"));
        return list && list->isVisible();
    }));
    grab(sized("1_login"));
    EXPECT_EQ(window.size(), size) << "nothing holds the window wider or taller than asked";
    reach.expectReachable(window.findChild<QWidget *>(QStringLiteral("loginCard")), "the login card");
    reach.expectReachable(list, "the instance list");
    reach.expectReachable(window.findChild<QPushButton *>(QStringLiteral("loginBtn")), "the login button");
    reach.expectNoSidewaysScrolling("login");
    reach.expectButtonsKeepTheirLook(window.centralWidget(), "login");

    DbConnection::instance().database().exec(
        "INSERT INTO navigation_group (group_name, group_code, sequence) VALUES ('Setup', 'SETUP', 10)");
    ASSERT_TRUE(signIn());
    grab(sized("2_dashboard"));
    EXPECT_EQ(window.size(), size) << widthHolders(&window, size.width());
    reach.expectReachable(topPage()->findChild<QWidget *>(QStringLiteral("openDrawer")), "the header's menu button");
    // The configuration tab is the one shown; the sample application's tab holds its module.
    QList<PrimaryNavigationElement *> tiles;
    for (PrimaryNavigationElement *tile : topPage()->findChildren<PrimaryNavigationElement *>())
        if (tile->isVisibleTo(&window))
            tiles << tile;
    EXPECT_EQ(tiles.size(), 18) << "the configuration tiles";
    for (PrimaryNavigationElement *tile : tiles)
        reach.expectReachable(tile, "tile " + tile->objectName().toStdString());
    reach.expectNoSidewaysScrolling("dashboard");
    reach.expectScrollBarsAtTheEdge(topPage(), "dashboard");
    reach.expectButtonsKeepTheirLook(topPage(), "dashboard");

    auto *local = topPage()->findChild<PrimaryNavigationElement *>(QStringLiteral("menuElement_LOCAL_ADMIN"));
    ASSERT_TRUE(local);
    awaitTask(local->boxTap());
    ASSERT_TRUE(waitFor([&] { return topPageName() == QLatin1String("moduleDashboard"); })) << topPageName().toStdString();
    grab(sized("3_module"));
    EXPECT_EQ(window.size(), size) << widthHolders(&window, size.width());
    reach.expectReachable(topPage()->findChild<QWidget *>(QStringLiteral("menuElement_navigation_group")),
                          "the navigation group menu");
    reach.expectNoSidewaysScrolling("module");
    reach.expectScrollBarsAtTheEdge(topPage(), "module");

    // The search page of the table, as its tile on the dashboard opens it; its results come in the grid.
    SettingsState::instance().searchResultDisplayType = SearchResultDisplayType::TABLE;
    ASSERT_TRUE(GlobalStates::navigateToSearchScreen(topPage(), QStringLiteral("navigation_group")));
    EntitySearchScreen *search = nullptr;
    ASSERT_TRUE(waitFor([&] { return (search = qobject_cast<EntitySearchScreen *>(topPage())) != nullptr; }))
        << topPageName().toStdString();
    grab(sized("4_search"));
    EXPECT_EQ(window.size(), size) << widthHolders(&window, size.width());
    const auto boxes = search->findChildren<QLineEdit *>();
    ASSERT_FALSE(boxes.isEmpty());
    for (QLineEdit *box : boxes) {
        if (box->isVisibleTo(&window) && !qobject_cast<QComboBox *>(box->parentWidget()))
            reach.expectReachable(box, "search value box " + box->parentWidget()->objectName().toStdString());
    }
    reach.expectReachable(search->findChild<QWidget *>(QStringLiteral("searchButton")), "the search button");
    reach.expectNoSidewaysScrolling("search");
    reach.expectButtonsKeepTheirLook(topPage(), "search");

    // The results in the grid: its pager and its edit button.
    awaitTask(search->search());
    SearchResultScreen *result = nullptr;
    ASSERT_TRUE(waitFor([&] { return (result = qobject_cast<SearchResultScreen *>(topPage())) != nullptr; }))
        << topPageName().toStdString();
    grab(sized("5_results"));
    EXPECT_EQ(window.size(), size) << widthHolders(&window, size.width());
    if (size.width() > 600) {
        reach.expectReachable(result->findChild<QWidget *>(QStringLiteral("resultNext")), "the pager");
        reach.expectReachable(result->findChild<QWidget *>(QStringLiteral("resultEditToggle")), "the grid's edit button");
    } else {
        // On a phone the pager and the edit button are entries of the results menu.
        reach.expectReachable(result->findChild<QWidget *>(QStringLiteral("resultMenu")), "the results menu");
    }
    reach.expectNoSidewaysScrolling("results");
    reach.expectButtonsKeepTheirLook(topPage(), "results");

    // A record: the form and its save button.
    ASSERT_TRUE(result->currentPage() && result->currentPage()->searchResult->items);
    const std::vector<Value> &rows = *result->currentPage()->searchResult->items;
    ASSERT_FALSE(rows.empty());
    const auto bloc = awaitTask(result->rowAction(FormAction::view, rows.front(), 0, true));
    ASSERT_TRUE(bloc);
    ASSERT_TRUE(waitFor([&] { return topPage() && topPage()->findChild<QToolButton *>("saveButton"); }))
        << topPageName().toStdString();
    awaitTask(bloc->settled());
    grab(sized("6_form"));
    EXPECT_EQ(window.size(), size) << widthHolders(&window, size.width());
    reach.expectReachable(topPage()->findChild<QToolButton *>("saveButton"), "the form's save button");
    for (QLineEdit *box : topPage()->findChildren<QLineEdit *>()) {
        if (box->isVisibleTo(&window))
            reach.expectReachable(box, "form field " + box->parentWidget()->objectName().toStdString());
    }
    reach.expectNoSidewaysScrolling("form");
    reach.expectButtonsKeepTheirLook(topPage(), "form");

    // The round view switches never lie over another button of the form (a field's camera).
    QWidget *switches = topPage()->findChild<QWidget *>(QStringLiteral("singleEntitySwitches"));
    ASSERT_TRUE(switches);
    // The part of a widget left uncut by its ancestors (a scroll area's viewport cuts its rows).
    const auto inWindow = [&window](QWidget *w) {
        QRect shown(w->mapTo(&window, QPoint(0, 0)), w->size());
        for (QWidget *a = w->parentWidget(); a && a != &window; a = a->parentWidget())
            shown &= QRect(a->mapTo(&window, QPoint(0, 0)), a->size());
        return shown;
    };
    for (QToolButton *round : switches->findChildren<QToolButton *>()) {
        for (QToolButton *other : topPage()->findChildren<QToolButton *>()) {
            if (switches->isAncestorOf(other) || !other->isVisibleTo(&window))
                continue;
            EXPECT_FALSE(inWindow(round).intersects(inWindow(other)))
                << round->objectName().toStdString() << " covers " << other->objectName().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DesktopAndPhone, ScreenReach, testing::Values(QSize(1280, 800), QSize(390, 844)),
                         [](const testing::TestParamInfo<QSize> &info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

// The widgets Tab stops at, in the order Tab visits them: the window's focus chain, with the test
// QWidget::focusNextPrevChild makes of each widget (a test window never becomes active under the
// offscreen platform, so the keys themselves cannot be pressed through the window).
QList<QWidget *> tabStops(QWidget *window)
{
    QList<QWidget *> stops;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isVisibleTo(window) && w->isEnabled())
            stops << w;
    }
    return stops;
}

// The controls a user acts on within a page: buttons, inputs and tap widgets that are shown.
QList<QWidget *> controlsOf(QWidget *page, QWidget *window)
{
    QList<QWidget *> controls;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || !w->isEnabled())
            continue;
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || KeyboardTap::isEnabled(w);
        if (control && !qobject_cast<QLineEdit *>(w->parentWidget()) && !qobject_cast<QComboBox *>(w->parentWidget()))
            controls << w;
    }
    return controls;
}

std::string namesOf(const QList<QWidget *> &widgets)
{
    std::string names;
    for (const QWidget *w : widgets)
        names += std::string(w->metaObject()->className()) + "#" + w->objectName().toStdString() + " ";
    return names;
}

using KeyboardReach = Journey;

TEST_F(KeyboardReach, TabReachesEveryControlOfTheDashboardAndTheForm)
{
    MainWindow &window = this->window();
    DbConnection::instance().database().exec(
        "INSERT INTO navigation_group (group_name, group_code, sequence) VALUES ('Setup', 'SETUP', 10)");
    ASSERT_TRUE(signIn());
    QTest::qWait(100);

    // The dashboard: every tile and button is a Tab stop.
    QWidget *dashboard = topPage();
    const QList<QWidget *> dashboardControls = controlsOf(dashboard, &window);
    ASSERT_GE(dashboardControls.size(), 18);
    QList<QWidget *> stops = tabStops(&window);
    QList<QWidget *> missed;
    for (QWidget *control : dashboardControls)
        if (!stops.contains(control))
            missed << control;
    EXPECT_TRUE(missed.isEmpty()) << "Tab never reaches " << namesOf(missed);

    // A tile answers Enter and Space as a click: Space on "Local" opens its module.
    auto *local = dashboard->findChild<PrimaryNavigationElement *>(QStringLiteral("menuElement_LOCAL_ADMIN"));
    ASSERT_TRUE(local);
    QWidget *localBox = nullptr;
    for (QWidget *w : local->findChildren<QWidget *>())
        if (KeyboardTap::isEnabled(w))
            localBox = w;
    ASSERT_TRUE(localBox);
    EXPECT_EQ(localBox->accessibleName(), QStringLiteral("Local"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(localBox);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    QTest::keyClick(localBox, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return topPageName() == QLatin1String("moduleDashboard"); })) << topPageName().toStdString();

    // The form of a record: its fields, its tabs' buttons and its save button are Tab stops.
    ASSERT_TRUE(GlobalStates::navigateToSearchScreen(topPage(), QStringLiteral("navigation_group")));
    EntitySearchScreen *search = nullptr;
    ASSERT_TRUE(waitFor([&] { return (search = qobject_cast<EntitySearchScreen *>(topPage())) != nullptr; }));
    awaitTask(search->search());
    SearchResultScreen *result = nullptr;
    ASSERT_TRUE(waitFor([&] { return (result = qobject_cast<SearchResultScreen *>(topPage())) != nullptr; }));
    ASSERT_TRUE(result->currentPage() && result->currentPage()->searchResult->items);
    const auto bloc = awaitTask(result->rowAction(FormAction::view, result->currentPage()->searchResult->items->front(), 0, true));
    ASSERT_TRUE(bloc);
    ASSERT_TRUE(waitFor([&] { return topPage() && topPage()->findChild<QToolButton *>("saveButton"); }));
    awaitTask(bloc->settled());
    QTest::qWait(100);
    QWidget *form = topPage();
    const QList<QWidget *> formControls = controlsOf(form, &window);
    ASSERT_TRUE(formControls.contains(form->findChild<QToolButton *>("saveButton")));
    stops = tabStops(&window);
    missed.clear();
    for (QWidget *control : formControls)
        if (!stops.contains(control))
            missed << control;
    EXPECT_TRUE(missed.isEmpty()) << "Tab never reaches " << namesOf(missed);
}

} // namespace
