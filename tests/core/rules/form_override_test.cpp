// The posting overrides against a scripted back end: what they ask for and the lines they build.
#include "core/connectors/rest_service.h"
#include "core/document/form_header.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/rules/form_override_controller.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"
#include "core/shell/global_states.h"

#include "support/await_task.h"
#include "support/fake_http_server.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

// One call of the controller's validate hook, kept so that a test can look at it afterwards. The
// value is optional, so a missing one can be told from an empty one.
struct ValidationCall {
    QString fieldName;
    std::optional<QString> fieldValue;
    QString kind;
    QString value;
};

// The sessions, the settings and the cache of RestService are shared by the whole process. They
// are cleared before and after each test, so that no login or reply of one test reaches the next.
class FormOverrides : public testing::Test {
protected:
    FormOverrides()
    {
        GlobalStates::reset();
        RestService::clearCache();
    }
    ~FormOverrides() override
    {
        RestService::clearCache();
        GlobalStates::reset();
    }

    // Puts a session in place without any login request and points it at the fake server's port.
    // Tests that need no address leave this out. The code is also the key under which the user's
    // details are looked up later.
    void logIn(EntityType kind, const QString &code = QStringLiteral("EBS1"))
    {
        auto instance = std::make_shared<AppInstance>(kind == EntityType::oracleCloud ? 1 : 2, kind, code, code,
                                                      QStringLiteral("http://127.0.0.1"), server.port(),
                                                      AuthorizationType::basic, std::nullopt);
        // Comes back in the Oracle Cloud routes below, as the part after "/resources/". The routes
        // match only as long as both agree.
        instance->baseApi = QStringLiteral("11.13.18.05");
        SessionState::instance().activeSessionsMap[kind] = {QStringLiteral("ann"), QStringLiteral("pw"), instance};
        SessionState::instance().activeSessions.append(instance); // as the login road leaves it
    }

    // A controller for a target entity, its validations recorded instead of checked.
    std::unique_ptr<FormOverrideController> controller(const QString &targetPath, Value rows,
                                                       std::optional<QString> pathCode = std::nullopt,
                                                       EntityType targetKind = EntityType::oracleCloud)
    {
        // The target's path, its path code and its kind together decide which override runs, so
        // each test sets the ones it is about.
        auto definition = std::make_shared<EntityDefinition>(targetPath, std::nullopt, targetKind);
        definition->entityPathCode = std::move(pathCode);
        auto source = std::make_shared<EntityDefinition>(QStringLiteral("source"), std::nullopt, targetKind);
        // Returns as the TransactionType of inventory lines in
        // RowsBecomeTransactionLinesWithTheirRenamesAndChecks.
        source->postUrl = QStringLiteral("Miscellaneous Receipt");
        auto c = std::make_unique<FormOverrideController>(FormHeader::withEntity(targetPath, definition), std::move(rows), source);
        // Replaces the real check with one that records its arguments and ends at once. It holds
        // the fixture's address, so the controller must not outlive the test.
        c->validate = [this](std::shared_ptr<FormHeader>, QString field, std::optional<QString> value, QString kind,
                             QString v) -> QCoro::Task<void> {
            validations.push_back({field, value, kind, v});
            co_return;
        };
        return c;
    }

    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
    // Has a blank between date and time, as the EBS lines carry it. Where today() needs a time,
    // the tests add "T00:00:00" themselves.
    static QString yesterday() { return QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) + " 00:00:00"; }

    FakeHttpServer server;
    std::vector<ValidationCall> validations;
};

