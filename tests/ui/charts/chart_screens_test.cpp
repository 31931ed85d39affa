/*
 * Checks chart widgets from the bare view up to whole pages: views fed with rows in memory, charts
 * that read their fields from the database, pages that load their own records, the module panel
 * and the sample charts. The fixture creates a small orders table with its menu path; most tests
 * insert chart definitions, read one back as a header and show a widget built from it. Loading
 * does not finish at once, so the tests of loading widgets wait for its end before they look at
 * the result. Only one shown widget is held at a time, and showing the next deletes the last.
 */
#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/menu_path.h"
#include "core/reports/chart_pages.h"
#include "core/session/session_state.h"
#include "core/shell/shell_services.h"
#include "core/dashboard/menu_tap.h"
#include "ui/charts/chart_canvas.h"
#include "ui/charts/chart_for_module.h"
#include "ui/charts/chart_from_header.h"
#include "core/reports/report_service.h"
#include "ui/navigation/navigation_list_tile.h"
#include "support/await_task.h"
#include "ui/charts/chart_screens.h"
#include "ui/charts/chart_views.h"
#include "ui/charts/generic_chart.h"
#include "ui/charts/sample_charts.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/full_page_card.h"
#include "ui/navigation/navigation_fixture.h"
#include "ui/shell/navigator.h"

#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>

namespace {

ChartField field(const char *name, const char *type)
{
    ChartField f;
    f.fieldName = QString::fromLatin1(name);
    f.fieldType = QString::fromLatin1(type);
    return f;
}

// One label column and one value column, the pair a view needs in order to draw: the same list
// without its VALUE entry gives the notice "Invalid Data Set" in a test below.
const std::vector<ChartField> kFields{field("status", "FIELD"), field("amount", "VALUE")};

// Labels repeat after seven rows, so a count of 7 or more gives exactly seven distinct ones, and
// 40 rows become 7 chart entries. The amounts lie between 1 and 11 and are the same on every run:
// row 0 gives 1, row 1 gives 37 % 11 + 1 = 5, row 2 gives 74 % 11 + 1 = 9.
Value records(int count)
{
    Value rows = Value::array();
    for (int i = 0; i < count; ++i)
        rows.push_back(Value{{"status", "Status " + std::to_string(i % 7)}, {"amount", (i * 37) % 11 + 1}});
    return rows;
}

// How many pixels of an image are not the background: a drawn chart has some.
int inkOf(const QImage &image)
{
    // Looks at one pixel in four, every second one of every second row, so the result is roughly a
    // quarter of the drawn area. The comparison is with exact white: the image has to be filled
    // with white before anything is painted on it.
    int ink = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ++ink;
    return ink;
}

// Gives each test one loaded instance, four orders and a menu path that leads to them. The parts
// are tied together by text: addChart writes the path url, path code, application code and module
// name that SetUp uses, so a change to one of them has to be made in both places.
class ChartScreenTest : public NavigationTest {
protected:
    void SetUp() override
    {
        NavigationTest::SetUp();
        ChartScreens::install();
        m_instance = std::make_shared<AppInstance>();
        m_instance->id = 0;
        m_instance->type = EntityType::local;
        m_instance->instanceName = QStringLiteral("Sample");
        m_instance->applicationCode = QStringLiteral("APP");
        // Chart pages look for their instance among the loaded ones by application code. The list
        // holds this one alone, which is why a header with another code ends at the card for a
        // missing chart.
        SessionState::instance().loadedAppInstanceList = QList<std::shared_ptr<AppInstance>>{m_instance};
        exec("CREATE TABLE chart_orders (id INTEGER PRIMARY KEY, status TEXT, amount REAL)");
        // "Open" stands twice with another status in between, so four records give three chart
        // entries, and equal labels have to be merged even when they are not neighbours. Tests
        // also rely on "Held" being the fourth row.
        for (const auto &[status, amount] : {std::pair("Open", 4.0), std::pair("Closed", 2.0), std::pair("Open", 2.0),
                                             std::pair("Held", 1.5)})
            exec("INSERT INTO chart_orders (status, amount) VALUES (?1, ?2)", {Value(status), Value(amount)});
        exec("INSERT INTO menu_path (path_url, path_code, type, module_name, module_api, label) "
             "VALUES ('chart_orders', 'CHART_ORDERS', 'local', 'INV', '', 'Orders')");
    }
    void TearDown() override
    {
        // The notice is static and outlives a test, while the tests set lambdas that refer to
        // lists local to their bodies. Those lists are gone by now, so it is cleared before the
        // widgets are torn down.
        ChartForModule::setFailureNotice({});
        // The shown widget is also a child of the test window. Deleting it here takes it off its
        // parent; if the window went first it would delete the child, and this pointer would then
        // delete it a second time.
        m_shown.reset();
        NavigationTest::TearDown();
    }
    static void exec(const char *sql, const SqlParams &params = {}) { DbConnection::instance().database().exec(sql, params); }
    static qint64 lastId() { return DbConnection::instance().database().lastInsertRowId(); }

