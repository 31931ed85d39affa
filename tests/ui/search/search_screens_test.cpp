#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/form/form_header_repository.h"
#include "core/form/form_header_service.h"
#include "core/form/form_header_service_interface.h"
#include "core/search/form_service_maker.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/initial_database.h"
#include "core/metadata/menu_path.h"
#include "core/search/result_edit_session.h"
#include "core/search/result_export.h"
#include "core/search/search_result.h"
#include "core/search/search_result_service.h"
#include "core/session/settings_state.h"
#include "core/shell/device_details.h"
#include "core/shell/global_states.h"
#include "core/shell/screen_state.h"
#include "core/shell/shell_services.h"
#include "ui/fields/generic_form_field.h"
#include "ui/form/entity_form_screen.h"
#include "ui/kit/dialog_overlay.h"
#include "ui/kit/embedded_dialogs.h"
#include "ui/kit/zan_data_table.h"
#include "ui/search/entity_search_screen.h"
#include "ui/search/result_list_views.h"
#include "ui/search/result_nav_bar.h"
#include "ui/search/result_row_menu_button.h"
#include "ui/search/search_result_screen.h"
#include "ui/search/search_screens.h"
#include "ui/shell/navigator.h"

#include "core/search/search_fakes.h"
#include "support/await_task.h"
#include "support/printers.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The sample database in a folder of the test's own, the search engine's screens installed with
// recording openers, and dialogs that show nothing.
class SearchScreensTest : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        DeviceDetails::reset();
        static const QByteArray initial = InitialDatabase::gzipped();
        DbConnection &db = DbConnection::instance();
        db.setSupportFolder(m_dir.subdir(QStringLiteral("support")));
        db.setAssetLoader([](const QString &path) -> std::optional<QByteArray> {
            return path == AppAssets::kInitialDatabase ? std::optional<QByteArray>(initial) : std::nullopt;
        });
        SettingsState::instance().prefs =
            std::make_shared<QSettings>(m_dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        SearchScreens::install();
        EntityFormScreen::install();
        // Searches and row actions open into the recorders.
        SearchOpeners::setScreens(&fakes.screens);
        SearchOpeners::setFormServices(&fakes.services);
        m_previousDialogs = DialogServices::setDialogs(&dialogs);
    }
    void TearDown() override
    {
        DialogServices::setDialogs(m_previousDialogs);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DbConnection::instance().close();
        GlobalStates::reset();
    }

    static void show(QWidget *w, QSize size)
    {
        DeviceDetails::setAll(QSizeF(size));
        w->resize(size);
        w->show();
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
    }
    static void grabAt(QWidget *w, const QString &name)
    {
        QDir().mkpath(QStringLiteral("screenshots"));
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            show(w, size);
            w->grab().save(QStringLiteral("screenshots/%1_%2x%3.png").arg(name).arg(size.width()).arg(size.height()));
        }
    }

    // The local menu path of the menu_path table itself, as the dashboard's local configuration
    // opens it.
    static std::shared_ptr<MenuPath> localMenuPath()
    {
        auto rows = LocalDataRepository::getRecordsAsObjectsFromSQL<MenuPath>(
            QStringLiteral("SELECT * FROM menu_path WHERE path_url = ?1"), {Value("menu_path")});
        if (rows.empty())
            return nullptr;
        return std::make_shared<MenuPath>(std::move(rows.front()));
    }

    std::shared_ptr<SearchResultService> searchLocalMenuPaths()
    {
        auto menu = localMenuPath();
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return nullptr;
        EntitySearchScreen screen({.isCloud = false, .entityDefinition = menu->entityDefinition, .menuPath = menu});
        show(&screen, QSize(1280, 800));
        awaitTask(screen.search());
        EXPECT_EQ(fakes.screens.results.size(), 1u);
        return fakes.screens.results.empty() ? nullptr : fakes.screens.results.back().service;
    }

    TempDir m_dir;
    ScriptedDialogs dialogs;
    DialogService *m_previousDialogs = nullptr;
    InstalledSearchFakes fakes; // recording openers over the installed ones
};

