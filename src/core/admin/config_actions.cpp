/*
 * Binds the names of the configuration actions to the coroutines that carry them out. Each worker
 * packs its job as a function that takes a progress sink and returns a text, then hands it to one
 * shared runner, which reports through the page's state holder or, without one, shows the notices
 * itself. A job signals failure by throwing, and the exception's text becomes the message shown.
 * Exports and imports take their settings and confirmation from the same options.
 */
#include "core/admin/config_actions.h"

#include "core/admin/action_workers.h"
#include "core/admin/app_actions_cubit.h"
#include "core/admin/app_actions_notices.h"
#include "core/admin/config_resets.h"
#include "core/admin/standard_config_export.h"
#include "core/db/db_connection.h"
#include "core/session/settings_state.h"
#include "core/shell/dialog_service.h"

#include <QPointer>
#include <QSettings>

#include <stdexcept>

namespace ConfigActions {

namespace {

// Runs the work through the state holder of the page of `context`; without one, shows the same
// notices on that page itself.
QCoro::Task<void> runReported(QObject *context, QString updating, AppActionsCubit::ActionWork work)
{
    // The state holder does all the reporting when there is one, so nothing below may run as well
    // or each notice would show twice.
    if (AppActionsCubit *cubit = AppActionsCubit::of(context)) {
        auto run = cubit->runAction(std::move(updating), std::move(work));
        co_await std::move(run);
        co_return;
    }
    // The page can be closed while the work is awaited. The guarded pointer then turns null and
    // later notices are dropped instead of reaching a destroyed object.
    QPointer<QObject> page(context);
    const auto show = [page](AppActionsState::Kind kind, const QString &message) {
        if (page)
            AppActionsNotices::show(page, AppActionsState{kind, {}, message});
    };
    show(AppActionsState::Kind::Updating, updating);
    // Holds its own copy of the notice function and its guarded pointer, so it does not depend on
    // this coroutine's locals.
    GenerationProgress::Sink progress = [show](const GenerationProgress &step) {
        show(AppActionsState::Kind::Updating, AppActionsCubit::progressText(step));
    };
    QString result;
    QString failure;
    // A separate flag, since an exception may carry an empty text and that must still count as a
    // failure.
    bool failed = false;
    try {
        // The call itself belongs inside the try: work made by syncWork does its whole step here
        // and throws from the call, before there is a task to await.
        auto task = work(progress);
        result = co_await std::move(task);
    } catch (const std::exception &e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    }
    if (failed)
        show(AppActionsState::Kind::UpdateError, failure);
    else
        show(AppActionsState::Kind::Updated, result);
}

// A store that is not open, a missing key and a value of blanks all give empty text, so callers
// need to test only for that.
QString storedText(const QString &key)
{
    const auto &prefs = SettingsState::instance().prefs;
    return prefs ? prefs->value(key).toString().trimmed() : QString();
}

QCoro::Task<QString> asTask(QString text)
{
    co_return text;
}

// A synchronous step as the work of an action: its text, or its failure.
AppActionsCubit::ActionWork syncWork(std::function<QString()> step)
{
    // The step runs to its end inside this call and only its text goes into the task, so an
    // exception leaves the call directly. The lambda is no coroutine itself, so no suspended code
    // relies on its captures.
    return [step = std::move(step)](GenerationProgress::Sink) -> QCoro::Task<QString> { return asTask(step()); };
}

// An export run through the page's notices with the app's transfer settings.
using ExportRun = QCoro::Task<QString> (*)(ConfigTransfer::Options, GenerationProgress::Sink);

// The three exports differ only in the function passed as the run; they share the options and the
// title of the notice.
QCoro::Task<void> runExport(QObject *context, ExportRun run)
{
    ConfigTransfer::Options options = appOptions(context);
    AppActionsCubit::ActionWork work = [options, run](GenerationProgress::Sink progress) {
        // The options go to the run by value, so the export has its own copy while it is
        // suspended.
        return run(options, std::move(progress));
    };
    auto task = runReported(context, ConfigTransfer::kExportConfiguration, std::move(work));
    co_await std::move(task);
}

QCoro::Task<void> exportToServer(QObject *context, std::any)
{
    auto task = runExport(context, &ConfigTransfer::exportToServer);
    co_await std::move(task);
}

QCoro::Task<void> exportLocally(QObject *context, std::any)
{
    auto task = runExport(context, &StandardConfigExport::exportAll);
    co_await std::move(task);
}

QCoro::Task<void> exportToOneFile(QObject *context, std::any)
{
    auto task = runExport(context, &ConfigTransfer::exportToOneFile);
    co_await std::move(task);
}

// The co_return is never reached, but it makes this a coroutine: the error is kept in the task and
// thrown when that is awaited, not when the function is called.
QCoro::Task<QString> failWith(QString reason)
{
    throw ConfigTransfer::TransferError(reason);
    co_return QString();
}

// Without a stored source the press ends in an error naming the empty setting and where it is set;
// the user already confirmed and must not be left without an answer.
QCoro::Task<void> importFrom(QObject *context, QString settingKey, QString settingLabel, bool fromLocalPath)
{
    // Read at the press, so the work uses this source even if the setting changes while it runs.
    const QString source = storedText(settingKey);
    ConfigTransfer::Options options = appOptions(context);
    AppActionsCubit::ActionWork work = [source, settingLabel, fromLocalPath, options](GenerationProgress::Sink progress) {
        // Checked inside the work and not before it, so an empty source is reported by the same
        // failure notice as an import that breaks off.
        if (source.isEmpty())
            return failWith(QStringLiteral("\"%1\" is empty: set the source of the import there on the Settings screen, "
                                           "then import again. Nothing was imported.").arg(settingLabel));
        return ConfigTransfer::importFrom(source, fromLocalPath, options, std::move(progress));
    };
    auto task = runReported(context, ConfigTransfer::kImportConfiguration, std::move(work));
    co_await std::move(task);
}

QCoro::Task<void> importFromServer(QObject *context, std::any)
{
    // The key says where the source is read and the label is what the error calls it, so the two
    // must name the same setting. The last argument tells the import whether the source is a local
    // path.
    auto task = importFrom(context, ConfigTransfer::kImportSourceSetting, QStringLiteral("Config Import URL"), false);
    co_await std::move(task);
}

QCoro::Task<void> importFromLocalDevice(QObject *context, std::any)
{
    auto task = importFrom(context, ConfigTransfer::kImportLocalSetting, QStringLiteral("Config Import Local Path"), true);
    co_await std::move(task);
}

QCoro::Task<void> startLocalServer(QObject *context, std::any)
{
    AppActionsCubit::ActionWork work = syncWork([] { return ConfigTransfer::startLocalServer(); });
    auto task = runReported(context, kStartLocalServer, std::move(work));
    co_await std::move(task);
}

QCoro::Task<void> resetConfig(QObject *context, std::any)
{
    AppActionsCubit::ActionWork work = [](GenerationProgress::Sink progress) {
        // The reload step is passed in as an argument and is obtained when the work runs, not when
        // the button is pressed.
        return ConfigResets::resetConfig(ConfigResets::installerReload(), std::move(progress));
    };
    auto task = runReported(context, kResetConfig, std::move(work));
    co_await std::move(task);
}

QCoro::Task<void> deleteAllConfigs(QObject *context, std::any)
{
    // The database is looked up inside the step, so the connection used is the one current when
    // the deletion starts.
    co_await runReported(context, kDeleteAllConfigs,
                         syncWork([] { return ConfigResets::deleteAllConfigs(DbConnection::instance().database()); }));
}

QCoro::Task<void> deleteAllPersonalization(QObject *context, std::any)
{
    co_await runReported(context, kDeleteAllPersonalization,
                         syncWork([] { return ConfigResets::deleteAllPersonalization(DbConnection::instance().database()); }));
}

QCoro::Task<void> exportDatabase(QObject *context, std::any)
{
    // Only the folder is needed later, so the step captures that text and neither the options nor
    // the page.
    const QString folder = appOptions(context).exportFolder;
    AppActionsCubit::ActionWork work = syncWork([folder] {
                             // Can be a local of the step because the export has finished by the
                             // time its text is returned.
                             ConfigTransfer::ExportFiles files(folder);
                             return ConfigResets::exportDatabase(DbConnection::instance().database(), files);
                         });
    auto task = runReported(context, kExportDatabase, std::move(work));
    co_await std::move(task);
}

} // namespace

// Only the settings and the confirmation are set here; everything else keeps the defaults of the
// options type.
ConfigTransfer::Options appOptions(QObject *context)
{
    ConfigTransfer::Options options;
    options.settings = SettingsState::instance().prefs;
    QPointer<QObject> page(context);
    // The question may come long after the press, so the page is held by a guarded pointer and is
    // passed as null once it is gone.
    options.confirm = [page](ConfigTransfer::ImportSummary summary) { return confirmImport(page, std::move(summary)); };
    return options;
}

QCoro::Task<bool> confirmImport(QObject *context, ConfigTransfer::ImportSummary summary)
{
    auto ask = DialogServices::dialogs().confirmAction(context, QStringLiteral("Confirm Import"), summary.text());
    const UserAction answer = co_await std::move(ask);
    // Any answer other than Yes declines the import, whichever way the dialog was left.
    co_return answer == UserAction::Yes;
}

// The names are the keys of registration, so a worker is found only under exactly the same text.
// An action added above needs its own line here, and none of them has its worker until this has
// run.
void install()
{
    ActionWorkers::install(kExportToServer, &exportToServer);
    ActionWorkers::install(kExportLocally, &exportLocally);
    ActionWorkers::install(kExportToOneFile, &exportToOneFile);
    ActionWorkers::install(kImportFromServer, &importFromServer);
    ActionWorkers::install(kImportFromLocalDevice, &importFromLocalDevice);
    ActionWorkers::install(kStartLocalServer, &startLocalServer);
    ActionWorkers::install(kResetConfig, &resetConfig);
    ActionWorkers::install(kDeleteAllConfigs, &deleteAllConfigs);
    ActionWorkers::install(kDeleteAllPersonalization, &deleteAllPersonalization);
    ActionWorkers::install(kExportDatabase, &exportDatabase);
}

} // namespace ConfigActions