    // Stores a chart of the orders table with its two fields and returns the header's id. The name
    // serves as the code as well, since ?1 is bound to both columns, and a missing width is stored
    // as NULL, not as 0.
    static qint64 addChart(const char *name, const char *type, int sequence = 1, std::optional<int> width = std::nullopt)
    {
        exec("INSERT INTO chart_header (chart_name, chart_code, chart_type, path_url, path_code, application_code, module_name, "
             "sequence, show_in_navigator, show_in_dashboard, width) VALUES (?1, ?1, ?2, 'chart_orders', 'CHART_ORDERS', 'APP', "
             "'INV', ?3, 1, 1, ?4)",
             {Value(name), Value(type), Value(sequence), width ? Value(*width) : Value(nullptr)});
        // Read before the fields are inserted: each of those inserts moves the database's last row
        // id on, and the fields would be linked to the wrong header.
        const qint64 id = lastId();
        exec("INSERT INTO chart_field (chart_definition_id, field_name, field_type) VALUES (?1, 'status', 'FIELD')", {Value(id)});
        exec("INSERT INTO chart_field (chart_definition_id, field_name, field_type) VALUES (?1, 'amount', 'VALUE')", {Value(id)});
        return id;
    }
    // The result is dereferenced unchecked, so the id must belong to a stored header, as one just
    // returned by addChart does. The copy returned can be altered by a test without touching the
    // stored row.
    static ChartHeader headerOf(qint64 id)
    {
        return *LocalDataRepository::findEntityById<ChartHeader>(id);
    }
    // Shows a widget alone in the test window.
    template <class W>
    W *showAlone(W *widget, QSize size = QSize(1280, 800))
    {
        // Takes ownership of the widget. The one shown before is deleted first, so that it does
        // not live through the resize, and pointers into it are dead from here on; the returned
        // pointer holds until the next call or TearDown.
        m_shown.reset();
        resizeWindow(size);
        // The widget was already constructed when it was passed in. A page that reads the window
        // size while it is being made therefore needs the same call before PageRegistry::create as
        // well, and several tests make it.
        DeviceDetails::setAll(QSizeF(size));
        m_shown.reset(widget);
        // Qt hides a widget when its parent is set, so show() has to come after this.
        widget->setParent(window.get());
        widget->setGeometry(QRect(QPoint(), size));
        widget->show();
        settle();
        return widget;
    }

