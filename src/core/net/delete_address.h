#pragma once

#include "core/foundation/value.h"
#include "core/net/request_address.h"

#include <QString>

class AppInstance;
class EntityDefinition;
class FormHeader;

namespace net {

// Where a record is deleted on its back end, as the connector takes it. For the kinds whose
// address is put together here (Dynamics, ServiceNow) it is also the record's full address from
// then on.
struct DeleteAddress {
    RequestAddress address;
    bool isBuiltHere = false;
};

// The delete address of `document` on `instance`, in the dialect of the document's kind: an
// Oracle record's own link where ServerLink's rule lets it go and it names one record of the
// entity (its collection and one key segment), else its entity address and key value as one
// segment; an own link naming a collection (the entity's, another's, a child's) is refused. Host,
// prefix and path for Dynamics; host, prefix, table and the sys_id as one segment for ServiceNow;
// the record's own (else its full) path for SAP, Salesforce and QuickBooks, a relative one taken
// against the service root. A whole address already given (a Dynamics line's) is never prefixed
// again. The address the record holds as made (holdsItsAddress) is taken as it is, for a write
// (heldInInstanceService); a path it holds as text goes through the rule (inInstanceService);
// every other is made from the configuration (RequestAddress::ofEntity).
// Throws std::runtime_error with the reason when the instance has no host, the record has no
// address or key (or a key that is empty, ".", ".." or climbs), its address lies outside the
// service or names a collection, or its kind is not deleted on a back end.
[[nodiscard]] DeleteAddress deleteAddress(const AppInstance &instance, const FormHeader &document);

// A record as a message names it: its entity's name (else `fallback`, else the last segment of its
// entity path) and, when `record` holds its keys, their predicate ("A_SalesOrder('1')").
[[nodiscard]] QString recordNameOf(EntityDefinition *definition, const Value *record, const QString &fallback);

// Whether a change of `document` acts at the address it holds (FormHeader::fullEntityPath) as it
// was made: it holds one, and its path is that address's text or it has none of its own (a record
// opened on a row, or saved). Otherwise its path is the address, made through the rule.
[[nodiscard]] bool holdsItsAddress(const FormHeader &document);

// The address `document` holds as a change of it may be sent (RowAddress::heldForWrite: as made,
// without its query, inside the entity's service on `instance`, never one made from a climbing
// link). Throws std::runtime_error naming the record otherwise, so nothing is sent.
[[nodiscard]] RequestAddress heldInInstanceService(const AppInstance &instance, const FormHeader &document);

// `address` as a change of `document` may be sent: inside the entity's service on `instance`
// (RowAddress::recordAddress), without the link's own query. Throws std::runtime_error naming the record when it lies elsewhere, so
// nothing is sent.
[[nodiscard]] RequestAddress inInstanceService(const AppInstance &instance, const FormHeader &document, const QString &address);

} // namespace net
