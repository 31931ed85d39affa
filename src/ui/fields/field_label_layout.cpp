/*
 * Builds the layout of a field row with an empty label beside or above the input row, and returns
 * the label for the caller to paint.
 */
#include "ui/fields/field_label_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace FieldLook {

QLabel *labelBesideInput(QWidget *row, QLayout *inputRow, int labelWidth)
{
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // Made without a parent; adding it to the row's layout gives it one.
    QLabel *label = sideLabel(QString(), Qt::black, labelWidth);
    line->addWidget(label);
    line->addLayout(inputRow, 1);
    return label;
}

QLabel *labelAboveInput(QWidget *row, QLayout *inputRow, const QMargins &margins)
{
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(margins);
    column->setSpacing(0);
    QLabel *label = topLabel(QString(), Qt::black, 0.9);
    column->addWidget(label);
    column->addLayout(inputRow);
    return label;
}

} // namespace FieldLook
