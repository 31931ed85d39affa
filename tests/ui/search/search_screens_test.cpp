/*
 * Drives the search form, the result screen and its list, tile and table views as real widgets,
 * and checks them by geometry, painted pixels, recorded calls and layout counters. The fixture
 * tests search a database kept in a temporary folder; a finished search lands in the recording
 * openers, where the test picks up its service to build a result screen. The tile and card tests
 * need no database: they feed a made-up JSON reply through the connector's reader and hand the
 * page straight to a view. Widgets are first sized and given some turns of the event loop, since
 * positions and counts mean nothing before layout has run. Global services that a test replaces
 * are put back at its end, because later tests in the same process share them.
 */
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
#include "core/search/search_result_repository.h"
#include "core/shell/common_utils_colors.h"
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
#include "ui/kit/kit_style.h"
#include "ui/kit/zan_data_table.h"
#include "ui/search/entity_search_screen.h"
#include "ui/search/result_list_views.h"
#include "ui/search/result_nav_bar.h"
#include "ui/search/result_row_menu_button.h"
#include "ui/search/result_tile_canvas.h"
#include "ui/search/search_result_screen.h"
#include "ui/search/search_screens.h"
#include "ui/shell/navigator.h"

#include "core/search/search_fakes.h"
#include "support/await_task.h"
#include "support/printers.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QContextMenuEvent>
#include <QTimer>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The sample database in a folder of the test's own, the search engine's screens installed with
// recording openers, and dialogs that show nothing.
class SearchScreensTest : public testing::Test {
protected:
    // The global state is cleared before anything else, as it is shared by the whole process. The
    // recorders are set after the two install calls, so they are the ones in force when a test
    // searches or opens a row.
    void SetUp() override
    {
        GlobalStates::reset();
        DeviceDetails::reset();
        // Static, so the bytes are produced once for the tests of the fixture, and the loader
        // below can use them without a capture, even when it is called after SetUp has returned.
        static const QByteArray initial = InitialDatabase::gzipped();
        DbConnection &db = DbConnection::instance();
        db.setSupportFolder(m_dir.subdir(QStringLiteral("support")));
        db.setAssetLoader([](const QString &path) -> std::optional<QByteArray> {
            // Only the initial database is served; any other asset path gets nullopt.
            return path == AppAssets::kInitialDatabase ? std::optional<QByteArray>(initial) : std::nullopt;
        });
        // An ini file in the test's own folder keeps the settings of the machine's user out of the
        // test, and the test's values out of theirs.
        SettingsState::instance().prefs =
            std::make_shared<QSettings>(m_dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        SearchScreens::install();
        EntityFormScreen::install();
        // Searches and row actions open into the recorders.
        SearchOpeners::setScreens(&fakes.screens);
        SearchOpeners::setFormServices(&fakes.services);
        // The previous dialogs are kept for TearDown, because the recorder is a member of the
        // fixture and must not stay installed after it is destroyed.
        m_previousDialogs = DialogServices::setDialogs(&dialogs);
    }
    // Runs while the fixture's members are still alive. The posted events are worked off before
    // the database is closed, so that a late handler still finds it open.
    void TearDown() override
    {
        DialogServices::setDialogs(m_previousDialogs);
        QApplication::processEvents();
        // Outside a running event loop, processEvents() leaves deleteLater() requests waiting, so
        // they have to be sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DbConnection::instance().close();
        GlobalStates::reset();
    }

    static void show(QWidget *w, QSize size)
    {
        // The device size is set before the widget is resized, so code that asks for it while
        // handling the resize already gets the new one.
        DeviceDetails::setAll(QSizeF(size));
        w->resize(size);
        w->show();
        // Five turns with short waits let work finish that was itself posted during an earlier
        // turn, such as a layout that follows a resize.
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
    }
    // Saves the widget at a desktop and a phone size into a folder under the working directory,
    // for example search_form_1280x800.png and search_form_390x844.png. The widget stays at 390 x
    // 844 afterwards, so a test that needs the wide layout has to show it again.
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
        // Without such a row the caller gets null and has to check it before using the entity
        // definition.
        if (rows.empty())
            return nullptr;
        return std::make_shared<MenuPath>(std::move(rows.front()));
    }

