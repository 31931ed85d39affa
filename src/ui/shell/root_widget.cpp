/*
 * Builds the window's widget tree and lets it be thrown away and built again while the program
 * runs. ZanDoroMainApp holds a RestartWidget, whose builder makes an ApplicationFrame with a fresh
 * navigator and first screen. The services are static objects that outlive each frame, so a new
 * frame points them at itself and a dying one clears them. This relies on the old frame being
 * destroyed before the next is built.
 */
#include "ui/shell/root_widget.h"

#include "core/form/form_screen_controller.h"
#include "core/login/dashboard_opening.h"
#include "core/metadata/app_instance.h"
#include "core/session/settings_state.h"
#include "core/shell/shell_services.h"
#include "ui/fields/field_pickers.h"
#include "ui/shell/navigator.h"
#include "ui/shell/notices.h"
#include "ui/shell/screen_controller.h"
#include "ui/shell/theme.h"
#include "ui/kit/small_widgets.h"
#include "ui/kit/zan_dialog.h"

#include <QLocale>
#include <QVBoxLayout>

namespace {

// Keys start at 1 and are shared by all RestartWidgets in the process, so no two builds get the
// same one.
quint64 nextKey()
{
    static quint64 key = 0;
    return ++key;
}

// Made on first use and kept until the program exits, so the pointer given to DialogServices
// survives restarts.
ZanDialogService &dialogService()
{
    static ZanDialogService service;
    return service;
}

NavigatorService &navigationService()
{
    static NavigatorService service;
    return service;
}

NoticesService &noticesService()
{
    static NoticesService service;
    return service;
}

} // namespace

RestartWidget::RestartWidget(Builder builder, QWidget *parent)
    : QWidget(parent), m_builder(std::move(builder)), m_key(nextKey())
{
    setObjectName(QStringLiteral("restartWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
}

// Needs the layout and m_key to be set already, and a builder that returns a widget, not null. The
// layout makes this widget the child's parent.
void RestartWidget::build()
{
    QWidget *child = m_builder();
    child->setProperty("restartKey", m_key);
    layout()->addWidget(child);
    m_child = child;
}

// Works synchronously and destroys the subtree, so code running inside that subtree must go
// through restartApp() instead. The signal comes last, when child() and key() already describe the
// new tree.
void RestartWidget::restart()
{
    if (m_child) {
        layout()->removeWidget(m_child);
        // Deleted now, not later: the new tree must not meet the old one's pages or services.
        delete m_child.data();
    }
    m_key = nextKey();
    build();
    Q_EMIT restarted();
}

// True means that a restart is queued, not that it has happened: until the event loop runs, the
// old tree is still in place.
bool RestartWidget::restartApp(QObject *context)
{
    for (QObject *o = context; o; o = o->parent()) {
        if (auto *restartWidget = qobject_cast<RestartWidget *>(o)) {
            // Rebuild after the caller (often a button inside the tree) has returned.
            QMetaObject::invokeMethod(restartWidget, &RestartWidget::restart, Qt::QueuedConnection);
            return true;
        }
    }
    return false;
}

ApplicationFrame::ApplicationFrame(QWidget *parent)
    : QWidget(parent), m_controller(new ThemeController(SettingsState::instance().prefs, this)), m_navigator(nullptr)
{
    setObjectName(QStringLiteral("applicationFrame"));
    setWindowTitle(appTitle());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // the one supported locale
    // The theme is applied before the navigator and its first page exist, so they are created
    // under it.
    applyTheme(buildCurrentTheme(*m_controller));

    m_navigator = new Navigator(this);
    // Both fallbacks are set before the first push, so the services already have a target while
    // that screen is being built.
    navigationService().setFallback(m_navigator);
    noticesService().setFallback(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    m_navigator->push([] { return new ScreenController; });
}

void ApplicationFrame::installServices()
{
    ShellServices::setNavigation(&navigationService());
    ShellServices::setNotices(&noticesService());
    DialogServices::setDialogs(&dialogService());
    PickerServices::set(&DialogPickerService::shared());
    // The actions capture nothing and start from the context they are given, so they need no
    // renewal after a restart.
    ScreenTitle::setActions({
        .back = [](QObject *context) {
            if (auto *navigator = Navigator::of(context))
                navigator->pop();
        },
        // The road sign-in and the sessions list take: the instance's own dashboard.
        .navigateToDashboard = [](QObject *context,
                                  std::shared_ptr<AppInstance> instance) { login::navigateToDashboard(instance, context); },
        // Everything is built again from the first screen, whose sessions list leads back to a
        // signed-in session's dashboard; the sessions themselves are kept.
        .restart = [](QObject *context) { RestartWidget::restartApp(context); },
        .showAllDashboards =
            [](QObject *context) {
                if (auto *navigation = ShellServices::navigation())
                    navigation->push(context, PageRequest{.page = QStringLiteral("DashboardListScreen")});
            },
        // The open form screens know whether they hold edits no save has taken.
        .hasUnsavedChanges =
            [](QObject *context, bool onlyThisPage) {
                if (!onlyThisPage)
                    return FormScreenController::anyUnsavedEdits();
                // Looks just at the page on top of the context's navigator; with no navigator or
                // no page the answer is false.
                Navigator *navigator = Navigator::of(context);
                QWidget *page = navigator ? navigator->top() : nullptr;
                return page && FormScreenController::anyUnsavedEdits(page);
            },
    });
}

// During a restart this runs before the next frame's constructor; in the opposite order it would
// wipe the fallbacks the new frame had set.
ApplicationFrame::~ApplicationFrame()
{
    if (ShellServices::navigation() == &navigationService()) {
        navigationService().setFallback(nullptr);
        noticesService().setFallback(nullptr);
    }
}

// RestartWidget builds in its constructor, so frame() already has a result when this one returns.
ZanDoroMainApp::ZanDoroMainApp(QWidget *parent)
    : QWidget(parent), m_restart(new RestartWidget([] { return new ApplicationFrame; }, this))
{
    setObjectName(QStringLiteral("zanDoroMainApp"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_restart);
}

// Looked up at each call because a restart replaces the frame; callers must not keep the pointer
// across one.
ApplicationFrame *ZanDoroMainApp::frame() const
{
    return qobject_cast<ApplicationFrame *>(m_restart->child());
}
