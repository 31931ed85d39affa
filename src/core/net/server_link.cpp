#include "core/net/server_link.h"

#include "core/net/odata_reply.h"

#include <QStringList>

namespace ServerLink {

namespace {

int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

bool isWeb(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// An absolute path with its "." and ".." segments resolved, as a server resolves them before it
// looks for the resource. A ".." at the root stays at the root.
QString withoutDotSegments(const QString &path)
{
    const QStringList in = path.split(QLatin1Char('/'));
    QStringList out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QString &segment = in.at(i);
        const bool last = i == in.size() - 1;
        if (segment == QLatin1String(".") || segment == QLatin1String("..")) {
            if (segment == QLatin1String("..") && out.size() > 1)
                out.removeLast();
            if (last)
                out.append(QString());
            continue;
        }
        out.append(segment);
    }
    QString joined = out.join(QLatin1Char('/'));
    return joined.startsWith(QLatin1Char('/')) ? joined : QLatin1Char('/') + joined;
}

QString directoryPath(const QUrl &url)
{
    QString path = url.path(QUrl::FullyEncoded);
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

std::optional<QUrl> plain(const QString &link, const QUrl &base)
{
    const QString text = link.trimmed();
    if (text.isEmpty() || text.contains(QLatin1Char('\\')))
        return std::nullopt;
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    if (url.isRelative()) {
        if (!base.isValid() || !isWeb(base))
            return std::nullopt;
        url = base.resolved(url);
    }
    if (!isWeb(url))
        return std::nullopt;
    QString path = url.path(QUrl::FullyEncoded);
    if (path.contains(QLatin1String("%5C"), Qt::CaseInsensitive))
        return std::nullopt;
    // "%2E%2E" is "..": a server decodes it before it resolves the segment.
    path.replace(QLatin1String("%2E"), QLatin1String("."), Qt::CaseInsensitive);
    url.setPath(withoutDotSegments(path), QUrl::TolerantMode);
    url.setUserInfo(QString());
    url.setFragment(QString());
    if (!url.isValid())
        return std::nullopt;
    return url;
}

bool isPlainAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || !isWeb(url) || !url.userInfo().isEmpty() || address.contains(QLatin1Char('\\')))
        return false;
    QString path = url.path(QUrl::FullyEncoded);
    if (path.contains(QLatin1String("%5C"), Qt::CaseInsensitive))
        return false;
    path.replace(QLatin1String("%2E"), QLatin1String("."), Qt::CaseInsensitive);
    const QStringList segments = path.split(QLatin1Char('/'));
    return !segments.contains(QStringLiteral(".")) && !segments.contains(QStringLiteral(".."));
}

QUrl serviceRootOf(const QUrl &address)
{
    const std::optional<QUrl> made = plain(address.toString(QUrl::FullyEncoded), QUrl());
    return ODataReply::serviceRoot(made ? *made : address);
}

std::optional<QUrl> inService(const QString &link, const Scope &scope)
{
    const std::optional<QUrl> url = plain(link, scope.base);
    const std::optional<QUrl> root = plain(scope.serviceRoot.toString(QUrl::FullyEncoded), QUrl());
    if (!url || !root)
        return std::nullopt;
    const QString rootPath = directoryPath(*root);
    const QString path = url->path(QUrl::FullyEncoded);
    if (!path.startsWith(rootPath) && path != rootPath.chopped(1))
        return std::nullopt;
    if (sameOrigin(*url, *root))
        return url;
    // Only a link into the very service that was asked for is taken for the gateway's own name,
    // and only a service below the host's root names one.
    if (scope.otherHost != OtherHost::movedOntoInstance || rootPath.size() <= 1)
        return std::nullopt;
    QUrl moved = *url;
    moved.setScheme(root->scheme());
    moved.setHost(root->host());
    moved.setPort(root->port());
    return moved;
}

} // namespace ServerLink
