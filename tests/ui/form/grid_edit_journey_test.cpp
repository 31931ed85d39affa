// A user's road through the running app's composition, with a real local database: a record's
// lines switched to the table, a cell typed into, the form saved, the table read back.
#include "core/db/app_assets.h"
#include "core/db/database.h"
#include "core/db/db_connection.h"
#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/form/form_header_service.h"
#include "core/form/form_screen_controller.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/initial_database.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "core/shell/global_states.h"
#include "support/await_task.h"
#include "support/event_waits.h"
#include "support/fake_credential_store.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "ui/app/app_composition.h"
#include "ui/form/lines_tab_controller.h"
#include "ui/kit/zan_data_table.h"
#include "ui/navigation/flow_menu.h"
#include "ui/shell/form_screens.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives one widget tree from seeded database rows to a save, with the process-wide state (global
// states, device details, database connection, dialogs) set up before the test and taken down
// after it. Rows read from the module table become the document's items, pass through the service
// and bloc to the screen, are edited in the grid, and go back to the same table through the save
// button. The result is then read with plain SQL, apart from the widgets. Work runs on the event
// loop, so each action is followed by a wait before its outcome is checked.
class GridEditJourney : public testing::Test {
protected:
    void SetUp() override
    {
        GlobalStates::reset();
        DeviceDetails::reset();
        static const QByteArray initial = InitialDatabase::gzipped();
        DbConnection::instance().setSupportFolder(m_dir.path());
        // Only the initial database is served; another asset path gets nullopt. The lambda uses
        // the static bytes without capturing them, so it stays valid after SetUp returns.
        DbConnection::instance().setAssetLoader([](const QString &path) -> std::optional<QByteArray> {
            return path == AppAssets::kInitialDatabase ? std::optional<QByteArray>(initial) : std::nullopt;
        });
        AppComposition::install(m_dir.path(), std::make_shared<FakeCredentialStore>());
        DialogServices::setDialogs(&dialogs);
    }
    void TearDown() override
    {
        // The screen goes first, while the dialogs and the database it was built over are still in
        // place; queued events then run before the connection closes.
        screen.reset();
        QApplication::processEvents();
        // The dialogs are a member of this fixture, so the global pointer must be cleared before
        // the fixture is destroyed.
        DialogServices::setDialogs(nullptr);
        DbConnection::instance().close();
        GlobalStates::reset();
    }
    void settle() const
    {
        // One turn may post work for the next, so a single processEvents is not enough. Eight
        // rounds of 5 ms give roughly 40 ms, a fixed span that does not prove the work has
        // finished.
        for (int i = 0; i < 8; ++i) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
    }
    Database &database() { return DbConnection::instance().database(); }
    std::vector<Value> moduleRows()
    {
        // Ordering by id fixes the positions the test relies on: index 0 is Stock, index 1 is
        // Ledger.
        Statement st(database(), "SELECT * FROM module ORDER BY id");
        return st.allRows();
    }
    template <class T = QWidget>
    T *shown(const QString &name) const
    {
        // Searched from the back, so that among visible widgets sharing a name the last one found
        // wins. Returns null when none is visible, hence the ASSERT_TRUE after each lookup.
        const QList<T *> all = screen->findChildren<T *>(name);
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if ((*it)->isVisibleTo(screen.get()))
                return *it;
        return nullptr;
    }

    TempDir m_dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<QWidget> screen;
};

} // namespace

