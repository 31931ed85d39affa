#pragma once

#include "core/db/local_data_repository.h"

#include <QLoggingCategory>

#include <optional>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcDashboardReads)

// Reads for the dashboards that must tell a failed query from one that found nothing (a failed
// read is not cached as an empty answer). Values are always bound.
namespace DashboardReads {

// The rows of the query as records; absent (and logged) when the query fails.
template <RecordClass T>
std::optional<std::vector<T>> records(const QString &sql, const SqlParams &params = {})
{
    try {
        RecordRegistry::ensure<T>();
        DbRepository repo = LocalDataRepository::getClientRepository();
        repo.initEntity(QString::fromLatin1(T::kClassName));
        return recordsAs<T>(repo.getRecordsAsObjectsFromSQL(sql, params));
    } catch (const std::exception &e) {
        qCWarning(lcDashboardReads) << T::kClassName << "query failed:" << e.what();
        return std::nullopt;
    }
}

// The rows whose column equals the code exactly; when none does, those whose column contains it.
// So a line naming "A1" finds "A1" and never "A10" when "A1" exists.
template <RecordClass T>
std::vector<T> byCodeExactFirst(const QString &table, const QString &column, const QString &code)
{
    Value exact = Value::object();
    exact[toStd(column)] = toStd(code);
    std::vector<T> found = LocalDataRepository::searchRecordsAsObjects<T>(exact, table, Value::object(), true);
    if (found.empty())
        found = LocalDataRepository::searchRecordsAsObjects<T>(exact, table);
    return found;
}

} // namespace DashboardReads
