/*
 * Exports the menu tables as standard configuration files and checks their names, their sizes and,
 * by loading them back, their content. The fixture inserts paths and fields, a test writes them
 * with writeAll() or exportAll(), and the files are then either decoded directly or fed to the
 * home screen service through an in-memory asset source. Rows are compared by path code and field
 * name, because ids may change on the way. The cutting of long lists into several files is tested
 * apart from this, as plain arithmetic without a database.
 */
#include "core/admin/config_transfer.h"
#include "core/admin/standard_config_export.h"
#include "core/db/db_fixture.h"
#include "core/db/local_data_repository.h"
#include "core/login/home_screen_service.h"
#include "core/login/standard_config_file.h"
#include "support/await_task.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

namespace {

// The sizes are listed in file order and add up to count.
struct CutCase {
    int count;
    int limit;
    std::vector<int> sizes;
};

class FileCutting : public testing::TestWithParam<CutCase> {};

// From the second file on there is room for limit + 1 rows: 25000 rows at a limit of 10000 give
// 10000, 10001 and the remaining 4999, while 20001 rows fill two files exactly. No rows give no
// file.
TEST_P(FileCutting, FirstFileHoldsTheLimitAndEveryFurtherOneMore)
{
    EXPECT_EQ(StandardConfigExport::fileSizes(GetParam().count, GetParam().limit), GetParam().sizes);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileCutting,
                         testing::Values(CutCase{0, 10000, {}}, CutCase{1, 10000, {1}}, CutCase{10000, 10000, {10000}},
                                         CutCase{10001, 10000, {10000, 1}}, CutCase{20001, 10000, {10000, 10001}},
                                         CutCase{25000, 10000, {10000, 10001, 4999}},
                                         CutCase{200001, 100000, {100000, 100001}}));

class StandardConfigExportTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // Rows left in these tables would be exported along with the test's own and upset the
        // expected names and counts.
        database().exec("DELETE FROM menu_form_field; DELETE FROM menu_path");
    }

    // Starts from defaults and lets the caller's columns overwrite them. An explicit null replaces
    // a default too, which is how NO_KIND loses its type. The returned id is what addField() needs
    // to attach fields.
    qint64 addPath(const Value &columns)
    {
        Value row = {{"path_url", "p"}, {"module_name", "m"}, {"module_api", "a"}, {"type", "sapHanaCloud"},
                     {"application_code", "SapHanaCloud"}};
        for (const auto &[key, cell] : columns.items())
            row[key] = cell;
        return connection().insertObject(QStringLiteral("menu_path"), row);
    }
    // The application code of a field is not taken from its path; a test that wants anything but
    // SapHanaCloud has to pass it.
    void addField(qint64 pathId, const Value &columns)
    {
        Value row = {{"menu_path_id", pathId}, {"application_code", "SapHanaCloud"}};
        for (const auto &[key, cell] : columns.items())
            row[key] = cell;
        connection().insertObject(QStringLiteral("menu_form_field"), row);
    }

    // Each written file's name with the number of tuples it holds.
    static std::map<QString, size_t> tuplesPerFile(const QStringList &paths)
    {
        std::map<QString, size_t> out;
        for (const QString &path : paths) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            const StandardConfigFile::Content content = StandardConfigFile::decode(file.readAll());
            // A file counts by its paths if it has that section, otherwise by its fields; 0 means
            // an empty list or neither section.
            const auto &tuples = content.menuPaths ? content.menuPaths : content.formFields;
            out[QFileInfo(path).fileName()] = tuples ? tuples->size() : 0;
        }
        return out;
    }

    // Loads the written files as the standard set of the SAP application "SapHanaCloud".
    std::optional<QString> loadWritten(const QString &folder)
    {
        std::map<QString, QByteArray> assets;
        // The export folder is flat while the loader asks for the field file below mff/, so each
        // asset path is paired with a bare file name. Just the first file of each sort is served,
        // which is enough for the small sets used here.
        for (const auto &[asset, name] : std::vector<std::pair<QString, QString>>{
                 {QStringLiteral("assets/init/pontum_SapHanaCloud_1.txt"), QStringLiteral("pontum_SapHanaCloud_1.txt")},
                 {QStringLiteral("assets/init/mff/pontum_SapHanaCloud_mff_1.txt"), QStringLiteral("pontum_SapHanaCloud_mff_1.txt")}}) {
            QFile file(QDir(folder).filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            assets[asset] = file.readAll();
        }
        ConfigFileSources sources;
        // The map is captured by value, so the source does not depend on the locals of this
        // function.
        sources.assets = [assets](const QString &path) -> std::optional<QByteArray> {
            const auto it = assets.find(path);
            return it == assets.end() ? std::nullopt : std::optional<QByteArray>(it->second);
        };
        // Each call inserts the application anew, so a test should load once. The text returned at
        // the end describes a problem; no value means the load succeeded.
        Value application = {{"name", "SAP"}, {"code", "SapHanaCloud"}, {"type", "sapHanaCloud"}, {"is_installed", 1}};
        const qint64 id = connection().insertObject(QStringLiteral("zandoro_application"), application);
        return awaitTask(HomeScreenService(sources).completeInitialDataLoad(
            std::nullopt, EntityType::sapHanaCloud, LocalDataRepository::findEntityById<ZandoroApplication>(id)));
    }

    // path_code -> the row without its id; field name -> (path code of its path, row without ids).
    std::map<std::string, Value> pathsByCode(const std::string &applicationCode)
    {
        std::map<std::string, Value> out;
        for (Value row : rowsOf(QStringLiteral("menu_path"))) {
            if (row["application_code"] != applicationCode)
                continue;
            // The id is dropped because a load may assign a new one. With path_code as the key,
            // two rows sharing a code collapse into the later one, so this map cannot reveal
            // duplicate paths.
            row.erase("id");
            out[row["path_code"].get<std::string>()] = row;
        }
        return out;
    }
    // Ties each field to its path by code instead of id, so a field attached to the wrong path
    // shows up in a comparison. The multimap keeps fields that share a name, and a field whose
    // path does not exist is marked "(none)" instead of being skipped.
    std::multimap<std::string, std::pair<std::string, Value>> fieldsByName()
    {
        std::map<qint64, std::string> codes;
        for (const Value &row : rowsOf(QStringLiteral("menu_path")))
            codes[row["id"].get<qint64>()] = row["path_code"].is_string() ? row["path_code"].get<std::string>() : "";
        std::multimap<std::string, std::pair<std::string, Value>> out;
        for (Value row : rowsOf(QStringLiteral("menu_form_field"))) {
            const auto owner = codes.find(row["menu_path_id"].get<qint64>());
            row.erase("id");
            row.erase("menu_path_id");
            out.emplace(row["name"].get<std::string>(), std::make_pair(owner == codes.end() ? "(none)" : owner->second, row));
        }
        return out;
    }

    QString exportFolder() { return m_dir.subdir(QStringLiteral("exports")); }
};

