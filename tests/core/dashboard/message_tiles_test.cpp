/*
 * Tests the message tiles: working out a tile's text from fixed text, a formula or a template over
 * fetched rows, choosing the tiles of a module, hiding a tile and finding the menu path behind
 * one. computeText returns the fetched records along with the text, and the fake server counts
 * requests, which shows whether a list came from the cache. That cache is shared and keyed by
 * address, so tiles with the same address depend on the order in which they are computed. The
 * tests for modules, hiding and menu paths work on database rows.
 */
#include "core/dashboard/message_tiles.h"
#include "core/loader/backend_fixture.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/menu_path.h"
#include "support/await_task.h"

namespace {

class MessageTileTest : public BackendFixture {
protected:
    // The code follows the id: M7 by default, M0 when there is none.
    static MessageBox box(std::optional<QString> pathUrl, std::optional<QString> data, std::optional<qint64> id = 7)
    {
        MessageBox b;
        b.id = id;
        b.messageCode = QStringLiteral("M%1").arg(id.value_or(0));
        b.pathUrl = std::move(pathUrl);
        b.messageData = std::move(data);
        return b;
    }
    // This fixture builds on BackendFixture for its fake server, so it brings its own helpers for
    // the shared connection.
    static void exec(const char *sql, const SqlParams &params = {})
    {
        DbConnection::instance().database().exec(sql, params);
    }
    // Holds only until the next insert on this connection, so callers keep the value at once.
    static qint64 lastId() { return DbConnection::instance().database().lastInsertRowId(); }
};

TEST_F(MessageTileTest, FixedTextsAndSizes)
{
    struct Case {
        const char *name;
        MessageBox box;
        std::optional<QString> text;
    };
    // An address without message data counts as not defined, which is another text than the one
    // for a failed fetch: there is nothing to apply to the rows.
    const Case cases[] = {
        {"fixed text", box(std::nullopt, QStringLiteral("Stock is low")), QStringLiteral("Stock is low")},
        {"nothing defined", box(std::nullopt, std::nullopt), MessageTiles::kNotDefined},
        {"only an address", box(QStringLiteral("http://nowhere"), std::nullopt), MessageTiles::kNotDefined},
    };
    for (const Case &c : cases)
        EXPECT_EQ(awaitTask(MessageTiles::computeText(c.box, nullptr)).text, c.text) << c.name;
    // The texts "null" and "{}" stand for empty content and are replaced when shown, so the user
    // never sees them.
    EXPECT_EQ(MessageTiles::shownText(QStringLiteral("null")), MessageTiles::kNoNewMessage);
    EXPECT_EQ(MessageTiles::shownText(QStringLiteral("{}")), MessageTiles::kNoNewMessage);
    MessageBox sized;
    // Too narrow for a tile, so it is raised to 220, while the height of 600 is taken as given.
    sized.width = 150;
    sized.height = 600;
    EXPECT_EQ(MessageTiles::tileWidth(sized), 220);
    EXPECT_EQ(MessageTiles::tileHeight(sized), 600);
}

TEST_F(MessageTileTest, AFormulaOverFetchedRowsAndFiveLinesOfAMultiLineTile)
{
    Value rows = Value::array();
    for (int i = 1; i <= 12; ++i)
        rows.push_back(Value{{"name", "row" + std::to_string(i)}});
    // The rows are wrapped under "items", where the tile looks for its list.
    server.route("GET", "/rows", FakeResponse::json(QByteArray::fromStdString(Value{{"items", rows}}.dump())));
    const QString address = server.url(QStringLiteral("/rows")).toString();

    MessageBox single = box(address, QStringLiteral("3+4"), 1);
    const MessageTileText one = awaitTask(MessageTiles::computeText(single, nullptr));
    ASSERT_TRUE(one.text);
    EXPECT_EQ(one.records.size(), 12u);
    // The formula names no field, yet the twelve records were still fetched and returned. Its
    // result carries a decimal part, "7.0".
    EXPECT_EQ(*one.text, QStringLiteral("7.0"));

    MessageBox multi = box(address, QStringLiteral("Order {{name}}"), 2);
    // Switches the tile from one text to a line for each row, cut off after five.
    multi.multiLineMessage = 1;
    const MessageTileText lines = awaitTask(MessageTiles::computeText(multi, nullptr));
    ASSERT_TRUE(lines.text);
    // Each line begins with a line break and a blank, and nothing follows the last one, so five
    // breaks mean five lines: row1 to row5 of the twelve.
    EXPECT_EQ(lines.text->count(QLatin1Char('\n')), 5);
    EXPECT_TRUE(lines.text->startsWith(QStringLiteral("\n "))) << lines.text->toStdString();
    EXPECT_TRUE(lines.text->contains(QStringLiteral("row5"))) << lines.text->toStdString();
    EXPECT_FALSE(lines.text->contains(QStringLiteral("row6"))) << lines.text->toStdString();
    // The list was fetched once: the second tile found it under its address.
    EXPECT_EQ(server.requestsTo("/rows").size(), 1u);

    // A list held under a key of the first record gives its own rows.
    CacheState::instance().genericDataCacheWithUrl.clear();
    server.route("GET", "/nested", FakeResponse::json(R"({"items":[{"lines":[{"name":"a"},{"name":"b"}]}]})"));
    MessageBox nested = box(server.url(QStringLiteral("/nested")).toString(), QStringLiteral("{{name}}"), 3);
    nested.multiLineMessage = 1;
    // "items" holds a single record, and its "lines" holds two. With this key the template runs
    // over the inner two, giving two breaks where the outer list would give one.
    nested.restDataKey = QStringLiteral("lines");
    EXPECT_EQ(awaitTask(MessageTiles::computeText(nested, nullptr)).text->count(QLatin1Char('\n')), 2);

    // A failed reply shows "No data found" and is asked again next time.
    server.route("GET", "/down", FakeResponse::json("{}", 500));
    MessageBox down = box(server.url(QStringLiteral("/down")).toString(), QStringLiteral("x"), 4);
    EXPECT_EQ(awaitTask(MessageTiles::computeText(down, nullptr)).text, MessageTiles::kNoData);
    (void)awaitTask(MessageTiles::computeText(down, nullptr));
    // One request for each call: a failure kept in the cache would leave the tile without data
    // even after the server had recovered.
    EXPECT_EQ(server.requestsTo("/down").size(), 2u);
}

// A formula over the rows reads each record once, as a line of its own: totals and counts come
// out of every record however many there are, and a record's values never leak into another's.
TEST_F(MessageTileTest, AFormulaOverTheRowsReadsEveryRecordAsALine)
{
    Value rows = Value::array();
    for (int i = 1; i <= 300; ++i)
        rows.push_back(Value{{"amount", i}, {"name", "row" + std::to_string(i)}});
    // Has a name but no amount, so COUNT reaches 301 while SUM stays at 45150. Had the amount of
    // the record before, 300, leaked into this one, the sum would be 45450.
    rows.push_back(Value{{"name", "no amount"}});
    server.route("GET", "/amounts", FakeResponse::json(QByteArray::fromStdString(Value{{"items", rows}}.dump())));
    const QString address = server.url(QStringLiteral("/amounts")).toString();

    struct Case {
        const char *formula;
        const char *text;
    };
    // A plain field sums to a whole number, while arithmetic inside the formula gives a decimal: 2
    // * 45150 is shown as "90300.0".
    const Case cases[] = {
        {"SUM({{amount}})", "45150"}, // 300 * 301 / 2
        {"COUNT({{name}})", "301"},
        {"SUM({{amount}}*2)", "90300.0"},
    };
    qint64 id = 10;
    for (const Case &c : cases) {
        // The id is raised before use, so the three tiles are 11, 12 and 13. They differ in id and
        // formula but share the address, hence the single request at the end.
        const MessageTileText tile = awaitTask(MessageTiles::computeText(box(address, QString::fromLatin1(c.formula), ++id), nullptr));
        ASSERT_TRUE(tile.text) << c.formula;
        EXPECT_EQ(*tile.text, QString::fromLatin1(c.text)) << c.formula;
        EXPECT_EQ(tile.records.size(), 301u) << "the records come back with the text: " << c.formula;
    }
    EXPECT_EQ(server.requestsTo("/amounts").size(), 1u);
}

TEST_F(MessageTileTest, ModuleTilesOnceEachAndHidingOffTheDashboard)
{
    exec("INSERT INTO module_group (group_name, group_code, module_group_type, type) VALUES ('g', 'G1', 'SCM', 'oracleCloud')");
    const qint64 first = lastId();
    exec("INSERT INTO module_group (group_name, group_code, module_group_type, type) VALUES ('g', 'G2', 'SCM', 'oracleCloud')");
    const qint64 second = lastId();
    // One module assigned to two SCM groups: the message would be joined twice.
    exec("INSERT INTO module_group_assignment (module_group_id, module_code) VALUES (?1, 'INV')", {Value(first)});
    exec("INSERT INTO module_group_assignment (module_group_id, module_code) VALUES (?1, 'INV')", {Value(second)});
    // ?1 is bound twice, as name and code; ?2 decides whether the message shows on the dashboard
    // and ?3 gives its place.
    const char *insert = "INSERT INTO message_box (message_name, message_label, message_code, message_type, module_code, "
                         "application_code, show_in_dashboard, show_in_navigator, sequence) "
                         "VALUES (?1, 'l', ?1, 'TEXT', 'INV', 'APP', ?2, 1, ?3)";
    exec(insert, {Value("Low"), Value(1), Value(1)});
    exec(insert, {Value("High"), Value(1), Value(5)});
    // Has the highest sequence and would come first, so it is the dashboard flag alone that keeps
    // it out.
    exec(insert, {Value("Hidden"), Value(0), Value(9)});

    auto instance = instanceOf(EntityType::oracleCloud);
    std::vector<MessageBox> shown = MessageTiles::messagesForModule(instance, ModuleGroupType::SCM);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].messageName, "High"); // by descending sequence
    EXPECT_EQ(shown[1].messageName, "Low");
    EXPECT_TRUE(MessageTiles::messagesForModule(instance, ModuleGroupType::FIN).empty());
    // A missing application code must give no tiles, as opposed to the tiles of every application.
    instance->applicationCode.reset();
    EXPECT_TRUE(MessageTiles::messagesForModule(instance, ModuleGroupType::SCM).empty());

    // The result is an error text, so an empty one means the change was saved.
    EXPECT_FALSE(MessageTiles::hideMessage(shown[0]));
    // Put back first, as the list would otherwise be empty for want of a code and prove nothing
    // about the hidden tile.
    instance->applicationCode = QStringLiteral("APP");
    EXPECT_EQ(MessageTiles::messagesForModule(instance, ModuleGroupType::SCM).size(), 1u);

    // A hide that cannot be saved keeps the tile and says why.
    exec("DROP TABLE message_box");
    // This message was read before the table was dropped, so there is a tile to hide but nowhere
    // to save it.
    const std::optional<QString> failure = MessageTiles::hideMessage(shown[1]);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith(MessageTiles::kHideFailed));
    // The flag in memory changes only with a successful save; otherwise the tile would vanish now
    // and return at the next read.
    EXPECT_EQ(shown[1].showInDashboard, 1);
}

