#include "lines_tab_fixture.h"

#include "core/db/app_assets.h"
#include "core/db/db_connection.h"
#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/form/lines_tab_logic.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/initial_database.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/shell/global_states.h"
#include "core/shell/screen_state.h"
#include "support/printers.h"
#include "support/temp_dir.h"
#include "ui/form/entity_form_screen.h"
#include "ui/form/line_views.h"
#include "ui/form/lines_tab_controller.h"
#include "ui/form/link_views.h"
#include "ui/kit/status_views.h"
#include "ui/kit/stepper_form.h"
#include "ui/kit/tiles_panels.h"
#include "ui/kit/zan_data_table.h"
#include "ui/navigation/flow_menu.h"
#include "ui/shell/page_transition.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>

#include <new>

namespace {

std::shared_ptr<MenuFormField> linesViewField(const QString &name, bool required = false)
{
    auto field = std::make_shared<MenuFormField>(name);
    field->label = name;
    field->fieldGroup = QStringLiteral("Main");
    if (required)
        field->isRequired = true;
    return field;
}

// An order with three lines shown in its own "Lines" tab (the document's lines under "items"),
// and a child form in memory under the first line's "lots" link.
std::shared_ptr<FormHeader> orderWithLines()
{
    auto definition = purchaseOrderDefinition(
        {linesViewField(QStringLiteral("LineNumber")), linesViewField(QStringLiteral("Item"), true),
         linesViewField(QStringLiteral("Quantity"), true), linesViewField(QStringLiteral("Price"))});
    const Value lots = Value::array({Value{{"rel", "child"}, {"name", "lots"}, {"href", "https://h/lines/1/lots"}}});
    auto document = FormHeader::withData(
        std::make_shared<Value>(Value{{"items", Value::array({
                                           Value{{"LineNumber", 1}, {"Item", "Chair"}, {"Quantity", 10}, {"Price", 95}, {"links", lots}},
                                           Value{{"LineNumber", 2}, {"Item", "Desk"}, {"Quantity", 2}, {"Price", 150.25}},
                                           Value{{"LineNumber", 3}, {"Item", "Lamp"}, {"Quantity", 4}, {"Price", 20}},
                                       })}}),
        definition);
    document->entityPath = QStringLiteral("purchaseOrders");
    document->name = QStringLiteral("Lines");
    return document;
}

class LinesViewsTest : public LinesTabFixture {
protected:
    void SetUp() override
    {
        LinesTabFixture::SetUp();
        service->document = orderWithLines();
    }
    int cards() const
    {
        auto *list = find<FormLineRowList>(QStringLiteral("formLineRowList"));
        return list ? list->cardCount() : -1;
    }
};

} // namespace

TEST_F(LinesViewsTest, ALinesTabShowsCardsAndADuplicatedLineAppearsAfterTheRedraw)
{
    open();
    ASSERT_TRUE(controller());
    EXPECT_EQ(controller()->displayType(), FormDisplayType::list);
    EXPECT_EQ(cards(), 3);
    EXPECT_EQ(service->document->formLines->size(), 3u);
    auto *menu = find<ActionMenuButton>(QStringLiteral("lineActionMenu"));
    ASSERT_TRUE(menu);
    QStringList texts;
    for (const auto &entry : menu->entries())
        texts << entry.text;
    EXPECT_EQ(texts, (QStringList{"Add New Entity", "Duplicate Entity", "Delete", "Update Entity"}));

    menu->choose(FormAction::duplicate);
    settle();
    EXPECT_EQ((*service->document->formData)["items"].size(), 4u);
    EXPECT_EQ(cards(), 4);
    EXPECT_EQ(service->document->formLines->size(), 4u);
}