    // Runs a search through the real form and returns the service that the form handed to the
    // recording opener. It returns null when the menu path or the result is absent, so callers
    // assert on it. The checks here are EXPECT because gtest's ASSERT works only in functions
    // returning void.
    std::shared_ptr<SearchResultService> searchLocalMenuPaths()
    {
        auto menu = localMenuPath();
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return nullptr;
        // The form dies at the end of this function; the shared pointer returned below keeps the
        // service alive without it.
        EntitySearchScreen screen({.isCloud = false, .entityDefinition = menu->entityDefinition, .menuPath = menu});
        show(&screen, QSize(1280, 800));
        awaitTask(screen.search());
        // Exactly one result is expected since the recorder started. gtest makes a new fixture for
        // each test, so the count starts afresh there, but a second call within one test would
        // find two.
        EXPECT_EQ(fakes.screens.results.size(), 1u);
        return fakes.screens.results.empty() ? nullptr : fakes.screens.results.back().service;
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the
    // recorders below.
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
    // This form is for the screenshots and the checks on its controls; the search further down
    // goes through a form of its own.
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
    // The three screens share one service, so the page is searched once and only its presentation
    // changes.
    for (const auto type : {SearchResultDisplayType::LIST, SearchResultDisplayType::TILE, SearchResultDisplayType::TABLE}) {
        SearchResultScreen result({.service = service, .isCloud = false, .menuPath = menu, .displayType = type});
        grabAt(&result, QStringLiteral("search_result_") + toValue(type).toLower());
        EXPECT_EQ(result.displayType(), type);
        ASSERT_NE(result.view(), nullptr);
        if (type == SearchResultDisplayType::TILE) {
            auto *tiles = qobject_cast<ResultTileView *>(result.view());
            ASSERT_NE(tiles, nullptr);
            ASSERT_NE(tiles->canvas(), nullptr);
            // Tiles are counted for the whole page, while laidOutTiles() counts those that have
            // been given a place, which may be fewer.
            EXPECT_EQ(tiles->tiles().size(), service->searchResult->items->size());
            EXPECT_GT(tiles->laidOutTiles(), 0);
            // Between the columns stands the screen's own colour.
            show(&result, QSize(1280, 800));
            ResultTileCanvas *canvas = tiles->canvas();
            // The screenshots ended at 390 pixels, where there is a single column and no gap
            // between columns. The width of 1280 set just above gives more than one, which the
            // pixel check needs.
            ASSERT_GT(tiles->columnCount(), 1);
            const QImage shot = canvas->viewport()->grab().toImage();
            // QRect::right() is the last pixel inside the tile, so adding 4 lands on the fourth
            // pixel past its edge. Reading the grab at widget coordinates presumes a device pixel
            // ratio of 1.
            const QPoint gap(canvas->tileRect(0).right() + 4, canvas->tileRect(0).top() + 10);
            EXPECT_EQ(shot.pixelColor(gap).rgb(), KitStyle::headerBg().lighter(125).rgb());
        }
        if (type == SearchResultDisplayType::TABLE) {
            auto *grid = result.findChild<ZanDataTable *>();
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(grid->model()->rowCount(), static_cast<int>(service->searchResult->items->size()));
            // The action view of row 0 is looked up through the grid itself, so this also shows
            // that the row got one.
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
    // From here the record goes the real way: the repository reads the local database, and the
    // maker builds the form services in place of the fixture's fakes. The screens stay recorders,
    // so the opened form can be counted.
    FormHeaderService::setRepositoryFactory(&FormHeaderRepository::make);
    SearchFormServiceMaker maker;
    SearchOpeners::setFormServices(&maker);
    SearchResultScreen screen({.service = service, .isCloud = false, .displayType = SearchResultDisplayType::LIST});
    show(&screen, QSize(1280, 800));
    const Value row = service->searchResult->items->at(1);
    // The last argument decides where the form goes: true hands it to the opener although the
    // window is wide, false in the second call below lets the list show it at its side.
    auto bloc = awaitTask(screen.rowAction(FormAction::view, row, 1, true));
    ASSERT_NE(bloc, nullptr);
    ASSERT_EQ(fakes.screens.forms.size(), 1u);
    EXPECT_FALSE(fakes.screens.forms.front().isCloud) << "a local record is read and saved locally";
    // The document is read from the bloc only after it has settled, as loading goes on after the
    // row action has returned.
    awaitTask(bloc->settled());
    const auto document = bloc->document();
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->formData);
    // The two fallbacks differ on purpose of the comparison: were the field absent on both sides,
    // "" would not equal "?" and the test would fail rather than pass on nothing.
    EXPECT_EQ(document->formData->value("path_url", ""), row.value("path_url", "?"));

    // Wider than 900 the list keeps the form beside the rows instead of opening a page.
    auto *list = qobject_cast<ResultListView *>(screen.view());
    ASSERT_NE(list, nullptr);
    // Guards the next step: at 1280 pixels the list must count as wide, or the form would have no
    // place beside the rows.
    ASSERT_TRUE(list->isWide());
    ASSERT_NE(awaitTask(screen.rowAction(FormAction::view, service->searchResult->items->at(2), 2, false)), nullptr);
    // Still the one form of the first call, so the second record did not go through the opener;
    // the form screen found inside the list is where it went.
    EXPECT_EQ(fakes.screens.forms.size(), 1u);
    EXPECT_NE(list->findChild<EntityFormScreen *>(), nullptr);
    // The openers were given a pointer to the local maker, so the fixture's services take its
    // place again before the test returns.
    SearchOpeners::setFormServices(&fakes.services);
}

TEST_F(SearchScreensTest, AFavouriteThatWasNotStoredIsReportedAsSuch)
{
    RecordingNotices notices;
    // The notices are a local object installed by pointer; the previous ones are kept to be put
    // back at the end.
    ShellNotices *previous = ShellServices::setNotices(&notices);
    auto local = std::make_shared<EntityDefinition>(QStringLiteral("menu_path"), QStringLiteral("LOCAL"), EntityType::local);
    EntitySearchScreen screen({.entityDefinition = local});
    // The screen was built without a menu path, so storing the favourite has to fail. Success
    // would show up in the recorded sheets, failure in the recorded dialogs, and both are checked.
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
    // The overlay is a child of host, which is on the stack and takes it down at the end of the
    // test.
    auto *overlay = new DialogOverlay(&host, false);
    auto *screen = new EntitySearchScreen({.isCloud = false, .entityDefinition = menu->entityDefinition, .menuPath = menu,
                                           .embedded = true});
    overlay->setPanel(screen);
    overlay->show();
    // The close button belongs to the embedded form, so finding it shows that the flag passed
    // above took effect.
    EXPECT_NE(screen->findChild<DialogCloseButton *>(), nullptr);
    awaitTask(screen->search());
    EXPECT_EQ(fakes.screens.results.size(), 1u);
    // The result count alone would not prove the point: the overlay has to be finished as well
    // once the search has handed over its results.
    EXPECT_TRUE(overlay->isFinished());
}

TEST_F(SearchScreensTest, TheSearchMenuOffersCreateNewByTheRights)
{
    // Three cases: a local entity without a menu path may create records, a cloud entity without
    // one may not, and a menu path with allowPost 0 refuses it even for the local entity.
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
    // The service gets its rows by hand, so nothing is requested from the address. The rows hold
    // nothing but the two fields, which is what makes the save at the end fail.
    auto service = SearchResultService::create(
        {.definition = std::make_shared<EntityDefinition>(QStringLiteral("orders"), QStringLiteral("m"), EntityType::oracleCloud),
         .pageSize = 10,
         .address = QStringLiteral("https://h/orders")});
    service->searchResult->items = std::vector<Value>{Value{{"OrderNumber", "A1"}, {"Qty", 1}}, Value{{"OrderNumber", "A2"}, {"Qty", 2}}};
    SearchResultScreen screen({.service = service, .displayType = SearchResultDisplayType::TABLE});
    show(&screen, QSize(1280, 800));
    screen.setEditing(true);
    // Until the deferred delete is delivered, both grids are children of the screen and findChild
    // could return the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the read-only grid goes
    auto *grid = screen.findChild<ZanDataTable *>();
    ASSERT_NE(grid, nullptr);
    const auto &columns = grid->model()->columns();
    ASSERT_EQ(columns.size(), 2);
    // Pins down which field is edited. The model has one more column in front than columns()
    // lists, so entry 1 here is model column 2 below.
    ASSERT_EQ(columns[1].key, QStringLiteral("Qty"));
    const int qtyColumn = 2; // column 0 is the frozen column of row actions
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(0, qtyColumn), QStringLiteral("7"), Qt::EditRole));
    // Two causes of a redraw in a row: the narrower window, and an explicit rebuild of the same
    // view.
    show(&screen, QSize(390, 844));
    screen.rebuildWithSearchResultDisplayType(SearchResultDisplayType::TABLE);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The earlier pointer belongs to a grid that the rebuild may have replaced, so the grid is
    // looked up again.
    grid = screen.findChild<ZanDataTable *>(QStringLiteral("resultGrid"));
    ASSERT_NE(grid, nullptr);
    // The edit arrives as the text "7", while the cached row below still holds the number 1.
    // Comparing both shows that the grid and the cache do not share the value.
    EXPECT_EQ(grid->model()->givenRows()[0].value("Qty", ""), "7");
    EXPECT_TRUE(screen.editSession()->hasChanges());
    EXPECT_EQ((*service->searchResult->items)[0].value("Qty", 0), 1);

