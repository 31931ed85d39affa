#pragma once

#include <QColor>

// The color with its alpha replaced by the given opacity (0 transparent .. 1 opaque).
inline QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}
