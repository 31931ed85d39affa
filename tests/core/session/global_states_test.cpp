/*
 * Checks the process-wide state behind GlobalStates: unique ids, page size, caches, entity
 * screens, theme colours, notifiers and main tabs. Several values are built on first read and then
 * kept, which is why the fixture resets the state before each test; otherwise a result would
 * depend on which test ran earlier. The tests change the state directly through state() and read
 * it back through the accessors.
 */
#include "core/shell/change_notifiers.h"
#include "core/shell/device_details.h"
#include "core/session/global_states.h"
#include "core/foundation/text_controller.h"

#include <QDateTime>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class GlobalStatesTest : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        // The input field height is derived from the screen size, so sizes set by an earlier test
        // must go as well.
        DeviceDetails::reset();
    }
    void TearDown() override { GlobalStates::reset(); }
};

TEST_F(GlobalStatesTest, FirstUniqueIdIsTheMicrosecondClockThenCountsUp)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch() * 1000;
    const qint64 first = GlobalStates::getNextUniqueId();
    // The millisecond clock drops up to 999 microseconds, so one more millisecond is added to the
    // upper bound. With 5000.7 ms on the clock, the id is 5000700 and the bounds are 5000000 and
    // 5001000.
    const qint64 after = QDateTime::currentMSecsSinceEpoch() * 1000 + 1000;
    EXPECT_GE(first, before);
    EXPECT_LE(first, after);
    EXPECT_EQ(GlobalStates::getNextUniqueId(), first + 1);
    EXPECT_EQ(GlobalStates::getNextUniqueId(), first + 2);
}

TEST_F(GlobalStatesTest, StartingIdSkipsIdsAlreadyHandedOut)
{
    const qint64 first = GlobalStates::getNextUniqueId();
    GlobalStates::getNextUniqueId(); // first + 1
    // first + 1 is taken, so the next free one above is answered.
    EXPECT_EQ(GlobalStates::getNextUniqueId(first), first + 2);
    // A starting id far above the issued ones is honoured as given.
    EXPECT_EQ(GlobalStates::getNextUniqueId(first + 100), first + 101);
}

TEST_F(GlobalStatesTest, RememberedIdsAreStartedAfreshAfterAThousandButNeverReissued)
{
    // A reference to the live list, so the size checks below see each change made by
    // getNextUniqueId.
    auto &ids = GlobalStates::state().qvUniqueIds;
    const qint64 first = GlobalStates::getNextUniqueId();
    for (int i = 0; i < 1000; ++i)
        GlobalStates::getNextUniqueId();
    // The first id and the thousand from the loop make 1001 remembered ids. The next call empties
    // the list and stores only its own id, yet the count goes on at first + 1001.
    ASSERT_EQ(ids.size(), 1001);
    const qint64 next = GlobalStates::getNextUniqueId();
    EXPECT_EQ(next, first + 1001);
    EXPECT_EQ(ids, QList<qint64>{next});
    // The list has forgotten `first`, yet asking from below must not hand out an old id again.
    EXPECT_GT(GlobalStates::getNextUniqueId(first - 1), next);
}

TEST_F(GlobalStatesTest, PerPageComesFromTheFieldOnlyWhenItHoldsANumber)
{
    // The fallback differs from the field's usual 10, so the cases show which of the two places
    // the number came from.
    GlobalStates::state().perPage = 17;
    struct Case {
        QString text;
        int expected;
    };
    // Blanks around a number are ignored and decimals are cut off, so "12.9" gives 12. Text
    // without a number, the word "null" included, falls back to 17.
    const Case cases[] = {{"25", 25}, {" 40 ", 40}, {"12.9", 12}, {"abc", 17}, {"", 17}, {"null", 17}};
    for (const auto &c : cases) {
        GlobalStates::perPageController().setText(c.text);
        EXPECT_EQ(GlobalStates::getPerPage(), c.expected) << c.text.toStdString();
    }
}

TEST_F(GlobalStatesTest, PerPageFieldStartsAtTen)
{
    EXPECT_EQ(GlobalStates::perPageController().text(), QStringLiteral("10"));
    EXPECT_EQ(GlobalStates::getPerPage(), 10);
}

