/*
 * Checks the path from a stored chart definition to the records it draws, and the choice of charts
 * a module panel offers. Rows inserted by SQL stand for charts, fields and module groups, while a
 * local test server answers the HTTP reads and counts them. A load looks up the application's
 * instance, then the menu path of the chart's address, then the cache, and only then asks the
 * server. Session, cache and server state is shared between the steps of a test, so the loops over
 * cases clear the cache and the request log before they count.
 */
#include "core/db/long_write.h"
#include "core/db/local_data_repository.h"
#include "core/loader/backend_fixture.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/menu_path.h"
#include "core/reports/chart_loading.h"
#include "core/session/session_state.h"
#include "support/await_task.h"

namespace {

// Gives the tests one loaded REST instance and short ways to store charts. The server and the menu
// path helper come from the base class.
class ChartLoadingTest : public BackendFixture {
protected:
    ChartLoadingTest()
    {
        // This instance becomes the only loaded one, so a chart header with application code APP
        // resolves to it. It needs no authorization, which keeps sign-in requests out of the
        // request counts.
        m_instance = instanceOf(EntityType::externalREST);
        m_instance->authorizationType = AuthorizationType::noAuth;
        SessionState::instance().loadedAppInstanceList = QList<std::shared_ptr<AppInstance>>{m_instance};
    }

    static void exec(const char *sql, const SqlParams &params = {}) { DbConnection::instance().database().exec(sql, params); }
    // Holds the id of the latest insert on the shared connection, so it has to be read before the
    // next insert runs.
    static qint64 lastId() { return DbConnection::instance().database().lastInsertRowId(); }

    // A chart of `path` with its label and value fields; answers its id.
    static qint64 addChart(const char *name, const char *path, const char *module, int sequence, int navigator = 1,
                           int allNavigators = 0, int dashboard = 1, int allDashboards = 0)
    {
        // The first parameter is bound twice, so a chart's code equals its name. The eight bound
        // values fill ten of the columns' places together with the fixed type and application
        // code.
        exec("INSERT INTO chart_header (chart_name, chart_code, chart_type, path_url, application_code, module_name, "
             "sequence, show_in_navigator, show_in_all_navigators, show_in_dashboard, show_in_all_dashboards) "
             "VALUES (?1, ?1, 'Pie', ?2, 'APP', ?3, ?4, ?5, ?6, ?7, ?8)",
             {Value(name), Value(path), Value(module), Value(sequence), Value(navigator), Value(allNavigators), Value(dashboard),
              Value(allDashboards)});
        // Taken before the two field inserts below, which would otherwise move the last row id on
        // to a field.
        const qint64 id = lastId();
        exec("INSERT INTO chart_field (chart_definition_id, field_name, field_type) VALUES (?1, 'status', 'FIELD')", {Value(id)});
        exec("INSERT INTO chart_field (chart_definition_id, field_name, field_type) VALUES (?1, 'amount', 'VALUE')", {Value(id)});
        return id;
    }

    // Builds a header in memory only; no chart_header row is written. Its id is 1, so fields meant
    // for it must be stored with chart_definition_id 1. A code left out and a code holding a null
    // string are different inputs here, and the menu path test uses both.
    static ChartHeader header(const QString &path, std::optional<QString> code = std::nullopt)
    {
        ChartHeader h;
        h.id = 1;
        h.chartName = QStringLiteral("Orders");
        h.pathUrl = path;
        h.pathCode = std::move(code);
        h.applicationCode = QStringLiteral("APP");
        return h;
    }

    QString address(const QString &path) const { return server.url(QStringLiteral("/") + path).toString(); }

