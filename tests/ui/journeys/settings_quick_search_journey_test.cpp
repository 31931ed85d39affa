/*
 * Walks the settings form and the quick search as a user does: each test starts the app, signs in,
 * finds widgets by object name, then clicks and types. Settings are checked both in the page and
 * in settings.ini under m_folder; searches are checked through the screen's widgets and cubit
 * state. Where a test loops over two window sizes, the app is restarted in each pass, so widgets
 * are looked up again every time. The steps after such a loop work on the page its last pass left
 * open.
 */
#include "journey.h"

#include "ui/dashboard/primary_navigation_element.h"
#include "ui/dashboard/quick_search_screen.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/kit_style.h"
#include "ui/search/entity_search_screen.h"
#include "ui/shell/app_config_page.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

namespace {

using SettingsAndQuickSearch = Journey;

// A setting changed on the Settings screen is written to the settings file, shown again when the
// screen opens after a restart, and an emptied one is gone from the file.
TEST_F(SettingsAndQuickSearch, ASavedSettingIsThereAfterARestart)
{
    // Gives the save something to remove: without a stored name, the check below that the key is
    // gone would pass even if emptying the field did nothing.
    setSetting(QStringLiteral("DefaultEmployeeName"), QStringLiteral("Ann"));
    // The order matters: the 1280 pass edits and saves, and the 390 pass is the restart that has
    // to show the saved values.
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        SCOPED_TRACE(size.width());
        quitApp();
        startApp(size);
        ASSERT_TRUE(signIn());
        ASSERT_TRUE(click(QStringLiteral("openDrawer")));
        auto *tile = waitForVisible<QWidget>(QStringLiteral("navigationListTile_app_config"));
        ASSERT_TRUE(tile);
        QTest::mouseClick(tile, Qt::LeftButton);
        auto *page = waitForVisible<AppConfigPage>(QStringLiteral("AppConfig"));
        ASSERT_TRUE(page) << topPageName().toStdString();
        ASSERT_TRUE(waitForVisible<QWidget>(QStringLiteral("field_ApplicationName")));
        grab(QStringLiteral("settings_%1").arg(size.width()));
        // The narrow pass stops here with the page open and unedited, ready for the checks after
        // the loop.
        if (size.width() != 1280)
            continue;
        ASSERT_TRUE(type(visible<QWidget>(QStringLiteral("field_ApplicationName")), QStringLiteral("Pontum North")));
        // Emptied as a user does: everything selected and deleted.
        auto *employee = visible<QWidget>(QStringLiteral("field_DefaultEmployeeName"));
        // Counts on type() replacing the old text: "Ann" becomes "x", and a single Backspace then
        // leaves the field empty.
        ASSERT_TRUE(type(employee, QStringLiteral("x")));
        QTest::keyClick(employee->findChild<QLineEdit *>(), Qt::Key_Backspace);
        ASSERT_TRUE(click(QStringLiteral("settingsSave")));
        // Matches a whole entry of the message list, not a part of one.
        EXPECT_TRUE(waitFor([&] { return shownMessages().contains(QStringLiteral("Form is successfully saved")); }))
            << shownMessages().join(" | ").toStdString();
    }

    const QSettings file(m_folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("ApplicationName")).toString(), QStringLiteral("Pontum North"));
    // Asks for the key itself, because value() would give an empty string both for a missing key
    // and for one stored empty.
    EXPECT_FALSE(file.contains(QStringLiteral("DefaultEmployeeName")));
    // Read from the page of the 390 pass, so this text was loaded after the restart and not typed
    // there.
    EXPECT_EQ(fieldText(QStringLiteral("ApplicationName")), QStringLiteral("Pontum North"));

    // The Actions group's one button leads to the App Actions screen.
    auto *actions = visible<QWidget>(QStringLiteral("field_App Actions"));
    ASSERT_TRUE(actions);
    // The search stays inside this field's own children, so a "button" belonging to another
    // setting can't be picked.
    auto *button = actions->findChild<QAbstractButton *>(QStringLiteral("button"));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return topPageName() == QLatin1String("AppActionsScreen"); }))
        << topPageName().toStdString();
}

