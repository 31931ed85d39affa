#pragma once

#include <QColor>
#include <QIcon>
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
// The glyph in a pixmap of size x size logical pixels, drawn at the device pixel ratio given
// (absent: the highest ratio of the application's screens), so it stays sharp on scaled screens.
[[nodiscard]] QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 0);
// The glyph as an icon that is drawn anew at every size and device pixel ratio it is asked for,
// never larger than size (a bigger icon area centres it, as a pixmap icon did).
[[nodiscard]] QIcon icon(const QString &name, int size, const QColor &color);
// Whether the font draws the name as one glyph of its own (a ligature), not letter by letter.
[[nodiscard]] bool drawsOneGlyph(const QString &name);
// A label showing one icon.
[[nodiscard]] QLabel *label(const QString &name, int size, const QColor &color, QWidget *parent = nullptr);

} // namespace MaterialIcon
