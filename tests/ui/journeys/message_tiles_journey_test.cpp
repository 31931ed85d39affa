// A message tile on the dashboard of a back end: its "View Data" opens the records the tile was
// computed from, and a line of them opens as the same record opens from the search of its entity,
// with the entity's stored fields.
#include "journey.h"

#include "core/db/database.h"
#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/metadata/menu_path.h"
#include "core/session/session_state.h"
#include "core/shell/shell_services.h"
#include "core/session/settings_state.h"
#include "support/fake_http_server.h"
#include "ui/dashboard/message_tiles.h"
#include "ui/search/entity_search_screen.h"
#include "ui/search/search_result_screen.h"

#include <QTest>

namespace {

constexpr const char *kOrders = "/sap/opu/odata/sap/API_SALES_ORDER_SRV/A_SalesOrder";

// An SAP gateway of OData V2 that knows two sales orders.
class OrderGateway {
public:
    OrderGateway()
    {
        const QByteArray service = "/sap/opu/odata/sap/API_SALES_ORDER_SRV";
        const auto v2 = [](const Value &body) {
            return FakeResponse::json(QByteArray::fromStdString(body.dump())).withHeader("DataServiceVersion", "2.0");
        };
        for (const QByteArray &path : {service, service + "/"})
            server.route("GET", path, v2(Value{{"d", Value{{"EntitySets", Value::array({"A_SalesOrder"})}}}}));
        const std::string base = server.url().toString(QUrl::StripTrailingSlash).toStdString() + kOrders;
        Value orders = Value::array();
        for (const std::string id : {"1", "2"}) {
            const Value order{{"__metadata", Value{{"uri", base + "('" + id + "')"}}},
                              {"SalesOrder", id},
                              {"SoldToParty", "Acme " + id},
                              {"TotalNetAmount", id + "00.00"}};
            orders.push_back(order);
            server.route("GET", QByteArray(kOrders) + "('" + QByteArray::fromStdString(id) + "')", v2(Value{{"d", order}}));
        }
        server.route("GET", kOrders, v2(Value{{"d", Value{{"results", orders}}}}));
    }

    FakeHttpServer server;
};

class MessageTilesJourney : public Journey {
protected:
    bool signInToGateway(const OrderGateway &gateway)
    {
        return signInToBackEnd({{"type", "sapHanaCloud"}, {"instance_name", "Sales gateway"}, {"instance_code", "S4"},
                                {"rest_type_code", "rest"}, {"sequence", 9}, {"application_code", "Sample"},
                                {"host_name", gateway.server.url().toString(QUrl::StripTrailingSlash).toStdString()}},
                               QStringLiteral("clerk"), QStringLiteral("clerk-secret"));
    }

    // The tile on the dashboard once it has read its records; null when it never shows or loads.
    GenericMessage *loadedTile()
    {
        auto *tile = waitForVisible<GenericMessage>(QStringLiteral("genericMessage_OPEN_ORDERS"));
        return tile && waitFor([&] { return !tile->isLoading(); }) ? tile : nullptr;
    }

    // "View Data" from the tile's menu; true once the form of the records is the top page.
    bool openViewData()
    {
        QWidget *dashboard = topPage();
        return chooseFromMenu(QStringLiteral("messageMenu"), QStringLiteral("View Data"))
            && waitFor([&] { return topPage() != dashboard && topPageName() == QLatin1String("entityFormScreen"); });
    }

