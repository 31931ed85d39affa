#include "core/rules/oracle_scm_overrides.h"

#include <gtest/gtest.h>

namespace {

Value cleanedFor(const char *payload, const char *path)
{
    const std::optional<Value> out = OracleScmOverrides().overrideDataMap(Value::parse(payload), QString::fromUtf8(path));
    return out.value_or(Value("none"));
}

} // namespace

TEST(OracleScmOverrides, OnlyTheListedEntityPathsAreCleaned)
{
    EXPECT_FALSE(OracleScmOverrides().overrideDataMap(Value::parse(R"({"PickSlip":1})"), QStringLiteral("inventoryTransactions")));
    EXPECT_FALSE(OracleScmOverrides().overrideDataMap(Value::parse(R"({"PickSlip":1})"), QStringLiteral("picktransactions")));
    EXPECT_EQ(value::dump(cleanedFor(R"({"PickSlip":1,"Qty":2})", "pickTransactions")), R"({"Qty":2})");
}

TEST(OracleScmOverrides, RowRulesOfTheOracleCloudDocuments)
{
    EXPECT_EQ(value::dump(cleanedFor(R"({"SourceSystemCode":"EXT","lines":[{"a":1},{"SourceSystemCode":"OLD"},"x"],"n":1})",
                                  "operationTransactions")),
              R"({"SourceSystemCode":"EXT","lines":[{"a":1,"SourceSystemCode":"EXT"},{"SourceSystemCode":"EXT"},"x"],"n":1})");
    EXPECT_EQ(value::dump(cleanedFor(R"({"errors":[],"shipments":[{"Shipment":"S1","CarrierNumber":"9","CreatedBy":"me"}]})",
                                  "shipmentTransactionRequests")),
              R"({"shipments":[{"Shipment":"S1"}]})");
    EXPECT_EQ(value::dump(cleanedFor(R"({"Org":"M1","countLines":[{"Item":"I1","CountQuantity":3,"Extra":1,"Other":2}]})",
                                  "cycleCountTransactions")),
              R"({"Org":"M1","countLines":[{"Item":"I1","CountQuantity":3}]})");
    // A rule whose member has another shape leaves the payload as it is.
    EXPECT_EQ(value::dump(cleanedFor(R"({"countLines":"none"})", "cycleCountTransactions")), R"({"countLines":"none"})");
}

TEST(OracleScmOverrides, ReportTextGluesWholeDataChangingWordsOnly)
{
    struct Case {
        const char *sql;
        const char *expected;
    };
    for (const Case &c : {Case{"select x from t; delete from t", "select x from t;_delete from t"},
                          Case{"select id, update_date from t", "select id, update_date from t"},
                          Case{"Delete from t", "Delete from t"},
                          Case{"a UPDATE b INSERT c ALTER d", "a_UPDATE b_INSERT c_ALTER d"},
                          Case{"x Insert y\ndelete z", "x Insert y\ndelete z"},
                          Case{"x deleted y", "x deleted y"}}) {
        SCOPED_TRACE(c.sql);
        Value payload = Value::object();
        payload["reportSql"] = c.sql;
        const std::optional<Value> out = OracleScmOverrides().overrideDataMap(payload, QStringLiteral("QvSysReport"));
        ASSERT_TRUE(out);
        EXPECT_EQ((*out)["reportSql"], Value(c.expected));
    }
}

TEST(OracleScmOverrides, InterfaceRowsOfTheEbsLayer)
{
    const Value inventory = cleanedFor(R"({"accountCodeCombination":"01-510-7530-0000","locator":"A.B",
        "transactionTypeId":"35","transactionQuantity":"5","sourceHeaderId":"null","transactionInterfaceId":7})",
                                    "MtlTransactionsInterfaceInvQveo");
    EXPECT_EQ(inventory["dstSegment1"], Value("01"));
    EXPECT_EQ(inventory["dstSegment4"], Value("0000"));
    EXPECT_EQ(inventory["locSegment2"], Value("B"));
    EXPECT_EQ(inventory["transactionQuantity"], Value(-5));
    EXPECT_NE(inventory["sourceHeaderId"], Value("null"));
    EXPECT_FALSE(inventory.contains("sourceLineId"));
    EXPECT_EQ(inventory["transactionInterfaceId"], Value(7));

    for (const char *quantity : {"-5", "0", "2.5"}) {
        Value p = Value::object();
        p["transactionTypeId"] = 32;
        p["transactionQuantity"] = quantity;
        EXPECT_EQ(cleanedFor(value::dump(p).toUtf8().constData(), "MtlTransactionsInterfaceInvQveo")["transactionQuantity"],
                  Value(quantity));
    }
    EXPECT_EQ(cleanedFor(R"({"transactionTypeId":44,"transactionQuantity":"5"})", "MtlTransactionsInterfaceInvQveo")["transactionQuantity"],
              Value("5"));
    EXPECT_EQ(value::dump(cleanedFor(R"({"accountCodeCombination":"01.510-7530"})", "RcvHeadersInterfacePoQveo")),
              R"({"accountCodeCombination":"01.510-7530","dstSegment1":"01","dstSegment2":"510-7530","transactionType":"NEW"})");
    EXPECT_EQ(cleanedFor(R"({"inspectionStatusCode":"REJECTED"})", "RcvTransactionsInterfacePoQveo")["transactionType"],
              Value("REJECT"));
    EXPECT_FALSE(cleanedFor(R"({"inspectionStatusCode":"HELD"})", "RcvTransactionsInterfacePoQveo").contains("transactionType"));

    EXPECT_EQ(value::dump(cleanedFor(R"({"transactionInterfaceId":4})", "MtlSerialNumbersInterfaceInvQveo")), "{}");
    EXPECT_EQ(value::dump(cleanedFor(R"({"transactionInterfaceId":4,"fmSerialNumber":"SN1"})", "MtlSerialNumbersInterfaceInvQveo")),
              R"({"transactionInterfaceId":4,"fmSerialNumber":"SN1","zanDoroParentPrimaryKeyValue":4})");
}

TEST(OracleScmOverrides, SapSerialNumberMovesIntoTheFirstItem)
{
    EXPECT_EQ(value::dump(cleanedFor(R"({"A_SerialNumberMaterialDocument":[{"SerialNumber":"S1"},{"SerialNumber":"S2"}],
        "A_MaterialDocumentItem":[{"Material":"M"},{"Material":"N"}]})", "A_MaterialDocumentHeader")),
              R"({"A_MaterialDocumentItem":[{"Material":"M","to_SerialNumbers":[{"SerialNumber":"S1"}]},{"Material":"N"}]})");
    EXPECT_EQ(value::dump(cleanedFor(R"({"A_SerialNumberMaterialDocument":{"SerialNumber":null},"A_MaterialDocumentItem":[{}]})",
                                  "A_MaterialDocumentHeader")),
              R"({"A_MaterialDocumentItem":[{}]})");
}
