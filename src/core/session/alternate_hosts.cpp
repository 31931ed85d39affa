/*
 * Keeps one process-wide map from instance id to a list of distinct hosts, which the functions
 * below extend, copy out and erase from.
 */
#include "core/session/alternate_hosts.h"

#include <map>

namespace {

std::map<std::optional<qint64>, QStringList> &alternates()
{
    static std::map<std::optional<qint64>, QStringList> hosts;
    return hosts;
}

} // namespace

namespace AlternateHosts {

void allow(std::optional<qint64> instanceId, const QString &host)
{
    const QString trimmed = host.trimmed();
    if (trimmed.isEmpty())
        return;
    // The blank check comes first because operator[] creates the entry; an absent id is a key of
    // its own.
    QStringList &hosts = alternates()[instanceId];
    if (!hosts.contains(trimmed))
        hosts.append(trimmed);
}

QStringList of(std::optional<qint64> instanceId)
{
    const auto found = alternates().find(instanceId);
    return found == alternates().end() ? QStringList() : found->second;
}

void forget(std::optional<qint64> instanceId) { alternates().erase(instanceId); }

} // namespace AlternateHosts
