// The cells of a lines table are edited with the field control of their field's kind, bound to
// the row's own line: a coded column offers its choices instead of free text.
#include "lines_tab_fixture.h"

#include "core/document/form_field_texts.h"
#include "core/document/form_header.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "ui/fields/date_form_field.h"
#include "ui/fields/generic_form_field.h"
#include "ui/fields/select_form_field.h"
#include "ui/fields/switch_form_field.h"
#include "ui/fields/text_field_with_scanner.h"

#include <QComboBox>

namespace {

// Two order lines with a text, a coded, a date and a switch column.
std::shared_ptr<FormHeader> ordersWithKinds()
{
    // The list maps code to shown text: a line stores "O" and the choice reads "Open". The tests
    // below depend on the two being different.
    auto status = mainGroupField(QStringLiteral("Status"), InputType::select);
    status->selectList = std::make_shared<Value>(Value{{"O", "Open"}, {"C", "Closed"}});
    auto definition = purchaseOrderDefinition({mainGroupField(QStringLiteral("Item"), InputType::text), status,
                                               mainGroupField(QStringLiteral("NeedBy"), InputType::date),
                                               mainGroupField(QStringLiteral("Urgent"), InputType::switchField)});
    // The rows sit in the document's own "items", not in a child form, so they are reached through
    // the document's `formLines`. Both start with status "O", which lets a test tell a changed
    // line from an untouched one.
    auto document = FormHeader::withData(
        std::make_shared<Value>(Value{{"items", Value::array({
                                           Value{{"Item", "Chair"}, {"Status", "O"}, {"NeedBy", "2026-03-01"}, {"Urgent", "0"}},
                                           Value{{"Item", "Desk"}, {"Status", "O"}, {"NeedBy", "2026-03-02"}, {"Urgent", "1"}},
                                       })}}),
        definition);
    document->entityPath = QStringLiteral("purchaseOrders");
    document->name = QStringLiteral("Lines");
    // The cells have to be editable for these tests, so the document is opened for update.
    document->formViewMode = FormViewMode::update;
    return document;
}

class GridCellControlsTest : public LinesTabFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first, and its document is then replaced by one with the four kinds
        // of column.
        LinesTabFixture::SetUp();
        service->document = ordersWithKinds();
    }
    // The control the open editor of a cell holds.
    FieldControlWidget *openControl(ZanDataTable *table, int row, const QString &key)
    {
        // A key without a column gives an invalid index, which is passed on as null for the
        // caller's ASSERT.
        const QModelIndex cell = cellOf(table, row, key);
        if (!cell.isValid())
            return nullptr;
        // Makes the cell current before opening its editor, then lets the editor be laid out.
        table->bodyView()->setCurrentIndex(cell);
        table->bodyView()->edit(cell);
        settle();
        // Item views parent their editors to the viewport. An editor that was closed may still be
        // there until its deletion is processed, so hidden ones are passed over.
        for (auto *field : table->bodyView()->viewport()->findChildren<GenericFormField *>())
            if (field->isVisible())
                return field->controlWidget();
        return nullptr;
    }
};

} // namespace

TEST_F(GridCellControlsTest, EachColumnIsEditedWithTheControlOfItsKind)
{
    open();
    ZanDataTable *table = showLinesTable();
    ASSERT_TRUE(table);
    struct Case {
        const char *key;
        const char *control;
    };
    // One case for each input kind in the definition, all tried on the first row.
    for (const Case c : {Case{"Item", "TextFieldWithScanner"}, Case{"Status", "SelectFormField"},
                         Case{"NeedBy", "DateFormField"}, Case{"Urgent", "SwitchFormField"}}) {
        SCOPED_TRACE(c.key);
        FieldControlWidget *control = openControl(table, 0, QString::fromLatin1(c.key));
        ASSERT_TRUE(control) << "no field control in the cell";
        // Compares the class name at run time, so a subclass or a plain text control in a coded
        // column would fail.
        EXPECT_STREQ(control->metaObject()->className(), c.control);
        // Moves to the other row to leave the open editor, so that the next round finds just its
        // own control.
        table->bodyView()->setCurrentIndex(table->model()->index(1, 0));
        settle();
    }
    shoot(QStringLiteral("lines_table_controls"));
}

TEST_F(GridCellControlsTest, AChoiceInACodedCellIsTheLinesChangedCode)
{
    open();
    ZanDataTable *table = showLinesTable();
    ASSERT_TRUE(table);
    // Row 1 is the "Desk" line; the cast gives null if the cell holds another kind of control.
    auto *select = qobject_cast<SelectFormField *>(openControl(table, 1, QStringLiteral("Status")));
    ASSERT_TRUE(select);
    QComboBox *combo = select->comboBox();
    // findText gives -1 for a missing text, which the next check catches before the index is used.
    const int closed = combo->findText(QStringLiteral("Closed"));
    ASSERT_GE(closed, 0) << "the choices are the field's list";
    combo->setCurrentIndex(closed);
    // Setting the index from code does not emit `activated`, which Qt keeps for a choice by the
    // user, so the signal is sent by hand.
    Q_EMIT combo->activated(closed);
    // Leaves the edited cell, so the checks below look at the line after editing has ended.
    table->bodyView()->setCurrentIndex(table->model()->index(0, 1));
    settle();

    const FormHeader &line = *service->document->formLines->at(1);
    EXPECT_EQ((*line.formData)["Status"], Value("C")) << "the line holds the code, not the shown text";
    // Stays false if the line has no "Status" field at all, so a missing field fails the test as
    // well.
    bool marked = false;
    for (const auto &field : *line.formFields)
        if (field && field->name == QStringLiteral("Status"))
            marked = line.fieldTexts->isChanged(*field) && line.fieldTexts->text(*field) == QStringLiteral("C");
    EXPECT_TRUE(marked) << "the line's field is marked changed with the code";
    // Outside the editor the table shows the stored code, "C" and not "Closed".
    EXPECT_EQ(table->model()->data(cellOf(table, 1, QStringLiteral("Status")), Qt::DisplayRole).toString(),
              QStringLiteral("C"));
    EXPECT_EQ((*service->document->formLines->at(0)->formData)["Status"], Value("O")) << "the other line is untouched";
}

TEST_F(GridCellControlsTest, Screenshots)
{
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        service->document = ordersWithKinds();
        // open() would otherwise keep the bloc of the round before, with its old document.
        bloc = std::make_shared<FormHeaderBloc>(service, service->newDocument());
        open(size);
        ZanDataTable *table = showLinesTable();
        ASSERT_TRUE(table);
        shoot(QStringLiteral("lines_table_cells"));
        ASSERT_TRUE(openControl(table, 0, QStringLiteral("Status")));
        shoot(QStringLiteral("lines_table_select_open"));
        // Closes the select editor before a date cell in the other row is opened, so that one
        // editor shows in the picture.
        table->bodyView()->setCurrentIndex(table->model()->index(1, 0));
        settle();
        ASSERT_TRUE(openControl(table, 1, QStringLiteral("NeedBy")));
        shoot(QStringLiteral("lines_table_date_open"));
        screen.reset();
        // The second size starts from the same global state as the first, as SetUp runs once for
        // both.
        GlobalStates::reset();
    }
}
