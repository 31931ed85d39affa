// View Data from where the user clicks: the sample application's chart "Prices by category" drawn
// over 10,000 products kept on the device, in the app's own window after signing in (the chart's
// tab of the dashboard). Each round takes the user's road: "View Data" chosen in the chart's menu
// until the lines are shown and painted; the lines' formats switched through the flow menu below
// them (table, gantt, step, back to the cards); Save; and the back arrow of the page's title until
// the dashboard is back and the page is gone. Reports the window's longest block of each step
// over the benchmark's own rounds (the first opening of the run among them; bench/ratios.sh holds
// each under 100 ms) and the heap View Data added per record while the page is open and still
// held after Back (at most 10 KB a record). Each round is timed in turns with the same work done
// bare (the table read whole with SQLite, shown in a bare table view, again as a second table, one
// record as a bare form and the item numbers as a bare list, each painted; every row written back
// in one transaction; all closed), whose ratio is printed for comparison.
#include "bench_support.h"
#include "running_app.h"
#include "sample_chart_tab.h"

#include "core/document/form_header.h"
#include "core/form/form_screen_controller.h"
#include "core/metadata/menu_form_field.h"
#include "core/shell/screen_state.h"
#include "ui/charts/chart_for_module.h"
#include "ui/form/entity_form_screen.h"
#include "ui/navigation/flow_menu.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStringListModel>
#include <QTableView>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kProducts = 10000;

// The heap in use now (small blocks and mapped ones, every arena).
double heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// The longest block from `start` until `shown` has held for a few turns (laid out and painted).
double blockUntilShown(const std::function<void()> &start, const std::function<bool()> &shown)
{
    int turnsShown = 0;
    return bench::longestBlock(start, [&] {
        turnsShown = shown() ? turnsShown + 1 : 0;
        return turnsShown > 3;
    }, std::chrono::seconds(60));
}

// The rows of a table as texts, for the bare views.
class BareRows : public QAbstractTableModel {
public:
    explicit BareRows(const std::vector<QStringList> &rows, int columns) : m_rows(rows), m_columns(columns) {}
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_columns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(m_rows[std::size_t(index.row())].value(index.column())) : QVariant();
    }

private:
    const std::vector<QStringList> &m_rows;
    int m_columns;
};

// The same work as a round of the user's road, done bare (see the file's comment).
void bareViewData()
{
    sqlite3 *handle = DbConnection::instance().database().handle();
    std::vector<QStringList> rows;
    int columns = 0;
    int idColumn = 0;
    int descriptionColumn = 0;
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(handle, "SELECT * FROM pos_product ORDER BY rowid", -1, &st, nullptr);
        columns = sqlite3_column_count(st);
        for (int c = 0; c < columns; ++c) {
            const std::string name = sqlite3_column_name(st, c);
            idColumn = name == "id" ? c : idColumn;
            descriptionColumn = name == "item_description" ? c : descriptionColumn;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < columns; ++c)
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
    }
    BareRows model(rows, columns);
    const auto painted = [](QWidget &w) {
        w.resize(1280, 700);
        benchmark::DoNotOptimize(w.grab().width());
    };
    {
        QTableView table;
        table.setModel(&model);
        painted(table);
    }
    {
        QTableView second;
        second.setModel(&model);
        painted(second);
    }
    {
        QWidget form;
        auto *layout = new QFormLayout(&form);
        for (int c = 0; c < columns && !rows.empty(); ++c)
            layout->addRow(QString::number(c), new QLabel(rows.front().value(c)));
        painted(form);
    }
    {
        QStringList items;
        for (const QStringList &row : rows)
            items << row.value(1);
        QStringListModel list(items);
        QListView view;
        view.setModel(&list);
        painted(view);
    }
    Database &db = DbConnection::instance().database();
    Transaction tx(db);
    Statement update(db, "UPDATE pos_product SET item_description = ?1 WHERE id = ?2");
    for (const QStringList &row : rows) {
        update.bindText(1, row.value(descriptionColumn).toStdString());
        update.bindInt64(2, row.value(idColumn).toLongLong());
        update.run();
        update.reset();
    }
    tx.commit();
}

