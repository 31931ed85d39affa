/*
 * Builds the button list of the App Actions screen and holds the functions those buttons call.
 * install hands the builders to AppActionsService; build then reads the session's applications at
 * the time it is called and puts a copy of the record into each generation button. When such a
 * button is pressed, its launcher finds the AppActionsCubit from the context and gives it the job,
 * so progress and failures appear as page states. Fixed entries are tied to their work by label
 * alone.
 */
#include "core/admin/app_actions_catalogue.h"

#include "core/admin/action_workers.h"
#include "core/admin/app_action_forms.h"
#include "core/admin/app_actions_cubit.h"
#include "core/admin/app_actions_service.h"
#include "core/admin/config_transfer.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/string_extension.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/zandoro_application.h"
#include "core/session/session_state.h"
#include "core/shell/dialog_service.h"

#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcCatalogue, "pontum.admin.catalogue")

namespace {

constexpr auto catalogueButton = &AppActionsService::actionButton;

// The applications that get generation entries: a database type to read descriptors from, and a
// code that is not the local one.
std::vector<ZandoroApplication> generatingApplications()
{
    std::vector<ZandoroApplication> applications;
    const auto &loaded = SessionState::instance().allAplications;
    // Applications not loaded yet just mean a catalogue without generation entries; the rest of
    // the screen still works.
    if (!loaded)
        return applications;
    for (const std::shared_ptr<ZandoroApplication> &application : *loaded) {
        // Records that do not qualify are skipped one by one, so a single incomplete application
        // does not cost the others their entries.
        if (!application || !application->dbType || !StringExtension::isNotNull(*application->dbType))
            continue;
        // The comparison ignores case: "LOCAL" and "Local" are left out as well.
        if (!application->code || application->code->toLower() == QLatin1String("local"))
            continue;
        applications.push_back(*application);
    }
    return applications;
}

std::optional<ZandoroApplication> applicationOf(const std::any &argument)
{
    // any_cast matches the exact type held, so a record and a shared pointer to one need separate
    // attempts. In the second, the first test is for the type and the next for a null pointer.
    if (const auto *value = std::any_cast<ZandoroApplication>(&argument))
        return *value;
    if (const auto *shared = std::any_cast<std::shared_ptr<ZandoroApplication>>(&argument); shared && *shared)
        return **shared;
    return std::nullopt;
}

QCoro::Task<QString> failingWith(QString reason)
{
    throw std::runtime_error(reason.toStdString());
    // Not reached, but its presence makes this function a coroutine: the exception is kept in the
    // task and comes out where the task is awaited.
    co_return QString();
}

QCoro::Task<QString> runQueryTableStatement()
{
    QString failure;
    // The statement reports failure by its return value; throwing turns that into the failed
    // outcome that runAction shows.
    if (!AppActionsService::updateTableDefinitionSQL(&failure))
        throw std::runtime_error(failure.toStdString());
    co_return QStringLiteral("\nThe query table is updated");
}

// The launcher of a fixed entry.
FieldButtonAction launcherOf(const QString &label)
{
    // Labels are compared exactly as spelt in fixedEntries. One renamed there but not here would
    // fall through to the worker lookup below.
    if (label == QLatin1String("createAudio"))
        return &AppActionsService::completeCreateAudio;
    if (label == QLatin1String("UpdateDataBase"))
        return &AppActionsService::completeUpdateDataBase;
    if (label == QLatin1String("Update Query Table"))
        return &AppActionsCatalogue::updateTableDefinition;
    // The label is captured, not the worker, so the lookup happens at the press and finds a worker
    // installed or replaced after the catalogue was built.
    return [label](QObject *context, std::any argument) {
        return AppActionsCatalogue::runInstalledWorker(label, context, std::move(argument));
    };
}

} // namespace

