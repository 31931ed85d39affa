#include "ui/app/app_start.h"

#include "core/foundation/plugin_loader.h"
#include "core/login/database_status.h"
#include "ui/app/app_composition.h"
#include "ui/shell/error_handler.h"
#include "ui/shell/main_window.h"
#include "ui/shell/theme.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

void showRecoveryNotice(const QString &notice, QWidget *window)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Database"), notice, QMessageBox::Ok, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

std::unique_ptr<RunningApp> RunningApp::start(const StartOptions &options)
{
    std::unique_ptr<RunningApp> app(new RunningApp);
    app->m_folderLock = std::make_unique<DataFolderLock>(options.dataFolder);
    if (!app->m_folderLock->isHeld())
        return app;
    Plugins::setFolder(options.pluginFolder);
    AppComposition::install(options.dataFolder, options.credentialStore);
    session::setAppInstanceSource(&app->m_instances);

    // The app's font before the first widget: widgets made under the platform's font would each
    // load a font engine of it, measured once and never shown.
    applyAppFont();
    ErrorHandler::runApp([&app, &options] {
        app->m_window = std::make_unique<MainWindow>();
        if (options.windowSize)
            app->m_window->resize(*options.windowSize);
        app->m_window->show();
        if (const std::optional<QString> notice = DatabaseStatus::openAtStart())
            showRecoveryNotice(*notice, app->m_window.get());
    });
    return app;
}

RunningApp::~RunningApp()
{
    if (!m_folderLock || !m_folderLock->isHeld())
        return; // nothing of the app was started
    m_window.reset();
    // Pages the window left for later deletion may still ask for instances as they go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (session::appInstanceSource() == &m_instances)
        session::setAppInstanceSource(nullptr);
}
