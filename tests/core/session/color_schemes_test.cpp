/*
 * Pins the fixed tables of colour schemes, form labels and palettes to known entries. The tests
 * look schemes up by name and compare colours as packed ARGB numbers, so a change in order,
 * spelling or alpha shows up.
 */
#include "core/session/color_schemes.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorSchemesTable, HoldsTenSchemesInOrderWithSixKeys)
{
    EXPECT_EQ(ColorSchemes::names(),
              QStringList({"DarkBlue", "Red", "Black", "White", "Grey", "Green", "BlueGrey", "LightBrown", "Orange",
                           "Purple"}));
    for (const QString &name : ColorSchemes::names()) {
        EXPECT_EQ(ColorSchemes::find(name)->keys(),
                  QStringList({"headerBg", "headerText", "icon", "button", "primaryText", "secondaryHeader"}))
            << name.toStdString();
    }
}

TEST(ColorSchemesTable, SpotValuesKeepTheirAlpha)
{
    const auto black = ColorSchemes::find("Black");
    ASSERT_TRUE(black);
    // The top byte is the alpha: B3 is 179 of 255, about 70 percent opaque, while 3D below is 61
    // of 255, about 24 percent.
    EXPECT_EQ(black->color("secondaryHeader")->rgba(), 0xB3FFFFFFu);
    EXPECT_EQ(black->color("icon")->rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(ColorSchemes::find("DarkBlue")->color("secondaryHeader")->rgba(), 0x3DFFFFFFu);
    EXPECT_EQ(ColorSchemes::find("Grey")->color("primaryText")->rgba(), 0xFF6B3F56u);
}

TEST(ColorSchemesTable, LookupIsExactAndTheDefaultIsDarkBlue)
{
    // Letter case counts, so "red" is not found although "Red" exists, and findOrDefault then
    // answers DarkBlue.
    EXPECT_FALSE(ColorSchemes::find("red"));
    EXPECT_FALSE(ColorSchemes::find(""));
    EXPECT_EQ(ColorSchemes::findOrDefault("red"), *ColorSchemes::find("DarkBlue"));
    EXPECT_EQ(ColorSchemes::findOrDefault("Purple"), *ColorSchemes::find("Purple"));
    // A scheme built without values has no colours and answers absent.
    EXPECT_FALSE(ColorScheme().color("headerBg"));
}

TEST(ColorSchemesTable, LabelsOfTheSettingsForm)
{
    EXPECT_EQ(ColorSchemes::label("DarkBlue"), "Dark Blue");
    EXPECT_EQ(ColorSchemes::label("Black"), "Dark");
    EXPECT_EQ(ColorSchemes::label("LightBrown"), "Light Brown");
}

TEST(Palettes, SizesAndRepeatedChartColour)
{
    EXPECT_EQ(Palette::genericColors().size(), 15);
    EXPECT_EQ(Palette::genericColors()[3].rgba(), 0xFFF06292u);
    ASSERT_EQ(Palette::colorsForChart().size(), 13);
    // Entries 0 and 8 are equal, so a chart colour does not identify its position.
    EXPECT_EQ(Palette::colorsForChart()[0], Palette::colorsForChart()[8]);
    EXPECT_EQ(Palette::colorsForChart()[12].lighter.rgba(), 0xFF80CBC4u);
}

} // namespace
