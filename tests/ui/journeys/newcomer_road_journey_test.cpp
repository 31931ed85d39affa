#include "journey.h"

#include "core/db/db_connection.h"
#include "core/foundation/data_folder_lock.h"
#include "core/record/local_table_loader.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"
#include "core/shell/shell_services.h"
#include "ui/kit/zan_data_table.h"
#include "ui/search/entity_search_screen.h"
#include "ui/search/result_list_views.h"
#include "ui/search/result_tile_canvas.h"
#include "core/search/search_result.h"
#include "core/search/search_result_service.h"
#include "ui/login/instance_list.h"
#include "ui/search/search_result_screen.h"
#include "core/pos/pos_order.h"
#include "ui/kit/tiles_panels.h"
#include "ui/pos/pos_catalogue_view.h"
#include "ui/pos/pos_receipt.h"
#include "ui/pos/pos_screen.h"
#include "ui/shell/navigator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QLockFile>
#include <QProcess>
#include <QScrollBar>
#include <QToolButton>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace {

// A new user's road, as tried on a fresh data folder: the tiles, a delete, signing out, Back from
// Applications, closing with an unsaved edit, Enter, and a second copy on the same folder.
class NewcomerRoad : public Journey {
protected:
    Navigator *navigator() const { return window().findChild<Navigator *>(); }
    // Back to the first page of the window.
    void backToFirstPage() const
    {
        while (navigator()->pop())
            QTest::qWait(50);
    }

    // Input through the window, as the platform delivers it: the widget under the point takes it.
    QPoint inWindow(QWidget *w, QPoint at) const { return w->mapTo(&window(), at); }
    void pointAt(QWidget *w, QPoint at) const { QTest::mouseMove(window().windowHandle(), inWindow(w, at)); }
    void clickAt(QWidget *w, QPoint at, Qt::MouseButton button = Qt::LeftButton) const
    {
        QTest::mouseClick(window().windowHandle(), button, {}, inWindow(w, at));
    }
    void doubleClickAt(QWidget *w, QPoint at) const { QTest::mouseDClick(window().windowHandle(), Qt::LeftButton, {}, inWindow(w, at)); }
    // A right click; answers the entries of the menu it opened (closed again), none for no menu.
    QStringList rightClickAt(QWidget *w, QPoint at)
    {
        QStringList offered;
        QTimer::singleShot(50, [&offered] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions())
                    offered << action->text();
                menu->close();
            }
        });
        clickAt(w, at, Qt::RightButton);
        QTest::qWait(100);
        return offered;
    }

    // Signs the one user session out on the start screen's Sessions tab; true once it is gone.
    bool signOut()
    {
        if (!openFromDrawer(QStringLiteral("Home Screen")))
            return false;
        if (!waitFor([&] { return topPageName() == PageNames::homePage; }) || !click(QStringLiteral("sessionsTab")))
            return false;
        const auto &sessions = SessionState::instance().userSessionMap;
        if (sessions.size() != 1) {
            ADD_FAILURE() << sessions.size() << " sessions";
            return false;
        }
        const QString code = sessions.begin().key();
        return click(QStringLiteral("removeSession_") + code)
            && waitFor([&] { return !visible<QWidget>(QStringLiteral("session_") + code); });
    }
};