TEST_F(FormOverrides, OtherTargetsCopyTheFirstRowWithAPostingDate)
{
    // Two rows are selected but only the first becomes a line. For this kind of back end the keys
    // change to camelCase: PO_HEADER_ID becomes poHeaderId, while quantity already fits.
    auto similar = controller(QStringLiteral("PoReceipts"), Value{{{"PO_HEADER_ID", 17}, {"quantity", 2}}, {{"PO_HEADER_ID", 18}}},
                              std::nullopt, EntityType::oracleCloudSimilar);
    awaitTask(similar->override());
    ASSERT_TRUE(similar->lines);
    ASSERT_EQ(similar->lines->size(), 1u);
    // Comparing the dumped text checks the order of the keys as well, with PostingDate at the end.
    EXPECT_EQ(value::dump(similar->lines->front()),
              QStringLiteral(R"({"poHeaderId":17,"quantity":2,"PostingDate":")") + today() + QStringLiteral(R"(T00:00:00"})"));

    // On an Oracle Cloud target the key keeps its spelling. A PostingDate that is already in the
    // row is replaced, so "old" does not survive.
    auto plain = controller(QString(), Value{{"PO_HEADER_ID", 17}, {"PostingDate", "old"}});
    // A target without any path takes the same road as one whose path has no override of its own.
    plain->formHeader->entityDefinition->entityPath.reset();
    awaitTask(plain->override());
    EXPECT_EQ(plain->lines->front(), (Value{{"PO_HEADER_ID", 17}, {"PostingDate", toStd(today() + "T00:00:00")}}))
        << "a selection of one map is its first row";
}

TEST_F(FormOverrides, MaterialsOfTheSelectedOperationBecomeMaterialIssues)
{
    logIn(EntityType::oracleCloud);
    // Both ids of the selected row go into the address, the number 300 as well as the text "77".
    server.route("GET", "/fscmRestApi/resources/11.13.18.05/workOrders/300/child/WorkOrderOperation/77/child/WorkOrderOperationMaterial",
                 FakeResponse::json(R"({"items":[{"ItemNumber":"A1","Quantity":2,"UOMCode":"Ea","links":[]},)"
                                    R"({"ItemNumber":"A2","Quantity":1},{"ItemNumber":"A3","SupplyLocator":"L1"}]})"));
    auto c = controller(QStringLiteral("materialTransactions"), Value{{{"WorkOrderId", 300}, {"OperationId", "77"}}});
    awaitTask(c->override());
    ASSERT_TRUE(c->lines);
    ASSERT_EQ(c->lines->size(), 3u);
    // ItemNumber, Quantity and UOMCode get their transaction names, a key without a new name such
    // as links stays, and the date and the type are added. Every item of the reply becomes a line,
    // not only the first.
    EXPECT_EQ((*c->lines)[0], (Value{{"InventoryItemNumber", "A1"}, {"TransactionQuantity", 2}, {"TransactionUOMCode", "Ea"},
                                     {"links", Value::array()}, {"TransactionDate", toStd(today())},
                                     {"TransactionTypeCode", "MATERIAL_ISSUE"}}));
    // SupplyLocator is renamed too, though only the third item has it.
    EXPECT_EQ((*c->lines)[2]["Locator"], Value("L1"));
}