// A card's fields are made when it first opens: the lines tab shows every card at once, and
// making each line's fields with it held the window for a second with a dozen lines.
TEST_F(LinesViewsTest, ACardsFieldsAreMadeWhenItOpens)
{
    ScreenState::instance().expandedLineIndex = 1;
    open();
    ASSERT_EQ(cards(), 3);
    const auto bodies = [this] { return find<FormLineRowList>(QStringLiteral("formLineRowList"))->findChildren<QWidget *>(QStringLiteral("lineCardBody")).size(); };
    EXPECT_EQ(bodies(), 1) << "only the card open from before has its fields";
    auto *first = find(QStringLiteral("lineCard_0"));
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->findChild<QWidget *>(QStringLiteral("lineCardBody")));
    auto *tile = first->findChild<ZanExpansionTile *>();
    ASSERT_TRUE(tile);
    tile->toggle();
    settle();
    auto *body = first->findChild<QWidget *>(QStringLiteral("lineCardBody"));
    ASSERT_TRUE(body) << "opened, the card shows its line";
    EXPECT_TRUE(body->isVisible());
    EXPECT_EQ(bodies(), 2);
}

namespace {

// An order of `count` lines, each with a description long enough to weigh in the heap.
std::shared_ptr<FormHeader> orderOfLines(int count)
{
    auto definition = purchaseOrderDefinition(
        {linesViewField(QStringLiteral("LineNumber")), linesViewField(QStringLiteral("Item")),
         linesViewField(QStringLiteral("Description")), linesViewField(QStringLiteral("Quantity"))});
    Value items = Value::array();
    for (int i = 0; i < count; ++i)
        items.push_back(Value{{"LineNumber", i + 1},
                              {"Item", "ITM-" + std::to_string(i)},
                              {"Description", "Hex bolt, zinc plated, M8 x 40, box of fifty, line " + std::to_string(i)},
                              {"Quantity", i % 17}});
    auto document = FormHeader::withData(std::make_shared<Value>(Value{{"items", items}}), definition);
    document->entityPath = QStringLiteral("purchaseOrders");
    document->name = QStringLiteral("Lines");
    return document;
}

double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

} // namespace

// The cards of a long lines page are made as they come near the sight; one held a copy of every
// line for its menu, so View Data of 1,000 records took gigabytes and 10,000 could not open.
TEST_F(LinesViewsTest, ACardIsMadeNearTheSightAndHoldsOnlyItsOwnLine)
{
    service->document = orderOfLines(600);
    open();
    auto *list = find<FormLineRowList>(QStringLiteral("formLineRowList"));
    ASSERT_TRUE(list);
    EXPECT_GT(cards(), 0);
    EXPECT_LT(cards(), 60) << "only the cards within reach of the sight are made";
    EXPECT_FALSE(list->findChild<QWidget *>(QStringLiteral("lineCard_599")));

    // Scrolled to the end, the last line shows; what lies between was never made.
    QScrollBar *bar = list->scrollArea()->verticalScrollBar();
    for (int round = 0; round < 4; ++round) {
        bar->setValue(bar->maximum());
        settle();
    }
    auto *last = list->findChild<QWidget *>(QStringLiteral("lineCard_599"));
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->isVisible());
    EXPECT_LT(cards(), 120);

    // The heap a card takes does not grow with the lines beside it.
    const auto heapPerCard = [&](FormLineRowList *rows, int from, int count) {
        malloc_trim(0);
        const double before = heapInUse();
        for (int i = from; i < from + count; ++i)
            EXPECT_TRUE(rows->cardOf(i));
        return (heapInUse() - before) / count;
    };
    const double amongMany = heapPerCard(list, 100, 200);
    service->document = orderOfLines(100);
    bloc.reset();
    screen.reset();
    settle();
    open();
    auto *shortList = find<FormLineRowList>(QStringLiteral("formLineRowList"));
    ASSERT_TRUE(shortList);
    const double amongFew = heapPerCard(shortList, 40, 60);
    EXPECT_LT(amongMany, 2 * amongFew) << "bytes per card: " << amongMany << " among 600 lines, " << amongFew
                                       << " among 100";

    // Each card's menu acts on its own line.
    auto *card = shortList->cardOf(57);
    ASSERT_TRUE(card);
    auto *menu = card->findChild<ActionMenuButton *>(QStringLiteral("lineActionMenu"));
    ASSERT_TRUE(menu);
    menu->choose(FormAction::duplicate);
    settle();
    const Value &items = (*service->document->formData)["items"];
    ASSERT_EQ(items.size(), 101u);
    EXPECT_EQ(items.back()["Item"], "ITM-57");
}