// Every part of a tile takes clicks, double clicks, right clicks, keys and the wheel, at both
// widths, empty values too; a right click on a field offers its Copy and Select All.
TEST_F(NewcomerRoad, EveryPartOfATileTakesEveryInput)
{
    addNavigationGroups({QStringLiteral("PACKING"), QStringLiteral("RECEIVING"), QStringLiteral("SHIPPING")});
    ASSERT_TRUE(signIn());
    SettingsState::instance().searchResultDisplayType = SearchResultDisplayType::TILE;
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        SCOPED_TRACE(size.width());
        window().resize(size);
        QTest::qWait(200);
        SearchResultScreen *result = searchLocalTable(QStringLiteral("navigation_group"));
        ASSERT_TRUE(result);
        auto *canvas = result->findChild<ResultTileCanvas *>();
        ASSERT_TRUE(canvas);
        ASSERT_EQ(canvas->tiles().size(), 3u);
        QWidget *viewport = canvas->viewport();
        int emptyValues = 0;
        int fieldMenus = 0;
        for (int tile = 0; tile < 3; ++tile) {
            const QRect at = canvas->tileRect(tile);
            pointAt(viewport, at.center());
            ASSERT_TRUE(waitFor([&] { return canvas->liveTile() == tile; })) << "tile " << tile;
            // The parts of the tile, where the user sees them (their places stay while it is live).
            QList<std::pair<QString, QPoint>> parts;
            for (QLabel *label : canvas->liveTileWidget()->findChildren<QLabel *>()) {
                parts.append({label->objectName() + QLatin1Char(':') + label->text(),
                              label->mapTo(viewport, label->rect().center())});
                emptyValues += label->text().isEmpty() ? 1 : 0;
            }
            parts.append({QStringLiteral("corner"), at.topLeft() + QPoint(3, 3)});
            parts.append({QStringLiteral("foot"), QPoint(at.center().x(), at.bottom() - 2)});
            for (const auto &[part, point] : parts) {
                SCOPED_TRACE(part.toStdString());
                clickAt(viewport, point);
                doubleClickAt(viewport, point);
                const QStringList menu = rightClickAt(viewport, point);
                if (part.startsWith(QLatin1String("resultTileField"))) {
                    EXPECT_EQ(menu, (QStringList{QStringLiteral("Copy"), QStringLiteral("Select All")}));
                    ++fieldMenus;
                }
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : viewport, Qt::Key_A,
                                Qt::ControlModifier);
                for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Escape, Qt::Key_Right, Qt::Key_F2, Qt::Key_Up})
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : viewport, key);
                QWidget *under = viewport->childAt(point) ? viewport->childAt(point) : viewport;
                QWheelEvent wheel(QPointF(under->mapFrom(viewport, point)), QPointF(viewport->mapToGlobal(point)), QPoint(),
                                  QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(under, &wheel);
                canvas->verticalScrollBar()->setValue(0);
                pointAt(viewport, at.center());
            }
        }
        EXPECT_GT(fieldMenus, 0);
        EXPECT_GT(emptyValues, 0) << "the rows hold no empty value to click";
        grab(QStringLiteral("newcomer_tiles_%1").arg(size.width()));
        backToFirstPage();
    }
}