TEST_F(FormOverrides, AnUnusableReplyLeavesNoLinesAndAReplyWithoutItemsAnEmptyList)
{
    logIn(EntityType::oracleCloud);
    const QByteArray path = "/fscmRestApi/resources/11.13.18.05/workOrders/1/child/WorkOrderOperation/2/child/WorkOrderOperationResource";
    // The body holds a usable item each time, so the status alone makes the reply unusable. The
    // redirect 302 counts as a failure like the errors do.
    for (const int status : {400, 404, 500, 302}) {
        // Removes the route of the previous round, so that the same path can answer with the next
        // status.
        server.clearRoutes();
        server.route("GET", path, FakeResponse::json(R"({"items":[{"RequiredUsage":4}]})", status));
        auto c = controller(QStringLiteral("resourceTransactions"), Value{{{"WorkOrderId", 1}, {"OperationId", 2}}});
        awaitTask(c->override());
        EXPECT_FALSE(c->lines) << status;
    }
    server.clearRoutes();
    // A good reply without items sets lines to an empty list. Callers can so tell "nothing to
    // post" from "could not be asked", where lines stays unset.
    server.route("GET", path, FakeResponse::json(R"({"count":0})"));
    auto empty = controller(QStringLiteral("resourceTransactions"), Value{{{"WorkOrderId", 1}, {"OperationId", 2}}});
    awaitTask(empty->override());
    ASSERT_TRUE(empty->lines);
    EXPECT_TRUE(empty->lines->empty());

    server.clearRoutes();
    server.route("GET", path, FakeResponse::json(R"({"items":[{"RequiredUsage":4,"Quantity":9}]})"));
    auto resource = controller(QStringLiteral("resourceTransactions"), Value{{{"WorkOrderId", 1}, {"OperationId", 2}}});
    awaitTask(resource->override());
    // For resources the quantity comes from RequiredUsage, and Quantity stays a key of its own.
    // For materials, in the test above, Quantity itself is renamed to TransactionQuantity.
    EXPECT_EQ(resource->lines->front()["TransactionQuantity"], Value(4));
    EXPECT_EQ(resource->lines->front()["Quantity"], Value(9));
    EXPECT_EQ(resource->lines->front()["TransactionTypeCode"], Value("RESOURCE_CHARGE"));
}

TEST_F(FormOverrides, RowValuesInAddressesAreCheckedAndEncoded)
{
    logIn(EntityType::oracleCloud);
    // A work order id has to be a number. The check comes before the request, so the server must
    // have seen nothing.
    auto injected = controller(QStringLiteral("operationTransactions"), Value{{{"WorkOrderId", "1/../../users"}, {"OperationId", 2}}});
    EXPECT_THROW(awaitTask(injected->override()), std::invalid_argument);
    EXPECT_TRUE(server.requests().empty()) << "nothing is asked with an id that is no number";

    // An order key may hold any signs, so it is encoded and not refused: the colon becomes %3A,
    // the slash %2F, the question mark %3F and the equals sign %3D. The whole key stays one
    // segment of the path.
    server.route("GET", "/fscmRestApi/resources/11.13.18.05/salesOrdersForOrderHub/OPS%3A3%2F4%3Fx%3D1/child/lines",
                 FakeResponse::json(R"({"items":[{"ProductNumber":"P1","ScheduleShipDate":"2026-12-01",)"
                                    R"("SourceTransactionNumber":null,"RequestedFulfillmentOrganizationCode":"M1"}]})"));
    auto picks = controller(QStringLiteral("pickWaves"), Value{{{"OrderKey", "OPS:3/4?x=1"}, {"TransactionTypeCode", "ORDER"},
                                                                {"TransactionBusinessCategory", "OTHER"}, {"BuyingPartyName", "Acme"}}});
    awaitTask(picks->override());
    ASSERT_TRUE(picks->lines) << (server.requests().empty() ? "" : server.requests().back().target.toStdString());
    // The one ship date fills both ends of the range, and the null SourceTransactionNumber gives
    // no key at all. The customer comes from BuyingPartyName of the selected row, not from the
    // reply.
    EXPECT_EQ(picks->lines->front(),
              (Value{{"ItemNumber", "P1"}, {"FromScheduledShipDate", "2026-12-01"}, {"ToScheduledShipDate", "2026-12-01"},
                     {"ShipFromOrganizationCode", "M1"}, {"ReleaseStatus", "Unreleased"}, {"OrderType", "Sales order"},
                     {"Customer", "Acme"}}));

    // Without the Oracle Cloud session the address cannot be built: the override fails.
    SessionState::instance().activeSessionsMap.clear();
    // The error type differs from the one for a bad id above: std::invalid_argument is not derived
    // from std::runtime_error, so the two cases can be caught apart.
    auto noSession = controller(QStringLiteral("materialTransactions"), Value{{{"WorkOrderId", 1}, {"OperationId", 2}}});
    EXPECT_THROW(awaitTask(noSession->override()), std::runtime_error);
}

