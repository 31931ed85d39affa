#pragma once

#include "core/reports/chart_loading.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class GenericChart;
class MenuPath;
class QVBoxLayout;

// Every chart a module's navigator or a module group's dashboard offers, each an embedded
// GenericChart whose Hide entry hides it for good. Shows "No default chart is defined for this
// module." when there is nothing to show or the load fails.
class ChartForModule : public QWidget {
    Q_OBJECT
public:
    // `width`: the room the panel has; the charts wrap inside it.
    ChartForModule(ModuleChartQuery query, double width, QWidget *parent = nullptr);

    // Loads the headers, menu paths and records again; the latest load's answer shows.
    void reload();
    // Clears the chart's flags in its stored row and, once saved, loads again. A save that fails
    // keeps the chart and says so.
    void hideChart(const ChartHeader &header);

    [[nodiscard]] bool isLoading() const { return m_loading; }
    // Why the last load failed; empty when it did not.
    [[nodiscard]] QString failure() const { return m_failure; }
    [[nodiscard]] QList<GenericChart *> charts() const;

    // Where a failed hide is told (tests record it); the default shows a message dialog.
    using FailureNotice = std::function<void(QWidget *context, const QString &message)>;
    static FailureNotice setFailureNotice(FailureNotice notice);

Q_SIGNALS:
    void loaded();

private:
    static QCoro::Task<void> load(QPointer<ChartForModule> self, int generation, ModuleChartQuery query);
    void showLoaded(std::optional<std::vector<ChartHeaderWithData>> loaded, std::shared_ptr<MenuPath> chartMenuPath,
                    const QString &failure);
    void setBody(QWidget *body);

    ModuleChartQuery m_query;
    double m_width;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_wrap = nullptr;
    std::vector<ChartHeaderWithData> m_loaded;
    int m_generation = 0;
    bool m_loading = false;
    QString m_failure;
};
