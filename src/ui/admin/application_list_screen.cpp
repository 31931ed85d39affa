#include "ui/admin/application_list_screen.h"

#include "core/admin/app_actions_service.h"
#include "core/admin/zandoro_application_service.h"
#include "core/foundation/task.h"
#include "core/session/color_schemes.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "core/shell/navigation_helpers.h"
#include "core/shell/search_navigation.h"
#include "core/shell/shell_services.h"
#include "ui/fields/generic_form_field.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/eliding_label.h"
#include "ui/kit/filled_button.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/tiles_panels.h"
#include "ui/kit/zan_dialog.h"
#include "ui/navigation/navigation_list_tile.h"
#include "ui/shell/navigation_screens.h"
#include "ui/shell/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <chrono>

Q_LOGGING_CATEGORY(lcApplicationList, "pontum.admin.applications")

namespace {

const QString kNoInstalledTitle = QStringLiteral("No installed application found!");
const QString kNoInstalledMessage =
    QStringLiteral("First, install an application.\nClick on the install button on an application that you want to use.");

bool hasLoadedInstances()
{
    const auto &loaded = SessionState::instance().loadedAppInstanceList;
    return loaded && !loaded->isEmpty();
}

// Whether the screen is the first one of its window (the start screen shows it while no
// application is installed): nothing lies below it to go back to.
bool isFirstScreen(QWidget *screen)
{
    const Navigator *navigator = Navigator::of(screen);
    return !navigator || navigator->depth() <= 1;
}

// The start screen afresh, in place of every page: it lists the instances installed since.
void replaceByHomePage(QObject *context)
{
    if (ShellNavigation *navigation = ShellServices::navigation())
        navigation->replaceAll(context, {.page = PageNames::homePage});
}

// What a row's button does, after the screen may be gone: the installer works on its own copy.
QCoro::Task<void> pressRow(QPointer<ApplicationListScreen> screen, ZandoroApplicationService service, QString button,
                           ZandoroApplication application)
{
    if (button == ZandoroApplicationService::kViewOnly || !screen)
        co_return;
    auto pressing = service.btnOnPress(screen.data(), button, std::move(application));
    const InstallOutcome outcome = co_await std::move(pressing);
    if (!screen || outcome.answer != UserAction::Yes)
        co_return;
    if (outcome.button == ZandoroApplicationService::kInstall && outcome.succeeded) {
        // The home page signs in to the new instances; the notice goes on it. As the first screen,
        // the Applications screen gives way to it: Back from there has nowhere to go.
        if (isFirstScreen(screen.data()))
            replaceByHomePage(screen.data());
        else
            GlobalStates::navigateToHomePage(screen.data());
        ZandoroApplicationService::showOutcome(Navigator::of(screen.data()), outcome);
        screen->rebuild();
        co_return;
    }
    ZandoroApplicationService::showOutcome(screen.data(), outcome);
    screen->rebuild();
}

// The factory reset behind a progress pop-up; its outcome as a notice, the list read afresh.
QCoro::Task<void> reinitialize(QPointer<ApplicationListScreen> screen)
{
    if (!screen)
        co_return;
    std::unique_ptr<ProgressHandle> progress = ZanDialog::progressHandle(ZanDialog::showProgressPopUp(
        screen.data(), QStringLiteral("The local database is being replaced by the one shipped with the app"),
        QStringLiteral("Reinitialize Application")));
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    QString failure;
    try {
        auto reset = ZandoroApplicationService::reInitialize();
        co_await std::move(reset);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    progress->close();
    if (!screen)
        co_return;
    InstallOutcome outcome{UserAction::Yes, QStringLiteral("Reinitialize Application"), failure.isEmpty(), failure};
    ZandoroApplicationService::showOutcome(screen.data(), outcome);
    screen->rebuild();
}

FieldArgs fixedButton(const QString &name, FieldButtonAction action, bool confirm = false)
{
    FieldArgs args;
    args.eName = name;
    args.inputType = InputType::button;
    args.buttonType = ButtonType::normal;
    args.isConfirmationRequired = confirm;
    args.buttonFunction = std::move(action);
    return args;
}

} // namespace

ApplicationListScreen::ApplicationListScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(PageNames::applicationList);
    const QColor headerBg = SettingsState::schemeColor(ColorSchemes::headerBg, QColor(0x0D, 0x3B, 0x53));
    const QColor headerText = SettingsState::schemeColor(ColorSchemes::headerText, Qt::white);
    auto *bar = new AppBar(QString(), headerBg, headerText);
    bar->setMinimumHeight(static_cast<int>(DeviceDetails::defaultFontSize() * 4));
    // The title with its own back arrow: it leads home, or says why there is no home yet.
    auto *title = new QWidget;
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("applicationsBack"));
    back->setAutoRaise(true);
    back->setToolTip(QStringLiteral("Back"));
    back->setIcon(MaterialIcon::icon(QStringLiteral("arrow_back"), 24, headerText));
    back->setIconSize(QSize(24, 24));
    connect(back, &QToolButton::clicked, this, &ApplicationListScreen::goBack);
    titleRow->addWidget(back);
    auto *label = new ElidingLabel(QStringLiteral("Applications"), 1);
    label->setObjectName(QStringLiteral("applicationsTitle"));
    // A font and a colour, not a style sheet: the first style sheet of a start builds the style
    // sheet machinery, before the first screen is painted.
    const TextStyle titleStyle = DeviceDetails::headerText();
    label->setFont(titleStyle.font(label->font()));
    KitStyle::setTextColor(label, titleStyle.color.value_or(headerText));
    titleRow->addWidget(label, 1);
    bar->setTitleWidget(title);

    auto *search = new QToolButton;
    search->setObjectName(QStringLiteral("applicationsSearch"));
    search->setAutoRaise(true);
    search->setToolTip(QStringLiteral("Search applications"));
    search->setIcon(MaterialIcon::icon(QStringLiteral("search"), 24, headerText));
    search->setIconSize(QSize(24, 24));
    connect(search, &QToolButton::clicked, this, [this] {
        try {
            GlobalStates::navigateToSearchScreen(this, QStringLiteral("zandoro_application"));
        } catch (const std::exception &e) {
            task::reportUnhandled(e);
        }
    });
    bar->addAction(search);
    bar->addAction(drawerButton());

    auto *content = new QWidget;
    m_bodyHolder = new QVBoxLayout(content);
    m_bodyHolder->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Page(bar, content));
    rebuild();
}

