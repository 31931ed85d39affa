#include "core/db/db_fixture.h"
#include "core/login/home_screen_service.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "support/printers.h"
#include "support/standard_config_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using config_fixture::Values;

class StandardConfigLoader : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // The initial database comes with the local tables' own menu paths; these tests start
        // from a configuration of their own.
        database().exec("DELETE FROM menu_form_field; DELETE FROM menu_path");
        // A configuration that must survive every failed load: one SAP path of the application
        // with its field, a path of another kind that no SAP load may touch, and a SAP path of
        // another application, which a load of this one leaves alone.
        insertRow("menu_path", R"({"id": 900, "path_url": "old", "type": "sapHanaCloud", "path_code": "OLD",
                                   "module_name": "m", "module_api": "a", "application_code": "APP"})");
        insertRow("menu_form_field", R"({"id": 9000, "menu_path_id": 900, "name": "old_field"})");
        insertRow("menu_path", R"({"id": 901, "path_url": "other", "type": "oracleCloud", "path_code": "OTHER",
                                   "module_name": "m", "module_api": "a", "application_code": "APP"})");
        insertRow("menu_path", R"({"id": 902, "path_url": "b", "type": "EntityType.sapHanaCloud", "path_code": "B_PATH",
                                   "module_name": "m", "module_api": "a", "application_code": "B"})");
        insertRow("menu_form_field", R"({"id": 9001, "menu_path_id": 902, "name": "b_field"})");
    }

    void insertRow(const QString &table, const char *json)
    {
        Value row = *value::parse(QByteArray(json));
        connection().insertObject(table, row);
    }

    ZandoroApplication storeApplication(const std::optional<QString> &applicationType,
                                        const std::optional<QString> &configFilePath = std::nullopt)
    {
        Value row = {{"name", "App"}, {"code", "APP"}, {"type", "sapHanaCloud"}};
        if (applicationType)
            row["application_type"] = applicationType->toStdString();
        if (configFilePath)
            row["config_file_path"] = configFilePath->toStdString();
        ZandoroApplication app;
        app.id = connection().insertObject(QStringLiteral("zandoro_application"), row);
        return app;
    }

    HomeScreenService service(QString fileServer = {})
    {
        ConfigFileSources sources;
        sources.assets = [this](const QString &path) -> std::optional<QByteArray> {
            m_assetReads << path;
            const auto it = m_assets.find(path);
            return it == m_assets.end() ? std::nullopt : std::optional<QByteArray>(it->second);
        };
        sources.fileServer = std::move(fileServer);
        return HomeScreenService(sources);
    }

    std::optional<QString> load(const HomeScreenService &loader, std::optional<ApplicationType> type,
                                std::optional<EntityType> kind, std::optional<ZandoroApplication> app)
    {
        return awaitTask(loader.completeInitialDataLoad(type, kind, std::move(app)));
    }

    // id -> path_code of every menu path, and id -> menu_path_id of every form field.
    std::map<qint64, std::string> pathCodes()
    {
        std::map<qint64, std::string> out;
        for (const Value &row : rowsOf(QStringLiteral("menu_path")))
            out[row["id"].get<qint64>()] = row["path_code"].is_string() ? row["path_code"].get<std::string>() : "";
        return out;
    }
    std::map<qint64, qint64> fieldOwners()
    {
        std::map<qint64, qint64> out;
        for (const Value &row : rowsOf(QStringLiteral("menu_form_field")))
            out[row["id"].get<qint64>()] = row["menu_path_id"].get<qint64>();
        return out;
    }

    // path_code -> names of its form fields, in id order; loaded rows get new ids, so a load is
    // checked by what belongs to what.
    std::map<std::string, std::vector<std::string>> fieldsByPath()
    {
        std::map<std::string, std::vector<std::string>> out;
        for (const Value &row : rowsOf(QStringLiteral("menu_path")))
            out[row["path_code"].get<std::string>()];
        Statement st(database(), "SELECT p.path_code, f.name FROM menu_form_field f JOIN menu_path p ON p.id = f.menu_path_id "
                                 "ORDER BY f.id");
        for (const Value &row : st.allRows())
            out[row["path_code"].get<std::string>()].push_back(row["name"].get<std::string>());
        return out;
    }

    // The configuration as it was before any load.
    void expectOldConfiguration()
    {
        EXPECT_EQ(pathCodes(), (std::map<qint64, std::string>{{900, "OLD"}, {901, "OTHER"}, {902, "B_PATH"}}));
        EXPECT_EQ(fieldOwners(), (std::map<qint64, qint64>{{9000, 900}, {9001, 902}}));
    }

    std::map<QString, QByteArray> m_assets;
    QStringList m_assetReads;
};