    // The entity of the orders as an implementer stores it, with its fields, in a module of the
    // SAP dashboard, and a tile over the orders on that dashboard. With allow_get 0 the entity
    // reads no single order: a form of it shows the records it was given, from the tile or from
    // the search alike; otherwise (NULL) a form reads its order from the gateway.
    static void storeOrdersAndTheirTile(const Value &allowGet = Value(0))
    {
        Database &db = DbConnection::instance().database();
        db.exec("INSERT INTO menu_path (path_url, path_code, label, type, module_name, module_api, allow_get) "
                "VALUES ('sap/opu/odata/sap/API_SALES_ORDER_SRV/A_SalesOrder', 'SALES_ORDERS', 'Sales Orders', "
                "'sapHanaCloud', 'SDO', '', ?1)",
                {allowGet});
        const qint64 path = db.lastInsertRowId();
        const char *field = "INSERT INTO menu_form_field (menu_path_id, name, label, sequence, is_readonly, is_required, "
                            "is_primary_key) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
        db.exec(field, {Value(path), Value("SalesOrder"), Value("Order"), Value(10), Value(1), Value(0), Value(1)});
        db.exec(field, {Value(path), Value("SoldToParty"), Value("Customer"), Value(20), Value(0), Value(1), Value(0)});
        db.exec(field, {Value(path), Value("TotalNetAmount"), Value("Net Amount"), Value(30), Value(0), Value(0), Value(0)});
        db.exec("INSERT INTO module (module_name, module_code, module_type, description) "
                "VALUES ('Sales', 'SDO', 'SCM', 'Sales orders')");
        db.exec("INSERT INTO module_group (group_name, group_code, module_group_type, type) "
                "VALUES ('Sales', 'SAP_SALES', 'SCM', 'sapHanaCloud')");
        db.exec("INSERT INTO module_group_assignment (module_group_id, module_code, group_code) "
                "VALUES (?1, 'SDO', 'SAP_SALES')", {Value(db.lastInsertRowId())});
        db.exec("INSERT INTO message_box (message_name, message_label, message_code, message_type, module_code, "
                "application_code, path_url, path_code, message_data, show_in_dashboard, sequence) "
                "VALUES ('Open orders', 'Orders', 'OPEN_ORDERS', 'TEXT', 'SDO', 'Sample', "
                "'sap/opu/odata/sap/API_SALES_ORDER_SRV/A_SalesOrder', 'SALES_ORDERS', '3+4', 1, 1)");
    }
};

TEST_F(MessageTilesJourney, ALineOfViewDataOpensAsTheRecordOpensFromItsSearch)
{
    OrderGateway gateway;
    storeOrdersAndTheirTile();
    SettingsState::instance().searchResultDisplayType = SearchResultDisplayType::LIST;
    ASSERT_TRUE(signInToGateway(gateway));
    GenericMessage *tile = loadedTile();
    ASSERT_TRUE(tile) << topPageName().toStdString();
    EXPECT_EQ(tile->shownText(), QStringLiteral("7.0")) << "the tile read the orders";
    grab(QStringLiteral("message_tile_orders_1280"));

    // The tile's records: "View Data" in its menu, then the first line opened.
    ASSERT_TRUE(openViewData()) << topPageName().toStdString();
    auto *card = waitForVisible<QWidget>(QStringLiteral("lineCard_0"));
    grab(QStringLiteral("message_tile_view_data_1280"));
    ASSERT_TRUE(card) << shownMessages().join(" / ").toStdString();
    openLineCard(card);
    grab(QStringLiteral("message_tile_view_data_line_1280"));
    const QStringList fromTile = shownFields(card);
    // On a narrow window the line keeps its fields, and the window its width.
    window().resize(390, 844);
    QTest::qWait(300);
    grab(QStringLiteral("message_tile_view_data_line_390"));
    EXPECT_EQ(window().width(), 390);
    EXPECT_TRUE(shownFields(&window()).contains(QStringLiteral("SalesOrder | Order | read-only")))
        << shownFields(&window()).join(" / ").toStdString();
    window().resize(1280, 800);
    QTest::qWait(300);

    // The same order opened from the search of its entity, as the entity's menu opens it.
    const std::vector<MenuPath> stored = LocalDataRepository::searchRecordsAsObjects<MenuPath>(
        Value{{"path_code", "SALES_ORDERS"}}, QStringLiteral("menu_path"));
    ASSERT_EQ(stored.size(), 1u);
    auto menu = std::make_shared<MenuPath>(stored.front());
    ShellServices::navigation()->push(topPage(), {.page = PageNames::entitySearch,
                                                  .instance = SessionState::getAppInstance(EntityType::sapHanaCloud),
                                                  .menuPath = menu,
                                                  .entityDefinition = menu->entityDefinition,
                                                  .data = Value{{"isCloud", true}}});
    auto *searchScreen = waitForVisible<EntitySearchScreen>(QStringLiteral("EntitySearchScreen"));
    ASSERT_TRUE(searchScreen) << topPageName().toStdString();
    SearchResultScreen *result = search(searchScreen);
    ASSERT_TRUE(result) << shownMessages().join(" / ").toStdString();
    ASSERT_TRUE(chooseRowEntry(result, 0, QStringLiteral("View")));
    ASSERT_TRUE(waitForVisible<QWidget>(QStringLiteral("field_SoldToParty"))) << topPageName().toStdString();
    grab(QStringLiteral("message_tile_order_from_search_1280"));
    const QStringList fromSearch = shownFields(&window());
    EXPECT_TRUE(fromSearch.contains(QStringLiteral("SalesOrder | Order | read-only"))) << fromSearch.join(" / ").toStdString();
    EXPECT_EQ(fromTile, fromSearch);
}

// An entity whose single records can be read: "View Data" still shows the tile's own records. It
// read them again at the entity's address, as if the list were one record, and showed "Not a
// valid address" instead of the orders.
TEST_F(MessageTilesJourney, ViewDataShowsTheTilesRecordsWhereTheEntityReadsSingleRecords)
{
    OrderGateway gateway;
    storeOrdersAndTheirTile(Value());
    ASSERT_TRUE(signInToGateway(gateway));
    GenericMessage *tile = loadedTile();
    ASSERT_TRUE(tile) << topPageName().toStdString();
    ASSERT_EQ(tile->shownText(), QStringLiteral("7.0"));
    gateway.server.clearRequests();

    ASSERT_TRUE(openViewData()) << topPageName().toStdString();
    auto *second = waitForVisible<QWidget>(QStringLiteral("lineCard_1"));
    grab(QStringLiteral("message_tile_view_data_readable_1280"));
    ASSERT_TRUE(second) << shownMessages().join(" / ").toStdString();
    EXPECT_TRUE(waitForVisible<QWidget>(QStringLiteral("lineCard_0")));
    EXPECT_TRUE(shownMessages().filter(QStringLiteral("Not a valid address")).isEmpty())
        << shownMessages().join(" / ").toStdString();
    EXPECT_TRUE(gateway.server.requests().empty()) << "the tile's records are shown as they are";
}

// The sample application keeps its products on this device: a message tile a user puts over them
// on its dashboard reads them there. It asked a server for the table's name as an address, and
// the tile said "No data found" over a table full of products.
TEST_F(MessageTilesJourney, ATileOverTheSampleProductsReadsThemOnThisDevice)
{
    Database &db = DbConnection::instance().database();
    db.exec("INSERT INTO message_box (message_name, message_label, message_code, message_type, module_code, "
            "application_code, path_url, path_code, message_data, show_in_dashboard, sequence) "
            "VALUES ('Products', 'On sale', 'SAMPLE_PRODUCTS_TILE', 'TEXT', 'SAMPLE', 'Sample', 'pos_product', "
            "'SAMPLE_PRODUCTS', '3+4', 1, 1)");
    Statement count(db, "SELECT COUNT(*) FROM pos_product");
    ASSERT_TRUE(count.step());
    const int products = int(count.column(0).get<qint64>());
    ASSERT_GE(products, 2) << "the sample application ships its products";
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(openSampleApplicationTab());
    auto *tile = waitForVisible<GenericMessage>(QStringLiteral("genericMessage_SAMPLE_PRODUCTS_TILE"));
    ASSERT_TRUE(tile) << topPageName().toStdString();
    ASSERT_TRUE(waitFor([&] { return !tile->isLoading(); }));
    grab(QStringLiteral("message_tile_sample_products_1280"));
    EXPECT_EQ(tile->shownText(), QStringLiteral("7.0"));

    ASSERT_TRUE(openViewData()) << topPageName().toStdString();
    auto *last = waitForVisible<QWidget>(QStringLiteral("lineCard_%1").arg(products - 1));
    grab(QStringLiteral("message_tile_sample_products_view_data_1280"));
    ASSERT_TRUE(last) << shownMessages().join(" / ").toStdString();
    EXPECT_FALSE(topPage()->findChild<QWidget *>(QStringLiteral("lineCard_%1").arg(products)))
        << "one line per product, no more";
}

} // namespace
