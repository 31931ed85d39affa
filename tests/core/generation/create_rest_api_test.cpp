/*
 * Runs the menu path generator from end to end: column descriptors come from a fake HTTP server,
 * and the rows it writes are read back from the fixture's database. The fixture stores the
 * application, but a test must add an instance before its run, since the instance tells where the
 * server is. The fetched descriptor list is kept in CacheState and outlives a run, so the tests
 * count requests as well as rows. Failure tests check that neither a kept list nor a written row
 * is left behind. The last test calls the building step directly, with no server or database.
 */
#include "core/connectors/rest_service.h"
#include "generation_db_fixture.h"
#include "core/generation/create_rest_api.h"
#include "core/generation/descriptor_reading.h"
#include "core/generation/metadata_generation_service.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/record_classes.h"
#include "core/shell/global_states.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"

#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

// Two tables of a small asset application: a header with a key, a field that picks its value
// from a list, and a one-letter field; a line that refers to the header. A number among the
// descriptors is no descriptor and is skipped.
const QByteArray kDescriptors = R"({"result":[
  {"restTableName":"am_asset","columnName":"am_asset_id","columnKey":"PRI","dataType":"int"},
  {"restTableName":"am_asset","columnName":"asset_number","dataType":"varchar","isNullable":"NO"},
  {"restTableName":"am_asset","columnName":"x","dataType":"int"},
  {"restTableName":"am_asset","columnName":"gl_calendar_header_id","dataType":"int"},
  5,
  {"restTableName":"am_asset_line","columnName":"am_asset_line_id","columnKey":"PRI","dataType":"int"},
  {"restTableName":"am_asset_line","columnName":"vv_am_asset_id","dataType":"int"}
]})";

// path code | address | parent code | sequence | get/post/patch/delete
const QStringList kExpectedPaths{
    "AmAsset|AmAsset|AmAsset|20|1111",
    "AmAssetLine|AmAssetLine|AmAssetLine|30|1111",
    "AmAssetLine_AmAsset|AmAsset(vvAmAssetId={{amAssetId}})|AmAssetLine|0|1111",
    "AmAsset_AmAssetLine|AmAssetLine(vvAmAssetId={{amAssetId}})|AmAsset|0|1111",
};

// path code | field | sequence | input kind as read back (a stored "InputType.text" reads as textField) | key |
// list of values
const QStringList kExpectedFields{
    "AmAsset|amAssetId|10|textField|1|",
    "AmAsset|assetNumber|10|textField|0|",
    "AmAsset|x|20|number|0|",
    "AmAsset|glCalendarHeaderId|30|defferedSelect|0|GlCalendarHeader",
    "AmAssetLine|amAssetLineId|10|textField|1|",
    "AmAssetLine|vvAmAssetId|10|textField|0|",
    "AmAssetLine_AmAsset|amAssetId|10|textField|1|",
    "AmAssetLine_AmAsset|assetNumber|10|textField|0|",
    "AmAssetLine_AmAsset|x|20|number|0|",
    "AmAssetLine_AmAsset|glCalendarHeaderId|30|defferedSelect|0|GlCalendarHeader",
    "AmAsset_AmAssetLine|amAssetLineId|10|textField|1|",
    "AmAsset_AmAssetLine|vvAmAssetId|10|textField|0|",
};

