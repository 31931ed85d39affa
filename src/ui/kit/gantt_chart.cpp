/*
 * Shows tasks as two tables side by side: a data grid on the left and a calendar on the right,
 * whose cells are coloured by string tokens. The chart strips the rows to their task fields and
 * gives them to the grid. GanttBarsModel then reads the grid's model, derives the calendar from
 * the earliest start and latest end, and turns each shown row into one token per column, which the
 * delegate paints. When the grid's model resets, refresh rebuilds the bars; linked scroll bars and
 * heights keep the rows level.
 */
#include "ui/kit/gantt_chart.h"

#include "core/shell/device_details.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/kit_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimeZone>

#include <cmath>
#include <stdexcept>

namespace GanttCalendar {

// Picks weekly columns for spans under 141 whole days, else monthly ones, and adds four columns
// past the rounded-up span. Ten days give (10 + 6) / 7 + 4 = 6 weeks; 141 days give (141 + 29) /
// 30 + 4 = 9 months. Without both dates the calendar has no columns.
Calendar calendarFor(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end)
{
    Calendar calendar;
    if (!start || !end)
        return calendar;
    // daysTo counts changes of date, so an incomplete last day is taken off: from the 1st at 18:00
    // to the 3rd at 06:00 is 2 by date but 1 whole day. An end before the start gives a negative
    // number, which the next step raises to 0.
    const qint64 days = start->daysTo(*end) - (start->time() > end->time() ? 1 : 0);
    const qint64 wholeDays = std::max<qint64>(0, days);
    if (wholeDays < 141) {
        calendar.unit = CalendarUsageType::week;
        const qint64 columns = (wholeDays + 6) / 7 + 4;
        for (qint64 k = 0; k < columns; ++k) {
            const QDateTime date = start->addDays(7 * k);
            calendar.dates.push_back(date);
            calendar.labels << QStringLiteral("%1 - %2").arg(date.date().day()).arg(date.date().month());
        }
    } else {
        calendar.unit = CalendarUsageType::month;
        const qint64 columns = (wholeDays + 29) / 30 + 4;
        for (qint64 k = 0; k < columns; ++k) {
            // Calendar months from the start: a start on the 31st gives the last day of shorter
            // months, so no month is skipped or repeated.
            const QDateTime date = start->addMonths(static_cast<int>(k));
            calendar.dates.push_back(date);
            calendar.labels << QStringLiteral("%1 - %2").arg(date.date().month()).arg(date.date().year());
        }
    }
    return calendar;
}

// A column is grey when its date is after the task's start and not after its end, so a date equal
// to the start stays white. With columns on the 1st, 8th, 15th and 22nd, a task from the 1st to
// the 15th has two grey cells; at 50 % completion floor(2 * 50 / 100) = 1 turns the first of them
// green. A task lying wholly between two column dates gets no bar.
QStringList barTokens(const Calendar &calendar, const QDateTime &taskStart, const QDateTime &taskEnd, double completion)
{
    QStringList tokens;
    int count = 0;
    for (const QDateTime &date : calendar.dates) {
        QString token = QStringLiteral("bgWhite");
        if (date > taskStart) {
            token = QStringLiteral("bgGrey");
            ++count;
            if (date > taskEnd) {
                token = QStringLiteral("bgWhite");
                --count;
            }
        }
        tokens << token;
    }
    if (completion > 0 && count > 0) {
        int done = static_cast<int>(std::floor(count * completion / 100));
        for (QString &token : tokens) {
            if (done <= 0)
                break;
            if (token == QLatin1String("bgGrey")) {
                token = QStringLiteral("bgGreen");
                --done;
            }
        }
    }
    return tokens;
}

std::optional<QDateTime> parseDate(const Value &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            return std::nullopt;
        parsed = QDateTime(date, QTime(0, 0), QTimeZone::utc());
    }
    // Text without an offset is read as local time; this keeps its clock time and declares it UTC,
    // so the result does not depend on the machine's zone. 10:00 stays 10:00 UTC, while
    // 10:00+02:00 becomes 08:00 UTC.
    if (parsed.timeSpec() == Qt::LocalTime)
        parsed.setTimeZone(QTimeZone::utc());
    return parsed.toUTC();
}

