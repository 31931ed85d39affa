#include "ui/kit/dialog_overlay.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kMargin = 16;

QWidget *widgetOf(QObject *context)
{
    for (QObject *o = context; o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<QWidget *>(o);
    return nullptr;
}
} // namespace

DialogOverlay::DialogOverlay(QWidget *host, bool barrierDismissible)
    : QWidget(host), m_host(host), m_dismissible(barrierDismissible), m_outcome(std::make_shared<DialogOutcome>())
{
    setObjectName(QStringLiteral("dialogOverlay"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    if (host) {
        host->installEventFilter(this);
        setGeometry(host->rect());
    }
    raise();
    show();
}

DialogOverlay::~DialogOverlay()
{
    // A dialog torn down with its window still ends its wait, without a value.
    finish();
}

void DialogOverlay::setPanel(QWidget *panel)
{
    delete m_panel;
    m_panel = panel;
    if (!panel)
        return;
    panel->setParent(this);
    panel->setAutoFillBackground(true);
    panel->show();
    placePanel();
    if (QWidget *first = panel->nextInFocusChain(); first && isAncestorOf(first) && first->focusPolicy() != Qt::NoFocus)
        first->setFocus();
    else
        setFocus();
}

void DialogOverlay::finish(const QVariant &value)
{
    if (m_outcome->done)
        return;
    m_outcome->done = true;
    m_outcome->value = value;
    if (auto waiter = std::exchange(m_outcome->waiter, {}))
        QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    Q_EMIT finished(value);
    if (m_host)
        m_host->removeEventFilter(this);
    hide();
    deleteLater();
}

DialogOverlay *DialogOverlay::of(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (auto *overlay = qobject_cast<DialogOverlay *>(const_cast<QWidget *>(p)))
            return overlay;
    return nullptr;
}

QList<DialogOverlay *> DialogOverlay::openOn(const QWidget *host)
{
    QList<DialogOverlay *> open;
    if (!host)
        return open;
    for (QObject *child : host->children())
        if (auto *overlay = qobject_cast<DialogOverlay *>(child); overlay && !overlay->isFinished())
            open.append(overlay);
    return open;
}

QWidget *DialogOverlay::rootHost(QObject *context)
{
    QWidget *w = widgetOf(context);
    return w ? w->window() : nullptr;
}

QWidget *DialogOverlay::nearestHost(QObject *context)
{
    for (QWidget *w = widgetOf(context); w; w = w->parentWidget())
        if (w->property("pontumNavigator").toBool())
            return w;
    return rootHost(context);
}

bool DialogOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize && m_host)
        setGeometry(m_host->rect());
    return QWidget::eventFilter(watched, event);
}

void DialogOverlay::mousePressEvent(QMouseEvent *event)
{
    // Clicks that reach the overlay itself fell on the barrier, not the panel.
    event->accept();
    if (m_dismissible)
        finish();
}

void DialogOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        finish();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DialogOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

void DialogOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanel();
}

void DialogOverlay::placePanel()
{
    if (!m_panel)
        return;
    const QSize room = size() - QSize(2 * kMargin, 2 * kMargin);
    QSize wanted = m_panel->sizeHint().expandedTo(m_panel->minimumSize()).boundedTo(m_panel->maximumSize());
    // A margin around the panel while there is room for it; a panel that asks for more gets up to
    // the whole area (the phone-sized delete dialog is exactly as wide as the window).
    const QSize minimum = m_panel->minimumSize();
    wanted.setWidth(std::min(wanted.width(), std::max(room.width(), std::min(minimum.width(), width()))));
    wanted.setHeight(std::min(wanted.height(), std::max(room.height(), std::min(minimum.height(), height()))));
    wanted = wanted.expandedTo(QSize(1, 1));
    m_panel->setGeometry(QRect(QPoint((width() - wanted.width()) / 2, (height() - wanted.height()) / 2), wanted));
}