// Common ground for the runs: a server that answers with kDescriptors, a stored application and
// the matching ZandoroApplication. The instance is left out on purpose, so that a test can choose
// its form or go without one.
class CreateRestApiTest : public GenerationDbFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the inserts below need its connection.
        GenerationDbFixture::SetUp();
        // The cache is reached through a static call and not through this object, so it is emptied
        // before and after a test; otherwise a reply from one test could answer a request in the
        // next.
        RestService::clearCache();
        registerRecordClasses();
        m_server.route("GET", "/erp/DbInfo", FakeResponse::json(kDescriptors));
        // The code and base path must agree with m_application below, and base_path with the route
        // above: erp is the first part of /erp/DbInfo.
        Value application = {{"name", "Brelix"}, {"code", "BRX"}, {"type", "oracleCloudSimilar"}, {"is_installed", 1},
                             {"base_path", "erp"}};
        connection().insertObject(QStringLiteral("zandoro_application"), application);
        m_application.name = QStringLiteral("Brelix");
        m_application.code = QStringLiteral("BRX");
        m_application.basePath = QStringLiteral("erp");
    }
    void TearDown() override
    {
        RestService::clearCache();
        GenerationDbFixture::TearDown();
    }

    // portApart: the port held apart from the host name, as the instance form can store it.
    void addInstance(bool portApart = false)
    {
        // The application_code ties the instance to the application BRX. In this form host_name
        // holds scheme, host and port together; the trailing slash is stripped so that a path can
        // be appended.
        Value row = {{"type", "oracleCloudSimilar"}, {"instance_name", "Brelix test"}, {"instance_code", "BRX1"},
                     {"rest_type_code", "rest"},     {"sequence", 1},
                     {"host_name", m_server.url().toString(QUrl::StripTrailingSlash).toStdString()},
                     {"application_code", "BRX"}};
        // Here host_name keeps only scheme and host, and the port goes into its own column as a
        // number.
        if (portApart) {
            row["host_name"] = "http://" + m_server.url().host().toStdString();
            row["host_port"] = m_server.url().port();
        }
        connection().insertObject(QStringLiteral("app_instance"), row);
    }

    // The progress callback holds a pointer to the fixture, so a generator must not outlive the
    // test. The last argument answers 0 to every call, which keeps whatever depends on it the same
    // from run to run. Callers await the task in the same expression that makes the generator,
    // because the temporary object lives only until that expression ends.
    CreateRestApi generator() const
    {
        return CreateRestApi(m_application, [this](const GenerationProgress &p) { m_progress.push_back(p); },
                             [](int) { return 0; });
    }

    // The full address, host and port included, which is also the key of the kept descriptor list.
    QString dbInfoAddress() const { return m_server.url(QStringLiteral("/erp/DbInfo")).toString(); }

    // Puts each stored path into one line of the form used by kExpectedPaths. The last four place
    // markers stand side by side, so the permission flags read as one block such as 1111.
    QStringList storedPaths()
    {
        QStringList out;
        for (const Value &row : rowsOf(QStringLiteral("menu_path"))) {
            out << QStringLiteral("%1|%2|%3|%4|%5%6%7%8")
                       .arg(QString::fromStdString(row["path_code"]), QString::fromStdString(row["path_url"]),
                            QString::fromStdString(row["parent_path_code"]))
                       .arg(row["sequence"].get<int>())
                       .arg(row["allow_get"].get<int>())
                       .arg(row["allow_post"].get<int>())
                       .arg(row["allow_patch"].get<int>())
                       .arg(row["allow_delete"].get<int>());
        }
        return out;
    }

    // Puts each stored field into one line of the form used by kExpectedFields. The join supplies
    // the path code, and ordering by the field id gives the order of insertion, on which the
    // comparison depends.
    QStringList storedFields()
    {
        QStringList out;
        Statement st(database(), "SELECT p.path_code, f.* FROM menu_form_field f JOIN menu_path p ON p.id = f.menu_path_id "
                                 "ORDER BY f.id");
        for (const Value &row : st.allRows()) {
            // Reading through the record class checks that the stored text forms can be read back,
            // not just that they were written. A missing sequence would show as -1, which no
            // expected line contains.
            const MenuFormField field = MenuFormField::fromMap(row);
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(QString::fromStdString(row["path_code"]), field.name.value_or(QString()))
                       .arg(field.sequence.value_or(-1))
                       .arg(toValue(field.inputType), field.isPrimaryKey.value_or(false) ? "1" : "0",
                            field.lovHrefPath.value_or(QString()).remove(QStringLiteral("null")));
        }
        return out;
    }

    FakeHttpServer m_server;
    ZandoroApplication m_application;
    // Mutable because generator() is const while its callback appends here.
    mutable std::vector<GenerationProgress> m_progress;
};

