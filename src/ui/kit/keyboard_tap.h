#pragma once

#include <QAccessible>
#include <QString>

#include <functional>

class QWidget;

// Custom tap widgets (tiles, panel buttons, captions) answer only the mouse by themselves. This
// makes one reachable from the keyboard as a push button is: Tab and a click give it focus, it
// shows that focus, Enter, Return and Space run its tap, and assistive tools see it in the given
// role under its name, with a press action.
namespace KeyboardTap {

void enable(QWidget *widget, const QString &accessibleName, std::function<void()> onTap,
            QAccessible::Role role = QAccessible::Button);

// Whether enable() was called on the widget.
[[nodiscard]] bool isEnabled(const QWidget *widget);

} // namespace KeyboardTap
