#include "core/net/row_address.h"

#include "core/foundation/back_end_profile.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/net/entity_address.h"
#include "core/net/odata_reply.h"
#include "core/session/host_address.h"

#include <QUrl>

namespace RowAddress {

namespace {

std::optional<QString> rowText(const Value &object, std::string_view key)
{
    const Value *found = value::find(object, key);
    if (!found || !found->is_string())
        return std::nullopt;
    const QString text = value::toQString(*found).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

bool isDynamics(const EntityDefinition &definition)
{
    return backend::profile(definition.entityType).family == backend::Family::dynamics;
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
    QUrl url(link.trimmed());
    if (!entity.isValid() || entity.isRelative() || !url.isValid())
        return std::nullopt;
    // A V4 link is relative to the service root (the reply's context names "$metadata#Set").
    if (url.isRelative())
        url = ODataReply::serviceRoot(entity).resolved(url);
    const std::optional<QUrl> moved = ODataReply::followable(url, entity);
    if (!moved)
        return std::nullopt;
    return moved->toString(QUrl::FullyEncoded);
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
    if (const std::optional<QString> link = serverLink(row))
        return onInstance(*link, *entity);
    const std::optional<QString> key = keyPath(definition, row);
    if (!key)
        return std::nullopt;
    const std::optional<QString> address =
        isWhole(*key) ? key : net::getFullEntityUrl(instance, &definition, {.entityPath = *key});
    if (!address)
        return std::nullopt;
    // Whatever was built stays on the instance.
    return onInstance(*address, *entity);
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

} // namespace RowAddress