TEST_F(FormOverrides, RowsBecomeTransactionLinesWithTheirRenamesAndChecks)
{
    // There is no login in this test: the overrides below build their lines from the selected rows
    // and the settings alone. The name is a single letter on purpose, while the id is long enough
    // to be written.
    SettingsState::instance().defaultEmployeeName = QStringLiteral("J");
    SettingsState::instance().defaultEmployeeId = QStringLiteral("300100");
    auto counts = controller(QStringLiteral("cycleCountTransactions"),
                             Value{{{"ItemNumber", "A"}, {"CountUOM", "Ea"}}, {{"ItemNumber", "B"}}, {{"ItemNumber", "C"}}});
    awaitTask(counts->override());
    ASSERT_EQ(counts->lines->size(), 3u);
    // Each selected row becomes a line here. The third one has no CountUOM, so that key is missing
    // from its line as well.
    EXPECT_EQ((*counts->lines)[2], (Value{{"Item", "C"}, {"CountDate", toStd(today())}, {"CountedByEmployeeId", "300100"}}))
        << "a one-letter employee name is not written";

    auto shipment = controller(QStringLiteral("shipmentTransactionRequests"), Value{{{"OrganizationCode", "M1"}, {"ShippingMode", "AIR"}}});
    awaitTask(shipment->override());
    // The flag is the text "false", not a boolean; a Value compares the two as different.
    EXPECT_EQ(shipment->lines->front()["AutomaticallyPackFlag"], Value("false"));
    EXPECT_EQ(shipment->lines->front()["ModeOfTransport"], Value("AIR"));

    auto receipt = controller(QStringLiteral("receivingReceiptTransactionRequests"),
                              Value{{{"ItemNumber", "A"}, {"InspectionStatusCode", "NOT INSPECTED"}}});
    awaitTask(receipt->override());
    EXPECT_EQ(receipt->lines->front()["TransactionType"], Value("ACCEPT"));

    // The row names two controls, but only the serial one has a value, so one check is expected.
    // It concerns the item number and carries the text of the control.
    auto inventory = controller(QStringLiteral("inventoryTransactions-transactionLines"),
                                Value{{{"ItemNumber", "SN-1"}, {"SerialGenerationValue", "Predefined serial numbers"},
                                       {"LotControlValue", nullptr}, {"PrimaryUOMValue", "Each"}}});
    awaitTask(inventory->override());
    ASSERT_EQ(validations.size(), 1u) << "a null lot control asks for nothing";
    EXPECT_EQ(validations[0].fieldName, QStringLiteral("ItemNumber"));
    EXPECT_EQ(validations[0].fieldValue, QStringLiteral("SN-1"));
    EXPECT_EQ(validations[0].value, QStringLiteral("Predefined serial numbers"));
    EXPECT_EQ(inventory->lines->front()["TransactionType"], Value("Miscellaneous Receipt"));
    EXPECT_EQ(inventory->lines->front()["TransactionUnitOfMeasure"], Value("Each"));
}

