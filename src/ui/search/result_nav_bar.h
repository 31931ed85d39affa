#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QWidget>

#include <functional>
#include <memory>

class MenuPath;
class QToolButton;
class SearchResult;

// The bar under a result page: the switch between the list and the grid, the entity's charts, and
// the actions that keep the page (a saved query, a CSV file). Each action reports what really
// happened: a notice after success, the reason after a failure.
class SearchResultNavBar : public QWidget {
    Q_OBJECT
public:
    using PageSource = std::function<std::shared_ptr<SearchResult>()>;
    using DisplayTypeChange = std::function<void(SearchResultDisplayType)>;

    SearchResultNavBar(SearchResultDisplayType current, PageSource page, std::shared_ptr<MenuPath> menuPath,
                       DisplayTypeChange onDisplayTypeChange, QWidget *parent = nullptr);

    [[nodiscard]] SearchResultDisplayType current() const { return m_current; }
    // The items' actions (tests call them directly).
    void switchView();
    void showCharts();
    // Pushes the chart page of a chart_header row over the current page's rows.
    void openChart(const Value &chartRow);
    void saveResult();
    void download();

private:
    void refreshSwitch();

    SearchResultDisplayType m_current;
    PageSource m_page;
    std::shared_ptr<MenuPath> m_menuPath;
    DisplayTypeChange m_onChange;
    QToolButton *m_switch = nullptr;
    QToolButton *m_charts = nullptr;
};