    std::shared_ptr<AppInstance> m_instance;
};

// "invoices" must find its own menu path, not "invoicesLines" stored before it.
TEST_F(ChartLoadingTest, TheMenuPathIsMatchedExactlyFirst)
{
    // The longer path is stored first on purpose: a search that took the first path containing
    // "invoices" would stop at this row.
    addMenuPath(Value{{"path_url", "invoicesLines"}, {"path_code", "IL"}, {"type", "externalREST"}});
    addMenuPath(Value{{"path_url", "invoices"}, {"path_code", "INV"}, {"type", "externalREST"}});
    // A missing code, the text "null" and a null string all leave the path alone to decide. A real
    // code takes part in the match: "invoices" with code IL finds invoicesLines, although a row
    // with exactly that path exists. A null in the last member means that no menu path may be
    // found.
    struct Case {
        const char *path;
        std::optional<QString> code;
        const char *found;
    } cases[] = {
        {"invoices", std::nullopt, "invoices"},
        {"invoices", QStringLiteral("INV"), "invoices"},
        {"invoices", QStringLiteral("null"), "invoices"},
        {"invoices", QString(), "invoices"},
        {"invoicesLines", std::nullopt, "invoicesLines"},
        {"Lines", std::nullopt, "invoicesLines"}, // no exact row: the containing one
        {"invoices", QStringLiteral("IL"), "invoicesLines"},
        {"orders", std::nullopt, nullptr},
    };
    for (const Case &c : cases) {
        const std::shared_ptr<MenuPath> found = ChartHeaderIntegrator::menuPathFor(header(QString::fromLatin1(c.path), c.code));
        // The case without a match ends here, because the checks below read through the pointer.
        if (!c.found) {
            EXPECT_FALSE(found) << c.path;
            continue;
        }
        ASSERT_TRUE(found) << c.path;
        EXPECT_EQ(found->pathUrl, QString::fromLatin1(c.found)) << c.path << " " << c.code.value_or("<none>").toStdString();
    }
}

// Only a non-empty list is served from the cache; anything else is asked for again and replaced.
TEST_F(ChartLoadingTest, TheCacheServesOnlyANonEmptyList)
{
    server.route("GET", "/orders", FakeResponse::json(R"([{"status":"A","amount":2}])"));
    const QString url = address(QStringLiteral("orders"));
    // Entries are keyed by the full address, the same string that is passed to dataForAddress.
    auto &cache = CacheState::instance().genericDataCacheWithUrl;
    struct Case {
        const char *name;
        std::optional<Value> cached;
        // Counts the requests the read may make: 0 proves that the cached list was used, 1 that
        // the entry was passed over. The cached reply object has two members, so being non-empty
        // is not enough; the entry must also be a list.
        std::size_t requests;
    } cases[] = {
        {"nothing cached", std::nullopt, 1},
        {"an empty list", Value::array(), 1},
        {"a whole reply of another screen", Value{{"statusCode", 200}, {"body", "[]"}}, 1},
        {"a non-empty list", Value::parse(R"([{"status":"B","amount":9}])"), 0},
    };
    for (const Case &c : cases) {
        server.clearRequests();
        cache.clear();
        if (c.cached)
            cache[url] = *c.cached;
        const std::shared_ptr<const Value> data = awaitTask(ChartHeaderIntegrator::dataForAddress(url, m_instance)).rows;
        EXPECT_EQ(server.requests().size(), c.requests) << c.name;
        ASSERT_TRUE(data) << c.name;
        // Holds on both roads. After a request the new rows have replaced the old entry, and after
        // a hit the entry is still the list that was answered.
        EXPECT_EQ(cache.value(url), *data) << c.name << ": the answer is what the cache holds";
    }
}

// A read the server refused or failed is a failure with its reason, never an empty chart; it
// caches nothing, so the next load asks again.
TEST_F(ChartLoadingTest, AFailedReadFailsWithItsReasonAndCachesNothing)
{
    // Without a menu path the load would throw before it sent a request, and the server's replies
    // would never be reached.
    addMenuPath(Value{{"path_url", "orders"}, {"path_code", "O"}, {"type", "externalREST"}});
    struct Case {
        const char *name;
        FakeResponse reply;
        const char *reason; // a part of the error's text
    } cases[] = {
        {"unauthorised", FakeResponse::json(R"({"error":"token expired"})", 401), "refused"},
        {"forbidden", FakeResponse::json(R"({"error":"no"})", 403), "refused"},
        {"a server error", FakeResponse::json(R"({"error":"database down"})", 503), "database down"},
        {"not found", FakeResponse::json(R"({"error":"gone"})", 404), "HTTP 404"},
        {"a sign-in page answered 200",
         FakeResponse::text("<!DOCTYPE html><html><body>Sign in</body></html>", 200).withHeader("Content-Type", "text/html"),
         "web page"},
        {"an error page without its type", FakeResponse::text("<html><body>Bad gateway</body></html>", 502), "web page"},
        {"a body that is not JSON", FakeResponse::text("rows: 3", 200), "not JSON"},
    };
    const ChartHeaderIntegrator integrator;
    const QString url = address(QStringLiteral("orders"));
    for (Case &c : cases) {
        // Sets this case's reply for the same address, so the log and the cache must be emptied
        // too, or the counts below would include the case before.
        server.route("GET", "/orders", c.reply);
        server.clearRequests();
        CacheState::instance().genericDataCacheWithUrl.clear();
        // Two loads without clearing anything in between: if the first failure had been cached,
        // the second load would send no request.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                (void)awaitTask(integrator.getChartData(header(QStringLiteral("orders"))));
                ADD_FAILURE() << c.name << ": the load did not fail";
            } catch (const std::exception &e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLatin1(c.reason))) << c.name << ": " << e.what();
            }
        }
        EXPECT_FALSE(CacheState::instance().genericDataCacheWithUrl.contains(url)) << c.name;
        // One request for each of the two attempts, so a failed read is neither remembered nor
        // repeated within a single load.
        EXPECT_EQ(server.requestsTo("/orders").size(), 2u) << c.name << ": asked again at the next load";
    }
}

