// Pictures of the navigation pieces at a desktop and a phone size, saved under the build folder
// (screenshots/navigation_*.png) to look at.
#include "navigation_fixture.h"

#include "core/document/form_header.h"
#include "core/shell/pinned_windows.h"
#include "ui/navigation/flow_menu.h"
#include "ui/navigation/hierarchy_view.h"
#include "ui/navigation/navigation_fragment.h"
#include "ui/navigation/primary_drawer.h"
#include "ui/navigation/window_dock.h"

#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Runs the test body once for each size listed at the end of the file. The size also goes into the
// picture names, so one run does not overwrite the pictures of the other.
class NavigationScreenshots : public NavigationTest, public testing::WithParamInterface<QSize> {
protected:
    // QSize(390, 844) gives "_390x844".
    QString suffix() const
    {
        return QStringLiteral("_%1x%2").arg(GetParam().width()).arg(GetParam().height());
    }
    // The window owns the new layout. A QWidget takes one layout, so call this once per window and
    // after resizeWindow.
    QVBoxLayout *column()
    {
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        return layout;
    }
    // The values are copied into a Value of the document's own, so documents made here share no
    // form data.
    static std::shared_ptr<FormHeader> shotDocument(const Value &values)
    {
        auto doc = std::make_shared<FormHeader>();
        doc->formData = std::make_shared<Value>(values);
        return doc;
    }
};

TEST_P(NavigationScreenshots, DrawerDockFlowMenuAndHierarchy)
{
    resizeWindow(GetParam());
    QVBoxLayout *layout = column();
    auto *body = new QLabel(QStringLiteral("Dashboard"));
    body->setAlignment(Qt::AlignCenter);
    layout->addWidget(body, 1);
    for (const char *path : {"purchaseOrders", "receipts", "workOrders"}) {
        auto doc = shotDocument(Value::object());
        doc->entityPath = path;
        ASSERT_TRUE(PinnedWindows::pin({doc, nullptr, nullptr}));
    }
    layout->addWidget(new WindowListBarDown({.dockFlag = true}));
    settle();
    grab(window.get(), "navigation_dock" + suffix());

    PrimaryDrawer::open(body);
    settle();
    grab(window.get(), "navigation_drawer" + suffix());
    // Looked up after the picture is saved, so the picture is there to look at even when this
    // check fails.
    ASSERT_TRUE(find<QWidget>("primaryDrawerOverlay"));
    find<QWidget>("primaryDrawerOverlay")->deleteLater();
    settle();

    auto *menu = new FlowMenu({{"table_chart", "Table", {}, "TABLE"},
                               {"view_list", "List", {}, "LIST"},
                               {"account_tree", "Hierarchy", {}, "hirearchy"},
                               {FlowMenu::menuIcon, "Toggle data format menu", {}, "menu"}},
                              std::nullopt, window.get());
    // The menu is a child of the window but not part of its layout, so it needs its size and place
    // set by hand.
    menu->resize(menu->sizeHint());
    menu->move(16, 16);
    menu->show();
    menu->press(1);
    // The picture must show the end of the movement; an animation still running after the default
    // 2000 ms fails the test.
    ASSERT_TRUE(waitFor([&] { return menu->animation()->state() == QAbstractAnimation::Stopped; }));
    settle();
    grab(window.get(), "navigation_flow_menu" + suffix());
    // Deleted at once so that it does not lie over the hierarchy picture; its parent would
    // otherwise keep it until the window goes.
    delete menu;

    auto lines = std::make_shared<FormHeader>();
    // A line hangs under the line whose vvLevelUniqueCode equals its vvLevelParentUniqueCode: both
    // cells name L1, while L2 stays without children.
    const std::vector<Value> lineValues{
        {{"vvLevelName", "Assembly line 1"}, {"vvLevelUniqueCode", "L1"}, {"vvLevel", 1}},
        {{"vvLevelName", "Cell 1-A"}, {"vvLevelUniqueCode", "C1A"}, {"vvLevel", 2}, {"vvLevelParentUniqueCode", "L1"}},
        {{"vvLevelName", "Cell 1-B"}, {"vvLevelUniqueCode", "C1B"}, {"vvLevel", 2}, {"vvLevelParentUniqueCode", "L1"}},
        {{"vvLevelName", "Assembly line 2"}, {"vvLevelUniqueCode", "L2"}, {"vvLevel", 1}},
    };
    for (const Value &v : lineValues)
        lines->formLines->push_back(shotDocument(v));
    auto *tree = new HierarchyView(
        lines, shotDocument({{"vvLevelName", "Plant Berlin"}, {"vvLevelDescription", "Main plant"}, {"vvLevelUniqueCode", "P1"}}),
        window.get());
    // The tree covers the dashboard and dock by geometry and raise, and fills its background so
    // that they do not show through.
    tree->setGeometry(window->rect());
    tree->setAutoFillBackground(true);
    tree->show();
    tree->raise();
    settle();
    ASSERT_TRUE(tree->page()->graph());
    grab(window.get(), "navigation_hierarchy" + suffix());
}

INSTANTIATE_TEST_SUITE_P(Sizes, NavigationScreenshots, testing::Values(QSize(1280, 800), QSize(390, 844)));

} // namespace
