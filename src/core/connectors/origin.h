#pragma once

#include <QString>
#include <QUrl>

namespace connectors {

// True when the request goes to the scheme, host and effective port of a host text as the
// instances hold it ("https://host", "https://host:8443/"). A host text without a scheme never
// matches: it would otherwise take whatever scheme the request has, plain http included.
// Credentials are sent only where this holds.
[[nodiscard]] bool sameOrigin(const QUrl &request, const QString &sessionHost);

} // namespace connectors