TEST_F(StandardConfigExportTest, LocalPathsAndLocalApplicationsStayOut)
{
    // Of these six paths, two may be written: SAP and EBS. The others drop out by type, being
    // local with or without the prefix or null, or by an application code that reads "local" when
    // case is ignored.
    const qint64 sap = addPath({{"path_code", "SAP"}});
    const qint64 local = addPath({{"path_code", "LOCAL_KIND"}, {"type", "local"}});
    addPath({{"path_code", "QUALIFIED_LOCAL"}, {"type", "EntityType.local"}});
    addPath({{"path_code", "NO_KIND"}, {"type", nullptr}});
    const qint64 localCode = addPath({{"path_code", "LOCAL_CODE"}, {"application_code", "LoCaL"}});
    const qint64 other = addPath({{"path_code", "EBS"}, {"type", "oracleEBS"}, {"application_code", "OracleEBS"}});
    addField(sap, {{"name", "a"}});
    addField(local, {{"name", "of_a_local_path"}});
    // Fields are judged by their own application code and by the type of their path, not by the
    // path's code. This one is written although its path LOCAL_CODE is not, whereas own_code_local
    // stays out. Together with "a" it makes the 2 tuples expected in the SAP field file.
    addField(localCode, {{"name", "own_code_kept"}});
    addField(localCode, {{"name", "own_code_local"}, {"application_code", "LOCAL"}});
    addField(other, {{"name", "b"}, {"application_code", "OracleEBS"}});

    ConfigTransfer::ExportFiles files(exportFolder());
    const QStringList written = StandardConfigExport::writeAll(database(), files);
    QStringList names;
    for (const QString &path : written)
        names << QFileInfo(path).fileName();
    // The order is compared as well: the path files of both applications come before the field
    // files.
    EXPECT_EQ(names, QStringList({"pontum_SapHanaCloud_1.txt", "pontum_OracleEBS_1.txt", "pontum_SapHanaCloud_mff_1.txt",
                                  "pontum_OracleEBS_mff_1.txt"}));
    EXPECT_EQ(tuplesPerFile(written), (std::map<QString, size_t>{{QStringLiteral("pontum_SapHanaCloud_1.txt"), 1},
                                                                 {QStringLiteral("pontum_OracleEBS_1.txt"), 1},
                                                                 {QStringLiteral("pontum_SapHanaCloud_mff_1.txt"), 2},
                                                                 {QStringLiteral("pontum_OracleEBS_mff_1.txt"), 1}}));
}