    // The same object stands in the session's list and is handed to the module panels.
    std::shared_ptr<AppInstance> m_instance;
    std::unique_ptr<QWidget> m_shown;
};

// ---- the views ----

TEST_F(ChartScreenTest, EachChartKindSelectsItsViewAndDraws)
{
    // What a stored chart type should lead to. Combo and a missing type both fall back to
    // horizontal bars, and the bar kinds have no legend because their names stand on the axis.
    struct Case {
        std::optional<ChartType> type;
        ChartViewKind kind;
        bool legend;
    } cases[] = {
        {ChartType::Line, ChartViewKind::line, true},
        {ChartType::VerticalBar, ChartViewKind::verticalBar, false},
        {ChartType::Doughnut, ChartViewKind::donut, true},
        {ChartType::Pie, ChartViewKind::pie, true},
        {ChartType::HorizontalBar, ChartViewKind::horizontalBar, false},
        {ChartType::Combo, ChartViewKind::horizontalBar, false},
        {std::nullopt, ChartViewKind::horizontalBar, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(chartViewKindOf(c.type), c.kind);
        ChartView view(c.kind, kFields, records(20), 450, 450);
        ASSERT_TRUE(view.canvas());
        EXPECT_EQ(view.legend() != nullptr, c.legend);
        // A view can be painted without ever being shown: the canvas draws onto any painter, here
        // one on an image of its own size.
        QImage image(view.canvas()->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        view.canvas()->paintOn(painter, QRectF(image.rect()));
        // Painting is ended before the pixels are read. The 200 asked for below are sampled
        // pixels, so about 800 real ones.
        painter.end();
        EXPECT_GT(inkOf(image), 200) << int(c.kind);
    }
}

TEST_F(ChartScreenTest, NoticesLegendsAndTheDonutRing)
{
    // Without a VALUE field there is nothing to measure, and rows alone do not help: the view puts
    // a notice in place of the canvas.
    ChartView invalid(ChartViewKind::line, {field("status", "FIELD")}, records(3), 450, 450);
    EXPECT_EQ(invalid.notice(), QStringLiteral("Invalid Data Set"));
    EXPECT_FALSE(invalid.canvas());
    // An empty array is a valid data set, treated by kind: a pie has no slices to show and gives a
    // notice, while bars still get a canvas.
    ChartView emptyPie(ChartViewKind::pie, kFields, Value::array(), 450, 450);
    EXPECT_EQ(emptyPie.notice(), QStringLiteral("No data found"));
    ChartView emptyBars(ChartViewKind::horizontalBar, kFields, Value::array(), 450, 450);
    EXPECT_TRUE(emptyBars.canvas()) << "bars draw an empty chart";

    // The amounts add up to 6, which makes the shares 16.67, 33.33 and 50 percent. The last two
    // labels are 18 and 15 characters long, one on each side of the length at which the legend
    // starts to cut.
    const Value three = Value::parse(R"([{"status":"First","amount":1},{"status":"A label of sixteen","amount":2},{"status":"fifteen chars o","amount":3}])");
    ChartView line(ChartViewKind::line, kFields, three, 450, 450);
    ASSERT_TRUE(line.legend());
    EXPECT_EQ(line.legend()->count(), 3);
    // The label of 18 characters is cut to its first 14, yet one of 15 is shown whole, so the
    // limit for cutting is not the length that is left afterwards.
    EXPECT_EQ(line.legend()->shownLabel(1), QStringLiteral("A label of six"));
    EXPECT_EQ(line.legend()->shownLabel(2), QStringLiteral("fifteen chars o"));
    ChartView donut(ChartViewKind::donut, kFields, three, 400, 450);
    EXPECT_EQ(donut.canvas()->plot().arcWidth, 50);
    // Percentages are cut down and not rounded: 16.67 becomes 16, so the labels here add up to 99.
    EXPECT_EQ(donut.canvas()->plot().arcLabels, QStringList({"16", "33", "50"}));
    ChartView pie(ChartViewKind::pie, kFields, three, 400, 450);
    // The same rows in the same box: the arc width is what tells the two round kinds apart, 50 for
    // the ring and 0 for the pie.
    EXPECT_EQ(pie.canvas()->plot().arcWidth, 0);
}

// ---- the generic chart ----

TEST_F(ChartScreenTest, TheBoxSizeTitleAndFieldsOfAGenericChart)
{
    // A stored width counts only above 200. At 200 or with none the box falls back to 450, so 200
    // gives a larger box than 201 does.
    EXPECT_EQ(GenericChart::boxSide(200), 450);
    EXPECT_EQ(GenericChart::boxSide(201), 201);
    EXPECT_EQ(GenericChart::boxSide(std::nullopt), 450);
    ChartHeader longName;
    longName.chartName = QStringLiteral("open_purchase_orders_by_supplier_and_month");
    // The name has 42 characters and is cut to 30. Its underscores become spaces and its words get
    // capitals, as the next check shows.
    EXPECT_EQ(GenericChart::pageTitle(longName).size(), 30);
    EXPECT_TRUE(GenericChart::pageTitle(longName).startsWith(QStringLiteral("Open Purchase Orders")));

    const qint64 one = addChart("One", "Pie");
    // Rows linked to another chart whose id starts with the same digits are not this chart's.
    exec("INSERT INTO chart_field (chart_definition_id, field_name, field_type) VALUES (?1, 'other', 'FIELD')", {Value(one * 10 + 2)});
    auto *chart = showAlone(new GenericChart({.chartHeader = headerOf(one), .data = std::make_shared<const Value>(records(5)),
                                              .insideTab = true}));
    ASSERT_TRUE(chart->view());
    // The foreign row is a FIELD too, so if it were read there would be a second candidate for the
    // label column. With an id of 1 it is linked to 12, which a comparison by leading digits would
    // take in.
    EXPECT_EQ(chart->view()->series().labelColumn, QStringLiteral("status"));

    // A header that has an id but no field rows: the chart shows its card instead of a view. The
    // chart shown above is deleted by this second showAlone.
    ChartHeader fieldless;
    fieldless.id = 777;
    auto *none = showAlone(new GenericChart({.chartHeader = fieldless, .insideTab = true}));
    EXPECT_FALSE(none->view());
    EXPECT_TRUE(none->findChild<FullPageCard *>(QStringLiteral("noGenericChartCard")));
}

TEST_F(ChartScreenTest, RefreshReadsTheFieldsAgainAndActionsNeedTheirValues)
{
    const qint64 id = addChart("Orders", "HorizontalBar");
    QList<ChartHeader> hidden;
    auto *chart = showAlone(new GenericChart({.chartHeader = headerOf(id), .data = std::make_shared<const Value>(records(5)),
                                              .insideTab = true,
                                              .hideChart = [&](const ChartHeader &h) { hidden << h; }}));
    ASSERT_TRUE(chart->view());
    // The rows were handed to the chart and stay with it. Only the field definitions go, so the
    // view can vanish only if refresh() asks the database for them again.
    exec("DELETE FROM chart_field");
    chart->refresh();
    settle();
    EXPECT_FALSE(chart->view()) << "a refresh reads the fields again";
    EXPECT_TRUE(chart->findChild<FullPageCard *>(QStringLiteral("noGenericChartCard")));

    // The return value is false although hiding did happen: the callback has run, once and with
    // this chart's own header. False must not be read as a failure here.
    EXPECT_FALSE(chart->popupMenuOnSelect(GenericChart::Action::hide));
    ASSERT_EQ(hidden.size(), 1);
    EXPECT_EQ(hidden[0].id, id);
    // Without menu paths Edit and View Data do nothing.
    EXPECT_FALSE(chart->popupMenuOnSelect(GenericChart::Action::edit));
    EXPECT_FALSE(chart->popupMenuOnSelect(GenericChart::Action::viewData));
    EXPECT_TRUE(navigation.pushed.isEmpty());
}

TEST_F(ChartScreenTest, TheSearchResultChartPageDrawsTheGivenRows)
{
    const qint64 id = addChart("Orders by status", "VerticalBar");
    // The header travels as a map inside the request's data, next to the rows, and the page builds
    // its chart from the two without loading records.
    Value row = headerOf(id).toMapFromEntity();
    const PageRequest request{.page = ChartPages::genericChart, .data = Value{{"chartHeader", row}, {"items", records(40)}}};
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        DeviceDetails::setAll(QSizeF(size)); // the root records the window before a page is made
        QWidget *page = showAlone(PageRegistry::create(request), size);
        // The registry returns a plain QWidget. The cast gives null if another kind of page was
        // made, and the test then stops before using it.
        auto *chart = qobject_cast<GenericChart *>(page);
        ASSERT_TRUE(chart);
        ASSERT_TRUE(chart->view());
        // Forty rows carry the labels Status 0 to Status 6, and rows with the same label are
        // merged into one entry.
        EXPECT_EQ(chart->view()->series().entries.size(), 7u);
        EXPECT_TRUE(page->findChild<AppBar *>()) << "a page of its own has an app bar";
        EXPECT_LE(chart->findChild<QWidget *>(QStringLiteral("chartBox"))->width(), size.width()) << "fits the window";
        grab(page, QStringLiteral("chart_result_page_%1x%2").arg(size.width()).arg(size.height()));
    }
}

// ---- the chart from a header and the chart page ----

TEST_F(ChartScreenTest, TheChartPageLoadsItsRecordsOrShowsItsCard)
{
    const qint64 id = addChart("Orders by status", "Doughnut");
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        DeviceDetails::setAll(QSizeF(size));
        QWidget *page = showAlone(PageRegistry::create({.page = ChartPages::independentChart,
                                                        .data = Value{{"chartHeader", headerOf(id).toMapFromEntity()}}}),
                                  size);
        auto *screen = qobject_cast<IndependentChartScreen *>(page);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->title(), QStringLiteral("Orders by status"));
        // The page reads its records after it has been shown, so its chart does not have to exist
        // until loading has ended. The header alone provides the title, which can be checked
        // before that.
        ASSERT_TRUE(waitFor([&] { return !screen->chart()->isLoading(); }));
        ASSERT_TRUE(screen->chart()->chart());
        ASSERT_TRUE(screen->chart()->chart()->view());
        EXPECT_EQ(screen->chart()->chart()->view()->series().entries.size(), 3u) << "Open, Closed, Held";
        settle();
        grab(page, QStringLiteral("chart_page_donut_%1x%2").arg(size.width()).arg(size.height()));
    }
    // Only the copy in memory is changed. No loaded instance has this code, so loading ends
    // without a chart, and the page shows its card and does not wait for ever.
    ChartHeader elsewhere = headerOf(id);
    elsewhere.applicationCode = QStringLiteral("NOT_LOADED");
    auto *missing = showAlone(new IndependentChartScreen(elsewhere));
    ASSERT_TRUE(waitFor([&] { return !missing->chart()->isLoading(); }));
    EXPECT_FALSE(missing->chart()->chart());
    EXPECT_TRUE(missing->findChild<FullPageCard *>(QStringLiteral("noChartHeaderCard")));
}

