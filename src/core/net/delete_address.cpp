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

// The delete of a record whose address this instance's configuration builds: absent means the
// instance names no host or the path is not plain.
RequestAddress builtOrRefused(const std::optional<RequestAddress> &address, const AppInstance &instance)
{
    if (!address)
        throw refusal(QStringLiteral("The instance %1 has no plain address to send the delete to; nothing was sent")
                          .arg(instance.instanceCode.value_or(QString())));
    return *address;
}

// Whether an address names one record of the entity: the entity's collection on the instance
// followed by exactly one more segment, its key. The collection itself, the collection with
// parameters of its own (".../purchaseOrders;x=1"), another entity's collection (".../suppliers")
// and a record's child collection (".../purchaseOrders/300/child/lines") name none.
bool namesOneRecordOf(const AppInstance &instance, const EntityDefinition &definition, const RequestAddress &address)
{
    const std::optional<QString> entity = RowAddress::entityAddress(definition, &instance);
    const std::optional<QUrl> collection = entity ? ServerLink::plain(*entity, QUrl()) : std::nullopt;
    if (!collection || !ServerLink::sameOrigin(*collection, address.url()))
        return false;
    const auto bare = QUrl::StripTrailingSlash | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo;
    const QString collectionPath = collection->adjusted(bare).path(QUrl::FullyEncoded);
    const QString path = address.url().adjusted(bare).path(QUrl::FullyEncoded);
    if (!path.startsWith(collectionPath + QLatin1Char('/')))
        return false;
    const QString key = path.mid(collectionPath.size() + 1);
    return !key.isEmpty() && !key.contains(QLatin1Char('/'));
}

// The record's key address: its entity's address on the instance and its key value as one segment.
// Throws when the record holds no key that names it alone.
RequestAddress keyAddressOrRefused(const AppInstance &instance, const FormHeader &document)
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
    return *byKey;
}

// A write whose address lies outside the entity's service is refused naming the record.
std::runtime_error outsideTheService(const FormHeader &document)
{
    return refusal(QStringLiteral("the address of %1 lies outside the instance's service; nothing was sent")
                       .arg(recordNameOf(document.entityDefinition.get(), document.formData.get(),
                                         document.name.value_or(QString()))));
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

RequestAddress inInstanceService(const AppInstance &instance, const FormHeader &document, const QString &address)
{
    const std::optional<RequestAddress> within =
        document.entityDefinition
            ? RowAddress::recordAddress(address, *document.entityDefinition, &instance, RequestAddress::Use::write)
            : std::nullopt;
    if (!within)
        throw outsideTheService(document);
    return *within;
}

bool holdsItsAddress(const FormHeader &document)
{
    if (!document.fullEntityPath)
        return false;
    const QString path = document.entityPath.value_or(QString()).trimmed();
    return path.isEmpty() || path == document.fullEntityPath->text();
}

RequestAddress heldInInstanceService(const AppInstance &instance, const FormHeader &document)
{
    const std::optional<RequestAddress> within =
        document.entityDefinition && document.fullEntityPath
            ? RowAddress::heldForWrite(*document.fullEntityPath, *document.entityDefinition, &instance)
            : std::nullopt;
    if (!within)
        throw outsideTheService(document);
    return *within;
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
        // The record's own link where ServerLink's rule lets it go and it names one record of the
        // entity; else its key address. Never a collection: a DELETE there would name every
        // record of it. A path the record holds of its own ("purchaseOrders/300100") is put on the
        // instance first. An own link inside the service that names a collection is refused: the
        // record is not where its link says, and nothing is sent.
        std::optional<RequestAddress> own;
        if (holdsItsAddress(document)) {
            own = RowAddress::heldForWrite(*document.fullEntityPath, definition, &instance);
        } else {
            std::optional<QString> path;
            if (RowAddress::isWhole(entityPath))
                path = entityPath;
            else if (!entityPath.trimmed().isEmpty())
                path = getFullEntityUrl(&instance, &definition, {.entityPath = entityPath});
            if (path)
                own = RowAddress::recordAddress(*path, definition, &instance, RequestAddress::Use::write);
        }
        if (own) {
            if (!namesOneRecordOf(instance, definition, *own))
                throw refusal(QStringLiteral("The link %1 holds names a collection, not the record; nothing was sent")
                                  .arg(recordNameOf(document.entityDefinition.get(), document.formData.get(),
                                                    document.name.value_or(QString()))));
            return {*own};
        }
        return {keyAddressOrRefused(instance, document)};
    }
    case backend::FormRoad::dynamics:
        if (holdsItsAddress(document))
            return {heldInInstanceService(instance, document), true};
        // A line's document holds its whole address already: it is never put behind the host again.
        if (RowAddress::isWhole(entityPath))
            return {inInstanceService(instance, document, entityPath), true};
        return {builtOrRefused(RequestAddress::ofEntity(&instance, &definition, {.entityPath = entityPath}), instance), true};
    case backend::FormRoad::serviceNow: {
        const Value *sysId = document.formData ? value::find(*document.formData, "sys_id") : nullptr;
        const QString id = sysId && !sysId->is_null() ? value::toQString(*sysId) : QString();
        // Without its key the address would name the whole table; a key that is no single
        // segment ("../sys_user/1") would name another table's record.
        if (!keySegment(id))
            throw refusal(QStringLiteral("The record has no sys_id that names it alone; nothing was sent"));
        return {builtOrRefused(RequestAddress::ofEntity(&instance, &definition, {.entityPath = definition.entityPath}, {id}),
                               instance),
                true};
    }
    case backend::FormRoad::sap: {
        // A saved record's address is its full one (a save leaves the path to the answer's links).
        // A path relative to the service is taken against its root.
        if (holdsItsAddress(document))
            return {heldInInstanceService(instance, document)};
        return {inInstanceService(instance, document, entityPath)};
    }
    case backend::FormRoad::salesForceOrQuickBooks:
        if (holdsItsAddress(document))
            return {heldInInstanceService(instance, document)};
        return {inInstanceService(instance, document, entityPath)};
    case backend::FormRoad::local:
    case backend::FormRoad::other:
        break;
    }
    throw refusal(QStringLiteral("Records of this kind are not deleted on a back end"));
}

} // namespace net
