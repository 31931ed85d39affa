// The flow menu, the navigation fragment, the hierarchy view and the application tabs.
#include "navigation_fixture.h"

#include "core/document/form_header.h"
#include "core/shell/screen_state.h"
#include "ui/navigation/application_tab.h"
#include "ui/navigation/flow_menu.h"
#include "ui/navigation/hierarchy_view.h"
#include "ui/navigation/navigation_fragment.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QVariantAnimation>

namespace {

TEST(FlowMenuOffsets, FoldedAtTenAndUnfoldedByStepPerPosition)
{
    struct Case {
        ElementPosition position;
        double t;
        QPointF child0;
        QPointF child2;
    };
    // Children 56 high on an 800-high screen (unit height 0.8): a step of 66, or of 80 to the right.
    const Case cases[] = {
        {ElementPosition::top, 0, {0, 10}, {0, 10}},
        {ElementPosition::top, 1, {0, 10}, {0, -122}},
        {ElementPosition::bottom, 0, {0, 10}, {0, 10}},
        {ElementPosition::bottom, 1, {0, 10}, {0, 142}},
        {ElementPosition::left, 0, {10, 0}, {10, 0}},
        {ElementPosition::left, 1, {10, 0}, {-122, 0}},
        {ElementPosition::right, 0, {10, 0}, {10, 0}},
        {ElementPosition::right, 1, {10, 0}, {170, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toValue(c.position).toStdString() + " t=" + std::to_string(c.t));
        EXPECT_EQ(FlowMenuGeometry::offset(c.position, 0, 56, c.t, 0.8), c.child0);
        EXPECT_EQ(FlowMenuGeometry::offset(c.position, 2, 56, c.t, 0.8), c.child2);
    }
}

class FlowMenuTest : public NavigationTest {
protected:
    FlowMenu *makeMenu()
    {
        auto *menu = new FlowMenu(
            {
                {"table_chart", "Table", [this](const QString &a) { pressed << a; }, "TABLE"},
                {"account_tree", "Hierarchy", [this](const QString &a) { pressed << a; }, "hirearchy"},
                {FlowMenu::menuIcon, "Toggle data format menu", [this](const QString &a) { pressed << a; }, "menu"},
            },
            std::nullopt, window.get());
        menu->resize(menu->sizeHint());
        menu->show();
        return menu;
    }
    static bool settledAt(FlowMenu *menu, double value)
    {
        return waitFor([&] {
            return menu->animation()->state() == QAbstractAnimation::Stopped && menu->value() == value;
        });
    }
    QStringList pressed;
};

TEST_F(FlowMenuTest, AnItemUnfoldsThenFoldsAndIsHighlightedWhileTheMenuItemOnlyToggles)
{
    FlowMenu *menu = makeMenu();
    EXPECT_EQ(menu->position(), ElementPosition::right);
    EXPECT_EQ(menu->selectedIcon(), FlowMenu::menuIcon);
    EXPECT_EQ(menu->button(0)->pos(), menu->button(2)->pos()); // folded: all in one place

    QTest::mouseClick(menu->button(1), Qt::LeftButton);
    ASSERT_TRUE(settledAt(menu, 1.0));
    EXPECT_EQ(menu->selectedIcon(), "account_tree");
    EXPECT_TRUE(menu->button(1)->property("selected").toBool());
    EXPECT_LT(menu->button(0)->x(), menu->button(2)->x()); // fanned out to the right

    menu->press(1);
    ASSERT_TRUE(settledAt(menu, 0.0));
    EXPECT_EQ(pressed, (QStringList{"hirearchy", "hirearchy"}));

    menu->press(2);
    ASSERT_TRUE(settledAt(menu, 1.0));
    EXPECT_EQ(menu->selectedIcon(), "account_tree");
    menu->press(2);
    ASSERT_TRUE(settledAt(menu, 0.0));
    EXPECT_FALSE(menu->button(2)->property("selected").toBool());
}

class Fragment : public NavigationTest {
protected:
    static QList<QWidget *> labels(const QStringList &texts)
    {
        QList<QWidget *> views;
        for (const QString &t : texts) {
            auto *label = new QLabel(t);
            label->setObjectName("view_" + t);
            views << label;
        }
        return views;
    }
};

TEST_F(Fragment, WithoutAStartingLookItDrawsTheGridAndTogglesThroughBoxAndList)
{
    QList<MenuElementType> asked;
    auto *fragment = new NavigationFragment({.views = labels({"Items", "Orders"}),
                                             .onPress =
                                                 [&](MenuElementType look) {
                                                     asked << look;
                                                     return labels({"Receipts"});
                                                 }},
                                            window.get());
    fragment->show();
    settle();
    const int tile = qRound(10 * DeviceDetails::defaultFontSize() - DeviceDetails::defaultFontSize());
    EXPECT_EQ(fragment->elementType(), std::nullopt);
    EXPECT_EQ(fragment->toggleButton()->toolTip(), "Grid View");
    EXPECT_EQ(find<QLabel>("view_Items")->size(), QSize(tile, tile));
    EXPECT_EQ(fragment->sizeHint().width(), 1280 - 300);

    QTest::mouseClick(fragment->toggleButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(fragment->elementType(), MenuElementType::box);
    EXPECT_EQ(fragment->toggleButton()->toolTip(), "List View");
    EXPECT_FALSE(find<QLabel>("view_Items"));
    ASSERT_TRUE(find<QLabel>("view_Receipts"));

    QTest::mouseClick(fragment->toggleButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(fragment->elementType(), MenuElementType::list);
    EXPECT_EQ(fragment->toggleButton()->toolTip(), "Grid View");
    EXPECT_EQ(find<QLabel>("view_Receipts")->size(), QSize(300, qRound(3.5 * DeviceDetails::defaultFontSize())));
    EXPECT_EQ(asked, (QList<MenuElementType>{MenuElementType::box, MenuElementType::list}));
}

TEST_F(Fragment, AnOwnerThatBuildsTheViewsIsToldTheTitleAndTheLook)
{
    std::vector<std::pair<QString, MenuElementType>> told;
    auto *fragment = new NavigationFragment({.elementType = MenuElementType::list,
                                             .title = "Inventory",
                                             .views = labels({"Items"}),
                                             .onOwnerPress = [&](const QString &title,
                                                                 MenuElementType look) { told.emplace_back(title, look); },
                                             .width = 500},
                                            window.get());
    fragment->show();
    fragment->toggle();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], std::make_pair(QString("Inventory"), MenuElementType::box));
    EXPECT_TRUE(find<QLabel>("view_Items")); // the owner's views stay until it hands new ones
    fragment->setViews(labels({"Lots"}));
    settle();
    EXPECT_FALSE(find<QLabel>("view_Items"));
    EXPECT_TRUE(find<QLabel>("view_Lots"));
    EXPECT_EQ(fragment->sizeHint().width(), 500);
}

std::shared_ptr<FormHeader> docWith(const Value &values)
{
    auto doc = std::make_shared<FormHeader>();
    doc->formData = std::make_shared<Value>(values);
    return doc;
}

std::shared_ptr<FormHeader> linesOf(const std::vector<Value> &lines)
{
    auto doc = std::make_shared<FormHeader>();
    for (const Value &line : lines)
        doc->formLines->push_back(docWith(line));
    return doc;
}

const Value kRoot{{"vvLevelName", "Plant"}, {"vvLevelDescription", "Main plant"}, {"vvLevelUniqueCode", "P1"}};

TEST(PrepareDataSet, RootFirstThenTheUsableLinesInOrder)
{
    const auto lines = linesOf({
        {{"vvLevelName", "Line A"}, {"vvLevelUniqueCode", "A"}, {"vvLevel", 1}},
        {{"vvLevelName", "Own parent"}, {"vvLevelUniqueCode", "B"}, {"vvLevel", "1"}, {"vvLevelParentUniqueCode", "B"}},
        {{"vvLevelName", "Cell"}, {"vvLevelUniqueCode", "C"}, {"vvLevel", 2.0}, {"vvLevelParentUniqueCode", "A"}},
        {{"vvLevelName", "Negative"}, {"vvLevelUniqueCode", "N"}, {"vvLevel", -1}},
        {{"vvLevelName", "No level"}, {"vvLevelUniqueCode", "L"}},
        {{"vvLevelName", "Unreadable level"}, {"vvLevelUniqueCode", "U"}, {"vvLevel", "one"}},
        {{"vvLevelUniqueCode", "X"}, {"vvLevel", 1}},                  // no name
        {{"vvLevelName", "No code"}, {"vvLevel", 1}},                  // no code
        {{"vvLevelName", "Empty code"}, {"vvLevelUniqueCode", ""}, {"vvLevel", 1}},
        {{"vvLevelName", "Empty parent"}, {"vvLevelUniqueCode", "E"}, {"vvLevel", 1}, {"vvLevelParentUniqueCode", ""}},
    });
    const QList<HirearchyElement> expected{
        {"Plant", QString("Main plant"), 0, "P1", QString("P1")},
        {"Line A", std::nullopt, 1, "A", QString("P1")},
        {"Own parent", std::nullopt, 1, "B", QString("P1")},
        {"Cell", std::nullopt, 2, "C", QString("A")},
        {"Empty parent", std::nullopt, 1, "E", QString("P1")},
    };
    EXPECT_EQ(HirearchyData::prepareDataSet(lines, docWith(kRoot)), expected);
}

TEST(PrepareDataSet, EmptyWithoutARootOrLines)
{
    const auto someLines = linesOf({{{"vvLevelName", "A"}, {"vvLevelUniqueCode", "A"}, {"vvLevel", 1}}});
    struct Case {
        const char *name;
        std::shared_ptr<FormHeader> lines;
        std::shared_ptr<FormHeader> header;
    };
    const Case cases[] = {
        {"no lines document", nullptr, docWith(kRoot)},
        {"no header document", someLines, nullptr},
        {"header without values", someLines, std::make_shared<FormHeader>()},
        {"header without a name", someLines, docWith({{"vvLevelUniqueCode", "P1"}})},
        {"header without a code", someLines, docWith({{"vvLevelName", "Plant"}})},
        {"no lines", linesOf({}), docWith(kRoot)},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(HirearchyData::prepareDataSet(c.lines, c.header).isEmpty()) << c.name;
}

TEST(TreeCheck, OneRootUniqueCodesNoGapsAndMoreThanOneNode)
{
    const HirearchyElement root{"Plant", std::nullopt, 0, "P1", QString("P1")};
    const HirearchyElement a{"A", std::nullopt, 1, "A", QString("P1")};
    const HirearchyElement c{"C", std::nullopt, 3, "C", QString("A")};
    const HirearchyElement secondRoot{"Other", std::nullopt, 0, "P2", QString("P2")};
    const HirearchyElement sameCode{"Again", std::nullopt, 1, "A", QString("P1")};
    struct Case {
        const char *name;
        QList<HirearchyElement> elements;
        bool drawable;
        QString message;
    };
    const Case cases[] = {
        {"a tree", {root, a}, true, ""},
        {"a missing level", {root, a, c}, false, "Invalid data set.\nMissing levels 2"},
        {"two roots", {root, secondRoot, a}, false, "Invalid data set.\nCollected ids P1, P2, A"},
        {"a code twice", {root, a, sameCode}, false, "Invalid data set.\nCollected ids P1, A, A"},
        {"the root alone", {root}, false, "Invalid data set.\nCollected ids P1"},
    };
    for (const Case &k : cases) {
        const HirearchyData::TreeCheck check = HirearchyData::checkTree(k.elements);
        EXPECT_EQ(check.drawable, k.drawable) << k.name;
        EXPECT_EQ(check.message, k.message) << k.name;
    }
}

class Hierarchy : public NavigationTest {};

TEST_F(Hierarchy, NodesHangUnderTheirParentsAndASecondRootIsReported)
{
    auto lines = linesOf({
        {{"vvLevelName", "Line A"}, {"vvLevelUniqueCode", "A"}, {"vvLevel", 1}},
        {{"vvLevelName", "Cell"}, {"vvLevelUniqueCode", "C"}, {"vvLevel", 2}, {"vvLevelParentUniqueCode", "A"}},
        {{"vvLevelName", "Line B"}, {"vvLevelUniqueCode", "B"}, {"vvLevel", 1}},
    });
    auto *view = new HirearchyView(lines, docWith(kRoot), window.get());
    view->resize(window->size());
    view->show();
    settle();
    QTreeWidget *tree = view->page()->tree();
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Plant");
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), "Line A");
    ASSERT_EQ(root->child(0)->childCount(), 1);
    EXPECT_EQ(root->child(0)->child(0)->text(0), "Cell");
    EXPECT_EQ(root->child(1)->text(0), "Line B");
    EXPECT_EQ(view->page()->geometry(), QRect(128, 80, 1024, 640)); // 80 % of the screen, centred

    lines->formLines->push_back(docWith({{"vvLevelName", "Root again"}, {"vvLevelUniqueCode", "R"}, {"vvLevel", 0}}));
    HirearchyView invalid(lines, docWith(kRoot));
    ASSERT_TRUE(invalid.page()->message());
    EXPECT_FALSE(invalid.page()->tree());
    EXPECT_EQ(invalid.page()->message()->text(), "Invalid data set.\nCollected ids P1, A, C, B, R");
}

class ApplicationTabs : public NavigationTest {};

TEST_F(ApplicationTabs, OnePagePerMainTabInOrderReachedByIndexOrKeyboard)
{
    auto *home = new QLabel("home");
    ScreenState::setMainTab("HomePage", home);
    {
        ApplicationTab alone(ScreenState::instance().mainTabs);
        EXPECT_EQ(alone.count(), 1);
        EXPECT_EQ(alone.currentPage(), home);
        alone.setCurrentIndex(1); // nothing beyond the last page
        EXPECT_EQ(alone.currentIndex(), 0);
        home->setParent(nullptr);
    }
    auto *second = new QLabel("second");
    ScreenState::setMainTab("Second", second);
    auto *tabs = new ApplicationTab(ScreenState::instance().mainTabs, window.get());
    tabs->resize(window->size());
    tabs->show();
    EXPECT_EQ(tabs->pageNames(), (QStringList{"HomePage", "Second"}));
    tabs->setCurrentIndex(1);
    EXPECT_EQ(tabs->currentPage(), second);
    QTest::keyClick(second, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentPage(), home);
    QTest::keyClick(home, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentPage(), second);
}

} // namespace
