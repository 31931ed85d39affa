#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The alternate hosts an instance's entity definitions send requests to: they are the instance's
// credential origins too. Recorded where an address is built on such a host for the instance, read
// where a connector names the origins its credentials belong to.
namespace AlternateHosts {

void allow(std::optional<qint64> instanceId, const QString &host);
[[nodiscard]] QStringList of(std::optional<qint64> instanceId);
void forget(std::optional<qint64> instanceId);

} // namespace AlternateHosts
