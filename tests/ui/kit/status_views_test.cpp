/*
 * Checks full-page cards, status texts, loading pages, headers and body backgrounds, mostly by
 * building a widget from its options and reading back its children, colours and sizes. The fixture
 * first clears the shared state and sets a 1280 x 800 device, because expected sizes such as the
 * 21 px message and the 70 px bar are multiples of a unit of 14. A test that changes a setting
 * does so before it builds the widget that has to show it. Screenshots are a by-product that no
 * expectation reads.
 */
#include "core/session/color_schemes.h"
#include "core/session/settings_state.h"
#include "core/shell/common_utils_colors.h"
#include "core/shell/device_details.h"
#include "core/shell/global_states.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/circular_progress.h"
#include "ui/kit/device_metrics.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/header_background.h"
#include "ui/kit/status_views.h"

#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

class KitViews : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        DeviceDetails::reset();
        // Comes after the resets, so that each test starts from the same device size whatever the
        // one before it had set.
        DeviceDetails::setAll(QSizeF(1280, 800));
    }
    void TearDown() override { GlobalStates::reset(); }

    static QString message(QWidget *w)
    {
        auto *label = w->findChild<QLabel *>("fullPageCardMessage");
        return label ? label->text() : QStringLiteral("<none>");
    }
    static void grab(QWidget *w, const QString &name)
    {
        w->resize(1280, 800);
        QDir().mkpath(QStringLiteral("screenshots"));
        w->grab().save(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
    }
};

TEST_F(KitViews, CardTopIsTheChildElseASpinnerElseTheIcon)
{
    // Made on the heap without a parent: the card has to adopt it, and as its Qt parent then
    // deletes it.
    auto *child = new QLabel("top");
    FullPageCard withBoth({.message = "m", .icon = "error", .topChild = child, .color = Qt::red});
    EXPECT_EQ(child->parentWidget() != nullptr, true);
    EXPECT_FALSE(withBoth.findChild<QLabel *>("fullPageCardIcon"));
    EXPECT_FALSE(withBoth.findChild<CircularProgress *>());

    // With neither child nor icon the card falls back to the spinner, so a bare message reads as
    // work in progress.
    FullPageCard neither({.message = "m", .color = Qt::red});
    auto *spinner = neither.findChild<CircularProgress *>();
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->strokeWidth(), 20);

    FullPageCard iconOnly({.icon = "error", .color = Qt::red});
    EXPECT_TRUE(iconOnly.findChild<QLabel *>("fullPageCardIcon"));
    // No message means no label at all, not an empty one.
    EXPECT_EQ(message(&iconOnly), "<none>");
}

TEST_F(KitViews, CardColourComesFromColourThenIndexThenTheFirstEight)
{
    EXPECT_EQ(FullPageCard({.color = Qt::red, .colorIndex = 3}).cardColor(), QColor(Qt::red));
    // Index 17 has to give the colour of index 2, so a running number larger than the palette
    // still finds a colour.
    EXPECT_EQ(FullPageCard({.colorIndex = 17}).cardColor(), shell::getBackGroundColor(2));
    QList<QColor> firstEight;
    for (int i = 0; i < 8; ++i)
        firstEight.append(shell::getBackGroundColor(i));
    // With neither field set no particular colour is promised, only one of the first eight. Thirty
    // cards make a stray colour more likely to show than a single one would.
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(firstEight.contains(FullPageCard({}).cardColor()));
}

TEST_F(KitViews, CardMessageIsWhiteOnTheCardOrInTheCardColourWithoutBackground)
{
    FullPageCard filled({.message = "Nothing here", .icon = "info", .color = Qt::darkGreen});
    auto *label = filled.findChild<QLabel *>("fullPageCardMessage");
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(label->font().pixelSize(), 21); // 1.5 x 14
    // White text needs the filled card behind it; without that background the message takes the
    // card's own colour to stay readable.
    FullPageCard bare({.message = "Nothing here", .icon = "info", .color = Qt::darkGreen, .withoutBackground = true});
    EXPECT_EQ(bare.findChild<QLabel *>("fullPageCardMessage")->palette().color(QPalette::WindowText),
              QColor(Qt::darkGreen));
    grab(&filled, "full_page_card");
}

TEST_F(KitViews, ScaffoldTitleFallsBackForUnusableTitles)
{
    struct Case {
        std::optional<QString> title;
        QString shown;
    };
    // The word "null" counts as no title in either case, and so does "{}", the text of an empty
    // JSON object; both can arrive when a missing value was turned into text.
    const Case cases[] = {{"Charts", "Charts"},          {"", "ZanDoro Pontum"},   {"null", "ZanDoro Pontum"},
                          {"{}", "ZanDoro Pontum"},      {"NULL", "ZanDoro Pontum"}, {std::nullopt, "ZanDoro Pontum"}};
    for (const auto &c : cases) {
        FullPageCardWithScaffold page(c.title, {.message = "m", .icon = "info", .colorIndex = 4});
        EXPECT_EQ(page.shownTitle(), c.shown);
        EXPECT_EQ(page.findChild<AppBar *>()->height(), 70); // 5 x 14
    }
}