// A chart of a local table is drawn from the columns it draws; View Data opens the records whole.
TEST_F(ChartScreenTest, ALocalChartReadsItsDrawnColumnsAndViewsTheRecordsWhole)
{
    const qint64 id = addChart("Orders by status", "VerticalBar");
    auto *screen = showAlone(new IndependentChartScreen(headerOf(id)));
    ASSERT_TRUE(waitFor([&] { return !screen->chart()->isLoading(); }));
    GenericChart *chart = screen->chart()->chart();
    ASSERT_TRUE(chart && chart->view());
    EXPECT_EQ(chart->view()->series().entries.size(), 3u);
    // View Data reads the records again, which brings back columns the chart had no use for, such
    // as the id, and all four rows where the chart has three merged entries.
    const Value records = awaitTask(chart->recordsToView());
    ASSERT_EQ(records.size(), 4u);
    EXPECT_TRUE(records[0].contains("id")) << records[0].dump();
    EXPECT_EQ(records[3]["status"], "Held");

    // The table gone meanwhile: the drawn records are shown, and the user is told they are not whole.
    struct SnackRecorder : ShellNotices {
        // Both ways of telling the user end in one list, so the single text expected below also
        // rules out a second message by the other way.
        QStringList texts;
        void showSheet(QObject *, const SheetRequest &request) override { texts << request.text; }
        void showSnackBar(QObject *, const QString &text, const QColor &, std::optional<int>) override { texts << text; }
    } snacks;
    ShellNotices *previous = ShellServices::setNotices(&snacks);
    exec("DROP TABLE chart_orders");
    const Value drawn = awaitTask(chart->recordsToView());
    // Put back before the next check: a failed ASSERT leaves the test at once, and the services
    // would keep a pointer to a recorder that no longer exists.
    ShellServices::setNotices(previous);
    ASSERT_EQ(drawn.size(), 4u);
    // The fallback still has four records, since the chart keeps its rows unmerged, but only with
    // the columns it draws.
    EXPECT_FALSE(drawn[0].contains("id"));
    ASSERT_EQ(snacks.texts.size(), 1);
    EXPECT_TRUE(snacks.texts.front().startsWith(QStringLiteral("The records could not be read whole")))
        << snacks.texts.front().toStdString();
}