    awaitTask(screen.saveEdits());
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_EQ(dialogs.calls.back().text, ResultEditSession::kNoAddress) << "a row without its own address cannot be saved";
    // The progress display opened for saving must be closed again on the failing path too.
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
    // Goes through the same entry point with the choice number of the row menu. The form action is
    // only there to fill the parameter list, as the choice is to select.
    list->chooseForRow(1, static_cast<int>(ResultRowMenuButton::Choice::selectRow), FormAction::view);
    EXPECT_EQ(screen.selection().rows(), std::vector<int>{1});
    awaitTask(screen.nextPage());
    // Proves that the page really changed; without it an empty selection could also come from a
    // paging call that did nothing.
    EXPECT_NE(screen.currentPage(), service);
    EXPECT_TRUE(screen.selection().rows().empty());
}

TEST_F(SearchScreensTest, ADownloadSaysWhereTheFileIsOrWhyThereIsNone)
{
    RecordingNotices notices;
    ShellNotices *previous = ShellServices::setNotices(&notices);
    auto page = std::make_shared<SearchResult>(net::SearchRequest{}, QStringLiteral("https://h/orders"));
    // A value that a spreadsheet would take for a formula. The file is expected to hold '=1+1, as
    // the leading apostrophe marks it as text.
    page->items = std::vector<Value>{Value{{"a", "=1+1"}}};
    auto menu = std::make_shared<MenuPath>();
    // The path has steps upwards in it, while the reported file path is expected to begin with the
    // exports folder.
    menu->pathUrl = QStringLiteral("../../orders");
    SearchResultNavBar bar(SearchResultDisplayType::LIST, [page] { return page; }, menu, {});
    SettingsState::instance().prefs->setValue(ResultExport::exportFolderKey, m_dir.subdir(QStringLiteral("exports")));
    bar.download();
    ASSERT_EQ(notices.sheets.size(), 1);
    // Cutting off the fixed wording leaves the path. The wording is therefore part of what is
    // tested: a changed notice gives a path that does not open.
    const QString path = notices.sheets.front().mid(QStringLiteral("Data is exported to file ").size());
    EXPECT_TRUE(path.startsWith(m_dir.filePath(QStringLiteral("exports"))));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The exact bytes matter: the header line, CR LF, the one row, and no line break at the end.
    EXPECT_EQ(file.readAll(), QByteArray("a\r\n'=1+1"));

    // An ordinary file stands where the export folder should be, so no file can be created beneath
    // it. This makes the export fail without relying on permissions.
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

// A tile shows what the server sent as text, never as markup, and every field is there: painted,
// and as the selectable labels of the tile under the pointer.
TEST(ResultTiles, ShowEveryFieldAsPlainText)
{
    auto page = std::make_shared<SearchResult>(net::SearchRequest{.pageSize = 10}, QStringLiteral("https://h/items"));
    page->items = std::vector<Value>{Value{{"ItemNumber", "ITM-1"}, {"Note", "<b>bold</b> & <i>more</i>"}, {"Uom", "Each"}}};
    ResultRowSettings settings;
    settings.definition = std::make_shared<EntityDefinition>(QStringLiteral("items"), std::nullopt, EntityType::oracleCloud);
    ResultTileView view(page, settings, ResultViewHooks{}, nullptr);
    // The view is never shown in this test. The grab that follows renders it off screen, which is
    // enough for the tiles to get their places.
    view.resize(800, 600);
    (void)view.grab();
    ResultTileCanvas *canvas = view.canvas();
    ASSERT_NE(canvas, nullptr);
    // Taken before the pointer arrives, so these texts come from painting alone and not from the
    // labels of a live tile.
    const QStringList painted = canvas->tileTexts(0);
    // A move without any button is a hover. It is sent to the viewport, the widget on which the
    // tiles are painted and whose coordinates tileRect() uses.
    QMouseEvent hover(QEvent::MouseMove, QPointF(canvas->tileRect(0).center()), QPointF(canvas->tileRect(0).center()),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas->viewport(), &hover);
    ASSERT_NE(canvas->liveTileWidget(), nullptr) << "the tile under the pointer is live";
    QStringList texts;
    for (QLabel *label : canvas->liveTileWidget()->findChildren<QLabel *>()) {
        texts << label->text();
        // QLabel's default, AutoText, would recognise the tags in the note and render them, so
        // plain text has to be set on every label.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    // The first field appears as one text, name and value joined, while the others have name and
    // value as separate texts. Both the painted and the live list must contain them exactly.
    for (const char *shown : {"Item Number : ITM-1", "Note", "<b>bold</b> & <i>more</i>", "Uom", "Each"}) {
        EXPECT_TRUE(painted.contains(QString::fromUtf8(shown))) << shown << " in " << painted.join(" | ").toStdString();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(shown))) << shown << " in " << texts.join(" | ").toStdString();
    }
}

