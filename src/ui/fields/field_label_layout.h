#pragma once

#include "ui/fields/field_frame.h"

#include <QMargins>

class QLabel;
class QLayout;
class QWidget;

// The two ways a field control sets its label by its input row; the label is made empty and
// painted later by FieldLook::paintLabel. Each answers the label made.
namespace FieldLook {

// The side label box at the left of the row; the input row takes the rest of the width.
QLabel *labelBesideInput(QWidget *row, QLayout *inputRow, int labelWidth = sideLabelWidth);
// A label above the input row, the two inside `margins`.
QLabel *labelAboveInput(QWidget *row, QLayout *inputRow, const QMargins &margins);

} // namespace FieldLook
