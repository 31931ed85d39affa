#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// An indeterminate circular progress indicator: a rotating arc of the given stroke width over an
// optional track.
class CircularProgress : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgress(QColor color, double strokeWidth = 4, std::optional<QColor> track = std::nullopt,
                              QWidget *parent = nullptr);

    [[nodiscard]] QColor color() const { return m_color; }
    [[nodiscard]] double strokeWidth() const { return m_stroke; }
    [[nodiscard]] std::optional<QColor> trackColor() const { return m_track; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    double m_stroke;
    std::optional<QColor> m_track;
    QVariantAnimation *m_animation;
    int m_angle = 0;
};