// A run with nothing to write says so as a failure, never as a success listing "[]".
TEST_F(StandardConfigExportTest, WithoutStandardPathsNoFileIsWrittenAndTheRunSaysSo)
{
    addPath({{"path_code", "LOCAL_KIND"}, {"type", "local"}});
    ConfigTransfer::Options options;
    options.exportFolder = exportFolder();
    try {
        (void)awaitTask(StandardConfigExport::exportAll(options, {}));
        // Reached only if nothing was thrown; without it a run that reported success would skip
        // the checks in the handler and pass.
        ADD_FAILURE() << "an export that wrote nothing reported success";
    } catch (const ConfigTransfer::TransferError &e) {
        EXPECT_TRUE(e.text().startsWith(ConfigTransfer::kFormDataError)) << e.what();
        EXPECT_TRUE(e.text().contains(QStringLiteral("no file was written"))) << e.what();
    }
    EXPECT_TRUE(QDir(exportFolder()).isEmpty());
}

// A second export into the same folder replaces the first one's files under the names the loader
// reads: no time-stamped copies beside them, no temporary file left, and what loads is the second
// run's content. A link planted under one of those names is replaced, its target left alone.
TEST_F(StandardConfigExportTest, ASecondExportReplacesTheFilesTheLoaderReads)
{
    const qint64 items = addPath({{"path_code", "ITEMS"}, {"label", "First"}});
    addField(items, {{"name", "price"}, {"label", "First price"}});
    ConfigTransfer::Options options;
    options.exportFolder = exportFolder();
    (void)awaitTask(StandardConfigExport::exportAll(options, {}));

    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere.txt"));
    {
        // The inner scope closes the file, so its text is on disk before the export meets the
        // link.
        QFile target(elsewhere);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write("keep me");
    }
    const QString fieldFile = QDir(exportFolder()).filePath(QStringLiteral("pontum_SapHanaCloud_mff_1.txt"));
    // QFile::link() does not overwrite an existing file, so the exported one has to make room
    // first.
    ASSERT_TRUE(QFile::remove(fieldFile));
    ASSERT_TRUE(QFile::link(elsewhere, fieldFile));

    // Changed labels make the two runs distinguishable; with equal content the load could not show
    // whose files it read.
    database().exec("UPDATE menu_path SET label = 'Second'; UPDATE menu_form_field SET label = 'Second price'");
    const QString message = awaitTask(StandardConfigExport::exportAll(options, {}));
    EXPECT_TRUE(message.contains(QStringLiteral("pontum_SapHanaCloud_1.txt"))) << message.toStdString();
    // QDir::System makes broken links appear in the listing too. An exact list catches extra
    // copies as well as missing files.
    EXPECT_EQ(QDir(exportFolder()).entryList(QDir::Files | QDir::System, QDir::Name),
              QStringList({"pontum_SapHanaCloud_1.txt", "pontum_SapHanaCloud_mff_1.txt"}));
    EXPECT_FALSE(QFileInfo(fieldFile).isSymLink());
    // Had the export written through the link, this text would be gone.
    QFile target(elsewhere);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "keep me");

    // The tables are emptied so that the labels checked below can come only from the files.
    database().exec("DELETE FROM menu_form_field; DELETE FROM menu_path");
    const auto problem = loadWritten(exportFolder());
    ASSERT_FALSE(problem) << problem->toStdString();
    const auto paths = pathsByCode("SapHanaCloud");
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths.at("ITEMS")["label"], "Second");
    const auto fields = fieldsByName();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields.begin()->second.second["label"], "Second price");
}

