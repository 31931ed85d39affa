#include "ui/kit/rounded_surface.h"

#include <QPainter>
#include <QPainterPath>

RoundedSurface::RoundedSurface(QColor fill, qreal radius, QWidget *parent)
    : QFrame(parent), m_fill(std::move(fill)), m_radius(radius)
{
}

void RoundedSurface::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(shape, m_fill);
    QFrame::paintEvent(event);
}
