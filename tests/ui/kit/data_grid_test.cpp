/*
 * Drives the data table in a window, and its model on its own, through column widths, cell texts,
 * filters, edits, row actions and menu entries. A typical test turns a JSON text into rows, hands
 * them to a new table, acts on its filter boxes or rows and reads the result back from the model,
 * where column 0 is Actions and the data starts at 1. A typed filter takes effect when the focus
 * enters another filter box, so a test has to move on before it reads rows. Dialogs and the row
 * action handler are static settings shared by the whole process.
 */
#include "kit_fixture.h"

#include "core/document/form_header.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "support/await_task.h"
#include "support/scripted_dialogs.h"
#include "ui/kit/menu_entries.h"
#include "ui/kit/zan_data_table.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

namespace {

// The text has to be a JSON array. Its elements are copied in order without a check that they are
// objects: [{"a":1}, 5] gives two rows, the second a bare number, which the test of invalid rows
// needs.
std::vector<Value> rowsOf(const char *json)
{
    std::vector<Value> rows;
    for (const auto &r : Value::parse(json))
        rows.push_back(r);
    return rows;
}

// Three purchase-order lines; only the second mentions "bolt".
const char *kThreeRows = R"([
  {"LineNumber":"1","Item":"Nut M8","Quantity":10,"NeedByDate":"2024-03-01"},
  {"LineNumber":"2","Item":"Hex Bolt","Quantity":4,"NeedByDate":"2024-03-02"},
  {"LineNumber":"3","Item":"Washer","Quantity":null,"NeedByDate":"2024-03-03"}])";

class DataGrid : public KitWindowTest {
protected:
    void SetUp() override
    {
        KitWindowTest::SetUp();
        DialogServices::setDialogs(&dialogs);
    }
    void TearDown() override
    {
        // The services were given the address of a member of this fixture. It is withdrawn before
        // the fixture is destroyed, or a later test could reach a dialogs object that is gone.
        DialogServices::setDialogs(nullptr);
        KitWindowTest::TearDown();
    }
    // The window is the grid's parent and deletes it, so a test may call this several times; the
    // grids then lie over each other, each filling the window. Events are processed once so that
    // pending layout work is done before anything is measured.
    ZanDataTable *show(std::vector<Value> rows, ZanDataTableOptions options)
    {
        auto *grid = new ZanDataTable(std::move(rows), std::move(options), window.get());
        grid->setGeometry(window->rect());
        grid->show();
        QApplication::processEvents();
        return grid;
    }
    static QStringList shownColumn(ZanDataTable *grid, int column)
    {
        QStringList texts;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            texts << grid->model()->index(r, column).data(Qt::EditRole).toString();
        return texts;
    }
    // Types a filter, then moves into another filter box, as a user does.
    void filterBy(ZanDataTable *grid, const QString &key, const QString &text, const QString &nextKey)
    {
        grid->filterBox(key)->setText(text);
        focusInto(grid->filterBox(nextKey));
    }
    // What the box receives when the user clicks or tabs into it.
    static void focusInto(QWidget *box)
    {
        // The event is handed straight to the box, so the result does not hang on whether the
        // platform makes the test window active. sendEvent returns after delivery, which lets the
        // event live on the stack.
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(box, &in);
        QTest::qWait(20);
    }
    ScriptedDialogs dialogs;
};

