#include "core/connectors/origin.h"

namespace connectors {

namespace {

int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

} // namespace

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
    return session.scheme().compare(request.scheme(), Qt::CaseInsensitive) == 0
           && session.host().compare(request.host(), Qt::CaseInsensitive) == 0
           && effectivePort(session) == effectivePort(request);
}

} // namespace connectors
