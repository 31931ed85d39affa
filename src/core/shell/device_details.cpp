/*
 * Derives font sizes, field sizes and column counts from the window size and keeps them, with the
 * text styles, in file-level variables. setAll() is the entry point: it stores the size class,
 * works out the base font size, then the field layout, and rebuilds the styles from that base
 * size. The style getters return references into the shared styles and fill an empty slot on first
 * use. Nothing here locks, so calls belong on the UI thread.
 */
#include "core/shell/device_details.h"

#include "core/session/settings_state.h"

#include <cmath>
#include <limits>

QFont TextStyle::font(const QFont &base) const
{
    QFont f(base);
    // Qt accepts only pixel sizes above zero, so a size that rounds to 0 becomes 1.
    f.setPixelSize(std::max(1, qRound(size)));
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(italic);
    return f;
}

QString TextStyle::styleSheet() const
{
    QString css = QStringLiteral("font-size: %1px; font-weight: %2;").arg(qRound(size)).arg(weight);
    if (italic)
        css += QStringLiteral(" font-style: italic;");
    // Without a colour the property is left out and the label keeps the inherited one; HexArgb
    // carries the alpha along.
    if (color)
        css += QStringLiteral(" color: %1;").arg(color->name(QColor::HexArgb));
    return css;
}

