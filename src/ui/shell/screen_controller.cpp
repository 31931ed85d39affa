#include "ui/shell/screen_controller.h"

#include "core/foundation/task.h"
#include "core/session/app_instance_source.h"
#include "core/shell/device_details.h"
#include "core/shell/screen_state.h"
#include "core/shell/shell_services.h"
#include "ui/kit/device_metrics.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/status_views.h"
#include "ui/shell/error_handler.h"
#include "ui/shell/navigator.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcScreen, "pontum.shell.screen")

ScreenController::ScreenController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("screenController"));
    // The window may not be laid out yet: take the size of the top-level window when known.
    QWidget *top = parent ? parent->window() : nullptr;
    const QSize size = top && top->size().isValid() && top->width() > 0 ? top->size() : QSize(1280, 800);
    DeviceDetails::setAll(QSizeF(size));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MainScreenController);
}

void ScreenController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    DeviceDetails::setAll(this);
}

MainScreenController::MainScreenController(QWidget *parent) : QWidget(parent), m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("mainScreenController"));
    m_stack->addWidget(new ShowUnKnownStatus);
    // Started when first shown, so that a first screen ready at once is in the window's first
    // paint (not painted over a blank one); a controller never shown starts from the event loop.
    QTimer::singleShot(0, this, [this] {
        if (m_stage == Stage::notStarted)
            start();
    });
}

void MainScreenController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stage == Stage::notStarted)
        start();
}

QWidget *MainScreenController::current() const
{
    return m_stack->currentWidget();
}

void MainScreenController::show(QWidget *w)
{
    m_stack->addWidget(w);
    m_stack->setCurrentWidget(w);
}

void MainScreenController::start()
{
    m_stage = Stage::waiting;
    QPointer<MainScreenController> self(this);
    task::detach([](QPointer<MainScreenController> self) -> QCoro::Task<void> {
        std::optional<bool> answer;
        try {
            answer = co_await session::futureTasks();
        } catch (const std::exception &e) {
            qCWarning(lcScreen) << "start-up tasks failed:" << e.what();
        }
        if (!self)
            co_return;
        self->m_stage = Stage::done;
        // A first screen that cannot be built shows the error screen, not an endless spinner.
        QWidget *screen = ErrorWidget::buildOrReplace([answer] { return getDashBoardWidget(answer); });
        self->show(screen);
        Q_EMIT self->firstScreenShown(screen);
    }(self));
    // Start-up tasks that end at once (a local configuration) lead straight to the first screen:
    // the progress page is made only when there is something to wait for.
    if (m_stage == Stage::waiting)
        show(new CircularProgressIndicatorWithScaffold);
}

QWidget *MainScreenController::getDashBoardWidget(std::optional<bool> hasInstances)
{
    if (!hasInstances) {
        return new FullPageCard({.message = QStringLiteral("No default elements found for this screen."),
                                 .icon = QStringLiteral("error"),
                                 .color = QColor::fromRgba(0x73000000),
                                 .withoutBackground = true});
    }
    if (!*hasInstances)
        return PageRegistry::create({.page = PageNames::applicationList});
    QWidget *home = PageRegistry::create({.page = PageNames::homePage, .title = QStringLiteral("HomePage")});
    ScreenState::setMainTab(QStringLiteral("HomePage"), home);
    return PageRegistry::create({.page = PageNames::applicationTab});
}