namespace {

// A page of `rows` items as the Oracle Cloud connector reads it.
std::shared_ptr<SearchResult> itemsPage(int rows, const std::function<Value(int)> &extra = {})
{
    // Builds the JSON reply of a full page and reads it with the real reader, so the page has the
    // shape the views get from a search, without a network.
    Value items = Value::array();
    for (int i = 0; i < rows; ++i) {
        Value item{{"ItemNumber", "ITM-" + std::to_string(i)}, {"Description", "Hex Bolt M8"}, {"Uom", "Each"}};
        // An empty function tests false and is skipped. update() overwrites keys that exist
        // already, so a caller can replace the description as well as add fields.
        if (extra)
            item.update(extra(i));
        items.push_back(std::move(item));
    }
    auto page = std::make_shared<SearchResult>(net::SearchRequest{.pageSize = rows}, QStringLiteral("https://h/items"));
    // Count and limit both equal the number of rows, and hasMore is false, so the reply describes
    // a single complete page.
    const Value reply{{"items", items}, {"count", rows}, {"hasMore", false}, {"limit", rows}, {"offset", 0}};
    (void)SearchResultRepository::readReply(EntityType::oracleCloud, QString::fromStdString(reply.dump()), *page);
    return page;
}

ResultRowSettings itemSettings()
{
    ResultRowSettings settings;
    settings.definition = std::make_shared<EntityDefinition>(QStringLiteral("items"), std::nullopt, EntityType::oracleCloud);
    return settings;
}

// The counterpart of the fixture's show() for tests without it; it leaves the global device size
// alone. Call it before reading any geometry, and again after a change of size.
void settle(QWidget *w, QSize size)
{
    w->resize(size);
    w->show();
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QTest::qWait(5);
    }
}

// `buttons` is what is held after the event: left for a press or a drag, none for a release or a
// hover. A move has no button of its own, hence the case distinction. sendEvent() returns after
// the event is handled, so its effect can be checked at once.
void press(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

// Columns by the view's width: one below 440, then one per 400; column h holds the tiles h, h + C,
// ..., each tile right under the one before it in its column.
TEST(ResultTiles, StandInColumnsByTheWidth)
{
    const auto page = itemsPage(7);
    const struct {
        int width;
        // The widths lie on both sides of the limits: 799 still gives one column and 800 two,
        // while 1280 / 400 = 3.2 gives three.
        int columns;
    } cases[] = {{390, 1}, {439, 1}, {440, 1}, {799, 1}, {800, 2}, {1280, 3}};
    for (const auto &c : cases) {
        ResultTileView view(page, itemSettings(), ResultViewHooks{}, nullptr);
        settle(&view, QSize(c.width, 700));
        ResultTileCanvas *canvas = view.canvas();
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(view.columnCount(), c.columns) << c.width;
        for (int i = 0; i < 7; ++i) {
            const QRect tile = canvas->tileRect(i);
            // With three columns, tile 4 belongs to column 4 % 3 = 1, so it must share its left
            // edge with tile 1.
            const QRect first = canvas->tileRect(i % c.columns);
            EXPECT_EQ(tile.left(), first.left()) << "tile " << i << " stands in column " << i % c.columns << " at " << c.width;
            // QRect::bottom() is the last row inside the tile, so + 1 is the first free row and 8
            // is the gap. Tile 4 of three columns is measured against tile 1, not against tile 3
            // beside it.
            if (i >= c.columns)
                EXPECT_EQ(tile.top(), canvas->tileRect(i - c.columns).bottom() + 1 + 8) << "tile " << i << " at " << c.width;
            if (i % c.columns > 0)
                EXPECT_GT(tile.left(), canvas->tileRect(i - 1).right()) << "columns stand side by side";
            EXPECT_LE(tile.right(), canvas->viewport()->width()) << "no tile reaches past the view";
        }
    }
}

// Each tile in its row's pale tint, a selected one light green, as painted.
TEST(ResultTiles, PaintEachTileInItsColour)
{
    const auto page = itemsPage(4);
    ResultViews::RowSelection selection;
    // The view gets a pointer to this selection, so it is declared before the view and outlives
    // it.
    selection.select(2);
    ResultTileView view(page, itemSettings(), ResultViewHooks{}, &selection);
    settle(&view, QSize(1280, 700));
    ResultTileCanvas *canvas = view.canvas();
    const QImage shot = canvas->viewport()->grab().toImage();
    for (int i = 0; i < 4; ++i) {
        const QColor tint = shell::getTextColor(i + 100);
        // The tint supplies only the hue; saturation and lightness are fixed to keep the tile
        // pale. hslHueF() gives -1 for a grey, which has no hue, and the max turns that into 0.
        const QColor expected = i == 2 ? QColor::fromRgba(0xFFBFE6C0)
                                       : QColor::fromHslF(std::max(0.0f, tint.hslHueF()), 0.45f, 0.92f);
        // Checks the colour the canvas reports, and below it the pixel actually painted; either
        // could be wrong without the other.
        EXPECT_EQ(canvas->tileBackground(i), expected) << i;
        // Inside the box, left of every text.
        const QRect r = canvas->tileRect(i);
        EXPECT_EQ(shot.pixelColor(r.left() + 4, r.center().y()).rgb(), expected.rgb()) << "tile " << i;
    }
    EXPECT_NE(canvas->tileBackground(0), canvas->tileBackground(1)) << "rows are told apart by colour";
}

// A long value wraps inside its tile, a long name is cut short with its whole name at hand.
TEST(ResultTiles, WrapLongValuesAndShortenLongNames)
{
    const QString longValue = QStringLiteral("a value long enough to need several lines in a tile of four hundred "
                                             "pixels, and then some more words to be sure of it");
    const QString longName = QStringLiteral("AFieldNameFarTooLongForItsBoxOfOneHundredAndSixty");
    // The same fields in both tiles; only the first one's remark is long.
    const auto page = itemsPage(2, [&](int i) {
        return Value{{"Remark", i == 0 ? longValue.toStdString() : "short"}, {longName.toStdString(), "x"}};
    });
    ResultTileView view(page, itemSettings(), ResultViewHooks{}, nullptr);
    settle(&view, QSize(1280, 700));
    ResultTileCanvas *canvas = view.canvas();
    // Both tiles have the same fields, so a difference in height comes from the wrapped remark.
    // More than 25 pixels rules out a mere rounding difference.
    EXPECT_GT(canvas->tileRect(0).height(), canvas->tileRect(1).height() + 25) << "the wrapped value makes its tile taller";
    const QStringList texts = canvas->tileTexts(0);
    EXPECT_TRUE(texts.contains(longValue)) << "the value is whole, only wrapped";
    // A shortened name ends in the single character U+2026, so chopping one character leaves a
    // plain prefix, which must be the beginning of the long name.
    const auto shortened = std::find_if(texts.begin(), texts.end(), [](const QString &t) { return t.endsWith(QChar(0x2026)); });
    ASSERT_NE(shortened, texts.end());
    EXPECT_TRUE(longName.startsWith(shortened->chopped(1)));

    // Tooltips belong to labels, and labels exist only in a live tile, so tile 0 is turned live
    // without the pointer.
    canvas->showLive(0);
    QLabel *name = nullptr;
    // The live label shows the same shortened text that was painted, which is how it is found; the
    // whole name is then in its tooltip.
    for (QLabel *label : canvas->liveTileWidget()->findChildren<QLabel *>(QStringLiteral("resultTileFieldName")))
        if (label->text() == *shortened)
            name = label;
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->toolTip(), longName);
}

