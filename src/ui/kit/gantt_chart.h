#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "ui/kit/zan_data_table.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QTableView;

// The calendar arithmetic of the gantt chart: its columns, each task's bar and the parts' widths.
namespace GanttCalendar {

inline const QStringList taskFields{QStringLiteral("taskName"),       QStringLiteral("taskNumber"),
                                    QStringLiteral("startDate"),      QStringLiteral("endDate"),
                                    QStringLiteral("taskStatus"),     QStringLiteral("activityName"),
                                    QStringLiteral("completionPercentage")};

struct Calendar {
    CalendarUsageType unit = CalendarUsageType::week;
    std::vector<QDateTime> dates;
    QStringList labels;
};

// Weeks for a span of less than 141 whole days, months (by calendar month, the start's day kept
// where the month has it) for longer ones, with four spare columns after the end.
[[nodiscard]] Calendar calendarFor(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);

// "bgWhite" outside the task, "bgGrey" inside and not done, "bgGreen" inside and done: a column
// is inside when its date is after the task's start and not after its end; the first
// completion-% of the inside columns count as done.
[[nodiscard]] QStringList barTokens(const Calendar &calendar, const QDateTime &taskStart, const QDateTime &taskEnd,
                                    double completion);

// A date or date-time in ISO 8601 form; a bare date is midnight UTC.
[[nodiscard]] std::optional<QDateTime> parseDate(const Value &value);
// A number as it is, a text holding a decimal number as that number, anything else 0.
[[nodiscard]] double completionOf(const Value &value);
// Whether the rows can be charted: some rows, the first a map holding both dates.
[[nodiscard]] bool validateItems(const std::vector<Value> &rows);

struct Widths {
    double data;
    double calendar;
};
[[nodiscard]] Widths widths(double deviceWidth, bool searchListShown);

} // namespace GanttCalendar

// The bars of the tasks a data grid shows, row for row, following its filter.
class GanttBarsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GanttBarsModel(const DataGridModel *rows, QObject *parent = nullptr);
    // Derives the calendar and every task's bar afresh; throws std::invalid_argument for a task
    // without valid dates.
    void rebuild();
    [[nodiscard]] const GanttCalendar::Calendar &calendar() const { return m_calendar; }
    [[nodiscard]] QString token(int shownRow, int column) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const DataGridModel *m_rows;
    GanttCalendar::Calendar m_calendar;
    std::vector<QStringList> m_bars; // by given row
    std::optional<QDateTime> m_start;
    std::optional<QDateTime> m_end;
};

// The lines of an open form as tasks on a calendar: the task fields in a data grid on the left
// and one bar per task on the right, both scrolled together and narrowed by the same filters.
class GanttChart : public QWidget {
    Q_OBJECT
public:
    GanttChart(const std::vector<Value> &rows, ZanDataTableOptions options, QWidget *parent = nullptr);
    [[nodiscard]] ZanDataTable *dataPart() const { return m_data; }
    [[nodiscard]] GanttBarsModel *bars() const { return m_bars; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    ZanDataTable *m_data = nullptr;
    GanttBarsModel *m_bars = nullptr;
    QTableView *m_calendar = nullptr;
};