// A row deleted from the grid or the list leaves every view of the page; the record, asked for
// again by the row it was shown in, opens as one that no longer exists, with nothing to save.
TEST_F(NewcomerRoad, ADeletedRowLeavesEveryViewAndOpensAsGone)
{
    addNavigationGroups({QStringLiteral("PACKING"), QStringLiteral("RECEIVING"), QStringLiteral("SHIPPING")});
    ASSERT_TRUE(signIn());
    const auto stored = [] {
        return DbConnection::instance().findBySQL(QStringLiteral("SELECT COUNT(*) AS n FROM navigation_group")).front()["n"].get<qint64>();
    };
    const qint64 before = stored();
    for (const SearchResultDisplayType from : {SearchResultDisplayType::TABLE, SearchResultDisplayType::LIST}) {
        SCOPED_TRACE(from == SearchResultDisplayType::TABLE ? "grid" : "list");
        SettingsState::instance().searchResultDisplayType = from;
        SearchResultScreen *result = searchLocalTable(QStringLiteral("navigation_group"));
        ASSERT_TRUE(result);
        const QStringList shown = rows(result);
        ASSERT_GE(shown.size(), 2);
        Value deletedRow;
        if (ZanDataTable *table = grid(result))
            deletedRow = table->model()->givenRows().at(static_cast<size_t>(table->model()->givenIndex(0)));
        ASSERT_TRUE(chooseRowEntry(result, 0, QStringLiteral("Delete")));
        ASSERT_TRUE(click(QStringLiteral("confirmYes")));
        ASSERT_TRUE(waitFor([&] { return rows(result).size() == shown.size() - 1; })) << rows(result).join('\n').toStdString();
        EXPECT_FALSE(rows(result).contains(shown.front()));
        EXPECT_EQ(stored(), before - (from == SearchResultDisplayType::TABLE ? 1 : 2));
        grab(QStringLiteral("newcomer_deleted_%1").arg(from == SearchResultDisplayType::TABLE ? "grid" : "list"));

        // The other views of the same page: the list or grid, and the tiles.
        auto *toggle = waitForVisible<QToolButton>(QStringLiteral("navBarViewSwitch"));
        ASSERT_TRUE(toggle);
        QTest::mouseClick(toggle, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return rows(result).size() == shown.size() - 1; })) << rows(result).join('\n').toStdString();
        QMetaObject::invokeMethod(result, [result] { result->rebuildWithSearchResultDisplayType(SearchResultDisplayType::TILE); });
        ASSERT_TRUE(waitFor([&] {
            auto *canvas = result->findChild<ResultTileCanvas *>();
            return canvas && canvas->isVisible() && canvas->tiles().size() == static_cast<size_t>(shown.size() - 1);
        }));

        if (from == SearchResultDisplayType::TABLE) {
            // The row as the grid held it, opened through the grid's own row handler, as its row
            // menu does: the record is gone, and says so.
            RowActionRequest view;
            view.action = FormAction::view;
            view.row = deletedRow;
            view.entityDefinition = result->currentPage()->searchResult->definition();
            view.instance = result->currentPage()->appInstance;
            view.context = result;
            QWidget *resultPage = topPage();
            QCoro::Task<> opening = RowActions::run(std::move(view));
            ASSERT_TRUE(waitFor([&] { return topPage() != resultPage; })) << topPageName().toStdString();
            auto *reason = waitForVisible<QLabel>(QStringLiteral("formErrorText"));
            ASSERT_TRUE(reason) << "the form of a deleted record opened as a form";
            EXPECT_EQ(reason->text(), LocalTableLoader::kRecordGone);
            // Nothing to save: no Save in the title bar, nor in its menu.
            EXPECT_FALSE(visible<QWidget>(QStringLiteral("saveButton")));
            const QStringList entries = menuEntries(QStringLiteral("formMenuButton"));
            EXPECT_FALSE(entries.isEmpty());
            EXPECT_FALSE(entries.contains(QStringLiteral("Save"))) << entries.join(", ").toStdString();
            grab(QStringLiteral("newcomer_record_gone"));
            // At a phone's width too; the dashboards below, built wide, no longer hold it wider.
            window().resize(390, 844);
            QTest::qWait(200);
            EXPECT_EQ(window().width(), 390);
            EXPECT_FALSE(visible<QWidget>(QStringLiteral("saveButton")));
            grab(QStringLiteral("newcomer_record_gone_390"));
            window().resize(1280, 800);
            QTest::qWait(200);
        }
        backToFirstPage();
    }
}

