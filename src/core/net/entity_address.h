#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QString>

#include <optional>

class AppInstance;
class EntityDefinition;
class MenuFormField;

// Addresses of entities and records in the dialect of each back-end kind.
namespace net {

// The part between host and entity path: "data/" for Finance and Operations, the definition's
// prefix for ServiceNow, Oracle-similar and SAP Cloud, the installed application's base path
// when there is no definition. Empty otherwise.
[[nodiscard]] QString getPathPreFix(const EntityDefinition *definition, const AppInstance *appInstance = nullptr);

struct FullEntityUrlOptions {
    bool dontUseEntityModule = false;
    std::optional<QString> entityModule;
    std::optional<QString> entityPath;
    std::optional<EntityType> entityType;
};

// The full address of an entity: host (the definition's alternate host, else the instance's),
// then module, kind-specific segments, prefix and path. A local entity answers its table name.
// Absent without a path, and without a host.
[[nodiscard]] std::optional<QString> getFullEntityUrl(const AppInstance *appInstance,
                                                      const EntityDefinition *definition,
                                                      const FullEntityUrlOptions &options = {});

// The address of an entity on the logged-in session of its kind:
//   oracleCloudSimilar: host "/" path
//   sapHanaCloud:       getEntityFullURLForSAP
//   others and none:    Oracle Cloud host "/" module "/resources/" base API "/" path
// No "/" is doubled after a host that ends with one. Absent when the host or base API is missing.
[[nodiscard]] std::optional<QString> getEntityFullURL(const std::optional<QString> &module, const QString &path,
                                                      std::optional<EntityType> type);

// SAP Cloud session host "/" [module "/"] path; the host is used as it is, so a host ending in
// "/" gives "//" there. Absent without a SAP Cloud session host.
[[nodiscard]] std::optional<QString> getEntityFullURLForSAP(const std::optional<QString> &module, const QString &path);

// The entity address; Salesforce and QuickBooks search through their "query" resource.
[[nodiscard]] std::optional<QString> getEntitySearchUrl(const AppInstance *appInstance,
                                                        const EntityDefinition *definition,
                                                        const std::optional<QString> &entityPath = std::nullopt);

// The address that lists an entity's records for a list of values; Salesforce and QuickBooks get
// a query selecting every field of the entity, and none when the entity name is not an
// identifier (a letter, then letters, digits and "_"): it stands bare in the query.
[[nodiscard]] std::optional<QString> getLovSearchUrl(const AppInstance *appInstance,
                                                     const EntityDefinition *definition, const QString &entityName);

// The value of the record's last primary-key field that it holds, as text. Fills the definition's
// key fields when needed. Absent when it holds none.
[[nodiscard]] std::optional<QString> keyValueOf(EntityDefinition &definition, const Value &record);

// The key of a ServiceNow record as one path segment (keySegment): the value of its last
// primary-key field that the record holds. Absent without one, or for a value that names no record
// ("", ".", "..", "../sys_user/1"). Fills the definition's key fields when needed.
[[nodiscard]] std::optional<QString> getLinkForServiceNow(EntityDefinition &definition, const Value &record);

// A key value as it stands in an OData key predicate: bare for a number field holding a plain
// decimal, else a quoted literal with its quotes doubled; percent-encoded.
[[nodiscard]] QString keyLiteral(const MenuFormField &field, const Value &value);

// The key predicate of a record by the definition's key fields (filled from its primary-key fields
// when needed): "(5)" or "('A-1')" for one key, "(order_ID=2,lineNo=1)" for several. Absent when the
// definition names no key, the record lacks a key's value, or a value is refused by keySegment.
[[nodiscard]] std::optional<QString> keyPredicate(EntityDefinition &definition, const Value &record);

// The key path of a Dynamics record. Finance and Operations: entity path and the key predicate,
// "SalesLines(dataAreaId='usmf',LineNumber=3)"; a number field whose value is not a number is
// written as a quoted literal, so it cannot end the predicate. Business Central:
// "companies(<company>)/<entity>(<id>)". Quotes are doubled and values percent-encoded.
[[nodiscard]] std::optional<QString> getLinkForDynamics(EntityDefinition &definition, const Value &record);

} // namespace net
