// A user tries to delete a line of a back-end record in the running app: signed in to an SAP
// S/4HANA Cloud instance, the order searched and opened, its items shown through the record's link,
// the line's "Delete" chosen and confirmed in the app's dialog. That connector deletes nothing: the
// dialog says the delete failed, no DELETE reaches the server, and both lines stay shown.
#include "journey.h"

#include "core/db/db_connection.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/session/session_state.h"
#include "core/shell/shell_services.h"
#include "support/fake_http_server.h"
#include "ui/form/line_views.h"
#include "ui/kit/dialog_overlay.h"
#include "ui/search/entity_search_screen.h"
#include "ui/search/search_result_screen.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// Begins with a slash, so it can be appended to a host without one. The gateway's routes and the
// test's entity path are both built from it, the latter with the first slash cut off by mid(1).
constexpr const char *kService = "/sap/opu/odata/sap/API_SALES_ORDER_SRV";

// An SAP gateway of OData V2 that knows one order and its two items.
class SalesOrderGateway {
public:
    // Sets up the routes before the test signs in. The links inside the answers are absolute and
    // start with the server's own address, which is known only at run time, so the bodies are
    // built here and not kept as constants.
    SalesOrderGateway()
    {
        const QByteArray root = kService;
        const std::string base = server.url().toString(QUrl::StripTrailingSlash).toStdString() + kService;
        // Turns a body into a JSON answer with the header that marks it as OData V2. The callers
        // supply the "d" envelope of that version themselves.
        const auto v2 = [](const Value &body) {
            return FakeResponse::json(QByteArray::fromStdString(body.dump())).withHeader("DataServiceVersion", "2.0");
        };
        // The service document: it tells the version and hands out the token writes need.
        for (const QByteArray &path : {root, root + "/"})
            server.route("GET", path, v2(Value{{"d", Value{{"EntitySets", Value::array({"A_SalesOrder"})}}}})
                                          .withHeader("x-csrf-token", "token-1"));
        // The items are not part of the order: to_Item holds only a deferred link, so the app has
        // to fetch them from that address, which has its own route below.
        const Value order{{"__metadata", Value{{"uri", base + "/A_SalesOrder('1')"}, {"etag", "W/\"o1\""}}},
                          {"SalesOrder", "1"},
                          {"SoldToParty", "Acme"},
                          {"to_Item", Value{{"__deferred", Value{{"uri", base + "/A_SalesOrder('1')/to_Item"}}}}}};
        // A collection is answered as a list under d.results, a single record directly under d;
        // the same order serves for both.
        server.route("GET", root + "/A_SalesOrder", v2(Value{{"d", Value{{"results", Value::array({order})}}}}));
        server.route("GET", root + "/A_SalesOrder('1')", v2(Value{{"d", order}}));
        Value items = Value::array();
        // For "20" the key becomes A_SalesOrderItem(SalesOrder='1',SalesOrderItem='20'), the etag
        // W/"item20" and the material M-20.
        for (const std::string line : {"10", "20"}) {
            const std::string key = "A_SalesOrderItem(SalesOrder='1',SalesOrderItem='" + line + "')";
            items.push_back(Value{{"__metadata", Value{{"uri", base + "/" + key}, {"etag", "W/\"item" + line + "\""}}},
                                  {"SalesOrderItem", line},
                                  {"SalesOrder", "1"},
                                  {"Material", "M-" + line}});
        }
        server.route("GET", root + "/A_SalesOrder('1')/to_Item", v2(Value{{"d", Value{{"results", items}}}}));
        // The server would accept this delete with a 204. So the failure the dialog reports cannot
        // come from the server, and a request that was sent would be among the recorded ones.
        server.route("DELETE", root + "/A_SalesOrderItem(SalesOrder='1',SalesOrderItem='20')", FakeResponse::text({}, 204));
    }

    // Members are built before the constructor's body runs, so the address is available there. The
    // test reads the recorded requests through it.
    FakeHttpServer server;
};

using BackEndDelete = Journey;