TEST_F(StandardConfigExportTest, ParenthesesQuotesBackslashesAndLineBreaksSurviveWriteAndLoad)
{
    // before_get holds real line breaks and ends in a backslash followed by the letter n. The two
    // must come back as different things, so escaping has to cover the backslash itself.
    const qint64 items = addPath({{"path_code", "ITEMS"}, {"label", "Items (All)"}, {"path_url", "items(open)\\x"},
                                  {"before_get", "if (a) {\n  b('it''s', \"q\");\n}\\n"}, {"sequence", 0},
                                  {"description", "{}"}, {"allow_get", 1}});
    // The list and the object are stored as text and must return as text, not as parsed
    // structures.
    addField(items, {{"name", "price"}, {"field_formula", "(a+b)*2"}, {"java_script_function", "f(x)\n{ return 'y\\z'; }"},
                     {"select_list", "[\"a\",\"b\"]"}, {"control_field", "{\"visible\":true}"}, {"sequence", "10"}});
    // An empty label and the word "null" are values of their own; neither may come back as a
    // database null.
    addField(items, {{"name", "empty"}, {"label", ""}, {"default_value", "null"}});
    const auto pathsBefore = pathsByCode("SapHanaCloud");
    const auto fieldsBefore = fieldsByName();

    ConfigTransfer::Options options;
    options.exportFolder = exportFolder();
    const QString message = awaitTask(StandardConfigExport::exportAll(options, {}));
    EXPECT_TRUE(message.startsWith(StandardConfigExport::kPathsExported + QLatin1Char('['))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("pontum_SapHanaCloud_mff_1.txt"))) << message.toStdString();

    // The original rows are still in the tables. A load that added its rows beside them instead of
    // replacing them would double the field names and fail the last comparison.
    const auto problem = loadWritten(exportFolder());
    ASSERT_FALSE(problem) << problem->toStdString();
    auto pathsAfter = pathsByCode("SapHanaCloud");
    // The files carry no entity definition.
    for (auto &[code, row] : pathsAfter)
        EXPECT_TRUE(row["entity_definition"].is_null());
    // This can hold for whole rows because addPath() set no entity definition, so that column is
    // null on both sides.
    EXPECT_EQ(pathsAfter, pathsBefore);
    EXPECT_EQ(fieldsByName(), fieldsBefore);
}

TEST_F(StandardConfigExportTest, LoadingIntoIdsThatAreTakenLosesNoRow)
{
    std::vector<qint64> fileIds;
    for (int i = 0; i < 200; ++i) {
        // The ids are remembered because the second half of the test hands the very same ones to
        // another application's paths.
        fileIds.push_back(addPath({{"path_code", "P" + std::to_string(i)}}));
        addField(fileIds.back(), {{"name", "f" + std::to_string(i)}});
    }
    ConfigTransfer::ExportFiles files(exportFolder());
    (void)StandardConfigExport::writeAll(database(), files);

    // Another installation: another application's 200 paths already hold the same ids.
    database().exec("DELETE FROM menu_form_field; DELETE FROM menu_path");
    for (int i = 0; i < 200; ++i) {
        // The id is set explicitly to force the clash: each of the 200 ids from the export is now
        // taken by an unrelated path.
        database().exec("INSERT INTO menu_path (id, path_url, module_name, module_api, type, application_code, path_code) "
                        "VALUES (?1, 'o', 'm', 'a', 'sapHanaCloud', 'Other', ?2)",
                        {Value(fileIds[i]), Value("O" + std::to_string(i))});
        database().exec("INSERT INTO menu_form_field (menu_path_id, name, application_code) VALUES (?1, ?2, 'Other')",
                        {Value(fileIds[i]), Value("o" + std::to_string(i))});
    }

    const auto problem = loadWritten(exportFolder());
    ASSERT_FALSE(problem) << problem->toStdString();
    // 200 rows of the other application plus 200 loaded ones. A load that overwrote rows on equal
    // ids would end up below 400.
    EXPECT_EQ(countOf(QStringLiteral("menu_path")), 400);
    EXPECT_EQ(countOf(QStringLiteral("menu_form_field")), 400);
    const auto fields = fieldsByName();
    // The totals alone would not reveal fields that changed owner, so each pair is checked by
    // name: f7 must hang on P7 and o7 on O7, although both paths started from the same id.
    for (int i = 0; i < 200; ++i) {
        const auto loaded = fields.find("f" + std::to_string(i));
        // Asserted, not just expected, because the next line dereferences the iterator.
        ASSERT_NE(loaded, fields.end()) << i;
        EXPECT_EQ(loaded->second.first, "P" + std::to_string(i));
        const auto kept = fields.find("o" + std::to_string(i));
        ASSERT_NE(kept, fields.end()) << i;
        EXPECT_EQ(kept->second.first, "O" + std::to_string(i));
    }
}

} // namespace