// A source of more records than a chart reads gives the first ones and says so, also from the cache.
TEST_F(ChartLoadingTest, ALargeSourceIsCutAtTheCapAndSaysSo)
{
    addMenuPath(Value{{"path_url", "orders"}, {"path_code", "O"}, {"type", "externalREST"}});
    // The amount is the record's index, so the first record holds 0 and the checks can tell which
    // end of the list was kept.
    const auto rowsOf = [](int count) {
        Value rows = Value::array();
        for (int i = 0; i < count; ++i)
            rows.push_back(Value{{"status", "S" + std::to_string(i % 7)}, {"amount", i}});
        return QByteArray::fromStdString(rows.dump());
    };
    const ChartHeaderIntegrator integrator;
    // The limit itself is still complete: exactly kMaxRecords rows are not capped, and one row
    // more is. The last case, with 3 rows, follows capped ones and shows that the mark does not
    // carry over.
    struct Case {
        int rows;
        bool capped;
    } cases[] = {{ChartHeaderIntegrator::kMaxRecords, false}, {ChartHeaderIntegrator::kMaxRecords + 1, true},
                 {ChartHeaderIntegrator::kMaxRecords + 500, true}, {3, false}};
    for (const Case &c : cases) {
        server.route("GET", "/orders", FakeResponse::json(rowsOf(c.rows)));
        CacheState::instance().genericDataCacheWithUrl.clear();
        // The cache is cleared before this loop and not inside it, so the second pass finds what
        // the first one stored. The cut must still be reported then, when no reply is there to
        // count.
        for (const char *road : {"read", "cached"}) {
            const std::optional<ChartHeaderWithData> loaded = awaitTask(integrator.getChartData(header(QStringLiteral("orders"))));
            ASSERT_TRUE(loaded && loaded->data) << c.rows << " " << road;
            EXPECT_EQ(loaded->capped, c.capped) << c.rows << " " << road;
            EXPECT_EQ(loaded->data->size(), std::size_t(std::min(c.rows, ChartHeaderIntegrator::kMaxRecords))) << c.rows << " " << road;
            EXPECT_EQ((*loaded->data)[0]["amount"], 0) << "the first records are kept";
        }
    }
    EXPECT_TRUE(ChartHeaderIntegrator::cappedNotice().contains(QString::number(ChartHeaderIntegrator::kMaxRecords)));
}

