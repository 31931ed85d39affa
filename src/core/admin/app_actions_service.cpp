/*
 * Supplies the fields of the App Actions screen from two process-wide slots, with a built-in list
 * as fallback, and sorts them into panels by name. getFormWidgets fills m_fields through
 * getAllFormFields when it is empty, then hands it to panelsOf, which asks subListContainerName
 * for the group of each field. The slots are read while a list is being built, so installing
 * another catalogue later does not alter a list already kept. The remaining static functions work
 * without that list: button launchers, a table change, saving typed texts and opening the page.
 */
#include "core/admin/app_actions_service.h"

#include "core/admin/app_actions_cubit.h"
#include "core/device/create_audio.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/enum_text.h"
#include "core/foundation/service_slot.h"
#include "core/session/settings_state.h"
#include "core/shell/dialog_service.h"
#include "core/shell/navigation_helpers.h"
#include "core/shell/shell_services.h"

#include "core/db/db_connection.h"

#include <QLoggingCategory>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include <utility>

Q_LOGGING_CATEGORY(lcAppActionsService, "pontum.admin.service")

namespace {

ServiceSlot<AppActionsService::Catalogue> g_appActionsCatalogue("App Actions catalogue");

const AppActionsService::Catalogue &installedCatalogue()
{
    return g_appActionsCatalogue.get();
}

ServiceSlot<AppActionsService::FormActionInputs> g_formActionInputs("inputs of the form actions");

const AppActionsService::FormActionInputs &installedInputs()
{
    return g_formActionInputs.get();
}

} // namespace

FieldArgs AppActionsService::actionButton(const QString &name, bool enabled, bool confirm, FieldButtonAction launcher)
{
    FieldArgs args;
    args.eName = name;
    args.inputType = InputType::button;
    args.buttonType = ButtonType::href;
    args.isConfirmationRequired = confirm;
    // The flag is inverted here: enabled = false gives isReadonly = true.
    args.isReadonly = !enabled;
    args.buttonFunction = std::move(launcher);
    return args;
}

QCoro::Task<void> AppActionsService::completeUpdateDataBase(QObject *context, std::any)
{
    // Without a state holder at or above the context the launcher completes without doing
    // anything.
    if (AppActionsCubit *cubit = AppActionsCubit::of(context))
        co_await cubit->updateDbFromJsonFile();
}

QCoro::Task<void> AppActionsService::completeCreateAudio(QObject *context, std::any)
{
    CreateAudio::Settings settings;
    // With no preferences store open, the default-constructed settings are used.
    if (const std::shared_ptr<QSettings> &prefs = SettingsState::instance().prefs)
        settings = CreateAudio::settingsFrom(*prefs);
    std::unique_ptr<ProgressHandle> progress =
        DialogServices::dialogs().showProgressPopUp(context, QStringLiteral("Creating File"));
    auto create = CreateAudio::createFile(std::move(settings));
    const CreateAudio::Outcome outcome = co_await std::move(create);
    // The progress popup goes away before the result dialog opens. The handle is tested because it
    // may be null.
    if (progress)
        progress->close();
    auto shown = DialogServices::dialogs().showDialogMessage(context, outcome.message,
                                                             outcome.written ? QStringLiteral("Audio file")
                                                                             : QStringLiteral("Audio file not created"));
    co_await std::move(shown);
}

// A std::exception thrown on the way is logged and becomes a false answer, so callers test the
// result instead of catching. On success `failure` is left untouched, so its content means
// something only after false.
bool AppActionsService::updateTableDefinitionSQL(QString *failure)
{
    try {
        DbConnection::instance().database().exec(kQueryTableStatement);
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcAppActionsService) << "the query table was not changed:" << e.what();
        if (failure)
            *failure = QString::fromUtf8(e.what());
        return false;
    }
}

AppActionsService::Catalogue AppActionsService::setCatalogue(Catalogue catalogue)
{
    return g_appActionsCatalogue.set(std::move(catalogue));
}

AppActionsService::FormActionInputs AppActionsService::setFormActionInputs(FormActionInputs inputs)
{
    return g_formActionInputs.set(std::move(inputs));
}

// Both entries pass enabled = false, so actionButton marks them read-only while their launchers
// stay attached.
std::vector<FieldArgs> AppActionsService::builtInCatalogue()
{
    // The schema upgrade runs from the login form's status panel; here it is shown, not run.
    return {actionButton(QStringLiteral("UpdateDataBase"), false, true, &completeUpdateDataBase),
            actionButton(QStringLiteral("createAudio"), false, true, &completeCreateAudio)};
}

// The answer refers to m_fields itself, so the next call replaces what the caller is looking at;
// copy the list if it must outlive that.
const std::vector<FieldArgs> &AppActionsService::getAllFormFields(const std::optional<QString> &actionName)
{
    std::vector<FieldArgs> fields;
    if (actionName && !actionName->isEmpty() && installedInputs())
        fields = installedInputs()(*actionName);
    // An empty list here covers several cases alike: no action name, an empty one, no inputs
    // installed, or a name the inputs do not know. An installed catalogue replaces the built-in
    // one entirely; the two are not merged.
    if (fields.empty())
        fields = installedCatalogue() ? installedCatalogue()() : builtInCatalogue();
    // The list is assembled in a local first, so a provider that throws leaves the previous fields
    // in place.
    m_fields = std::move(fields);
    return m_fields;
}