// A load that fails says why, instead of claiming that no chart is defined; a source of more
// records than a chart reads is drawn from the first ones, and the chart says so.
TEST_F(ChartScreenTest, AFailedLoadSaysWhyAndACutSourceSaysItIsCut)
{
    const qint64 id = addChart("Orders by status", "VerticalBar");
    ChartHeader lost = headerOf(id);
    lost.pathUrl = QStringLiteral("no_such_entity");
    // The path code is cleared as well, because it still names the existing orders path and the
    // chart could be led there by it.
    lost.pathCode.reset();
    auto *failed = showAlone(new IndependentChartScreen(lost));
    ASSERT_TRUE(waitFor([&] { return !failed->chart()->isLoading(); }));
    EXPECT_FALSE(failed->chart()->chart());
    // The two cards tell different stories: this one says that no chart is defined, the other that
    // loading one has failed.
    EXPECT_FALSE(failed->findChild<FullPageCard *>(QStringLiteral("noChartHeaderCard")));
    auto *card = failed->findChild<FullPageCard *>(QStringLiteral("chartFailureCard"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(failed->chart()->failure().contains(QStringLiteral("no_such_entity"))) << failed->chart()->failure().toStdString();
    QStringList texts;
    // The reason has to reach the user and not just be kept by the widget, so the text is looked
    // for among the labels inside the card.
    for (const QLabel *label : card->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(chartFailureText(failed->chart()->failure()))) << texts.join(" / ").toStdString();
    grab(failed, QStringLiteral("chart_page_failed_1280x800"));

    // Under the cap nothing is said; over it the chart draws the first records and says so.
    for (const bool over : {false, true}) {
        // One transaction around the inserts: SQLite would otherwise commit each row by itself,
        // which is slow for so many.
        DbConnection::instance().database().exec("BEGIN");
        // The pass without extra rows has to be the first, since the bulk rows stay in the table.
        // It charts 4 records, the second one kMaxRecords + 4, and the notice is expected only
        // then.
        const int rows = over ? ChartHeaderIntegrator::kMaxRecords : 0; // with the four rows there, four over
        for (int i = 0; i < rows; ++i)
            exec("INSERT INTO chart_orders (status, amount) VALUES ('Bulk', 1)");
        DbConnection::instance().database().exec("COMMIT");
        auto *page = showAlone(new IndependentChartScreen(headerOf(id)));
        ASSERT_TRUE(waitFor([&] { return !page->chart()->isLoading(); }));
        ASSERT_TRUE(page->chart()->chart());
        auto *notice = page->findChild<QLabel *>(QStringLiteral("chartNoticeLine"));
        if (!over) {
            EXPECT_FALSE(notice);
            continue;
        }
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->text(), ChartHeaderIntegrator::cappedNotice());
        grab(page, QStringLiteral("chart_page_capped_1280x800"));
    }
}

// A bar chart of 150 names at both window sizes, whole, then zoomed with a bar selected: the
// names left out, the hint, the selected bar's name and the window's track, for a look.
TEST_F(ChartScreenTest, ScreenshotsOfABarChartOfManyNames)
{
    // The number is padded to three digits, so the names differ only at their end and have equal
    // length: the hard case for leaving names out along an axis.
    Value many = Value::array();
    for (int i = 0; i < 150; ++i)
        many.push_back(Value{{"status", QStringLiteral("Customer account %1").arg(i, 3, 10, QLatin1Char('0')).toStdString()},
                             {"amount", (i * 37) % 11 + 1}});
    for (const char *kind : {"VerticalBar", "HorizontalBar"}) {
        // A width of 600 is above the 200 at which a stored width begins to count, so the box does
        // not fall back to 450.
        const qint64 id = addChart(kind, kind, 1, 600);
        const Value request{{"chartHeader", headerOf(id).toMapFromEntity()}, {"items", many}};
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            DeviceDetails::setAll(QSizeF(size));
            QWidget *page = showAlone(PageRegistry::create({.page = ChartPages::genericChart, .data = request}), size);
            auto *chart = qobject_cast<GenericChart *>(page);
            ASSERT_TRUE(chart && chart->view() && chart->view()->canvas());
            ChartCanvas *canvas = chart->view()->canvas();
            EXPECT_EQ(canvas->infoText(), ChartCanvas::kZoomHint) << kind;
            const QString name = QStringLiteral("chart_many_names_%1_%2x%3").arg(QString::fromLatin1(kind)).arg(size.width()).arg(size.height());
            grab(page, name);
            // The zoom factor is 150 / 12 = 12.5. Once bar 80 is selected, the line that held the
            // zoom hint gives that bar's name and amount instead: 80 * 37 = 2960, 2960 % 11 = 1,
            // plus 1 makes 2.
            canvas->zoom(150.0 / 12, 0.5);
            canvas->select(80);
            EXPECT_EQ(canvas->infoText(), QStringLiteral("Customer account 080: %1").arg((80 * 37) % 11 + 1));
            settle();
            grab(page, name + QStringLiteral("_zoomed"));
        }
    }
}

