/*
 * Takes the style's own padding off both size hints of a line edit, so that layouts give it just
 * the room its text needs.
 */
#include "ui/kit/see_through_line_edit.h"

#include "ui/kit/kit_style.h"

#include <QStyle>
#include <QStyleOptionFrame>

SeeThroughLineEdit::SeeThroughLineEdit(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
    KitStyle::seeThroughInput(this);
}

QSize SeeThroughLineEdit::frameAllowance() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    // With contents of 0 by 0, what the style returns is the padding alone.
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(0, 0), this);
}

QSize SeeThroughLineEdit::sizeHint() const
{
    return QLineEdit::sizeHint() - frameAllowance();
}

QSize SeeThroughLineEdit::minimumSizeHint() const
{
    return QLineEdit::minimumSizeHint() - frameAllowance();
}