TEST_F(DataGrid, ColumnWidthRule)
{
    struct Case {
        const char *name;
        std::optional<InputType> inputType;
        bool readOnlyField;
        ZanDataTableType type;
        int expected;
    };
    // In a search result Quantity stays at 100 even as a select. In a form the same select gives
    // 160, but 100 once the field is read-only. There the input type also outranks the name:
    // ShipDate is 100 as a number and 160 as text. No case expects the 50 passed in below, so with
    // a field the rule decides alone.
    const Case cases[] = {
        {"creationDate", std::nullopt, false, ZanDataTableType::searchResult, 160},
        {"LastChangeDateTime", std::nullopt, false, ZanDataTableType::searchResult, 160},
        {"Quantity", InputType::select, false, ZanDataTableType::searchResult, 100},
        {"Quantity", InputType::select, false, ZanDataTableType::form, 160},
        {"Quantity", InputType::select, true, ZanDataTableType::form, 100},
        {"Amount", InputType::number, false, ZanDataTableType::form, 100},
        {"ShipDate", InputType::number, false, ZanDataTableType::form, 100},
        {"ShipDate", InputType::text, false, ZanDataTableType::form, 160},
        {"Flag", InputType::switchField, false, ZanDataTableType::popUp, 100},
    };
    for (const Case &c : cases) {
        MenuFormField field(QString::fromLatin1(c.name));
        field.inputType = c.inputType;
        field.isReadonly = c.readOnlyField;
        EXPECT_EQ(gridColumnWidth(&field, 50, std::nullopt, c.type), c.expected) << c.name;
    }
    // With no field the passed width of 50 stands, unless the name given beside it speaks of a
    // time: startTime raises it to 160.
    EXPECT_EQ(gridColumnWidth(nullptr, 50, std::nullopt, ZanDataTableType::form), 50);
    EXPECT_EQ(gridColumnWidth(nullptr, 50, QStringLiteral("startTime"), ZanDataTableType::form), 160);
}

TEST_F(DataGrid, SearchResultColumnsFollowTheFirstRowWithWidthsByName)
{
    auto *grid = show(rowsOf(R"([{"creationDate":"2024-01-01","LastChangeDateTime":"x","Quantity":2,"vvLevel":"A"}])"),
                      {.type = ZanDataTableType::searchResult});
    QStringList keys, headers;
    QList<int> widths;
    // columns() leaves Actions out while header sections and view columns count it, hence c + 1:
    // creationDate is columns().at(0) but section 1.
    for (int c = 0; c < grid->model()->columns().size(); ++c) {
        keys << grid->model()->columns().at(c).key;
        headers << grid->model()->headerData(c + 1, Qt::Horizontal, Qt::DisplayRole).toString().trimmed();
        widths << grid->bodyView()->columnWidth(c + 1);
    }
    EXPECT_EQ(keys, (QStringList{"creationDate", "LastChangeDateTime", "Quantity", "vvLevel"}));
    EXPECT_EQ(headers, (QStringList{"Creation Date", "Last Change Date Time", "Quantity", "Level"}));
    EXPECT_EQ(widths, (QList<int>{160, 160, 100, 100}));
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole), "Actions");
    EXPECT_TRUE(grid->filterBox(QStringLiteral("vvLevel"))) << "filtered under the key, labelled without vv";
}

TEST_F(DataGrid, CellsShowNullAsEmptyAndIconTokensAsIcons)
{
    auto *grid = show(rowsOf(R"([{"a":null,"b":"qv_icon_fail","c":"qv_icon_pass","d":"qv_icon_unknown","e":2.5}])"),
                      {.type = ZanDataTableType::popUp});
    const auto cell = [&](int c) { return grid->model()->index(0, c); };
    EXPECT_EQ(cell(1).data(Qt::DisplayRole).toString(), "");
    // An icon cell must give no display text, or the view would paint the raw token beside the
    // icon. The meaning is in the tooltip instead.
    EXPECT_FALSE(cell(2).data(Qt::DisplayRole).isValid());
    EXPECT_FALSE(cell(2).data(Qt::DecorationRole).isNull());
    EXPECT_EQ(cell(2).data(Qt::ToolTipRole), "Fail");
    EXPECT_EQ(cell(3).data(Qt::ToolTipRole), "Pass");
    EXPECT_EQ(cell(4).data(Qt::ToolTipRole), "UnKnown");
    EXPECT_EQ(cell(5).data(Qt::DisplayRole), "2.5");
}

TEST_F(DataGrid, EmptyAndInvalidRows)
{
    auto *none = show({}, {.type = ZanDataTableType::searchResult});
    EXPECT_FALSE(none->bodyView()->isVisible()) << "no rows: no header, no filter row, no frozen column";
    auto *emptyMap = show(rowsOf(R"([{}])"), {.type = ZanDataTableType::searchResult});
    EXPECT_EQ(emptyMap->model()->columnCount(), 1) << "only the Actions column";
    // One element that is not an object is enough to show the error, even beside a valid row.
    auto *invalid = show(rowsOf(R"([{"a":1}, 5])"), {.type = ZanDataTableType::searchResult});
    EXPECT_TRUE(invalid->findChild<QWidget *>(QStringLiteral("gridError"))->isVisible());
}

