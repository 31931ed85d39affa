#include "ui/kit/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

namespace {

bool isGuarded(const QObject *object)
{
    return qobject_cast<const QComboBox *>(object) || qobject_cast<const QAbstractSpinBox *>(object);
}

// The scroll area the box stands in (its viewport holds the box), or null.
QAbstractScrollArea *scrollAreaAround(QWidget *box)
{
    for (QWidget *up = box->parentWidget(); up; up = up->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(up); area && area->viewport()->isAncestorOf(box))
            return area;
    return nullptr;
}

} // namespace

void WheelGuard::install()
{
    static WheelGuard *guard = nullptr;
    if (guard || !qApp)
        return;
    guard = new WheelGuard(qApp);
    qApp->installEventFilter(guard);
}

bool WheelGuard::takesWheel(const QWidget *box)
{
    return !isGuarded(box) || box->hasFocus();
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
        // A wheel turn over a box must not give it the focus (and with it the wheel).
        if (auto *box = qobject_cast<QWidget *>(watched); box && isGuarded(box) && box->focusPolicy() == Qt::WheelFocus)
            box->setFocusPolicy(Qt::StrongFocus);
        break;
    case QEvent::Wheel: {
        auto *box = qobject_cast<QWidget *>(watched);
        if (!box || takesWheel(box))
            break;
        // Handed to the form's scroll area directly: the platform's own turns would reach it
        // through the parents, but a turn delivered to the box alone would not.
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (QAbstractScrollArea *area = scrollAreaAround(box)) {
            QWidget *viewport = area->viewport();
            const QPointF at = box->mapTo(viewport, wheel->position());
            QWheelEvent handed(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                               wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
                               wheel->pointingDevice());
            QCoreApplication::sendEvent(viewport, &handed);
            event->accept();
            return true;
        }
        // The box never sees the turn; left unaccepted, a turn of the platform goes on to the parents.
        event->ignore();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
