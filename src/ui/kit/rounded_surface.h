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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    qreal m_radius;
};