TEST_F(DataGrid, BodyHeightIsThreeFontUnitsARowAtLeast200)
{
    std::vector<Value> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(Value{{"n", i}});
    // Ten rows at 420 make 42 a row, three units of 14. Three rows would come to 126, so the floor
    // of 200 applies; five rows, at 210, are the first to pass it.
    auto *grid = show(rowsOf(kThreeRows), {.type = ZanDataTableType::searchResult});
    EXPECT_EQ(grid->bodyHeight(), 200);
    grid->setRows(ten);
    EXPECT_EQ(grid->bodyHeight(), 420);
}

TEST_F(DataGrid, FilterNarrowsWhatIsShownIgnoringCaseAndDropsRowsWithoutTheKey)
{
    auto rows = rowsOf(kThreeRows);
    rows.push_back(Value{{"LineNumber", "4"}});
    auto *grid = show(rows, {.type = ZanDataTableType::searchResult});
    filterBy(grid, QStringLiteral("Item"), QStringLiteral("BO"), QStringLiteral("Quantity"));
    EXPECT_EQ(shownColumn(grid, 2), (QStringList{"Hex Bolt"}));

    // A filter narrows what is shown; only a step with every box empty shows all again.
    grid->filterBox(QStringLiteral("Item"))->clear();
    focusInto(grid->filterBox(QStringLiteral("LineNumber")));
    EXPECT_EQ(grid->model()->rowCount(), 4);

    // Unusable texts count as empty; a single blank is a filter of its own.
    filterBy(grid, QStringLiteral("Item"), QStringLiteral("NULL"), QStringLiteral("Quantity"));
    EXPECT_EQ(grid->model()->rowCount(), 4);
    filterBy(grid, QStringLiteral("Item"), QStringLiteral(" "), QStringLiteral("Quantity"));
    // Nut M8 and Hex Bolt contain a blank; Washer does not, and the fourth row has no Item at all.
    // If the blank were trimmed away, four rows would show.
    EXPECT_EQ(shownColumn(grid, 2), (QStringList{"Nut M8", "Hex Bolt"}));
    // Two filters at once keep the rows matching both.
    grid->filterBox(QStringLiteral("NeedByDate"))->setText(QStringLiteral("03-01"));
    // The blank typed for Item is still in force. Of the two rows it keeps, only the first has
    // 03-01 in its date, 2024-03-01: the text may match anywhere in the value.
    focusInto(grid->filterBox(QStringLiteral("LineNumber")));
    EXPECT_EQ(shownColumn(grid, 2), (QStringList{"Nut M8"}));
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(DataGrid, FilterWithoutMatchSaysSoEmptiesTheBoxesAndKeepsTheRows)
{
    auto *grid = show(rowsOf(kThreeRows), {.type = ZanDataTableType::searchResult});
    filterBy(grid, QStringLiteral("Item"), QStringLiteral("zz"), QStringLiteral("Quantity"));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].title, "No records found");
    EXPECT_EQ(dialogs.calls[0].text, "No records found for the entered criteria. Change/Remove filter and try again");
    // The failed filter is undone as a whole. Were its text left in the box, the next step into a
    // filter box would apply it again.
    EXPECT_TRUE(grid->filterBox(QStringLiteral("Item"))->text().isEmpty());
    EXPECT_EQ(grid->model()->rowCount(), 3);
}

