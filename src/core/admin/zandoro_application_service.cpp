/*
 * Installs or uninstalls a stored application when its button is pressed, and reports how that
 * went. The button's caption doubles as the command: it is derived from the application's code and
 * installed flag, and the later steps branch on that same text. A press runs through confirmation,
 * progress pop-up, schema update, the database work and a reload of the applications, in that
 * order. Failures travel as text or as exceptions and are folded into one outcome at the end,
 * where an empty message means success. The coroutines take their options by value, so a suspended
 * one does not depend on the service object that started it.
 */
#include "core/admin/zandoro_application_service.h"

#include "core/admin/app_actions_notices.h"
#include "core/foundation/service_slot.h"

#include <QCoro/QCoroTimer>
#include "core/db/database.h"
#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/foundation/string_extension.h"
#include "core/login/database_status.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path_repository.h"
#include "core/session/app_instance_source.h"
#include "core/session/settings_state.h"
#include "core/shell/navigation_helpers.h"

#include <QCoro/QCoroTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QSettings>

#include <chrono>

Q_LOGGING_CATEGORY(lcInstaller, "pontum.admin.installer")

namespace {

// Shared by the whole process, not kept per service object. While it holds no opener, pop-ups come
// from the general dialogs instead.
ServiceSlot<ZandoroApplicationService::ProgressOpener> g_installerProgressOpener("installer's progress pop-up");

const ZandoroApplicationService::ProgressOpener &installerProgressOpener()
{
    return g_installerProgressOpener.get();
}

// Only a missing name falls back to the code, and a missing code to the fixed words; a name stored
// as empty text is used as it is.
QString applicationName(const ZandoroApplication &application)
{
    return application.name.value_or(application.code.value_or(QStringLiteral("the application")));
}

// Exactly one row has to change. An id without a row throws, which during an uninstall leaves the
// function before its commit.
void markInstalled(Database &db, qint64 id, bool installed)
{
    db.exec("UPDATE zandoro_application SET is_installed = ?1 WHERE id = ?2", {Value(installed ? 1 : 0), Value(id)});
    if (db.changes() != 1)
        throw std::runtime_error("no application is stored under the id " + std::to_string(id));
}

} // namespace

ZandoroApplicationService::ProgressOpener ZandoroApplicationService::setProgressOpener(ProgressOpener opener)
{
    return g_installerProgressOpener.set(std::move(opener));
}

std::unique_ptr<ProgressHandle> ZandoroApplicationService::openProgressPopUp(QObject *context, const QString &message,
                                                                             const QString &title)
{
    if (installerProgressOpener())
        return installerProgressOpener()(context, message, title);
    return DialogServices::dialogs().showProgressPopUp(context, message, title);
}

ZandoroApplicationService::Options ZandoroApplicationService::appOptions()
{
    Options options;
    if (const auto prefs = SettingsState::instance().prefs)
        options.sources = ConfigFileSources::fromSettings(*prefs);
    // Has to follow the assignment from the settings, which replaces the whole sources object and
    // would discard a loader set earlier.
    options.sources.assets = DbConnection::instance().assetLoader();
    options.updateSchema = &DatabaseStatus::update;
    return options;
}

ZandoroApplicationService::ZandoroApplicationService(Options options)
    : m_options(std::move(options))
{
}

QString ZandoroApplicationService::buttonText(const ZandoroApplication &application)
{
    // Tested before the installed flag, so a local application can never be uninstalled from its
    // button: code "Local" with isInstalled 1 still gives the view-only caption.
    if (application.code && application.code->toLower() == QLatin1String("local"))
        return kViewOnly;
    if (application.isInstalled == 1)
        return kUninstall;
    return kInstall;
}

QColor ZandoroApplicationService::buttonColor(const QString &buttonText)
{
    if (buttonText == kViewOnly)
        return QColor(0x9E, 0x9E, 0x9E);
    if (buttonText == kUninstall)
        return QColor(0xFF, 0x52, 0x52);
    // Any caption that is neither of the two above gets the install green, so a new caption needs
    // its own case here.
    return QColor(0x2E, 0x7D, 0x32);
}