std::vector<AppActionsPanel> AppActionsService::getFormWidgets(const std::optional<QString> &actionName)
{
    // Once fields are kept, `actionName` has no effect here; call getAllFormFields to switch to
    // another action. An empty result is not remembered as built, so the next call tries again.
    if (m_fields.empty())
        getAllFormFields(actionName);
    return panelsOf(m_fields);
}

// Matching is case-sensitive, whole names first and fragments last. "Update Query Table" is found
// in the local list, a name such as "Create REST APIs X" matches only by its fragment, and
// "createAudio" matches nothing and lands in OtherActions. A renamed button can therefore move to
// another panel.
SubListContainerName AppActionsService::subListContainerName(const QString &name)
{
    static const QStringList local{QStringLiteral("Export Config Locally"),      QStringLiteral("Export Config To One File"),
                                   QStringLiteral("Reset Config"),               QStringLiteral("Import Config From Local Device"),
                                   QStringLiteral("Delete All Personalization"), QStringLiteral("Delete All Configs"),
                                   QStringLiteral("Update Query Table"),         QStringLiteral("Create New Entity"),
                                   QStringLiteral("REST Doc Import"),            QStringLiteral("CompareDatabase")};
    static const QStringList server{QStringLiteral("Export Config To Server"), QStringLiteral("Import Config From Server"),
                                    QStringLiteral("Start Local Server")};
    // Needs its own test: written without spaces, this name does not contain the fragment "Create
    // All Paths" looked for below.
    if (name == QLatin1String("CreateAllPathsForOracleEBS"))
        return SubListContainerName::BusinessSystem;
    if (local.contains(name))
        return SubListContainerName::Local;
    if (server.contains(name))
        return SubListContainerName::Server;
    if (name.contains(QLatin1String("Create REST APIs")) || name.contains(QLatin1String("Create All Paths")))
        return SubListContainerName::BusinessSystem;
    return SubListContainerName::OtherActions;
}

std::vector<AppActionsPanel> AppActionsService::panelsOf(const std::vector<FieldArgs> &fields)
{
    std::vector<AppActionsPanel> panels;
    for (const FieldArgs &field : fields) {
        const SubListContainerName group = subListContainerName(field.eName);
        const QString key = toFullText(group);
        // Searching the panels already made, rather than using a sorted map, keeps groups in order
        // of first appearance. The built-in UpdateDataBase and createAudio both fall into
        // OtherActions and so share one panel.
        auto panel = std::find_if(panels.begin(), panels.end(), [&](const AppActionsPanel &p) { return p.group == key; });
        if (panel == panels.end()) {
            panels.push_back({key, foundation::getCapitalWords(toValue(group)), {}});
            // push_back may reallocate the vector and invalidate `panel`, so the iterator is taken
            // again from the new last element.
            panel = std::prev(panels.end());
        }
        // A copy that keeps the very text controller: form actions read their inputs back from it.
        FieldArgs copy = field;
        // An unset flag becomes an explicit false in the panel's copy; the field in the source
        // list keeps its unset value.
        copy.isReadonly = field.isReadonly.value_or(false);
        panel->fields.push_back(std::move(copy));
    }
    return panels;
}

bool AppActionsService::saveTheForm(QObject *context, QSettings *prefs, const QList<StoredSettings::TypedText> &inputs)
{
    if (inputs.isEmpty()) {
        GlobalStates::customSnackBar(context, kNothingToSave, QColor(0x60, 0x7D, 0x8B));
        return false;
    }
    std::optional<QString> failure;
    try {
        // A missing store is raised as an exception so that it takes the same route as a failed
        // write: one log line, one message with the reason, and false.
        if (!prefs)
            throw std::runtime_error("the preferences store is not open");
        StoredSettings::write(*prefs, inputs);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure) {
        qCWarning(lcAppActionsService) << "the form was not saved:" << *failure;
        GlobalStates::customSnackBar(context, kNotSaved + *failure, QColor(0xFF, 0x57, 0x22));
        return false;
    }
    GlobalStates::customSnackBar(context, kSaved, QColor(0x8B, 0xC3, 0x4A));
    return true;
}

void AppActionsService::navigateToAppActions(QObject *context)
{
    // With no navigation service installed the call does nothing.
    if (auto *navigation = ShellServices::navigation())
        navigation->push(context, {.page = PageNames::appActions});
}

void AppActionsService::navigateToSpecificAppAction(QObject *context, const QString &actionName)
{
    PageRequest request{.page = PageNames::appActions};
    // This entry is the only difference from the request navigateToAppActions sends.
    request.data[kActionNameKey] = actionName.toStdString();
    if (auto *navigation = ShellServices::navigation())
        navigation->push(context, request);
}
