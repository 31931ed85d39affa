#pragma once

#include <QList>

class ChartHeaderIntegrator;
class QWidget;
class ReportHeaderIntegrator;

// The entries of the chart and report list screens: one tile per stored chart or report, or a
// single card saying there is none. A chart tile opens the chart's page; a report tile the report
// screen for the report's id and name.
namespace ChartLists {

[[nodiscard]] QList<QWidget *> chartEntries(const ChartHeaderIntegrator &integrator);
[[nodiscard]] QList<QWidget *> reportEntries(const ReportHeaderIntegrator &integrator);

} // namespace ChartLists
