/*
 * Exercises the state that the whole process shares: ids, page size, caches, colour scheme,
 * notifiers and main tabs. The tests write to the singletons directly, call the static functions
 * that work on them and read the singletons back. Several values are made at their first read and
 * then kept, so a test depends on GlobalStates::reset having run before it. The last test covers
 * containers whose listing order matters.
 */
#include "core/metadata/cache_state.h"
#include "core/net/search_paging.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"
#include "core/shell/change_notifiers.h"
#include "core/shell/device_details.h"
#include "core/shell/global_states.h"
#include "core/shell/screen_state.h"

#include <QDateTime>
#include <QStringList>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class GlobalStatesTest : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        DeviceDetails::reset();
    }
    // Resetting afterwards as well keeps the entries made here from reaching tests of other
    // fixtures in the same process.
    void TearDown() override { GlobalStates::reset(); }
};

TEST_F(GlobalStatesTest, FirstUniqueIdIsTheMicrosecondClockThenCountsUp)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch() * 1000;
    const qint64 first = SessionState::getNextUniqueId();
    // The clock is read in whole milliseconds, so up to 999 microseconds are cut off. With the
    // time at 5000.7 ms the reading gives 5000000 while the id may be 5000700; the extra 1000
    // covers that gap.
    const qint64 after = QDateTime::currentMSecsSinceEpoch() * 1000 + 1000;
    EXPECT_GE(first, before);
    EXPECT_LE(first, after);
    EXPECT_EQ(SessionState::getNextUniqueId(), first + 1);
    EXPECT_EQ(SessionState::getNextUniqueId(), first + 2);
}

TEST_F(GlobalStatesTest, StartingIdSkipsIdsAlreadyHandedOut)
{
    const qint64 first = SessionState::getNextUniqueId();
    SessionState::getNextUniqueId(); // first + 1
    // first + 1 is taken, so the next free one above is answered.
    EXPECT_EQ(SessionState::getNextUniqueId(first), first + 2);
    // A starting id far above the issued ones is honoured as given.
    EXPECT_EQ(SessionState::getNextUniqueId(first + 100), first + 101);
}

TEST_F(GlobalStatesTest, RememberedIdsAreStartedAfreshAfterAThousandButNeverReissued)
{
    // A reference to the live list, so the later checks see what the calls did to it.
    auto &ids = SessionState::instance().qvUniqueIds;
    const qint64 first = SessionState::getNextUniqueId();
    for (int i = 0; i < 1000; ++i)
        SessionState::getNextUniqueId();
    // One first id and 1000 more are remembered. The next call finds the list over its limit,
    // empties it and records just its own id, first + 1001, so counting goes on although the list
    // starts afresh.
    ASSERT_EQ(ids.size(), 1001);
    const qint64 next = SessionState::getNextUniqueId();
    EXPECT_EQ(next, first + 1001);
    EXPECT_EQ(ids, QList<qint64>{next});
    // The list has forgotten `first`, yet asking from below must not hand out an old id again.
    EXPECT_GT(SessionState::getNextUniqueId(first - 1), next);
}

TEST_F(GlobalStatesTest, PageSizeComesFromTheFieldOnlyWhenItHoldsANumber)
{
    // Differs from the default of 10, so a fallback to this setting can be told from a fallback to
    // the default.
    SettingsState::instance().perPage = 17;
    struct Case {
        QString text;
        int expected;
    };
    // Surrounding blanks are ignored and a fraction is cut, not rounded: 12.9 gives 12. Text that
    // is no number, and numbers below 1 such as 0 and -3, give the setting's 17.
    const Case cases[] = {{"25", 25}, {" 40 ", 40}, {"12.9", 12}, {"abc", 17}, {"", 17}, {"null", 17}, {"0", 17}, {"-3", 17}};
    for (const auto &c : cases)
        EXPECT_EQ(SearchPaging::pageSizeFor(c.text), c.expected) << c.text.toStdString();
}

TEST_F(GlobalStatesTest, ClearAllCachesEmptiesDocumentCachesButKeepsOthers)
{
    // Null values are enough, since the checks look at whether entries exist and not at what they
    // hold.
    CacheState::instance().formHeaderMap.insert("po", nullptr);
    CacheState::instance().searchResultMap.insert("url", nullptr);
    CacheState::instance().allActiveOpenForms.insert("form", nullptr);
    CacheState::instance().genericDataCacheWithUrl.insert("url", Value::array());
    CacheState::instance().cachedMenuPaths[QStringLiteral("code")] = nullptr;
    ScreenState::instance().sessionLog["k"] = "message";

    CacheState::clearAllCaches();

    EXPECT_TRUE(CacheState::instance().formHeaderMap.isEmpty());
    EXPECT_TRUE(CacheState::instance().searchResultMap.isEmpty());
    EXPECT_TRUE(CacheState::instance().allActiveOpenForms.isEmpty());
    EXPECT_TRUE(CacheState::instance().genericDataCacheWithUrl.isEmpty());
    // Menu paths and the session log are outside what clearAllCaches empties; adding either to it
    // would lose data that this test expects to survive.
    EXPECT_EQ(CacheState::instance().cachedMenuPaths.size(), 1u);
    EXPECT_EQ(ScreenState::instance().sessionLog.size(), 1u);
}

TEST_F(GlobalStatesTest, SelectedSchemeIsMadeFromTheNameOnFirstRead)
{
    SettingsState::instance().selectedColorSchemeName = QStringLiteral("Green");
    EXPECT_EQ(SettingsState::schemeColor(ColorSchemes::headerBg), QColor::fromRgba(0xFF3E6349));
    // Made once: a later name change is seen only when the theme is built again.
    SettingsState::instance().selectedColorSchemeName = QStringLiteral("Red");
    EXPECT_EQ(SettingsState::schemeColor(ColorSchemes::headerBg), QColor::fromRgba(0xFF3E6349));
}