const QString kSapPaths = QStringLiteral("assets/init/pontum_SapHanaCloud_1.txt");
const QString kSapFields = QStringLiteral("assets/init/mff/pontum_SapHanaCloud_mff_1.txt");

TEST_F(StandardConfigLoader, StandardSetReplacesTheKindsPathsAndFields)
{
    const auto set = config_fixture::generate("sapHanaCloud", 1, 3, 2, 100);
    m_assets[kSapPaths] = config_fixture::file(set.menuPathTuples(), std::nullopt);
    m_assets[kSapFields] = config_fixture::file(std::nullopt, set.formFieldTuples());

    const auto answer = load(service(), std::nullopt, EntityType::sapHanaCloud, storeApplication(std::nullopt));

    EXPECT_FALSE(answer) << answer->toStdString();
    EXPECT_EQ(m_assetReads, (QStringList{kSapPaths, kSapFields}));
    // The application's own SAP path went; another application's SAP path and the Oracle path stay.
    using Fields = std::vector<std::string>;
    EXPECT_EQ(fieldsByPath(), (std::map<std::string, Fields>{{"B_PATH", {"b_field"}},
                                                            {"OTHER", {}},
                                                            {"sapHanaCloud_1", {"field_0", "field_1"}},
                                                            {"sapHanaCloud_2", {"field_0", "field_1"}},
                                                            {"sapHanaCloud_3", {"field_0", "field_1"}}}));
    // Values arrive as they were written: texts as texts, absent as NULL, control_field once.
    const Value field = rowsOf(QStringLiteral("menu_form_field")).back();
    EXPECT_EQ(field["control_field"], "{\"visible\":true}");
    EXPECT_EQ(field["db_column_name"], "field_1");
    EXPECT_TRUE(field["parent_field_name"].is_null());
    const Value path = rowsOf(QStringLiteral("menu_path")).back();
    EXPECT_EQ(path["allow_get"], 1);
    EXPECT_TRUE(path["entity_definition"].is_null());
}

TEST_F(StandardConfigLoader, StatementTextInsideAValueIsStoredAsPlainText)
{
    Values row = config_fixture::menuPathValues(5, "sapHanaCloud", "HOSTILE");
    row[10] = "'); DROP TABLE menu_path; --";
    m_assets[kSapPaths] = config_fixture::file(std::vector<std::string>{config_fixture::tuple(row)}, std::nullopt);
    m_assets[kSapFields] = config_fixture::file(std::nullopt, std::vector<std::string>{
        config_fixture::tuple(config_fixture::formFieldValues(50, 5, "f"))});

    const auto answer = load(service(), ApplicationType::SAP, EntityType::sapHanaCloud, storeApplication(std::nullopt));

    EXPECT_FALSE(answer) << answer->toStdString();
    const auto rows = rowsOf(QStringLiteral("menu_path"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.back()["label"], "'); DROP TABLE menu_path; --");
}

// Each case spoils a load that would otherwise succeed; the old configuration must survive it
// and the answer must say what went wrong.
struct SpoiledLoad {
    const char *name;
    std::function<void(std::map<QString, QByteArray> &)> spoil;
    const char *reason;
};

class SpoiledStandardLoad : public StandardConfigLoader, public testing::WithParamInterface<SpoiledLoad> {};

TEST_P(SpoiledStandardLoad, KeepsTheOldConfigurationAndSaysWhy)
{
    const auto set = config_fixture::generate("sapHanaCloud", 1, 250, 1, 100);
    m_assets[kSapPaths] = config_fixture::file(set.menuPathTuples(), std::nullopt);
    m_assets[kSapFields] = config_fixture::file(std::nullopt, set.formFieldTuples());
    GetParam().spoil(m_assets);

    const auto answer = load(service(), ApplicationType::SAP, EntityType::sapHanaCloud, storeApplication(std::nullopt));

    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->contains(QString::fromUtf8(GetParam().reason))) << answer->toStdString();
    EXPECT_TRUE(answer->contains(QStringLiteral("the previous configuration is kept"))) << answer->toStdString();
    expectOldConfiguration();
}

void PrintTo(const SpoiledLoad &load, std::ostream *os)
{
    *os << load.name;
}

