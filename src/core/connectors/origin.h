#pragma once

#include <QString>
#include <QUrl>

namespace connectors {

// True when the request goes to the scheme, host and port of a session's host text (as the
// instances hold it: "https://host", "https://host:8443" or a bare "host"). A bare host takes the
// request's scheme. Credentials of a session are sent only where this holds.
[[nodiscard]] bool sameOrigin(const QUrl &request, const QString &sessionHost);

} // namespace connectors
