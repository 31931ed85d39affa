#pragma once

// Where a user of the sample chart's menu or of the side drawer stands: the app signed in to the
// sample with many local products, on the sample application's tab, its chart drawn.

#include "bare_catalogue.h"
#include "running_app.h"

#include "ui/charts/chart_for_module.h"
#include "ui/dashboard/home_tabs.h"

#include <QToolButton>

#include <benchmark/benchmark.h>

namespace bench {

// Keeps `products` local products, signs in and shows the sample application's tab until its
// chart is drawn with its menu button. Null, the benchmark skipped with the reason, when the app
// does not get there.
inline ChartForModule *onTheSampleChart(benchmark::State &state, AppOnScreen &app, int products)
{
    if (!app.window()) {
        state.SkipWithError("the app did not start");
        return nullptr;
    }
    keepLocalProducts(products);
    if (!app.signIn()) {
        state.SkipWithError("the app did not reach its dashboard");
        return nullptr;
    }
    auto *tabs = app.topPage()->findChild<HomeTabs *>(QStringLiteral("homeTabs"));
    for (int i = 0; tabs && i < tabs->count(); ++i)
        if (tabs->tabText(i) == QLatin1String("OTH"))
            tabs->setCurrentIndex(i);
    auto *panel = tabs ? tabs->currentWidget()->findChild<ChartForModule *>(QStringLiteral("chartPanel")) : nullptr;
    if (!panel || !AppOnScreen::waitFor([&] { return !panel->isLoading() && app.visible<QToolButton>(QStringLiteral("chartActions")); })) {
        state.SkipWithError("the sample's chart did not show");
        return nullptr;
    }
    return panel;
}

} // namespace bench