std::vector<std::string> pathTuples(int count)
{
    return config_fixture::generate("sapHanaCloud", 1, count, 0, 0).menuPathTuples();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpoiledStandardLoad,
    testing::Values(
        SpoiledLoad{"truncated_file", [](auto &a) { a[kSapFields] = a[kSapFields].left(a[kSapFields].size() / 8 * 4); },
                    "damaged or cut short"},
        SpoiledLoad{"corrupt_file", [](auto &a) { a[kSapPaths] = "%%%%"; }, "not Base64"},
        SpoiledLoad{"missing_file", [](auto &a) { a.erase(kSapFields); }, "not part of this installation"},
        SpoiledLoad{"empty_list", [](auto &a) { a[kSapFields] = config_fixture::file(std::nullopt, std::vector<std::string>{}); },
                    "is empty"},
        SpoiledLoad{"statement_after_a_value",
                    [](auto &a) {
                        auto tuples = pathTuples(250);
                        tuples[230] = "('230'); DROP TABLE menu_path; --', 'x')";
                        a[kSapPaths] = config_fixture::file(tuples, std::nullopt);
                    },
                    "1 of 2 batches of \"MenuPath\" were rejected (tuple 231"},
        SpoiledLoad{"too_few_values",
                    [](auto &a) {
                        auto tuples = pathTuples(250);
                        tuples[0] = "('1','x')";
                        a[kSapPaths] = config_fixture::file(tuples, std::nullopt);
                    },
                    "tuple 1 holds 2 values instead of 50"}),
    [](const testing::TestParamInfo<SpoiledLoad> &info) { return std::string(info.param.name); });

// File ids are the writer's: a row of this database may hold one already. The load gives its rows
// ids of their own and its form fields follow their paths; a field whose path the load does not
// hold is left out rather than hung on whatever row has that id here.
TEST_F(StandardConfigLoader, FileIdsTakenHereLoadUnderNewIdsAndFieldsFollowTheirPaths)
{
    auto set = config_fixture::generate("sapHanaCloud", 1, 2, 1, 100);
    set.menuPaths[0][0] = "901";                 // the Oracle path's id
    set.formFields[0][1] = "901";                // follows the loaded path, not the Oracle one
    set.formFields[0][0] = "9001";               // the other application's field id
    set.formFields.push_back(config_fixture::formFieldValues(102, 902, "stray"));  // names a path not loaded
    m_assets[kSapPaths] = config_fixture::file(set.menuPathTuples(), std::nullopt);
    m_assets[kSapFields] = config_fixture::file(std::nullopt, set.formFieldTuples());

    const auto answer = load(service(), ApplicationType::SAP, EntityType::sapHanaCloud, storeApplication(std::nullopt));

    EXPECT_FALSE(answer) << answer->toStdString();
    using Fields = std::vector<std::string>;
    EXPECT_EQ(fieldsByPath(), (std::map<std::string, Fields>{
                                  {"B_PATH", {"b_field"}}, {"OTHER", {}}, {"sapHanaCloud_1", {"field_0"}}, {"sapHanaCloud_2", {"field_0"}}}));
}

TEST_F(StandardConfigLoader, AHostileTupleRunsNothing)
{
    auto tuples = pathTuples(3);
    tuples[1] = "('2'); DROP TABLE menu_form_field; --')";
    m_assets[kSapPaths] = config_fixture::file(tuples, std::nullopt);
    m_assets[kSapFields] = config_fixture::file(std::nullopt, config_fixture::generate("sapHanaCloud", 1, 3, 1, 100).formFieldTuples());

    const auto answer = load(service(), ApplicationType::SAP, EntityType::sapHanaCloud, storeApplication(std::nullopt));

    ASSERT_TRUE(answer);
    ASSERT_TRUE(connection().schema().hasTable(database(), QStringLiteral("menu_form_field")));
    expectOldConfiguration();
}

