#pragma once

#include "core/foundation/value.h"
#include "core/net/request_address.h"
#include "core/net/server_link.h"

#include <QString>

#include <optional>

class AppInstance;
class EntityDefinition;

// The address one row of an OData result (a search row, a line of a tab, a row of a child form)
// names for itself, as it is read, changed or deleted on the instance. Every road that acts on
// one row asks here, so a row is never sent anywhere else.
namespace RowAddress {

// The link the server wrote into the row: V2's "__metadata"."uri", else V4's "@odata.editLink",
// else "@odata.id". Absent when the row carries none (V4 minimal metadata, Dynamics).
[[nodiscard]] std::optional<QString> serverLink(const Value &row);

// A link the server wrote, sent to the instance: a relative link is resolved against the root of
// the service `entityAddress` belongs to; a link on another host name for that same service (a
// gateway behind a dispatcher or proxy names itself by its internal host) is moved onto the
// entity address's scheme, host and port, path and query kept. Absent for a link into anything
// else, which is never sent the instance's credentials.
[[nodiscard]] std::optional<QString> onInstance(const QString &link, const QString &entityAddress);

// A link the server wrote for a record of `definition`, as it may be sent: resolved against `base`
// (the entity's service root when empty) and kept inside the entity's service on `instance` by
// ServerLink's rule; an OData gateway's internal host name is moved onto the instance. Absent for
// a link anywhere else.
[[nodiscard]] std::optional<QString> inService(const QString &link, const QString &base, const EntityDefinition &definition,
                                               const AppInstance *instance);

// Where a link written for a record of `definition` may lead: the entity's service on `instance`
// (a Salesforce instance's whole REST root), links resolved against `base` (the service root when
// empty). Absent when the instance names no host or the definition no path.
[[nodiscard]] std::optional<ServerLink::Scope> scopeOf(const EntityDefinition &definition, const AppInstance *instance,
                                                       const QString &base);

// A link a server wrote for a record of `definition` as the address a request is sent to, where
// ServerLink's rule lets it go inside the entity's service; a write drops the link's own query.
[[nodiscard]] std::optional<net::RequestAddress> recordAddress(const QString &link, const EntityDefinition &definition,
                                                               const AppInstance *instance, net::RequestAddress::Use use);

// A record's or line's own "self" link as its address: kept only inside the entity's service on
// the signed-in instance of its kind (inService); a link anywhere else gives none, and a change is
// then addressed by its entity. A path, a link of a definition-less record, or one met without a
// signed-in instance to hold it against stays as it is (a save still goes only to the instance's
// own hosts).
[[nodiscard]] std::optional<QString> ownSelfLink(const EntityDefinition *definition, const QString &href);

// The address a document holds (its road made it), as a change of a record of `definition` acts at
// it: as made, without its query, only where it lies inside the entity's service on `instance`
// and was not made from a link that climbs. Nothing is made again from its text. Absent otherwise.
[[nodiscard]] std::optional<net::RequestAddress> heldForWrite(const CheckedAddress &held, const EntityDefinition &definition,
                                                              const AppInstance *instance);

// A record's or line's own "self" link as the address a request is sent to: the rule's answer
// inside the entity's service on the signed-in instance of its kind. Absent without a definition
// or such an instance, and for a link the rule refuses.
[[nodiscard]] std::optional<net::RequestAddress> ownSelfAddress(const EntityDefinition *definition, const QString &href);

// Whether an address is whole (scheme and host), not a path to be put behind the instance's host.
[[nodiscard]] bool isWhole(const QString &address);

// The entity's own address on the instance (its collection, or the navigation a tab reads). A whole
// address the definition holds (a tab's link, written by the server) is taken to the instance's
// scheme, host and port: it is only the base a row's link is checked against and its key put on.
[[nodiscard]] std::optional<QString> entityAddress(const EntityDefinition &definition, const AppInstance *instance);

// The row's key path on its entity: "Orders(5)", "Orders('A-1')" for one key field, and
// "OrderLines(order_ID=2,lineNo=1)" for several, each value written as its field's type says (a
// number bare, anything else a quoted literal with quotes doubled), percent-encoded. The Dynamics
// kinds take their own form (net::getLinkForDynamics). Absent when the definition names no key
// field or the row lacks a key's value.
[[nodiscard]] std::optional<QString> keyPath(EntityDefinition &definition, const Value &row);

// The row's own whole address on `instance`: the server's link when it stays inside the entity's
// service (moved onto the instance) and names one record (namesOneEntity), else the key path on
// the entity's address. Absent when the row has neither such a link nor its keys.
[[nodiscard]] std::optional<QString> of(const Value &row, EntityDefinition &definition, const AppInstance *instance);

// Whether an OData address names one entity: its last path segment holds a key ("Orders(5)",
// "Lines(order_ID=2,lineNo=1)"). "Orders(5)/Lines", "Orders" and "Orders/$count" name collections
// or more.
[[nodiscard]] bool namesOneEntity(const QString &address);

// The address of the row's record as a form opens it, for the kinds whose rows name it by a link
// the server wrote (Oracle and Oracle-similar: the row's own "link"/"links"/"href" inside the
// entity's service; SAP: its own link naming one record, else its keys on the entity's address;
// Salesforce: the attribute "url" inside the REST root, else the object's address and "Id";
// ServiceNow: the table's address and the row's sys_id as one segment), made once here by the
// rule (or, for keys, from the configuration). The loader puts it into the
// document (FormHeader::fullEntityPath) and the record's load takes it from there. Absent for the
// other kinds (their load builds the address from the configuration and the row's keys) and when
// the row holds no link the rule takes nor keys.
[[nodiscard]] std::optional<net::RequestAddress> recordAddressOf(EntityDefinition *definition, const Value &row,
                                                                 const AppInstance *instance);

// The address of the row's record a form opens, by the definition's kind (without an instance, on
// the kind's signed-in one): an Oracle row's own "link"/"links"/"href" inside the entity's
// service; an SAP row's whole address on the instance, as `of` finds it; the Salesforce attribute
// "url" on the instance's host inside the entity's service, else the object's address and "Id";
// the Dynamics key link; a ServiceNow row's sys_id after the entity's path. Empty when the kind
// keeps none in its rows (local tables, QuickBooks) or the row holds none.
[[nodiscard]] QString recordLink(EntityDefinition *definition, const Value &row, const AppInstance *instance);

// The own ERP server's form of one record: "<server>/rest/<page>/form/<key>", the key
// percent-encoded so it stays one path segment.
[[nodiscard]] QString ownErpForm(const QString &server, const QString &page, const QString &key);

} // namespace RowAddress
