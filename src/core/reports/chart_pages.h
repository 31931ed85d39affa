#pragma once

#include <QString>

// The chart and report pages that screens open by name.
namespace ChartPages {
// One chart over given records, as a page ("chartHeader": the header row, "items": the records).
inline const QString genericChart = QStringLiteral("GenericChartScreen");
// One chart header's chart, its records loaded ("chartHeader": the header row).
inline const QString independentChart = QStringLiteral("IndependentChartScreen");
// The report screen of one report ("reportHeaderId", "reportName"); its content comes from a
// ReportService run.
inline const QString reportScreen = QStringLiteral("ReportScreen");
} // namespace ChartPages