// A line looked at and edited costs at most what a record may (10 KB), whatever the number of its
// tab's fields: its fields are the tab's, one object each for every line, and its texts are its
// item's until one changes. A line that copied its 27 fields (as the sample's products have) cost
// 37 KB.
TEST_F(LinesViewsTest, ALineLookedAtAndEditedCostsAtMostWhatARecordMay)
{
    constexpr int kFields = 27;
    constexpr int kLines = 1000;
    EntityDefinition::FieldList fields;
    for (int f = 0; f < kFields; ++f) {
        auto field = linesViewField(QStringLiteral("column_%1").arg(f));
        field->description = QStringLiteral("What column %1 of a product holds").arg(f);
        field->dbColumnName = field->name;
        field->inputType = InputType::textField;
        fields.append(field);
    }
    Value items = Value::array();
    for (int i = 0; i < kLines; ++i) {
        Value item = Value::object();
        for (int f = 0; f < kFields; ++f)
            item["column_" + std::to_string(f)] = "value " + std::to_string(i) + "-" + std::to_string(f);
        items.push_back(std::move(item));
    }
    auto document = FormHeader::withData(std::make_shared<Value>(Value{{"items", items}}), purchaseOrderDefinition(fields));
    document->entityPath = QStringLiteral("purchaseOrders");
    document->name = QStringLiteral("Lines");
    service->document = document;
    open();
    ASSERT_TRUE(find(QStringLiteral("lineCard_0")));
    ASSERT_TRUE(document->formLines);
    ASSERT_EQ(document->formLines->size(), std::size_t(kLines));

    malloc_trim(0);
    const double before = heapInUse();
    int made = 0;
    for (std::size_t i = 0; i < std::size_t(kLines); ++i) {
        made += (*document->formLines)[i] ? 0 : 1;
        const std::shared_ptr<FormHeader> line = document->lineAt(i);
        ASSERT_TRUE(line);
        LinesTabLogic::prepareLineForCard(*line, *document); // as its card does
        for (const auto &field : *line->formFields)
            if (field && field->name == QStringLiteral("column_5")) {
                line->fieldTexts->setText(*field, QStringLiteral("typed %1").arg(i));
                line->fieldTexts->setChanged(*field);
            }
    }
    ASSERT_GT(made, kLines / 2);
    const double perLine = (heapInUse() - before) / made;
    EXPECT_LE(perLine, 10240.0) << "bytes per line looked at and edited";
    EXPECT_EQ(document->lineAt(2)->formFields->at(7).get(), document->lineAt(900)->formFields->at(7).get())
        << "the lines share their tab's fields";
    EXPECT_EQ(document->lineAt(900)->fieldTexts->text(QStringLiteral("column_5")), QStringLiteral("typed 900"));
    EXPECT_EQ(document->lineAt(899)->fieldTexts->text(QStringLiteral("column_6")), QStringLiteral("value 899-6"));
}

