#include "core/net/rest_result.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace net;

namespace {

struct RowsCase {
    const char *name;
    std::optional<EntityType> type;
    const char *reply;
    const char *items; // JSON of the expected "items"
};

void PrintTo(const RowsCase &c, std::ostream *os) { *os << c.name; }

class RowsOfReply : public testing::TestWithParam<RowsCase> {};

TEST_P(RowsOfReply, TakesRowsFromTheKindsPlace)
{
    const RowsCase &c = GetParam();
    const Value reply = Value::parse(c.reply);
    const Value result = getDataFromRestResult(reply, c.type);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result.at("items"), Value::parse(c.items)) << result.dump();
    // Taking the rows out of a reply the caller gives up finds the same rows.
    Value given = reply;
    EXPECT_EQ(getDataFromRestResult(std::move(given), c.type), result);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RowsOfReply,
    testing::Values(
        RowsCase{"oracle_items", EntityType::oracleCloud, R"({"items":[{"a":1}],"count":1})", R"([{"a":1}])"},
        RowsCase{"similar_items", EntityType::oracleCloudSimilar, R"({"items":[{"a":1}]})", R"([{"a":1}])"},
        RowsCase{"ebs_without_items_is_whole_reply", EntityType::oracleEBS, R"({"a":1})", R"([{"a":1}])"},
        RowsCase{"sap_v2_results", EntityType::sapHanaCloud, R"({"d":{"results":[{"a":1},{"a":2}]}})",
                 R"([{"a":1},{"a":2}])"},
        RowsCase{"sap_single_entity_unwrapped", EntityType::sapHana, R"({"d":{"Material":"M1"}})",
                 R"([{"Material":"M1"}])"},
        RowsCase{"sap_v4_value", EntityType::sapHanaCloudSimilar, R"({"value":[{"a":1}]})", R"([{"a":1}])"},
        RowsCase{"sap_items", EntityType::sapHanaCloud, R"({"items":[{"a":1}]})", R"([{"a":1}])"},
        RowsCase{"sap_other", EntityType::sapHanaCloud, R"({"x":1})", R"([{"x":1}])"},
        RowsCase{"servicenow_result", EntityType::serviceNow, R"({"result":[{"sys_id":"1"}]})",
                 R"([{"sys_id":"1"}])"},
        RowsCase{"servicenow_single_result", EntityType::serviceNow, R"({"result":{"sys_id":"1"}})",
                 R"([{"sys_id":"1"}])"},
        RowsCase{"servicenow_without_result", EntityType::serviceNow, R"({"error":"x"})", R"([{"error":"x"}])"},
        RowsCase{"quickbooks_customer_rows", EntityType::quickBooks,
                 R"({"QueryResponse":{"startPosition":1,"Customer":[{"Id":"7"}],"maxResults":1}})",
                 R"([{"Id":"7"}])"},
        RowsCase{"quickbooks_item_rows", EntityType::quickBooks, R"({"QueryResponse":{"Item":[{"Id":"1"}]}})",
                 R"([{"Id":"1"}])"},
        RowsCase{"quickbooks_no_rows", EntityType::quickBooks, R"({"QueryResponse":{}})", "null"},
        RowsCase{"salesforce_records", EntityType::salesForce, R"({"totalSize":1,"records":[{"Id":"x"}]})",
                 R"([{"Id":"x"}])"},
        RowsCase{"dynamics_value", EntityType::msDynamics, R"({"value":[{"a":1}]})", R"([{"a":1}])"},
        RowsCase{"business_central_value", EntityType::msDynamicsBusiness, R"({"value":[]})", "[]"},
        RowsCase{"list_reply", EntityType::zanREST, R"([{"a":1}])", R"([{"a":1}])"},
        RowsCase{"no_kind_map", std::nullopt, R"({"items":[1]})", R"([{"items":[1]}])"},
        RowsCase{"null_items_kept", EntityType::oracleCloud, R"({"items":null})", "null"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RowsOfReply, QuickBooksEntityNameChoosesAmongSeveralLists)
{
    const Value reply = Value::parse(R"({"QueryResponse":{"Item":[{"Id":"1"}],"Customer":[{"Id":"2"}]}})");
    EXPECT_EQ(getDataFromRestResult(reply, EntityType::quickBooks, QStringLiteral("Customer"))["items"],
              Value::parse(R"([{"Id":"2"}])"));
    EXPECT_EQ(getDataFromRestResult(reply, EntityType::quickBooks)["items"], Value::parse(R"([{"Id":"1"}])"));
}

TEST(RowsOfReply, AnswersANewMapAndLeavesTheReplyAlone)
{
    const Value reply = Value::parse(R"({"value":{"a":1}})");
    const Value copy = reply;
    Value result = getDataFromRestResult(reply, EntityType::msDynamics);
    result["items"][0]["a"] = 2;
    EXPECT_EQ(reply, copy);
}

} // namespace