double completionOf(const Value &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double n = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        return ok ? n : 0;
    }
    return 0;
}

// Looks at the first row only, and only for the presence of both keys; a date that does not parse
// shows up later, when rebuild throws.
bool validateItems(const std::vector<Value> &rows)
{
    return !rows.empty() && rows.front().is_object() && rows.front().contains("startDate") &&
           rows.front().contains("endDate");
}

// At 1280 without the search list the data part gets min(512, 550) = 512 and the calendar 1280 -
// 512 - 60 = 708. Below 100 of usable width the calendar would turn negative, so the whole device
// width is split 40 to 60 instead.
Widths widths(double deviceWidth, bool searchListShown)
{
    const double w = deviceWidth - (searchListShown ? 448 : 0);
    const double data = std::min(0.4 * w, 550.0);
    const double calendar = w - data - 60;
    if (calendar < 0)
        return {0.4 * deviceWidth, 0.6 * deviceWidth};
    return {data, calendar};
}

} // namespace GanttCalendar

namespace {

QColor tokenColor(const QString &token)
{
    if (token == QLatin1String("bgGrey")) {
        QColor c = KitStyle::headerBg();
        c.setAlpha(51);
        return c;
    }
    if (token == QLatin1String("bgGreen"))
        return QColor(0x8B, 0xC3, 0x4A, 51);
    return Qt::white;
}

// A box of the token's colour with 8 of margin above and below.
class BarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->fillRect(option.rect.adjusted(0, 8, 0, -8), tokenColor(index.data(Qt::UserRole).toString()));
    }
};

} // namespace

GanttBarsModel::GanttBarsModel(const DataGridModel *rows, QObject *parent) : QAbstractTableModel(parent), m_rows(rows) {}

void GanttBarsModel::rebuild()
{
    beginResetModel();
    const auto &rows = m_rows->givenRows();
    // The range comes from all given rows, hidden ones included, so a filter does not move the
    // calendar's columns.
    for (const Value &row : rows) {
        if (!row.is_object())
            continue;
        if (const auto s = GanttCalendar::parseDate(row.value("startDate", Value())); s && (!m_start || *s < *m_start))
            m_start = s;
        if (const auto e = GanttCalendar::parseDate(row.value("endDate", Value())); e && (!m_end || *e > *m_end))
            m_end = e;
    }
    m_calendar = GanttCalendar::calendarFor(m_start, m_end);
    // One slot per given row, so a shown row finds its bar through its given index; rows filtered
    // out keep an empty list.
    m_bars.assign(rows.size(), {});
    for (int given : m_rows->shownRows()) {
        const Value &row = rows.at(static_cast<size_t>(given));
        const auto s = GanttCalendar::parseDate(row.value("startDate", Value()));
        const auto e = GanttCalendar::parseDate(row.value("endDate", Value()));
        if (!s || !e) {
            // The reset is closed before the throw, because attached views would otherwise be left
            // waiting for its end.
            endResetModel();
            throw std::invalid_argument("a task has no valid start or end date");
        }
        m_bars[static_cast<size_t>(given)] =
            GanttCalendar::barTokens(m_calendar, *s, *e, GanttCalendar::completionOf(row.value("completionPercentage", Value())));
    }
    endResetModel();
}

QString GanttBarsModel::token(int shownRow, int column) const
{
    return data(index(shownRow, column), Qt::UserRole).toString();
}

int GanttBarsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows->rowCount();
}

int GanttBarsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_calendar.labels.size());
}

QVariant GanttBarsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::UserRole || index.row() >= m_rows->rowCount())
        return {};
    const auto &bar = m_bars.at(static_cast<size_t>(m_rows->givenIndex(index.row())));
    return index.column() < bar.size() ? bar.at(index.column()) : QString();
}

QVariant GanttBarsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= m_calendar.labels.size())
        return {};
    return m_calendar.labels.at(section);
}