// Scrolling a long lines page lets go of the closed cards it leaves behind and makes them again,
// alike, when they come back; a card that was opened keeps its fields (and what was done there).
// Every card ever seen stayed made: after a walk through 10,000 lines, closing the page deleted
// them all in one turn.
TEST_F(LinesViewsTest, ACardOutOfReachIsLetGoAndMadeAgainWhenItComesBack)
{
    service->document = orderOfLines(600);
    open();
    auto *list = find<FormLineRowList>(QStringLiteral("formLineRowList"));
    ASSERT_TRUE(list);
    const auto titleOf = [&](int index) {
        QWidget *card = list->findChild<QWidget *>(QStringLiteral("lineCard_%1").arg(index));
        auto *title = card ? card->findChild<QLabel *>(QStringLiteral("lineCardTitle")) : nullptr;
        return title ? title->text() : QString();
    };
    const QString firstTitle = titleOf(0);
    ASSERT_FALSE(firstTitle.isEmpty());
    QPointer<QWidget> closedCard = list->findChild<QWidget *>(QStringLiteral("lineCard_0"));
    QPointer<QWidget> openedCard = list->findChild<QWidget *>(QStringLiteral("lineCard_1"));
    ASSERT_TRUE(closedCard && openedCard);
    auto *tile = openedCard->findChild<ZanExpansionTile *>();
    ASSERT_TRUE(tile);
    tile->toggle();
    settle();
    ASSERT_TRUE(openedCard->findChild<QWidget *>(QStringLiteral("lineCardBody")));
    tile->toggle(); // closed again: its fields stay made
    settle();

    QScrollBar *bar = list->scrollArea()->verticalScrollBar();
    int mostCards = 0;
    for (int step = 0; step < 400 && bar->value() < bar->maximum(); ++step) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        settle();
        mostCards = std::max(mostCards, cards());
    }
    ASSERT_EQ(bar->value(), bar->maximum());
    ASSERT_TRUE(list->findChild<QWidget *>(QStringLiteral("lineCard_599")));
    EXPECT_LT(mostCards, 60) << "the cards made stay about a view's worth along the whole page";
    EXPECT_FALSE(closedCard) << "a closed card out of reach is let go";
    EXPECT_TRUE(openedCard) << "a card whose fields were made stays";

    for (int round = 0; round < 4; ++round) {
        bar->setValue(0);
        settle();
    }
    QWidget *again = list->findChild<QWidget *>(QStringLiteral("lineCard_0"));
    ASSERT_TRUE(again) << "back in sight, the card is made again";
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(titleOf(0), firstTitle);
    ASSERT_TRUE(openedCard);
    EXPECT_TRUE(openedCard->isVisible());
    EXPECT_TRUE(openedCard->findChild<QWidget *>(QStringLiteral("lineCardBody")));
    EXPECT_LT(again->mapTo(list->scrollArea()->viewport(), QPoint(0, 0)).y(),
              openedCard->mapTo(list->scrollArea()->viewport(), QPoint(0, 0)).y())
        << "the card made again stands in its place, above the next line";
}

// A tab of thousands of lines makes a line's document when a view looks at it: the cards in sight,
// the table's columns from the first line, a line opened by its index. All 1,200 were made up front,
// each with copies of its fields, texts and record (View Data of 10,000 records held 400 MB).
TEST_F(LinesViewsTest, ThousandsOfLinesMakeALineWhenAViewLooksAtIt)
{
    const std::shared_ptr<FormHeader> tab = orderOfLines(1200);
    const Value items = (*tab->formData)["items"];
    LinesContext context;
    context.record.formHeader = tab;
    context.items = lineItemsOf(items);
    QWidget memory;
    FormMultipleEntityController controller(context, &memory);
    controller.resize(1280, 800);
    controller.show();
    settle();
    const auto made = [&] {
        return std::count_if(tab->formLines->begin(), tab->formLines->end(), [](const auto &line) { return line != nullptr; });
    };
    ASSERT_TRUE(tab->formLines);
    EXPECT_EQ(tab->formLines->size(), items.size()) << "a place for every line, so indices match";
    EXPECT_GT(made(), 0) << "the cards in sight have their lines";
    EXPECT_LT(made(), 60) << "the lines out of sight are not made";
    auto *list = controller.findChild<FormLineRowList *>(QStringLiteral("formLineRowList"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->cardOf(1199));
    ASSERT_TRUE((*tab->formLines)[1199]);
    EXPECT_EQ((*tab->formLines)[1199]->formData->value("Item", ""), "ITM-1199");

    // A line made when asked for is the line that stays: what is typed on it is kept.
    const std::shared_ptr<FormHeader> line = tab->lineAt(700);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->formData->value("Item", ""), "ITM-700");
    EXPECT_EQ(tab->lineAt(700), line);
    EXPECT_FALSE(tab->lineAt(1200)) << "nothing past the lines";

    controller.onTapFunc(QStringLiteral("table"));
    settle();
    auto *table = controller.findChild<ZanDataTable *>(QStringLiteral("linesTable"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->model()->rowCount(), 1200);
    EXPECT_LT(made(), 100) << "the table takes its columns from the first line, not every line";

    // Back on the cards and to the table again: the table's rows are the same list, not a copy.
    const std::vector<Value> *rows = &table->model()->givenRows();
    controller.onTapFunc(QStringLiteral("list"));
    settle();
    controller.onTapFunc(QStringLiteral("table"));
    settle();
    table = controller.findChild<ZanDataTable *>(QStringLiteral("linesTable"));
    ASSERT_TRUE(table);
    EXPECT_EQ(&table->model()->givenRows(), rows);
}

// A line action on a long page, whose lines are made when looked at: the duplicated line is the one
// whose menu was used, the tab's lines and items stay the same length, and the other lines are still
// not made for it.
TEST_F(LinesViewsTest, ALineActionOnALongPageActsOnItsOwnLine)
{
    service->document = orderOfLines(600);
    open();
    auto *list = find<FormLineRowList>(QStringLiteral("formLineRowList"));
    ASSERT_TRUE(list);
    auto *card = list->cardOf(300);
    ASSERT_TRUE(card);
    auto *menu = card->findChild<ActionMenuButton *>(QStringLiteral("lineActionMenu"));
    ASSERT_TRUE(menu);
    menu->choose(FormAction::duplicate);
    settle();
    const FormHeader &tab = *service->document;
    const Value &items = (*tab.formData)["items"];
    ASSERT_EQ(items.size(), 601u);
    EXPECT_EQ(items.back()["Item"], "ITM-300");
    ASSERT_TRUE(tab.formLines);
    EXPECT_EQ(tab.formLines->size(), items.size());
    EXPECT_LT(std::count_if(tab.formLines->begin(), tab.formLines->end(), [](const auto &line) { return line != nullptr; }),
              100);
    const std::shared_ptr<FormHeader> added = tab.lineAt(600);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->formData->value("Item", ""), "ITM-300");
}

