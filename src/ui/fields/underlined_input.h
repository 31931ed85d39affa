#pragma once

#include "ui/kit/see_through_line_edit.h"

#include <QColor>

// The value box of a search condition: a light fill with corners rounded by 2 px, a thin dark line
// along its bottom, and that line twice as thick in the focus colour while the box has the focus.
// Painted by itself, its text kept 6 px from the sides and 2 px from the top and the line: a style
// sheet per box gave each row its own style, parsed and polished, when a search screen opened.
class UnderlinedInput : public SeeThroughLineEdit {
    Q_OBJECT
public:
    explicit UnderlinedInput(QColor focusColor, QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The line's thickness, 2 with the focus, 1 without.
    [[nodiscard]] int lineWidth() const;
    void placeText();

    QColor m_focusColor;
};
