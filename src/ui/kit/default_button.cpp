#include "ui/kit/default_button.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Sees the keys that reach the form itself: those its controls left to it.
class DefaultButtonFilter : public QObject {
public:
    DefaultButtonFilter(QWidget *form, QAbstractButton *button) : QObject(form), m_button(button) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) || !m_button || !m_button->isVisible() || !m_button->isEnabled())
            return QObject::eventFilter(watched, event);
        m_button->click();
        return true;
    }

private:
    QPointer<QAbstractButton> m_button;
};

} // namespace

namespace DefaultButton {

void set(QWidget *form, QAbstractButton *button)
{
    if (!form || !button)
        return;
    form->installEventFilter(new DefaultButtonFilter(form, button));
}

} // namespace DefaultButton
