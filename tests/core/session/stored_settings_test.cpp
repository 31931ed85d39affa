/*
 * Checks how settings travel from a QSettings store into the SettingsState singleton and how the
 * page size of a search follows from them. getSetPreferences copies stored keys field by field and
 * leaves a field alone when its value is unusable, setGlobalStateValues applies one change from
 * the search form, and SearchPaging::pageSize reads the result. On all three ways a page size is
 * bounded by 10000. The fixture resets the state around each test and supplies a store in a
 * temporary directory.
 */
#include "core/net/search_paging.h"
#include "core/session/page_size.h"
#include "core/session/settings_state.h"
#include "core/session/stored_settings.h"
#include "core/shell/global_states.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class StoredSettingsCopy : public testing::Test {
protected:
    void SetUp() override { GlobalStates::reset(); }
    void TearDown() override { GlobalStates::reset(); }

    // Values pass through the INI file and come back in a new store, as after a restart of the
    // program: every value is then text.
    QSettings &reopened()
    {
        // sync() writes pending changes to the file before a second store opens it. The returned
        // reference belongs to the fixture and becomes invalid at the next call, which replaces
        // the store.
        m_prefs.sync();
        m_reopened = std::make_unique<QSettings>(m_dir.filePath("s.ini"), QSettings::IniFormat);
        return *m_reopened;
    }

    TempDir m_dir;
    // Declared after m_dir because its initialiser takes the path from there; members are
    // destroyed in reverse order, so both stores are gone before the directory object.
    QSettings m_prefs{m_dir.filePath("s.ini"), QSettings::IniFormat};
    std::unique_ptr<QSettings> m_reopened;
};

TEST_F(StoredSettingsCopy, EmptyStoreKeepsStartValuesAndDefaultsTheScheme)
{
    // Cleared so that DarkBlue below can come only from the copy, not from a start value.
    SettingsState::instance().selectedColorSchemeName.reset();
    EXPECT_FALSE(session::getSetPreferences(m_prefs));
    const SettingsState &s = SettingsState::instance();
    EXPECT_EQ(s.perPage, 10);
    EXPECT_EQ(s.noOfElementsOnTitle, 3);
    EXPECT_EQ(s.posTerminalId, 0);
    EXPECT_EQ(s.selectedColorSchemeName, "DarkBlue");
    EXPECT_EQ(s.searchResultDisplayType, SearchResultDisplayType::LIST);
    EXPECT_FALSE(s.defaultMainDashboard);
}

TEST_F(StoredSettingsCopy, EveryCopiedKeyReachesItsField)
{
    m_prefs.setValue("PathSyncStatus", true);
    m_prefs.setValue("SearchResultLimit", 25);
    m_prefs.setValue("NoOfElementsOnTitle", 4);
    m_prefs.setValue("PosTerminalId", 2);
    m_prefs.setValue("ShowExpansionTileForMenus", true);
    m_prefs.setValue("UseMultiColorTheme", "1");
    m_prefs.setValue("ShowBackGroundImage", "true");
    m_prefs.setValue("ShowOnlyDefinedTabsOracle", true);
    // Stays false below, although QVariant::toBool() would turn "yes" into true: the copy accepts
    // true, "true" and "1" here, but not this word.
    m_prefs.setValue("ShowOnlyDefinedTabsEbs", "yes");
    m_prefs.setValue("SearchResultDisplayType", "tile");
    m_prefs.setValue("D365bcCompanyName", "CRONUS UK Ltd.");
    m_prefs.setValue("D365bcCompanyId", "4154f506");
    m_prefs.setValue("DefaultMainDashboard", "DefaultDashboardSAP");
    m_prefs.setValue("DefaultEmployeeName", "Ann");
    m_prefs.setValue("DefaultEmployeeId", "77");
    m_prefs.setValue("SelectedColorSchemeName", "Purple");

    EXPECT_TRUE(session::getSetPreferences(reopened()));
    const SettingsState &s = SettingsState::instance();
    EXPECT_TRUE(s.dataSyncStatus);
    EXPECT_EQ(s.perPage, 25);
    EXPECT_EQ(s.noOfElementsOnTitle, 4);
    EXPECT_EQ(s.posTerminalId, 2);
    EXPECT_TRUE(s.showExpansionTileForMenus);
    EXPECT_TRUE(s.useMultiColorTheme);
    EXPECT_TRUE(s.showBackGroundImage);
    EXPECT_TRUE(s.showOnlyDefinedTabsForOracle);
    EXPECT_FALSE(s.showOnlyDefinedTabsForEbs);
    EXPECT_EQ(s.searchResultDisplayType, SearchResultDisplayType::TILE);
    EXPECT_EQ(s.d365bcCompanyName, "CRONUS UK Ltd.");
    EXPECT_EQ(s.d365bcCompanyId, "4154f506");
    EXPECT_EQ(s.defaultMainDashboard, "DefaultDashboardSAP");
    EXPECT_EQ(s.defaultEmployeeName, "Ann");
    EXPECT_EQ(s.defaultEmployeeId, "77");
    EXPECT_EQ(s.selectedColorSchemeName, "Purple");
}

