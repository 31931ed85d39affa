#include "core/net/delete_address.h"

#include "core/document/form_header.h"
#include "core/foundation/back_end_profile.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/net/entity_address.h"
#include "core/net/row_address.h"
#include "core/session/host_address.h"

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

// A whole address the server wrote (an SAP record's own link) goes to the instance's own origin:
// a gateway may name itself by a host the instance's credentials never go to. A link into another
// service is refused. Other addresses stay as they are.
QString onInstanceOrRefused(const AppInstance &instance, const EntityDefinition &definition, const QString &address)
{
    if (!RowAddress::isWhole(address))
        return address;
    const std::optional<QString> entity = RowAddress::entityAddress(definition, &instance);
    const std::optional<QString> moved = entity ? RowAddress::onInstance(address, *entity) : std::nullopt;
    if (!moved)
        throw refusal(QStringLiteral("The record's address %1 is not on the instance's service").arg(address));
    return *moved;
}

} // namespace

DeleteAddress deleteAddress(const AppInstance &instance, const FormHeader &document)
{
    if (!document.entityDefinition)
        throw refusal(QStringLiteral("The record has no definition to delete it by"));
    const EntityDefinition &definition = *document.entityDefinition;
    const QString entityPath = document.entityPath.value_or(QString());
    switch (backend::profile(definition.entityType).form) {
    case backend::FormRoad::oracleSimilar:
    case backend::FormRoad::oracle: {
        if (entityPath.startsWith(QLatin1String("http")))
            return {entityPath};
        const std::optional<QString> path = document.entityPath ? document.entityPath : definition.entityPath;
        const std::optional<QString> address = getFullEntityUrl(&instance, &definition, {.entityPath = path});
        if (!address)
            throw refusal(QStringLiteral("The record has no address to delete it at"));
        return {*address};
    }
    case backend::FormRoad::dynamics:
        // A line's document holds its whole address already: it is never put behind the host again.
        if (RowAddress::isWhole(entityPath))
            return {onInstanceOrRefused(instance, definition, entityPath), true};
        return {deleteHostOf(instance) + QLatin1Char('/') + getPathPreFix(&definition, &instance) + entityPath, true};
    case backend::FormRoad::serviceNow: {
        const Value *sysId = document.formData ? value::find(*document.formData, "sys_id") : nullptr;
        const QString id = sysId ? value::toQString(*sysId) : QString();
        // Without its key the address would name the whole table.
        if (id.trimmed().isEmpty())
            throw refusal(QStringLiteral("The record has no sys_id to delete it by"));
        return {deleteHostOf(instance) + QLatin1Char('/') + getPathPreFix(&definition, &instance)
                    + definition.entityPath.value_or(QString()) + QLatin1Char('/') + id,
                true};
    }
    case backend::FormRoad::sap: {
        // A saved record's address is its full one (a save leaves the path to the answer's links).
        const QString own = entityPath.isEmpty() && document.fullEntityPath ? *document.fullEntityPath : entityPath;
        return {onInstanceOrRefused(instance, definition, own)};
    }
    case backend::FormRoad::salesForceOrQuickBooks:
        if (entityPath.isEmpty() && document.fullEntityPath)
            return {*document.fullEntityPath};
        return {entityPath};
    case backend::FormRoad::local:
    case backend::FormRoad::other:
        break;
    }
    throw refusal(QStringLiteral("Records of this kind are not deleted on a back end"));
}

} // namespace net