// The table of thousands of lines gets its rows over several turns of the event loop, a spinner
// standing in meanwhile (one copy of 10,000 rows held the window 50-250 ms); then every line is a
// row, and the line documents are still only those looked at.
TEST_F(LinesViewsTest, ThousandsOfRowsComeToTheTableOverSeveralTurns)
{
    const std::size_t count = FormMultipleEntityController::kRowsAtOnce + FormMultipleEntityController::kRowsPerTurn + 1;
    const std::shared_ptr<FormHeader> tab = orderOfLines(int(count));
    LinesContext context;
    context.record.formHeader = tab;
    context.items = lineItemsOf((*tab->formData)["items"]);
    QWidget memory;
    FormMultipleEntityController controller(context, &memory);
    controller.resize(1280, 800);
    controller.show();
    settle();
    controller.onTapFunc(QStringLiteral("table"));
    EXPECT_FALSE(controller.findChild<ZanDataTable *>(QStringLiteral("linesTable"))) << "not every row is made in one turn";
    EXPECT_TRUE(controller.findChild<ShowCircularProgressIndicator *>());
    ZanDataTable *table = nullptr;
    for (int turn = 0; turn < 50 && !table; ++turn) {
        QApplication::processEvents();
        table = controller.findChild<ZanDataTable *>(QStringLiteral("linesTable"));
    }
    ASSERT_TRUE(table);
    EXPECT_EQ(table->model()->rowCount(), int(count));
    EXPECT_EQ(table->model()->givenRows().back().value("Item", ""), "ITM-" + std::to_string(count - 1));
    EXPECT_LT(std::count_if(tab->formLines->begin(), tab->formLines->end(), [](const auto &line) { return line != nullptr; }),
              100);
}

// The lines a tab shows are its document's own, not a copy: the tab's records and the document's
// items are one list, a change of the document's lines is what the tab then shows, and splitting
// attachments copies only when a line has links to split.
TEST_F(LinesViewsTest, ATabsLinesAreTheDocumentsOwnNotACopy)
{
    const std::shared_ptr<FormHeader> tab = orderOfLines(3);
    TabRecords records = FormScreenRecords::tabRecords(tab.get(), FormTabTitle{.title = QStringLiteral("Lines")});
    EXPECT_TRUE(records.isLinesOf(tab->formData.get()));
    EXPECT_EQ(&records.list(), &(*tab->formData)["items"]) << "the same storage seen from both ends";
    FormScreenRecords::splitAttachments(records);
    EXPECT_EQ(&records.list(), &(*tab->formData)["items"]) << "nothing to split: still shared";
    (*tab->formData)["items"].push_back(Value{{"Item", "ITM-new"}});
    EXPECT_EQ(records->size(), 4u);
    (*tab->formData)["items"] = Value::array({Value{{"Item", "ITM-only"}}});
    ASSERT_EQ(records->size(), 1u) << "lines replaced whole are seen too, never the old list";
    EXPECT_EQ((*records)[0]["Item"], "ITM-only");

    (*tab->formData)["items"][0]["links"] = Value::array({Value{{"group", "attachment"}, {"href", "a"}}});
    TabRecords withLinks = FormScreenRecords::tabRecords(tab.get(), FormTabTitle{.title = QStringLiteral("Lines")});
    FormScreenRecords::splitAttachments(withLinks);
    EXPECT_FALSE(withLinks.isLinesOf(tab->formData.get()));
    EXPECT_EQ((*withLinks)[0]["attachments"].size(), 1u);
    EXPECT_FALSE((*tab->formData)["items"][0].contains("attachments")) << "the document's lines stay as they are";
}

