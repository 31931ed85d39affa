#include "journey.h"

#include "core/db/db_connection.h"
#include "core/shell/metadata_generators.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "ui/search/search_result_screen.h"

#include <QTest>

namespace {

// An administrator generates the menus of a back-end application from the column descriptors its
// server serves, through the generators the running app installed (the App Actions entry that
// starts them is the screen's own road), and finds the generated menu path among the app's menu
// paths, with its form fields, after a restart too.
using MetadataGeneration = Journey;

TEST_F(MetadataGeneration, GeneratedMenusAreListedAmongTheMenuPaths)
{
    FakeHttpServer server;
    server.route("GET", "/erp/DbInfo", FakeResponse::json(R"({"result":[
        {"restTableName":"am_asset","columnName":"am_asset_id","columnKey":"PRI","dataType":"int"},
        {"restTableName":"am_asset","columnName":"asset_number","dataType":"varchar"},
        {"restTableName":"am_asset_line","columnName":"am_asset_line_id","columnKey":"PRI","dataType":"int"},
        {"restTableName":"am_asset_line","columnName":"vv_am_asset_id","dataType":"int"}]})"));
    ASSERT_TRUE(signIn());
    Value instance = {{"type", "oracleCloudSimilar"}, {"instance_name", "Brelix test"}, {"instance_code", "BRX1"},
                      {"rest_type_code", "rest"}, {"sequence", 9},
                      {"host_name", server.url().toString(QUrl::StripTrailingSlash).toStdString()},
                      {"application_code", "BRX"}};
    DbConnection::instance().insertObject(QStringLiteral("app_instance"), instance);

    MetadataGenerators *generators = MetadataGeneratorServices::get();
    ASSERT_TRUE(generators) << "the running app installs the generators";
    ZandoroApplication application;
    application.name = QStringLiteral("Brelix");
    application.code = QStringLiteral("BRX");
    application.basePath = QStringLiteral("erp");
    QStringList steps;
    const QString summary =
        awaitTask(generators->createRestApis(application, [&](const GenerationProgress &p) { steps << p.step; }));
    EXPECT_EQ(summary, QStringLiteral("4 menu paths and 8 form fields created for Brelix"));
    EXPECT_TRUE(steps.contains(QStringLiteral("Writing menu paths and form fields"))) << steps.join(" / ").toStdString();

    SearchResultScreen *result = searchLocalTable(QStringLiteral("menu_path"), {{QStringLiteral("path_code"), QStringLiteral("AmAsset")}});
    ASSERT_TRUE(result);
    const QStringList found = rows(result);
    grab(QStringLiteral("generated_1_results"));
    ASSERT_EQ(found.size(), 1) << found.join('\n').toStdString();
    ASSERT_TRUE(chooseRowEntry(result, 0, QStringLiteral("View")));
    EXPECT_TRUE(waitFor([&] { return fieldText(QStringLiteral("description")) == QLatin1String("Am Asset  For Brelix"); }))
        << fieldText(QStringLiteral("description")).toStdString();
    grab(QStringLiteral("generated_2_form"));

    quitApp();
    startApp();
    ASSERT_TRUE(signIn());
    // The child path the shared key made: the header's records below a line, filtered by its key.
    result = searchLocalTable(QStringLiteral("menu_path"), {{QStringLiteral("path_code"), QStringLiteral("AmAssetLine_AmAsset")}});
    ASSERT_TRUE(result);
    ASSERT_EQ(rows(result).size(), 1) << rows(result).join('\n').toStdString();
    EXPECT_TRUE(rows(result).front().contains(QStringLiteral("AmAsset(vvAmAssetId={{amAssetId}})")))
        << rows(result).front().toStdString();
}

} // namespace