// Built on the first call and kept, so the reference stays valid. The "still in progress" line
// occurs three times among the tips, so a text does not identify its position.
const QStringList &ZandoroApplicationService::progressTexts()
{
    static const QStringList texts{
        QStringLiteral("...Initializing configuration..."),
        QStringLiteral("Onetime configuration is in progress, and it might take a few minutes. This message will be removed after "
                       "the config process is completed"),
        QStringLiteral("For Oracle EBS, the initial configuration creates menus only for header-level entities. If you want to create "
                       "child menus and corresponding relations, run \"Create All Paths For EBS\" from the actions screen."),
        QStringLiteral("Pontum allows you to configure all forms & fields: You can choose which fields should be shown to a user, which "
                       "fields should be mandatory, which field should default a value, etc.,"),
        QStringLiteral("Pontum exposes all available APIs for Oracle  Cloud Application and SAP Hana S/4. New forms and functions are "
                       "available whenever Oracle /SAP releases new REST/ODATA APIs"),
        QStringLiteral("...Initial configuration is still in progress..."),
        QStringLiteral("You can use Pontum as a single user interface for Oracle Cloud/SAP Hana/Oracle EBS  with your existing internal "
                       "MES/Quality/PLM/Other Systems"),
        QStringLiteral("Using Pontum, you can show a single form to users fetching data from various systems that provide REST "
                       "interfaces similar to SAP and Oracle without writing any code."),
        QStringLiteral("With the default configuration, you can view and update all the documents that are allowed by the "
                       "corresponding ERP application."),
        QStringLiteral("...Initial configuration is still in progress..."),
        QStringLiteral("For EBS, Zandoro provides java application that exposes all Oracle R12 tables through REST."),
        QStringLiteral("The default configuration also allows you do to all transactions such as Material Issue/Receipt/PO "
                       "Receipt/SO Shipment in Oracle, and all MIGO Transactions in SAP."),
        QStringLiteral("You can create custom transaction flows Ex, user search a document then views some information then "
                       "completes a transaction."),
        QStringLiteral("...Initial configuration is still in progress..."),
        QStringLiteral("Pontum is available on both iOS and Android.  The application is also available for Windows and macOS for "
                       "admins to configure the mobile app "),
    };
    return texts;
}

QCoro::Task<InstallOutcome> ZandoroApplicationService::btnOnPress(QObject *context, QString btnName,
                                                                  ZandoroApplication application) const
{
    return pressed(m_options, context, std::move(btnName), std::move(application));
}

QCoro::Task<std::optional<QString>> ZandoroApplicationService::installApplication(ZandoroApplication application,
                                                                                  QString btnName) const
{
    return install(m_options, std::move(application), std::move(btnName));
}

// Carries one press from question to outcome. Exceptions from the schema update, the installation
// and the reload are caught here, so they do not keep the pop-up from being closed.
QCoro::Task<InstallOutcome> ZandoroApplicationService::pressed(Options options, QObject *context, QString btnName,
                                                               ZandoroApplication application)
{
    InstallOutcome outcome;
    outcome.button = btnName;
    if (btnName == kViewOnly)
        co_return outcome;
    // The page can be destroyed while the coroutine is suspended. This pointer then turns null,
    // whereas the raw context would dangle, so everything after the first wait goes through it.
    QPointer<QObject> page(context);
    const QString question = QStringLiteral("Do you really want to ") + btnName + QLatin1Char(' ') + applicationName(application);
    auto confirmation = DialogServices::dialogs().confirmAction(context, QStringLiteral("Confirm Action"), question);
    outcome.answer = co_await std::move(confirmation);
    // Any answer other than Yes counts as a refusal and ends the press before the schema or the
    // database is touched.
    if (outcome.answer != UserAction::Yes) {
        GlobalStates::customSnackBar(page.data(), btnName + QStringLiteral(" action is cancelled"), QColor(0x60, 0x7D, 0x8B));
        co_return outcome;
    }
    // Stays null when the page has gone by now; the installation still runs, just without a
    // pop-up.
    const std::unique_ptr<ProgressHandle> progress =
        page ? openProgressPopUp(page.data(), QStringLiteral("Installation is in progress"), applicationName(application)) : nullptr;
    // The pop-up paints before the work below holds the thread.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));

    std::optional<QString> message;
    QString failure;
    try {
        if (options.updateSchema) {
            const QString schema = options.updateSchema();
            // An error text from the schema update is only logged and the installation goes on,
            // while an exception from it skips the installation and becomes the failure.
            if (schema.startsWith(QLatin1String("error")))
                qCWarning(lcInstaller) << "the schema upgrade before installing failed:" << schema;
        }
        auto work = install(options, application, btnName);
        message = co_await std::move(work);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty())
        message = failure;
    // Runs after success and failure alike. A failed reload is only logged, so it does not turn a
    // finished installation into a failed one.
    try {
        auto reload = session::setAppAndInstances(true);
        co_await std::move(reload);
    } catch (const std::exception &e) {
        qCWarning(lcInstaller) << "reloading the applications failed:" << e.what();
    }
    if (progress)
        progress->close();
    // Brings both success forms together: an install ends with no text and an uninstall with an
    // empty one, and either leaves the message empty and succeeded true.
    outcome.message = message && StringExtension::isNotNull(*message) ? *message : QString();
    outcome.succeeded = outcome.message.isEmpty();
    co_return outcome;
}

