#pragma once

#include <QColor>
#include <QFrame>

// A frame that paints its own background: one colour, corners rounded. A style sheet on a frame
// would do the same, but it makes every widget placed inside restyled through the sheet, once
// more at each level a part joins it.
class RoundedSurface : public QFrame {
    Q_OBJECT
public:
    RoundedSurface(QColor fill, qreal radius, QWidget *parent = nullptr);
    // A line of one pixel round the edge, in that colour (none unless set).
    void setBorder(QColor color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_border;
    qreal m_radius;
};
