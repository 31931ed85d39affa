#pragma once

#include "core/foundation/data_folder_lock.h"
#include "core/session/local_app_instance_source.h"

#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class CredentialStore;
class MainWindow;

// What differs between the starts of the app: `main` starts it on the user's data folder with
// the platform's credential store and the plugins beside the program; the journeys on a folder of
// their own with a fake store and the plugins of the build.
struct StartOptions {
    // The database, the secrets key and the redirect server's certificate.
    QString dataFolder;
    // The camera, barcode and drawing plugins.
    QString pluginFolder;
    // Where the key passwords go; the platform's credential store when empty.
    std::shared_ptr<CredentialStore> credentialStore;
    // The window's first size; when empty the window chooses (MainWindow::startSize).
    std::optional<QSize> windowSize;
};

// The app while it runs: its window and the source of the instances the window lists. Dropping
// it closes the window and takes the source out of the session again. Never moved: the session
// holds the source's address.
class RunningApp {
public:
    // Puts the app together as it runs for a user (AppComposition::install, the plugin folder, the
    // instances of the local database, the app's font) and shows the window; a failure to make it
    // is reported through the error handler. The database is opened at once: one that cannot be
    // opened shows the error page now, and one that was found unusable and started afresh is told
    // in a notice over the window. A data folder another copy runs on is left alone: the answer
    // then has no window and says why (refusal()), and nothing of the app was put together.
    [[nodiscard]] static std::unique_ptr<RunningApp> start(const StartOptions &options);

    RunningApp(const RunningApp &) = delete;
    RunningApp &operator=(const RunningApp &) = delete;
    ~RunningApp();

    // Null when making the window failed (the error handler has then shown the failure) or the
    // data folder was in use.
    [[nodiscard]] MainWindow *window() const { return m_window.get(); }
    // Why the app did not start on the folder: another copy runs on it.
    [[nodiscard]] std::optional<QString> refusal() const { return m_folderLock ? m_folderLock->refusal() : std::nullopt; }

private:
    RunningApp() = default;

    // Held first and let go last: the folder is this copy's while anything of it runs.
    std::unique_ptr<DataFolderLock> m_folderLock;

    // The first screen needs only the instances' names: their secrets wait for the key, whose
    // look-up in the credential store would hold that screen up.
    LocalAppInstanceSource m_instances{/*keyAfterFirstRead=*/true};
    std::unique_ptr<MainWindow> m_window;
};