TEST_F(FormOverrides, SapMaterialDocumentTakesOnlyItsKeys)
{
    // The target has the default Oracle Cloud kind, so it is the path that chooses the SAP rules.
    // The empty BaseUnit is passed over and PurchaseOrderQuantityUnit gives the EntryUnit, and
    // Plant has no place in the line.
    auto c = controller(QStringLiteral("A_MaterialDocumentHeader"),
                        Value{{{"Product", "P-1"}, {"BaseUnit", ""}, {"PurchaseOrderQuantityUnit", "PC"}, {"OrderQuantity", 3},
                               {"Plant", "1010"}, {"SerialNumberProfile", "0001"}}});
    awaitTask(c->override());
    EXPECT_EQ(c->lines->front(), (Value{{"Material", "P-1"}, {"EntryUnit", "PC"}, {"QuantityInEntryUnit", 3},
                                        {"SerialNumberProfile", "0001"}, {"PostingDate", toStd(today() + "T00:00:00")}}));
    ASSERT_EQ(validations.size(), 1u);
    EXPECT_EQ(validations[0].kind, QStringLiteral("SerialNumberProfile"));

    // An empty profile is still copied into the line but asks for no check. The recorded calls add
    // up over the whole test, so the count stays at the 1 from before.
    auto none = controller(QStringLiteral("A_MaterialDocumentHeader"), Value{{{"SerialNumberProfile", ""}, {"Plant", "1"}}});
    awaitTask(none->override());
    EXPECT_EQ(validations.size(), 1u);
    EXPECT_EQ(none->lines->front(), (Value{{"SerialNumberProfile", ""}, {"PostingDate", toStd(today() + "T00:00:00")}}));
}

TEST_F(FormOverrides, EbsComponentIssuesCarryTheSignedInUserOrTheFixedIdentity)
{
    logIn(EntityType::oracleCloudSimilar);
    server.route("GET", "/WipEntitiesWipQveo/7/WipRequirementOperationsWipQveo",
                 FakeResponse::json(R"({"items":[{"operationSeqNumber":10,"segment1":"C1","requiredQuantity":5,"quantityIssued":2,)"
                                    R"("UOMCode":"EA","UnitOfMeasure":"Each"},{"operationSeqNumber":20,"segment1":"C2","requiredQuantity":3}]})"));
    // The path code picks the component override, since the target's path alone does not say what
    // is to be issued.
    auto c = controller(QStringLiteral("MtlTransactionsInterfaceInvQveo"), Value{{{"WIP_ENTITY_ID", 7}}},
                        QStringLiteral("EbsWipComponentTransactions"), EntityType::oracleCloudSimilar);
    awaitTask(c->override());
    ASSERT_TRUE(c->lines);
    ASSERT_EQ(c->lines->size(), 2u);
    const Value &first = (*c->lines)[0];
    EXPECT_EQ(first["wipEntityId"], Value(7));
    // What is still to be issued: 5 required less 2 issued gives 3. The second component has no
    // issued quantity, which counts as 0, so its 3 stay 3.
    EXPECT_EQ(first["transactionQuantity"], Value(3));
    EXPECT_EQ((*c->lines)[1]["transactionQuantity"], Value(3));
    // The code of the unit is dropped, and the unit's name goes on under TransactionUnitOfMeasure.
    EXPECT_FALSE(first.contains("UOMCode"));
    EXPECT_EQ(first["TransactionUnitOfMeasure"], Value("Each"));
    // Made of the operation number and the item's segment, joined by a colon.
    EXPECT_EQ(first["zanRowHeader"], Value("10:C1"));
    EXPECT_EQ(first["transactionDate"], Value(toStd(yesterday())));
    EXPECT_EQ(first["createdBy"], Value("1")) << "no user details: the fixed identity";
    // Only the ending is compared: the id closes with the number of the line, counted from 1,
    // which keeps the lines of one posting apart.
    EXPECT_TRUE(value::toQString(first["transactionInterfaceId"]).endsWith(QLatin1Char('1')));
    EXPECT_TRUE(value::toQString((*c->lines)[1]["transactionInterfaceId"]).endsWith(QLatin1Char('2')));

    // The details are found by the code of the signed-in instance, "EBS1" from logIn. USER_ID is a
    // number here and reaches the line as text.
    SessionState::instance().userDetailsFormServer[QStringLiteral("EBS1")] = Value{{"USER_ID", 1318}, {"USER_NAME", "PAT"}};
    auto known = controller(QStringLiteral("MtlTransactionsInterfaceInvQveo"), Value{{{"WIP_ENTITY_ID", 7}}},
                            QStringLiteral("EbsWipComponentTransactions"), EntityType::oracleCloudSimilar);
    awaitTask(known->override());
    EXPECT_EQ(known->lines->front()["createdBy"], Value("1318"));
    // Moves take the user's name where the component lines above showed the id. They are built
    // from the selected row, so no further route is needed.
    auto move = controller(QStringLiteral("WipMoveTxnInterfaceWipQveo"), Value{{{"WIP_ENTITY_ID", 7}}});
    awaitTask(move->override());
    EXPECT_EQ(move->lines->front()["lastUpdatedByName"], Value("PAT"));
    EXPECT_EQ(move->lines->front()["processPhase"], Value(1));
}

