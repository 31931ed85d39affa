#include "ui/shell/main_window.h"

#include "core/foundation/task.h"
#include "core/form/form_screen_controller.h"
#include "core/shell/leaving_while_writing.h"
#include "ui/kit/small_widgets.h"
#include "ui/shell/root_widget.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>

namespace {

const QSize kPreferredSize(1280, 800);
// Before the window is shown its frame is not known; a title bar of this height is assumed.
const QMargins kAssumedFrame(0, 32, 0, 0);

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), m_root(nullptr)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("ZanDoro Pontum"));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); // no upper bound on the window size
    const QScreen *screen = QGuiApplication::primaryScreen();
    m_startSize = screen ? startSize(screen->availableGeometry().size(), kAssumedFrame) : kPreferredSize;
    resize(m_startSize);
    m_root = new ZanDoroMainApp(this);
    setCentralWidget(m_root);
}

QSize MainWindow::startSize(const QSize &available, const QMargins &frame)
{
    const QSize room = available.shrunkBy(frame);
    if (room.isEmpty())
        return kPreferredSize;
    return kPreferredSize.boundedTo(room);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A size set by the caller before the first show is kept as it was asked for.
    if (!m_fitted) {
        m_fitted = true;
        if (size() == m_startSize)
            fitTheAvailableScreen();
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A long write (a save of thousands of lines) ends undone with the window: wait for it.
    if (m_mayClose || (!FormScreenController::anyUnsavedEdits() && !LeavingWhileWriting::refusal())) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The question is a dialog of the window's own: the close waits for it.
    event->ignore();
    if (!m_asking)
        task::detach(closeIfAllowed());
}

QCoro::Task<> MainWindow::closeIfAllowed()
{
    QPointer<MainWindow> self(this);
    m_asking = true;
    auto asking = ScreenTitle::mayDiscardAll(this);
    const bool leave = co_await std::move(asking);
    if (!self)
        co_return;
    m_asking = false;
    if (!leave)
        co_return;
    m_mayClose = true;
    // Closed from the event loop: a close asked inside a close event is not carried out.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// Once shown, the real frame is known: a window whose frame runs past the available area (under
// a task bar, below the screen's edge) is made smaller and moved inside it.
void MainWindow::fitTheAvailableScreen()
{
    const QScreen *shownOn = screen();
    if (!shownOn || isMaximized() || isFullScreen())
        return;
    const QRect available = shownOn->availableGeometry();
    const QRect frame = frameGeometry();
    const QMargins margins(geometry().left() - frame.left(), geometry().top() - frame.top(),
                           frame.right() - geometry().right(), frame.bottom() - geometry().bottom());
    const QSize fitting = size().boundedTo(available.size().shrunkBy(margins));
    if (fitting != size() && !fitting.isEmpty())
        resize(fitting);
    QRect placed = frameGeometry();
    if (!available.contains(placed)) {
        placed.moveLeft(std::clamp(placed.left(), available.left(), std::max(available.left(), available.right() - placed.width() + 1)));
        placed.moveTop(std::clamp(placed.top(), available.top(), std::max(available.top(), available.bottom() - placed.height() + 1)));
        move(placed.topLeft());
    }
}
