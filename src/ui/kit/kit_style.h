#pragma once

#include "core/shell/device_details.h"

#include <QColor>
#include <QString>

class AppBar;
class QLabel;
class QPushButton;
class QWidget;

// Colours and small builders shared by the dialogs, grids and panels of the kit.
namespace KitStyle {

// Affirmative buttons ("Ok", yes) are green, the negative button of a confirmation deep orange.
inline const QColor green = QColor::fromRgb(0x4C, 0xAF, 0x50);
inline const QColor deepOrange = QColor::fromRgb(0xFF, 0x57, 0x22);
inline const QColor lightGreen = QColor::fromRgb(0x8B, 0xC3, 0x4A);
inline const QColor blueGrey = QColor::fromRgb(0x60, 0x7D, 0x8B);
inline const QColor deepPurple = QColor::fromRgb(0x67, 0x3A, 0xB7);

// The scheme's "headerBg" colour (a dark brown-grey when the scheme has none).
[[nodiscard]] QColor headerBg();
[[nodiscard]] QColor headerText();

// A flat button filled with background, its text in foreground.
[[nodiscard]] QPushButton *filledButton(const QString &text, const QColor &background, const QColor &foreground,
                                        const QString &objectName, QWidget *parent = nullptr);
// A label in a text style; wrapping and selectable on request.
[[nodiscard]] QLabel *styledLabel(const QString &text, const TextStyle &style, const QString &objectName = {},
                                  QWidget *parent = nullptr);
[[nodiscard]] QString rgba(const QColor &color);
// Sets the colour of a widget's text through its palette: a style sheet for a colour alone gives
// the widget a style of its own, parsed and polished.
void setTextColor(QWidget *widget, const QColor &color);
// The light grey under a form's cards.
inline const QColor pageBg = QColor::fromRgb(0xF5, 0xF7, 0xF8);
// Makes widget paint the page colour itself: a see-through page under scrolling cards leaves
// traces behind, and a grab of it comes out black.
void makeOpaquePage(QWidget *widget);
// Makes widget paint its background in one colour itself, through its palette: a style sheet on
// a container does the same but restyles every widget inside it, again at each level a part joins.
void fillWith(QWidget *widget, const QColor &color);
// Makes an input (a line edit, a text edit) show the row beneath it: its base colour, which the
// style fills its panel with, made transparent. A style sheet saying as much gave every input a
// style of its own, parsed and polished.
void seeThroughInput(QWidget *input);
// The title bar of a dialog: the header colour, 5 x the base font size high, the title in the
// scheme's header text colour.
[[nodiscard]] AppBar *dialogTitleBar(const QString &title);

} // namespace KitStyle