TEST_F(GlobalStatesTest, ClearAllCachesEmptiesDocumentCachesButKeepsOthers)
{
    auto &s = GlobalStates::state();
    // Null entries are enough, since only the sizes of the maps are compared.
    s.formHeaderMap.insert("po", nullptr);
    s.entityDefinitionMap.insert("po", nullptr);
    s.searchResultMap.insert("url", nullptr);
    s.changedFormData["a"] = 1;
    s.allActiveOpenForms.insert("form", nullptr);
    s.formData["b"] = 2;
    s.genericDataCacheWithUrl.insert("url", Value::array());
    s.cachedMenuPaths[QStringLiteral("code")] = nullptr;
    s.sessionLog["k"] = "message";

    GlobalStates::clearAllCaches();

    EXPECT_TRUE(s.formHeaderMap.isEmpty());
    EXPECT_TRUE(s.entityDefinitionMap.isEmpty());
    EXPECT_TRUE(s.searchResultMap.isEmpty());
    EXPECT_TRUE(s.changedFormData.empty());
    EXPECT_TRUE(s.allActiveOpenForms.isEmpty());
    EXPECT_TRUE(s.formData.empty());
    EXPECT_TRUE(s.genericDataCacheWithUrl.isEmpty());
    // Menu paths and the session log are not document caches and have to survive the clearing.
    EXPECT_EQ(s.cachedMenuPaths.size(), 1u);
    EXPECT_EQ(s.sessionLog.size(), 1u);
}

TEST_F(GlobalStatesTest, EntityScreenIsMadeOnceAndKept)
{
    auto first = GlobalStates::getEntityScreen("PurchaseOrders");
    // Equality here means the same screen object, not a second one made for the same name.
    EXPECT_EQ(GlobalStates::getEntityScreen("PurchaseOrders"), first);
    EXPECT_NE(GlobalStates::getEntityScreen("Receipts"), first);
}

TEST_F(GlobalStatesTest, SelectedSchemeIsMadeFromTheNameOnFirstRead)
{
    GlobalStates::state().selectedColorSchemeName = QStringLiteral("Green");
    EXPECT_EQ(GlobalStates::schemeColor(ColorSchemes::headerBg), QColor::fromRgba(0xFF3E6349));
    // Made once: a later name change is seen only when the theme is built again.
    GlobalStates::state().selectedColorSchemeName = QStringLiteral("Red");
    EXPECT_EQ(GlobalStates::schemeColor(ColorSchemes::headerBg), QColor::fromRgba(0xFF3E6349));
}

TEST_F(GlobalStatesTest, UnknownSchemeNameFallsBackToDarkBlue)
{
    GlobalStates::state().selectedColorSchemeName = QStringLiteral("red");
    EXPECT_EQ(GlobalStates::schemeColor(ColorSchemes::headerBg), QColor::fromRgba(0xFF0D3B54));
}

TEST_F(GlobalStatesTest, InputFieldHeightIsFixedAtFirstRead)
{
    DeviceDetails::setAll(QSizeF(3840, 2160));
    // The first read fixes the height for the large screen. The smaller size set afterwards must
    // not change it.
    EXPECT_DOUBLE_EQ(GlobalStates::inputFieldHeight(), 23.04 * 2.6);
    DeviceDetails::setAll(QSizeF(390, 844));
    EXPECT_DOUBLE_EQ(GlobalStates::inputFieldHeight(), 23.04 * 2.6);
}

TEST_F(GlobalStatesTest, ResetKeepsNotifierConnectionsAndRestoresValues)
{
    ChangeNotifiers *before = &GlobalStates::notifiers();
    GlobalStates::notifiers().setNoOfWindows(2);
    GlobalStates::state().perPage = 99;
    GlobalStates::reset();
    // Connections belong to the notifier object, so reset has to restore its values in place; a
    // new object would leave the listeners attached to the old one.
    EXPECT_EQ(&GlobalStates::notifiers(), before);
    EXPECT_EQ(GlobalStates::notifiers().noOfWindows(), 0);
    EXPECT_EQ(GlobalStates::state().perPage, 10);
}

TEST_F(GlobalStatesTest, NotifiersSignalOnlyRealChanges)
{
    auto &n = GlobalStates::notifiers();
    QSignalSpy spy(&n, &ChangeNotifiers::formMessageChanged);
    n.setFormMessage("saved");
    n.setFormMessage("saved");
    n.setFormMessage("");
    // Three calls give two signals: the repeated "saved" changes nothing, while going back to
    // empty text is a change.
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(GlobalStatesTest, MainTabReplacesATabOfTheSameNameInPlace)
{
    QObject home, other, newer;
    GlobalStates::setMainTab("HomePage", &home);
    GlobalStates::setMainTab("Other", &other);
    GlobalStates::setMainTab("HomePage", &newer);
    const auto &tabs = GlobalStates::state().mainTabs;
    // The third call takes over the slot of the first "HomePage", so there are still two tabs and
    // their order is unchanged.
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_EQ(tabs[0].first, "HomePage");
    EXPECT_EQ(tabs[0].second.data(), &newer);
}

} // namespace