// An OData server caps its pages and links the next one: the chart follows the links until it
// holds more records than it draws, and asks for no page beyond.
TEST_F(ChartLoadingTest, NextPagesAreFollowedUpToTheCap)
{
    // Builds one page in the OData form with the rows in d.results and the link in d.__next. The
    // amounts run on from the given start, so page 1 begins at 4000. Without a next number the
    // link is left out, which ends the chain.
    const auto page = [this](int from, int count, std::optional<int> next) {
        Value rows = Value::array();
        for (int i = from; i < from + count; ++i)
            rows.push_back(Value{{"status", "S" + std::to_string(i % 5)}, {"amount", i}});
        Value d{{"results", std::move(rows)}};
        if (next)
            d["__next"] = server.url(QStringLiteral("/sap/Orders?$skiptoken=%1").arg(*next)).toString().toStdString();
        return FakeResponse::json(QByteArray::fromStdString(Value{{"d", std::move(d)}}.dump()));
    };
    // With two pages, 8,000 records fit under the cap and both are read. With four, the third page
    // brings the total to 12,000, which passes the cap: the fourth is not requested, and the rows
    // are cut to kMaxRecords.
    struct Case {
        const char *name;
        int pages; // of 4,000 records each
        std::size_t requests;
        std::size_t records;
        bool capped;
    } cases[] = {
        {"two pages", 2, 2, 8000, false},
        {"four pages: the third passes the cap", 4, 3, std::size_t(ChartHeaderIntegrator::kMaxRecords), true},
    };
    for (const Case &c : cases) {
        server.clearRequests();
        CacheState::instance().genericDataCacheWithUrl.clear();
        server.route("GET", "/sap/Orders", page(0, 4000, c.pages > 1 ? std::optional<int>(1) : std::nullopt));
        // Pages are numbered from 0, and the first has no skip token. The second case routes page
        // 1 again, because there it needs a link to page 2, while in the first case it was the
        // last page.
        for (int p = 1; p < c.pages; ++p)
            server.route("GET", QStringLiteral("/sap/Orders?$skiptoken=%1").arg(p).toUtf8(),
                         page(p * 4000, 4000, p + 1 < c.pages ? std::optional<int>(p + 1) : std::nullopt));
        // The instance is handed over directly and is not in the session's list, since this call
        // does no lookup by application code.
        const ChartRecords read = awaitTask(
            ChartHeaderIntegrator::dataForAddress(server.url(QStringLiteral("/sap/Orders")).toString(), instanceOf(EntityType::sapHanaCloud)));
        ASSERT_TRUE(read.rows) << c.name;
        EXPECT_EQ(read.rows->size(), c.records) << c.name;
        EXPECT_EQ(read.capped, c.capped) << c.name;
        EXPECT_EQ(server.requests().size(), c.requests) << c.name;
        // Amounts equal positions, so the last of 8,000 records must hold 7999. A page lost,
        // doubled or joined in the wrong order would shift it.
        EXPECT_EQ((*read.rows)[read.rows->size() - 1]["amount"], int(c.records) - 1) << c.name << ": the records in order";
    }
}

TEST_F(ChartLoadingTest, TheInstanceOfTheApplicationAndTheMissingMenuPath)
{
    // Appended after the instance from the constructor, and answering to the same application
    // code, so the lookup has two candidates to choose from.
    auto later = instanceOf(EntityType::externalREST, 9);
    SessionState::instance().loadedAppInstanceList->append(later);
    EXPECT_EQ(ChartHeaderIntegrator::instanceFor(QStringLiteral("APP")), later) << "the later instance wins";
    EXPECT_FALSE(ChartHeaderIntegrator::instanceFor(QStringLiteral("OTHER")));

    ChartHeader elsewhere = header(QStringLiteral("orders"));
    elsewhere.applicationCode = QStringLiteral("OTHER");
    // An unknown application and a missing menu path end differently: the first gives an empty
    // result, the second throws. Callers have to handle both.
    EXPECT_FALSE(awaitTask(ChartHeaderIntegrator().getChartData(elsewhere))) << "no instance: nothing, and no request";
    EXPECT_THROW((void)awaitTask(ChartHeaderIntegrator().getChartData(header(QStringLiteral("orders")))), std::exception)
        << "no menu path for the address";
    EXPECT_TRUE(server.requests().empty());
}