void ApplicationListScreen::goBack()
{
    // Back goes back: to the page the screen was opened from, never a new start screen on top
    // (which led back here again, without end).
    if (!isFirstScreen(this)) {
        Navigator::of(this)->pop();
        return;
    }
    if (hasLoadedInstances()) {
        replaceByHomePage(this);
        return;
    }
    task::detach(DialogServices::dialogs().showDialogMessage(this, kNoInstalledMessage, kNoInstalledTitle));
}

void ApplicationListScreen::rebuild()
{
    QWidget *body = nullptr;
    try {
        body = buildList();
    } catch (const std::exception &e) {
        qCWarning(lcApplicationList, "the applications list cannot be built: %s", e.what());
        auto *failed = new QLabel(QStringLiteral("No dashboards found"));
        failed->setObjectName(QStringLiteral("applicationsFailed"));
        failed->setAlignment(Qt::AlignCenter);
        body = failed;
    }
    if (m_body) {
        m_bodyHolder->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    m_bodyHolder->addWidget(m_body);
    m_body->show();
}

QWidget *ApplicationListScreen::applicationRow(const ZandoroApplication &application, const ZandoroApplicationService &service)
{
    const QString text = ZandoroApplicationService::buttonText(application);
    auto *button = new FilledButton(text, ZandoroApplicationService::buttonColor(text), Qt::white, QMargins(14, 6, 14, 6));
    button->setObjectName(QStringLiteral("appButton_") + application.code.value_or(QString::number(application.id.value_or(0))));
    if (text == ZandoroApplicationService::kViewOnly)
        button->setToolTip(QStringLiteral("The configuration tables of this device are always installed"));
    connect(button, &QPushButton::clicked, this,
            [this, text, application, service] {
                task::detach(pressRow(QPointer<ApplicationListScreen>(this), service, text, application));
            });
    const QString icon = application.icon && !application.icon->isEmpty() ? *application.icon : QStringLiteral("apps");
    // The row names its trailing control; the button keeps its own name inside a holder.
    auto *holder = new QWidget;
    auto *holderRow = new QHBoxLayout(holder);
    holderRow->setContentsMargins(0, 0, 0, 0);
    holderRow->addWidget(button);
    auto *row = new NavigationListTile({.label = application.name.value_or(QString()),
                                        .icon = icon,
                                        .simpleTap = true,
                                        .trailing = holder});
    row->setObjectName(QStringLiteral("application_") + application.code.value_or(QString()));
    return row;
}

QWidget *ApplicationListScreen::buildList()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("applicationList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);
    const std::vector<ZandoroApplication> applications = ZandoroApplicationService::allApplications();
    if (applications.empty()) {
        auto *none = new QLabel(QStringLiteral("No applications found "));
        none->setObjectName(QStringLiteral("noApplications"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
    }
    // One installer per build of the list, shared by its rows.
    const ZandoroApplicationService service;
    for (const ZandoroApplication &application : applications)
        column->addWidget(applicationRow(application, service));

    QPointer<ApplicationListScreen> self(this);
    auto *actions = new QWidget;
    auto *actionColumn = new QVBoxLayout(actions);
    actionColumn->setContentsMargins(0, 8, 0, 0);
    actionColumn->setSpacing(0);
    const auto addAction = [&](FieldArgs args, const char *name) {
        auto *control = new GenericFormField(std::move(args));
        control->setObjectName(QString::fromLatin1(name));
        actionColumn->addWidget(control);
    };
    // A factory reset loses every change made on this device: it asks first.
    addAction(fixedButton(QStringLiteral("Reinitialize Application"),
                          [self](QObject *, std::any) -> QCoro::Task<void> {
                              auto reset = reinitialize(self);
                              co_await std::move(reset);
                          },
                          true),
              "reinitializeApplication");
    addAction(fixedButton(QStringLiteral("App Actions"),
                          [](QObject *context, std::any) -> QCoro::Task<void> {
                              AppActionsService::navigateToAppActions(context);
                              co_return;
                          }),
              "appActions");
    addAction(fixedButton(QStringLiteral("How to create custom application"),
                          [](QObject *context, std::any) -> QCoro::Task<void> {
                              GlobalStates::navigateToUserGuide(context, GlobalStates::userGuideStartPage()
                                                                             + QStringLiteral("/custom-applications"));
                              co_return;
                          }),
              "customApplicationGuide");
    column->addWidget(actions);
    column->addStretch();
    scroll->setWidget(list);
    return scroll;
}

void ApplicationListScreen::install()
{
    PageRegistry::add(PageNames::applicationList, [](const PageRequest &) -> QWidget * { return new ApplicationListScreen; });
    ZandoroApplicationService::setProgressOpener([](QObject *context, const QString &message, const QString &title) {
        // A quarter of the window high, and no more than the pop-up shows beside its spinner and
        // message without scrolling (about 400 pixels); as wide as a phone's pop-up.
        const double deviceHeight = DeviceDetails::metrics().deviceHeight;
        const double deviceWidth = DeviceDetails::metrics().deviceWidth;
        const double spinner = std::min(30 * DeviceDetails::defaultFontSize(), 0.5 * deviceWidth) / 3;
        const int height = static_cast<int>(std::max(120.0, std::min(0.25 * deviceHeight, 400 - spinner - 60)));
        auto *hints = new AnimatedMessage(ZandoroApplicationService::progressTexts(), height);
        hints->setObjectName(QStringLiteral("installerHints"));
        hints->setFixedSize(static_cast<int>(std::min(0.8 * deviceWidth, 480.0)), height);
        return ZanDialog::progressHandle(ZanDialog::showProgressPopUp(context, message, title, hints));
    });
}
