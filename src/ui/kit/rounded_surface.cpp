/*
 * Paints a rounded, filled rectangle behind a frame, with an optional outline. The outline colour
 * is its own switch: a default QColor is invalid, so no line is drawn until setBorder stores a
 * valid one.
 */
#include "ui/kit/rounded_surface.h"

#include <QPainter>
#include <QPainterPath>

RoundedSurface::RoundedSurface(QColor fill, qreal radius, QWidget *parent)
    : QFrame(parent), m_fill(std::move(fill)), m_radius(radius)
{
}

void RoundedSurface::setBorder(QColor color)
{
    m_border = std::move(color);
    update();
}

void RoundedSurface::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A border's line runs through the middle of the edge pixels.
    const QRectF area = m_border.isValid() ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect());
    shape.addRoundedRect(area, m_radius, m_radius);
    painter.fillPath(shape, m_fill);
    if (m_border.isValid()) {
        painter.setPen(QPen(m_border, 1));
        painter.drawPath(shape);
    }
    // The base class paints last, so a frame style set on the QFrame lies over the fill.
    QFrame::paintEvent(event);
}