// Answers a text for a refused or failed load and throws for database errors, so callers must
// handle both. Every caption other than kInstall takes the uninstall path, which is why the
// view-only caption is sorted out before a press gets here.
QCoro::Task<std::optional<QString>> ZandoroApplicationService::install(Options options, ZandoroApplication application,
                                                                       QString btnName)
{
    if (!application.id || *application.id <= 0)
        co_return QStringLiteral("The application is not stored, so it cannot be installed.");
    const qint64 id = *application.id;
    // Needed for installing only. An uninstall without a kind deletes no menu paths and just
    // clears the flag.
    const std::optional<EntityType> kind = EntityDefinition::getEntityTypeFromString(application.type);
    if (btnName == kInstall) {
        if (!kind)
            co_return QStringLiteral("The application has no back-end kind, so there is nothing to install.");
        // Kept as a local so that it lives in the coroutine's frame until the awaited load has
        // finished.
        HomeScreenService loader(options.sources);
        auto load = loader.completeInitialDataLoad(std::nullopt, kind, application);
        const std::optional<QString> message = co_await std::move(load);
        // A text from the load is its failure. Leaving here keeps the application marked as it
        // was, since the flag is set only after a load without a message.
        if (message && StringExtension::isNotNull(*message))
            co_return message;
        markInstalled(DbConnection::instance().database(), id, true);
        CacheState::clearAllCaches();
        co_return std::nullopt;
    }
    Database &db = DbConnection::instance().database();
    // Ties the deletion of the menu paths to the clearing of the flag, so neither is stored
    // without the other. Nothing is awaited before the commit, so no other event-loop work runs in
    // between.
    Transaction transaction(db);
    if (kind)
        MenuPathRepository::deleteApplicationPaths(db, *kind, application.code);
    markInstalled(db, id, false);
    transaction.commit();
    // Comes after the commit, so caches are not emptied for a change that could still be dropped.
    CacheState::clearAllCaches();
    co_return QString();
}

void ZandoroApplicationService::showOutcome(QObject *context, const InstallOutcome &outcome)
{
    // A refusal was already announced by the snack bar during the press, so nothing more is shown
    // for it.
    if (outcome.answer != UserAction::Yes)
        return;
    if (outcome.succeeded)
        GlobalStates::showBottomSheet(context, QStringLiteral("Action is complete "), QColor(0x4C, 0xAF, 0x50));
    else
        GlobalStates::showBottomSheet(context, AppActionsNotices::kErrorPrefix.trimmed() + QLatin1Char('\n') + outcome.message,
                                      QColor(0xFF, 0x52, 0x52));
}

std::vector<ZandoroApplication> ZandoroApplicationService::allApplications()
{
    return LocalDataRepository::getAllRecordsAsObjects<ZandoroApplication>();
}

// The order matters: the database is set up anew first, then the caches and the up-to-date mark
// that described the old one are dropped, and only then are the applications read again. Unlike
// after a button press, an exception from the reload reaches the caller.
QCoro::Task<void> ZandoroApplicationService::reInitialize()
{
    DbConnection::instance().reInitializeDb();
    CacheState::clearAllCaches();
    SettingsState::instance().isDatabaseUpToDate.reset();
    auto reload = session::setAppAndInstances(true);
    co_await std::move(reload);
}