GanttChart::GanttChart(const std::vector<Value> &rows, ZanDataTableOptions options, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ganttChart"));
    const auto &metrics = DeviceDetails::metrics();
    const double width = metrics.deviceWidth > 0 ? metrics.deviceWidth : 1280;
    const double height = metrics.deviceHeight > 0 ? metrics.deviceHeight : 800;
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 32);
    layout->setSpacing(0);
    setMinimumHeight(qRound(0.5 * height));

    if (!GanttCalendar::validateItems(rows)) {
        layout->addWidget(new FullPageCard({.message = QStringLiteral("Invalid data set"),
                                            .icon = QStringLiteral("error_outline")}));
        return;
    }
    // Only the task fields of each row, in the row's own order.
    std::vector<Value> tasks;
    // A row that is not an object becomes an empty task: this keeps the row positions, and since
    // it has no dates, rebuild throws when it is shown.
    tasks.reserve(rows.size());
    for (const Value &row : rows) {
        Value task = Value::object();
        if (row.is_object())
            for (auto it = row.begin(); it != row.end(); ++it)
                if (GanttCalendar::taskFields.contains(QString::fromStdString(it.key())))
                    task[it.key()] = it.value();
        tasks.push_back(std::move(task));
    }
    options.type = ZanDataTableType::form;
    m_data = new ZanDataTable(std::move(tasks), std::move(options));
    m_bars = new GanttBarsModel(m_data->model(), this);
    try {
        m_bars->rebuild();
    } catch (const std::exception &) {
        // The grid has no parent and is in no layout yet, so it has to be deleted by hand here.
        delete m_data;
        m_data = nullptr;
        auto *invalid = KitStyle::styledLabel(QStringLiteral("Invalid data set"), DeviceDetails::headerTextBlack(),
                                              QStringLiteral("ganttInvalid"));
        invalid->setAlignment(Qt::AlignCenter);
        layout->addWidget(invalid);
        return;
    }

    const auto shares = GanttCalendar::widths(width, false);
    m_data->setFixedWidth(qRound(shares.data));
    layout->addWidget(m_data, 0, Qt::AlignTop);

    m_calendar = new QTableView;
    m_calendar->setObjectName(QStringLiteral("ganttCalendar"));
    m_calendar->setHorizontalHeader(new GridHeader(false, m_calendar));
    m_calendar->setModel(m_bars);
    m_calendar->setItemDelegate(new BarDelegate(m_calendar));
    m_calendar->setShowGrid(false);
    m_calendar->setSelectionMode(QAbstractItemView::NoSelection);
    m_calendar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_calendar->verticalHeader()->hide();
    m_calendar->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_calendar->verticalHeader()->setDefaultSectionSize(qRound(3 * DeviceDetails::defaultFontSize()));
    m_calendar->horizontalHeader()->setDefaultSectionSize(100);
    m_calendar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_calendar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_calendar->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_calendar->setStyleSheet(QStringLiteral("QTableView { background: white; border: none; }"));
    // Never narrower than 100, the width of one calendar column.
    m_calendar->setFixedWidth(qRound(std::max(shares.calendar, 100.0)));
    layout->addWidget(m_calendar, 0, Qt::AlignTop);
    layout->addStretch(1);

    QScrollBar *dataBar = m_data->bodyView()->verticalScrollBar();
    // Each bar drives the other without looping, because setValue emits valueChanged only when the
    // value really changes.
    connect(dataBar, &QScrollBar::valueChanged, m_calendar->verticalScrollBar(), &QScrollBar::setValue);
    connect(m_calendar->verticalScrollBar(), &QScrollBar::valueChanged, dataBar, &QScrollBar::setValue);
    // Both parts keep the data part's height, so their rows stay side by side.
    m_data->bodyView()->installEventFilter(this);
    // A filter of the data part narrows both parts.
    connect(m_data->model(), &QAbstractItemModel::modelReset, this, &GanttChart::refresh);
}

// Only observes: the base class's result lets the resize still reach the grid's view.
bool GanttChart::eventFilter(QObject *watched, QEvent *event)
{
    if (m_data && watched == m_data->bodyView() && event->type() == QEvent::Resize && m_calendar)
        m_calendar->setFixedHeight(m_data->bodyView()->height());
    return QWidget::eventFilter(watched, event);
}

// Runs after the grid's model has reset, so the shown rows that rebuild reads are already the new
// ones.
void GanttChart::refresh()
{
    try {
        m_bars->rebuild();
    } catch (const std::exception &) {
    }
    if (m_calendar)
        m_calendar->setFixedHeight(m_data->bodyView()->height());
}
