#pragma once

#include "core/connectors/rest_response.h"
#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/net/request_address.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AppInstance;
class MenuPath;
class MenuPathQuery;

// The reads the child-tab loader makes of the rest of the system: menu paths and local rows from
// the local database, the active instance of a kind, and GETs through the connectors.
namespace RestCloudGateway {

// The menu paths of a query, as records with their stored entity definitions; empty on a
// failure (logged).
[[nodiscard]] QList<std::shared_ptr<MenuPath>> menuPaths(const MenuPathQuery &query);

// The rows of a local link ("table" or "table?q=col=value;..."), the table and columns checked
// against the schema. Throws DbError for a name the schema does not hold.
[[nodiscard]] Value runLocalQuery(const QString &link);

// A GET through the connector of the instance. Each of these reads an address the configuration
// wrote (a ConfiguredAddress) only where it is a plain address on one of the instance's hosts
// (net::RequestAddress::ofStoredAddress); any other is absent, and the connector sends nothing.
// A server's link comes as the RequestAddress the rule made. Throws for a missing instance and
// for connector failures.
QCoro::Task<std::optional<RestResponse>> get(std::shared_ptr<AppInstance> instance, std::optional<ConfiguredAddress> address);
// The same read at an address a road already made (a tab's, as the document holds it): read as it
// was made, checked by nothing again.
QCoro::Task<std::optional<RestResponse>> get(std::shared_ptr<AppInstance> instance, net::RequestAddress address);

// A GET of a collection through the connector of the instance. For the OData kinds every page
// the server links is read too (a server's page cap never cuts the rows short); a later page
// that fails fails the read. With a row limit no further page is read once that many rows are in.
QCoro::Task<std::optional<RestResponse>> getCollection(std::shared_ptr<AppInstance> instance,
                                                       std::optional<ConfiguredAddress> address,
                                                       std::optional<int> rowLimit = std::nullopt);
// The same read at an address a road already made (a tab's, as the document holds it).
QCoro::Task<std::optional<RestResponse>> getCollection(std::shared_ptr<AppInstance> instance,
                                                       net::RequestAddress address,
                                                       std::optional<int> rowLimit = std::nullopt);

// A GET of a whole set through the connector of the instance, for reads that replace or sum a set
// (the point-of-sale catalogue, a chart's records): every page the server links is read, in
// whichever paging style the reply shows (OData, Salesforce, ServiceNow, offset), within one
// read's budget (ServerPaging::BudgetReached past it). With a row limit no further page is read
// once that many rows are in.
QCoro::Task<std::optional<RestResponse>> getWholeSet(std::shared_ptr<AppInstance> instance, ConfiguredAddress address,
                                                     std::optional<int> rowLimit = std::nullopt);

// A GET of an absolute address the configuration wrote, with the headers of the Oracle Cloud
// session; its credentials go only to a plain address on that session's hosts
// (net::RequestAddress::ofStoredAddress). An address on the session's host that is not plain (a
// climb, a user) throws std::invalid_argument unsent.
QCoro::Task<std::optional<RestResponse>> getWithOracleSession(ConfiguredAddress address);
// The same read at an address a road already made (a tab's, as the document holds it): the
// session's credentials go with it when it lies on the session's own origin.
QCoro::Task<std::optional<RestResponse>> getWithOracleSession(net::RequestAddress address);

} // namespace RestCloudGateway