TEST_F(BackEndDelete, AnS4HanaCloudLineIsNotDeletedAndNothingIsSent)
{
    SalesOrderGateway gateway;
    FakeHttpServer &server = gateway.server;
    // The instance's host is the fake server, without a slash at its end because the service path
    // brings its own.
    ASSERT_TRUE(signInToBackEnd({{"type", "sapHanaCloud"}, {"instance_name", "Sales gateway"}, {"instance_code", "S4"},
                                 {"rest_type_code", "rest"}, {"sequence", 9}, {"application_code", "Sample"},
                                 {"host_name", server.url().toString(QUrl::StripTrailingSlash).toStdString()}},
                                QStringLiteral("clerk"), QStringLiteral("clerk-secret")));

    // SAP definitions carry the service's path in their entity path.
    auto definition = std::make_shared<EntityDefinition>(QString::fromLatin1(kService).mid(1) + QStringLiteral("/A_SalesOrder"),
                                                         std::nullopt, EntityType::sapHanaCloud);
    definition->entityName = QStringLiteral("Sales Orders");
    auto menu = std::make_shared<MenuPath>();
    menu->pathUrl = QStringLiteral("A_SalesOrder");
    // Deleting is allowed in the menu path so that the entry is enabled; the refusal then has to
    // come from the connector and not from the menu.
    menu->allowDelete = 1;
    menu->allowGet = 1;
    // The instance is taken from the session, so this has to come after the sign-in.
    ShellServices::navigation()->push(topPage(), {.page = PageNames::entitySearch,
                                                  .instance = SessionState::getAppInstance(EntityType::sapHanaCloud),
                                                  .menuPath = menu,
                                                  .entityDefinition = definition,
                                                  .data = Value{{"isCloud", true}}});
    auto *searchScreen = waitForVisible<EntitySearchScreen>(QStringLiteral("EntitySearchScreen"));
    ASSERT_TRUE(searchScreen) << topPageName().toStdString();
    SearchResultScreen *result = search(searchScreen);
    ASSERT_TRUE(result) << shownMessages().join(" / ").toStdString();
    grab(QStringLiteral("back_end_delete_0_result"));
    ASSERT_TRUE(chooseRowEntry(result, 0, QStringLiteral("View")));
    auto *itemsButton = waitForVisible<QPushButton>(QStringLiteral("linkButton"));
    ASSERT_TRUE(itemsButton) << topPageName().toStdString() << " " << shownMessages().join(" / ").toStdString();
    QTest::mouseClick(itemsButton, Qt::LeftButton);

    // Each item shows under the link with its own menu; the second one is deleted.
    QList<ActionMenuButton *> menus;
    (void)waitFor([&] {
        // The list is emptied on each poll, or the same buttons would be gathered twice. The
        // wait's own result is dropped because the size is asserted below, after the screenshot
        // that shows what was there.
        menus.clear();
        for (ActionMenuButton *menu : window().findChildren<ActionMenuButton *>(QStringLiteral("childLineActionMenu")))
            if (menu->isVisible())
                menus.append(menu);
        return menus.size() == 2;
    });
    grab(QStringLiteral("back_end_delete_1_items"));
    ASSERT_EQ(menus.size(), 2) << shownMessages().join(" / ").toStdString();
    QAction *remove = nullptr;
    // The entry is found by its text. If there is none, remove stays null and the assert below
    // stops before it is used.
    for (QAction *entry : menus[1]->menu()->actions())
        if (entry->text() == QLatin1String("Delete"))
            remove = entry;
    ASSERT_TRUE(remove && remove->isEnabled()) << "the menu path allows deleting";
    // Signing in, searching and opening the order have sent requests of their own. They are
    // dropped here, just before the delete, so that the two checks for an empty list below speak
    // of the delete alone.
    server.clearRequests();
    remove->trigger();

    auto *question = waitForVisible<QWidget>(QStringLiteral("deleteDialog"));
    ASSERT_TRUE(question) << shownMessages().join(" / ").toStdString();
    grab(QStringLiteral("back_end_delete_2_question"));
    EXPECT_TRUE(server.requests().empty()) << "nothing is sent before the user confirms";
    ASSERT_TRUE(click(QStringLiteral("deleteYes")));
    // The label may be there before its text is, so the wait asks for both.
    ASSERT_TRUE(waitFor([&] {
        auto *answer = visible<QLabel>(QStringLiteral("deleteAnswer"));
        return answer && !answer->text().isEmpty();
    }));
    grab(QStringLiteral("back_end_delete_3_answer"));
    // Checked only once the answer is shown: before that, an empty list could merely mean that the
    // request had not gone out yet.
    EXPECT_TRUE(server.requests().empty()) << "nothing is sent: the connector offers no delete";
    EXPECT_EQ(visible<QLabel>(QStringLiteral("deleteAnswer"))->text(), QStringLiteral("Delete failed: Not implemented: delete"))
        << "refused before anything was sent: no message is put in the server's mouth";

    // A tap beside the dialog closes it; both lines are still shown under the link.
    auto *overlay = window().findChild<DialogOverlay *>();
    ASSERT_TRUE(overlay);
    // The point lies five pixels from the overlay's left and bottom edges: for one 800 high it is
    // (5, 795), away from the dialog.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, overlay->height() - 5));
    ASSERT_TRUE(waitFor([&] { return !visible<QWidget>(QStringLiteral("deleteDialog")); }));
    // Reads the visible rows anew at each call, so the wait below sees the current screen and the
    // failure message shows its last state.
    const auto shownLines = [&] {
        QStringList labels;
        for (QLabel *label : window().findChildren<QLabel *>(QStringLiteral("childRowLabel")))
            if (label->isVisible())
                labels << label->text();
        return labels;
    };
    EXPECT_TRUE(waitFor([&] { return shownLines().size() == 2; })) << shownLines().join(" / ").toStdString();
    grab(QStringLiteral("back_end_delete_4_after"));
}

} // namespace
