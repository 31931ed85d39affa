#pragma once

#include "core/foundation/enums.h"

#include <optional>

// What each back-end kind does differently, in one table: how it pages and orders, how its
// addresses are shaped, where a reply keeps its rows, which session rule it follows and which
// connector talks to it. Code asks the profile instead of naming kinds, so a new kind is one
// entry (the compiler names a kind without one).

namespace backend {

// The application family; rules shared by all kinds of a family ask this.
enum class Family { oracle, sap, dynamics, other };

// How the address of an entity is put together.
enum class AddressShape {
    hostAndPath,        // host, path prefix and entity path; a module is not part of it
    tableName,          // the entity path is a local table name; no host
    oracleResources,    // host, module, "/resources/", the instance's base API
    salesForceObjects,  // host, module, "/sobjects/"
    quickBooksCompany,  // host, module, "/company/", the company of the OAuth redirect
    sapService,         // host and the definition's prefix, which names the service; no module
};

// What stands between host and entity path when a definition is at hand.
enum class PathPrefix {
    none,
    dataFolder,                // "data/"
    definitionFolder,          // the definition's prefix with a trailing "/", when it has one
    definitionOrApplication,   // the definition's prefix, else the application's base path, else "ebs/"
    definitionAsIs,            // the definition's prefix unchanged
};

// Where a decoded reply keeps its rows.
enum class RowsAt {
    wholeReply,     // the reply is the rows
    items,          // "items"
    sapData,        // "d"/"results", or "d" itself for a single entity; else "value", else "items"
    result,         // "result"
    records,        // "records"
    queryResponse,  // "QueryResponse", under the queried entity's name
    value,          // "value"
};

// How the lines of a child tab are read.
enum class TabRead {
    byAddress,      // a full address read through the Oracle Cloud session
    sapService,     // the SAP record under "d"
    oracleSimilar,  // an object, or the rows under "items"; the child follows its self link
    rowsInReply,    // the rows where the kind keeps them; none opens a new line
    localTable,     // rows of a local table
};

// How a search asks for its page, and so how the reply is read.
enum class SearchDialect {
    none,             // no search of its own: the user is told the kind is not supported
    localTable,       // a query of the local table
    oracle,           // "q=" conditions and "limit"; the reply carries "items" with its paging facts
    oracleSimilar,    // the oracle form after the entity's element values; rows under "items" or the
                      // bare reply, which must be JSON
    odata,            // "$filter" and "$top"; the server's next links are followed up to the page size
    serviceNow,       // "sysparm_query" and "sysparm_limit"; rows under the application's result key
    soql,             // a SELECT through the "query" resource; rows under "records"
    quickBooksQuery,  // a SELECT through the company's "query" resource; rows under "QueryResponse"
    ownRest,          // the search resource of the own REST server, answering in the oracle shape
};

// The road a document of the kind travels: how the form service loads, saves, deletes, prints and
// shares it, and how its record is read.
enum class FormRoad {
    local,                   // the app's own tables
    oracleSimilar,           // a customer's own Oracle-style server: records addressed by their keys
    oracle,                  // Oracle Cloud and E-Business Suite
    dynamics,                // the Dynamics kinds
    serviceNow,              // records addressed by their sys_id
    salesForceOrQuickBooks,  // the query-language kinds
    sap,                     // the SAP kinds
    other,                   // no road of its own (the own and external REST servers, menu entries)
};

// Whose credentials a request carries.
enum class SessionRule {
    instanceAuthorisation,  // the instance's own; the Oracle Cloud login when a caller asks for it
    ownInstanceOnly,        // the instance's own, never another's; session addresses on its own host
    oracleCloudLogin,       // one Basic login map for the session
    sapCloudLogin,          // one login map: API key, else Basic; a CSRF token is fetched for changes
};

// The connector class that talks to the kind.
enum class Connector { oracleCloud, oracleCloudSimilar, sapCloud, serviceNow, salesForce, quickBooks, msDynamics,
                       external };

struct Profile {
    Family family = Family::other;

    // Paging. Kinds that page inside their query text name the parameter with a trailing blank;
    // OData servers ignore options without their "$".
    const char *pageSizeParameter = "limit";
    const char *offsetParameter = "offset";
    const char *orderByParameter = "orderBy";
    bool pageSizeInQueryText = false;  // list addresses carry no page-size parameter
    bool takesOrderBy = false;         // "&<orderByParameter>=<field>" after the page size
    bool childAddressAsIs = false;     // a child tab's address gets no row limit
    bool positionFromOne = false;      // the offset counts rows from 1 and the page size follows it

    // Addresses.
    AddressShape address = AddressShape::hostAndPath;
    PathPrefix pathPrefix = PathPrefix::none;
    bool ignoresAlternateHost = false;       // the definition's alternate host is never used
    const char *defaultModule = nullptr;     // the module of a list address when the definition names none
    const char *selectAllQuery = nullptr;    // searches go through the "query" resource; lists select this
    bool companyScoped = false;              // addresses name the company; records are keyed by id alone

    SearchDialect search = SearchDialect::none;
    FormRoad form = FormRoad::other;

    // Replies.
    RowsAt rowsAt = RowsAt::wholeReply;
    bool followsServerPaging = false;    // collections continue at the server's next link
    TabRead tabRead = TabRead::byAddress;
    bool listRepliesAlwaysJson = false;  // a list reply is decoded whatever its status: errors come as JSON
    bool listsAtServiceRoot = false;     // lists asked for outside a menu path live at the service root

    SessionRule session = SessionRule::instanceAuthorisation;
    Connector connector = Connector::oracleCloud;

    // The application the kind stands for, when one does; a similar kind stands for an application
    // of the customer's own that resembles it, so the installed application's stored type decides.
    std::optional<ApplicationType> application;
    bool needsStoredApplicationType = false;

    bool hasRestData = false;    // forms of the kind hold data read over REST (or from local tables)
    bool menuEntryOnly = false;  // names a menu entry, never an entity
};

[[nodiscard]] const Profile &profile(EntityType kind);
// No kind reads as Others.
[[nodiscard]] const Profile &profile(std::optional<EntityType> kind);

} // namespace backend
