/*
 * Checks a Gantt chart at two levels. The calendar rules are called directly with UTC dates: which
 * unit the columns take, how they are labelled, which cells a bar colours and how the width is
 * divided. The widget tests build charts from JSON rows, with scripted dialogs installed for the
 * length of each test, and look at the table of task fields and the bars that follow it. The last
 * test saves pictures and expects nothing.
 */
#include "kit_fixture.h"

#include "support/scripted_dialogs.h"
#include "ui/kit/gantt_chart.h"

#include <QLineEdit>
#include <QTableView>
#include <QTimeZone>

namespace {

// Midnight in UTC, so the day counts below don't shift with the machine's time zone or daylight
// saving.
QDateTime utc(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), QTimeZone::utc());
}

TEST(GanttCalendarRules, WeeksBelow141DaysMonthsFromThere)
{
    struct Case {
        QDateTime start, end;
        CalendarUsageType unit;
        int columns;
        QString first, last;
    };
    // 1 March to 20 July is 141 days and gives months; one day less gives weeks. Those 140 days
    // make 20 weeks plus 4 further columns, so the 24th starts 161 days after 1 March, on 9
    // August. A span of zero days still gets 4 columns.
    const Case cases[] = {
        {utc(2024, 3, 1), utc(2024, 7, 20), CalendarUsageType::month, 9, "3 - 2024", "11 - 2024"},
        {utc(2024, 3, 1), utc(2024, 7, 19), CalendarUsageType::week, 24, "1 - 3", "9 - 8"},
        {utc(2024, 7, 3), utc(2024, 7, 3), CalendarUsageType::week, 4, "3 - 7", "24 - 7"},
    };
    for (const Case &c : cases) {
        const auto calendar = GanttCalendar::calendarFor(c.start, c.end);
        EXPECT_EQ(calendar.unit, c.unit);
        // Stops the test on a wrong count, because first() and last() need a list that isn't
        // empty.
        ASSERT_EQ(calendar.labels.size(), c.columns);
        EXPECT_EQ(calendar.labels.first(), c.first);
        EXPECT_EQ(calendar.labels.last(), c.last);
    }
    EXPECT_TRUE(GanttCalendar::calendarFor(std::nullopt, utc(2024, 1, 1)).labels.isEmpty());
}

// A chart starting on the 31st must show every month once.
TEST(GanttCalendarRules, MonthsFromThe31stNeitherRepeatNorSkip)
{
    // Stepping by 30 days would go from 31 January to 1 March and lose February.
    const auto calendar = GanttCalendar::calendarFor(utc(2024, 1, 31), utc(2024, 8, 31));
    ASSERT_EQ(calendar.unit, CalendarUsageType::month);
    EXPECT_EQ(calendar.labels.mid(0, 4), (QStringList{"1 - 2024", "2 - 2024", "3 - 2024", "4 - 2024"}));
    QStringList unique = calendar.labels;
    EXPECT_EQ(unique.removeDuplicates(), 0);
}

TEST(GanttCalendarRules, BarsCountTheColumnsAfterTheStartAndGreenTheDoneShare)
{
    const QDateTime start = utc(2024, 3, 1);
    const auto calendar = GanttCalendar::calendarFor(start, start.addDays(21));
    struct Case {
        double completion;
        QStringList firstFive;
    };
    const QString W = QStringLiteral("bgWhite"), G = QStringLiteral("bgGrey"), D = QStringLiteral("bgGreen");
    // The 21 days cover three week columns after the white start column. Of these, 50% is 1.5 and
    // greens one, 75.5% is about 2.3 and greens two: a part of a column stays grey.
    const Case cases[] = {{50, {W, D, G, G, W}}, {0, {W, G, G, G, W}}, {100, {W, D, D, D, W}}, {75.5, {W, D, D, G, W}}};
    for (const Case &c : cases)
        EXPECT_EQ(GanttCalendar::barTokens(calendar, start, start.addDays(21), c.completion).mid(0, 5), c.firstFive)
            << c.completion;
    EXPECT_EQ(GanttCalendar::completionOf(Value("75.5")), 75.5);
    // Text that is no number counts as nothing done, as does a missing value.
    EXPECT_EQ(GanttCalendar::completionOf(Value("done")), 0);
    EXPECT_EQ(GanttCalendar::completionOf(Value(40)), 40);
    EXPECT_EQ(GanttCalendar::completionOf(Value()), 0);
}

TEST(GanttCalendarRules, PartWidths)
{
    struct Case {
        double device;
        bool list;
        double data, calendar;
    };
    // At 2000 the data part stops at 550 instead of 40% (800), and 60 stay free beside the
    // calendar's 1390. At 1600 with the list, 72% (1152) is shared out: 40% of it is 460.8, and
    // 631.2 is left after the same 60.
    for (const Case c : {Case{1600, true, 460.8, 631.2}, Case{100, false, 40, 0}, Case{500, true, 200, 300},
                         Case{2000, false, 550, 1390}}) {
        const auto w = GanttCalendar::widths(c.device, c.list);
        EXPECT_NEAR(w.data, c.data, 1e-9) << c.device;
        EXPECT_NEAR(w.calendar, c.calendar, 1e-9) << c.device;
    }
}