namespace DeviceDetails {
namespace {

struct Styles {
    std::optional<TextStyle> smallText, smallTextItalic, smallTextWhite, fieldText, fieldTextWhite, normalText,
        normalTextWhite, headerText, headerTextWhite, headerTextBlack, headerTextWithBgColor,
        headerTextWithHeaderTextColor, headerTextWithIconColor;
};

Metrics g_metrics;
// Set by the file-upload control as it is built; UI thread only, as the metrics.
std::optional<double> g_uploadFontUnit;
Styles g_styles;

const QColor kBlack = QColor::fromRgba(0xFF000000);
const QColor kWhite = QColor::fromRgba(0xFFFFFFFF);
const QColor kBlueGrey = QColor::fromRgba(0xFF607D8B);

// Reads the base size at the moment of the call: factor 1.1 at base 14 gives 15.4, and a later
// change of the base does not reach a style already made.
TextStyle style(std::optional<QColor> color, double factor, int weight, bool italic = false, bool ellipsis = false)
{
    return TextStyle{color, factor * g_metrics.defaultFontSize, weight, italic, ellipsis};
}

std::optional<QColor> schemeKey(const QString &key)
{
    return SettingsState::selectedColorScheme().color(key);
}

// Must run after defaultFontSize is set, as style() reads it. Overwrites slots that already hold a
// first value.
void setFontSizes()
{
    g_styles.smallText = style(kBlack, 0.85, 400);
    g_styles.smallTextItalic = style(kBlack, 0.85, 400, true);
    g_styles.fieldText = style(kBlack, 0.9, 400);
    g_styles.fieldTextWhite = style(kWhite, 0.9, 400);
    g_styles.normalText = style(kBlack, 1, 400, false, true);
    g_styles.normalTextWhite = style(kWhite, 1, 400, false, true);
    g_styles.headerText = style(schemeKey(ColorSchemes::headerText), 1.1, 600);
    g_styles.headerTextWhite = style(kWhite, 1.1, 600);
    g_styles.headerTextBlack = style(kBlack, 1.1, 600);
    g_styles.headerTextWithBgColor = style(schemeKey(ColorSchemes::headerBg), 1.1, 800);
    g_styles.headerTextWithHeaderTextColor = style(schemeKey(ColorSchemes::headerText), 1.1, 800);
    g_styles.headerTextWithIconColor = style(schemeKey(ColorSchemes::icon), 1.1, 800);
}

// The arguments count only while the slot is empty. The returned reference points into the slot:
// the next setFontSizes() may change what it shows, and reset() ends the object behind it.
const TextStyle &firstValue(std::optional<TextStyle> &slot, std::optional<QColor> color, double factor, int weight,
                            bool italic = false, bool ellipsis = false)
{
    if (!slot)
        slot = style(color, factor, weight, italic, ellipsis);
    return *slot;
}

} // namespace

const Metrics &metrics()
{
    return g_metrics;
}

ScreenSize screenSizeOf(double width)
{
    if (width > 1800)
        return ScreenSize::largeDesktop;
    if (width > 900)
        return ScreenSize::desktop;
    if (width > 600)
        return ScreenSize::tablet;
    return ScreenSize::mobile;
}

ScreenSize getDeviceWidth(double width)
{
    g_metrics.deviceWidth = width;
    g_metrics.size = screenSizeOf(width);
    return g_metrics.size;
}

double getDeviceHeight(double height)
{
    g_metrics.deviceHeight = height;
    g_metrics.deviceUnitHeight = 0.001 * height;
    return g_metrics.deviceUnitHeight;
}

void setAll(QSizeF window, std::optional<SearchResultDisplayType> searchResultDisplayType)
{
    const double reserve = searchResultDisplayType == SearchResultDisplayType::TABLE ? 0 : 400;
    const ScreenSize size = getDeviceWidth(window.width());
    getDeviceHeight(window.height());
    const double width = g_metrics.deviceWidth;
    const double height = g_metrics.deviceHeight;
    g_metrics.fontUnitBase = 0.001 * (width > height ? width : height);

    // Factor 12 stays for tablet and mobile. A 1920 x 1080 window has fontUnitBase 1.92, so as a
    // large desktop its d is 11.52.
    double d = g_metrics.fontUnitBase * 12;
    if (size == ScreenSize::largeDesktop)
        d = g_metrics.fontUnitBase * 6;
    else if (size == ScreenSize::desktop)
        d = g_metrics.fontUnitBase * 9;
    g_metrics.defaultFontSize = d;
    // Taken before the lower bound, so it goes on shrinking: 1.152 in that example, while the font
    // size is raised to 14.
    g_metrics.fontUnitSize = 0.1 * d;
    if (d < 14) {
        g_metrics.defaultFontSize = 14;
        d = 14;
    }

    const bool large = size == ScreenSize::largeDesktop || size == ScreenSize::desktop;
    g_metrics.fieldHeight = (large ? 2.5 : 4) * d;
    // 1920 wide with the 400 reserve gives floor(1520 / 450) = 3 columns. A width under the
    // reserve gives a negative count, such as -1 for 300.
    g_metrics.noOfColsInForm = static_cast<int>(std::floor((width - reserve) / 450));
    if (width > 450) {
        // Above 450 the count can be zero but not negative, and infinity stands in for the
        // division by zero. Three columns at d 14 give 1520 / 3 - 56, about 450.7.
        g_metrics.fieldWidth = g_metrics.noOfColsInForm == 0
                                   ? std::numeric_limits<double>::infinity()
                                   : (width - reserve) / g_metrics.noOfColsInForm - 4 * d;
    } else {
        g_metrics.fieldWidth = width;
    }

    setFontSizes();

    // From 200 up the limit follows the column count, not the size class: 900 wide has one column
    // beside the reserve and gets min(780, 260) = 260, while three columns get 450.
    if (width < 200)
        g_metrics.maxWidthForField = std::min(0.1 * width, 260.0);
    else if (g_metrics.noOfColsInForm == 1)
        g_metrics.maxWidthForField = std::min(width - 120, 260.0);
    else
        g_metrics.maxWidthForField = 450;
}

double defaultFontSize()
{
    return g_metrics.defaultFontSize;
}

double fontUnitSize()
{
    return g_metrics.fontUnitSize;
}

const TextStyle &smallText() { return firstValue(g_styles.smallText, kBlack, 0.85, 400); }
const TextStyle &smallTextItalic() { return firstValue(g_styles.smallTextItalic, kBlack, 0.85, 400, true); }
const TextStyle &smallTextWhite() { return firstValue(g_styles.smallTextWhite, kWhite, 0.85, 400); }
const TextStyle &fieldText() { return firstValue(g_styles.fieldText, kBlack, 0.9, 400); }
const TextStyle &fieldTextWhite() { return firstValue(g_styles.fieldTextWhite, kWhite, 0.9, 400); }
const TextStyle &normalText() { return firstValue(g_styles.normalText, kBlack, 1, 400, false, true); }
const TextStyle &normalTextWhite() { return firstValue(g_styles.normalTextWhite, kWhite, 1, 400, false, true); }
// Read before the first computation (never in the app, whose root computes first): a plain header.
const TextStyle &headerText() { return firstValue(g_styles.headerText, std::nullopt, 1.1, 600); }
const TextStyle &headerTextWhite() { return firstValue(g_styles.headerTextWhite, kWhite, 1.1, 800); }
const TextStyle &headerTextBlack() { return firstValue(g_styles.headerTextBlack, kBlack, 1.1, 800); }
const TextStyle &headerTextWithBgColor() { return firstValue(g_styles.headerTextWithBgColor, kBlueGrey, 1.1, 800); }
const TextStyle &headerTextWithHeaderTextColor()
{
    return firstValue(g_styles.headerTextWithHeaderTextColor, kWhite, 1.1, 800);
}
const TextStyle &headerTextWithIconColor() { return firstValue(g_styles.headerTextWithIconColor, kWhite, 1.1, 800); }

void setUploadFontUnit(double unit)
{
    g_uploadFontUnit = unit;
}

std::optional<double> uploadFontUnit()
{
    return g_uploadFontUnit;
}

// The styles must be emptied with the metrics: a slot left filled would keep sizes from the old
// base.
void reset()
{
    g_metrics = Metrics{};
    g_styles = Styles{};
    g_uploadFontUnit.reset();
}

} // namespace DeviceDetails