// The flow menu's entry of that text on the page on top, pressed as a tap on its button does.
bool pressFlowEntry(bench::AppOnScreen &app, const QString &text)
{
    auto *flow = app.visible<FlowMenu>(QStringLiteral("linesFlowMenu"));
    for (int i = 0; flow && flow->button(i); ++i)
        if (flow->button(i)->toolTip() == text) {
            flow->press(i);
            return true;
        }
    return false;
}

struct Steps {
    std::map<std::string, std::vector<double>> blocks;
    std::vector<double> heapOpen;
    std::vector<double> heapAfterBack;
    std::string failure;
};

void BM_ViewDataFromTheChartMenu10k(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another kind of application object is running");
        return;
    }
    bench::AppOnScreen app(QSize(1280, 800), true);
    ChartForModule *panel = bench::onTheSampleChart(state, app, kProducts);
    if (!panel)
        return;
    QWidget *dashboard = app.topPage();
    malloc_trim(0);
    const double baseline = heapBytes();

    Steps steps;
    const auto fail = [&](const std::string &why) {
        if (steps.failure.empty())
            steps.failure = why;
    };
    const auto linesShown = [&] {
        QWidget *top = app.topPage();
        return top != dashboard && top && top->objectName() == QLatin1String("entityFormScreen")
            && app.visible<QWidget>(QStringLiteral("lineCard_0"));
    };
    const auto subject = [&] {
        if (!steps.failure.empty())
            return;
        auto *more = app.visible<QToolButton>(QStringLiteral("chartActions"));
        QAction *viewData = nullptr;
        for (QAction *action : more && more->menu() ? more->menu()->actions() : QList<QAction *>())
            if (action->text() == QLatin1String("View Data"))
                viewData = action;
        if (!viewData) {
            fail("the chart's menu has no View Data");
            return;
        }
        steps.blocks["open"].push_back(blockUntilShown([&] { viewData->trigger(); }, linesShown));
        QPointer<QWidget> page = app.topPage();
        if (!linesShown()) {
            fail("View Data showed no lines");
            return;
        }
        steps.heapOpen.push_back(heapBytes() - baseline);

        const struct {
            const char *step;
            const char *entry;
            const char *shows;
        } formats[] = {
            {"table", "View data in tabular format", "linesTable"},
            {"gantt", "View data in gantt chart", "linesGantt"},
            {"step", "View simple step form", "stepperFormSingleEntity"},
            {"list", "View data in list format", "lineCard_0"},
        };
        for (const auto &format : formats) {
            bool pressed = false;
            steps.blocks[format.step].push_back(blockUntilShown([&] { pressed = pressFlowEntry(app, QLatin1String(format.entry)); },
                                                                [&] { return app.visible<QWidget>(QLatin1String(format.shows)) != nullptr; }));
            if (!pressed || !app.visible<QWidget>(QLatin1String(format.shows))) {
                fail(std::string("the lines did not switch to ") + format.step);
                return;
            }
        }

        auto *save = app.visible<QAbstractButton>(QStringLiteral("saveButton"));
        if (!save) {
            fail("the page has no Save");
            return;
        }
        const std::size_t logged = ScreenState::instance().sessionLog.size();
        steps.blocks["save"].push_back(blockUntilShown([&] { bench::tap(save); }, [&] {
            return ScreenState::instance().sessionLog.size() > logged && linesShown();
        }));
        if (ScreenState::instance().sessionLog.size() <= logged) {
            fail("Save said nothing");
            return;
        }

        auto *back = app.visible<QAbstractButton>(QStringLiteral("titleBack"));
        if (!back) {
            fail("the page has no back arrow");
            return;
        }
        steps.blocks["back"].push_back(blockUntilShown([&] { bench::tap(back); },
                                                       [&] { return page.isNull() && app.topPage() == dashboard; }));
        if (!page.isNull()) {
            fail("Back left the page open");
            return;
        }
        steps.heapAfterBack.push_back(heapBytes() - baseline);
    };
    bench::timePair(state, {.subject = subject, .yardstick = [] { bareViewData(); }});
    if (!steps.failure.empty()) {
        static std::string why;
        why = steps.failure;
        state.SkipWithError(why.c_str());
        return;
    }
    // The benchmark's own rounds decide (the first opening of the run among them); the rounds
    // that only settle the ratio do not.
    const auto ownRounds = std::size_t(state.iterations());
    const auto largestOfOwnRounds = [&](const std::vector<double> &values) {
        const auto own = std::min(values.size(), ownRounds);
        return own ? *std::max_element(values.begin(), values.begin() + std::ptrdiff_t(own)) : 0.0;
    };
    double longest = 0;
    for (const auto &[step, blocks] : steps.blocks) {
        state.counters[step + "_longest_ms"] = largestOfOwnRounds(blocks);
        longest = std::max(longest, largestOfOwnRounds(blocks));
    }
    state.counters["longest_block_ms"] = longest;
    state.counters["open_heap_bytes_per_record"] = largestOfOwnRounds(steps.heapOpen) / kProducts;
    state.counters["held_after_back_bytes_per_record"] = largestOfOwnRounds(steps.heapAfterBack) / kProducts;
}
BENCHMARK(BM_ViewDataFromTheChartMenu10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

namespace {

// The line documents of the page's lines tab: the document below the shown one whose lines are
// as many as the records.
std::shared_ptr<FormHeader> linesTabOf(const std::shared_ptr<FormHeader> &document, std::size_t records)
{
    if (!document)
        return nullptr;
    if (document->formLines && document->formLines->size() == records)
        return document;
    if (document->childForms)
        for (const auto &[key, child] : *document->childForms)
            if (auto found = linesTabOf(child, records))
                return found;
    return nullptr;
}

// Save and Back on View Data of the chart's records after every line's price was typed over:
// the edits are made as a line's field makes them (its text written, the field marked changed),
// then Save is tapped until the saved page is shown again, and the title's back arrow until the
// dashboard is back. Reports the window's longest block of each ("save_longest_ms",
// "back_longest_ms"; bench/ratios.sh holds both under 100 ms), the heap each edited line added
// ("edited_heap_bytes_per_line") and, as the benchmark's time, the two steps together, so that the
// ratio of the two sizes shows how they grow.
void BM_ViewDataSaveOfEditedLines(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another kind of application object is running");
        return;
    }
    const int records = static_cast<int>(state.range(0));
    bench::AppOnScreen app(QSize(1280, 800), true);
    ChartForModule *panel = bench::onTheSampleChart(state, app, records);
    if (!panel)
        return;
    QWidget *dashboard = app.topPage();
    static std::string failure;
    failure.clear();
    double saveLongest = 0;
    double backLongest = 0;
    double editedHeap = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        auto *more = app.visible<QToolButton>(QStringLiteral("chartActions"));
        QAction *viewData = nullptr;
        for (QAction *action : more && more->menu() ? more->menu()->actions() : QList<QAction *>())
            if (action->text() == QLatin1String("View Data"))
                viewData = action;
        if (!viewData) {
            failure = "the chart's menu has no View Data";
            break;
        }
        viewData->trigger();
        if (!bench::AppOnScreen::waitFor([&] { return app.visible<QWidget>(QStringLiteral("lineCard_0")) != nullptr; })) {
            failure = "View Data showed no lines";
            break;
        }
        QPointer<QWidget> page = app.topPage();
        auto *screen = qobject_cast<EntityFormScreen *>(page.data());
        if (!screen && page)
            screen = page->findChild<EntityFormScreen *>();
        const std::shared_ptr<FormHeader> tab =
            screen ? linesTabOf(screen->controller().shownDocument(), std::size_t(records)) : nullptr;
        if (!tab) {
            failure = "the page holds no lines tab of the records";
            break;
        }
        malloc_trim(0);
        const double beforeEdits = heapBytes();
        for (std::size_t i = 0; i < std::size_t(records); ++i) {
            const std::shared_ptr<FormHeader> line = tab->lineAt(i);
            for (const auto &field : line && line->formFields ? *line->formFields : FormHeader::Fields{})
                if (field && field->name == QLatin1String("list_price")) {
                    // A price no round typed before: an unchanged text is no edit.
                    line->fieldTexts->setText(*field, QString::number(i % 500) + QLatin1Char('.') + QString::number(10 + round));
                    line->fieldTexts->setChanged(*field);
                }
        }
        editedHeap = std::max(editedHeap, (heapBytes() - beforeEdits) / records);
        if (!FormScreenController::anyUnsavedEdits()) {
            failure = "the typed prices are no unsaved edits";
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        auto *save = app.visible<QAbstractButton>(QStringLiteral("saveButton"));
        const std::size_t logged = ScreenState::instance().sessionLog.size();
        saveLongest = std::max(saveLongest, blockUntilShown([&] { bench::tap(save); }, [&] {
            return ScreenState::instance().sessionLog.size() > logged && app.visible<QWidget>(QStringLiteral("lineCard_0"));
        }));
        if (FormScreenController::anyUnsavedEdits()) {
            failure = "the save left the typed prices unsaved";
            break;
        }
        auto *back = app.visible<QAbstractButton>(QStringLiteral("titleBack"));
        backLongest = std::max(backLongest, blockUntilShown([&] { bench::tap(back); },
                                                            [&] { return page.isNull() && app.topPage() == dashboard; }));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!page.isNull()) {
            failure = "Back left the page open";
            break;
        }
    }
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    state.counters["save_longest_ms"] = saveLongest;
    state.counters["back_longest_ms"] = backLongest;
    // What a line costs once its document is made and a field of it typed over.
    state.counters["edited_heap_bytes_per_line"] = editedHeap;
}
BENCHMARK(BM_ViewDataSaveOfEditedLines)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The lines of View Data of the chart's records as a table, from the tap on the flow menu's table
// entry until the table is shown and painted, at two sizes: the rows are a view over the lines, so
// the block must not grow with them. Each round opens the page, switches to the table and back to
// the cards twice (the second table is made over rows already read) and leaves with Back. Reports
// the window's longest block of the switches to the table ("table_longest_ms"; bench/ratios.sh
// holds it under 100 ms) and, as the benchmark's time, the switches together, so that the ratio of
// the two sizes shows how they grow.
void BM_ViewDataToTheTable(benchmark::State &state)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another kind of application object is running");
        return;
    }
    const int records = static_cast<int>(state.range(0));
    bench::AppOnScreen app(QSize(1280, 800), true);
    ChartForModule *panel = bench::onTheSampleChart(state, app, records);
    if (!panel)
        return;
    QWidget *dashboard = app.topPage();
    static std::string failure;
    failure.clear();
    double tableLongest = 0;
    for (auto _ : state) {
        auto *more = app.visible<QToolButton>(QStringLiteral("chartActions"));
        QAction *viewData = nullptr;
        for (QAction *action : more && more->menu() ? more->menu()->actions() : QList<QAction *>())
            if (action->text() == QLatin1String("View Data"))
                viewData = action;
        if (!viewData) {
            failure = "the chart's menu has no View Data";
            break;
        }
        viewData->trigger();
        if (!bench::AppOnScreen::waitFor([&] { return app.visible<QWidget>(QStringLiteral("lineCard_0")) != nullptr; })) {
            failure = "View Data showed no lines";
            break;
        }
        QPointer<QWidget> page = app.topPage();
        double switches = 0;
        for (int pass = 0; pass < 2 && failure.empty(); ++pass) {
            bool pressed = false;
            const auto start = std::chrono::steady_clock::now();
            tableLongest = std::max(tableLongest, blockUntilShown([&] { pressed = pressFlowEntry(app, QStringLiteral("View data in tabular format")); },
                                                                  [&] { return app.visible<QWidget>(QStringLiteral("linesTable")) != nullptr; }));
            switches += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!pressed || !app.visible<QWidget>(QStringLiteral("linesTable")))
                failure = "the lines did not switch to the table";
            else if (!pressFlowEntry(app, QStringLiteral("View data in list format")) ||
                     !bench::AppOnScreen::waitFor([&] { return app.visible<QWidget>(QStringLiteral("lineCard_0")) != nullptr; }))
                failure = "the lines did not switch back to the cards";
        }
        state.SetIterationTime(switches);
        if (!failure.empty())
            break;
        auto *back = app.visible<QAbstractButton>(QStringLiteral("titleBack"));
        if (back)
            bench::tap(back);
        if (!back || !bench::AppOnScreen::waitFor([&] { return page.isNull() && app.topPage() == dashboard; })) {
            failure = "Back left the page open";
            break;
        }
    }
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    state.counters["table_longest_ms"] = tableLongest;
}
BENCHMARK(BM_ViewDataToTheTable)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