// A chart of a local table reads the columns it draws, as the table spells them; View Data reads
// the rows whole. A chart whose fields name no column of the table reads every column.
TEST_F(ChartLoadingTest, ALocalTableIsReadForTheDrawnColumnsOnly)
{
    for (const char *item : {"A-1", "B-2"})
        exec("INSERT INTO pos_product (mdm_category_id, category_name, item_number, list_price, created_by, creation_date, "
             "last_updated_by, last_update_date) VALUES (1, 'Coffee', ?1, '2.50', 'u', 'd', 'u', 'd')",
             {Value(item)});
    auto local = instanceOf(EntityType::local);
    local->applicationCode = QStringLiteral("APP");
    // The local instance is passed to the integrator itself and is not added to the session's
    // list. The header's path is then the name of a table instead of a server address.
    const ChartHeaderIntegrator integrator(std::nullopt, std::nullopt, local);
    // In the first case CATEGORY_NAME matches in spite of its letter case and comes back as
    // category_name, while the unknown column is dropped. In the second case no field is left, so
    // the read falls back to all columns.
    struct Case {
        std::vector<const char *> fields;
        std::vector<std::string> keys; // of each row read
        bool narrowed;
    } cases[] = {{{"CATEGORY_NAME", "list_price", "no_such_column"}, {"category_name", "list_price"}, true},
                 {{"no_such_column"}, {}, false}};
    for (const Case &c : cases) {
        // The fields inserted next belong to chart 1, the id the header helper gives. Those of the
        // case before must go first, or the second case would still find real columns.
        exec("DELETE FROM chart_field");
        for (const char *field : c.fields)
            exec("INSERT INTO chart_field (chart_definition_id, field_name, field_type) VALUES (1, ?1, 'FIELD')", {Value(field)});
        const std::optional<ChartHeaderWithData> loaded = awaitTask(integrator.getChartData(header(QStringLiteral("pos_product"))));
        ASSERT_TRUE(loaded && loaded->data) << c.fields.front();
        ASSERT_EQ(loaded->data->size(), 2u) << c.fields.front();
        const Value &row = (*loaded->data)[0];
        if (c.narrowed) {
            std::vector<std::string> keys;
            for (const auto &entry : row.items())
                keys.push_back(entry.key());
            // Compares the whole key list, so an extra column in the row fails as well as a
            // missing one.
            EXPECT_EQ(keys, c.keys);
            // The table's name is set just when columns were left out, which tells the caller that
            // the full rows have to be read separately.
            EXPECT_EQ(loaded->narrowedTable, QStringLiteral("pos_product"));
        } else {
            EXPECT_TRUE(row.contains("item_number")) << "every column is read";
            EXPECT_FALSE(loaded->narrowedTable);
        }
    }
    const Value whole = awaitTask(ChartHeaderIntegrator::wholeLocalRows(QStringLiteral("pos_product")));
    // The row count matches the narrowed read, and item_number, which that read left out, is
    // present here.
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_EQ(whole[1]["item_number"], "B-2");
}

TEST_F(ChartLoadingTest, FieldsLinkToTheirChartExactly)
{
    const qint64 first = addChart("One", "orders", "INV", 1);
    // A field of another chart whose id merely starts with this chart's digits: for chart 1 it is
    // 12. A link compared by containment would wrongly count it as a third field.
    exec("INSERT INTO chart_field (id, chart_definition_id, field_name, field_type) VALUES (500, ?1, 'other', 'FIELD')",
         {Value(first * 10 + 2)});
    ChartHeader h;
    h.id = first;
    const auto fields = ChartHeaderIntegrator::chartFieldsOf(h);
    ASSERT_TRUE(fields);
    ASSERT_EQ(fields->size(), 2u);
    EXPECT_EQ((*fields)[0].fieldName, QStringLiteral("status"));
    // A header without an id has no list at all, which differs from an empty one.
    EXPECT_FALSE(ChartHeaderIntegrator::chartFieldsOf(ChartHeader{}));
}

TEST_F(ChartLoadingTest, TheChartListAndItsEmptyMessage)
{
    // The space before the full stop belongs to the expected text, with or without a module name.
    EXPECT_EQ(ChartHeaderIntegrator(QStringLiteral("Sales")).noChartsMessage(), QStringLiteral("No charts found for Sales ."));
    EXPECT_EQ(ChartHeaderIntegrator().noChartsMessage(), QStringLiteral("No charts found ."));
    addChart("Inventory", "items", "INV", 1);
    addChart("Payables", "invoices", "AP", 1);
    // The module narrows the list only when an application code comes with it: together they leave
    // one chart, the module alone leaves both.
    EXPECT_EQ(ChartHeaderIntegrator(QStringLiteral("INV"), QStringLiteral("APP")).listedHeaders().size(), 1u);
    EXPECT_EQ(ChartHeaderIntegrator(QStringLiteral("INV")).listedHeaders().size(), 2u) << "a module alone lists all";
    ChartHeader iconless;
    EXPECT_EQ(ChartHeaderIntegrator::iconOf(iconless), QStringLiteral("bubble_chart"));
    // An icon name that is not known falls back to the same icon as no name at all.
    iconless.icon = QStringLiteral("no_such_icon_name");
    EXPECT_EQ(ChartHeaderIntegrator::iconOf(iconless), QStringLiteral("bubble_chart"));
}

// ---- module panels ----

