/*
 * Checks how paging and ordering are added to a path for each kind of entity. One row per kind,
 * and one for no kind at all, fixes the names of the limit and offset parameters and the paths
 * built with them. A last test makes sure that a field name used for ordering cannot break out of
 * its parameter.
 */
#include "core/net/paging_params.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace net;

namespace {

// The three path members are the results for fixed inputs, given beside them; a new row has to be
// worked out for exactly those inputs.
struct PagingCase {
    std::optional<EntityType> type;
    QString limit;
    QString offset;
    QString pathWithLimit;   // of "items"
    QString withQuery;       // of "items?q=a=1"
    QString ordered;         // of "items" ordered by "Name"
};

// The table has no name generator, so GoogleTest only numbers the cases; the printed kind tells
// which row failed.
void PrintTo(const PagingCase &c, std::ostream *os) { *os << toValue(c.type).toStdString(); }

class PagingByKind : public testing::TestWithParam<PagingCase> {};

TEST_P(PagingByKind, ParameterNamesPageSizeAndOrder)
{
    const PagingCase &c = GetParam();
    EXPECT_EQ(getQueryLimit(c.type), c.limit);
    EXPECT_EQ(getQueryOffset(c.type), c.offset);
    EXPECT_EQ(getPathWithQueryLimit(QStringLiteral("items"), c.type), c.pathWithLimit);
    // The path already has a query, so the limit must join with an ampersand instead of a second
    // question mark.
    EXPECT_EQ(getPathWithQueryLimit(QStringLiteral("items?q=a=1"), c.type), c.withQuery);
    EXPECT_EQ(getPathWithLimitAndOrderBy(QStringLiteral("items"), c.type, QStringLiteral("Name")), c.ordered);
    // Without a field to order by, the result must equal the path with the limit alone.
    EXPECT_EQ(getPathWithLimitAndOrderBy(QStringLiteral("items"), c.type, std::nullopt), c.pathWithLimit);
}

// Salesforce and QuickBooks take limit and order inside the query text, so their paths come back
// unchanged, even when a field is given.
const QString same = QStringLiteral("items");

// With a page size of 200, the Oracle kinds turn items into items?limit=200 and then add
// &orderBy=Name; the SAP and Dynamics kinds do the same with $top and $orderby. ServiceNow,
// zanREST, local and the row without a kind get the limit but ignore the field.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PagingByKind,
    testing::Values(
        PagingCase{EntityType::oracleCloud, "limit", "offset", "items?limit=200", "items?q=a=1&limit=200",
                   "items?limit=200&orderBy=Name"},
        PagingCase{EntityType::oracleEBS, "limit", "offset", "items?limit=200", "items?q=a=1&limit=200",
                   "items?limit=200&orderBy=Name"},
        PagingCase{EntityType::oracleCloudSimilar, "limit", "offset", "items?limit=200", "items?q=a=1&limit=200",
                   "items?limit=200&orderBy=Name"},
        PagingCase{EntityType::sapHana, "$top", "$skip", "items?$top=200", "items?q=a=1&$top=200",
                   "items?$top=200&$orderby=Name"},
        PagingCase{EntityType::sapHanaCloud, "$top", "$skip", "items?$top=200", "items?q=a=1&$top=200",
                   "items?$top=200&$orderby=Name"},
        PagingCase{EntityType::sapHanaCloudSimilar, "$top", "$skip", "items?$top=200", "items?q=a=1&$top=200",
                   "items?$top=200&$orderby=Name"},
        PagingCase{EntityType::msDynamics, "$top", "$skip", "items?$top=200", "items?q=a=1&$top=200",
                   "items?$top=200&$orderby=Name"},
        PagingCase{EntityType::msDynamicsBusiness, "$top", "$skip", "items?$top=200", "items?q=a=1&$top=200",
                   "items?$top=200&$orderby=Name"},
        PagingCase{EntityType::serviceNow, "sysparm_limit", "sysparm_offset", "items?sysparm_limit=200",
                   "items?q=a=1&sysparm_limit=200", "items?sysparm_limit=200"},
        PagingCase{EntityType::salesForce, "LIMIT ", "OFFSET", same, "items?q=a=1", same},
        PagingCase{EntityType::quickBooks, "MAXRESULTS ", "STARTPOSITION", same, "items?q=a=1", same},
        PagingCase{EntityType::zanREST, "limit", "offset", "items?limit=200", "items?q=a=1&limit=200",
                   "items?limit=200"},
        PagingCase{EntityType::local, "limit", "offset", "items?limit=200", "items?q=a=1&limit=200",
                   "items?limit=200"},
        PagingCase{std::nullopt, "limit", "offset", "items?limit=200", "items?q=a=1&limit=200", "items?limit=200"}));

TEST(OrderClause, HostileFieldNameStaysOneParameterValue)
{
    // A field name from configuration must not smuggle in a second parameter or cut the address.
    const QString path = getPathWithLimitAndOrderBy(QStringLiteral("purchaseOrders"), EntityType::oracleCloud,
                                                    QStringLiteral("Name&limit=1#x"));
    // The ampersand, equals sign and hash become %26, %3D and %23. A bare hash would start a
    // fragment and cut off what follows.
    EXPECT_EQ(path, QStringLiteral("purchaseOrders?limit=200&orderBy=Name%26limit%3D1%23x"));
}

} // namespace
