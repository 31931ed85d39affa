/*
 * Makes the addresses that requests go to, out of configuration, session state, typed text or a
 * server's link. Each maker checks its input before it wraps a QUrl, and a refusal comes back as
 * an empty optional, so a caller has to test the result before sending. The methods that derive an
 * address work on a copy of m_url and leave the object they are called on unchanged. The climbing
 * mark set by ofServerLink is passed on by below and withQueryItem, and forWrite is where it
 * finally stops a change.
 */
#include "core/net/request_address.h"

#include "core/foundation/string_extension.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/net/odata_reply.h"
#include "core/session/alternate_hosts.h"
#include "core/session/host_address.h"

namespace net {

namespace {

bool isDotSegment(const QString &segment)
{
    // Only the text before the first ";" counts, because a server may strip path parameters before
    // it resolves the path: "..;v=1" is then a climb just like "..".
    const QString name = segment.section(QLatin1Char(';'), 0, 0);
    return name == QLatin1String(".") || name == QLatin1String("..");
}

} // namespace

std::optional<QString> keySegment(const QString &value)
{
    // A "%" would be read again by a server that decodes twice: the value "..%2F" goes out as
    // "..%252F", a climb to such a server. No record key needs one; it is refused before anything
    // is sent.
    if (value.trimmed().isEmpty() || value.contains(QLatin1Char('%')))
        return std::nullopt;
    // A server that decodes "%2F" before it resolves the path would read each piece as a segment.
    static const QRegularExpression slashes(QStringLiteral("[/\\\\]"));
    // "a/../b" splits into "a", ".." and "b" and is refused, while "a/b" passes and leaves as the
    // single segment "a%2Fb".
    const QStringList pieces = value.split(slashes);
    if (std::any_of(pieces.cbegin(), pieces.cend(), isDotSegment))
        return std::nullopt;
    // The encoded form is pure ASCII, so reading it as Latin-1 loses nothing. Blanks around the
    // value are kept as part of the key: " 5" becomes "%205".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

std::optional<RequestAddress> RequestAddress::ofEntity(const AppInstance *instance, const EntityDefinition *definition,
                                                       const FullEntityUrlOptions &options, const QStringList &keys)
{
    const std::optional<QString> entity = getFullEntityUrl(instance, definition, options);
    if (!entity || !ServerLink::isPlainAddress(*entity))
        return std::nullopt;
    QUrl url(entity->trimmed(), QUrl::TolerantMode);
    // An address that carries a user name or password before its host is refused here, even when
    // it is otherwise valid.
    if (!url.isValid() || !url.userInfo().isEmpty())
        return std::nullopt;
    if (keys.isEmpty())
        return RequestAddress(url);
    // The path is taken in encoded form because keySegment returns encoded text; both must be at
    // the same level when joined. "/api/orders" with the keys "A/1" and "7" gives
    // "/api/orders/A%2F1/7".
    QString path = url.path(QUrl::FullyEncoded);
    for (const QString &key : keys) {
        const std::optional<QString> segment = keySegment(key);
        // One refused key drops the whole address: leaving the key out would name the collection
        // or a parent record instead.
        if (!segment)
            return std::nullopt;
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        path += *segment;
    }
    // StrictMode takes the escapes as they are. DecodedMode would encode the "%" again and turn
    // "%2F" into "%252F".
    url.setPath(path, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return RequestAddress(url);
}

std::optional<RequestAddress> RequestAddress::ofConfiguration(const AppInstance &instance, const EntityDefinition *definition,
                                                         const QString &address)
{
    const QString text = address.trimmed();
    if (!ServerLink::isPlainAddress(text))
        return std::nullopt;
    QStringList hosts;
    if (instance.hostName)
        hosts.append(*instance.hostName);
    // An instance without a type is looked up as EntityType::Others. Hosts that are not set are
    // left out of the list.
    if (const std::optional<QString> host = session::getHostDetails(instance.type.value_or(EntityType::Others), &instance))
        hosts.append(*host);
    hosts.append(AlternateHosts::of(instance.id));
    if (definition && definition->alternateHost && StringExtension::isNotNull(*definition->alternateHost))
        hosts.append(*definition->alternateHost);
    const QUrl url(text, QUrl::TolerantMode);
    if (!ServerLink::onAnyOrigin(url, hosts))
        return std::nullopt;
    return RequestAddress(url);
}

std::optional<RequestAddress> RequestAddress::ofStoredAddress(const AppInstance &instance, const EntityDefinition *definition,
                                                              const ConfiguredAddress &address)
{
    return ofConfiguration(instance, definition, address.text());
}

std::optional<RequestAddress> RequestAddress::ofSessionEntity(const QString &module, const QString &path,
                                                              std::optional<EntityType> kind)
{
    const std::optional<QString> text = getEntityFullURL(module, path, kind);
    if (!text || !ServerLink::isPlainAddress(text->trimmed()))
        return std::nullopt;
    return RequestAddress(QUrl(text->trimmed(), QUrl::TolerantMode));
}

std::optional<RequestAddress> RequestAddress::loginOf(const AppInstance &instance)
{
    const QString text = instance.loginUrl.value_or(QString()).trimmed();
    if (!ServerLink::isPlainAddress(text))
        return std::nullopt;
    return RequestAddress(QUrl(text, QUrl::TolerantMode));
}

std::optional<OpenAddress> OpenAddress::typedByUser(const QString &address)
{
    const QString text = address.trimmed();
    if (!ServerLink::isPlainAddress(text))
        return std::nullopt;
    return OpenAddress(QUrl(text, QUrl::TolerantMode));
}

std::optional<RequestAddress> RequestAddress::ofServerLink(const QString &link, const ServerLink::Scope &scope, Use use)
{
    // A change acts only where the link's text names: one that reaches its record by climbing
    // ("x/../Orders(5)") is not taken for the record's address.
    if (use == Use::write && ServerLink::climbs(link))
        return std::nullopt;
    std::optional<QUrl> followed = ServerLink::inService(link, scope);
    if (!followed)
        return std::nullopt;
    // A null string removes the query together with its "?"; an empty but non-null one would leave
    // the "?" behind.
    if (use == Use::write)
        followed->setQuery(QString());
    // The mark can only be true for a read, since a climbing link was already turned away for a
    // write above.
    return RequestAddress(*followed, ServerLink::climbs(link));
}

std::optional<RequestAddress> RequestAddress::below(const QString &relativePath) const
{
    const QString text = relativePath.trimmed();
    const QUrl relative(text, QUrl::TolerantMode);
    // "//host/x" has no scheme but names a host, and "?a=1" has no path; both are refused.
    if (text.isEmpty() || text.startsWith(QLatin1String("//")) || !relative.isRelative() || !relative.host().isEmpty()
        || relative.path().isEmpty())
        return std::nullopt;
    // Slashes are trimmed on both sides of the joint, so "/Orders(5)/" and "/Items" give
    // "/Orders(5)/Items", and a leading slash does not restart at the host's root.
    QString joined = m_url.path(QUrl::FullyEncoded);
    while (joined.endsWith(QLatin1Char('/')))
        joined.chop(1);
    QString tail = relative.path(QUrl::FullyEncoded);
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    QUrl url = m_url;
    url.setPath(joined + QLatin1Char('/') + tail, QUrl::StrictMode);
    url.setQuery(relative.hasQuery() ? relative.query(QUrl::FullyEncoded) : QString(), QUrl::StrictMode);
    url.setFragment(QString());
    // The check runs on the joined address, so it judges what would really be sent.
    if (!url.isValid() || !ServerLink::isPlainAddress(url.toString(QUrl::FullyEncoded)))
        return std::nullopt;
    return RequestAddress(url, m_reachedByClimbing);
}

RequestAddress RequestAddress::withQueryItem(const QString &name, const QString &value) const
{
    // Works on the encoded query, so items already there keep their escapes. "x=1" with "$top" and
    // "50" becomes "x=1&$top=50". An item of the same name is not replaced: a second call adds a
    // second one.
    QString query = m_url.query(QUrl::FullyEncoded);
    if (!query.isEmpty())
        query += QLatin1Char('&');
    // An OData system option keeps its "$" ("$top"), as servers read it.
    query += QString::fromLatin1(QUrl::toPercentEncoding(name, "$")) + QLatin1Char('=') +
             QString::fromLatin1(QUrl::toPercentEncoding(value));
    QUrl url = m_url;
    url.setQuery(query, QUrl::StrictMode);
    return RequestAddress(url, m_reachedByClimbing);
}

std::optional<RequestAddress> RequestAddress::forWrite() const
{
    if (m_reachedByClimbing)
        return std::nullopt;
    QUrl url = m_url;
    url.setQuery(QString());
    return RequestAddress(url);
}

RequestAddress RequestAddress::serviceDocument() const
{
    // Only shortens the path of an address that passed a maker: it stays on the same origin.
    return RequestAddress(ODataReply::serviceRoot(m_url));
}

} // namespace net
