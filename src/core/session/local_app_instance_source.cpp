#include "core/session/local_app_instance_source.h"

#include "core/db/local_data_repository.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/app_instance_secrets.h"
#include "core/metadata/rest_type.h"
#include "core/metadata/zandoro_application.h"

namespace {

template <typename T>
QList<std::shared_ptr<T>> shared(std::vector<T> records)
{
    QList<std::shared_ptr<T>> out;
    for (auto &record : records)
        out.append(std::make_shared<T>(std::move(record)));
    return out;
}

bool sameCode(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a && b && a->compare(*b, Qt::CaseInsensitive) == 0;
}

} // namespace

QCoro::Task<QList<std::shared_ptr<AppInstance>>> LocalAppInstanceSource::findExistingAppInstanceRecords()
{
    co_await AppInstanceSecrets::ensureKey(); // stored secrets open only with it
    auto instances = shared(LocalDataRepository::getAllRecordsAsObjects<AppInstance>());
    const auto applications = shared(LocalDataRepository::getAllRecordsAsObjects<ZandoroApplication>());
    const auto restTypes = shared(LocalDataRepository::getAllRecordsAsObjects<RestType>());
    for (const auto &instance : instances) {
        for (const auto &application : applications) {
            if (sameCode(application->code, instance->applicationCode)) {
                instance->application = application;
                break;
            }
        }
        for (const auto &restType : restTypes) {
            if (sameCode(restType->restTypeCode, instance->restTypeCode)) {
                instance->restType = restType;
                break;
            }
        }
    }
    co_return instances;
}

QCoro::Task<QList<std::shared_ptr<ZandoroApplication>>> LocalAppInstanceSource::allApplications()
{
    co_return shared(LocalDataRepository::getAllRecordsAsObjects<ZandoroApplication>());
}
