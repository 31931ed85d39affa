#include "core/net/delete_address.h"

#include "core/document/form_header.h"
#include "core/foundation/back_end_profile.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/net/entity_address.h"
#include "core/net/request_address.h"
#include "core/net/row_address.h"
#include "core/session/host_address.h"

#include <QUrl>

#include <stdexcept>

namespace net {

namespace {

std::runtime_error refusal(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

// The instance's host as every address names it: a port held apart from the host name stays.
QString deleteHostOf(const AppInstance &instance)
{
    const QString host =
        session::getHostDetails(instance.type.value_or(EntityType::Others), &instance).value_or(QString());
    if (host.isEmpty())
        throw refusal(QStringLiteral("The instance %1 has no host to send the delete to")
                          .arg(instance.instanceCode.value_or(QString())));
    return host;
}

// A whole address (the server's link for the record, or one built from it) is sent only inside
// the entity's service on the instance; an OData gateway's internal host name goes to the
// instance's own origin. Other addresses stay as they are.
QString onInstanceOrRefused(const AppInstance &instance, const FormHeader &document, const QString &address)
{
    if (!RowAddress::isWhole(address))
        return address;
    return inInstanceService(instance, document, address);
}

// Whether an address is the entity's own collection on the instance.
bool namesTheCollection(const AppInstance &instance, const EntityDefinition &definition, const RequestAddress &address)
{
    const std::optional<QString> entity = RowAddress::entityAddress(definition, &instance);
    const std::optional<QUrl> collection = entity ? ServerLink::plain(*entity, QUrl()) : std::nullopt;
    if (!collection)
        return false;
    const auto bare = QUrl::StripTrailingSlash | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo;
    return ServerLink::sameOrigin(collection->adjusted(bare), address.url())
           && collection->adjusted(bare).path() == address.url().adjusted(bare).path();
}

// The record's key address: its entity's address on the instance and its key value as one segment.
// Throws when the record holds no key that names it alone.
QString keyAddressOrRefused(const AppInstance &instance, const FormHeader &document)
{
    EntityDefinition &definition = *document.entityDefinition;
    const std::optional<QString> key =
        document.formData ? keyValueOf(definition, *document.formData) : std::nullopt;
    const std::optional<RequestAddress> byKey =
        key ? RequestAddress::ofEntity(&instance, &definition, {.entityPath = definition.entityPath}, {*key}) : std::nullopt;
    if (!byKey)
        throw refusal(QStringLiteral("%1 has no address inside the instance's service and no key to delete it by; "
                                     "nothing was sent")
                          .arg(recordNameOf(&definition, document.formData.get(), document.name.value_or(QString()))));
    return byKey->text();
}

} // namespace

QString recordNameOf(EntityDefinition *definition, const Value *record, const QString &fallback)
{
    QString name = definition && definition->entityName && !definition->entityName->trimmed().isEmpty()
                       ? definition->entityName->trimmed()
                       : fallback.trimmed();
    // Else the entity its path names ("lines" of ".../child/lines").
    if (name.isEmpty() && definition && definition->entityPath)
        name = QUrl(definition->entityPath->trimmed()).path().section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    if (name.isEmpty())
        name = QStringLiteral("record");
    if (definition && record)
        if (const std::optional<QString> key = keyPredicate(*definition, *record))
            name += QUrl::fromPercentEncoding(key->toUtf8());
    return name;
}

QString inInstanceService(const AppInstance &instance, const FormHeader &document, const QString &address)
{
    const std::optional<RequestAddress> within =
        document.entityDefinition
            ? RowAddress::recordAddress(address, *document.entityDefinition, &instance, RequestAddress::Use::write)
            : std::nullopt;
    if (!within)
        throw refusal(QStringLiteral("the address of %1 lies outside the instance's service; nothing was sent")
                          .arg(recordNameOf(document.entityDefinition.get(), document.formData.get(),
                                            document.name.value_or(QString()))));
    return within->text();
}

DeleteAddress deleteAddress(const AppInstance &instance, const FormHeader &document)
{
    if (!document.entityDefinition)
        throw refusal(QStringLiteral("The record has no definition to delete it by"));
    const EntityDefinition &definition = *document.entityDefinition;
    const QString entityPath = document.entityPath.value_or(QString());
    switch (backend::profile(definition.entityType).form) {
    case backend::FormRoad::oracleSimilar:
    case backend::FormRoad::oracle: {
        // The record's own link where ServerLink's rule lets it go; else its key address. Never
        // the entity's address: a DELETE there would name the whole collection. A path the record
        // holds of its own ("purchaseOrders/300100") is put on the instance first.
        std::optional<QString> held;
        if (RowAddress::isWhole(entityPath))
            held = entityPath;
        else if (!entityPath.trimmed().isEmpty())
            held = getFullEntityUrl(&instance, &definition, {.entityPath = entityPath});
        const std::optional<RequestAddress> own =
            held ? RowAddress::recordAddress(*held, definition, &instance, RequestAddress::Use::write) : std::nullopt;
        if (own && !namesTheCollection(instance, definition, *own))
            return {own->text()};
        return {keyAddressOrRefused(instance, document)};
    }
    case backend::FormRoad::dynamics:
        // A line's document holds its whole address already: it is never put behind the host again.
        if (RowAddress::isWhole(entityPath))
            return {onInstanceOrRefused(instance, document, entityPath), true};
        return {deleteHostOf(instance) + QLatin1Char('/') + getPathPreFix(&definition, &instance) + entityPath, true};
    case backend::FormRoad::serviceNow: {
        const Value *sysId = document.formData ? value::find(*document.formData, "sys_id") : nullptr;
        const QString id = sysId && !sysId->is_null() ? value::toQString(*sysId) : QString();
        // Without its key the address would name the whole table; a key that is no single
        // segment ("../sys_user/1") would name another table's record.
        const std::optional<QString> segment = keySegment(id);
        if (!segment)
            throw refusal(QStringLiteral("The record has no sys_id that names it alone; nothing was sent"));
        return {deleteHostOf(instance) + QLatin1Char('/') + getPathPreFix(&definition, &instance)
                    + definition.entityPath.value_or(QString()) + QLatin1Char('/') + *segment,
                true};
    }
    case backend::FormRoad::sap: {
        // A saved record's address is its full one (a save leaves the path to the answer's links).
        const QString own = entityPath.isEmpty() && document.fullEntityPath ? *document.fullEntityPath : entityPath;
        return {onInstanceOrRefused(instance, document, own)};
    }
    case backend::FormRoad::salesForceOrQuickBooks:
        if (entityPath.isEmpty() && document.fullEntityPath)
            return {onInstanceOrRefused(instance, document, *document.fullEntityPath)};
        return {onInstanceOrRefused(instance, document, entityPath)};
    case backend::FormRoad::local:
    case backend::FormRoad::other:
        break;
    }
    throw refusal(QStringLiteral("Records of this kind are not deleted on a back end"));
}

} // namespace net