class Gantt : public KitWindowTest {
protected:
    void SetUp() override
    {
        KitWindowTest::SetUp();
        DialogServices::setDialogs(&dialogs);
    }
    void TearDown() override
    {
        // The scripted dialogs are a member of the fixture, so they are unhooked before it is
        // destroyed.
        DialogServices::setDialogs(nullptr);
        KitWindowTest::TearDown();
    }
    // The rows differ on purpose: a field the chart doesn't show, a completion given as text, and
    // a start with a time of day.
    static std::vector<Value> tasks()
    {
        return {Value::parse(R"({"taskName":"Cut","startDate":"2024-03-01","endDate":"2024-03-22","completionPercentage":50,"extra":1})"),
                Value::parse(R"({"taskName":"Weld","startDate":"2024-03-08","endDate":"2024-04-05","completionPercentage":"0"})"),
                Value::parse(R"({"taskName":"Paint","startDate":"2024-03-29T08:00:00Z","endDate":"2024-04-19","completionPercentage":100})")};
    }
    ScriptedDialogs dialogs;
};

TEST_F(Gantt, InvalidRowsShowTheInvalidDataView)
{
    GanttChart none({}, {});
    EXPECT_FALSE(none.dataPart());
    EXPECT_TRUE(none.findChild<QWidget *>(QStringLiteral("fullPageCard")));
    GanttChart noEnd({Value::parse(R"({"startDate":"2024-03-01"})")}, {});
    EXPECT_TRUE(noEnd.findChild<QWidget *>(QStringLiteral("fullPageCard")));
    // Both dates are present here, but one can't be read as a date.
    GanttChart badDate({Value::parse(R"({"startDate":"2024-03-01","endDate":"soon"})")}, {});
    EXPECT_TRUE(badDate.findChild<QWidget *>(QStringLiteral("ganttInvalid")));
}

TEST_F(Gantt, DataPartHoldsTheTaskFieldsAndAFilterNarrowsBothParts)
{
    auto *chart = new GanttChart(tasks(), {}, window.get());
    chart->setGeometry(window->rect());
    chart->show();
    QApplication::processEvents();
    ASSERT_TRUE(chart->dataPart());
    QStringList keys;
    for (const auto &c : chart->dataPart()->model()->columns())
        keys << c.key;
    // The columns come in this order, and "extra" gets none.
    EXPECT_EQ(keys, (QStringList{"taskName", "startDate", "endDate", "completionPercentage"}));
    EXPECT_EQ(chart->bars()->rowCount(), 3);

    chart->dataPart()->filterBox(QStringLiteral("taskName"))->setText(QStringLiteral("pai"));
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    // Typing is followed by moving the focus to another filter box, sent as an event so the test
    // doesn't depend on the window being active.
    QApplication::sendEvent(chart->dataPart()->filterBox(QStringLiteral("endDate")), &in);
    QTest::qWait(20);
    ASSERT_EQ(chart->bars()->rowCount(), 1);
    // The filtered row still knows its place among the rows given: Paint was the third.
    EXPECT_EQ(chart->dataPart()->model()->givenIndex(0), 2);
    QStringList paint;
    for (int c = 0; c < chart->bars()->columnCount(); ++c)
        paint << chart->bars()->token(0, c);
    EXPECT_TRUE(paint.contains(QStringLiteral("bgGreen"))) << "the bar of Paint, the one left";
    EXPECT_FALSE(paint.contains(QStringLiteral("bgGrey")));
}

TEST_F(Gantt, Screenshots)
{
    std::vector<Value> rows;
    const char *names[] = {"Cut", "Weld", "Grind", "Paint", "Assemble", "Inspect", "Pack", "Ship"};
    for (int i = 0; i < 8; ++i)
        rows.push_back(Value{{"taskName", names[i]},
                             {"taskNumber", 10 * (i + 1)},
                             {"startDate", QDate(2024, 3, 1).addDays(6 * i).toString(Qt::ISODate).toStdString()},
                             {"endDate", QDate(2024, 3, 1).addDays(6 * i + 14).toString(Qt::ISODate).toStdString()},
                             {"completionPercentage", 100 - 14 * i}});
    // The rows run from 1 March to 26 April, with completion falling from 100 to 2, so the bars
    // show many shares of green.
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        resizeWindow(size);
        auto *chart = new GanttChart(rows, {}, window.get());
        chart->setGeometry(window->rect());
        chart->show();
        QTest::qWait(30);
        grab(QStringLiteral("gantt_") + QString::number(size.width()));
        delete chart;
    }
}

} // namespace