// The main run, checked from the counts down to single columns. The two tables give two paths, and
// the reference from line to header adds one child path in each direction, which makes four.
TEST_F(CreateRestApiTest, OneRunStoresTheExpectedPathsAndFields)
{
    addInstance();
    const CreateRestApi::Outcome outcome = awaitTask(generator().createAllMenuPaths());

    EXPECT_EQ(storedPaths(), kExpectedPaths);
    EXPECT_EQ(storedFields(), kExpectedFields);
    EXPECT_EQ(outcome.paths, 4);
    // The header has four fields and the line two; each set is stored under its table's own path
    // and again under a child path, so 2 * (4 + 2) = 12.
    EXPECT_EQ(outcome.fields, 12);
    // The calendar field occurs twice, under AmAsset and under AmAssetLine_AmAsset, and each copy
    // is linked. The field x is doubled in the same way, hence the 2 skipped fields below.
    EXPECT_EQ(outcome.rules.linkedFields, 2);
    // The one-letter field is looked past, and the field after it is still linked.
    EXPECT_EQ(outcome.rules.skippedFields, 2);
    EXPECT_EQ(outcome.summary(QStringLiteral("Brelix")), QStringLiteral("4 menu paths and 12 form fields created for Brelix"));

    // The first row is the AmAsset path. The columns below fix how absent values are stored: some
    // as the text "null", entity_definition as an empty text.
    const Value header = rowsOf(QStringLiteral("menu_path")).front();
    EXPECT_EQ(header["entity_definition"], "");
    EXPECT_EQ(header["type"], "oracleCloudSimilar");
    EXPECT_EQ(header["module_name"], "EAM");
    EXPECT_EQ(header["post_url"], "null");
    EXPECT_EQ(header["default_display"], "null");
    EXPECT_EQ(header["icon"], "abc");
    // Both spaces before For belong to the stored text.
    EXPECT_EQ(header["description"], "Am Asset  For Brelix");
    const Value firstField = rowsOf(QStringLiteral("menu_form_field")).front();
    EXPECT_EQ(firstField["input_type"], "InputType.text");
    // Flags of a form field are stored as the words true and false, whereas the allow_ columns of
    // a path are read as numbers.
    EXPECT_EQ(firstField["is_primary_key"], "true");
    EXPECT_EQ(firstField["is_hidden"], "false");
    EXPECT_EQ(firstField["select_list"], "{}");
    EXPECT_EQ(firstField["button_function_name"], "null");
    EXPECT_EQ(firstField["max_length"], "null");

    // One request; the list is kept under its full address.
    EXPECT_EQ(m_server.requestsTo("/erp/DbInfo").size(), 1u);
    EXPECT_TRUE(CacheState::instance().genericDataCacheWithUrl.contains(dbInfoAddress()));
    ASSERT_FALSE(m_progress.empty());
    EXPECT_EQ(m_progress.front().step, QStringLiteral("Reading the column descriptors"));
    // The writes report their rows; the last report counts every path and field row.
    std::optional<GenerationProgress> lastWrite;
    // Later matches overwrite earlier ones, so lastWrite ends as the final report of the writing
    // step. It stays empty if that step never reported, which the ASSERT below catches before the
    // value is used.
    for (const GenerationProgress &p : m_progress) {
        if (p.step == QLatin1String("Writing menu paths and form fields"))
            lastWrite = p;
    }
    ASSERT_TRUE(lastWrite);
    // 4 paths and 12 fields make 16 rows.
    EXPECT_EQ(lastWrite->done, 16);
    EXPECT_EQ(lastWrite->total, 16);
}

TEST_F(CreateRestApiTest, AnInstanceKeepingItsPortApartIsReadOnThatPort)
{
    addInstance(true);
    const CreateRestApi::Outcome outcome = awaitTask(generator().createAllMenuPaths());
    // An address without the port would go to the default HTTP port, so the request arriving here
    // shows that the separate column was used.
    EXPECT_EQ(m_server.requestsTo("/erp/DbInfo").size(), 1u);
    EXPECT_EQ(outcome.paths, 4);
    EXPECT_EQ(storedPaths(), kExpectedPaths);
}

