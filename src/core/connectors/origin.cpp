#include "core/connectors/origin.h"

#include "core/net/server_link.h"

namespace connectors {

bool sameOrigin(const QUrl &request, const QString &sessionHost)
{
    const QString trimmed = sessionHost.trimmed();
    if (trimmed.isEmpty() || !request.isValid())
        return false;
    if (!trimmed.contains(QLatin1String("://")))
        return false;
    const QUrl session(trimmed);
    if (!session.isValid() || session.host().isEmpty() || request.host().isEmpty())
        return false;
    return ServerLink::sameOrigin(session, request);
}

} // namespace connectors
