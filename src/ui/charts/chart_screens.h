#pragma once

// The chart pages the app opens by name: one chart over given records (the search result bar),
// one chart header's chart (the chart list), and the sample charts (chart menu entries).
namespace ChartScreens {

void install();

} // namespace ChartScreens
