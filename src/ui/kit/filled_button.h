#pragma once

#include <QColor>
#include <QMargins>
#include <QPushButton>

// A flat button filled with one colour, its text semi-bold in another, corners rounded by 4 px.
// Painted by itself: a style sheet per button gives each its own style, parsed and polished, which
// a list of rows pays for on every row.
class FilledButton : public QPushButton {
    Q_OBJECT
public:
    FilledButton(const QString &text, QColor background, QColor foreground, QMargins padding, QWidget *parent = nullptr);

    [[nodiscard]] QColor background() const { return m_background; }
    [[nodiscard]] QColor foreground() const { return m_foreground; }

    // Paints the button in these colours whatever its state: disabled or pressed, it shows them
    // unchanged (a form's button, whose read-only look is a colour of its own).
    void setColorsInEveryState(QColor background, QColor foreground);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background;
    QColor m_foreground;
    QMargins m_padding;
    bool m_sameInEveryState = false;
};