// The road of a user without a server: the local configuration's search form, a search, a page in
// each view.
TEST_F(SearchScreensTest, TheLocalMenuPathsAreSearchedAndShownInEveryView)
{
    auto menu = localMenuPath();
    ASSERT_NE(menu, nullptr);
    EntitySearchScreen screen({.isCloud = false, .entityDefinition = menu->entityDefinition, .menuPath = menu});
    grabAt(&screen, QStringLiteral("search_form"));
    EXPECT_FALSE(screen.controls().isEmpty()) << "one control per stored field";
    EXPECT_NE(screen.findChild<QWidget *>(QStringLiteral("searchButton")), nullptr);
    EXPECT_NE(screen.findChild<QWidget *>(QStringLiteral("viewButton")), nullptr);
    EXPECT_NE(screen.findChild<QWidget *>(QStringLiteral("ascOrderBy")), nullptr);
    EXPECT_NE(screen.findChild<QWidget *>(QStringLiteral("SearchResultDisplayType")), nullptr);

    auto service = searchLocalMenuPaths();
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(service->searchResult->hasRows());
    for (const auto type : {SearchResultDisplayType::LIST, SearchResultDisplayType::TILE, SearchResultDisplayType::TABLE}) {
        SearchResultScreen result({.service = service, .isCloud = false, .menuPath = menu, .displayType = type});
        grabAt(&result, QStringLiteral("search_result_") + toValue(type).toLower());
        EXPECT_EQ(result.displayType(), type);
        ASSERT_NE(result.view(), nullptr);
        if (type == SearchResultDisplayType::TABLE) {
            auto *grid = result.findChild<ZanDataTable *>();
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(grid->model()->rowCount(), static_cast<int>(service->searchResult->items->size()));
            ASSERT_NE(grid->actionViewAt(0), nullptr);
            EXPECT_EQ(grid->actionViewAt(0)->objectName(), QStringLiteral("rowActionMenu"));
        }
    }
}

// The last step of the road: a result row of the local configuration opens its record, read from
// the local database through the real form service.
TEST_F(SearchScreensTest, ALocalRowOpensItsRecord)
{
    auto service = searchLocalMenuPaths();
    ASSERT_NE(service, nullptr);
    FormHeaderService::setRepositoryFactory(&FormHeaderRepository::make);
    SearchFormServiceMaker maker;
    SearchOpeners::setFormServices(&maker);
    SearchResultScreen screen({.service = service, .isCloud = false, .displayType = SearchResultDisplayType::LIST});
    show(&screen, QSize(1280, 800));
    const Value row = service->searchResult->items->at(1);
    auto bloc = awaitTask(screen.rowAction(FormAction::view, row, 1, true));
    ASSERT_NE(bloc, nullptr);
    ASSERT_EQ(fakes.screens.forms.size(), 1u);
    EXPECT_FALSE(fakes.screens.forms.front().isCloud) << "a local record is read and saved locally";
    awaitTask(bloc->settled());
    const auto document = bloc->document();
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->formData);
    EXPECT_EQ(document->formData->value("path_url", ""), row.value("path_url", "?"));

    // Wider than 900 the list keeps the form beside the rows instead of opening a page.
    auto *list = qobject_cast<ResultListView *>(screen.view());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isWide());
    ASSERT_NE(awaitTask(screen.rowAction(FormAction::view, service->searchResult->items->at(2), 2, false)), nullptr);
    EXPECT_EQ(fakes.screens.forms.size(), 1u);
    EXPECT_NE(list->findChild<EntityFormScreen *>(), nullptr);
    SearchOpeners::setFormServices(&fakes.services);
}