TEST_F(KitViews, StatusTexts)
{
    EXPECT_EQ(ShowUnKnownStatus().text(), "Unknown Status");
    EXPECT_EQ(ShowErrorStatus().text(), ShowErrorStatus::defaultMessage());
    EXPECT_EQ(ShowErrorStatus(QString()).text(), ""); // only a missing message falls back
    EXPECT_EQ(ShowErrorStatus(QStringLiteral("Timed out")).text(), "Timed out");
    EXPECT_TRUE(ShowAccessDeniedStatus().text().startsWith("Access Denied: "));
    ShowUnKnownStatus status;
    EXPECT_EQ(status.palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(status.font().weight(), QFont::DemiBold);
    // The PlainStatus variants are separate types, so their texts are compared too, to keep both
    // sets the same.
    EXPECT_EQ(PlainStatus::ShowUnKnownStatus().text(), "Unknown Status");
    EXPECT_EQ(PlainStatus::ShowErrorStatus().text(), ShowErrorStatus::defaultMessage());
}

TEST_F(KitViews, LoadingPageHasItsOwnTitleBarOnTheHeaderColour)
{
    // Chosen before the page is built; bar and spinner must then both carry this scheme's colour,
    // 0xFFE9692C.
    SettingsState::setSelectedColorScheme(*ColorSchemes::find("Orange"));
    CircularProgressIndicatorWithScaffold page;
    auto *bar = page.findChild<AppBar *>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->title(), "Loading...");
    EXPECT_EQ(bar->background().rgba(), 0xFFE9692Cu);
    auto *spinner = page.findChild<CircularProgress *>();
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->strokeWidth(), 20);
    EXPECT_EQ(spinner->color().rgba(), 0xFFE9692Cu);
    grab(&page, "loading_page");
}

TEST_F(KitViews, ProgressViewsWithAndWithoutMessage)
{
    ShowCircularProgressIndicator bare;
    auto *card = bare.findChild<FullPageCard *>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->cardColor(), SettingsState::schemeColor(ColorSchemes::icon));

    ShowCircularProgressIndicator withMessage(QStringLiteral("Rendering"));
    // A message changes the layout as well: the text stands in a label of its own and no card is
    // built.
    EXPECT_FALSE(withMessage.findChild<FullPageCard *>());
    EXPECT_EQ(withMessage.findChild<QLabel *>("progressMessage")->text(), "Rendering");

    // Here the argument becomes the bar title and the card keeps a fixed message, while the
    // full-page variant below puts its argument on the card.
    ShowCircularProgressIndicatorWithScaffold scanner(QStringLiteral("Loading Camera"));
    EXPECT_EQ(scanner.findChild<AppBar *>()->title(), "Loading Camera");
    EXPECT_EQ(message(&scanner), "Analyzing history and preparing new data sets...");

    ShowCircularProgressIndicatorFullPageCard preparing(QStringLiteral("Preparing the application"));
    EXPECT_EQ(message(&preparing), "Preparing the application");
}

TEST_F(KitViews, ShowTextUsesItsStyleOrAFaintDefault)
{
    ShowText plain(QStringLiteral("Label"));
    // The value reads as alpha, red, green, blue: black with alpha 0x42, 66 of 255, about a
    // quarter opaque.
    EXPECT_EQ(plain.style().color->rgba(), 0x42000000u);
    EXPECT_EQ(plain.style().size, 14);
    TextStyle style{QColor(Qt::blue), 20, 800};
    EXPECT_EQ(ShowText(QStringLiteral("Label"), style).style(), style);
}

TEST_F(KitViews, HeaderBackgroundKeepsItsColourWithoutTheImage)
{
    SettingsState::instance().showBackGroundImage = true; // no image is shipped in the test run
    // The header comes back as a bare pointer without a parent, so the test owns it and has to
    // delete it.
    std::unique_ptr<QWidget> header(kit::headerBackGround());
    EXPECT_EQ(header->height(), 28);
    SettingsState::setSelectedColorScheme(ColorScheme());
    std::unique_ptr<QWidget> tall(kit::headerBackGround(70));
    EXPECT_EQ(tall->height(), 70);
    // Grabbing renders the widget without showing it, so the next line checks the colour really
    // painted, not a stored property.
    const QImage image = tall->grab().toImage();
    EXPECT_EQ(image.pixelColor(5, 5).rgba(), 0xFF312D2Au);
}

TEST_F(KitViews, MetricsFollowTheWindowOfTheContext)
{
    QWidget window;
    window.resize(390, 844);
    auto *child = new QWidget(&window);
    // The child is never given a size, so the 390 expected below can only come from the window
    // around it.
    DeviceDetails::setAll(child);
    EXPECT_EQ(DeviceDetails::metrics().size, ScreenSize::mobile);
    EXPECT_EQ(DeviceDetails::metrics().deviceWidth, 390);
    window.resize(1366, 768);
    DeviceDetails::setAll(child, SearchResultDisplayType::TABLE);
    EXPECT_EQ(DeviceDetails::metrics().noOfColsInForm, 3);
    EXPECT_EQ(DeviceDetails::metrics().deviceWidth, 1366);
}

TEST_F(KitViews, BodyDecorationFollowsTheBackgroundImageSetting)
{
    // These two checks need the image setting off, so they stand before the line that turns it on.
    EXPECT_EQ(shell::bgDecoration(QColor(Qt::red)), (shell::BoxDecoration{QColor(Qt::red), {}, 1.0}));
    EXPECT_EQ(shell::bgDecoration(), shell::BoxDecoration{});
    SettingsState::instance().showBackGroundImage = true;
    // The image replaces the colour instead of lying over it: the red passed in is dropped, and
    // the last value goes from 1.0 to 0.2.
    EXPECT_EQ(shell::bgDecoration(QColor(Qt::red)),
              (shell::BoxDecoration{std::nullopt, shell::bodyImageAsset, 0.2}));
    EXPECT_EQ(shell::bgDecoration(std::nullopt, QStringLiteral("x.jpg"), 0.5),
              (shell::BoxDecoration{std::nullopt, QStringLiteral("x.jpg"), 0.5}));
}

} // namespace
