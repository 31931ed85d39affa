#include "journey.h"

#include "core/db/db_connection.h"
#include "core/shell/shell_services.h"
#include "support/fake_http_server.h"
#include "ui/fields/generic_form_field.h"
#include "ui/search/search_result_screen.h"

#include <QPushButton>
#include <QTest>

namespace {

// An administrator generates the menus of a back-end application from the column descriptors its
// server serves: the application's record names a database type, so App Actions offers "Create
// REST APIs For Brelix"; pressed and confirmed, it reports what it made, and the generated menu
// path is among the app's menu paths, with its form fields, after a restart too.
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
    Value application = {{"name", "Brelix"}, {"code", "BRX"}, {"type", "oracleCloudSimilar"}, {"db_type", "mysql"},
                         {"base_path", "erp"}, {"is_installed", 1}};
    DbConnection::instance().insertObject(QStringLiteral("zandoro_application"), application);
    // The installed applications are read at start.
    quitApp();
    startApp();
    ASSERT_TRUE(signIn());

    ShellServices::navigation()->push(topPage(), {.page = PageNames::appActions});
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::appActions; })) << topPageName().toStdString();
    auto *entry = waitForVisible<QWidget>(QStringLiteral("action_Create REST APIs For Brelix"));
    ASSERT_TRUE(entry) << "offered for an application with a database type";
    auto *button = entry->findChild<QPushButton *>(QStringLiteral("button"));
    ASSERT_TRUE(button && qobject_cast<GenericFormField *>(entry) && !qobject_cast<GenericFormField *>(entry)->args().isReadonly.value_or(false));
    QTest::qWait(300);
    grab(QStringLiteral("generated_0_entry"));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    ASSERT_TRUE(waitFor([&] {
        return shownMessages().join('\n').contains(QStringLiteral("REST APIs are successfully created for  Brelix"));
    })) << shownMessages().join(" / ").toStdString();
    EXPECT_TRUE(shownMessages().join('\n').contains(QStringLiteral("4 menu paths and 8 form fields created for Brelix")))
        << shownMessages().join(" / ").toStdString();
    ASSERT_EQ(server.requests().size(), 1u);
    ASSERT_TRUE(click(QStringLiteral("appBarBack")));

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
