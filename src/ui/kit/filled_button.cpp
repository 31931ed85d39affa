/*
 * Paints a one-colour button by hand and measures it from its text and padding. The constructor
 * and the colour setter store the colours, and each paint derives the fill, focus ring and text
 * from them and the button's state.
 */
#include "ui/kit/filled_button.h"

#include <QPainter>
#include <QPainterPath>

FilledButton::FilledButton(const QString &text, QColor background, QColor foreground, QMargins padding, QWidget *parent)
    : QPushButton(text, parent), m_background(std::move(background)), m_foreground(std::move(foreground)), m_padding(padding)
{
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    QFont semiBold = font();
    semiBold.setWeight(QFont::DemiBold);
    setFont(semiBold);
}

// The padding exists only in this size: painting centres the text in the whole rectangle. Text 50
// wide with 12 of padding left and right asks for a width of 74.
QSize FilledButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(text()) + m_padding.left() + m_padding.right(),
            metrics.height() + m_padding.top() + m_padding.bottom()};
}

void FilledButton::setColorsInEveryState(QColor background, QColor foreground)
{
    m_background = std::move(background);
    m_foreground = std::move(foreground);
    m_sameInEveryState = true;
    update();
}

void FilledButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool shownEnabled = isEnabled() || m_sameInEveryState;
    // Disabled: the faint grey of a disabled filled button, whatever its colour.
    QColor fill = shownEnabled ? m_background : QColor(0, 0, 0, 31);
    // darker(115) divides the brightness by 1.15, so a pressed fill of value 230 paints at 200.
    if (isEnabled() && isDown() && !m_sameInEveryState)
        fill = fill.darker(115);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(shape, fill);
    if (hasFocus()) {
        // Keyboard users see where they are: a thin light ring inside the edge.
        painter.setPen(QPen(QColor(255, 255, 255, 170), 1.5));
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 3, 3);
    }
    painter.setPen(shownEnabled ? m_foreground : QColor(0, 0, 0, 97));
    painter.drawText(rect(), Qt::AlignCenter, text());
}