// ---- the module panel ----

TEST_F(ChartScreenTest, TheModulePanelShowsEachChartAndHidesOneForGood)
{
    // The charts are stored with sequences 3, 2 and 1 and shown from the highest down, which puts
    // the bars at index 1, the one hidden below.
    addChart("Orders line", "Line", 3);
    const qint64 bars = addChart("Orders bars", "HorizontalBar", 2);
    addChart("Orders pie", "Pie", 1);
    auto *panel = showAlone(new ChartForModule({.moduleName = QStringLiteral("INV"), .appInstance = m_instance}, 1240));
    ASSERT_TRUE(waitFor([&] { return !panel->isLoading(); }));
    ASSERT_EQ(panel->charts().size(), 3);
    EXPECT_EQ(panel->charts()[0]->chartHeader().chartName, QStringLiteral("Orders line")) << "highest sequence first";
    grab(panel, QStringLiteral("chart_module_panel_1280x800"));

    QStringList notices;
    ChartForModule::setFailureNotice([&](QWidget *, const QString &message) { notices << message; });
    // Hiding saves the header and then loads the panel again. The list is therefore asked for anew
    // after the wait, and the pie has moved up from index 2 to 1.
    panel->charts()[1]->popupMenuOnSelect(GenericChart::Action::hide);
    ASSERT_TRUE(waitFor([&] { return !panel->isLoading(); }));
    ASSERT_EQ(panel->charts().size(), 2);
    EXPECT_EQ(panel->charts()[1]->chartHeader().chartName, QStringLiteral("Orders pie"));
    EXPECT_TRUE(notices.isEmpty());
    // Read from the table and not from the panel: addChart stored 1, and only a saved 0 keeps the
    // chart away the next time a panel is opened.
    const auto row = LocalDataRepository::runSQL(QStringLiteral("SELECT show_in_navigator FROM chart_header WHERE id = ?1"),
                                                 {Value(bars)});
    EXPECT_EQ(row.at(0)["show_in_navigator"], 0);
}