TEST_F(LinesViewsTest, TheFlowMenuSwitchesFormatsAndARedrawKeepsTheFormat)
{
    open();
    ASSERT_TRUE(controller());
    controller()->onTapFunc(QStringLiteral("table"));
    settle();
    auto *table = find<ZanDataTable>(QStringLiteral("linesTable"));
    ASSERT_TRUE(table);
    controller()->onTapFunc(QStringLiteral("menu"));
    EXPECT_EQ(controller()->displayType(), FormDisplayType::table);

    // A row menu's add redraws the tab: the new body still shows the table, with one more row.
    auto *rowMenu = qobject_cast<ActionMenuButton *>(table->actionViewAt(0));
    ASSERT_TRUE(rowMenu);
    rowMenu->choose(FormAction::add);
    settle();
    ASSERT_TRUE(controller());
    EXPECT_EQ(controller()->displayType(), FormDisplayType::table);
    EXPECT_EQ((*service->document->formData)["items"].size(), 4u);

    controller()->onTapFunc(QStringLiteral("step"));
    settle();
    auto *stepper = find<StepperForm>(QStringLiteral("lineStepper"));
    ASSERT_TRUE(stepper);
    EXPECT_EQ(stepper->stepCount(), 2) << "the required fields are the steps";
    EXPECT_TRUE(stepper->hasRowControls());
}

// A format switched while the page around the lines still fades in ends the fade before the new
// format is made, so the new format is not painted through the fade at every frame.
TEST_F(LinesViewsTest, AFormatSwitchedDuringThePagesFadeEndsTheFadeFirst)
{
    open();
    ASSERT_TRUE(controller());
    QWidget *page = controller()->parentWidget();
    ASSERT_TRUE(page);
    const QPoint home = page->pos();
    PageTransition::fadeUpwards(page);
    ASSERT_NE(page->graphicsEffect(), nullptr);

    controller()->onTapFunc(QStringLiteral("table"));
    EXPECT_EQ(page->graphicsEffect(), nullptr);
    EXPECT_EQ(page->pos(), home);
    settle();
    EXPECT_TRUE(find<ZanDataTable>(QStringLiteral("linesTable")));
}

