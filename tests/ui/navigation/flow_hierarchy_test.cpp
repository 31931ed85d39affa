// The flow menu, the navigation fragment, the hierarchy view and the application tabs.
#include "navigation_fixture.h"

#include "core/document/form_header.h"
#include "core/shell/screen_state.h"
#include "ui/navigation/application_tab.h"
#include "ui/navigation/flow_menu.h"
#include "ui/navigation/hierarchy_view.h"
#include "ui/navigation/navigation_fragment.h"
#include "ui/navigation/tidy_tree_layout.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QGraphicsView>
#include <QVariantAnimation>
#include <QWheelEvent>

namespace {

// Checks the placement formula without any widget. Position 0 stays 10 away from the origin at
// both ends of the animation, and each further position adds one step once unfolded.
TEST(FlowMenuOffsets, FoldedAtTenAndUnfoldedByStepPerPosition)
{
    // Here t is how far the menu is unfolded, from 0 to 1. Position 2 shows the step twice: 10 - 2
    // * 66 = -122 upwards or to the left, 10 + 2 * 66 = 142 downwards, and 10 + 2 * 80 = 170 to
    // the right.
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
    // Builds two ordinary items and the menu item, each writing its own argument to `pressed`. No
    // position is given, so the menu uses its default. The window owns the menu.
    FlowMenu *makeMenu()
    {
        auto *menu = new FlowMenu(
            {
                {"table_chart", "Table", [this](const QString &a) { pressed << a; }, "TABLE"},
                {"account_tree", "Hierarchy", [this](const QString &a) { pressed << a; }, "hirearchy"},
                {FlowMenu::menuIcon, "Toggle data format menu", [this](const QString &a) { pressed << a; }, "menu"},
            },
            std::nullopt, window.get());
        // No layout manages the menu, so it has to be given its size by hand before it is shown.
        menu->resize(menu->sizeHint());
        menu->show();
        return menu;
    }
    // Both conditions are needed. An animation that has not started yet is stopped too, and the
    // value alone could be read while it still runs. Comparing exactly works because the callers
    // ask only for the end values 0.0 and 1.0.
    static bool settledAt(FlowMenu *menu, double value)
    {
        return waitFor([&] {
            return menu->animation()->state() == QAbstractAnimation::Stopped && menu->value() == value;
        });
    }
    // Arguments in the order of the presses, for all items together.
    QStringList pressed;
};

// The ordinary items and the menu item both fold and unfold, but only a press on an ordinary item
// moves the highlight. Each step waits for the animation to end, as the next press starts from the
// state reached.
TEST_F(FlowMenuTest, AnItemUnfoldsThenFoldsAndIsHighlightedWhileTheMenuItemOnlyToggles)
{
    FlowMenu *menu = makeMenu();
    EXPECT_EQ(menu->position(), ElementPosition::right);
    EXPECT_EQ(menu->selectedIcon(), FlowMenu::menuIcon);
    EXPECT_EQ(menu->button(0)->pos(), menu->button(2)->pos()); // folded: all in one place

    // The event is sent to this button directly, so it arrives although the folded buttons lie on
    // top of each other.
    QTest::mouseClick(menu->button(1), Qt::LeftButton);
    ASSERT_TRUE(settledAt(menu, 1.0));
    EXPECT_EQ(menu->selectedIcon(), "account_tree");
    EXPECT_TRUE(menu->button(1)->property("selected").toBool());
    EXPECT_LT(menu->button(0)->x(), menu->button(2)->x()); // fanned out to the right

    // Pressing through the method has the same effect as the click: the menu goes the other way
    // and the argument is recorded once more.
    menu->press(1);
    ASSERT_TRUE(settledAt(menu, 0.0));
    EXPECT_EQ(pressed, (QStringList{"hirearchy", "hirearchy"}));

    menu->press(2);
    ASSERT_TRUE(settledAt(menu, 1.0));
    // The menu item has just unfolded the menu, yet the highlight stays on the item chosen
    // earlier.
    EXPECT_EQ(menu->selectedIcon(), "account_tree");
    menu->press(2);
    ASSERT_TRUE(settledAt(menu, 0.0));
    EXPECT_FALSE(menu->button(2)->property("selected").toBool());
}

// Supplies named labels as stand-alone views, so a test can ask by name which of them the fragment
// holds.
class Fragment : public NavigationTest {
protected:
    // Each text becomes a label named "view_" plus the text, for instance "view_Items". The labels
    // have no parent; they are meant to be handed to a fragment at once.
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

// Covers the fragment that fetches its own views: each toggle moves to the next look, asks the
// callback for views in that look and puts them in place of the old ones.
TEST_F(Fragment, WithoutAStartingLookItDrawsTheGridAndTogglesThroughBoxAndList)
{
    QList<MenuElementType> asked;
    // The callback writes to the local list by reference, so every toggle has to happen inside
    // this test.
    auto *fragment = new NavigationFragment({.views = labels({"Items", "Orders"}),
                                             .onPress =
                                                 [&](MenuElementType look) {
                                                     asked << look;
                                                     return labels({"Receipts"});
                                                 }},
                                            window.get());
    fragment->show();
    settle();
    // A grid tile is ten font sizes less one, so nine in all, rounded the same way as the
    // fragment's own size.
    const int tile = qRound(10 * DeviceDetails::defaultFontSize() - DeviceDetails::defaultFontSize());
    EXPECT_EQ(fragment->elementType(), std::nullopt);
    // The tooltip names the look the next press brings, not the present one: "Grid View" leads to
    // box, and "List View" then leads to list.
    EXPECT_EQ(fragment->toggleButton()->toolTip(), "Grid View");
    EXPECT_EQ(find<QLabel>("view_Items")->size(), QSize(tile, tile));
    // Without a width of its own the fragment asks for the screen's 1280 less 300, which is 980.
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
    // In the list look a row is 300 wide and three and a half font sizes high, so the same view is
    // resized by the look alone.
    EXPECT_EQ(find<QLabel>("view_Receipts")->size(), QSize(300, qRound(3.5 * DeviceDetails::defaultFontSize())));
    // Two toggles, two questions. The first drawing used the views passed in and asked for none.
    EXPECT_EQ(asked, (QList<MenuElementType>{MenuElementType::box, MenuElementType::list}));
}

// Here the owner makes the views. The fragment only reports its title and the new look, and waits
// for the owner to call setViews.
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
    // The report has to arrive during the call itself, since no events are run before it is
    // checked.
    fragment->toggle();
    ASSERT_EQ(told.size(), 1u);
    // The look reported is the one being switched to: the fragment began as a list, so the owner
    // hears box.
    EXPECT_EQ(told[0], std::make_pair(QString("Inventory"), MenuElementType::box));
    EXPECT_TRUE(find<QLabel>("view_Items")); // the owner's views stay until it hands new ones
    fragment->setViews(labels({"Lots"}));
    // The replaced views may be removed only when events run, so the lookup by name waits for
    // that.
    settle();
    EXPECT_FALSE(find<QLabel>("view_Items"));
    EXPECT_TRUE(find<QLabel>("view_Lots"));
    // A given width is used as it is and replaces the one derived from the screen.
    EXPECT_EQ(fragment->sizeHint().width(), 500);
}

// Wraps one set of values in a document of its own. The values are copied, so documents made from
// the same constant do not share data.
std::shared_ptr<FormHeader> docWith(const Value &values)
{
    auto doc = std::make_shared<FormHeader>();
    doc->formData = std::make_shared<Value>(values);
    return doc;
}

// Makes a document whose lines are documents in turn, each with its own values. The outer one gets
// no values, only lines, and an empty list gives a document without lines.
std::shared_ptr<FormHeader> linesOf(const std::vector<Value> &lines)
{
    auto doc = std::make_shared<FormHeader>();
    for (const Value &line : lines)
        doc->formLines->push_back(docWith(line));
    return doc;
}

// Header values for a usable root. There is no level among them, because the root's level is 0 by
// its place; its code P1 serves as the parent of lines that name none.
const Value kRoot{{"vvLevelName", "Plant"}, {"vvLevelDescription", "Main plant"}, {"vvLevelUniqueCode", "P1"}};

// Mixes four usable lines with six that must be dropped without disturbing the order of the
// others.
TEST(PrepareDataSet, RootFirstThenTheUsableLinesInOrder)
{
    // A level may come as 1, "1" or 2.0. A line is dropped when its name is absent, its code
    // absent or empty, or its level absent, negative or unreadable. A missing or empty parent, or
    // a line naming itself, does not drop it.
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
    // The root is its own parent. Line A, Own parent and Empty parent all fall back to P1, while
    // Cell keeps the parent A it names.
    const QList<HierarchyNode> expected{
        {"Plant", QString("Main plant"), 0, "P1", QString("P1")},
        {"Line A", std::nullopt, 1, "A", QString("P1")},
        {"Own parent", std::nullopt, 1, "B", QString("P1")},
        {"Cell", std::nullopt, 2, "C", QString("A")},
        {"Empty parent", std::nullopt, 1, "E", QString("P1")},
    };
    EXPECT_EQ(HierarchyNodes::prepareDataSet(lines, docWith(kRoot)), expected);
}

// Without both a complete root and at least one line there is nothing to arrange, so the result is
// an empty list and null documents are accepted.
TEST(PrepareDataSet, EmptyWithoutARootOrLines)
{
    // This line is usable by itself, so in the cases that include it the header must be what
    // empties the result.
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
        EXPECT_TRUE(HierarchyNodes::prepareDataSet(c.lines, c.header).isEmpty()) << c.name;
}

// Builds small node lists from shared pieces and checks three things for each: whether it can be
// drawn, the exact message, and the edges from parent to child.
TEST(TreeCheck, OneRootUniqueCodesNoGapsAndMoreThanOneNode)
{
    // The fields are name, description, level, own code and parent code. As in the prepared data,
    // the root names itself as its parent, which must not turn into an edge.
    const HierarchyNode root{"Plant", std::nullopt, 0, "P1", QString("P1")};
    const HierarchyNode a{"A", std::nullopt, 1, "A", QString("P1")};
    const HierarchyNode b{"B", std::nullopt, 1, "B", QString("P1")};
    const HierarchyNode underA{"A1", std::nullopt, 2, "A1", QString("A")};
    // Names A, which is on level 1, from level 3. Whether this shows up as a gap or as a level too
    // deep depends on how many other lines the list has.
    const HierarchyNode c{"C", std::nullopt, 3, "C", QString("A")};
    const HierarchyNode twoUp{"Skips", std::nullopt, 2, "S", QString("P1")}; // names the root, two levels up
    const HierarchyNode secondRoot{"Other", std::nullopt, 0, "P2", QString("P2")};
    const HierarchyNode sameCode{"Again", std::nullopt, 1, "A", QString("P1")};
    const HierarchyNode millionDown{"Deep", std::nullopt, 1'000'000, "D", QString("P1")};
    const HierarchyNode fiftyMillionDown{"Deeper", std::nullopt, 50'000'000, "D", QString("P1")};
    using Edges = QList<std::pair<QString, QString>>;
    struct Case {
        const char *name;
        QList<HierarchyNode> elements;
        bool drawable;
        QString message;
        Edges edges;
    };
    // Edges follow levels, not input order: underA comes before its parent here, yet its edge is
    // last. A level may not exceed the number of nodes besides the root. With a, b and c that is
    // 3, so level 3 passes and the missing 2 is reported; with only a and c it is 2, and level 3
    // is refused. Reading ends at a second root, whose code is left out, and that report comes
    // before one about gaps. A repeated code is listed twice.
    const Case cases[] = {
        {"a tree, edges level by level", {root, underA, a, b}, true, "", Edges{{"P1", "A"}, {"P1", "B"}, {"A", "A1"}}},
        {"a parent two levels up gives no edge", {root, a, twoUp}, true, "", Edges{{"P1", "A"}}},
        {"a missing level", {root, a, b, c}, false, "Invalid data set.\nMissing levels [2]", {}},
        {"no root below level 1", {a, underA}, false, "Invalid data set.\nMissing levels [0]", {}},
        {"a second root stops the reading", {root, a, secondRoot, b}, false, "Invalid data set.\nCollected ids [P1, A]", {}},
        {"a second root after a gap reports the codes read", {root, a, c, b, secondRoot}, false,
         "Invalid data set.\nCollected ids [P1, A, C, B]", {}},
        {"a level a million down", {root, millionDown}, false,
         "Invalid data set.\nLevel 1000000 is beyond the number of lines (1)", {}},
        {"a level fifty million down after a tree", {root, a, underA, fiftyMillionDown}, false,
         "Invalid data set.\nLevel 50000000 is beyond the number of lines (3)", {}},
        {"a level one beyond the lines", {root, a, c}, false,
         "Invalid data set.\nLevel 3 is beyond the number of lines (2)", {}},
        {"a code twice", {root, a, sameCode}, false, "Invalid data set.\nCollected ids [P1, A, A]", {}},
        {"the root alone", {root}, false, "Invalid data set.\nCollected ids [P1]", {}},
        {"nothing", {}, false, "Invalid data set.\nCollected ids []", {}},
    };
    // Every list is checked in one call, and a refused one must come back without edges, so a
    // caller cannot draw half a tree.
    for (const Case &k : cases) {
        const HierarchyNodes::TreeCheck check = HierarchyNodes::checkTree(k.elements);
        EXPECT_EQ(check.drawable, k.drawable) << k.name;
        EXPECT_EQ(check.message, k.message) << k.name;
        EXPECT_EQ(check.edges, k.edges) << k.name;
    }
}

// Box of width w (20 high) with the given children.
TidyTree::Node treeNode(double w, QList<int> children = {})
{
    // Children are indexes into the list of nodes passed to the layout, so a node's position in
    // that list is its identity.
    return {QSizeF(w, 20), std::move(children)};
}

// Gives exact corners for small trees, so that a change in spacing or centring shows up as a
// number.
TEST(TidyTree, ParentsCentredOverChildrenAndSubtreesKeptApart)
{
    // Boxes 20 high, 14 apart side by side and 30 apart between levels: levels start at 0, 50, 100.
    const TidyTree::Settings gaps{14, 30};
    // The corners are the top left ones, listed in the order of the nodes and not in the order
    // they are drawn.
    struct Case {
        const char *name;
        QList<TidyTree::Node> nodes;
        QList<QPointF> corners;
    };
    // In the parent of two, the children start at 0 and 40 + 14 = 54 and end at 94; the middle is
    // 47, less half the parent's 40 gives 27. In the wide subtree, node 1 has its centre at 74 and
    // node 2 at 209, so the root's centre is 141.5 and its left edge 121.5.
    const Case cases[] = {
        {"a lone node", {treeNode(40)}, {{0, 0}}},
        // Two children 40 wide, 14 apart; the parent centred over them.
        {"a parent of two", {treeNode(40, {1, 2}), treeNode(40), treeNode(40)}, {{27, 0}, {0, 50}, {54, 50}}},
        // Node 1's three children push node 2's subtree right; the root stays centred over 1 and 2.
        {"a wide subtree",
         {treeNode(40, {1, 2}), treeNode(40, {3, 4, 5}), treeNode(40, {6, 7}), treeNode(40), treeNode(40), treeNode(40),
          treeNode(40), treeNode(40)},
         {{121.5, 0}, {54, 50}, {189, 50}, {0, 100}, {54, 100}, {108, 100}, {162, 100}, {216, 100}}},
        // Two roots (nobody lists them) stand side by side, 14 apart.
        {"a forest", {treeNode(40), treeNode(60)}, {{0, 0}, {54, 0}}},
        // When the last subtree is pushed right, the two small ones between are spread evenly
        // (16 and 32 of the 48), not left heaped against the first.
        {"evenly spread middles",
         {treeNode(10, {1, 2, 3, 4}), treeNode(10, {5, 6, 7, 8, 9}), treeNode(10), treeNode(10),
          treeNode(10, {10, 11, 12, 13, 14}), treeNode(10), treeNode(10), treeNode(10), treeNode(10), treeNode(10),
          treeNode(10), treeNode(10), treeNode(10), treeNode(10), treeNode(10)},
         {{108, 0}, {48, 50}, {88, 50}, {128, 50}, {168, 50}, {0, 100}, {24, 100}, {48, 100}, {72, 100}, {96, 100},
          {120, 100}, {144, 100}, {168, 100}, {192, 100}, {216, 100}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QPointF> corners = TidyTree::layout(c.nodes, gaps);
        // Stops before the loop if the numbers differ, as both lists are read with the same index.
        ASSERT_EQ(corners.size(), c.corners.size());
        for (qsizetype i = 0; i < corners.size(); ++i)
            EXPECT_EQ(corners[i], c.corners[i]) << "node " << i;
    }
}

// Input that is no proper tree, or is extremely deep, must still end with a place for every node.
// A layout that calls itself for each level would run out of stack on the chain.
TEST(TidyTree, CyclesAndDeepChainsAreLaidOutWithoutHanging)
{
    // A cycle has no root: its first node stands as one, and every node is placed once.
    const QList<QPointF> cycle = TidyTree::layout({treeNode(40, {1}), treeNode(40, {0})}, {});
    // This uses the default gaps: the second box starts at 84, which is the box height of 20 plus
    // 64 between levels.
    EXPECT_EQ(cycle, (QList<QPointF>{{0, 0}, {0, 84}}));
    // A chain far deeper than any stack of calls would bear.
    QList<TidyTree::Node> chain;
    // Each node has the next one as its only child; the last gets none, since its index plus one
    // would point past the list.
    for (int i = 0; i < 200000; ++i)
        chain << treeNode(10, i + 1 < 200000 ? QList<int>{i + 1} : QList<int>{});
    const QList<QPointF> placed = TidyTree::layout(chain, {10, 10});
    // One level takes 20 for the box and 10 for the gap, and the last of 200000 nodes has 199999
    // levels above it. All boxes are equally wide, so x stays 0.
    EXPECT_EQ(placed.back(), QPointF(0, 199999 * 30.0));
}

class Hierarchy : public NavigationTest {};

// Takes documents all the way to boxes on the page: the lines are prepared, checked and laid out,
// or the page shows the reason for refusing them.
TEST_F(Hierarchy, BoxesStandUnderTheirParentsZoomIsBoundedAndASecondRootIsReported)
{
    auto lines = linesOf({
        {{"vvLevelName", "Line A"}, {"vvLevelUniqueCode", "A"}, {"vvLevel", 1}},
        {{"vvLevelName", "Cell"}, {"vvLevelUniqueCode", "C"}, {"vvLevel", 2}, {"vvLevelParentUniqueCode", "A"}},
        {{"vvLevelName", "Line B"}, {"vvLevelUniqueCode", "B"}, {"vvLevel", 1}},
    });
    auto *view = new HierarchyView(lines, docWith(kRoot), window.get());
    view->resize(window->size());
    view->show();
    settle();
    TreeViewPage *page = view->page();
    // The graph exists only for data that can be drawn; everything below depends on it, so the
    // test stops here otherwise.
    ASSERT_TRUE(page->graph());
    const QMap<QString, QRectF> boxes = page->boxes();
    // Boxes are looked up by the node's code. The map sorts its keys, so the order here is
    // alphabetical and says nothing about the tree.
    ASSERT_EQ(boxes.keys(), (QStringList{"A", "B", "C", "P1"}));
    // Only relations between boxes are checked, as their sizes depend on text and font: each level
    // lies below the one above, and brothers stand level.
    EXPECT_LT(boxes["P1"].bottom(), boxes["A"].top());
    EXPECT_DOUBLE_EQ(boxes["A"].top(), boxes["B"].top());
    EXPECT_LT(boxes["A"].bottom(), boxes["C"].top());
    // The root is centred over its two children, whereas a single child such as C stands straight
    // under its parent.
    EXPECT_DOUBLE_EQ(boxes["P1"].center().x(), (boxes["A"].center().x() + boxes["B"].center().x()) / 2);
    EXPECT_DOUBLE_EQ(boxes["C"].center().x(), boxes["A"].center().x());
    EXPECT_FALSE(boxes["A"].intersects(boxes["B"]));
    EXPECT_EQ(view->page()->geometry(), QRect(128, 80, 1024, 640)); // 80 % of the screen, centred

    // The wheel zooms in and out, never beyond 0.01 and 3.
    QWidget *viewport = page->graph()->viewport();
    const QPointF centre = viewport->rect().center();
    // One notch of a usual mouse wheel is an angle of 120, positive for zooming in. The event goes
    // to the viewport, where a graphics view receives its wheel input, and is handled before the
    // call returns, so the zoom can be read at once.
    const auto wheel = [&](int notches) {
        QWheelEvent event(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &event);
    };
    wheel(1);
    EXPECT_GT(page->zoom(), 1.0);
    // Forty notches are more than enough to reach the upper bound; the surplus ones must leave the
    // zoom exactly on it.
    for (int i = 0; i < 40; ++i)
        wheel(1);
    EXPECT_DOUBLE_EQ(page->zoom(), TreeViewPage::maxZoom);
    // Twice as many notches back, since the way down starts at the upper bound and has to pass the
    // starting zoom before it reaches the lower one.
    for (int i = 0; i < 80; ++i)
        wheel(-1);
    EXPECT_DOUBLE_EQ(page->zoom(), TreeViewPage::minZoom);

    // A level sent from far below the lines is refused by itself, not listed level by level.
    auto deep = linesOf({{{"vvLevelName", "Deep"}, {"vvLevelUniqueCode", "D"}, {"vvLevel", 50'000'000}}});
    // The view has no parent and ends with the test. It is not shown either: graph and message are
    // settled when it is constructed.
    HierarchyView refused(deep, docWith(kRoot));
    EXPECT_FALSE(refused.page()->graph());
    EXPECT_EQ(refused.page()->message(), "Invalid data set.\nLevel 50000000 is beyond the number of lines (1)");

    // Level 0 is not negative, so this line survives the preparation and is caught only by the
    // tree check as a second root. It is added to the document already used above, which is why a
    // new view is built to read it.
    lines->formLines->push_back(docWith({{"vvLevelName", "Root again"}, {"vvLevelUniqueCode", "R"}, {"vvLevel", 0}}));
    HierarchyView invalid(lines, docWith(kRoot));
    EXPECT_FALSE(invalid.page()->graph());
    // The codes follow the order of the lines, with the root first; R is absent because reading
    // stopped there.
    EXPECT_EQ(invalid.page()->message(), "Invalid data set.\nCollected ids [P1, A, C, B]");
    EXPECT_TRUE(invalid.findChild<QWidget *>("treeViewMessage"));
}

class ApplicationTabs : public NavigationTest {};

// The pages come from the main tabs kept in ScreenState. One is tried alone first, then two
// together, so the order of registration and both ways of switching can be seen.
TEST_F(ApplicationTabs, OnePagePerMainTabInOrderReachedByIndexOrKeyboard)
{
    auto *home = new QLabel("home");
    ScreenState::setMainTab("HomePage", home);
    {
        ApplicationTab alone(ScreenState::instance().mainTabs);
        EXPECT_EQ(alone.count(), 1);
        EXPECT_EQ(alone.currentPage(), home);
        // An index past the end is ignored and the current page stays.
        alone.setCurrentIndex(1); // nothing beyond the last page
        EXPECT_EQ(alone.currentIndex(), 0);
        // The tab widget has taken the page as its child and would delete it at the end of this
        // block. Releasing it first keeps `home` alive for the second tab widget and keeps the
        // pointer held in ScreenState valid.
        home->setParent(nullptr);
    }
    auto *second = new QLabel("second");
    ScreenState::setMainTab("Second", second);
    auto *tabs = new ApplicationTab(ScreenState::instance().mainTabs, window.get());
    tabs->resize(window->size());
    tabs->show();
    // Pages stand in the order in which their tabs were set.
    EXPECT_EQ(tabs->pageNames(), (QStringList{"HomePage", "Second"}));
    tabs->setCurrentIndex(1);
    EXPECT_EQ(tabs->currentPage(), second);
    // The key goes to the page and not to the tab widget, so this also shows that the shortcut
    // works from within a page. Page up leads to the previous page, page down to the next.
    QTest::keyClick(second, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentPage(), home);
    QTest::keyClick(home, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentPage(), second);
}

} // namespace