namespace AppActionsCatalogue {

const std::vector<FixedEntry> &fixedEntries()
{
    // Built once, on the first call, so the answer of canStartLocalServer is asked for once and
    // then kept for the rest of the run.
    static const std::vector<FixedEntry> entries{
        {QStringLiteral("Export Config To Server"), false},
        {QStringLiteral("Export Config Locally"), true},
        {QStringLiteral("Export Database"), false},
        {QStringLiteral("Export Config To One File"), true},
        {QStringLiteral("Import Config From Server"), true},
        // The local server program exists only where the platform can start it; elsewhere the
        // entry is shown and never run.
        {QStringLiteral("Start Local Server"), ConfigTransfer::canStartLocalServer()},
        {QStringLiteral("Import Config From Local Device"), true},
        {QStringLiteral("Reset Config"), false},
        {QStringLiteral("Delete All Configs"), false},
        {QStringLiteral("Delete All Personalization"), false},
        {QStringLiteral("Update Query Table"), false},
        {QStringLiteral("Create New Entity"), false},
        {QStringLiteral("REST Doc Import"), false},
        {QStringLiteral("CompareDatabase"), false},
        {QStringLiteral("createAudio"), false},
        {QStringLiteral("ParseXML"), false},
        {QStringLiteral("CreateDbJsonFile"), false},
        {QStringLiteral("UpdateDataBase"), false},
        {QStringLiteral("ReSequence Menu Path"), false},
        {QStringLiteral("Create REST Files"), false},
        {QStringLiteral("Create Ebs Menus"), false},
    };
    return entries;
}

std::vector<FieldArgs> build()
{
    // With two qualifying applications the list has 34 buttons: 1 for EBS, 8 form actions, 2 for
    // REST APIs, 2 for paths and 21 fixed entries.
    std::vector<FieldArgs> fields;
    FieldArgs ebs = catalogueButton(QStringLiteral("CreateAllPathsForOracleEBS"), true, true,
                                    &createMenuPathsWithParentPathForEbs);
    ebs.eLabel = QStringLiteral("Create All Paths For Oracle EBS");
    fields.push_back(std::move(ebs));

    for (const AppActionForms::FormAction &action : AppActionForms::appActionFormKeys()) {
        FieldArgs entry = catalogueButton(foundation::getCapitalWords(action.key), true, false, &openFormAction);
        // The caption is a reworded form of the key, so the key itself goes along for
        // openFormAction to look the action up by.
        entry.application = action.key;
        fields.push_back(std::move(entry));
    }

    // Taken once for both loops, so the two groups cover the same applications in the same order.
    const std::vector<ZandoroApplication> applications = generatingApplications();
    for (const ZandoroApplication &application : applications) {
        FieldArgs entry = catalogueButton(QStringLiteral("Create REST APIs For ") + application.name.value_or(QString()),
                                          true, true, &createMenusForBusinessSystems);
        entry.application = application;
        fields.push_back(std::move(entry));
    }
    for (const ZandoroApplication &application : applications) {
        FieldArgs entry = catalogueButton(QStringLiteral("Create All Paths For ") + application.name.value_or(QString()),
                                          true, true, &createMenuPathsWithParentPathForAll);
        entry.application = application;
        fields.push_back(std::move(entry));
    }

    for (const FixedEntry &fixed : fixedEntries()) {
        // An installed worker makes an entry reachable, never pressable: the entries shown
        // read-only reset, delete or rewrite data well beyond what their label says.
        fields.push_back(catalogueButton(fixed.label, fixed.enabled, true, launcherOf(fixed.label)));
    }
    return fields;
}

void install()
{
    // The function is registered, not a finished list, so a later build can take in applications
    // loaded since.
    AppActionsService::setCatalogue(&build);
    AppActionsService::setFormActionInputs(
        [](const QString &actionName) { return AppActionForms::getAllFormFieldsForActions(actionName); });
}

QCoro::Task<void> createMenuPathsWithParentPathForEbs(QObject *context, std::any)
{
    if (AppActionsCubit *cubit = AppActionsCubit::of(context)) {
        // No code and no type are given here, so the defaults of the cubit's method apply.
        auto run = cubit->createMenuPathsWithParentPathForAll();
        co_await std::move(run);
    }
}

QCoro::Task<void> createMenusForBusinessSystems(QObject *context, std::any application)
{
    if (AppActionsCubit *cubit = AppActionsCubit::of(context)) {
        auto run = cubit->createRestApis(std::move(application));
        co_await std::move(run);
    }
}

QCoro::Task<void> createMenuPathsWithParentPathForAll(QObject *context, std::any argument)
{
    const std::optional<ZandoroApplication> application = applicationOf(argument);
    AppActionsCubit *cubit = AppActionsCubit::of(context);
    // Both are settled before anything starts: without a record or a state holder the launcher
    // ends with no state emitted.
    if (!application || !cubit)
        co_return;
    auto run = cubit->createMenuPathsWithParentPathForAll(application->code,
                                                          EntityDefinition::getEntityTypeFromString(application->type));
    co_await std::move(run);
}

QCoro::Task<void> openFormAction(QObject *context, std::any actionKey)
{
    // An argument that is not a QString opens nothing. Navigation is a plain call, so there is
    // nothing to await.
    if (const auto *key = std::any_cast<QString>(&actionKey))
        AppActionsService::navigateToSpecificAppAction(context, *key);
    co_return;
}

QCoro::Task<void> runInstalledWorker(QString label, QObject *context, std::any argument)
{
    // find returns a copy, which lives in this coroutine's frame until the awaited run has ended.
    // Removing or replacing the worker meanwhile does not destroy the one that is running.
    if (FieldButtonAction worker = ActionWorkers::find(label)) {
        auto run = worker(context, std::move(argument));
        co_await std::move(run);
        co_return;
    }
    const QString reason = label + QStringLiteral(" is not available in this version");
    qCInfo(lcCatalogue).noquote() << reason;
    if (AppActionsCubit *cubit = AppActionsCubit::of(context)) {
        // The refusal runs as an action whose work fails, so the page goes through its usual
        // updating and failed states. The reason is passed on by value, so the task does not
        // depend on the lambda.
        auto run = cubit->runAction(label, [reason](GenerationProgress::Sink) { return failingWith(reason); });
        co_await std::move(run);
        co_return;
    }
    // With no page state to report through, the same reason is told in a dialog.
    auto shown = DialogServices::dialogs().showDialogMessage(context, reason, QStringLiteral("Not available"));
    co_await std::move(shown);
}

QCoro::Task<void> updateTableDefinition(QObject *context, std::any)
{
    if (AppActionsCubit *cubit = AppActionsCubit::of(context)) {
        // The statement holds the thread while it runs; runAction emits the updating state and
        // yields to the event loop before it calls this lambda.
        auto run = cubit->runAction(QStringLiteral("Update Query Table"),
                                    [](GenerationProgress::Sink) { return runQueryTableStatement(); });
        co_await std::move(run);
    }
}

} // namespace AppActionsCatalogue