// After a filter, the row left on screen must still act on its own record, its own line and its
// own action view: the second of three rows, not the first.
TEST_F(DataGrid, FilteredRowKeepsItsRecordLineAndActionView)
{
    std::vector<RowActionRequest> handed;
    // The handler writes to this test's vector by reference and is shared by the process, so the
    // one it replaces is kept and put back in the last line.
    const auto previous = RowActions::setHandler([&handed](RowActionRequest request) -> QCoro::Task<> {
        handed.push_back(request);
        co_return;
    });
    auto header = std::make_shared<FormHeader>();
    header->formLines = std::make_shared<FormHeader::Lines>();
    // One header line for each grid row, matched by index. None has a Quantity yet, so after the
    // edit the presence of that key tells which line was written.
    for (int i = 0; i < 3; ++i) {
        auto line = std::make_shared<FormHeader>();
        line->formData = std::make_shared<Value>(Value{{"line", i}});
        header->formLines->push_back(line);
    }
    auto definition = std::make_shared<EntityDefinition>(QStringLiteral("purchaseOrders"), std::nullopt,
                                                         EntityType::oracleCloud);
    ZanDataTableOptions options{.entityDefinition = definition,
                                .type = ZanDataTableType::form,
                                .actionWidgets =
                                    [](int given) {
                                        auto *view = new QLabel(QStringLiteral("action %1").arg(given));
                                        view->setObjectName(QStringLiteral("lineAction"));
                                        return view;
                                    },
                                .cloudCompleteButtonAction = [](QObject *, const QString &, FormAction, int,
                                                                const Value &) {},
                                .completeButtonAction = [](const QString &) {},
                                .formHeader = header};
    auto *grid = show(rowsOf(kThreeRows), options);
    filterBy(grid, QStringLiteral("Item"), QStringLiteral("bolt"), QStringLiteral("Quantity"));
    ASSERT_EQ(grid->model()->rowCount(), 1);

    // Row 0 on screen is row 1 of the given rows, as the filter left only the second. Calls on the
    // grid and the model take the screen row; what they hand on carries the given one, seen here
    // in the label's number and below in the position.
    EXPECT_EQ(qobject_cast<QLabel *>(grid->actionViewAt(0))->text(), "action 1");
    awaitTask(grid->chooseRowAction(0, FormAction::view));
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].position, 1);
    EXPECT_EQ(handed[0].row["Item"], "Hex Bolt");
    EXPECT_EQ(handed[0].entityDefinition, definition);

    ASSERT_TRUE(grid->model()->setData(grid->model()->index(0, 3), QStringLiteral("7"), Qt::EditRole));
    EXPECT_EQ((*header->formLines)[1]->formData->value("Quantity", ""), "7");
    EXPECT_FALSE((*header->formLines)[0]->formData->contains("Quantity"));
    RowActions::setHandler(previous);
}

// Rows the grid shares with their owner (a result page) are read in place; an edit copies them
// first, so that the owner keeps what it holds, and the cell shows the edited text at once.
TEST_F(DataGrid, SharedRowsAreReadInPlaceAndCopiedOnEdit)
{
    const auto owned = std::make_shared<std::vector<Value>>(rowsOf(kThreeRows));
    DataGridModel model(ZanDataTableType::form);
    model.setSharedRows(owned);
    EXPECT_EQ(&model.givenRows(), owned.get());
    const QModelIndex quantity = model.index(1, 3);
    EXPECT_EQ(quantity.data(Qt::DisplayRole), "4");

    ASSERT_TRUE(model.setData(quantity, QStringLiteral("7"), Qt::EditRole));
    EXPECT_EQ(quantity.data(Qt::DisplayRole), "7");
    // The edit stores the typed text: the model now holds the string 7 where the owner still has
    // the number 4. The index taken before the edit keeps working although another vector lies
    // behind it.
    EXPECT_EQ(model.givenRows()[1]["Quantity"], "7");
    EXPECT_EQ((*owned)[1]["Quantity"], 4) << "the owner's row is not edited";
    EXPECT_NE(&model.givenRows(), owned.get());
}

TEST_F(DataGrid, NewRowsFromTheCallerReplaceTheRowsAndClearTheFilters)
{
    auto *grid = show(rowsOf(kThreeRows), {.type = ZanDataTableType::searchResult});
    filterBy(grid, QStringLiteral("Item"), QStringLiteral("bolt"), QStringLiteral("Quantity"));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // Only one of the two new rows matches bolt. Had the old filter survived, the count would be
    // 1, so 2 shows that the filtering was reset along with the box.
    grid->setRows(rowsOf(R"([{"Item":"Bolt A"},{"Item":"Nut"}])"));
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_TRUE(grid->filterBox(QStringLiteral("Item"))->text().isEmpty());
}

