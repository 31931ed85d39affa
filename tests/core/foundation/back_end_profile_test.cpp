/*
 * Pins down the profile table that tells, for each kind of back end, where requests go and how
 * replies are read. The expected values stand in a table of their own, with one row per kind, and
 * a parameterised test compares each row with the profile of its kind. Further tests walk over all
 * values of EntityType, so a kind added to the enum without a row is noticed, and check rules that
 * link several fields of one profile. A kind that is not set has to share the profile of Others.
 */
#include "core/foundation/back_end_profile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace backend;

namespace {

// One row per kind: the rules that decide where a request goes and how its answer is read.
struct KindRow {
    EntityType kind;
    Family family;
    // Compared as exact text. In "LIMIT " and "MAXRESULTS " the trailing blank counts, because
    // these are keywords inside a query and the number follows them.
    std::string pageSize;
    RowsAt rowsAt;
    AddressShape address;
    SessionRule session;
    Connector connector;
    TabRead tabRead;
    bool hasRestData;
    // Empty means that the profile must name no application, as for sapHana, although the other
    // two SAP kinds name one.
    std::optional<ApplicationType> application;
};

// GoogleTest finds this by argument lookup and names the kind in its messages; otherwise it would
// print the raw bytes of the row.
void PrintTo(const KindRow &row, std::ostream *os) { *os << toValue(row.kind).toStdString(); }

// The values are given by position and must follow the order of the members in KindRow. Similar
// kinds still differ in single columns: oracleEBS and oracleCloudSimilar share family, page size
// and address, but not session, connector or tab read. Connector::oracleCloud also stands in rows
// outside the Oracle family, such as sapHana, local and chart, so the connector cannot be derived
// from the family.
const KindRow kRows[] = {
    {EntityType::oracleCloud, Family::oracle, "limit", RowsAt::items, AddressShape::oracleResources,
     SessionRule::oracleCloudLogin, Connector::oracleCloud, TabRead::byAddress, true, ApplicationType::Oracle},
    {EntityType::oracleEBS, Family::oracle, "limit", RowsAt::items, AddressShape::hostAndPath,
     SessionRule::instanceAuthorisation, Connector::oracleCloud, TabRead::byAddress, true, std::nullopt},
    {EntityType::oracleCloudSimilar, Family::oracle, "limit", RowsAt::items, AddressShape::hostAndPath,
     SessionRule::ownInstanceOnly, Connector::oracleCloudSimilar, TabRead::oracleSimilar, true, ApplicationType::EBS},
    {EntityType::sapHana, Family::sap, "$top", RowsAt::sapData, AddressShape::hostAndPath,
     SessionRule::instanceAuthorisation, Connector::oracleCloud, TabRead::sapService, true, std::nullopt},
    {EntityType::sapHanaCloud, Family::sap, "$top", RowsAt::sapData, AddressShape::sapService,
     SessionRule::sapCloudLogin, Connector::sapCloud, TabRead::sapService, true, ApplicationType::SAP},
    {EntityType::sapHanaCloudSimilar, Family::sap, "$top", RowsAt::sapData, AddressShape::hostAndPath,
     SessionRule::instanceAuthorisation, Connector::oracleCloud, TabRead::sapService, true, ApplicationType::SAP},
    {EntityType::msDynamics, Family::dynamics, "$top", RowsAt::value, AddressShape::hostAndPath,
     SessionRule::instanceAuthorisation, Connector::msDynamics, TabRead::rowsInReply, true, ApplicationType::D365},
    {EntityType::msDynamicsBusiness, Family::dynamics, "$top", RowsAt::value, AddressShape::hostAndPath,
     SessionRule::instanceAuthorisation, Connector::msDynamics, TabRead::rowsInReply, true, ApplicationType::D365BC},
    {EntityType::serviceNow, Family::other, "sysparm_limit", RowsAt::result, AddressShape::hostAndPath,
     SessionRule::instanceAuthorisation, Connector::serviceNow, TabRead::rowsInReply, true, ApplicationType::ServiceNow},
    {EntityType::salesForce, Family::other, "LIMIT ", RowsAt::records, AddressShape::salesForceObjects,
     SessionRule::instanceAuthorisation, Connector::salesForce, TabRead::rowsInReply, true, ApplicationType::SalesForce},
    {EntityType::zanREST, Family::other, "limit", RowsAt::wholeReply, AddressShape::hostAndPath,
     SessionRule::instanceAuthorisation, Connector::oracleCloud, TabRead::byAddress, false, std::nullopt},
    {EntityType::externalREST, Family::other, "limit", RowsAt::wholeReply, AddressShape::hostAndPath,
     SessionRule::instanceAuthorisation, Connector::external, TabRead::byAddress, false, std::nullopt},
    {EntityType::quickBooks, Family::other, "MAXRESULTS ", RowsAt::queryResponse, AddressShape::quickBooksCompany,
     SessionRule::instanceAuthorisation, Connector::quickBooks, TabRead::rowsInReply, true, ApplicationType::QuickBooks},
    {EntityType::local, Family::other, "limit", RowsAt::wholeReply, AddressShape::tableName,
     SessionRule::instanceAuthorisation, Connector::oracleCloud, TabRead::localTable, true, ApplicationType::Local},
    {EntityType::Others, Family::other, "limit", RowsAt::wholeReply, AddressShape::hostAndPath,
     SessionRule::instanceAuthorisation, Connector::oracleCloud, TabRead::byAddress, false, std::nullopt},
    {EntityType::chart, Family::other, "limit", RowsAt::wholeReply, AddressShape::hostAndPath,
     SessionRule::instanceAuthorisation, Connector::oracleCloud, TabRead::byAddress, false, std::nullopt},
    {EntityType::scan, Family::other, "limit", RowsAt::wholeReply, AddressShape::hostAndPath,
     SessionRule::instanceAuthorisation, Connector::oracleCloud, TabRead::byAddress, false, std::nullopt},
    {EntityType::modulePath, Family::other, "limit", RowsAt::wholeReply, AddressShape::hostAndPath,
     SessionRule::instanceAuthorisation, Connector::oracleCloud, TabRead::byAddress, false, std::nullopt},
};

class ProfileByKind : public testing::TestWithParam<KindRow> {};

// Uses EXPECT throughout, so one run reports every field in which a kind deviates.
TEST_P(ProfileByKind, RoutesAndReadsAsItsBackEnd)
{
    const KindRow &row = GetParam();
    const Profile &p = profile(row.kind);
    EXPECT_EQ(p.family, row.family);
    EXPECT_EQ(p.pageSizeParameter, row.pageSize);
    EXPECT_EQ(p.rowsAt, row.rowsAt);
    EXPECT_EQ(p.address, row.address);
    EXPECT_EQ(p.session, row.session);
    EXPECT_EQ(p.connector, row.connector);
    EXPECT_EQ(p.tabRead, row.tabRead);
    EXPECT_EQ(p.hasRestData, row.hasRestData);
    EXPECT_EQ(p.application, row.application);
}

// The text of the kind becomes part of the test name. GoogleTest accepts only letters, digits and
// underscores there and wants each name once, so two rows for one kind would clash.
INSTANTIATE_TEST_SUITE_P(Kinds, ProfileByKind, testing::ValuesIn(kRows),
                         [](const auto &info) { return toValue(info.param.kind).toStdString(); });

TEST(BackEndProfile, EveryKindHasARowAndAProfile)
{
    // A kind missing from the map is created with 0 when it is looked up, so a forgotten row shows
    // as 0 and a doubled one as 2, and both fail against 1.
    std::map<int, int> rowsPerKind;
    for (const KindRow &row : kRows)
        ++rowsPerKind[static_cast<int>(row.kind)];
    for (const EntityType kind : allValues<EntityType>()) {
        EXPECT_EQ(rowsPerKind[static_cast<int>(kind)], 1) << toValue(kind).toStdString();
        // The cast to void drops the result on purpose; only the lookup matters here.
        EXPECT_NO_THROW((void)profile(kind)) << toValue(kind).toStdString();
    }
}

// The road a document of each kind travels through the form service.
TEST(BackEndProfile, FormRoadOfEveryKind)
{
    // Lists only the kinds with a road of their own. The rest, such as zanREST, chart and scan,
    // are expected to take FormRoad::other, and so is a new kind until it is entered here. The
    // road is finer than the family: oracleCloudSimilar belongs to the Oracle family but travels
    // on oracleSimilar.
    const std::map<EntityType, FormRoad> roads{
        {EntityType::oracleCloud, FormRoad::oracle},
        {EntityType::oracleEBS, FormRoad::oracle},
        {EntityType::oracleCloudSimilar, FormRoad::oracleSimilar},
        {EntityType::sapHana, FormRoad::sap},
        {EntityType::sapHanaCloud, FormRoad::sap},
        {EntityType::sapHanaCloudSimilar, FormRoad::sap},
        {EntityType::msDynamics, FormRoad::dynamics},
        {EntityType::msDynamicsBusiness, FormRoad::dynamics},
        {EntityType::serviceNow, FormRoad::serviceNow},
        {EntityType::salesForce, FormRoad::salesForceOrQuickBooks},
        {EntityType::quickBooks, FormRoad::salesForceOrQuickBooks},
        {EntityType::local, FormRoad::local},
    };
    for (const EntityType kind : allValues<EntityType>()) {
        const auto found = roads.find(kind);
        EXPECT_EQ(profile(kind).form, found == roads.end() ? FormRoad::other : found->second) << toValue(kind).toStdString();
    }
    EXPECT_EQ(profile(std::optional<EntityType>()).form, FormRoad::other);
}

TEST(BackEndProfile, NoKindReadsAsOthers)
{
    // Compares addresses, not contents: profile has to return a reference to one lasting object
    // per kind, and an empty optional must lead to the very object of Others.
    EXPECT_EQ(&profile(std::optional<EntityType>()), &profile(EntityType::Others));
    EXPECT_EQ(&profile(std::optional(EntityType::serviceNow)), &profile(EntityType::serviceNow));
}

// Rules that tie fields together: breaking one sends a request to the wrong place or reads the
// wrong session.
TEST(BackEndProfile, FieldsAgreeAcrossKinds)
{
    // Counts the kinds per special session rule. A rule that no kind uses is looked up as 0, so
    // the checks at the end fail for none as well as for two.
    std::map<SessionRule, int> sharedSessionHolders;
    for (const EntityType kind : allValues<EntityType>()) {
        const Profile &p = profile(kind);
        // Added to each message, because the loop goes on after a failure and the kind would
        // otherwise be unknown.
        const std::string name = toValue(kind).toStdString();
        // Paging inside the query text goes with searching through the query resource.
        EXPECT_EQ(p.pageSizeInQueryText, p.selectAllQuery != nullptr) << name;
        // The SAP service address takes the definition's prefix, which names the service.
        if (p.address == AddressShape::sapService)
            EXPECT_EQ(p.pathPrefix, PathPrefix::definitionAsIs) << name;
        // A local table is read as a table, never over the network.
        EXPECT_EQ(p.address == AddressShape::tableName, p.tabRead == TabRead::localTable) << name;
        // Holds in one direction only: a kind that is just a menu entry has no REST data, but a
        // kind without REST data need not be a menu entry.
        if (p.menuEntryOnly)
            EXPECT_FALSE(p.hasRestData) << name;
        // A similar kind falls back on the application it resembles.
        if (p.needsStoredApplicationType)
            EXPECT_TRUE(p.application) << name;
        // Only OData servers answer next links.
        EXPECT_EQ(p.followsServerPaging, p.pageSizeParameter == std::string("$top")) << name;
        // instanceAuthorisation is left out because many kinds share it, from oracleEBS to local;
        // the limit of one kind applies to the other rules.
        if (p.session != SessionRule::instanceAuthorisation)
            ++sharedSessionHolders[p.session];
    }
    // Login maps and session hosts are kept per kind: one kind each.
    EXPECT_EQ(sharedSessionHolders[SessionRule::oracleCloudLogin], 1);
    EXPECT_EQ(sharedSessionHolders[SessionRule::sapCloudLogin], 1);
    EXPECT_EQ(sharedSessionHolders[SessionRule::ownInstanceOnly], 1);
}

} // namespace
