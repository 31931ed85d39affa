#include "ui/kit/circular_progress.h"

#include <QPainter>
#include <QVariantAnimation>

CircularProgress::CircularProgress(QColor color, double strokeWidth, std::optional<QColor> track, QWidget *parent)
    : QWidget(parent), m_color(color), m_stroke(strokeWidth), m_track(track), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("circularProgress"));
    m_animation->setStartValue(0);
    m_animation->setEndValue(360);
    m_animation->setDuration(1400);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toInt();
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CircularProgress::sizeHint() const
{
    // A thick stroke needs room for a visible hole in the middle.
    const int side = std::max(36, static_cast<int>(m_stroke * 4));
    return {side, side};
}

void CircularProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double inset = m_stroke / 2 + 1;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (m_track) {
        p.setPen(QPen(*m_track, m_stroke, Qt::SolidLine, Qt::FlatCap));
        p.drawEllipse(box);
    }
    p.setPen(QPen(m_color, m_stroke, Qt::SolidLine, Qt::FlatCap));
    // Qt angles are in 1/16 degree, counter-clockwise; a 270-degree arc turning clockwise.
    p.drawArc(box, -m_angle * 16, 270 * 16);
}

void CircularProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void CircularProgress::hideEvent(QHideEvent *event)
{
    m_animation->stop();
    QWidget::hideEvent(event);
}
