#include "core/net/row_address.h"

#include "core/foundation/back_end_profile.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/net/entity_address.h"
#include "core/net/odata_reply.h"
#include "core/net/server_link.h"
#include "core/session/host_address.h"
#include "core/session/session_state.h"
#include "core/foundation/string_extension.h"

#include <QUrl>

namespace RowAddress {

namespace {

std::optional<QString> rowText(const Value &object, std::string_view key)
{
    const QString text = value::textAt(object, key).value_or(QString()).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

bool isDynamics(const EntityDefinition &definition)
{
    return backend::profile(definition.entityType).family == backend::Family::dynamics;
}

QString linkText(const Value *v)
{
    return v && !v->is_null() ? value::toQString(*v) : QString();
}

// The Salesforce record address: the attribute "url" already starts with the REST root
// ("/services/data/..."), so the host is used up to that root; a host without it is used whole.
QString salesForceLink(const QString &hostName, const QString &attributeUrl)
{
    static const QString root = QStringLiteral("/services/data");
    QString host = hostName;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (host.endsWith(root, Qt::CaseInsensitive) && attributeUrl.startsWith(root, Qt::CaseInsensitive))
        host.chop(root.size());
    return host + attributeUrl;
}

// The instance's host as every address names it: a port held apart from the host name stays.
QString rowHostOf(const AppInstance *instance, const EntityDefinition &definition)
{
    if (!instance)
        return {};
    return session::getHostDetails(definition.entityType.value_or(EntityType::Others), instance).value_or(QString());
}

// The OData kinds' gateways may name themselves by an internal host in the links they write.
ServerLink::OtherHost otherHostOf(const EntityDefinition &definition)
{
    const backend::Family family = backend::profile(definition.entityType).family;
    return family == backend::Family::sap || family == backend::Family::dynamics ? ServerLink::OtherHost::movedOntoInstance
                                                                                  : ServerLink::OtherHost::refused;
}

// The signed-in instance of the definition's kind stands in when the caller names none.
std::shared_ptr<AppInstance> signedInFor(const EntityDefinition &definition, const AppInstance *instance)
{
    return instance ? nullptr : SessionState::getAppInstance(definition.entityType);
}

} // namespace

bool isWhole(const QString &address)
{
    return address.trimmed().startsWith(QLatin1String("http"), Qt::CaseInsensitive);
}

std::optional<QString> entityAddress(const EntityDefinition &definition, const AppInstance *instance)
{
    const QString path = definition.entityPath.value_or(QString()).trimmed();
    if (!isWhole(path))
        return net::getFullEntityUrl(instance, &definition, {.entityPath = path});
    const std::optional<QString> host =
        session::getHostDetails(definition.entityType.value_or(EntityType::Others), instance);
    const QUrl origin(host.value_or(QString()).trimmed());
    if (!origin.isValid() || origin.host().isEmpty())
        return std::nullopt;
    QUrl url(path);
    url.setScheme(origin.scheme());
    url.setHost(origin.host());
    url.setPort(origin.port());
    return url.toString(QUrl::FullyEncoded);
}

std::optional<QString> serverLink(const Value &row)
{
    if (!row.is_object())
        return std::nullopt;
    if (const Value *metadata = value::find(row, "__metadata"); metadata && metadata->is_object())
        if (auto uri = rowText(*metadata, "uri"))
            return uri;
    if (auto edit = rowText(row, "@odata.editLink"))
        return edit;
    return rowText(row, "@odata.id");
}

std::optional<QString> onInstance(const QString &link, const QString &entityAddress)
{
    const QUrl entity(entityAddress.trimmed());
    if (!entity.isValid() || entity.isRelative())
        return std::nullopt;
    // A V4 link is relative to the service root (the reply's context names "$metadata#Set").
    const QUrl root = ServerLink::serviceRootOf(entity);
    const std::optional<QUrl> followed =
        ServerLink::inService(link, {root, root, ServerLink::OtherHost::movedOntoInstance});
    if (!followed)
        return std::nullopt;
    return followed->toString(QUrl::FullyEncoded);
}

std::optional<ServerLink::Scope> scopeOf(const EntityDefinition &definition, const AppInstance *instance, const QString &base)
{
    QUrl root;
    if (definition.entityType == EntityType::salesForce) {
        // Every record address of a Salesforce instance lies under its REST root ("/services/data/").
        const QString host = rowHostOf(instance, definition);
        if (host.isEmpty())
            return std::nullopt;
        root = QUrl(salesForceLink(host, QStringLiteral("/services/data/")));
    } else {
        const std::optional<QString> entity = entityAddress(definition, instance);
        if (!entity)
            return std::nullopt;
        root = ServerLink::serviceRootOf(QUrl(*entity));
    }
    return ServerLink::Scope{base.isEmpty() ? root : QUrl(base), root, otherHostOf(definition)};
}

std::optional<QString> inService(const QString &link, const QString &base, const EntityDefinition &definition,
                                 const AppInstance *instance)
{
    const std::optional<ServerLink::Scope> scope = scopeOf(definition, instance, base);
    if (!scope)
        return std::nullopt;
    const std::optional<QUrl> followed = ServerLink::inService(link, *scope);
    if (!followed)
        return std::nullopt;
    return followed->toString(QUrl::FullyEncoded);
}

std::optional<net::RequestAddress> recordAddress(const QString &link, const EntityDefinition &definition,
                                                 const AppInstance *instance, net::RequestAddress::Use use)
{
    const std::optional<ServerLink::Scope> scope = scopeOf(definition, instance, QString());
    if (!scope)
        return std::nullopt;
    return net::RequestAddress::ofServerLink(link, *scope, use);
}

std::optional<QString> ownSelfLink(const EntityDefinition *definition, const QString &href)
{
    if (!definition || !isWhole(href))
        return href;
    const std::shared_ptr<AppInstance> instance = SessionState::getAppInstance(definition->entityType);
    if (!instance)
        return href;
    return inService(href, QString(), *definition, instance.get());
}

std::optional<net::RequestAddress> heldForWrite(const CheckedAddress &held, const EntityDefinition &definition,
                                                const AppInstance *instance)
{
    const std::optional<net::RequestAddress> write = net::RequestAddress::ofHeld(held).forWrite();
    const std::optional<ServerLink::Scope> scope = scopeOf(definition, instance, QString());
    if (!write || !scope || !ServerLink::liesUnder(write->url(), scope->serviceRoot))
        return std::nullopt;
    return write;
}

std::optional<net::RequestAddress> ownSelfAddress(const EntityDefinition *definition, const QString &href)
{
    if (!definition || href.trimmed().isEmpty())
        return std::nullopt;
    const std::shared_ptr<AppInstance> instance = SessionState::getAppInstance(definition->entityType);
    if (!instance)
        return std::nullopt;
    return recordAddress(href, *definition, instance.get(), net::RequestAddress::Use::read);
}

std::optional<QString> keyPath(EntityDefinition &definition, const Value &row)
{
    if (isDynamics(definition))
        return net::getLinkForDynamics(definition, row);
    const std::optional<QString> predicate = net::keyPredicate(definition, row);
    if (!predicate)
        return std::nullopt;
    return definition.entityPath.value_or(QString()).trimmed() + *predicate;
}

std::optional<QString> of(const Value &row, EntityDefinition &definition, const AppInstance *instance)
{
    const std::optional<QString> entity = entityAddress(definition, instance);
    if (!entity)
        return std::nullopt;
    // The server's link only where it stays inside the entity's service and names one record
    // (a link to the record's lines or to a set is no record's address); else the row's keys.
    if (const std::optional<QString> link = serverLink(row))
        if (const std::optional<QString> followed = onInstance(*link, *entity); followed && namesOneEntity(*followed))
            return followed;
    const std::optional<QString> key = keyPath(definition, row);
    if (!key)
        return std::nullopt;
    const std::optional<QString> address =
        isWhole(*key) ? key : net::getFullEntityUrl(instance, &definition, {.entityPath = *key});
    if (!address)
        return std::nullopt;
    // Built from the keys (each value one segment): it stays on the entity's origin and names its
    // own path. A key's encoded slash is its own; it is not a server's link to be read again.
    if (!ServerLink::isPlainAddress(*address) || !ServerLink::sameOrigin(QUrl(*address), QUrl(*entity)))
        return std::nullopt;
    return address;
}

bool namesOneEntity(const QString &address)
{
    QString path = QUrl(address.trimmed()).path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString last = path.section(QLatin1Char('/'), -1);
    const qsizetype open = last.indexOf(QLatin1Char('('));
    return open > 0 && last.endsWith(QLatin1Char(')')) && last.size() > open + 2;
}

std::optional<net::RequestAddress> recordAddressOf(EntityDefinition *definition, const Value &row, const AppInstance *instance)
{
    if (!definition || !definition->entityType || !row.is_object())
        return std::nullopt;
    const std::shared_ptr<AppInstance> signedIn = signedInFor(*definition, instance);
    const AppInstance *on = instance ? instance : signedIn.get();
    // A link the server wrote, through the rule: inside the entity's service on the instance.
    const auto follow = [&](const QString &link, const QString &base) -> std::optional<net::RequestAddress> {
        const std::optional<ServerLink::Scope> scope = scopeOf(*definition, on, base);
        return scope ? net::RequestAddress::ofServerLink(link, *scope, net::RequestAddress::Use::read) : std::nullopt;
    };
    switch (*definition->entityType) {
    case EntityType::oracleCloud:
    case EntityType::oracleCloudSimilar: {
        const Value *link = value::find(row, "link");
        QString own;
        if (link && link->is_array() && !link->empty())
            own = linkText(value::find(link->front(), "href"));
        else if (const Value *links = value::find(row, "links"); links && links->is_array() && !links->empty())
            own = linkText(value::find(links->front(), "href"));
        else
            own = linkText(value::find(row, "href"));
        if (own.trimmed().isEmpty())
            return std::nullopt;
        return follow(own, entityAddress(*definition, on).value_or(QString()));
    }
    case EntityType::sapHana:
    case EntityType::sapHanaCloud:
    case EntityType::sapHanaCloudSimilar: {
        // The row's own link (V2), its V4 id, where the rule keeps it in the entity's service and
        // it names one record; else its keys on the entity's address.
        const std::optional<QString> entity = entityAddress(*definition, on);
        if (!entity)
            return std::nullopt;
        if (const std::optional<QString> link = serverLink(row)) {
            const QUrl root = ServerLink::serviceRootOf(QUrl(*entity));
            const std::optional<net::RequestAddress> followed = net::RequestAddress::ofServerLink(
                *link, {root, root, ServerLink::OtherHost::movedOntoInstance}, net::RequestAddress::Use::read);
            if (followed && namesOneEntity(followed->text()))
                return followed;
        }
        const std::optional<QString> key = keyPath(*definition, row);
        if (!key || isWhole(*key))
            return std::nullopt;
        // Built from the configuration and the keys (each value one segment): a key's encoded
        // slash is its own, not a server's link to be read again.
        std::optional<net::RequestAddress> byKey = net::RequestAddress::ofEntity(on, definition, {.entityPath = *key});
        if (!byKey || !ServerLink::sameOrigin(byKey->url(), QUrl(*entity)))
            return std::nullopt;
        return byKey;
    }
    case EntityType::salesForce: {
        const QString host = rowHostOf(on, *definition);
        const Value *attributes = value::find(row, "attributes");
        const QString url = attributes && !attributes->is_null() ? linkText(value::find(*attributes, "url")) : QString();
        // The attribute is a path on the instance's host: joined as text, it must still be one.
        if (url.startsWith(QLatin1Char('/')))
            if (std::optional<net::RequestAddress> own = follow(salesForceLink(host, url), host))
                return own;
        // Else the record's address from its key: the object's address and its Id.
        const QString id = value::textAt(row, "Id").value_or(QString()).trimmed();
        const std::optional<QString> entity = entityAddress(*definition, on);
        if (id.isEmpty() || !entity)
            return std::nullopt;
        return follow(*entity + QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(id)), QString());
    }
    case EntityType::serviceNow: {
        // The table's address on the instance and the row's sys_id as one segment.
        const QString id = value::textAt(row, "sys_id").value_or(QString()).trimmed();
        if (id.isEmpty())
            return std::nullopt;
        return net::RequestAddress::ofEntity(on, definition, {.entityPath = definition->entityPath}, {id});
    }
    default: return std::nullopt;
    }
}

QString recordLink(EntityDefinition *definition, const Value &row, const AppInstance *instance)
{
    if (!definition || !definition->entityType || !row.is_object())
        return {};
    switch (*definition->entityType) {
    case EntityType::oracleCloud:
    case EntityType::oracleCloudSimilar:
    case EntityType::sapHana:
    case EntityType::sapHanaCloud:
    case EntityType::sapHanaCloudSimilar:
    case EntityType::salesForce: {
        const std::optional<net::RequestAddress> address = recordAddressOf(definition, row, instance);
        return address ? address->text() : QString();
    }
    case EntityType::msDynamics:
    case EntityType::msDynamicsBusiness: return net::getLinkForDynamics(*definition, row).value_or(QString());
    case EntityType::serviceNow: {
        const std::optional<QString> key = net::getLinkForServiceNow(*definition, row);
        if (!key)
            return {};
        const QString host = rowHostOf(instance, *definition);
        const QString path = definition->entityPath.value_or(QString());
        if (StringExtension::isNotNull(definition->pathPreFix.value_or(QString())))
            return host + QLatin1Char('/') + *definition->pathPreFix + QLatin1Char('/') + path + QLatin1Char('/') + *key;
        return host + QLatin1Char('/') + path + QLatin1Char('/') + *key;
    }
    default: return {};
    }
}


QString ownErpForm(const QString &server, const QString &page, const QString &key)
{
    QString base = server;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/rest/") + page + QStringLiteral("/form/") +
           QString::fromUtf8(QUrl::toPercentEncoding(key));
}

} // namespace RowAddress
