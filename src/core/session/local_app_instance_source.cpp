#include "core/session/local_app_instance_source.h"

#include "core/db/local_data_repository.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/app_instance_secrets.h"
#include "core/metadata/rest_type.h"
#include "core/metadata/zandoro_application.h"

#include <utility>

namespace {

template <typename T>
QList<std::shared_ptr<T>> shared(std::vector<T> records)
{
    QList<std::shared_ptr<T>> out;
    for (auto &record : records)
        out.append(std::make_shared<T>(std::move(record)));
    return out;
}

// An instance names its application in any letter case.
bool namesApplication(const AppInstance &instance, const ZandoroApplication &application)
{
    return instance.applicationCode && application.code
        && instance.applicationCode->compare(*application.code, Qt::CaseInsensitive) == 0;
}

// An instance names its REST flavour by the flavour's code in lower case: only the flavour's side
// is lowered, so an instance code holding a capital names none.
bool namesRestType(const AppInstance &instance, const RestType &restType)
{
    return instance.restTypeCode && restType.restTypeCode && *instance.restTypeCode == restType.restTypeCode->toLower();
}

} // namespace

QCoro::Task<QList<std::shared_ptr<AppInstance>>> LocalAppInstanceSource::findExistingAppInstanceRecords()
{
    // The first read of a start that defers the key leaves the secrets it cannot open locked.
    const bool deferKey = std::exchange(m_keyAfterFirstRead, false) && !AppInstanceSecrets::hasKey();
    if (!deferKey)
        co_await AppInstanceSecrets::ensureKey(); // stored secrets open only with it
    auto instances = shared(LocalDataRepository::getAllRecordsAsObjects<AppInstance>());
    const auto applications = shared(LocalDataRepository::getAllRecordsAsObjects<ZandoroApplication>());
    const auto restTypes = shared(LocalDataRepository::getAllRecordsAsObjects<RestType>());
    // Where several match, the last one in table order is kept.
    for (const auto &instance : instances) {
        for (const auto &application : applications)
            if (namesApplication(*instance, *application))
                instance->application = application;
        for (const auto &restType : restTypes)
            if (namesRestType(*instance, *restType))
                instance->restType = restType;
    }
    co_return instances;
}

QCoro::Task<void> LocalAppInstanceSource::openLockedSecrets(QList<std::shared_ptr<AppInstance>> instances)
{
    bool anyLocked = false;
    for (const auto &instance : instances)
        anyLocked = anyLocked || (instance && instance->secretsLocked);
    co_await AppInstanceSecrets::ensureKey();
    if (!anyLocked || !AppInstanceSecrets::hasKey())
        co_return;
    for (const auto &instance : instances) {
        if (!instance || !instance->secretsLocked || !instance->id)
            continue;
        const std::vector<AppInstance> stored = LocalDataRepository::getRecordsAsObjectsFromSQL<AppInstance>(
            QStringLiteral("SELECT * FROM app_instance WHERE id = ?1"), {Value(*instance->id)});
        if (stored.empty() || stored.front().secretsLocked)
            continue;
        instance->password = stored.front().password;
        instance->secret = stored.front().secret;
        instance->loginKey = stored.front().loginKey;
        instance->secretsLocked = false;
    }
}

QCoro::Task<QList<std::shared_ptr<ZandoroApplication>>> LocalAppInstanceSource::allApplications()
{
    co_return shared(LocalDataRepository::getAllRecordsAsObjects<ZandoroApplication>());
}
