/*
 * Gives a plain widget a keyboard tap and an accessible press action. Enabling stores the role as
 * a property on the widget and installs an event filter that holds the callback. When Qt asks for
 * the widget's accessible interface, the factory reads that property to decide whether to supply
 * one with the press action.
 */
#include "ui/kit/keyboard_tap.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Marks an enabled widget as well as holding its role: the factory and isEnabled() both go by its
// presence.
const char *const kRoleProperty = "pontumTapRole";

// Runs the tap on Enter, Return and Space; the widget's own keys (Esc, arrows) pass on.
class KeyTapFilter : public QObject {
public:
    KeyTapFilter(std::function<void()> onTap, QObject *parent) : QObject(parent), m_onTap(std::move(onTap)) {}

    void tap() const
    {
        if (m_onTap)
            m_onTap();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool taps = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
            if (taps && key->modifiers() == Qt::NoModifier) {
                // A repeat from a held key is swallowed without a tap, so holding Space runs the
                // callback once.
                if (!key->isAutoRepeat())
                    tap();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onTap;
};

// The accessible side of a tap widget: its role, and "press" runs the tap.
class TapAccessible : public QAccessibleWidget {
public:
    TapAccessible(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction()) {
            if (auto *filter = widget()->findChild<KeyTapFilter *>(QString(), Qt::FindDirectChildrenOnly))
                filter->tap();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }
};

// Null for a widget without the role property leaves it to Qt's other factories, so unrelated
// widgets keep their usual interface.
QAccessibleInterface *tapAccessibleFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(kRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new TapAccessible(widget, static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

namespace KeyboardTap {

void enable(QWidget *widget, const QString &accessibleName, std::function<void()> onTap, QAccessible::Role role)
{
    // The static makes the factory's installation happen once per process, however many widgets
    // are enabled. It comes before the widget is named, since naming may already ask for the
    // interface.
    static const bool installed = [] {
        QAccessible::installFactory(tapAccessibleFactory);
        return true;
    }();
    (void)installed;
    if (!widget)
        return;
    // The role first: naming the widget may already make (and keep) its accessible interface.
    widget->setProperty(kRoleProperty, int(role));
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->setAccessibleName(accessibleName);
    // The filter is a child of the widget and dies with it; whatever the callback captures must
    // live as long.
    widget->installEventFilter(new KeyTapFilter(std::move(onTap), widget));
}

bool isEnabled(const QWidget *widget)
{
    return widget && widget->property(kRoleProperty).isValid();
}

} // namespace KeyboardTap