// The tile under the pointer turns live without a visible change: its labels stand exactly where
// the texts were painted, wrapped and shortened alike.
TEST(ResultTiles, ALiveTileLooksLikeItsPaintedSelf)
{
    const auto page = itemsPage(3, [](int i) {
        return Value{{"Remark", i == 0 ? "a remark long enough to wrap over two or three lines of the tile's value column" : "short"},
                     {"AVeryLongFieldNameThatDoesNotFitItsBox", "x"}};
    });
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        ResultTileView view(page, itemSettings(), ResultViewHooks{}, nullptr);
        settle(&view, size);
        ResultTileCanvas *canvas = view.canvas();
        const QRect tile = canvas->tileRect(0);
        // Must be taken before the pointer move below, since afterwards the labels cover the
        // painted texts.
        const QImage painted = canvas->viewport()->grab(tile).toImage();
        press(canvas->viewport(), QEvent::MouseMove, tile.center(), Qt::NoButton);
        ASSERT_EQ(canvas->liveTile(), 0);
        // Grabbing the viewport also renders its child widgets, so this image contains the live
        // labels over the same rectangle.
        const QImage live = canvas->viewport()->grab(tile).toImage();
        int differing = 0;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x)
                differing += painted.pixel(x, y) != live.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << "at " << size.width() << " wide";
    }
}