TEST_F(ChartLoadingTest, NavigatorChartsOfTheModuleAndForAllNavigators)
{
    // The sequences decide the expected order, highest first: High 9, Everywhere 5, Low 1.
    // Everywhere belongs to module AP with its own navigator flag off, and is listed through the
    // flag for all navigators. Other module has only the plain flag, and Not offered has neither.
    addChart("Low", "items", "INV", 1);
    addChart("High", "items", "INV", 9);
    addChart("Everywhere", "items", "AP", 5, 0, 1);
    addChart("Other module", "items", "AP", 7);
    addChart("Not offered", "items", "INV", 8, 0);
    QStringList names;
    for (const ChartHeader &h : ModuleCharts::headersFor({.moduleName = QStringLiteral("INV"), .appInstance = m_instance}))
        names << h.chartName.value_or(QString());
    EXPECT_EQ(names, QStringList({"High", "Everywhere", "Low"}));
    // The text "null" counts as no module and gives an empty list, even though Everywhere is
    // offered in all navigators. A query without an instance is empty too.
    EXPECT_TRUE(ModuleCharts::headersFor({.moduleName = QStringLiteral("null"), .appInstance = m_instance}).empty());
    EXPECT_TRUE(ModuleCharts::headersFor({.moduleName = QStringLiteral("INV")}).empty());
}

// A chart whose module sits in two matching groups is drawn once.
TEST_F(ChartLoadingTest, DashboardChartsOnceEachEvenInTwoGroups)
{
    // G1 and G2 share the type SCM and both hold INV, so a plain join over the groups would yield
    // Stock twice. GL sits in the FIN group only.
    exec("INSERT INTO module_group (group_name, group_code, module_group_type, type) VALUES ('g', 'G1', 'SCM', 'externalREST')");
    const qint64 g1 = lastId();
    exec("INSERT INTO module_group (group_name, group_code, module_group_type, type) VALUES ('g', 'G2', 'SCM', 'externalREST')");
    const qint64 g2 = lastId();
    exec("INSERT INTO module_group (group_name, group_code, module_group_type, type) VALUES ('g', 'G3', 'FIN', 'externalREST')");
    const qint64 g3 = lastId();
    exec("INSERT INTO module_group_assignment (module_group_id, module_code) VALUES (?1, 'INV')", {Value(g1)});
    exec("INSERT INTO module_group_assignment (module_group_id, module_code) VALUES (?1, 'INV')", {Value(g2)});
    exec("INSERT INTO module_group_assignment (module_group_id, module_code) VALUES (?1, 'GL')", {Value(g3)});
    addChart("Stock", "items", "INV", 3);
    // Its own dashboard flag is 0 and the flag for all dashboards is 1, so it appears under SCM
    // although GL is not in that group. The plain Ledger chart below has the flags the other way
    // round and stays out.
    addChart("Ledger everywhere", "ledger", "GL", 1, 1, 0, 0, 1);
    addChart("Ledger", "ledger", "GL", 2);
    QStringList names;
    for (const ChartHeader &h : ModuleCharts::headersFor({.appInstance = m_instance, .moduleGroupType = ModuleGroupType::SCM}))
        names << h.chartName.value_or(QString());
    EXPECT_EQ(names, QStringList({"Stock", "Ledger everywhere"}));

    server.route("GET", "/items", FakeResponse::json(R"([{"status":"A","amount":2}])"));
    // The ledger address would answer, so the chart is missing from the result for its menu path
    // and not for a failed request.
    server.route("GET", "/ledger", FakeResponse::json(R"([])"));
    addMenuPath(Value{{"path_url", "items"}, {"path_code", "I"}, {"type", "externalREST"}});
    // The same query selects two headers, but only items has a menu path. The chart that cannot be
    // loaded is dropped without failing the rest of the panel.
    const auto loaded = awaitTask(ModuleCharts::load({.appInstance = m_instance, .moduleGroupType = ModuleGroupType::SCM}));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u) << "a chart without a menu path is left out";
    EXPECT_EQ(loaded->front().chartHeader.chartName, QStringLiteral("Stock"));
    ASSERT_TRUE(loaded->front().data);
    EXPECT_EQ(loaded->front().data->size(), 1u);
}

