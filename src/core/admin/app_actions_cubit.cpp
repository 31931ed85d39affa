#include "core/admin/app_actions_cubit.h"

#include "core/login/database_status.h"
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
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

} // namespace

AppActionsCubit::Schema AppActionsCubit::localSchema()
{
    return {&DatabaseStatus::isUpToDate, &DatabaseStatus::update};
}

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
    m_state = AppActionsState{kind, kind == AppActionsState::Kind::Initial || kind == AppActionsState::Kind::Error
                                        ? std::vector<AppActionsPanel>{}
                                        : m_panels,
                              std::move(message)};
    Q_EMIT stateChanged(m_state);
}

QCoro::Task<void> AppActionsCubit::getAllData()
{
    emitState(AppActionsState::Kind::Initial);
    bool failed = false;
    try {
        m_panels = m_service->getFormWidgets(m_actionName);
    } catch (const std::exception &e) {
        qCWarning(lcAppActions) << "building the actions failed:" << e.what();
        failed = true;
    }
    if (failed)
        emitState(AppActionsState::Kind::Error, kFormDataError);
    else
        emitState(AppActionsState::Kind::Loaded);
    co_return;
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
    if (progress.total <= 0)
        return progress.step;
    return QStringLiteral("%1 (%2 of %3)").arg(progress.step).arg(progress.done).arg(progress.total);
}

QCoro::Task<void> AppActionsCubit::runAction(QString updatingMessage, ActionWork work, QString failurePrefix)
{
    QPointer<AppActionsCubit> self(this);
    emitState(AppActionsState::Kind::Updating, std::move(updatingMessage));
    co_await yieldToEventLoop();
    if (!self)
        co_return;
    GenerationProgress::Sink progress = [self](const GenerationProgress &step) {
        if (self)
            self->emitState(AppActionsState::Kind::Updating, progressText(step));
    };
    QString result;
    QString failure;
    bool failed = false;
    try {
        if (!work)
            throw std::runtime_error("no work was given to the action");
        auto task = work(progress);
        result = co_await std::move(task);
    } catch (const std::exception &e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (failed) {
        qCWarning(lcAppActions) << "an action failed:" << failure;
        emitState(AppActionsState::Kind::UpdateError,
                  failurePrefix + (failure.isEmpty() ? QStringLiteral("The action failed") : failure));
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
    auto run = runAction(kUpdatingDatabase, &resequence, kDatabaseError);
    co_await std::move(run);
}

QCoro::Task<void> AppActionsCubit::createDbFile()
{
    auto run = runAction(kCreatingDbFile, &writeDbFile, kDbFileError);
    co_await std::move(run);
}
