/*
 * Follows a stored test case from its database row to the answer on its screen. The row names a
 * fake server as its end point and is inserted after the sign-in but before the search, which has
 * to find it. Opening the found row fills the test screen, and running it sends the request.
 */
#include "journey.h"

#include "core/db/database.h"
#include "core/db/db_connection.h"
#include "support/fake_http_server.h"
#include "ui/biztest/biz_test_screen.h"
#include "ui/search/search_result_screen.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

using BusinessTests = Journey;

// A stored test case opens on its test screen from the local configuration, and "Test" sends its
// request and shows the answer, with no back end but the one the case names.
TEST_F(BusinessTests, AStoredCaseOpensOnItsScreenAndRuns)
{
    FakeHttpServer server;
    server.route("GET", "/orders", FakeResponse::json(R"([{"id":7,"status":"OPEN"}])"));
    ASSERT_TRUE(signIn());
    {
        Statement insert(DbConnection::instance().database(),
                         "INSERT INTO biz_test_case (case_name, request_type, end_point) VALUES ('Orders', 'GET', ?1)");
        // The address is known only at run time, so it is bound as ?1. The surrounding block ends
        // the statement before the search begins.
        insert.bindText(1, server.url(QStringLiteral("/orders")).toString().toStdString());
        insert.run();
    }
    SearchResultScreen *result = searchLocalTable(QStringLiteral("biz_test_case"));
    ASSERT_TRUE(result);
    // With exactly one row, index 0 below can only be this case.
    ASSERT_EQ(rows(result).size(), 1) << rows(result).join('\n').toStdString();
    ASSERT_TRUE(chooseRowEntry(result, 0, QStringLiteral("View")));
    ASSERT_TRUE(waitFor([&] { return topPageName() == QLatin1String("BizTestScreen"); })) << topPageName().toStdString();
    auto *endpoint = waitForVisible<QLineEdit>(QStringLiteral("bizTestEndpoint"));
    ASSERT_TRUE(endpoint);
    EXPECT_EQ(endpoint->text(), server.url(QStringLiteral("/orders")).toString()) << "the case's own endpoint";
    grab(QStringLiteral("biz_test_opened"));

    ASSERT_TRUE(click(QStringLiteral("bizTestRun")));
    auto *text = waitForVisible<QPlainTextEdit>(QStringLiteral("bizTestResponseText"));
    ASSERT_TRUE(text);
    // The answer is shown in the screen's own form: {"id":7} appears as {id: 7}, without quotes.
    EXPECT_TRUE(waitFor([&] { return text->toPlainText() == QLatin1String("[{id: 7, status: OPEN}]"); }))
        << text->toPlainText().toStdString();
    // One request in all means that opening the case sent none.
    EXPECT_EQ(server.requests().size(), 1u);
    grab(QStringLiteral("biz_test_answered"));
}

} // namespace