TEST_F(SearchScreensTest, AFavouriteThatWasNotStoredIsReportedAsSuch)
{
    RecordingNotices notices;
    ShellNotices *previous = ShellServices::setNotices(&notices);
    auto local = std::make_shared<EntityDefinition>(QStringLiteral("menu_path"), QStringLiteral("LOCAL"), EntityType::local);
    EntitySearchScreen screen({.entityDefinition = local});
    awaitTask(screen.runMenuEntry(FormAction::pinToDock)); // no menu path to keep
    EXPECT_TRUE(notices.sheets.isEmpty()) << "no \"is added to favourite\" after a failure";
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_EQ(dialogs.calls.back().operation, QStringLiteral("showDialogMessage"));
    ShellServices::setNotices(previous);
}

// Inside the search dialog a search that opened its results closes the dialog, which would
// otherwise cover the result page.
TEST_F(SearchScreensTest, TheSearchDialogGivesWayToTheResults)
{
    auto menu = localMenuPath();
    ASSERT_NE(menu, nullptr);
    QWidget host;
    show(&host, QSize(1280, 800));
    auto *overlay = new DialogOverlay(&host, false);
    auto *screen = new EntitySearchScreen({.isCloud = false, .entityDefinition = menu->entityDefinition, .menuPath = menu,
                                           .embedded = true});
    overlay->setPanel(screen);
    overlay->show();
    EXPECT_NE(screen->findChild<DialogCloseButton *>(), nullptr);
    awaitTask(screen->search());
    EXPECT_EQ(fakes.screens.results.size(), 1u);
    EXPECT_TRUE(overlay->isFinished());
}

TEST_F(SearchScreensTest, TheSearchMenuOffersCreateNewByTheRights)
{
    auto local = std::make_shared<EntityDefinition>(QStringLiteral("menu_path"), std::nullopt, EntityType::local);
    EntitySearchScreen withoutMenu({.entityDefinition = local});
    EXPECT_EQ(withoutMenu.menuEntries().front(), QStringLiteral("Create New"));
    auto cloud = std::make_shared<EntityDefinition>(QStringLiteral("items"), QStringLiteral("m"), EntityType::oracleCloud);
    EntitySearchScreen cloudWithoutMenu({.entityDefinition = cloud});
    EXPECT_FALSE(cloudWithoutMenu.menuEntries().contains(QStringLiteral("Create New")));
    auto refusing = std::make_shared<MenuPath>();
    refusing->allowPost = 0;
    EntitySearchScreen localRefused({.entityDefinition = local, .menuPath = refusing});
    EXPECT_FALSE(localRefused.menuEntries().contains(QStringLiteral("Create New")));
}