// A number setting refuses letters: Save says which setting takes a number, writes nothing (the
// other setting typed with it neither) and the typed text stays in the field to be put right.
TEST_F(SettingsAndQuickSearch, ANumberSettingRefusesLetters)
{
    setSetting(QStringLiteral("SearchResultLimit"), 25);
    quitApp();
    startApp();
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(click(QStringLiteral("openDrawer")));
    auto *tile = waitForVisible<QWidget>(QStringLiteral("navigationListTile_app_config"));
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile, Qt::LeftButton);
    ASSERT_TRUE(waitForVisible<QWidget>(QStringLiteral("field_SearchResultLimit"))) << topPageName().toStdString();
    ASSERT_TRUE(type(visible<QWidget>(QStringLiteral("field_ApplicationName")), QStringLiteral("Pontum South")));
    ASSERT_TRUE(type(visible<QWidget>(QStringLiteral("field_SearchResultLimit")), QStringLiteral("ten")));
    ASSERT_TRUE(click(QStringLiteral("settingsSave")));
    EXPECT_TRUE(waitFor([&] {
        // Joined first, so the sentence is also found inside a longer message.
        return shownMessages().join('\n').contains(
            QStringLiteral("The settings were not saved: SearchResultLimit takes a number, not \"ten\". Nothing was saved."));
    })) << shownMessages().join(" | ").toStdString();
    EXPECT_FALSE(shownMessages().contains(QStringLiteral("Form is successfully saved")));
    EXPECT_EQ(fieldText(QStringLiteral("SearchResultLimit")), QStringLiteral("ten"));
    QTest::qWait(300);
    grab(QStringLiteral("settings_number_refused"));
    const QSettings file(m_folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    // 25 tells an untouched value from a written one: a stored "ten" would read as 0 through
    // toInt().
    EXPECT_EQ(file.value(QStringLiteral("SearchResultLimit")).toInt(), 25);
    // Needs a settings file that starts without ApplicationName, so it can't share one with the
    // test above, which stores that key.
    EXPECT_FALSE(file.contains(QStringLiteral("ApplicationName")));

    ASSERT_TRUE(type(visible<QWidget>(QStringLiteral("field_SearchResultLimit")), QStringLiteral("12")));
    ASSERT_TRUE(click(QStringLiteral("settingsSave")));
    // The success message was checked to be absent after the refusal, so seeing it now means the
    // second save went through.
    EXPECT_TRUE(waitFor([&] { return shownMessages().contains(QStringLiteral("Form is successfully saved")); }))
        << shownMessages().join(" | ").toStdString();
    const QSettings after(m_folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    EXPECT_EQ(after.value(QStringLiteral("SearchResultLimit")).toInt(), 12);
}

// The quick search of a dashboard finds the local menus by a word and opens the one chosen; the
// start-over words empty the field instead of searching.
TEST_F(SettingsAndQuickSearch, QuickSearchFindsAMenuAndOpensIt)
{
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        SCOPED_TRACE(size.width());
        quitApp();
        startApp(size);
        ASSERT_TRUE(signIn());
        ASSERT_TRUE(click(QStringLiteral("quickSearchIcon")));
        auto *screen = waitForVisible<QuickSearchScreen>(QStringLiteral("QuickSearch"));
        ASSERT_TRUE(screen) << topPageName().toStdString();
        ASSERT_TRUE(waitForVisible<QWidget>(QStringLiteral("viewAdvancedSearch")));
        grab(QStringLiteral("quick_search_blank_%1").arg(size.width()));

        QLineEdit *field = screen->field();
        QTest::keyClicks(field, QStringLiteral("New "));
        // Checked without a wait: the field must be empty as soon as the last key is handled, or
        // "menu" would be added to leftover text.
        EXPECT_TRUE(field->text().isEmpty()) << "a start-over word empties the field";
        QTest::keyClicks(field, QStringLiteral("menu"));
        ASSERT_TRUE(waitFor([&] { return !screen->findChildren<PrimaryNavigationElement *>().isEmpty(); }))
            << "no card for \"menu\"";
        grab(QStringLiteral("quick_search_cards_%1").arg(size.width()));
        field->clear();
        QTest::keyClicks(field, QStringLiteral("zzzz"));
        // Both conditions are needed: after "menu" the state can still be loaded with its cards,
        // and an empty list counts as the answer once the status is loaded.
        EXPECT_TRUE(waitFor([&] { return screen->cubit()->state().status == QuickSearchStatus::loaded
                                             && screen->cubit()->state().cards.empty(); }));
        // "No data found" in the colour scheme's header colour.
        FullPageCard *none = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (FullPageCard *card : screen->findChildren<FullPageCard *>())
                if (card->isVisible())
                    none = card;
            return none != nullptr;
        }));
        EXPECT_EQ(none->cardColor(), KitStyle::headerBg());
        grab(QStringLiteral("quick_search_none_%1").arg(size.width()));
    }

    // The last card search leads to the menu's search screen.
    auto *screen = visible<QuickSearchScreen>(QStringLiteral("QuickSearch"));
    ASSERT_TRUE(screen);
    screen->field()->clear();
    QTest::keyClicks(screen->field(), QStringLiteral("menu"));
    PrimaryNavigationElement *card = nullptr;
    // The cards are fetched anew on each poll and the pointer reset, so a card replaced by a newer
    // search result is not kept.
    ASSERT_TRUE(waitFor([&] {
        const auto cards = screen->findChildren<PrimaryNavigationElement *>();
        card = cards.isEmpty() ? nullptr : cards.front();
        return card && card->isVisible();
    }));
    // The tile's name is built from the card's own uriPath, so the test depends on no particular
    // menu coming first.
    QWidget *tile = card->findChild<QWidget *>(QStringLiteral("navigationListTile_") + card->options().uriPath);
    ASSERT_TRUE(tile);
    // Clicks 20 pixels from the left edge at half height, where the default would be the tile's
    // centre.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, tile->height() / 2));
    EXPECT_TRUE(waitFor([&] { return topPageName() != QLatin1String("QuickSearch"); })) << topPageName().toStdString();
}

} // namespace
