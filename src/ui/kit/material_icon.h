#pragma once

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QString>

// Icons of the Material icon font, drawn by name through the font's ligatures ("error",
// "navigate_next"). The font comes from the system's font package; without it the name is drawn
// as plain text, which is still readable.
namespace MaterialIcon {

// Registers the icon font once; answers whether it is available.
bool ensureLoaded();
[[nodiscard]] QString family();
[[nodiscard]] QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);
// A label showing one icon.
[[nodiscard]] QLabel *label(const QString &name, int size, const QColor &color, QWidget *parent = nullptr);

} // namespace MaterialIcon