TEST_F(CreateRestApiTest, ASecondRunUsesTheKeptDescriptorsAndAddsASecondSet)
{
    addInstance();
    awaitTask(generator().createAllMenuPaths());
    // The highest path id after the first run marks the border between the sets: rows of the
    // second run get larger ids.
    const qint64 firstSetEnd = Statement(database(), "SELECT MAX(id) AS m FROM menu_path").allRows().front()["m"].get<qint64>();
    const CreateRestApi::Outcome again = awaitTask(generator().createAllMenuPaths());
    EXPECT_EQ(m_server.requestsTo("/erp/DbInfo").size(), 1u) << "the kept reply serves the second run";
    EXPECT_EQ(again.paths, 4);
    // A run adds to what is stored and does not replace it: 4 + 4 paths and 12 + 12 fields.
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), 8);
    EXPECT_EQ(countOf(QStringLiteral("menu_form_field")), 24);
    // The second set's fields belong to the second set's rows.
    Statement st(database(), "SELECT COUNT(*) AS n FROM menu_form_field WHERE menu_path_id > ?1");
    st.bind(1, Value(firstSetEnd));
    // All 12 new fields point past the border, so none was attached to a path of the first set
    // that has the same code.
    EXPECT_EQ(st.allRows().front()["n"], 12);
}

// Only a successful reply with descriptors counts; every other answer is an error with its reason
// and leaves nothing kept and nothing written.
TEST_F(CreateRestApiTest, FailedOrEmptyRepliesAreErrorsAndAreNeverKept)
{
    addInstance();
    // The reply with status 500 carries valid descriptors, so the status alone must make it fail.
    // A bare empty array gets the same reason as an empty result list, while an object without a
    // result is told apart as holding no list.
    struct Case {
        const char *name;
        FakeResponse response;
        const char *reason;
    } cases[] = {
        {"error status", FakeResponse::json(kDescriptors, 500), "answered with status 500"},
        {"not found", FakeResponse::text("nothing here", 404), "answered with status 404"},
        {"no result", FakeResponse::json(R"({"error":"down"})"), "holds no list of column descriptors"},
        {"empty list", FakeResponse::json(R"({"result":[]})"), "holds no column descriptors"},
        {"empty array", FakeResponse::json("[]"), "holds no column descriptors"},
        {"not json", FakeResponse::text("<html/>"), "is not JSON"},
        {"dropped", [] { FakeResponse r; r.dropConnection = true; return r; }(), "gave no reply"},
    };
    // The cases share one database and one cache, so each depends on the one before having left
    // nothing: a kept list would answer the next run without a request.
    for (const Case &c : cases) {
        m_server.clearRoutes();
        m_server.route("GET", "/erp/DbInfo", c.response);
        try {
            awaitTask(generator().createAllMenuPaths());
            // Reached only when no error was thrown. ADD_FAILURE records the failure and lets the
            // remaining cases run; an exception of another type than GenerationError is not caught
            // here and fails the test.
            ADD_FAILURE() << c.name << ": the run succeeded";
        } catch (const GenerationError &e) {
            EXPECT_TRUE(e.reason().contains(QLatin1String(c.reason))) << c.name << ": " << e.what();
        }
        EXPECT_TRUE(CacheState::instance().genericDataCacheWithUrl.isEmpty()) << c.name;
        EXPECT_EQ(countOf(QStringLiteral("menu_path")), 0) << c.name;
    }
    // The next run asks again and succeeds.
    m_server.clearRoutes();
    // Forgets the requests of the failed runs, so that the count of 1 below covers the last run
    // alone.
    m_server.clearRequests();
    m_server.route("GET", "/erp/DbInfo", FakeResponse::json(kDescriptors));
    awaitTask(generator().createAllMenuPaths());
    EXPECT_EQ(m_server.requestsTo("/erp/DbInfo").size(), 1u);
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), 4);
}

TEST_F(CreateRestApiTest, WithoutAnInstanceOrApplicationTheRunFailsAtOnce)
{
    // The application is known here but addInstance was not called, so there is no host to ask.
    try {
        awaitTask(generator().createAllMenuPaths());
        ADD_FAILURE() << "the run succeeded without an instance";
    } catch (const GenerationError &e) {
        EXPECT_TRUE(e.reason().contains(QLatin1String("No instance of Brelix"))) << e.what();
    }
    // Without an application the run must fail as well, even before an instance matters.
    EXPECT_THROW(awaitTask(CreateRestApi(std::nullopt).createAllMenuPaths()), GenerationError);
    // Covers both runs above: neither got as far as sending a request.
    EXPECT_TRUE(m_server.requests().empty());
}