// A long write that gives the event loop one turn between its two slices.
QCoro::Task<void> longWriteOfOneSlice(QString what)
{
    // The write is held from here across the suspension until the commit. The text is a by-value
    // parameter, so its copy lives in the coroutine's frame and outlasts the caller's statement.
    LongWrite write(what);
    auto turn = write.pause();
    co_await std::move(turn);
    write.commit();
}

TEST_F(ChartLoadingTest, HidingClearsTheFlagsUnlessOfferedEverywhere)
{
    const qint64 hidden = addChart("Hidden", "items", "INV", 1);
    const qint64 everywhere = addChart("Everywhere", "items", "INV", 2, 1, 1);
    const ModuleChartQuery query{.moduleName = QStringLiteral("INV"), .appInstance = m_instance};
    // Highest sequence first, so shown[0] is Everywhere and shown[1] is Hidden.
    std::vector<ChartHeader> shown = ModuleCharts::headersFor(query);
    ASSERT_EQ(shown.size(), 2u);
    // Between the slices of a long save the chart stays, and the answer is the busy reason.
    {
        const QString what = QStringLiteral("the save of 10000 lines");
        // The task runs at once up to its pause and leaves the write held, which the next check
        // confirms before hide is tried.
        StartedTask<void> running(longWriteOfOneSlice(what));
        ASSERT_TRUE(LongWrite::isHeld());
        EXPECT_EQ(ModuleCharts::hide(shown[0]), LongWrite::busyText(what));
        // The write must finish before the block ends; while it is held, the hide calls further
        // down would get the busy text again.
        ASSERT_TRUE(running.wait(std::chrono::seconds(10)));
    }
    // The refused hide changed nothing: both charts are still listed.
    ASSERT_EQ(ModuleCharts::headersFor(query).size(), 2u);
    for (const ChartHeader &h : shown)
        EXPECT_EQ(ModuleCharts::hide(h), std::nullopt);
    // An empty answer from hide means it was saved. Everywhere returns even so, because its flag
    // for all navigators is left as it was.
    shown = ModuleCharts::headersFor(query);
    ASSERT_EQ(shown.size(), 1u) << "only the chart offered in all navigators comes back";
    EXPECT_EQ(shown[0].id, everywhere);
    const auto row = LocalDataRepository::runSQL(QStringLiteral("SELECT show_in_dashboard, show_in_navigator FROM chart_header WHERE id = ?1"),
                                                 {Value(hidden)});
    ASSERT_EQ(row.size(), 1u);
    // Hiding clears the dashboard flag along with the navigator flag, although the chart was
    // listed through the navigator query.
    EXPECT_EQ(row[0]["show_in_dashboard"], 0);
    EXPECT_EQ(row[0]["show_in_navigator"], 0);
    // A save that cannot be written answers why; the caller keeps the chart.
    exec("DROP TABLE chart_header");
    // With the table gone the update fails, and hide returns the database's reason as text instead
    // of throwing.
    const std::optional<QString> refused = ModuleCharts::hide(shown[0]);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->contains(QLatin1String("chart_header"))) << refused->toStdString();
}

} // namespace

// View Data's list is copied on the pool while the chart goes on drawing from the same records:
// both sides only read them, the copy is the form's own to change, and the records drawn stay.
TEST(ChartRecordsCopy, IsMadeOnThePoolWhileTheChartReadsTheSameRecords)
{
    Value records = Value::array();
    for (int i = 0; i < 2000; ++i)
        records.push_back(Value{{"item_number", "IT-" + std::to_string(i)}, {"list_price", "2.50"}});
    // The shared records are a copy of their own, so the local list stays an independent reference
    // for the comparisons below.
    const auto drawn = std::make_shared<const Value>(records);
    // Not awaited yet, so the loop below can read the records while the copy is being made. Both
    // sides hold them as const, which is what lets them read without a lock.
    auto copying = ChartHeaderIntegrator::copyOfDrawnRecords(drawn);
    // The chart draws meanwhile.
    size_t priced = 0;
    for (const Value &row : *drawn)
        priced += row.contains("list_price") ? 1 : 0;
    EXPECT_EQ(priced, records.size());
    Value copy = awaitTask(std::move(copying));
    EXPECT_EQ(copy, records);
    // Writes to the copy alone; the drawn records must keep the old price, which shows that no
    // storage is shared.
    copy[0]["list_price"] = "9.99";
    EXPECT_EQ((*drawn)[0]["list_price"], "2.50") << "the form changed the chart's records";
}
