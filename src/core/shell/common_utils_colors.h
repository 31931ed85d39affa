#pragma once

#include <QColor>
#include <QString>

#include <optional>

// Colours for numbered items (tiles, badges, chart series) and two small layout figures.
namespace shell {

// The palette colour of item n, repeating every 15 items (negative n wraps too).
[[nodiscard]] QColor getBackGroundColor(int n);
// Items 0..14: the palette colour itself. Later items: the same colour, fading with distance from
// the palette (opacity n/35 below 30, n/85 below 60, n/1000 from 60), clamped to fully opaque
// above 1000. Negative items are treated as their distance from zero.
[[nodiscard]] QColor getTextColor(int n);

struct ChartSeriesColor {
    QColor main;
    QColor darker;
    QColor lighter;
};
// Chart colour of series n: the chart palette for 0..12; later series repeat it in its lighter
// shades (main, darker and lighter are then all the lighter companion).
[[nodiscard]] ChartSeriesColor getChartColor(int n);

// The first of "|", ".", "-", "_", "&" that the text holds, in that order of preference.
[[nodiscard]] std::optional<QString> getSeparator(const std::optional<QString> &text);

} // namespace shell

namespace shell {

// How a page body is drawn: the body image at an opacity when background images are on, else a
// plain colour (or nothing).
struct BoxDecoration {
    std::optional<QColor> color;
    std::optional<QString> imagePath;
    double opacity = 1.0;
    friend bool operator==(const BoxDecoration &, const BoxDecoration &) = default;
};

inline const QString headerImageAsset = QStringLiteral("assets/images/header_bg_01.jpg");
inline const QString bodyImageAsset = QStringLiteral("assets/images/body_bg_01.jpg");

[[nodiscard]] BoxDecoration bgDecoration(std::optional<QColor> color = std::nullopt,
                                         std::optional<QString> imgPath = std::nullopt,
                                         std::optional<double> opacity = std::nullopt);

} // namespace shell
