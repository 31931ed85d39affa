#include "journey.h"

#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/form/form_header_service.h"
#include "core/metadata/menu_path.h"
#include "core/shell/shell_services.h"
#include "ui/form/lines_tab_controller.h"
#include "ui/form/local_modules.h"
#include "ui/form/shown_widgets.h"
#include "ui/kit/zan_data_table.h"
#include "ui/shell/form_screens.h"
#include "ui/shell/navigator.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

// A record's lines edited in their table, in the running app on its shipped database.
class GridEdit : public Journey {
protected:
    // Opens the rows of the local "module" table as the lines of one document, as a result row
    // opens its record: a form service over the entity, given the rows, on a page of its own.
    QWidget *openModuleLines()
    {
        auto definition = LocalModules::definition();
        auto service = std::make_shared<FormHeaderService>(
            FormHeaderService::Params{.entityDefinition = definition, .entityPath = QStringLiteral("local__module")});
        auto document = FormHeader::withData(std::make_shared<Value>(Value{{"items", LocalModules::insertTwo()}}), definition);
        document->entityPath = QStringLiteral("local__module");
        document->formViewMode = FormViewMode::update;
        document->loadFromLocalDb = false;
        m_bloc = std::make_shared<FormHeaderBloc>(service, document);
        auto menuPath = std::make_shared<MenuPath>();
        menuPath->allowPatch = 1;
        QWidget *screen = FormScreens::make(m_bloc, FormScreenSetup{.menuPath = menuPath});
        window().findChild<Navigator *>()->push([screen] { return screen; });
        m_bloc->add(GetFormHeaderEvent{});
        return waitForVisible<FormMultipleEntityController>(QStringLiteral("formMultipleEntityController")) ? screen : nullptr;
    }
    // Types into a cell of the table as a user does: a double click opens the cell's control,
    // the text replaces what it holds, Enter ends the edit.
    bool typeIntoCell(ZanDataTable *table, int row, const QString &key, const QString &text)
    {
        QTableView *view = table->bodyView();
        for (int column = 1; column < table->model()->columnCount(); ++column) {
            const QModelIndex cell = table->model()->index(row, column);
            if (cell.data(DataGridModel::KeyRole).toString() != key)
                continue;
            view->scrollTo(cell);
            const QPoint at = view->visualRect(cell).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
            QLineEdit *box = nullptr;
            (void)waitFor([&] {
                for (QLineEdit *candidate : view->viewport()->findChildren<QLineEdit *>())
                    if (candidate->isVisible())
                        box = candidate;
                return box != nullptr;
            });
            if (!box)
                return false;
            box->selectAll();
            QTest::keyClicks(box, text);
            QTest::keyClick(box, Qt::Key_Return);
            return waitFor([&] { return cell.data(Qt::DisplayRole).toString() == text; });
        }
        return false;
    }

    std::shared_ptr<FormHeaderBloc> m_bloc;
};

TEST_F(GridEdit, ALineTypedIntoTheTableIsInTheLocalTableAfterSaveAndLeavingBeforeAsks)
{
    ASSERT_TRUE(signIn());
    const QString dashboard = topPageName(); // the one the title's dashboard entry leads back to
    QWidget *screen = openModuleLines();
    ASSERT_TRUE(screen);

    // The lines open as cards; the flow menu's grid entry shows them as a table.
    newestShown<FormMultipleEntityController>(screen, QStringLiteral("formMultipleEntityController"))
        ->onTapFunc(QStringLiteral("table"));
    auto *table = waitForVisible<ZanDataTable>(QStringLiteral("linesTable"));
    ASSERT_TRUE(table);
    ASSERT_TRUE(typeIntoCell(table, 1, QStringLiteral("module_name"), QStringLiteral("General ledger")));
    grab(QStringLiteral("grid_edit_1_typed"));

    // Leaving for the dashboard with the edit unsaved asks first; "No" keeps the form.
    ASSERT_TRUE(click(QStringLiteral("titleCurrentDashboard")));
    ASSERT_TRUE(waitForVisible<QWidget>(QStringLiteral("confirmNo"))) << "no question before the edit is lost";
    grab(QStringLiteral("grid_edit_2_leave_question"));
    ASSERT_TRUE(click(QStringLiteral("confirmNo")));
    ASSERT_TRUE(waitFor([&] { return !visible<QWidget>(QStringLiteral("confirmNo")); }));
    EXPECT_EQ(topPage(), screen) << "the form stays";

    ASSERT_TRUE(click(QStringLiteral("saveButton")));
    const auto savedName = [] {
        const std::vector<Value> rows = LocalModules::rows();
        return rows.size() == 2 ? value::toQString(rows[1].at("module_name")) : QString();
    };
    EXPECT_TRUE(waitFor([&] { return savedName() == QLatin1String("General ledger"); }))
        << "the table holds " << savedName().toStdString() << "; shown: " << shownMessages().join(" / ").toStdString();
    const std::vector<Value> rows = LocalModules::rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(value::toQString(rows[0].at("module_name")), QStringLiteral("Stock"));
    EXPECT_EQ(value::toQString(rows[1].at("module_code")), QStringLiteral("GL"));
    grab(QStringLiteral("grid_edit_3_saved"));

    // Saved, nothing is lost by leaving: the dashboard opens without a question.
    ASSERT_TRUE(waitFor([&] { return !m_bloc->isBusy(); }));
    ASSERT_TRUE(click(QStringLiteral("titleCurrentDashboard")));
    EXPECT_TRUE(waitFor([&] { return topPageName() == dashboard; }))
        << "the window shows " << topPageName().toStdString();
    EXPECT_FALSE(visible<QWidget>(QStringLiteral("confirmNo")));
}

} // namespace
