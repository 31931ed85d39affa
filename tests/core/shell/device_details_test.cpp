/*
 * Checks how a window size, with an optional result display type, becomes layout metrics and text
 * styles. DeviceDetails::setAll does the computing, and static getters read the results back.
 * Those results and the colour scheme are shared by the whole process, so both fixtures reset them
 * before a test starts.
 */
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"
#include "core/shell/global_states.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct MetricsCase {
    // Also the suffix of the test's name, so it must be unique in the table and free of spaces and
    // punctuation.
    const char *name;
    double width, height;
    std::optional<SearchResultDisplayType> display;
    ScreenSize size;
    double defaultFontSize, fontUnitSize, fieldHeight;
    int cols;
    double fieldWidth; // +inf for "unbounded"
    double maxWidthForField;
};

class DeviceMetrics : public testing::TestWithParam<MetricsCase> {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        DeviceDetails::reset();
    }
};

TEST_P(DeviceMetrics, MatchWorkedValues)
{
    const auto &c = GetParam();
    DeviceDetails::setAll(QSizeF(c.width, c.height), c.display);
    const auto &m = DeviceDetails::metrics();
    EXPECT_EQ(m.size, c.size);
    EXPECT_NEAR(m.defaultFontSize, c.defaultFontSize, 1e-9);
    EXPECT_NEAR(m.fontUnitSize, c.fontUnitSize, 1e-9);
    EXPECT_NEAR(m.fieldHeight, c.fieldHeight, 1e-9);
    EXPECT_EQ(m.noOfColsInForm, c.cols);
    // Infinity minus infinity is NaN, which no tolerance can judge, so an unbounded width has its
    // own branch. Finite widths get 0.01 because the table rounds them, as in 450.67.
    if (std::isinf(c.fieldWidth))
        EXPECT_TRUE(std::isinf(m.fieldWidth)) << m.fieldWidth;
    else
        EXPECT_NEAR(m.fieldWidth, c.fieldWidth, 0.01);
    EXPECT_NEAR(m.maxWidthForField, c.maxWidthForField, 1e-9);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr auto kTable = SearchResultDisplayType::TABLE;

INSTANTIATE_TEST_SUITE_P(
    Windows, DeviceMetrics,
    testing::Values(
        MetricsCase{"fullHdList", 1920, 1080, std::nullopt, ScreenSize::largeDesktop, 14, 1.152, 35, 3, 450.67, 450},
        MetricsCase{"fullHdTable", 1920, 1080, kTable, ScreenSize::largeDesktop, 14, 1.152, 35, 4, 424, 450},
        MetricsCase{"uhd", 3840, 2160, SearchResultDisplayType::LIST, ScreenSize::largeDesktop, 23.04, 2.304, 57.6,
                    7, 399.27, 450},
        MetricsCase{"laptop", 1366, 768, std::nullopt, ScreenSize::desktop, 14, 1.2294, 35, 2, 427, 450},
        MetricsCase{"oneColumn", 1000, 700, std::nullopt, ScreenSize::desktop, 14, 0.9, 35, 1, 544, 260},
        MetricsCase{"portraitTablet", 800, 1280, std::nullopt, ScreenSize::tablet, 15.36, 1.536, 61.44, 0, kInf, 450},
        MetricsCase{"portraitTabletTable", 800, 1280, kTable, ScreenSize::tablet, 15.36, 1.536, 61.44, 1,
                    800 - 4 * 15.36, 260},
        MetricsCase{"phone", 390, 844, std::nullopt, ScreenSize::mobile, 14, 1.0128, 56, -1, 390, 450},
        MetricsCase{"tiny", 150, 300, std::nullopt, ScreenSize::mobile, 14, 0.36, 56, -1, 150, 15}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScreenSizeClass, BoundariesAreStrict)
{
    // A limit belongs to the smaller class: 1800 is still a desktop, 1801 is already large.
    EXPECT_EQ(DeviceDetails::screenSizeOf(1800), ScreenSize::desktop);
    EXPECT_EQ(DeviceDetails::screenSizeOf(1801), ScreenSize::largeDesktop);
    EXPECT_EQ(DeviceDetails::screenSizeOf(900), ScreenSize::tablet);
    EXPECT_EQ(DeviceDetails::screenSizeOf(901), ScreenSize::desktop);
    EXPECT_EQ(DeviceDetails::screenSizeOf(600), ScreenSize::mobile);
    EXPECT_EQ(DeviceDetails::screenSizeOf(601), ScreenSize::tablet);
}

class TextStyles : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        DeviceDetails::reset();
    }
};