TEST_F(StandardConfigLoader, ServerFilesOfASetComeFromTheFileServerInOrder)
{
    FakeHttpServer server;
    const auto set = config_fixture::generate("oracleCloudSimilar", 1, 8, 1, 100);
    // Menu paths 1..5 over five files, their fields over three; the server holds the 3rd, 4th, 5th
    // path files and the 3rd field file.
    const auto paths = set.menuPathTuples();
    const auto fields = set.formFieldTuples();
    const auto slice = [](const std::vector<std::string> &all, size_t from, size_t to) {
        return std::vector<std::string>(all.begin() + from, all.begin() + to);
    };
    m_assets["assets/init/pontum_OracleEBS_1.txt"] = config_fixture::file(slice(paths, 0, 2), std::nullopt);
    m_assets["assets/init/pontum_OracleEBS_2.txt"] = config_fixture::file(slice(paths, 2, 4), std::nullopt);
    server.route("GET", "/files/pontum_OracleEBS_3.txt", FakeResponse::text(config_fixture::file(slice(paths, 4, 5), std::nullopt)));
    server.route("GET", "/files/pontum_OracleEBS_4.txt", FakeResponse::text(config_fixture::file(slice(paths, 5, 6), std::nullopt)));
    server.route("GET", "/files/pontum_OracleEBS_5.txt", FakeResponse::text(config_fixture::file(slice(paths, 6, 8), std::nullopt)));
    m_assets["assets/init/mff/pontum_OracleEBS_mff_1.txt"] = config_fixture::file(std::nullopt, slice(fields, 0, 3));
    m_assets["assets/init/mff/pontum_OracleEBS_mff_2.txt"] = config_fixture::file(std::nullopt, slice(fields, 3, 6));
    server.route("GET", "/files/pontum_OracleEBS_mff_3.txt", FakeResponse::text(config_fixture::file(std::nullopt, slice(fields, 6, 8))));

    const HomeScreenService loader = service(server.url(QStringLiteral("/files/")).toString());
    const auto answer = load(loader, std::nullopt, EntityType::oracleCloudSimilar, storeApplication(QStringLiteral("EBS")));

    EXPECT_FALSE(answer) << answer->toStdString();
    QStringList asked;
    for (const RecordedRequest &request : server.requests())
        asked << QString::fromLatin1(request.path());
    EXPECT_EQ(asked, (QStringList{"/files/pontum_OracleEBS_3.txt", "/files/pontum_OracleEBS_4.txt",
                                  "/files/pontum_OracleEBS_5.txt", "/files/pontum_OracleEBS_mff_3.txt"}));
    // Eight fields and paths of the set beside the SAP paths and fields and the Oracle path.
    EXPECT_EQ(fieldOwners().size(), 8u + 2u);
    EXPECT_EQ(pathCodes().size(), 8u + 3u);

    // The server gone wrong: the whole set stays as it was, and the answer names the file.
    server.route("GET", "/files/pontum_OracleEBS_4.txt", FakeResponse::text("Not here", 404));
    const auto failed = load(loader, std::nullopt, EntityType::oracleCloudSimilar, storeApplication(QStringLiteral("EBS")));
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->startsWith(HomeScreenService::kServerFailurePrefix)) << failed->toStdString();
    EXPECT_TRUE(failed->contains(QStringLiteral("pontum_OracleEBS_4.txt answered HTTP 404"))) << failed->toStdString();
    EXPECT_EQ(fieldOwners().size(), 8u + 2u);
}

TEST_F(StandardConfigLoader, CustomApplicationLoadsEveryAddressAndPassesItsFailureOn)
{
    FakeHttpServer server;
    const auto set = config_fixture::generate("sapHanaCloud", 1, 2, 1, 100);
    server.route("GET", "/paths.txt", FakeResponse::text(config_fixture::file(set.menuPathTuples(), std::nullopt)));
    server.route("GET", "/fields.txt", FakeResponse::text(config_fixture::file(std::nullopt, set.formFieldTuples())));
    // A custom application's addresses are separated by "|" only: a comma belongs to the address.
    const QString both = server.url(QStringLiteral("/paths.txt?parts=1,2")).toString() + QStringLiteral(" | ")
        + server.url(QStringLiteral("/fields.txt")).toString();

    const auto answer = load(service(), std::nullopt, EntityType::sapHanaCloud, storeApplication(QStringLiteral("External"), both));
    EXPECT_FALSE(answer) << answer->toStdString();
    using Fields = std::vector<std::string>;
    EXPECT_EQ(fieldsByPath(), (std::map<std::string, Fields>{
                                  {"B_PATH", {"b_field"}}, {"OTHER", {}}, {"sapHanaCloud_1", {"field_0"}}, {"sapHanaCloud_2", {"field_0"}}}));

    server.route("GET", "/fields.txt", FakeResponse::text("", 500));
    const auto failed = load(service(), std::nullopt, EntityType::sapHanaCloud, storeApplication(QStringLiteral("External"), both));
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->contains(QStringLiteral("fields.txt answered HTTP 500"))) << failed->toStdString();
}

TEST_F(StandardConfigLoader, EveryFailedPartOfAConfigFilePathIsReported)
{
    FakeHttpServer server;
    const QString paths = server.url(QStringLiteral("/one.txt")).toString() + QStringLiteral(" , ")
        + server.url(QStringLiteral("/two.txt")).toString();

    const auto answer = load(service(), std::nullopt, EntityType::sapHanaCloud, storeApplication(QStringLiteral("SAP"), paths));

    ASSERT_TRUE(answer);
    const QStringList lines = answer->split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(HomeScreenService::kServerFailurePrefix) && lines[0].contains(QStringLiteral("/one.txt")));
    EXPECT_TRUE(lines[1].startsWith(HomeScreenService::kServerFailurePrefix) && lines[1].contains(QStringLiteral("/two.txt")));
    expectOldConfiguration();
}

