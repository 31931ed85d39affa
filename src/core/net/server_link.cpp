#include "core/net/server_link.h"

#include "core/net/odata_reply.h"

#include <QRegularExpression>

#include <algorithm>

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

bool isDotSegment(const QString &segment) { return segment == QLatin1String(".") || segment == QLatin1String(".."); }

// One path segment as it was written, and as a server reads it after decoding it once.
struct Segment {
    QString written;
    QString decoded;
};

// The path's segments. Absent when one is refused by the rule: after one decoding it still holds
// "/", "\" or "%", or it is "." or ".." with ";" parameters.
std::optional<QList<Segment>> decodedSegments(const QString &encodedPath)
{
    QList<Segment> out;
    for (const QString &segment : encodedPath.split(QLatin1Char('/'))) {
        const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
        if (decoded.contains(QLatin1Char('/')) || decoded.contains(QLatin1Char('\\')) || decoded.contains(QLatin1Char('%')))
            return std::nullopt;
        if (decoded.contains(QLatin1Char(';')) && isDotSegment(decoded.section(QLatin1Char(';'), 0, 0)))
            return std::nullopt;
        out.append({segment, decoded});
    }
    return out;
}

bool holdsDotSegment(const QList<Segment> &segments)
{
    return std::any_of(segments.cbegin(), segments.cend(), [](const Segment &s) { return isDotSegment(s.decoded); });
}

// An absolute path with its "." and ".." segments resolved, as a server resolves them before it
// looks for the resource; every other segment stays as it was written. A ".." at the root stays
// at the root.
QString withoutDotSegments(const QList<Segment> &in)
{
    QStringList out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const Segment &segment = in.at(i);
        const bool last = i == in.size() - 1;
        if (isDotSegment(segment.decoded)) {
            if (segment.decoded == QLatin1String("..") && out.size() > 1)
                out.removeLast();
            if (last)
                out.append(QString());
            continue;
        }
        out.append(segment.written);
    }
    QString joined = out.join(QLatin1Char('/'));
    return joined.startsWith(QLatin1Char('/')) ? joined : QLatin1Char('/') + joined;
}

// The path of an address or link as it was written, without query and fragment: the parser reads
// "%2E" as "." and may resolve dots itself.
QString writtenPath(const QString &text)
{
    QString path = text.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
    if (const qsizetype scheme = path.indexOf(QLatin1String("://")); scheme >= 0) {
        const qsizetype pathStart = path.indexOf(QLatin1Char('/'), scheme + 3);
        path = pathStart < 0 ? QString() : path.mid(pathStart);
    }
    return path;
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

bool sameOrigin(const QUrl &address, const QString &hostText)
{
    const QString trimmed = hostText.trimmed();
    if (trimmed.isEmpty() || !address.isValid() || !trimmed.contains(QLatin1String("://")))
        return false;
    const QUrl host(trimmed);
    if (!host.isValid() || host.host().isEmpty() || address.host().isEmpty())
        return false;
    return sameOrigin(host, address);
}

bool onAnyOrigin(const QUrl &address, const QStringList &hostTexts)
{
    return std::any_of(hostTexts.cbegin(), hostTexts.cend(),
                       [&](const QString &host) { return sameOrigin(address, host); });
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
        // Segments are judged before the merge: resolving first would let a refused one pass as a
        // plain name ("..%2F" stays one segment to the merge, two to a lenient server).
        if (!decodedSegments(url.path(QUrl::FullyEncoded)))
            return std::nullopt;
        url = base.resolved(url);
    }
    if (!isWeb(url))
        return std::nullopt;
    const std::optional<QList<Segment>> segments = decodedSegments(url.path(QUrl::FullyEncoded));
    if (!segments)
        return std::nullopt;
    url.setPath(withoutDotSegments(*segments), QUrl::TolerantMode);
    url.setUserInfo(QString());
    url.setFragment(QString());
    if (!url.isValid())
        return std::nullopt;
    return url;
}

bool isPlainAddress(const QString &address)
{
    const QString text = address.trimmed();
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || !isWeb(url) || !url.userInfo().isEmpty() || text.contains(QLatin1Char('\\')))
        return false;
    // The path as it was written (the parser reads "%2E" as "."): no segment, decoded once or
    // twice and split at its slashes and backslashes as lenient servers do, reads as "." or ".."
    // (with or without parameters). An encoded slash is otherwise a key value's own, written as
    // one segment ("A_Product('A%2FB')").
    static const QRegularExpression slashes(QStringLiteral("[/\\\\]"));
    for (const QString &segment : writtenPath(text).split(QLatin1Char('/'))) {
        const QString once = QUrl::fromPercentEncoding(segment.toUtf8());
        const QString twice = QUrl::fromPercentEncoding(once.toUtf8());
        for (const QString &decoded : {once, twice}) {
            const QStringList pieces = decoded.split(slashes);
            if (std::any_of(pieces.cbegin(), pieces.cend(),
                            [](const QString &piece) { return isDotSegment(piece.section(QLatin1Char(';'), 0, 0)); }))
                return false;
        }
    }
    return true;
}

bool climbs(const QString &link)
{
    const QString text = link.trimmed();
    if (text.contains(QLatin1Char('\\')))
        return true;
    const std::optional<QList<Segment>> segments = decodedSegments(writtenPath(text));
    return !segments || holdsDotSegment(*segments);
}

QUrl serviceRootOf(const QUrl &address)
{
    const std::optional<QUrl> made = plain(address.toString(QUrl::FullyEncoded), QUrl());
    return ODataReply::serviceRoot(made ? *made : address);
}

bool liesUnder(const QUrl &address, const QUrl &serviceRoot)
{
    const std::optional<QUrl> root = plain(serviceRoot.toString(QUrl::FullyEncoded), QUrl());
    if (!root || !sameOrigin(address, *root))
        return false;
    const QString rootPath = directoryPath(*root);
    const QString path = address.path(QUrl::FullyEncoded);
    return path.startsWith(rootPath) && path.size() > rootPath.size();
}

std::optional<QUrl> inService(const QString &link, const Scope &scope)
{
    const std::optional<QUrl> url = plain(link, scope.base);
    const std::optional<QUrl> root = plain(scope.serviceRoot.toString(QUrl::FullyEncoded), QUrl());
    if (!url || !root)
        return std::nullopt;
    const QString rootPath = directoryPath(*root);
    const QString path = url->path(QUrl::FullyEncoded);
    // Strictly under the root: the root itself is the service, not a record of it.
    if (!path.startsWith(rootPath) || path.size() == rootPath.size())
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
