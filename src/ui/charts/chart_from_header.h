#pragma once

#include "core/reports/chart_loading.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class AppInstance;
class GenericChart;
class MenuPath;
class QVBoxLayout;

// The chart of one chart header where a single chart is placed (a tab page's chart line, the chart
// page): it loads the header's records and shows them in an embedded GenericChart, the card
// "No default chart header is defined for this module." when no instance serves the header, or a
// card saying why the load failed (a refused read, a web page, no menu path for its address, ...).
class ChartFromHeader : public QWidget {
    Q_OBJECT
public:
    // `appInstance` null: the instance is the one of the header's application.
    ChartFromHeader(ChartHeader chartHeader, std::shared_ptr<AppInstance> appInstance, bool fromTab,
                    QWidget *parent = nullptr);

    // Loads again; the answer of the latest load is the one shown.
    void reload();
    [[nodiscard]] GenericChart *chart() const { return m_chart; }
    [[nodiscard]] bool isLoading() const { return m_loading; }
    // Why the last load failed; empty when it did not.
    [[nodiscard]] QString failure() const { return m_failure; }

Q_SIGNALS:
    void loaded();

private:
    static QCoro::Task<void> load(QPointer<ChartFromHeader> self, int generation, ChartHeader header,
                                  std::shared_ptr<AppInstance> instance);
    void showLoaded(const std::optional<ChartHeaderWithData> &loaded, std::shared_ptr<MenuPath> chartMenuPath,
                    const QString &failure);
    void setBody(QWidget *body);

    ChartHeader m_header;
    std::shared_ptr<AppInstance> m_instance;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_body = nullptr;
    GenericChart *m_chart = nullptr;
    int m_generation = 0;
    bool m_loading = false;
    QString m_failure;
};

// The page of one chart, opened from the chart list: the chart's name in the app bar over its
// ChartFromHeader.
class IndependentChartScreen : public QWidget {
    Q_OBJECT
public:
    explicit IndependentChartScreen(ChartHeader chartHeader, QWidget *parent = nullptr);
    [[nodiscard]] ChartFromHeader *chart() const { return m_chart; }
    [[nodiscard]] QString title() const { return m_title; }

private:
    ChartFromHeader *m_chart;
    QString m_title;
};

// A spinner placed down the box, shown while a chart loads.
[[nodiscard]] QWidget *chartLoadingView();
// The card of a chart load that failed, with its reason.
[[nodiscard]] QWidget *chartFailureCard(const QString &reason);
// "The chart could not be loaded: " and the reason.
[[nodiscard]] QString chartFailureText(const QString &reason);