TEST_F(FormOverrides, EbsResourceCostsRenameTheirColumnsAndStampTheUserAndProcessState)
{
    logIn(EntityType::oracleCloudSimilar);
    // The id stands inside the query as a quoted condition closed by a semicolon, and the route
    // has to match it sign by sign.
    const QByteArray path = "/output/report/static/code/WipOperationsWithResourceDetails/?q=WIP_ENTITY_ID='7';";
    server.route("GET", path,
                 FakeResponse::json(R"({"items":[{"OPERATION_SEQ_NUMBER":10,"RESOURCE_TRANSACTION_QTY":4,"UOM_CODE":"HR",)"
                                    R"("TRANSACTION_UOM":"X","INVENTORY_ITEM":"C1"}]})"));
    // Without user details the name OPERATIONS fills all four user columns, ids and names alike.
    auto c = controller(QStringLiteral("WipCostTxnInterfaceWipQveo"), Value{{{"WIP_ENTITY_ID", 7}}}, std::nullopt,
                        EntityType::oracleCloudSimilar);
    awaitTask(c->override());
    ASSERT_TRUE(c->lines);
    ASSERT_EQ(c->lines->size(), 1u);
    // Taken once, as the transaction, update and creation dates of a line must be the same.
    const std::string date = toStd(yesterday());
    // Whole-line equality: the keys must also keep their order.
    EXPECT_EQ(c->lines->front(),
              (Value{{"wipEntityId", 7}, {"operationSeqNum", 10}, {"transactionQuantity", 4}, {"transactionUom", "HR"},
                     {"inventoryItem", "C1"}, {"transactionDate", date}, {"lastUpdateDate", date}, {"creationDate", date},
                     {"lastUpdatedBy", "OPERATIONS"}, {"createdBy", "OPERATIONS"}, {"createdByName", "OPERATIONS"},
                     {"lastUpdatedByName", "OPERATIONS"}, {"processPhase", 1}, {"processStatus", 1}, {"transactionType", 1},
                     {"primaryQuantity", 4}, {"primaryUnitOfMeasure", "HR"}, {"zanRowHeader", "10:C1"}}));

    server.clearRoutes();
    // The body is a proper empty list, so only the status tells this failure from a reply without
    // rows.
    server.route("GET", path, FakeResponse::json(R"({"items":[]})", 500));
    auto failed = controller(QStringLiteral("WipCostTxnInterfaceWipQveo"), Value{{{"WIP_ENTITY_ID", 7}}}, std::nullopt,
                             EntityType::oracleCloudSimilar);
    awaitTask(failed->override());
    EXPECT_FALSE(failed->lines);
}