TEST_F(GridEditJourney, ACellTypedIntoTheLinesTableIsInTheLocalTableAfterSave)
{
    // Two rows let the test tell an edit of the second line from one that also touches the first.
    Statement insert(database(), "INSERT INTO module (module_name, module_code, module_type) VALUES "
                                 "('Stock', 'STK', 'SCM'), ('Ledger', 'GL', 'FIN')");
    insert.run();
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("local__module"), QStringLiteral("module"),
                                                         EntityType::local);
    definition->entityName = QStringLiteral("Modules");
    definition->allowPatch = 1;
    definition->formFields = std::make_shared<EntityDefinition::FieldList>();
    // These names serve both as column names of the table and as the grid's column keys, so they
    // must match the schema.
    for (const char *name : {"module_name", "module_code", "module_type"}) {
        auto field = std::make_shared<MenuFormField>(QString::fromLatin1(name));
        field->label = QString::fromLatin1(name);
        definition->formFields->append(field);
    }
    Value items = Value::array();
    for (const Value &row : moduleRows())
        items.push_back(row);

    // The document is opened as a search result opens it: a service over the entity, given the rows.
    auto service = std::make_shared<FormHeaderService>(
        FormHeaderService::Params{.entityDefinition = definition, .entityPath = QStringLiteral("local__module")});
    auto document = FormHeader::withData(std::make_shared<Value>(Value{{"items", items}}), definition);
    document->entityPath = QStringLiteral("local__module");
    document->formViewMode = FormViewMode::update;
    document->loadFromLocalDb = false;
    service->setFormHeader(document);
    auto bloc = std::make_shared<FormHeaderBloc>(service);
    DeviceDetails::setAll(QSizeF(1280, 800));
    auto menuPath = std::make_shared<MenuPath>();
    menuPath->allowPatch = 1;
    screen.reset(FormScreens::make(bloc, FormScreenSetup{.menuPath = menuPath}));
    ASSERT_TRUE(screen);
    screen->resize(1280, 800);
    screen->show();
    bloc->add(GetFormHeaderEvent{});
    awaitTask(bloc->settled());
    settle();

    // The lines open as cards; the flow menu's grid entry shows them as a table.
    auto *lines = shown<FormMultipleEntityController>(QStringLiteral("formMultipleEntityController"));
    ASSERT_TRUE(lines);
    lines->onTapFunc(QStringLiteral("table"));
    settle();
    auto *table = shown<ZanDataTable>(QStringLiteral("linesTable"));
    ASSERT_TRUE(table);
    QTableView *view = table->bodyView();
    QModelIndex cell;
    // Starts at column 1, passing over column 0, and matches on the key role. Row 1 is the Ledger
    // line.
    for (int column = 1; column < table->model()->columnCount(); ++column)
        if (table->model()->data(table->model()->index(1, column), DataGridModel::KeyRole) == QStringLiteral("module_name"))
            cell = table->model()->index(1, column);
    ASSERT_TRUE(cell.isValid());
    view->setCurrentIndex(cell);
    view->edit(cell);
    settle();
    QLineEdit *box = nullptr;
    for (QLineEdit *candidate : view->viewport()->findChildren<QLineEdit *>())
        if (candidate->isVisible())
            box = candidate;
    ASSERT_TRUE(box) << "the cell opened no editor";
    // Selecting the text makes the typing replace "Ledger" instead of adding to it.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("General ledger"));
    // Return hands the editor's text to the model; the check below reads the model, as nothing has
    // been saved yet.
    QTest::keyClick(box, Qt::Key_Return);
    settle();
    EXPECT_EQ(table->model()->data(cell, Qt::DisplayRole).toString(), QStringLiteral("General ledger"));
    EXPECT_TRUE(FormScreenController::anyUnsavedEdits()) << "the typed line is an unsaved edit";
    QDir().mkpath(QStringLiteral("screenshots"));
    // The picture is for people to look at: the result of saving it is not checked.
    screen->grab().save(QStringLiteral("screenshots/journey_lines_table_edited.png"));

    auto *save = screen->findChild<QToolButton *>(QStringLiteral("saveButton"));
    ASSERT_TRUE(save);
    save->click();
    const auto savedName = [this] {
        const std::vector<Value> rows = moduleRows();
        // Anything but two rows gives an empty string, so a save that inserted a third row instead
        // of updating would never match.
        return rows.size() == 2 ? value::toQString(rows[1].at("module_name")) : QString();
    };
    // The click may return before the row is written, so the table is polled for up to 3000 ms.
    EXPECT_TRUE(runEventsUntil([&] { return savedName() == QStringLiteral("General ledger"); }, 3000))
        << "the table still holds " << savedName().toStdString();
    // The row can change before the bloc has finished, so its end is awaited before the
    // unsaved-edits flag is checked.
    awaitTask(bloc->settled());
    settle();
    const std::vector<Value> rows = moduleRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(value::toQString(rows[0].at("module_name")), QStringLiteral("Stock"));
    EXPECT_EQ(value::toQString(rows[1].at("module_name")), QStringLiteral("General ledger"));
    // The untouched column shows that the save kept the rest of the edited row.
    EXPECT_EQ(value::toQString(rows[1].at("module_code")), QStringLiteral("GL"));
    EXPECT_FALSE(FormScreenController::anyUnsavedEdits()) << "a saved edit is no longer unsaved";
}