// Without items the view says so, and paints no tiles.
TEST(ResultTiles, SayNoItemsFoundWithoutItems)
{
    // The items are never set on this page. canvas() is then null, so code that uses the canvas
    // has to check for it.
    auto page = std::make_shared<SearchResult>(net::SearchRequest{.pageSize = 10}, QStringLiteral("https://h/items"));
    ResultTileView view(page, itemSettings(), ResultViewHooks{}, nullptr);
    settle(&view, QSize(390, 844));
    auto *label = view.findChild<QLabel *>(QStringLiteral("noItemsFound"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("No items found"));
    EXPECT_EQ(view.canvas(), nullptr);
    EXPECT_EQ(view.laidOutTiles(), 0);
}

// Pressing on a painted value and dragging selects its text; the keys copy it.
TEST(ResultTiles, CopyASelectedValue)
{
    const auto page = itemsPage(3);
    ResultTileView view(page, itemSettings(), ResultViewHooks{}, nullptr);
    settle(&view, QSize(1280, 700));
    ResultTileCanvas *canvas = view.canvas();
    // -1 means that no tile is live; the test starts from there whatever happened while the view
    // settled.
    canvas->showLive(-1);
    ASSERT_EQ(canvas->liveTile(), -1);
    // Where tile 1 paints "Hex Bolt M8": found through the live tile's own placing.
    canvas->showLive(1);
    QLabel *value = nullptr;
    for (QLabel *label : canvas->liveTileWidget()->findChildren<QLabel *>(QStringLiteral("resultTileFieldValue")))
        if (label->text() == QStringLiteral("Hex Bolt M8"))
            value = label;
    ASSERT_NE(value, nullptr);
    // The label's place within the tile is noted as a rectangle, because the label itself goes
    // away with the live tile.
    const QRect inTile = value->geometry();
    // Back to painted tiles, so that the press below starts on a painted value and has to turn the
    // tile live itself.
    canvas->showLive(-1);

    QWidget *viewport = canvas->viewport();
    const QPoint origin = canvas->tileRect(1).topLeft() + inTile.topLeft();
    // Viewport coordinates: one pixel inside the left edge and just short of the right one, at
    // half height, so that the drag spans the whole text.
    const QPoint start = origin + QPoint(1, inTile.height() / 2);
    const QPoint end = origin + QPoint(inTile.width() - 2, inTile.height() / 2);
    press(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton);
    ASSERT_EQ(canvas->liveTile(), 1) << "the pressed tile turns live under the press";
    EXPECT_EQ(canvas->currentTile(), 1);
    press(viewport, QEvent::MouseMove, end, Qt::LeftButton);
    press(viewport, QEvent::MouseButtonRelease, end, Qt::NoButton);
    // The earlier pointer belonged to a live tile that has been dismissed, so the label is
    // searched again, this time by its selection.
    value = nullptr;
    for (QLabel *label : canvas->liveTileWidget()->findChildren<QLabel *>(QStringLiteral("resultTileFieldValue")))
        if (label->hasSelectedText())
            value = label;
    ASSERT_NE(value, nullptr) << "the drag selected a value";
    EXPECT_EQ(value->selectedText(), QStringLiteral("Hex Bolt M8"));

    // Moving on over another tile keeps the selection for the copy that follows.
    press(viewport, QEvent::MouseMove, canvas->tileRect(2).center(), Qt::NoButton);
    EXPECT_EQ(canvas->liveTile(), 1);
    // focusWidget() of the view tells which child would get the keys, whether or not the window is
    // the active one.
    EXPECT_EQ(view.focusWidget(), value) << "the pressed label has the keyboard";
    // Emptied first, so that text left on the clipboard by an earlier step cannot make the check
    // pass.
    QApplication::clipboard()->clear();
    QTest::keyClick(view.focusWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Hex Bolt M8"));
    // A selection of length 0 clears the one made by the drag, so the whole text can only be
    // selected again by the keys.
    value->setSelection(0, 0);
    QTest::keyClick(view.focusWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(value->selectedText(), QStringLiteral("Hex Bolt M8")) << "select-all takes the value whole";

    // A right press on a field offers copying and selecting all, nothing else; Copy without a
    // selection takes the field's whole text.
    const auto choose = [&](QPoint at, const QString &choice) {
        QStringList offered;
        // The menu holds up sendEvent() below until it closes, so the answer has to be prepared
        // beforehand: the timer fires in the menu's own event loop, notes the entries, triggers
        // the chosen one and closes the menu. `offered` is captured by reference, which works
        // because the timer runs before this function returns. Without a menu the list stays
        // empty.
        QTimer::singleShot(0, [&offered, choice] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions())
                    offered << action->text();
                for (QAction *action : menu->actions())
                    if (action->text() == choice)
                        action->trigger();
                menu->close();
            }
        });
        QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &menuAsked);
        return offered;
    };
    value->setSelection(0, 0);
    QApplication::clipboard()->clear();
    // Tile 2's "Each", where tile 1 (live, the same fields) shows its own.
    QRect eachInTile;
    for (QLabel *label : canvas->liveTileWidget()->findChildren<QLabel *>(QStringLiteral("resultTileFieldValue")))
        if (label->text() == QStringLiteral("Each"))
            eachInTile = label->geometry();
    ASSERT_FALSE(eachInTile.isEmpty());
    // Tile 2 is not live yet, so the point is put together from its corner and the place of the
    // same field in tile 1.
    const QPoint onEach = canvas->tileRect(2).topLeft() + eachInTile.topLeft() + QPoint(1, eachInTile.height() / 2);
    // The point lies on tile 1's description, whose selection was cleared, so Copy has to fall
    // back to the field's whole text.
    EXPECT_EQ(choose(start, QStringLiteral("Copy")), (QStringList{QStringLiteral("Copy"), QStringLiteral("Select All")}));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Hex Bolt M8"));
    choose(onEach, QStringLiteral("Select All"));
    EXPECT_EQ(canvas->liveTile(), 2) << "the pressed tile turns live";
    // childAt() expects coordinates within the live tile, so the tile's own position in the
    // viewport is subtracted.
    auto *each = qobject_cast<QLabel *>(canvas->liveTileWidget()->childAt(onEach - canvas->liveTileWidget()->pos()));
    ASSERT_NE(each, nullptr);
    EXPECT_EQ(each->selectedText(), each->text());
    EXPECT_EQ(each->text(), QStringLiteral("Each"));
}

// Only what the user scrolls to is laid out; each width once, and a width seen before is not laid
// out again; the first tile in sight stays in sight across a resize.
TEST(ResultTiles, LayOutOnlyWhatComesIntoSight)
{
    const auto page = itemsPage(1000);
    ResultTileView view(page, itemSettings(), ResultViewHooks{}, nullptr);
    settle(&view, QSize(1280, 700));
    ResultTileCanvas *canvas = view.canvas();
    // The number laid out for one window, used below as the measure for how much later steps may
    // add.
    const int first = view.laidOutTiles();
    EXPECT_GT(first, 3);
    EXPECT_LT(first, 60) << "a window's worth, not the page";
    QScrollBar *bar = canvas->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0) << "the scroll bar reaches past what was laid out";

    // Ten windows further down, far enough to need new layout yet well short of the 1000 rows,
    // hence the upper bound of 400.
    bar->setValue(bar->value() + 10 * bar->pageStep());
    QApplication::processEvents();
    const int scrolled = view.laidOutTiles();
    EXPECT_GT(scrolled, first);
    EXPECT_LT(scrolled, 400);
    // The tile near the top left corner is the one whose place must survive the resize; a negative
    // answer would mean that the point hit no tile.
    const int inSight = canvas->tileAt(QPoint(10, 20));
    ASSERT_GE(inSight, 0);

    settle(&view, QSize(900, 700));
    EXPECT_EQ(view.columnCount(), 2);
    // The count is that of the current width. Two columns at 900 pixels need the tiles up to the
    // one in sight plus what the window shows, and two windows' worth is allowed for the latter.
    EXPECT_LE(view.laidOutTiles(), inSight + 2 * first) << "the new width is laid out only as far as it shows";
    const QRect kept = canvas->tileRect(inSight);
    EXPECT_TRUE(kept.intersects(canvas->viewport()->rect())) << "tile " << inSight << " still in sight: " << kept.top();

    settle(&view, QSize(1280, 700));
    EXPECT_GE(view.laidOutTiles(), scrolled) << "a width seen before keeps its layout";

    QTest::keyClick(canvas, Qt::Key_End);
    EXPECT_EQ(canvas->currentTile(), 999);
    // A tile's top depends on the tiles above it in its column, so reaching the last one means
    // laying out all 1000.
    EXPECT_EQ(view.laidOutTiles(), 1000);
    EXPECT_TRUE(canvas->tileRect(999).intersects(canvas->viewport()->rect()));
    bar->setValue(bar->maximum());
    // With three columns, the last three tiles are the lowest of columns 1, 2 and 0, as 997 % 3 =
    // 1, 998 % 3 = 2 and 999 % 3 = 0. The lowest of their bottoms is the end of the page.
    const int lastBottom = std::max({canvas->tileRect(997).bottom(), canvas->tileRect(998).bottom(), canvas->tileRect(999).bottom()});
    EXPECT_EQ(lastBottom + 1, canvas->viewport()->height()) << "at the end the scroll bar is exact";
}