// The run's writes are one transaction: a batch the database refuses takes back the paths
// already written.
TEST_F(CreateRestApiTest, ARefusedBatchRollsEverythingBack)
{
    addInstance();
    // RAISE(ABORT) undoes only the statement that fired the trigger and leaves earlier ones of the
    // transaction in place. An empty menu_path table afterwards therefore shows that the run
    // itself rolled back.
    database().exec("CREATE TRIGGER refuse_x BEFORE INSERT ON menu_form_field WHEN NEW.name = 'x' "
                    "BEGIN SELECT RAISE(ABORT, 'field x refused'); END");
    try {
        awaitTask(generator().createAllMenuPaths());
        ADD_FAILURE() << "the run succeeded over a refused batch";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("field x refused"))) << e.what();
    }
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), 0);
    EXPECT_EQ(countOf(QStringLiteral("menu_form_field")), 0);
}

TEST_F(CreateRestApiTest, ABrokenDescriptorFailsTheRunBeforeAnythingIsWritten)
{
    addInstance();
    m_server.clearRoutes();
    // The first descriptor is complete and the second lacks its columnName. The bare array,
    // without a result object around it, is also accepted as a list.
    m_server.route("GET", "/erp/DbInfo",
                   FakeResponse::json(R"([{"restTableName":"am_a","columnName":"a"},{"restTableName":"am_a"}])"));
    // A valid descriptor ahead of the broken one must not get its path stored, as the count below
    // checks.
    EXPECT_THROW(awaitTask(generator().createAllMenuPaths()), GenerationError);
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), 0);
}

TEST_F(CreateRestApiTest, TheInstalledServiceReportsTheSummary)
{
    addInstance();
    // The service makes its own generator, without the fixture's fixed answer of 0, so only the
    // summary and the presence of progress reports are checked.
    MetadataGenerationService service;
    std::vector<GenerationProgress> seen;
    const QString summary = awaitTask(service.createRestApis(m_application, [&](const GenerationProgress &p) { seen.push_back(p); }));
    EXPECT_EQ(summary, QStringLiteral("4 menu paths and 12 form fields created for Brelix"));
    EXPECT_FALSE(seen.empty());
}

// Needs no fixture, because descriptors go in as values and paths come out as objects.
TEST(CreateRestApiBuild, PathsGetTheirSequencesAndFieldsInTableOrder)
{
    ZandoroApplication application;
    application.code = QStringLiteral("A");
    application.name = QStringLiteral("App");
    CreateRestApi generator(application, {}, [](int) { return 0; });
    std::vector<Value> descriptors;
    // The tables are interleaved: d and line_num of the header come after the line's c. They must
    // still join the header's path, which leaves two paths. The bare string is no descriptor and
    // is skipped.
    for (const char *d : {R"({"restTableName":"am_asset_header","columnName":"a"})",
                          R"({"restTableName":"am_asset_header","columnName":"b"})", R"("text")",
                          R"({"restTableName":"am_asset_line","columnName":"c"})",
                          R"({"restTableName":"am_asset_header","columnName":"d"})",
                          R"({"restTableName":"am_asset_header","columnName":"line_num"})"})
        descriptors.push_back(Value::parse(d));
    CacheState::instance().allNavGroups.append(std::make_shared<NavigationGroup>()); // no database read
    const MenuPath::PathList paths = generator.buildMenuPaths(descriptors);
    ASSERT_EQ(paths.size(), 2);
    // Paths are numbered in steps of ten from 20, in the order in which their tables first appear.
    EXPECT_EQ(paths[0]->sequence, 20);
    EXPECT_EQ(paths[1]->sequence, 30);
    QStringList fields;
    // By position the fields get 10, 10, 20 and 30. The fourth, line_num, would thus get 30 but
    // takes 6 instead and comes out ahead of a.
    for (const auto &f : *paths[0]->entityDefinition->formFields)
        fields << QStringLiteral("%1:%2").arg(f->name.value_or(QString())).arg(f->sequence.value_or(-1));
    // The second field also gets 10; line numbers move to the front.
    EXPECT_EQ(fields, QStringList({"lineNum:6", "a:10", "b:10", "d:20"}));
    // CacheState is shared by the whole process and no fixture clears it here, so the group added
    // above would otherwise reach later tests.
    CacheState::reset();
}

} // namespace