struct NumberCase {
    const char *key;
    // A QVariant, so that a case can hold a real number or its text; 25 and "25" must give the
    // same result.
    QVariant stored;
    int expected; // the field after the copy; start values: perPage 10, titles 3, terminal 0
};

class StoredNumbers : public StoredSettingsCopy, public testing::WithParamInterface<NumberCase> {};

TEST_P(StoredNumbers, AreCopiedOnlyWhenUsable)
{
    const auto &c = GetParam();
    m_prefs.setValue(c.key, c.stored);
    session::getSetPreferences(m_prefs);
    const SettingsState &s = SettingsState::instance();
    const QString key = QString::fromLatin1(c.key);
    const int actual = key == "SearchResultLimit" ? s.perPage
                       : key == "NoOfElementsOnTitle" ? s.noOfElementsOnTitle
                                                        : s.posTerminalId;
    EXPECT_EQ(actual, c.expected);
}

// Text that is no whole number and a limit of 0 leave perPage at 10, and a terminal of -4 leaves
// 0. A limit above 10000 is cut rather than refused: 10001 gives 10000, and so does 99999999999,
// which does not fit a 32-bit int, so a parse into int alone would miss it.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredNumbers,
    testing::Values(NumberCase{"SearchResultLimit", 25, 25}, NumberCase{"SearchResultLimit", "25", 25},
                    NumberCase{"SearchResultLimit", "lots", 10}, NumberCase{"SearchResultLimit", "12.5", 10},
                    NumberCase{"SearchResultLimit", 0, 10}, NumberCase{"SearchResultLimit", 10000, 10000},
                    NumberCase{"SearchResultLimit", 10001, 10000}, NumberCase{"SearchResultLimit", "2147483647", 10000},
                    NumberCase{"SearchResultLimit", "99999999999", 10000}, NumberCase{"NoOfElementsOnTitle", 3, 3},
                    NumberCase{"NoOfElementsOnTitle", "3", 3}, NumberCase{"NoOfElementsOnTitle", 4, 4},
                    NumberCase{"NoOfElementsOnTitle", "6", 6}, NumberCase{"PosTerminalId", 1, 1},
                    NumberCase{"PosTerminalId", "2", 2}, NumberCase{"PosTerminalId", 9, 9},
                    NumberCase{"PosTerminalId", "none", 0}, NumberCase{"PosTerminalId", -4, 0}));

// A page size the settings file asks for beyond the bound of every page is cut to it and kept
// for the next search form to tell the user; one within the bound leaves nothing to tell.
TEST_F(StoredSettingsCopy, APageSizeBeyondTheBoundIsCutAndRemembered)
{
    m_prefs.setValue("SearchResultLimit", "2147483647");
    session::getSetPreferences(m_prefs);
    EXPECT_EQ(SettingsState::instance().perPage, PageSize::kMax);
    EXPECT_EQ(SettingsState::instance().perPageCutFrom, std::optional<qint64>(2147483647));
    EXPECT_EQ(PageSize::cutNotice(2147483647),
              QStringLiteral("A page holds at most 10000 rows: the page size 2147483647 was cut to 10000."));
    // The second copy runs on the same state, so it also has to clear perPageCutFrom; otherwise a
    // cut would be reported for a size of 40.
    m_prefs.setValue("SearchResultLimit", 40);
    session::getSetPreferences(m_prefs);
    EXPECT_EQ(SettingsState::instance().perPage, 40);
    EXPECT_FALSE(SettingsState::instance().perPageCutFrom);
}