// Signing out ends the back-end session only: the instance leaves the active sessions, and
// Settings, Configuration and the point of sale still open from the drawer at either width; an
// order sold then is saved with "unKnown" as its creator.
TEST_F(NewcomerRoad, SigningOutEndsTheSessionAndTheDevicesScreensStayOpen)
{
    ASSERT_TRUE(signIn());
    backToFirstPage();
    ASSERT_TRUE(signOut());
    EXPECT_TRUE(SessionState::instance().userSessionMap.empty());
    EXPECT_TRUE(SessionState::instance().activeSessions.isEmpty()) << "the ended session's instance is still active";
    EXPECT_EQ(navigator()->depth(), 1);
    const struct {
        const char *caption;
        QString page;
    } screens[] = {{"Settings", PageNames::appConfig},
                   {"Configuration", PageNames::customizationList},
                   {"Point of sale", PageNames::posScreen}};
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        SCOPED_TRACE(size.width());
        window().resize(size);
        QTest::qWait(200);
        for (const auto &screen : screens) {
            SCOPED_TRACE(screen.caption);
            ASSERT_TRUE(openFromDrawer(QString::fromLatin1(screen.caption)));
            ASSERT_TRUE(waitFor([&] { return topPageName() == screen.page; }))
                << topPageName().toStdString() << " / " << shownMessages().join(" / ").toStdString();
            QTest::qWait(300);
            grab(QStringLiteral("newcomer_signed_out_%1_%2").arg(screen.page).arg(size.width()));
            if (screen.page != PageNames::posScreen)
                backToFirstPage();
        }
        auto *pos = qobject_cast<PosScreen *>(topPage());
        ASSERT_TRUE(pos);
        ASSERT_TRUE(waitFor([&] { return !pos->isShowingProgress() && pos->catalogue()->model()->rowCount() > 0; }));
        QListView *grid = pos->catalogue()->grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        ASSERT_TRUE(waitFor([&] { return pos->order()->lineCount() == 1; }));
        QTest::mouseClick(pos->orderPanel()->button(QStringLiteral("Save")), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return pos->order()->lineCount() == 0; })) << shownMessages().join('\n').toStdString();
        backToFirstPage();
    }
    const std::vector<Value> headers =
        DbConnection::instance().findBySQL(QStringLiteral("SELECT created_by, last_updated_by FROM pos_order_header"));
    ASSERT_EQ(headers.size(), 2u) << "one order at each width";
    // The order is made by "unKnown"; the local insert writes its own "UnKnown" into every new row.
    for (const Value &header : headers) {
        EXPECT_EQ(value::toQString(header["created_by"]).toLower(), QStringLiteral("unknown"));
        EXPECT_EQ(value::toQString(header["last_updated_by"]).toLower(), QStringLiteral("unknown"));
    }
    const std::vector<Value> lines = DbConnection::instance().findBySQL(QStringLiteral("SELECT created_by FROM pos_order_line"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(SessionState::instance().userSessionMap.empty()) << "selling signed nobody in";
}

// Back from Applications ends at the first screen (not signed in) or the dashboard (signed in).
TEST_F(NewcomerRoad, BackFromApplicationsEndsWhereTheUserCameFrom)
{
    const QString firstScreen = topPageName();
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        SCOPED_TRACE(size.width());
        window().resize(size);
        QTest::qWait(200);
        ASSERT_EQ(topPageName(), firstScreen);
        ASSERT_TRUE(openFromDrawer(QStringLiteral("Applications")));
        ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::applicationList; })) << topPageName().toStdString();
        ASSERT_TRUE(click(QStringLiteral("applicationsBack")));
        ASSERT_TRUE(waitFor([&] { return topPageName() == firstScreen; })) << topPageName().toStdString();
        EXPECT_EQ(navigator()->depth(), 1);
        EXPECT_FALSE(visible<QWidget>(QStringLiteral("appBarBack")));
    }
    window().resize(1280, 800);
    ASSERT_TRUE(signIn());
    const QString dashboard = topPageName();
    ASSERT_TRUE(openFromDrawer(QStringLiteral("Applications")));
    ASSERT_TRUE(waitFor([&] { return topPageName() == PageNames::applicationList; }));
    ASSERT_TRUE(click(QStringLiteral("applicationsBack")));
    ASSERT_TRUE(waitFor([&] { return topPageName() == dashboard; })) << topPageName().toStdString();
    EXPECT_EQ(navigator()->depth(), 1);
    grab(QStringLiteral("newcomer_back_from_applications"));
}

// Closing the window with an unsaved edit asks as Back does; No keeps the window and the edit.
TEST_F(NewcomerRoad, ClosingWithAnUnsavedEditAsksFirst)
{
    addNavigationGroups({QStringLiteral("PACKING")});
    ASSERT_TRUE(signIn());
    SettingsState::instance().searchResultDisplayType = SearchResultDisplayType::LIST;
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        SCOPED_TRACE(size.width());
        window().resize(size);
        QTest::qWait(200);
        SearchResultScreen *result = searchLocalTable(QStringLiteral("navigation_group"));
        ASSERT_TRUE(result);
        ASSERT_TRUE(chooseRowEntry(result, 0, QStringLiteral("View")));
        QWidget *field = nullptr;
        ASSERT_TRUE(waitFor([&] { return (field = visible<QWidget>(QStringLiteral("field_group_name"))) != nullptr; }));
        ASSERT_TRUE(type(field, QStringLiteral("Packing and wrapping")));

        window().close();
        auto *question = waitForVisible<QLabel>(QStringLiteral("confirmQuestion"), 3000);
        ASSERT_TRUE(question) << "closing asked nothing";
        EXPECT_EQ(question->text(), QStringLiteral("Do you really want to leave this form? Its unsaved changes will be lost."));
        EXPECT_TRUE(window().isVisible());
        grab(QStringLiteral("newcomer_close_asks_%1").arg(size.width()));
        ASSERT_TRUE(click(QStringLiteral("confirmNo")));
        QTest::qWait(200);
        EXPECT_TRUE(window().isVisible());
        EXPECT_EQ(fieldText(QStringLiteral("group_name")), QStringLiteral("Packing and wrapping"));
        backToFirstPage();
        QTest::qWait(300); // the form's page goes with its controller
    }
    // With the question answered Yes, the window closes.
    SearchResultScreen *result = searchLocalTable(QStringLiteral("navigation_group"));
    ASSERT_TRUE(result);
    ASSERT_TRUE(chooseRowEntry(result, 0, QStringLiteral("View")));
    QWidget *field = nullptr;
    ASSERT_TRUE(waitFor([&] { return (field = visible<QWidget>(QStringLiteral("field_group_name"))) != nullptr; }));
    ASSERT_TRUE(type(field, QStringLiteral("Packing")));
    window().close();
    ASSERT_TRUE(click(QStringLiteral("confirmYes")));
    EXPECT_TRUE(waitFor([&] { return !window().isVisible(); }));
}