// A jump far ahead (End, the scroll bar dragged to the end) is laid out over several turns of
// the event loop, not in one: the keyboard is on the last tile at once and the view gets there.
TEST(ResultTiles, AJumpFarAheadIsLaidOutOverSeveralTurns)
{
    const auto page = itemsPage(6000);
    // Turns the event loop until the condition holds, at most 200 times, and returns the
    // condition's final state, so a view that gets stuck fails the test instead of hanging it.
    const auto reaches = [](const std::function<bool()> &done) {
        for (int turn = 0; turn < 200 && !done(); ++turn)
            QApplication::processEvents();
        return done();
    };
    {
        ResultTileView view(page, itemSettings(), ResultViewHooks{}, nullptr);
        settle(&view, QSize(1280, 700));
        ResultTileCanvas *canvas = view.canvas();
        QTest::keyClick(canvas, Qt::Key_End);
        EXPECT_EQ(canvas->currentTile(), 5999);
        // Read before any further turn of the event loop, so it counts what the key press itself
        // laid out.
        EXPECT_LT(view.laidOutTiles(), 6000) << "not all in the turn of the key";
        EXPECT_TRUE(canvas->accessibleDescription().startsWith(QStringLiteral("Tile 6000 of 6000: Item Number : ITM-5999")))
            << canvas->accessibleDescription().toStdString();
        EXPECT_TRUE(reaches([&] { return view.laidOutTiles() == 6000 && canvas->tileRect(5999).intersects(canvas->viewport()->rect()); }));
    }
    {
        // A new view, since the first one has laid out the whole page already and would have
        // nothing left to do over several turns.
        ResultTileView view(page, itemSettings(), ResultViewHooks{}, nullptr);
        settle(&view, QSize(1280, 700));
        ResultTileCanvas *canvas = view.canvas();
        QScrollBar *bar = canvas->verticalScrollBar();
        bar->setValue(bar->maximum());
        EXPECT_LT(view.laidOutTiles(), 6000);
        const auto lastBottom = [&] {
            return std::max({canvas->tileRect(5997).bottom(), canvas->tileRect(5998).bottom(), canvas->tileRect(5999).bottom()});
        };
        ASSERT_TRUE(reaches([&] { return view.laidOutTiles() == 6000; }));
        // One more turn lets the scroll bar take up the final height after the last tile has been
        // placed.
        QApplication::processEvents();
        EXPECT_EQ(bar->value(), bar->maximum()) << "dragged to the end, the view stays at the end";
        EXPECT_EQ(lastBottom() + 1, canvas->viewport()->height());

        // Narrowed down there, the first tile in sight comes back to the top once laid out.
        const int inSight = canvas->tileAt(QPoint(10, 20));
        ASSERT_GE(inSight, 0);
        settle(&view, QSize(900, 700));
        ASSERT_TRUE(reaches([&] { return canvas->tileRect(inSight).intersects(canvas->viewport()->rect()); }));
    }
}

