/*
 * Turns item numbers into palette colours, and picks a separator or a page background. The colour
 * functions share wrap(), so a number past either end of a palette still lands on an entry; they
 * differ in how they mark such a number: not at all, by fading, or by the lighter shade.
 */
#include "core/shell/common_utils_colors.h"

#include "core/session/color_schemes.h"
#include "core/session/settings_state.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace shell {
namespace {

// C++ gives a remainder the sign of n, so with count 15, -1 leaves -1 and becomes 14. count must
// not be zero.
int wrap(int n, int count)
{
    const int r = n % count;
    return r < 0 ? r + count : r;
}

} // namespace

QColor getBackGroundColor(int n)
{
    const auto &colors = Palette::genericColors();
    return colors.at(wrap(n, static_cast<int>(colors.size())));
}

QColor getTextColor(int n)
{
    const auto &colors = Palette::genericColors();
    if (n >= 0 && n < colors.size())
        return colors.at(n);
    const int distance = std::abs(n);
    double opacity = 0;
    if (distance < 30)
        opacity = distance / 35.0;
    else if (distance < 60)
        opacity = distance / 85.0;
    else
        opacity = distance / 1000.0;
    // With 15 colours, item 20 takes entry 5 at opacity 20/35, about 0.57; item 30 takes entry 0
    // at 30/85, about 0.35.
    QColor color = colors.at(wrap(n, static_cast<int>(colors.size())));
    color.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

ChartSeriesColor getChartColor(int n)
{
    const auto &colors = Palette::colorsForChart();
    if (n >= 0 && n < colors.size()) {
        const auto &c = colors.at(n);
        return {c.main, c.darker, c.lighter};
    }
    const QColor lighter = colors.at(wrap(n, static_cast<int>(colors.size()))).lighter;
    return {lighter, lighter, lighter};
}

std::optional<QString> getSeparator(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    for (const char *separator : {"|", ".", "-", "_", "&"}) {
        const QString s = QString::fromLatin1(separator);
        if (text->contains(s))
            return s;
    }
    return std::nullopt;
}

} // namespace shell

namespace shell {

BoxDecoration bgDecoration(std::optional<QColor> color, std::optional<QString> imgPath, std::optional<double> opacity)
{
    // The image branch drops color; the plain branch ignores imgPath and opacity.
    if (SettingsState::instance().showBackGroundImage)
        return {std::nullopt, imgPath.value_or(bodyImageAsset), opacity.value_or(0.2)};
    return {color, std::nullopt, 1.0};
}

} // namespace shell