TEST_F(TextStyles, FollowTheBaseSizeAndTheSchemeAtEachComputation)
{
    // Set before setAll, because the styles take their colours from the scheme while they are
    // computed.
    SettingsState::instance().selectedColorSchemeName = QStringLiteral("White");
    DeviceDetails::setAll(QSizeF(3840, 2160));
    EXPECT_NEAR(DeviceDetails::normalText().size, 23.04, 1e-9);
    EXPECT_TRUE(DeviceDetails::normalText().ellipsis);
    EXPECT_NEAR(DeviceDetails::smallText().size, 0.85 * 23.04, 1e-9);
    EXPECT_EQ(DeviceDetails::headerText().color, QColor::fromRgba(0xFF0D3B54));
    EXPECT_EQ(DeviceDetails::headerText().weight, 600);
    EXPECT_EQ(DeviceDetails::headerTextWithBgColor().color, QColor::fromRgba(0xFFECF0F1));
    EXPECT_EQ(DeviceDetails::headerTextWithBgColor().weight, 800);
    EXPECT_EQ(DeviceDetails::headerTextWhite().weight, 600);

    DeviceDetails::setAll(QSizeF(1366, 768));
    EXPECT_NEAR(DeviceDetails::normalText().size, 14, 1e-9);
}

// smallTextWhite keeps the size of its first read: 0.85 * 23.04 = 19.584 even after the phone
// size, where smallText drops to 0.85 * 14 = 11.9. The reset in SetUp makes the read here the
// first one.
TEST_F(TextStyles, SmallWhiteKeepsTheSizeOfItsFirstUse)
{
    DeviceDetails::setAll(QSizeF(3840, 2160));
    EXPECT_NEAR(DeviceDetails::smallTextWhite().size, 0.85 * 23.04, 1e-9);
    DeviceDetails::setAll(QSizeF(390, 844));
    EXPECT_NEAR(DeviceDetails::smallTextWhite().size, 0.85 * 23.04, 1e-9);
    EXPECT_NEAR(DeviceDetails::smallText().size, 0.85 * 14, 1e-9);
}

// Without a setAll the getters answer with starting values; a computation then lowers
// headerTextWhite from 800 to the 600 expected above.
TEST_F(TextStyles, FirstValuesBeforeAnyComputationAreHeavierAndPlain)
{
    EXPECT_EQ(DeviceDetails::headerTextWhite().weight, 800);
    EXPECT_EQ(DeviceDetails::headerTextBlack().weight, 800);
    EXPECT_EQ(DeviceDetails::headerTextWithBgColor().color, QColor::fromRgba(0xFF607D8B));
    EXPECT_EQ(DeviceDetails::headerTextWithIconColor().color, QColor(Qt::white));
}

// A key missing from the scheme leaves the colour empty instead of falling back to the starting
// colour, so readers must expect an absent value.
TEST_F(TextStyles, SchemeWithoutAKeyLeavesTheStyleUncoloured)
{
    SettingsState::setSelectedColorScheme(ColorScheme({{ColorSchemes::headerText, QColor(Qt::red)}}));
    DeviceDetails::setAll(QSizeF(1366, 768));
    EXPECT_EQ(DeviceDetails::headerText().color, QColor(Qt::red));
    EXPECT_FALSE(DeviceDetails::headerTextWithBgColor().color.has_value());
    EXPECT_FALSE(DeviceDetails::headerTextWithIconColor().color.has_value());
}

} // namespace
