#include "cloud_save_documents.h"

#include "core/record/save_payload.h"
#include "core/shell/global_states.h"

#include "support/value_keys.h"

#include <gtest/gtest.h>


namespace {

std::shared_ptr<FormHeader> purchaseOrder(Value values, FormViewMode mode = FormViewMode::create)
{
    return cloudDocument(cloudDefinition(EntityType::oracleCloud, QStringLiteral("purchaseOrders")), std::move(values), mode);
}

class SavePayloadTest : public testing::Test {
protected:
    SavePayloadTest() { GlobalStates::reset(); }
    ~SavePayloadTest() override { GlobalStates::reset(); }
};

} // namespace

TEST_F(SavePayloadTest, FlatCreateBodyKeepsLoadedOrderTurnsNumbersToTextAndLetsChangesWin)
{
    auto doc = purchaseOrder(Value::parse(R"({"id":7,"links":[{"rel":"self"}],"@odata.etag":"W/\"1\"","status":"OPEN",
                                      "comment":"","qvIsNewElement":true,"name":"NewElement","label":"NewElementLabel",
                                      "qvNewElementId":"991"})"));
    auto withDefault = cloudField(QStringLiteral("currency"));
    withDefault->defaultValue = QStringLiteral("EUR");
    auto notPosted = cloudField(QStringLiteral("internal"));
    notPosted->defaultValue = QStringLiteral("X");
    notPosted->isNotPosted = true;
    doc->formFields->push_back(withDefault);
    doc->formFields->push_back(notPosted);

    const Value body = SavePayload::mergeChangedAndFormData(Value::parse(R"({"status":"CLOSED","buyer":"Ann"})"), *doc,
                                                            QStringLiteral("items"));
    EXPECT_EQ(value::dump(body), R"({"id":"7","status":"CLOSED","qvNewElementId":"991","buyer":"Ann","currency":"EUR"})");
}

TEST_F(SavePayloadTest, LoadedListsNeverOverwriteHeaderValues)
{
    struct Case {
        const char *name;
        const char *formData;
        const char *expected;
    };
    for (const Case &c : {
             // A list of several records is lines: it contributes nothing to the header.
             Case{"lines", R"({"status":"OPEN","items":[{"status":"X","qty":1},{"status":"Y"}],"other":"o"})",
                  R"({"status":"OPEN","other":"o"})"},
             // One record is folded in, but never over a member already there, and the header's
             // own later members still win.
             Case{"one record", R"({"status":"OPEN","items":[{"status":"X","qty":1,"gone":null}],"note":"n"})",
                  R"({"status":"OPEN","qty":"1","note":"n"})"},
             Case{"one record first", R"({"items":[{"status":"X"}],"status":"OPEN","note":"n"})",
                  R"({"status":"OPEN","note":"n"})"},
         }) {
        SCOPED_TRACE(c.name);
        auto doc = purchaseOrder(Value::parse(c.formData));
        EXPECT_EQ(value::dump(SavePayload::mergeChangedAndFormData(Value::object(), *doc, QStringLiteral("items"))),
                  c.expected);
    }
}

TEST_F(SavePayloadTest, NullsAndNestedChangeMapsGoOutAsJson)
{
    auto doc = purchaseOrder(Value::parse(R"({"status":"OPEN","supplier":{"id":3}})"));
    const Value body = SavePayload::mergeChangedAndFormData(
        Value::parse(R"({"note":null,"extra":{"status":"NO","flag":null,"qty":4}})"), *doc, QStringLiteral("items"));
    // A map among the changes never replaces a member; its null stays a JSON null.
    EXPECT_EQ(value::dump(body), R"({"status":"OPEN","id":3,"note":null,"flag":null,"qty":"4"})");
}