TEST_F(DataGrid, RowMenuOnlyWithBothCallbacksAndActionViewsWin)
{
    auto *bare = show(rowsOf(kThreeRows), {.type = ZanDataTableType::searchResult});
    EXPECT_FALSE(bare->actionViewAt(0)->findChild<QWidget *>()) << "an empty frozen entry";
    EXPECT_NE(bare->actionViewAt(0)->objectName(), "rowActionMenu");
    auto *withMenu = show(rowsOf(kThreeRows),
                          {.type = ZanDataTableType::searchResult,
                           .cloudCompleteButtonAction = [](QObject *, const QString &, FormAction, int, const Value &) {},
                           .completeButtonAction = [](const QString &) {}});
    EXPECT_EQ(withMenu->actionViewAt(2)->objectName(), "rowActionMenu");
}

TEST_F(DataGrid, RowMenuEntriesFollowTheMenuPath)
{
    MenuPath path;
    path.allowGet = 1;
    // A refused permission disables an entry but does not remove it: Copy keeps its third place in
    // the list below.
    path.allowPost = 0;
    path.allowDelete = 1;
    EntityDefinition orders(QStringLiteral("purchaseOrders"), std::nullopt, EntityType::oracleCloud);
    const auto entries = rowActionMenuEntries(&orders, &path);
    QStringList labels;
    QList<bool> enabled;
    for (const auto &e : entries) {
        labels << e.label;
        enabled << e.enabled;
    }
    EXPECT_EQ(labels, (QStringList{"View", "Fetch & View", "Copy", "Delete", " Reset Entity", " Update Entity"}));
    EXPECT_EQ(enabled, (QList<bool>{true, true, false, true, true, true}));

    // No menu path is passed for this entity, and nothing is disabled. The last entries differ by
    // entity: this local one, with a postUrl, ends in Navigate, Sync Server and Post.
    EntityDefinition config(QStringLiteral("menu_path"), std::nullopt, EntityType::local);
    config.postUrl = QStringLiteral("x");
    QStringList configLabels;
    QList<bool> configEnabled;
    for (const auto &e : rowActionMenuEntries(&config, nullptr)) {
        configLabels << e.label;
        configEnabled << e.enabled;
    }
    EXPECT_EQ(configLabels, (QStringList{"View", "Fetch & View", "Copy", "Delete", "Navigate", "Sync Server", "Post"}));
    EXPECT_EQ(configEnabled, (QList<bool>{true, true, true, true, true, true, true}));
}

TEST_F(DataGrid, Screenshots)
{
    std::vector<Value> rows;
    const char *items[] = {"Hex Bolt M8", "Washer 8mm", "Nut M8", "Threaded Rod", "Spring Washer"};
    // Forty rows give the body something to scroll. The day is 10 + i % 18, from 10 to 27, which
    // keeps it at two digits and inside March.
    for (int i = 0; i < 40; ++i)
        rows.push_back(Value{{"LineNumber", i + 1},
                             {"Item", items[i % 5]},
                             {"Description", "Zinc plated, box of 100"},
                             {"Quantity", (i * 7) % 50},
                             {"UOM", "Each"},
                             {"NeedByDate", "2024-03-" + std::to_string(10 + i % 18)},
                             {"Status", i % 3 == 0 ? "qv_icon_pass" : i % 3 == 1 ? "qv_icon_fail" : "qv_icon_unknown"}});
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        resizeWindow(size);
        auto *grid = show(rows, {.type = ZanDataTableType::searchResult,
                                 .cloudCompleteButtonAction = [](QObject *, const QString &, FormAction, int,
                                                                 const Value &) {},
                                 .completeButtonAction = [](const QString &) {}});
        grid->bodyView()->horizontalScrollBar()->setValue(60);
        // A scroll bar clamps its value to its range, so 90 is reached only with enough rows. Just
        // the body is scrolled; the frozen column has to follow by itself.
        grid->bodyView()->verticalScrollBar()->setValue(90);
        QTest::qWait(30);
        grab(QStringLiteral("data_grid_") + QString::number(size.width()));
        EXPECT_EQ(grid->frozenView()->verticalScrollBar()->value(), 90) << "the frozen column shares the scroll";
        delete grid;
    }
}

} // namespace
