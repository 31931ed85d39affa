#pragma once

#include "entity_form_screen_fixture.h"
#include "shown_widgets.h"

#include "core/db/app_assets.h"
#include "core/db/db_connection.h"
#include "core/metadata/initial_database.h"
#include "core/metadata/menu_path.h"
#include "support/temp_dir.h"
#include "ui/fields/field_cell_delegate.h"
#include "ui/form/lines_tab_controller.h"
#include "ui/kit/zan_data_table.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTableView>

// A form screen over the fake service whose lines tabs can look for menu paths: the database is
// a fresh copy of the initial one in a folder of the test's own.
class LinesTabFixture : public EntityFormScreenFixture {
protected:
    void SetUp() override
    {
        EntityFormScreenFixture::SetUp();
        settleRounds = 8;
        // Grid cells are edited with the field controls, as in the app.
        FieldCellDelegate::install();
        static const QByteArray initial = InitialDatabase::gzipped();
        DbConnection::instance().setSupportFolder(m_dir.path());
        DbConnection::instance().setAssetLoader([](const QString &path) -> std::optional<QByteArray> {
            return path == AppAssets::kInitialDatabase ? std::optional<QByteArray>(initial) : std::nullopt;
        });
    }
    void TearDown() override
    {
        EntityFormScreenFixture::TearDown();
        GridCellEditors::setMaker({});
        DbConnection::instance().close();
    }
    void open(QSize size = QSize(1280, 800))
    {
        FormScreenSetup setup;
        setup.menuPath = std::make_shared<MenuPath>();
        setup.menuPath->allowDelete = 1;
        EntityFormScreenFixture::open(size, std::move(setup));
    }
    template <class T = QWidget>
    T *find(const QString &key) const
    {
        return newestShown<T>(screen.get(), key);
    }
    FormMultipleEntityController *controller() const
    {
        return find<FormMultipleEntityController>(QStringLiteral("formMultipleEntityController"));
    }
    // The shown table of the lines tab, after switching the tab to that format.
    ZanDataTable *showLinesTable()
    {
        if (!controller())
            return nullptr;
        controller()->onTapFunc(QStringLiteral("table"));
        settle();
        return find<ZanDataTable>(QStringLiteral("linesTable"));
    }
    // The cell of a shown row under a column key (invalid when there is no such column).
    static QModelIndex cellOf(ZanDataTable *table, int row, const QString &key)
    {
        DataGridModel *model = table->model();
        for (int column = 1; column < model->columnCount(); ++column)
            if (model->data(model->index(row, column), DataGridModel::KeyRole).toString() == key)
                return model->index(row, column);
        return {};
    }
    // The text box of the editor open in the grid's body.
    static QLineEdit *openEditorBox(QTableView *view)
    {
        for (QLineEdit *box : view->viewport()->findChildren<QLineEdit *>())
            if (box->isVisible() && !box->isReadOnly())
                return box;
        return nullptr;
    }
    // Types into a cell as a user does: opens its editor, replaces its text, then moves on to
    // another cell, which hands the editor's text to the grid.
    bool typeIntoCell(ZanDataTable *table, int row, const QString &key, const QString &text)
    {
        QTableView *view = table->bodyView();
        const QModelIndex cell = cellOf(table, row, key);
        if (!cell.isValid())
            return false;
        view->setCurrentIndex(cell);
        view->edit(cell);
        settle();
        QLineEdit *box = openEditorBox(view);
        if (!box)
            return false;
        box->selectAll();
        QTest::keyClicks(box, text);
        const int other = cell.row() + 1 < table->model()->rowCount() ? cell.row() + 1 : cell.row() - 1;
        view->setCurrentIndex(table->model()->index(std::max(other, 0), cell.column()));
        settle();
        return true;
    }

    TempDir m_dir;
};