TEST_F(FormOverrides, EbsReceivingAsksForANewTransactionIdPerLine)
{
    logIn(EntityType::oracleCloudSimilar);
    // Only the address is asked for, so no route is needed. With a PO_LINE_ID in the row both ids
    // become conditions, each closed by its own semicolon.
    const auto c = controller(QStringLiteral("RcvTransactionsInterfacePoQveo"),
                              Value{{{"PO_HEADER_ID", 17}, {"PO_LINE_ID", 42}}}, QStringLiteral("RcvTransactionsInterfacePoDelivery"),
                              EntityType::oracleCloudSimilar);
    EXPECT_TRUE(c->getChildEntityUrlForEbsPurchasing(EbsPurchasingFetchPathType::PENDING_DELIVERY)
                    ->endsWith(QStringLiteral("/?q=po_header_id='17';po_line_id='42';")));

    server.route("GET", "/output/report/code/RCV_HEADERS_INTERFACE_S", FakeResponse::json(R"({"items":[{"HEADER_INTERFACE_ID":5}]})"));
    server.route("GET", "/output/report/code/RCV_INTERFACE_GROUPS_S", FakeResponse::json(R"({"items":[{"GROUP_ID":6}]})"));
    // Every request gets the next reply of the sequence. Had the controller asked only once, or
    // had a cache answered, the lines would share the id 101.
    server.routeSequence("GET", "/output/report/code/RCV_TRANSACTIONS_INTERFACE_S",
                         {FakeResponse::json(R"({"items":[{"INTERFACE_TRANSACTION_ID":101}]})"),
                          FakeResponse::json(R"({"items":[{"INTERFACE_TRANSACTION_ID":102}]})"),
                          FakeResponse::json(R"({"items":[{"INTERFACE_TRANSACTION_ID":103}]})")});
    // This row has no PO_LINE_ID, so the header id is the only condition. The three pending lines
    // cover a text "NULL", a zero and an empty text.
    server.route("GET", "/output/report/codeWithQuery/PENDING_RECEIVING/?q=po_header_id='17';",
                 FakeResponse::json(R"({"items":[{"LINE_NUM":1,"NOTE":"NULL"},{"LINE_NUM":2,"QTY":0},{"LINE_NUM":3,"NOTE":""}]})"));
    auto receipt = controller(QStringLiteral("RcvTransactionsInterfacePoQveo"), Value{{{"PO_HEADER_ID", 17}}}, std::nullopt,
                              EntityType::oracleCloudSimilar);
    awaitTask(receipt->override());
    ASSERT_TRUE(receipt->lines);
    ASSERT_EQ(receipt->lines->size(), 3u);
    // One request for each pending line. The header id, in contrast, is the same on the lines.
    EXPECT_EQ(server.requestsTo("/output/report/code/RCV_TRANSACTIONS_INTERFACE_S").size(), 3u);
    EXPECT_EQ((*receipt->lines)[0]["interfaceTransactionId"], Value(101));
    EXPECT_EQ((*receipt->lines)[2]["interfaceTransactionId"], Value(103));
    EXPECT_EQ((*receipt->lines)[0]["headerInterfaceId"], Value(5));
    // The text "NULL" counts as no value and its key is left out, while a quantity of 0 on the
    // second line is a real value and stays.
    EXPECT_FALSE((*receipt->lines)[0].contains("NOTE"));
    EXPECT_EQ((*receipt->lines)[1]["QTY"], Value(0));

    // Now for the header target: no group id comes back and nothing is pending, but each request
    // is answered well.
    server.clearRoutes();
    server.route("GET", "/output/report/code/RCV_HEADERS_INTERFACE_S", FakeResponse::json(R"({"items":[{"HEADER_INTERFACE_ID":5}]})"));
    server.route("GET", "/output/report/code/RCV_INTERFACE_GROUPS_S", FakeResponse::json(R"({"items":[]})"));
    server.route("GET", "/output/report/codeWithQuery/PENDING_RECEIVING/?q=po_header_id='17';", FakeResponse::json(R"({"items":[]})"));
    auto nothingPending = controller(QStringLiteral("RcvHeadersInterfacePoQveo"), Value{{{"PO_HEADER_ID", 17}}}, std::nullopt,
                                     EntityType::oracleCloudSimilar);
    awaitTask(nothingPending->override());
    ASSERT_TRUE(nothingPending->lines);
    // The result is one empty line, neither an unset list nor an empty one.
    EXPECT_EQ(*nothingPending->lines, (std::vector<Value>{Value::object()}));
}

} // namespace