TEST_F(StoredSettingsCopy, PathSyncStaysTrueOnceSet)
{
    SettingsState::instance().dataSyncStatus = true;
    // A stored false does not switch the flag back: dataSyncStatus was raised before the copy,
    // stays true, and the call still returns true.
    m_prefs.setValue("PathSyncStatus", false);
    EXPECT_TRUE(session::getSetPreferences(m_prefs));
    EXPECT_TRUE(SettingsState::instance().dataSyncStatus);
}

TEST_F(StoredSettingsCopy, ValuesOfTheWrongKindAreSkippedAndTheRestStillRead)
{
    // Copied from m_prefs without a reopen, so 42 is still an int, not text. The company name then
    // keeps its earlier value "kept", the list leaves defaultMainDashboard unset, and the usable
    // employee name is still read.
    m_prefs.setValue("D365bcCompanyName", 42);
    m_prefs.setValue("DefaultMainDashboard", QStringList{"a", "b"});
    m_prefs.setValue("DefaultEmployeeName", "Ann");
    SettingsState::instance().d365bcCompanyName = "kept";
    session::getSetPreferences(m_prefs);
    EXPECT_EQ(SettingsState::instance().d365bcCompanyName, "kept");
    EXPECT_FALSE(SettingsState::instance().defaultMainDashboard);
    EXPECT_EQ(SettingsState::instance().defaultEmployeeName, "Ann");
}

TEST_F(StoredSettingsCopy, SearchFormChangesReachTheState)
{
    session::setGlobalStateValues("searchResultDisplayType", "TABLE");
    EXPECT_EQ(SettingsState::instance().searchResultDisplayType, SearchResultDisplayType::TABLE);
    // An unknown display type is not refused like a bad page size; it selects LIST, even when
    // TABLE was set before.
    session::setGlobalStateValues("searchResultDisplayType", "whatever");
    EXPECT_EQ(SettingsState::instance().searchResultDisplayType, SearchResultDisplayType::LIST);
    session::setGlobalStateValues("PerPage", "30");
    EXPECT_EQ(SettingsState::instance().perPage, 30);
    // A page size that is not a whole number above 0 is refused and changes nothing: the search
    // form catches the refusal and keeps the size chosen before.
    for (const char *refused : {"thirty", "", "0", "-5", "12.5"}) {
        EXPECT_THROW(session::setGlobalStateValues("PerPage", refused), std::invalid_argument) << refused;
        EXPECT_EQ(SettingsState::instance().perPage, 30) << refused;
    }
    // An unknown key is ignored without an exception.
    session::setGlobalStateValues("SomethingElse", "5");
    EXPECT_EQ(SettingsState::instance().perPage, 30);
    session::setGlobalStateValues("PerPage", "99999");
    EXPECT_EQ(SettingsState::instance().perPage, PageSize::kMax) << "cut to the bound of every page";
}

// The page size of a search: the number in the search forms' shared text ("10" at first), the
// stored setting only while that text holds no number, never beyond the bound.
TEST_F(StoredSettingsCopy, ThePageSizeOfASearchIsTheSharedTextElseTheStoredSetting)
{
    SettingsState &s = SettingsState::instance();
    // Differs from the text "10", so each result shows which source it came from.
    s.perPage = 25;
    EXPECT_EQ(s.perPageText, QStringLiteral("10"));
    struct Case {
        const char *text;
        int size;
    };
    // A number below 1 counts as none, so "0" and "-4" fall back to 25 just as "" and "ab" do;
    // "99999" is usable and is cut to 10000, not replaced by the setting.
    const Case cases[] = {{"10", 10}, {"3", 3}, {"", 25}, {"ab", 25}, {"0", 25}, {"-4", 25},
                          {"10000", 10000}, {"99999", 10000}};
    for (const Case &c : cases) {
        s.perPageText = QString::fromLatin1(c.text);
        EXPECT_EQ(SearchPaging::pageSize(), c.size) << c.text;
    }
}

} // namespace
