/*
 * Registers the builders that turn a page request into a chart page, keyed by page name. install()
 * has to run before any of these pages is requested. Each builder reads only the request's data
 * and falls back to an empty header, list or key when its entry is missing.
 */
#include "ui/charts/chart_screens.h"

#include "core/dashboard/menu_tap.h"
#include "core/reports/chart_pages.h"
#include "core/shell/shell_services.h"
#include "ui/charts/chart_from_header.h"
#include "ui/charts/generic_chart.h"
#include "ui/charts/sample_charts.h"
#include "ui/shell/navigator.h"

namespace ChartScreens {

namespace {

ChartHeader headerOf(const PageRequest &request)
{
    // A request without a header row gives a default ChartHeader, so the page still opens and
    // shows what an empty header leads to.
    const Value *row = value::find(request.data, "chartHeader");
    return row ? ChartHeader::fromMap(*row) : ChartHeader{};
}

} // namespace

void install()
{
    PageRegistry::add(ChartPages::genericChart, [](const PageRequest &request) -> QWidget * {
        // Anything but an array counts as no records, so the chart gets a list in every case.
        const Value *items = value::find(request.data, "items");
        return new GenericChart({.chartHeader = headerOf(request),
                                 .data = std::make_shared<const Value>(items && items->is_array() ? *items : Value::array())});
    });
    PageRegistry::add(ChartPages::independentChart,
                      [](const PageRequest &request) -> QWidget * { return new IndependentChartScreen(headerOf(request)); });
    PageRegistry::add(DashboardPages::sampleChart, [](const PageRequest &request) -> QWidget * {
        return SampleCharts::page(SampleCharts::forPath(value::textAt(request.data, "chartKey").value_or(QString())));
    });
}

} // namespace ChartScreens
