#pragma once

#include "core/foundation/value.h"
#include "core/reports/chart_records.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class ChartView;
class MenuPath;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

// One chart header drawn over records it is given, in a framed box: a title strip (the chart's
// name, a refresh button and the Hide, Edit and View Data actions) above the view its chart kind
// selects. It never fetches records; it reads the chart's fields from chart_field at every build.
// Embedded in a panel or tab it has no app bar; as a page it has one.
class GenericChart : public QWidget {
    Q_OBJECT
public:
    enum class Action { hide, edit, viewData };

    struct Options {
        ChartHeader chartHeader;
        std::shared_ptr<const Value> data;  // the records; shared, never changed here
        bool insideTab = false;             // false: a page with an app bar
        std::function<void(const ChartHeader &)> hideChart;
        std::shared_ptr<MenuPath> chartMenuPath; // the chart_header table's: Edit opens the header
        std::shared_ptr<MenuPath> dataMenuPath;  // the records' entity: View Data opens them
        QString notice; // said under the title strip (records left out of a large source)
        // The local table `data` was read from with only the drawn columns: View Data reads it whole.
        std::optional<QString> wholeRowsTable;
    };
    explicit GenericChart(Options options, QWidget *parent = nullptr);
    // The records View Data opens, as a list of its own: the drawn ones, or read whole when only
    // their drawn columns were (when that read fails, the drawn ones, and the user is told). Made
    // off the window's thread (10,000 records held it 40-50 ms): the whole read on the reading
    // thread of the database, the copy of the drawn ones on the pool. The chart may go meanwhile.
    [[nodiscard]] QCoro::Task<Value> recordsToView();
    // Whether View Data is reading the records it opens (its menu entry waits meanwhile).
    [[nodiscard]] bool isOpeningData() const { return m_openingData; }

    // The box: the header's width and height when above 200, else 450.
    [[nodiscard]] static double boxSide(std::optional<qint64> given);
    // The app bar's title: the capitalised name, at most 30 characters.
    [[nodiscard]] static QString pageTitle(const ChartHeader &header);

    [[nodiscard]] double chartWidth() const { return m_chartWidth; }
    [[nodiscard]] ChartView *view() const { return m_view; }
    [[nodiscard]] const ChartHeader &chartHeader() const { return m_options.chartHeader; }

    // Reads the fields again and draws the chart again from the same records.
    void refresh();
    // Runs a menu entry; an entry whose values are missing does nothing. Always false: the box
    // itself stays as it is after every action.
    bool popupMenuOnSelect(Action action);

private:
    QWidget *chartBox();
    // Reads the records, then opens them as a form of lines; the strip shows a spinner meanwhile.
    static QCoro::Task<void> openData(QPointer<GenericChart> self);
    void showOpening(bool opening);

    Options m_options;
    double m_chartWidth = 450;
    double m_chartHeight = 450;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_body = nullptr;
    ChartView *m_view = nullptr;
    QMenu *m_menu = nullptr;
    QWidget *m_actionsButton = nullptr;
    QWidget *m_openingSpinner = nullptr;
    bool m_openingData = false;
};