// Names are matched with their case: "red" is not the "Red" scheme, so the dark blue header colour
// is answered.
TEST_F(GlobalStatesTest, UnknownSchemeNameFallsBackToDarkBlue)
{
    SettingsState::instance().selectedColorSchemeName = QStringLiteral("red");
    EXPECT_EQ(SettingsState::schemeColor(ColorSchemes::headerBg), QColor::fromRgba(0xFF0D3B54));
}

// The first read fixes the height at 23.04 * 2.6 = 59.904. The phone size computed afterwards has
// a base size of 14, yet the height does not follow until a reset.
TEST_F(GlobalStatesTest, InputFieldHeightIsFixedAtFirstRead)
{
    DeviceDetails::setAll(QSizeF(3840, 2160));
    EXPECT_DOUBLE_EQ(ScreenState::inputFieldHeight(), 23.04 * 2.6);
    DeviceDetails::setAll(QSizeF(390, 844));
    EXPECT_DOUBLE_EQ(ScreenState::inputFieldHeight(), 23.04 * 2.6);
}

// Listeners connect to the notifier object, so reset has to put its values back in place. Creating
// a new object would silently cut those connections, which is why the address is compared.
TEST_F(GlobalStatesTest, ResetKeepsNotifierConnectionsAndRestoresValues)
{
    ChangeNotifiers *before = &ScreenState::changeNotifiers();
    ScreenState::changeNotifiers().setNoOfWindows(2);
    SettingsState::instance().perPage = 99;
    GlobalStates::reset();
    EXPECT_EQ(&ScreenState::changeNotifiers(), before);
    EXPECT_EQ(ScreenState::changeNotifiers().noOfWindows(), 0);
    EXPECT_EQ(SettingsState::instance().perPage, 10);
}

TEST_F(GlobalStatesTest, NotifiersSignalOnlyRealChanges)
{
    auto &n = ScreenState::changeNotifiers();
    QSignalSpy spy(&n, &ChangeNotifiers::formMessageChanged);
    n.setFormMessage("saved");
    n.setFormMessage("saved");
    n.setFormMessage("");
    // The first "saved" and the change to an empty text are signalled; the repeated "saved" is
    // not.
    EXPECT_EQ(spy.count(), 2);
}

// The new widget takes over index 0 instead of being appended, so the order of the tabs stays as
// it was and the size remains 2.
TEST_F(GlobalStatesTest, MainTabReplacesATabOfTheSameNameInPlace)
{
    QObject home, other, newer;
    ScreenState::setMainTab("HomePage", &home);
    ScreenState::setMainTab("Other", &other);
    ScreenState::setMainTab("HomePage", &newer);
    const auto &tabs = ScreenState::instance().mainTabs;
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_EQ(tabs[0].first, "HomePage");
    EXPECT_EQ(tabs[0].second.data(), &newer);
}

} // namespace

// The maps the system walks in the order entries were added: three entries added as c, a, b are
// listed c, a, b, never sorted.
TEST_F(GlobalStatesTest, WalkedMapsListEntriesInTheOrderTheyWereAdded)
{
    // Pairs a way to add a key with a way to list the keys, so that containers of different types
    // go through one loop.
    struct Case {
        const char *map;
        std::function<void(const QString &)> add;
        std::function<QStringList()> listed;
    };
    const std::vector<Case> cases = {
        {"userSessionMap", [](const QString &k) { SessionState::instance().userSessionMap.insert(k, nullptr); },
         [] { return SessionState::instance().userSessionMap.keys(); }},
        {"oracleCloudLoginMapData",
         [](const QString &k) { SessionState::instance().oracleCloudLoginMapData.insert(k, QStringLiteral("v")); },
         [] { return SessionState::instance().oracleCloudLoginMapData.keys(); }},
        {"sapCloudLoginMapData",
         [](const QString &k) { SessionState::instance().sapCloudLoginMapData.insert(k, QStringLiteral("v")); },
         [] { return SessionState::instance().sapCloudLoginMapData.keys(); }},
        {"formHeaderMap", [](const QString &k) { CacheState::instance().formHeaderMap.insert(k, nullptr); },
         [] { return CacheState::instance().formHeaderMap.keys(); }},
        {"allActiveOpenForms", [](const QString &k) { CacheState::instance().allActiveOpenForms.insert(k, nullptr); },
         [] { return CacheState::instance().allActiveOpenForms.keys(); }},
        {"openEntityForms", [](const QString &k) { ScreenState::instance().openEntityForms.insert(k, nullptr); },
         [] { return ScreenState::instance().openEntityForms.keys(); }},
        {"sessionLog", [](const QString &k) { ScreenState::instance().sessionLog[k.toStdString()] = "message"; },
         [] {
             // The log is a JSON value with std::string keys, so its keys are gathered by walking
             // the items and converted.
             QStringList keys;
             for (const auto &entry : ScreenState::instance().sessionLog.items())
                 keys << QString::fromStdString(entry.key());
             return keys;
         }},
    };
    for (const Case &c : cases) {
        // Added out of alphabetical order on purpose: a sorted container would list a, b, c and
        // fail.
        for (const char *key : {"c", "a", "b"})
            c.add(QString::fromLatin1(key));
        EXPECT_EQ(c.listed(), (QStringList{"c", "a", "b"})) << c.map;
    }
}
