/*
 * Holds the state of the App Actions screen and runs its actions as coroutines, telling the page
 * about each step through stateChanged. getAllData fills the panels, which later states repeat so
 * that the buttons stay in view while an action reports. An action given to runReported goes from
 * Updating to Updated or UpdateError, and exceptions from its work are turned into states there.
 * The page can be closed during any wait, so methods that go on using the object afterwards check
 * a QPointer to it first.
 */
#include "core/admin/app_actions_cubit.h"

#include "core/admin/app_action_forms.h"
#include "core/admin/bulk_field_attributes.h"
#include "core/foundation/common_utils_values.h"
#include "core/foundation/user_text.h"
#include "core/login/database_status.h"
#include "core/session/app_instance_source.h"
#include "core/session/settings_state.h"

#include <QCoro/QCoroTimer>
#include <QLoggingCategory>

#include <chrono>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcAppActions, "pontum.admin.actions")

namespace {

// Lets the event loop paint the state just emitted before a step that holds the thread.
QCoro::Task<void> yieldToEventLoop()
{
    // Even a wait of zero goes through a timer, so the caller resumes from the event loop. Events
    // handled in between may destroy the cubit, which is why callers test their QPointer right
    // after this.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

MetadataGenerators &generators()
{
    // Looked up when the work runs. The callers are coroutines, so a throw from here travels in
    // their task and ends as a failed action in runReported.
    MetadataGenerators *installed = MetadataGeneratorServices::get();
    if (!installed)
        throw std::runtime_error("The metadata generators are not available in this build");
    return *installed;
}

QCoro::Task<QString> generateRestApis(ZandoroApplication application, GenerationProgress::Sink progress)
{
    // Has to come before the next statement, which moves the record away. An application without a
    // name is called by its code, and without either by an empty text.
    const QString name = application.name.value_or(application.code.value_or(QString()));
    auto run = generators().createRestApis(std::move(application), std::move(progress));
    const QString summary = co_await std::move(run);
    co_return AppActionsCubit::kRestApisCreated + name + QLatin1Char('\n') + summary;
}

QCoro::Task<QString> generateChildPaths(std::optional<QString> applicationCode, std::optional<EntityType> entityType,
                                        GenerationProgress::Sink progress)
{
    auto run = generators().createMenuPathsWithParentPathForAll(std::move(applicationCode), entityType,
                                                                std::move(progress));
    const QString summary = co_await std::move(run);
    co_return AppActionsCubit::kChildPathsCreated + QLatin1Char('\n') + summary;
}

// The field updates behind the form actions, with the texts typed into the action's inputs.
QCoro::Task<QString> runFormAction(QString key, Value values)
{
    // Looked up again by key, because the button carries the key and not the action itself.
    const AppActionForms::FormAction *action = AppActionForms::find(key);
    if (!action)
        throw std::runtime_error("No form action is named " + key.toStdString());
    // An input missing from the values reads as empty text, the same as one left blank.
    const auto text = [&values](const char *input) {
        const Value *found = value::find(values, input);
        return found ? value::toQString(*found) : QString();
    };
    const SelectCriteriaType condition = CommonUtils::getSelectCriteriaTypeFormString(text("selectCriteriaType"));
    BulkFieldAttributes::Outcome outcome;
    // MakeHidden carries the flag hidden and updates attributes; CreateDefferedLov carries none
    // and takes the other branch.
    if (action->flag) {
        outcome = BulkFieldAttributes::updateFieldAttributes(text("applicationCode"), *action->flag, text("fieldName"),
                                                             text("pathUrl"), condition);
    } else {
        // The label is passed before the field name, the reverse of their order in the form. These
        // arguments are all strings, so the compiler would not notice a swap.
        outcome = BulkFieldAttributes::createHrefSelectForFields(
            text("applicationCode"), text("fieldName"), text("lovHrefPath"), condition, text("selectPathCode"),
            text("selectPathCodeFieldLabel"), text("selectPathCodeFieldName"));
    }
    // For MakeHidden with 1 field and 3 paths, the last line of the message reads "1 field changed
    // in 3 menu paths".
    const QString fields = outcome.fields == 1 ? QStringLiteral("1 field") : QStringLiteral("%1 fields").arg(outcome.fields);
    const QString paths = outcome.paths == 1 ? QStringLiteral("1 menu path") : QStringLiteral("%1 menu paths").arg(outcome.paths);
    co_return QStringLiteral("\n%1 is successfully complete\n%2 changed in %3").arg(key, fields, paths);
}

} // namespace

AppActionsCubit::Schema AppActionsCubit::localSchema()
{
    // The two calls are handed over as functions, so a cubit constructed with another Schema
    // checks and updates through that one instead.
    return {&DatabaseStatus::isUpToDate, &DatabaseStatus::update};
}

// With no parent given the cubit becomes a child of the context, which also owns it from then on.
// of() relies on this: it finds the cubit from a context whose own chain of parents includes the
// cubit's parent. A null service is replaced by a new one.
AppActionsCubit::AppActionsCubit(std::shared_ptr<AppActionsService> service, QObject *context, Value values,
                                 std::optional<QString> actionName, Schema schema, QObject *parent)
    : QObject(parent ? parent : context)
    , m_service(service ? std::move(service) : std::make_shared<AppActionsService>())
    , m_context(context)
    , m_values(std::move(values))
    , m_actionName(std::move(actionName))
    , m_schema(std::move(schema))
{
    setObjectName(QStringLiteral("appActionsCubit"));
}

AppActionsCubit *AppActionsCubit::of(QObject *context)
{
    // At each level the object itself is tested, then its direct children. For a button inside a
    // panel inside a page that owns the cubit, the third round finds it. Deeper descendants are
    // not searched, so a cubit inside a neighbouring branch is not picked up.
    for (QObject *o = context; o; o = o->parent()) {
        if (auto *self = qobject_cast<AppActionsCubit *>(o))
            return self;
        if (auto *found = o->findChild<AppActionsCubit *>(QString(), Qt::FindDirectChildrenOnly))
            return found;
    }
    return nullptr;
}

void AppActionsCubit::emitState(AppActionsState::Kind kind, QString message)
{
    // Initial and Error carry no panels, while the other kinds carry a copy of the current ones. A
    // failed action is therefore reported as UpdateError when the buttons should stay.
    m_state = AppActionsState{kind, kind == AppActionsState::Kind::Initial || kind == AppActionsState::Kind::Error
                                        ? std::vector<AppActionsPanel>{}
                                        : m_panels,
                              std::move(message)};
    Q_EMIT stateChanged(m_state);
}

QCoro::Task<void> AppActionsCubit::getAllData()
{
    // Taken before the first wait, while the object surely exists; it becomes null when the cubit
    // is destroyed.
    QPointer<AppActionsCubit> self(this);
    emitState(AppActionsState::Kind::Initial);
    // The catalogue offers generation entries for the applications as their records stand now: a
    // database type set since the start counts the next time the screen opens.
    co_await session::reloadApplications();
    if (!self)
        co_return;
    bool failed = false;
    try {
        // If this throws, m_panels keeps its earlier content, and the Error state below leaves the
        // panels out.
        m_panels = m_service->getFormWidgets(m_actionName);
    } catch (const std::exception &e) {
        qCWarning(lcAppActions) << "building the actions failed:" << e.what();
        failed = true;
    }
    if (failed)
        emitState(AppActionsState::Kind::Error, kFormDataError);
    else
        emitState(AppActionsState::Kind::Loaded);
}

QCoro::Task<void> AppActionsCubit::checkDbStatus()
{
    QPointer<AppActionsCubit> self(this);
    emitState(AppActionsState::Kind::Loading);
    co_await yieldToEventLoop();
    if (!self)
        co_return;
    QString failure;
    try {
        // When the check throws, the stored answer stays as it was, and the reason is shown
        // instead.
        SettingsState::instance().isDatabaseUpToDate = m_schema.isUpToDate();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty())
        emitState(AppActionsState::Kind::UpdateError, kDatabaseError + failure);
    else
        emitState(AppActionsState::Kind::Loaded);
}

QCoro::Task<void> AppActionsCubit::updateDbFromJsonFile()
{
    QPointer<AppActionsCubit> self(this);
    emitState(AppActionsState::Kind::Updating, kUpdatingDatabase);
    co_await yieldToEventLoop();
    if (!self)
        co_return;
    QString result;
    QString failure;
    try {
        result = m_schema.update();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // The update can fail in two ways, by an exception or by a result that starts with "error". A
    // result such as "error: locked" is moved into failure here, so it is not announced as a
    // success and the schema is not marked as up to date.
    if (failure.isEmpty() && result.startsWith(QLatin1String("error")))
        failure = result;
    if (!failure.isEmpty()) {
        qCWarning(lcAppActions) << "the schema upgrade failed:" << failure;
        emitState(AppActionsState::Kind::UpdateError, kDatabaseError + failure);
        co_return;
    }
    // The schema now matches the definition file; the panel need not ask again.
    SettingsState::instance().isDatabaseUpToDate = true;
    emitState(AppActionsState::Kind::Updated, kDatabaseUpdated + result);
}

QString AppActionsCubit::progressText(const GenerationProgress &progress)
{
    // A total of zero or less means there is no count to show. Step "Menus" with 3 done of 12
    // reads "Menus (3 of 12)"; with a total of 0 it reads "Menus".
    if (progress.total <= 0)
        return progress.step;
    return QStringLiteral("%1 (%2 of %3)").arg(progress.step).arg(progress.done).arg(progress.total);
}

QCoro::Task<void> AppActionsCubit::runAction(QString updatingMessage, ActionWork work, QString failurePrefix)
{
    // runReported takes the prefix before the work, the other way round from this method.
    auto run = runReported(std::move(updatingMessage), std::move(failurePrefix), std::move(work));
    co_await std::move(run);
}

// The parameters are taken by value, so the coroutine's frame owns them across its waits. That
// matters most for work, whose captures have to last until its task has finished.
QCoro::Task<void> AppActionsCubit::runReported(QString updatingMessage, QString failurePrefix, ActionWork work)
{
    QPointer<AppActionsCubit> self(this);
    emitState(AppActionsState::Kind::Updating, std::move(updatingMessage));
    co_await yieldToEventLoop();
    if (!self)
        co_return;
    // The sink holds the QPointer and not this, so a generator that still reports progress after
    // the page has closed reaches nobody and does no harm.
    GenerationProgress::Sink progress = [self](const GenerationProgress &step) {
        if (self)
            self->emitState(AppActionsState::Kind::Updating, progressText(step));
    };
    QString result;
    QString failure;
    bool failed = false;
    bool writtenForUser = false;
    // The call and the wait are both inside the try: work may throw at once as a plain function,
    // or later through its task.
    try {
        if (!work)
            throw std::runtime_error("no work was given to the action");
        auto task = work(progress);
        result = co_await std::move(task);
    } catch (const std::exception &e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
        // The type has to be asked for here, while the exception still exists; past the catch
        // block just its text is left.
        writtenForUser = dynamic_cast<const UserFacingError *>(&e) != nullptr;
    }
    // Closing the page does not stop the work. It runs to its end, and then the outcome is
    // dropped.
    if (!self)
        co_return;
    if (failed) {
        qCWarning(lcAppActions) << "an action failed:" << failure;
        // Done before the prefix is joined on, so the user is not shown a lead with nothing behind
        // it.
        if (UserText::isEmptyDetail(failure))
            failure = QStringLiteral("The action failed");
        // A reason written for the user stands alone: a technical lead in front of it says nothing.
        emitState(AppActionsState::Kind::UpdateError,
                  writtenForUser ? failure : UserText::withDetail(failurePrefix, failure));
    } else {
        emitState(AppActionsState::Kind::Updated, result);
    }
}

namespace {

MetadataGenerators &installedGenerators()
{
    MetadataGenerators *generators = MetadataGeneratorServices::get();
    if (!generators)
        throw std::runtime_error("the metadata generators are not installed");
    return *generators;
}

QCoro::Task<QString> resequence(GenerationProgress::Sink progress)
{
    auto run = installedGenerators().resequenceMenuPaths(std::move(progress));
    // Awaited for completion and errors; the user gets a fixed message, whereas createDbFile's
    // message ends with the path of the file.
    co_await std::move(run);
    co_return AppActionsCubit::kMenuPathsUpdated;
}

QCoro::Task<QString> writeDbFile(GenerationProgress::Sink progress)
{
    auto run = installedGenerators().createDbJsonFile(std::move(progress));
    const QString path = co_await std::move(run);
    co_return AppActionsCubit::kDbFileCreated + path;
}

} // namespace

QCoro::Task<void> AppActionsCubit::updateMenuPath()
{
    // resequence is called after the updating state has been emitted, so missing generators show
    // as a failed action with this prefix, not as an exception to the caller.
    auto run = runAction(kUpdatingDatabase, &resequence, kDatabaseError);
    co_await std::move(run);
}

QCoro::Task<void> AppActionsCubit::createDbFile()
{
    auto run = runAction(kCreatingDbFile, &writeDbFile, kDbFileError);
    co_await std::move(run);
}

QCoro::Task<void> AppActionsCubit::createRestApis(std::any data)
{
    std::optional<ZandoroApplication> application;
    if (const auto *value = std::any_cast<ZandoroApplication>(&data))
        application = *value;
    else if (const auto *shared = std::any_cast<std::shared_ptr<ZandoroApplication>>(&data); shared && *shared)
        application = **shared;
    if (!application) {
        // Both states go out with no wait between them, so listeners still see an action begin and
        // then end. Error, unlike UpdateError, also takes the panels away.
        emitState(AppActionsState::Kind::Updating, kCreatingRestApis);
        emitState(AppActionsState::Kind::Error, QStringLiteral("\nFailed to create REST APIs"));
        co_return;
    }
    auto run = runReported(kCreatingRestApis, kFormDataErrorPrefix,
                           [application = *application](GenerationProgress::Sink progress) {
                               // The record is copied into the task's own frame, so
                               // generateRestApis does not depend on this lambda or on data.
                               return generateRestApis(application, std::move(progress));
                           });
    co_await std::move(run);
}

QCoro::Task<void> AppActionsCubit::createMenuPathsWithParentPathForAll(std::optional<QString> applicationCode,
                                                                      std::optional<EntityType> entityType)
{
    // The EBS entry and the entries of single applications both come through here and differ in
    // the code and type passed on to the generators.
    auto run = runReported(kMenuPathForEbs, kFormDataErrorPrefix,
                           [applicationCode, entityType](GenerationProgress::Sink progress) {
                               return generateChildPaths(applicationCode, entityType, std::move(progress));
                           });
    co_await std::move(run);
}

QCoro::Task<void> AppActionsCubit::completeAppActionWithForm(std::any actionKey)
{
    // The cast succeeds for a QString and nothing else; a string literal or a std::string would
    // count as a missing key.
    const QString *key = std::any_cast<QString>(&actionKey);
    if (!key) {
        emitState(AppActionsState::Kind::Updating, QString());
        emitState(AppActionsState::Kind::Error, QStringLiteral("\nFailed to complete the form action"));
        co_return;
    }
    // The texts are read when the work starts, after the wait in runReported, and handed over as a
    // copy. Typing during the update does not change what is applied.
    auto run = runReported(*key, kFormDataErrorPrefix, [key = *key](GenerationProgress::Sink) {
        return runFormAction(key, AppActionForms::valuesOf(key));
    });
    co_await std::move(run);
}
