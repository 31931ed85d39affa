/*
 * Holds the differences between back ends as data, so that callers read a Profile instead of
 * switching on the kind. profileOf describes one kind, using a family helper where several kinds
 * share settings. buildTable runs it over the kinds at compile time, and profile() looks the
 * result up by the kind's numeric value. The table is constant, so reading it needs no set-up call
 * and no locking.
 */
#include "core/foundation/back_end_profile.h"

#include <array>

namespace backend {

namespace {

// The family helpers take a partly filled profile by value and write the shared settings over it.
// A member set here therefore wins over the same member in the argument, and a kind that must
// differ has to change it after the helper returns.
constexpr Profile oracle(Profile p)
{
    p.family = Family::oracle;
    p.takesOrderBy = true;
    p.rowsAt = RowsAt::items;
    p.hasRestData = true;
    return p;
}

// Search dialect, session rule, connector and application are left to the argument, because the
// SAP kinds differ in them.
constexpr Profile sap(Profile p)
{
    p.family = Family::sap;
    p.followsServerPaging = true;
    p.pageSizeParameter = "$top";
    p.offsetParameter = "$skip";
    p.orderByParameter = "$orderby";
    p.takesOrderBy = true;
    p.form = FormRoad::sap;
    p.rowsAt = RowsAt::sapData;
    p.tabRead = TabRead::sapService;
    p.hasRestData = true;
    return p;
}

// Sets the search dialect and the connector as well, so the two Dynamics kinds differ only in path
// prefix, company scope and application.
constexpr Profile dynamics(Profile p)
{
    p.family = Family::dynamics;
    p.followsServerPaging = true;
    p.pageSizeParameter = "$top";
    p.offsetParameter = "$skip";
    p.orderByParameter = "$orderby";
    p.takesOrderBy = true;
    p.search = SearchDialect::odata;
    p.form = FormRoad::dynamics;
    p.rowsAt = RowsAt::value;
    p.tabRead = TabRead::rowsInReply;
    p.connector = Connector::msDynamics;
    p.hasRestData = true;
    return p;
}

// Without a default: a kind added to EntityType and not here is a compile error.
constexpr Profile profileOf(EntityType kind)
{
    switch (kind) {
    case EntityType::oracleCloud:
        // Designated initializers must follow the order in which Profile declares its members; an
        // entry out of order does not compile. Members left out keep Profile's defaults.
        return oracle({.address = AddressShape::oracleResources,
                       .defaultModule = "fscmRestApi",
                       .search = SearchDialect::oracle,
                       .form = FormRoad::oracle,
                       .session = SessionRule::oracleCloudLogin,
                       .application = ApplicationType::Oracle});
    case EntityType::oracleEBS:
        return oracle({.search = SearchDialect::oracle, .form = FormRoad::oracle});
    case EntityType::oracleCloudSimilar:
        return oracle({.pathPrefix = PathPrefix::definitionOrApplication,
                       .search = SearchDialect::oracleSimilar,
                       .form = FormRoad::oracleSimilar,
                       .tabRead = TabRead::oracleSimilar,
                       .session = SessionRule::ownInstanceOnly,
                       .connector = Connector::oracleCloudSimilar,
                       .application = ApplicationType::EBS,
                       .needsStoredApplicationType = true});
    case EntityType::sapHana:
        // Has the family settings alone; the rest stays at the defaults.
        return sap({});
    case EntityType::sapHanaCloudSimilar:
        return sap({.application = ApplicationType::SAP, .needsStoredApplicationType = true});
    case EntityType::sapHanaCloud:
        // The only SAP kind here with its own address shape, search dialect, session rule and
        // connector.
        return sap({.address = AddressShape::sapService,
                    .pathPrefix = PathPrefix::definitionAsIs,
                    .search = SearchDialect::odata,
                    .listRepliesAlwaysJson = true,
                    .listsAtServiceRoot = true,
                    .session = SessionRule::sapCloudLogin,
                    .connector = Connector::sapCloud,
                    .application = ApplicationType::SAP});
    case EntityType::msDynamics:
        return dynamics({.pathPrefix = PathPrefix::dataFolder, .application = ApplicationType::D365});
    case EntityType::msDynamicsBusiness:
        return dynamics({.companyScoped = true, .application = ApplicationType::D365BC});
    case EntityType::serviceNow:
        // No family helper is involved here, so family and the ordering members keep their
        // defaults.
        return {.pageSizeParameter = "sysparm_limit",
                .offsetParameter = "sysparm_offset",
                .pathPrefix = PathPrefix::definitionFolder,
                .ignoresAlternateHost = true,
                .search = SearchDialect::serviceNow,
                .form = FormRoad::serviceNow,
                .rowsAt = RowsAt::result,
                .tabRead = TabRead::rowsInReply,
                .connector = Connector::serviceNow,
                .application = ApplicationType::ServiceNow,
                .hasRestData = true};
    case EntityType::salesForce:
        // The page size is a clause of the query text rather than an address parameter, hence the
        // keyword with its trailing blank. In the select text the plus signs are URL-encoded
        // blanks, and it stops after "from+", where the object name belongs.
        return {.pageSizeParameter = "LIMIT ",
                .offsetParameter = "OFFSET",
                .pageSizeInQueryText = true,
                .childAddressAsIs = true,
                .address = AddressShape::salesForceObjects,
                .selectAllQuery = "SELECT+FIELDS(ALL)+from+",
                .search = SearchDialect::soql,
                .form = FormRoad::salesForceOrQuickBooks,
                .rowsAt = RowsAt::records,
                .tabRead = TabRead::rowsInReply,
                .connector = Connector::salesForce,
                .application = ApplicationType::SalesForce,
                .hasRestData = true};
    case EntityType::quickBooks:
        // QuickBooks counts STARTPOSITION from 1, so skipping no rows means position 1 and
        // skipping 20 means position 21. positionFromOne marks that difference from offsets that
        // start at 0.
        return {.pageSizeParameter = "MAXRESULTS ",
                .offsetParameter = "STARTPOSITION",
                .pageSizeInQueryText = true,
                .positionFromOne = true,
                .address = AddressShape::quickBooksCompany,
                .selectAllQuery = "SELECT+*+from+",
                .search = SearchDialect::quickBooksQuery,
                .form = FormRoad::salesForceOrQuickBooks,
                .rowsAt = RowsAt::queryResponse,
                .tabRead = TabRead::rowsInReply,
                .connector = Connector::quickBooks,
                .application = ApplicationType::QuickBooks,
                .hasRestData = true};
    case EntityType::externalREST:
        // Names only its connector; address, search and form handling stay at the defaults.
        return {.connector = Connector::external};
    case EntityType::local:
        return {.childAddressAsIs = true,
                .address = AddressShape::tableName,
                .search = SearchDialect::localTable,
                .form = FormRoad::local,
                .tabRead = TabRead::localTable,
                .application = ApplicationType::Local,
                .hasRestData = true};
    case EntityType::zanREST:
        return {.search = SearchDialect::ownRest};
    case EntityType::Others:
    // These two share the plain default profile, which is also what a missing kind gets through
    // the optional overload below.
    case EntityType::chart:
        return {};
    case EntityType::scan:
    case EntityType::modulePath:
        return {.menuEntryOnly = true};
    }
    // Reached only for a number that matches no enumerator, which the cast in buildTable could
    // produce if the values had gaps.
    return {};
}

// Relies on modulePath having the highest value. If it is 17, the table has 18 entries, 0 to 17; a
// kind placed after it would get no entry, so the constant must then name the new last kind.
constexpr std::size_t kindCount = static_cast<std::size_t>(EntityType::modulePath) + 1;

constexpr std::array<Profile, kindCount> buildTable()
{
    std::array<Profile, kindCount> table{};
    for (std::size_t i = 0; i < kindCount; ++i)
        table[i] = profileOf(static_cast<EntityType>(i));
    return table;
}

// Being constexpr, the table is ready before any dynamic initialisation, so other static objects
// may read it while they are being built.
constexpr std::array<Profile, kindCount> kTable = buildTable();

} // namespace

// The reference points into the static table and stays valid for the whole run. A value beyond the
// table makes at() throw std::out_of_range instead of reading past the end.
const Profile &profile(EntityType kind) { return kTable.at(static_cast<std::size_t>(kind)); }

// value_or yields a plain EntityType, which selects the overload above rather than this one again.
const Profile &profile(std::optional<EntityType> kind) { return profile(kind.value_or(EntityType::Others)); }

} // namespace backend