// Edits in the grid live on the edit session's lines: a resize or a view switch redraws the grid
// from them, and the cached row changes only once a save succeeded.
TEST_F(SearchScreensTest, AnEditSurvivesRedrawsAndLeavesTheCachedRowAlone)
{
    auto service = SearchResultService::create(QStringLiteral("https://h/orders"), 10, 0);
    service->searchResult->entityDefinition = std::make_shared<EntityDefinition>(QStringLiteral("orders"), QStringLiteral("m"),
                                                                                 EntityType::oracleCloud);
    service->searchResult->items = std::vector<Value>{Value{{"OrderNumber", "A1"}, {"Qty", 1}}, Value{{"OrderNumber", "A2"}, {"Qty", 2}}};
    SearchResultScreen screen({.service = service, .displayType = SearchResultDisplayType::TABLE});
    show(&screen, QSize(1280, 800));
    screen.setEditing(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the read-only grid goes
    auto *grid = screen.findChild<ZanDataTable *>();
    ASSERT_NE(grid, nullptr);
    const auto &columns = grid->model()->columns();
    ASSERT_EQ(columns.size(), 2);
    ASSERT_EQ(columns[1].key, QStringLiteral("Qty"));
    const int qtyColumn = 2; // column 0 is the frozen column of row actions
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(0, qtyColumn), QStringLiteral("7"), Qt::EditRole));
    show(&screen, QSize(390, 844));
    screen.rebuildWithSearchResultDisplayType(SearchResultDisplayType::TABLE);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    grid = screen.findChild<ZanDataTable *>(QStringLiteral("resultGrid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->givenRows()[0].value("Qty", ""), "7");
    EXPECT_TRUE(screen.editSession()->hasChanges());
    EXPECT_EQ((*service->searchResult->items)[0].value("Qty", 0), 1);

    awaitTask(screen.saveEdits());
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_EQ(dialogs.calls.back().text, ResultEditSession::kNoAddress) << "a row without its own address cannot be saved";
    EXPECT_EQ(dialogs.openProgress(), 0);
}

TEST_F(SearchScreensTest, PagingClearsTheSelection)
{
    auto service = searchLocalMenuPaths();
    ASSERT_NE(service, nullptr);
    SearchResultScreen screen({.service = service, .isCloud = false, .displayType = SearchResultDisplayType::LIST});
    show(&screen, QSize(390, 844));
    auto *list = qobject_cast<ResultListView *>(screen.view());
    ASSERT_NE(list, nullptr);
    EXPECT_LE(list->builtCards(), 30) << "cards are made as they come into sight";
    list->chooseForRow(1, static_cast<int>(ResultRowMenuButton::Choice::selectRow), FormAction::view);
    EXPECT_EQ(screen.selection().rows(), std::vector<int>{1});
    awaitTask(screen.nextPage());
    EXPECT_NE(screen.currentPage(), service);
    EXPECT_TRUE(screen.selection().rows().empty());
}

TEST_F(SearchScreensTest, ADownloadSaysWhereTheFileIsOrWhyThereIsNone)
{
    RecordingNotices notices;
    ShellNotices *previous = ShellServices::setNotices(&notices);
    auto page = std::make_shared<SearchResult>(0, QStringLiteral("https://h/orders"));
    page->items = std::vector<Value>{Value{{"a", "=1+1"}}};
    auto menu = std::make_shared<MenuPath>();
    menu->pathUrl = QStringLiteral("../../orders");
    SearchResultNavBar bar(SearchResultDisplayType::LIST, [page] { return page; }, menu, {});
    SettingsState::instance().prefs->setValue(ResultExport::exportFolderKey, m_dir.subdir(QStringLiteral("exports")));
    bar.download();
    ASSERT_EQ(notices.sheets.size(), 1);
    const QString path = notices.sheets.front().mid(QStringLiteral("Data is exported to file ").size());
    EXPECT_TRUE(path.startsWith(m_dir.filePath(QStringLiteral("exports"))));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("a\r\n'=1+1"));

    QFile blocker(m_dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsState::instance().prefs->setValue(ResultExport::exportFolderKey, m_dir.filePath(QStringLiteral("blocked")));
    bar.download();
    EXPECT_EQ(notices.sheets.size(), 1) << "no success notice for a file that was not written";
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_TRUE(dialogs.calls.back().text.startsWith(QStringLiteral("Data is not exported")));
    ShellServices::setNotices(previous);
}

// A tile shows what the server sent as text, never as markup, and every field is there.
TEST(ResultTiles, ShowEveryFieldAsPlainText)
{
    auto page = std::make_shared<SearchResult>(0, QStringLiteral("https://h/items"), 10);
    page->items = std::vector<Value>{Value{{"ItemNumber", "ITM-1"}, {"Note", "<b>bold</b> & <i>more</i>"}, {"Uom", "Each"}}};
    ResultRowSettings settings;
    settings.definition = std::make_shared<EntityDefinition>(QStringLiteral("items"), std::nullopt, EntityType::oracleCloud);
    ResultTileView view(page, settings, ResultViewHooks{}, nullptr);
    view.resize(800, 600);
    (void)view.grab();
    QStringList texts;
    for (QLabel *label : view.findChildren<QLabel *>()) {
        texts << label->text();
        if (label->text().contains(QLatin1Char('<')))
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    for (const char *shown : {"Item Number : ITM-1", "Note", "<b>bold</b> & <i>more</i>", "Uom", "Each"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(shown))) << shown << " in " << texts.join(" | ").toStdString();
}

} // namespace