TEST_F(StandardConfigLoader, PlainHttpToAnotherMachineIsNeverSent)
{
    const auto answer = load(service(), std::nullopt, EntityType::sapHanaCloud,
                             storeApplication(QStringLiteral("External"), QStringLiteral("http://config.example.invalid/x.txt")));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->contains(QStringLiteral("https only"))) << answer->toStdString();
    expectOldConfiguration();
}

TEST(ConfigFileAddress, HttpsEverywherePlainHttpOnlyOnThisMachine)
{
    const std::vector<std::pair<const char *, bool>> cases = {
        {"https://files.example.com/a.txt", true}, {"http://127.0.0.1:8080/a.txt", true},
        {"http://localhost/a.txt", true},          {"http://[::1]/a.txt", true},
        {"http://files.example.com/a.txt", false}, {"ftp://files.example.com/a.txt", false},
        {"file:///etc/passwd", false},             {"/relative/a.txt", false}};
    for (const auto &[address, allowed] : cases)
        EXPECT_EQ(!HomeScreenService::refusedAddress(QUrl(QString::fromLatin1(address))), allowed) << address;
}

TEST_F(StandardConfigLoader, AnswersWithoutLoadingWhenTheApplicationCannotSayWhatToLoad)
{
    EXPECT_EQ(load(service(), std::nullopt, EntityType::sapHanaCloud, storeApplication(QStringLiteral("External"))),
              HomeScreenService::kMissingPathMessage);
    // The stored application decides, whatever type the caller names.
    EXPECT_EQ(load(service(), ApplicationType::SAP, EntityType::sapHanaCloudSimilar, storeApplication(std::nullopt)),
              HomeScreenService::kMissingTypeMessage);
    // A type without a standard set loads nothing and keeps what is there.
    EXPECT_EQ(load(service(), ApplicationType::All, std::nullopt, storeApplication(std::nullopt)), std::nullopt);
    expectOldConfiguration();
    EXPECT_TRUE(m_assetReads.isEmpty());
}

TEST_F(StandardConfigLoader, FailsWithoutAStoredApplication)
{
    EXPECT_THROW(load(service(), ApplicationType::All, std::nullopt, std::nullopt), ConfigLoadError);
    ZandoroApplication unknown;
    unknown.id = 4242;
    EXPECT_THROW(load(service(), ApplicationType::All, std::nullopt, unknown), ConfigLoadError);
}

struct MenuRepair {
    const char *name;
    const char *instanceName;
    std::string stored;
    std::string expected;
};

void PrintTo(const MenuRepair &repair, std::ostream *os)
{
    *os << repair.name;
}

class LocalMenuRepair : public DbFixture, public testing::WithParamInterface<MenuRepair> {};

TEST_P(LocalMenuRepair, RepairsOnlyTextThatIsNotJson)
{
    Value row = {{"path_url", "p"}, {"module_name", "m"}, {"module_api", "a"},
                 {"instance_name", GetParam().instanceName}, {"entity_definition", GetParam().stored}};
    const qint64 id = connection().insertObject(QStringLiteral("menu_path"), row);

    HomeScreenService::validateLocalMenus();

    const Value stored = connection().findById(QStringLiteral("menu_path"), QStringLiteral("id"), Value(id));
    EXPECT_EQ(stored["entity_definition"], GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalMenuRepair,
    testing::Values(
        MenuRepair{"quoted_object", "LOCAL", R"({"entity":"{"entityPath":"a"}"})", R"({"entity":{"entityPath":"a"}})"},
        MenuRepair{"lower_case_within_a_name", "my_local_db", R"({"e":"{"x":"1"}"})", R"({"e":{"x":"1"}})"},
        MenuRepair{"valid_json_with_an_escaped_object", "LOCAL", R"({"e":"{\"x\":\"1\"}"})", R"({"e":"{\"x\":\"1\"}"})"},
        MenuRepair{"beyond_repair", "LOCAL", R"({"e":"{"x":1"})", R"({"e":"{"x":1"})"},
        MenuRepair{"not_local", "ERP", R"({"e":"{"x":"1"}"})", R"({"e":"{"x":"1"}"})"}),
    [](const testing::TestParamInfo<MenuRepair> &info) { return std::string(info.param.name); });

} // namespace