// A hide whose save fails keeps the chart on the panel and says so.
TEST_F(ChartScreenTest, AFailedHideKeepsTheChart)
{
    addChart("Orders pie", "Pie");
    auto *panel = showAlone(new ChartForModule({.moduleName = QStringLiteral("INV"), .appInstance = m_instance}, 1240));
    ASSERT_TRUE(waitFor([&] { return !panel->isLoading(); }));
    ASSERT_EQ(panel->charts().size(), 1);
    QStringList notices;
    ChartForModule::setFailureNotice([&](QWidget *, const QString &message) { notices << message; });
    // Renamed only after the panel has loaded, so that reading the charts works and just the save
    // of the hide fails.
    exec("ALTER TABLE chart_header RENAME TO chart_header_gone");
    panel->charts()[0]->popupMenuOnSelect(GenericChart::Action::hide);
    settle();
    EXPECT_FALSE(panel->isLoading()) << "no reload after a failed save";
    ASSERT_EQ(panel->charts().size(), 1);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("could not be hidden")));
    exec("ALTER TABLE chart_header_gone RENAME TO chart_header");
}

TEST_F(ChartScreenTest, APanelWithNothingToSelectShowsItsCard)
{
    // Without a module name there is nothing to choose charts by. Loading still has to end, with
    // an empty list and a card.
    auto *panel = showAlone(new ChartForModule({.appInstance = m_instance}, 600));
    ASSERT_TRUE(waitFor([&] { return !panel->isLoading(); }));
    EXPECT_TRUE(panel->charts().isEmpty());
    EXPECT_TRUE(panel->findChild<FullPageCard *>(QStringLiteral("noModuleChartCard")));
}

// ---- sample charts ----

