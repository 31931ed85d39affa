#pragma once

#include "core/shell/common_utils_colors.h"

#include <QWidget>

#include <optional>

namespace kit {

// A title-bar background of the given height (twice the base font size by default): the header
// image when background images are on and the image is shipped, else the scheme's header colour
// (a dark brown-grey when the scheme has none).
[[nodiscard]] QWidget *headerBackGround(std::optional<double> height = std::nullopt, QWidget *parent = nullptr);

// Paints a decoration over rect (image stretched to fill at its opacity, or the colour).
void paintDecoration(QPainter &painter, const QRect &rect, const shell::BoxDecoration &decoration);

// Where a shipped asset lies: next to the program, in the source tree's assets, or absent.
[[nodiscard]] std::optional<QString> assetPath(const QString &asset);

} // namespace kit
