/*
 * Checks how an index beyond the fixed palettes is mapped back onto them, and how a separator is
 * chosen for a text. Expected colours are taken from Palette itself, so a changed shade does not
 * break the tests, while a changed number of entries does.
 */
#include "core/session/color_schemes.h"
#include "core/shell/common_utils_colors.h"

#include <gtest/gtest.h>

namespace {

QColor palette(int i)
{
    return Palette::genericColors().at(i);
}

QColor faded(int i, double opacity)
{
    QColor c = palette(i);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

TEST(IndexedColours, BackgroundRepeatsEveryFifteen)
{
    EXPECT_EQ(shell::getBackGroundColor(2), palette(2));
    EXPECT_EQ(shell::getBackGroundColor(17), palette(2));
    // Wraps to the last of the 15 entries; C++ gives -1 % 15 as -1, so a plain remainder would be
    // out of range.
    EXPECT_EQ(shell::getBackGroundColor(-1), palette(14));
}

TEST(IndexedColours, TextColourFadesByDistanceFromThePalette)
{
    struct Case {
        int n;
        QColor expected;
    };
    // The colour is n modulo 15; beyond the palette the opacity is |n| over a divisor that grows
    // by range: 35 for 17 and 29, 85 for 30 and 59, 1000 from 60. So 17 gives entry 2 at about
    // 0.486, 2000 gives entry 5 with 2.0 held at 1.0, and -17 gives entry 13.
    const Case cases[] = {
        {0, palette(0)},          {14, palette(14)},        {17, faded(2, 17 / 35.0)},
        {29, faded(14, 29 / 35.0)}, {30, faded(0, 30 / 85.0)}, {59, faded(14, 59 / 85.0)},
        {60, faded(0, 60 / 1000.0)}, {1000, faded(10, 1.0)},  {2000, faded(5, 1.0)},
        {-17, faded(13, 17 / 35.0)},
    };
    for (const auto &c : cases) {
        const QColor actual = shell::getTextColor(c.n);
        EXPECT_EQ(actual.rgb(), c.expected.rgb()) << c.n;
        EXPECT_NEAR(actual.alphaF(), c.expected.alphaF(), 0.005) << c.n;
    }
}

TEST(IndexedColours, ChartSeriesRepeatInLighterShades)
{
    const auto &chart = Palette::colorsForChart();
    EXPECT_EQ(shell::getChartColor(3).main, chart[3].main);
    EXPECT_EQ(shell::getChartColor(3).darker, chart[3].darker);
    // A round has 13 colours: 13 % 13 is 0 and 27 % 13 is 1, and the third round uses the lighter
    // shade just as the second does.
    EXPECT_EQ(shell::getChartColor(13).main, chart[0].lighter);
    EXPECT_EQ(shell::getChartColor(27).main, chart[1].lighter);
}

TEST(Separator, FirstByPreferenceNotByPosition)
{
    struct Case {
        std::optional<QString> text;
        std::optional<QString> expected;
    };
    // In a&b_c the underscore wins though & comes first, and in a-b|c the bar wins over the
    // earlier dash.
    const Case cases[] = {{"01.000-1110", "."}, {"a&b_c", "_"}, {"a-b|c", "|"}, {"a&b", "&"}, {"plain", {}},
                          {std::nullopt, {}}};
    for (const auto &c : cases)
        EXPECT_EQ(shell::getSeparator(c.text), c.expected) << c.text.value_or("<absent>").toStdString();
}

} // namespace