TEST_F(MessageTileTest, TheDataMenuPathMatchesExactlyFirst)
{
    // Stored ahead of orders1 and containing its whole name, so a search by containment that took
    // the first hit could return this one.
    addMenuPath(Value{{"path_url", "orders10"}, {"path_code", "O10"}, {"type", "oracleCloud"}});
    addMenuPath(Value{{"path_url", "orders1"}, {"path_code", "O1"}, {"type", "oracleCloud"}});
    addMenuPath(Value{{"path_url", "orders"}, {"path_code", "O"}, {"type", "oracleCloud"}});
    const auto exact = MessageTiles::dataMenuPathFor(box(QStringLiteral("orders1"), QStringLiteral("x")));
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->pathUrl, "orders1");
    // "ders1" equals no path but lies within both orders10 and orders1, so the check accepts
    // either.
    const auto contained = MessageTiles::dataMenuPathFor(box(QStringLiteral("ders1"), QStringLiteral("x")));
    ASSERT_TRUE(contained);
    EXPECT_EQ(contained->pathUrl.value_or(QString()).contains(QStringLiteral("ders1")), true);
    // A bare list is wrapped under "items", the same shape the server replies have.
    EXPECT_EQ(MessageTiles::viewDataRows(Value::array({Value{{"id", 1}}})), (Value{{"items", Value::array({Value{{"id", 1}}})}}));
}

} // namespace