TEST_F(LinesViewsTest, AChildFormInMemoryShowsUnderItsLinkInsideALineCard)
{
    auto lots = FormHeader::withData(std::make_shared<Value>(
        Value{{"items", Value::array({Value{{"LotNumber", "L-1"}, {"Qty", 4}}, Value{{"LotNumber", "L-2"}, {"Qty", 6}}})}}));
    service->document->childForms->insert(QStringLiteral("https://h/lines/1/lots"), lots);
    ScreenState::instance().expandedLineIndex = 0;
    open();
    auto *entry = find(QStringLiteral("childFormEntry"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->findChildren<QLabel *>(QStringLiteral("childRowLabel")).size(), 2);
    auto *button = find<FormButtonElement>(QStringLiteral("formButtonElement"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->button()->text(), QStringLiteral("Lots"));
}

// A lines page whose build fails (here the grid's cell editors, as when memory runs out) says so
// in place of the lines instead of ending the app; the flow menu stays, and another format shows
// the lines.
TEST_F(LinesViewsTest, APageThatCannotBeBuiltSaysSoAndTheFlowMenuStays)
{
    open();
    ASSERT_TRUE(controller());
    const GridCellEditors::Maker installed = GridCellEditors::setMaker(
        [](const ZanDataTableOptions &, QTableView *) -> QAbstractItemDelegate * { throw std::bad_alloc(); });
    controller()->onTapFunc(QStringLiteral("table"));
    settle();
    GridCellEditors::setMaker(installed);
    ASSERT_TRUE(controller());
    EXPECT_EQ(controller()->displayType(), FormDisplayType::table);
    EXPECT_FALSE(find(QStringLiteral("linesTable")));
    bool told = false;
    for (QLabel *label : controller()->findChildren<QLabel *>())
        told = told || (label->isVisible() && label->text() == QStringLiteral("The lines cannot be shown."));
    EXPECT_TRUE(told);
    EXPECT_TRUE(find(QStringLiteral("linesFlowStrip")));

    controller()->onTapFunc(QStringLiteral("list"));
    settle();
    EXPECT_EQ(cards(), 3);
}

// A one-record tab opens in the detailed form; its table's row menu turns the record into lines,
// and the redrawn tab still shows the table, now with both rows.
TEST_F(LinesViewsTest, ASingleRecordTabSwitchesToTheTableAndAddsALine)
{
    auto definition = service->document->entityDefinition;
    service->document = FormHeader::withData(
        std::make_shared<Value>(Value{{"LineNumber", 1}, {"Item", "Chair"}, {"Quantity", 10}, {"Price", 95}}), definition);
    service->document->entityPath = QStringLiteral("purchaseOrders");
    open();
    auto *single = find<FormSingleEntityController>(QStringLiteral("formSingleEntityController"));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->displayType(), std::nullopt);
    auto *toTable = find<QToolButton>(QStringLiteral("viewHeaderDataInTabularFormat"));
    ASSERT_TRUE(toTable);
    toTable->click();
    settle();
    auto *table = find<ZanDataTable>(QStringLiteral("singleEntityTable"));
    ASSERT_TRUE(table);
    shoot(QStringLiteral("single_table"));
    auto *rowMenu = qobject_cast<ActionMenuButton *>(table->actionViewAt(0));
    ASSERT_TRUE(rowMenu);
    rowMenu->choose(FormAction::add);
    settle();
    const Value &items = (*service->document->formData)["items"];
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["Item"], Value("Chair"));
    EXPECT_EQ(items[1]["qvIsNewElement"], Value(true));
    single = find<FormSingleEntityController>(QStringLiteral("formSingleEntityController"));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->displayType(), FormDisplayType::table);
    table = find<ZanDataTable>(QStringLiteral("singleEntityTable"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->model()->rowCount(), 2);
}

TEST_F(LinesViewsTest, Screenshots)
{
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        service->document = orderWithLines();
        auto lots = FormHeader::withData(std::make_shared<Value>(
            Value{{"items", Value::array({Value{{"LotNumber", "L-1"}, {"Qty", 4}}, Value{{"LotNumber", "L-2"}, {"Qty", 6}}})}}));
        service->document->childForms->insert(QStringLiteral("https://h/lines/1/lots"), lots);
        ScreenState::instance().expandedLineIndex = 0;
        bloc = std::make_shared<FormHeaderBloc>(service, service->newDocument());
        open(size);
        shoot(QStringLiteral("lines_cards"));
        // The first card's links, with the child form held in memory under them.
        for (QWidget *group : screen->findChildren<QWidget *>())
            if (group->objectName().toLower() == QLatin1String("group_links") && group->isVisibleTo(screen.get())) {
                if (auto *tile = group->findChild<ZanExpansionTile *>(); tile && !tile->isExpanded())
                    tile->toggle();
                break;
            }
        QTest::qWait(400);
        settle();
        if (auto *entry = find(QStringLiteral("childFormEntry")))
            if (auto *area = entry->parentWidget())
                for (QWidget *w = area; w; w = w->parentWidget())
                    if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
                        scroll->ensureWidgetVisible(entry);
                        break;
                    }
        settle();
        shoot(QStringLiteral("lines_child_entry"));
        ASSERT_TRUE(controller());
        controller()->onTapFunc(QStringLiteral("table"));
        settle();
        shoot(QStringLiteral("lines_table"));
        controller()->onTapFunc(QStringLiteral("step"));
        settle();
        shoot(QStringLiteral("lines_step"));
        screen.reset();
        GlobalStates::reset();
    }
}