// The list view's cards are made, measured and placed only near the sight: a page of 1,000 rows
// makes a window's worth, the end of the page is reached at once, and cards never overlap, whatever
// their height (an opened card, titles wrapped on a narrow window).
TEST(ResultCards, AreMadeAndPlacedOnlyNearTheSight)
{
    // Overrides the description in rows 0, 7, 14 and so on, so that cards of different heights are
    // mixed.
    const auto page = itemsPage(1000, [](int i) {
        return Value{{"Description", i % 7 == 0 ? "A long description that wraps the title over more than one line of its card"
                                                : "Hex Bolt M8"}};
    });
    ResultListView view(page, itemSettings(), ResultViewHooks{}, nullptr);
    settle(&view, QSize(1280, 800));
    auto *scroll = view.findChild<QScrollArea *>(QStringLiteral("resultCards"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(view.builtCards(), 5);
    EXPECT_LT(view.builtCards(), 60) << "a window's worth, not the page";
    // Hidden cards are left out, and the rest are sorted by their row, since the order of child
    // widgets need not be the order of the rows.
    const auto shownCards = [&] {
        QList<QWidget *> cards;
        for (QWidget *card : view.findChildren<QWidget *>(QStringLiteral("resultCard")))
            if (card->isVisibleTo(&view))
                cards << card;
        std::sort(cards.begin(), cards.end(),
                  [](QWidget *a, QWidget *b) { return a->property("rowIndex").toInt() < b->property("rowIndex").toInt(); });
        return cards;
    };
    // Checks three rules: the rows follow one another without a hole, no card begins before the
    // one above has ended, and each height is the one the card asks for at its width. The ASSERT
    // in it leaves the lambda, not the test.
    const auto expectStacked = [&](const char *where) {
        const QList<QWidget *> cards = shownCards();
        ASSERT_FALSE(cards.isEmpty()) << where;
        for (int i = 1; i < cards.size(); ++i) {
            EXPECT_EQ(cards[i]->property("rowIndex").toInt(), cards[i - 1]->property("rowIndex").toInt() + 1) << where;
            EXPECT_GT(cards[i]->geometry().top(), cards[i - 1]->geometry().bottom()) << where << ", card " << i;
            EXPECT_EQ(cards[i]->height(), cards[i]->heightForWidth(cards[i]->width())) << where << ", card " << i;
        }
    };
    expectStacked("first screen");

    QScrollBar *bar = scroll->verticalScrollBar();
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    QList<QWidget *> cards = shownCards();
    ASSERT_FALSE(cards.isEmpty());
    EXPECT_EQ(cards.back()->property("rowIndex").toInt(), 999);
    // A card's height() lies one past its last pixel row, so the mapped point equals the
    // viewport's height exactly when no space is left below the card.
    EXPECT_EQ(cards.back()->mapTo(scroll->viewport(), QPoint(0, cards.back()->height())).y(), scroll->viewport()->height())
        << "the last card ends where the view ends";
    // Far fewer than 1000, so the jump did not make the cards of the rows in between.
    EXPECT_LT(view.builtCards(), 120);
    expectStacked("at the end");

    // An opened card pushes the ones below it down.
    QWidget *opened = cards[cards.size() / 2];
    const int closedHeight = opened->height();
    auto *expand = opened->findChild<QToolButton *>(QStringLiteral("resultCardExpand"));
    ASSERT_NE(expand, nullptr);
    expand->click();
    // Two turns, so that work posted while the first one runs is done as well.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_GT(opened->height(), closedHeight + 50);
    expectStacked("a card opened");

    // The narrow window changes the height of cards, including the opened one, so places worked
    // out for the old width no longer hold.
    settle(&view, QSize(390, 844));
    expectStacked("narrow");
    bar->setValue(0);
    QApplication::processEvents();
    expectStacked("back at the top");
    EXPECT_EQ(shownCards().front()->property("rowIndex").toInt(), 0);
}

// Assistive tools see the tiles as the items of a list, each named by its texts and placed where
// it is painted.
TEST(ResultTiles, AreTheItemsOfAnAccessibleList)
{
    const auto page = itemsPage(10);
    ResultTileView view(page, itemSettings(), ResultViewHooks{}, nullptr);
    settle(&view, QSize(1280, 700));
    ResultTileCanvas *canvas = view.canvas();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(canvas);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Result tiles"));
    EXPECT_EQ(list->childCount(), 10);
    QAccessibleInterface *tile = list->child(4);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->role(), QAccessible::ListItem);
    // Children are counted from 0 and the spoken number from 1, so child 4 is "Tile 5 of 10" with
    // item ITM-4.
    EXPECT_EQ(tile->text(QAccessible::Name),
              QStringLiteral("Tile 5 of 10: Item Number : ITM-4; Description: Hex Bolt M8; Uom: Each"));
    EXPECT_EQ(list->indexOfChild(tile), 4);
    EXPECT_EQ(tile->parent(), list);
    // The same interface pointer must come back on a second request, so an assistive tool can go
    // on using the one it has.
    EXPECT_EQ(list->child(4), tile) << "one item per tile, kept";
    const QRect painted = canvas->tileRect(2);
    // Accessible rectangles are in screen coordinates, hence the mapping; childAt() below takes
    // the same kind of point and must lead back to the tile.
    EXPECT_EQ(list->child(2)->rect(), QRect(canvas->viewport()->mapToGlobal(painted.topLeft()), painted.size()));
    EXPECT_EQ(list->childAt(list->child(2)->rect().center().x(), list->child(2)->rect().center().y()), list->child(2));
}

// The keyboard moves between tiles, enters one to select its texts and comes back; the view says
// which tile it is on.
TEST(ResultTiles, TheKeyboardMovesBetweenTilesAndIntoOne)
{
    const auto page = itemsPage(10);
    ResultTileView view(page, itemSettings(), ResultViewHooks{}, nullptr);
    settle(&view, QSize(1280, 700));
    ResultTileCanvas *canvas = view.canvas();
    EXPECT_EQ(canvas->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(canvas->accessibleName(), QStringLiteral("Result tiles"));
    // As long as no tile is current, the description gives just the number of tiles.
    EXPECT_EQ(canvas->accessibleDescription(), QStringLiteral("10 tiles"));
    QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_EQ(canvas->currentTile(), 0) << "the first key lands on the first tile in sight";
    QTest::keyClick(canvas, Qt::Key_Right);
    // From tile 0, Right goes to 1, and Down adds the three columns of this width, so the current
    // tile is 1 + 3 = 4.
    QTest::keyClick(canvas, Qt::Key_Down);
    EXPECT_EQ(canvas->currentTile(), 4) << "down is the next tile of the column";
    EXPECT_TRUE(canvas->accessibleDescription().startsWith(QStringLiteral("Tile 5 of 10: Item Number : ITM-4")))
        << canvas->accessibleDescription().toStdString();
    EXPECT_TRUE(canvas->accessibleDescription().contains(QStringLiteral("Description: Hex Bolt M8")));
    QTest::keyClick(canvas, Qt::Key_Return);
    EXPECT_EQ(canvas->liveTile(), 4);
    auto *focused = qobject_cast<QLabel *>(view.focusWidget());
    ASSERT_NE(focused, nullptr) << "Enter goes into the tile";
    EXPECT_EQ(focused->parentWidget(), canvas->liveTileWidget());
    // Sent to the focused label, not to the canvas, as the keyboard is inside the tile at this
    // point.
    QTest::keyClick(focused, Qt::Key_Escape);
    EXPECT_EQ(view.focusWidget(), canvas) << "Escape comes back to the tiles";
}

} // namespace