TEST_F(SavePayloadTest, ItemListShapeOneMapPerChangedItemUnderTheListKey)
{
    auto doc = purchaseOrder(Value::parse(R"({"items":[{"qty":1,"uom":"EA","links":[]},{"qty":2,"uom":"BX"}]})"));
    auto dflt = cloudField(QStringLiteral("site"));
    dflt->defaultValue = QStringLiteral("S1");
    doc->formFields->push_back(dflt);
    const Value changes = Value::parse(R"({"items":[{"qty":"5"},{}]})");

    EXPECT_EQ(value::dump(SavePayload::mergeChangedAndFormData(changes, *doc, QStringLiteral("items"))),
              R"({"items":[{"qty":"5","uom":"EA","links":[],"site":"S1"},{"qty":2,"uom":"BX","site":"S1"}]})");
    // Oracle-style services read the same items and take them under "objects".
    const Value objects = SavePayload::mergeChangedAndFormData(changes, *doc, QStringLiteral("objects"));
    EXPECT_EQ(keysOf(objects), QStringList{QStringLiteral("objects")});
    // Without a list key the document is one flat record again.
    EXPECT_FALSE(SavePayload::mergeChangedAndFormData(changes, *doc).contains("objects"));
}

TEST_F(SavePayloadTest, TokensAreReplacedWhereTheyStandAndOnlyThere)
{
    Value body = Value::parse(R"({"a":"QV_UNIQUE_ID","b":"QV_UNIQUE_ID","c":"qv_unique_id","d":" QV_UNIQUE_ID",
        "e":"QV_REMOVE_ALL","f":{"g":"QV_UNIQUE_ID"},
        "lines":[{"h":"QV_USER_ID","subs":[{"i":"QV_EBS_USERNAME"}]}, "QV_USER_ID"]})");
    SavePayload::updateQVConstants(body);
    EXPECT_TRUE(body["a"].is_string());
    EXPECT_NE(body["a"], Value("QV_UNIQUE_ID"));
    EXPECT_NE(body["a"], body["b"]);            // a fresh id at each place
    EXPECT_EQ(body["c"], Value("qv_unique_id")); // other letter case is no token
    EXPECT_EQ(body["d"], Value(" QV_UNIQUE_ID"));
    EXPECT_TRUE(body["e"].is_null());             // stands for nothing: sent as JSON null
    EXPECT_EQ(body["f"]["g"], Value("QV_UNIQUE_ID")); // a map that is a member's value is not searched
    EXPECT_EQ(body["lines"][0]["h"], Value("1"));
    EXPECT_EQ(body["lines"][0]["subs"][0]["i"], Value("OPERATIONS"));
    EXPECT_EQ(body["lines"][1], Value("QV_USER_ID"));

    Value changes = Value::parse(R"({"a":"QV_USER_ID","f":{"g":"QV_USER_ID"}})");
    SavePayload::updateTopLevelQVConstants(changes);
    EXPECT_EQ(value::dump(changes), R"({"a":"1","f":{"g":"QV_USER_ID"}})");
}

// A PUT carries the record as the server keeps it: none of what the read added around the values,
// read-only fields as read, and edited texts in the type of the value they replace.
TEST_F(SavePayloadTest, PutSendsNoBookkeepingAndKeepsTheTypesOfTheValues)
{
    auto doc = purchaseOrder(Value::parse(R"json({"@odata.context":"$metadata#Orders/$entity","@odata.etag":"W/\"1\"",
        "ID":7,"total":20.5,"open":true,"status":"OPEN","revision":"r1",
        "__metadata":{"uri":"http://h/Orders(7)","etag":"W/\"1\""},"Lines":{"__deferred":{"uri":"http://h/Orders(7)/Lines"}},
        "dataDefinition":{"status":{"readonly":"true"}}})json"),
                             FormViewMode::update);
    cloudAddField(*doc, QStringLiteral("revision"), QStringLiteral("r1"))->isReadonly = true;
    Value changes = Value::parse(R"({"status":"CLOSED","total":"21.75","open":"false","ID":"7","revision":"typed",
                                      "@odata.etag":"W/\"1\""})");
    SavePayload::updateChangedData(*doc, changes);
    EXPECT_EQ(value::dump(changes),
              R"({"status":"CLOSED","total":21.75,"open":false,"ID":7,"revision":"r1"})");
}

TEST_F(SavePayloadTest, PutCompletesChangesWithFilledLoadedValues)
{
    auto doc = purchaseOrder(Value::parse(R"({"id":7,"status":"OPEN","gone":null,"empty":"","links":[{"rel":"self"}]})"),
                     FormViewMode::update);
    Value changes = Value::parse(R"({"status":"CLOSED"})");
    SavePayload::updateChangedData(*doc, changes);
    EXPECT_EQ(value::dump(changes), R"({"status":"CLOSED","id":7,"links":[{"rel":"self"}]})");
}