TEST_F(ChartScreenTest, SampleChartsByTheirPaths)
{
    // Paths with a sample have its title; an empty or unknown path still gives a sample, under a
    // general title that begins with a space.
    struct Case {
        const char *path;
        const char *title;
    } cases[] = {{"pie_chart", "Pie Example"}, {"bar_group_chart", "Bar Group Example"}, {"line_chart", "Line Example"},
                 {"", " Chart Details"}, {"anything", " Chart Details"}};
    for (const Case &c : cases) {
        const SampleCharts::Sample sample = SampleCharts::forPath(QString::fromLatin1(c.path));
        EXPECT_EQ(sample.title, QString::fromLatin1(c.title)) << c.path;
    }
    const SampleCharts::Sample bars = SampleCharts::barChartExample();
    ASSERT_EQ(bars.plot.categories.size(), 24);
    EXPECT_EQ(bars.plot.categories.front(), QStringLiteral("2020"));
    EXPECT_EQ(bars.plot.categories.back(), QStringLiteral("12031"));
    // The values are checked for their range and for being whole numbers, not for exact figures.
    for (double v : bars.plot.series.at(0)) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 99);
        EXPECT_EQ(v, std::floor(v));
    }
    // Two separate calls have to give equal series, so the line sample must not change from one
    // call to the next.
    EXPECT_EQ(SampleCharts::lineChartExample().plot.series, SampleCharts::lineChartExample().plot.series);
    // These labels are made of index and amount, unlike the percentages of a donut drawn from
    // records: 100, 75, 25 and 5 add up to 205.
    EXPECT_EQ(SampleCharts::donutAutoLabelChart().plot.arcLabels, QStringList({"0: 100", "1: 75", "2: 25", "3: 5"}));
    EXPECT_EQ(SampleCharts::groupedBarChart().plot.seriesNames, QStringList({"Desktop", "Tablet", "Mobile"}));

    for (const char *path : {"pie_chart", "bar_group_chart", "line_chart", "bar_chart"}) {
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            QWidget *page = showAlone(PageRegistry::create({.page = DashboardPages::sampleChart,
                                                            .data = Value{{"chartKey", path}}}),
                                      size);
            EXPECT_TRUE(page->findChild<ChartCanvas *>(QStringLiteral("sampleChartCanvas"))) << path;
            grab(page, QStringLiteral("chart_sample_%1_%2x%3").arg(QString::fromLatin1(path)).arg(size.width()).arg(size.height()));
        }
    }
}

// Every kind at both window sizes, for a look.
TEST_F(ChartScreenTest, ScreenshotsOfEachKind)
{
    // One picture for each kind and size, ten in all. The 60 rows behind each of them merge into
    // seven entries.
    const char *kinds[] = {"HorizontalBar", "VerticalBar", "Line", "Pie", "Doughnut"};
    for (const char *kind : kinds) {
        const qint64 id = addChart(kind, kind);
        const Value request{{"chartHeader", headerOf(id).toMapFromEntity()}, {"items", records(60)}};
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            DeviceDetails::setAll(QSizeF(size));
            QWidget *page = showAlone(PageRegistry::create({.page = ChartPages::genericChart, .data = request}), size);
            grab(page, QStringLiteral("chart_kind_%1_%2x%3").arg(QString::fromLatin1(kind)).arg(size.width()).arg(size.height()));
        }
    }
}

// A chart of 10,000 distinct labels, each kind at both window sizes, for a look: the tiny pie
// slices, the dense line and the bars must read as the same chart a small one would be.
TEST_F(ChartScreenTest, ScreenshotsOfTenThousandPoints)
{
    // Built once and used for all ten pictures. 7919 and 1000 have no common factor, so the
    // remainders run through all values from 0 to 999 before they repeat: row 1 gives 919.5, row 2
    // gives 838.5. The added 0.5 keeps every amount above zero, so no slice or bar is empty.
    Value many = Value::array();
    for (int i = 0; i < 10000; ++i)
        many.push_back(Value{{"status", "Item " + std::to_string(i)}, {"amount", (i * 7919) % 1000 + 0.5}});
    const char *kinds[] = {"HorizontalBar", "VerticalBar", "Line", "Pie", "Doughnut"};
    for (const char *kind : kinds) {
        const qint64 id = addChart(kind, kind);
        const Value request{{"chartHeader", headerOf(id).toMapFromEntity()}, {"items", many}};
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            DeviceDetails::setAll(QSizeF(size));
            QWidget *page = showAlone(PageRegistry::create({.page = ChartPages::genericChart, .data = request}), size);
            grab(page, QStringLiteral("chart_many_%1_%2x%3").arg(QString::fromLatin1(kind)).arg(size.width()).arg(size.height()));
        }
    }
}

} // namespace
