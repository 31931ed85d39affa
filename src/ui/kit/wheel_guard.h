#pragma once

#include <QObject>

class QWidget;

// Boxes that change a value with the wheel (select and operator boxes, spin boxes, date and time
// fields) take the wheel only while they have the focus; otherwise the wheel scrolls the form they
// stand in. A user scrolling a long search form turned its operators ("" became "!=") as they
// passed under the pointer, and the next search quietly meant something else. The keyboard, a
// click and Tab reach the boxes as before; a wheel turn no longer gives them the focus.
class WheelGuard : public QObject {
    Q_OBJECT
public:
    // Guards every such box of the application (an event filter on it); installed once by the
    // composition root. Calling it again does nothing.
    static void install();
    // Whether the box takes the wheel by itself: true for a box that is not of the guarded kinds.
    [[nodiscard]] static bool takesWheel(const QWidget *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