// Enter signs in on the login card and runs a search on a search screen, as the main button.
TEST_F(NewcomerRoad, EnterPressesSignInAndSearch)
{
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        SCOPED_TRACE(size.width());
        quitApp();
        startApp(size);
        addNavigationGroups({QStringLiteral("PACKING%1").arg(size.width())});
        auto *list = waitForVisible<InstanceListWidget>(QStringLiteral("instanceLov"));
        ASSERT_TRUE(list);
        list->choose(list->indexOfKey(QStringLiteral("Instance_Sample_0")));
        auto *card = waitForVisible<QWidget>(QStringLiteral("loginCard"));
        ASSERT_TRUE(card);
        // The key where the user typed last: a text box of the card, or the card.
        QWidget *typedIn = visible<QLineEdit>(QStringLiteral("userName"));
        QTest::keyClick(typedIn ? typedIn : card, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return topPageName().startsWith(QLatin1String("DefaultDashboard")); }))
            << topPageName().toStdString() << " " << shownMessages().join(" / ").toStdString();

        EntitySearchScreen *search = openLocalTable(QStringLiteral("navigation_group"));
        ASSERT_TRUE(search);
        QWidget *control = search->findChild<QWidget *>(QStringLiteral("searchControl_group_code"));
        ASSERT_TRUE(control);
        auto *input = control->findChild<QLineEdit *>();
        ASSERT_TRUE(input);
        QTest::keyClicks(input, QStringLiteral("PACKING%1").arg(size.width()));
        QWidget *searchPage = topPage();
        QTest::keyClick(input, Qt::Key_Enter, Qt::KeypadModifier);
        ASSERT_TRUE(waitFor([&] { return qobject_cast<SearchResultScreen *>(topPage()) && topPage() != searchPage; }))
            << topPageName().toStdString() << " " << shownMessages().join(" / ").toStdString();
        EXPECT_EQ(rows(qobject_cast<SearchResultScreen *>(topPage())).size(), 1);
        grab(QStringLiteral("newcomer_enter_searched_%1").arg(size.width()));
    }
}

// One copy per data folder: a second start on the folder in use names it and stops, the first
// runs on; the lock of a copy that ended without letting go is taken over.
TEST_F(NewcomerRoad, ASecondCopyOnTheSameFolderStops)
{
    addNavigationGroups({QStringLiteral("PACKING")});
    ASSERT_TRUE(signIn());
    const QString folder = m_folder.subdir("data");
    const std::unique_ptr<RunningApp> second = RunningApp::start({.dataFolder = folder});
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->window());
    ASSERT_TRUE(second->refusal());
    EXPECT_EQ(*second->refusal(), DataFolderLock::inUseText(QDir::toNativeSeparators(folder)));
    // The first copy goes on as it was.
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(topPageName().startsWith(QLatin1String("DefaultDashboard"))) << topPageName().toStdString();
    ASSERT_TRUE(searchLocalTable(QStringLiteral("navigation_group")));

    // A crashed copy's lock: the file stays, its process is gone.
    quitApp();
    const QString lockPath = QDir(folder).filePath(DataFolderLock::kFileName);
    ASSERT_FALSE(QFile::exists(lockPath)) << "a copy that quit lets go of its lock";
    QProcess gone;
    gone.start(QStringLiteral("sleep"), {QStringLiteral("0.1")});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    {
        QLockFile mine(lockPath);
        ASSERT_TRUE(mine.tryLock(0));
        QFile file(lockPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = file.readAll().split('\n');
        file.close();
        mine.unlock();
        lines[0] = QByteArray::number(deadPid);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines.join('\n'));
    }
    startApp();
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(signIn());
}

} // namespace
