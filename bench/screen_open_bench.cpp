// Opening what a user opens on the configuration road, in the app's own window after signing in
// to the sample application: the "Local" module screen, the menu paths' search screen (a dialog
// over the window at this width) and a menu path's form of 52 fields (from the search's results).
// Each is opened and closed again a few times, the first opening of the run included, and
// reports "longest_block_ms", the window's longest block from the tap until the screen has been
// shown and painted; bench/ratios.sh holds each under 100 ms.
#include "bench_support.h"
#include "running_app.h"

#include "core/session/settings_state.h"
#include "ui/dashboard/primary_navigation_element.h"
#include "ui/kit/dialog_overlay.h"
#include "ui/kit/zan_data_table.h"
#include "ui/search/entity_search_screen.h"
#include "ui/search/search_result_screen.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

constexpr int kOpenings = 4;

// The longest block from `start` until `shown` has held for a few turns (the screen laid out and
// painted).
double openingBlock(const std::function<void()> &start, const std::function<bool()> &shown)
{
    int turnsShown = 0;
    return bench::longestBlock(start, [&] {
        turnsShown = shown() ? turnsShown + 1 : 0;
        return turnsShown > 3;
    }, std::chrono::seconds(60));
}

// Opens and closes the screen kOpenings times in each iteration and reports the longest block of
// the openings. `openAndClose` answers one opening's block, or nothing when the screen did not
// open (it has said why on the state), which ends the benchmark.
void timeOpenings(benchmark::State &state, const std::function<std::optional<double>()> &openAndClose)
{
    double longest = 0;
    for (auto _ : state) {
        for (int opening = 0; opening < kOpenings; ++opening) {
            const std::optional<double> block = openAndClose();
            if (!block)
                return;
            longest = std::max(longest, *block);
        }
    }
    state.counters["longest_block_ms"] = longest;
}

// Taps the menu element of that path on the page on top, as a finger does its box.
bool tapMenuElement(bench::AppOnScreen &app, const QString &path)
{
    auto *element = app.visible<PrimaryNavigationElement>(QStringLiteral("menuElement_") + path);
    if (!element || element->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty())
        return false;
    bench::tap(element->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).front());
    return true;
}

// Turns the event loop for a while.
void settleFor(std::chrono::milliseconds time)
{
    const auto end = std::chrono::steady_clock::now() + time;
    bench::AppOnScreen::waitFor([&] { return std::chrono::steady_clock::now() >= end; });
}

// Back to the page below the top one, its page gone.
void back(bench::AppOnScreen &app)
{
    QPointer<QWidget> top = app.topPage();
    app.navigator()->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bench::AppOnScreen::waitFor([&] { return top.isNull(); }, std::chrono::seconds(10));
}

bool onModule(bench::AppOnScreen &app)
{
    return app.topPage() && app.topPage()->objectName() == QLatin1String("moduleDashboard");
}

// The app signed in to the sample application, on its dashboard.
bool signedIn(benchmark::State &state, std::unique_ptr<bench::AppOnScreen> &app)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another kind of application object is running");
        return false;
    }
    app = std::make_unique<bench::AppOnScreen>(QSize(1280, 800), true);
    if (!app->window() || !app->signIn()) {
        state.SkipWithError("the app did not reach its dashboard");
        return false;
    }
    return true;
}

// The app signed in, on the "Local" module's screen.
bool onLocalModule(benchmark::State &state, std::unique_ptr<bench::AppOnScreen> &app)
{
    if (!signedIn(state, app))
        return false;
    if (!tapMenuElement(*app, QStringLiteral("LOCAL_ADMIN")) || !bench::AppOnScreen::waitFor([&] { return onModule(*app); })) {
        state.SkipWithError("\"Local\" did not open its module");
        return false;
    }
    return true;
}

void BM_OpenLocalModule(benchmark::State &state)
{
    std::unique_ptr<bench::AppOnScreen> app;
    if (!signedIn(state, app))
        return;
    timeOpenings(state, [&]() -> std::optional<double> {
        bool tapped = false;
        const double block = openingBlock([&] { tapped = tapMenuElement(*app, QStringLiteral("LOCAL_ADMIN")); },
                                          [&] { return onModule(*app); });
        if (!tapped || !onModule(*app)) {
            state.SkipWithError("\"Local\" did not open its module");
            return std::nullopt;
        }
        back(*app);
        return block;
    });
}
BENCHMARK(BM_OpenLocalModule)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenConfigurationSearch(benchmark::State &state)
{
    std::unique_ptr<bench::AppOnScreen> app;
    if (!onLocalModule(state, app))
        return;
    timeOpenings(state, [&]() -> std::optional<double> {
        EntitySearchScreen *screen = nullptr;
        const double block = openingBlock([&] { (void)tapMenuElement(*app, QStringLiteral("menu_path")); },
                                          [&] {
                                              return (screen = app->visible<EntitySearchScreen>(
                                                          QStringLiteral("EntitySearchScreen")))
                                                  != nullptr;
                                          });
        if (!screen) {
            state.SkipWithError("the menu paths' search did not open");
            return std::nullopt;
        }
        // Closed as it opened: its dialog, or its page.
        if (DialogOverlay *dialog = DialogOverlay::of(screen)) {
            QPointer<DialogOverlay> closing(dialog);
            dialog->finish();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            bench::AppOnScreen::waitFor([&] { return closing.isNull(); }, std::chrono::seconds(10));
        } else {
            back(*app);
        }
        bench::AppOnScreen::waitFor([&] { return !app->visible<EntitySearchScreen>(QStringLiteral("EntitySearchScreen")); },
                                    std::chrono::seconds(10));
        // The menu's dispatch ends once its dialog has closed: a tap before then is ignored.
        settleFor(std::chrono::milliseconds(300));
        return block;
    });
}
BENCHMARK(BM_OpenConfigurationSearch)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenMenuPathForm(benchmark::State &state)
{
    std::unique_ptr<bench::AppOnScreen> app;
    if (!onLocalModule(state, app))
        return;
    // The results in the grid, whose row menu opens a record as a page.
    SettingsState::instance().searchResultDisplayType = SearchResultDisplayType::TABLE;
    EntitySearchScreen *screen = nullptr;
    if (!tapMenuElement(*app, QStringLiteral("menu_path")) || !bench::AppOnScreen::waitFor([&] {
               return (screen = app->visible<EntitySearchScreen>(QStringLiteral("EntitySearchScreen"))) != nullptr;
           })) {
        state.SkipWithError("the menu paths' search did not open");
        return;
    }
    auto *search = screen->findChild<QAbstractButton *>(QStringLiteral("searchButton"));
    SearchResultScreen *result = nullptr;
    if (search)
        search->click();
    if (!search || !bench::AppOnScreen::waitFor([&] {
            result = app->visible<SearchResultScreen>(QStringLiteral("SearchResultScreen"));
            return result && result->findChild<ZanDataTable *>() && result->findChild<ZanDataTable *>()->actionViewAt(0);
        })) {
        const QString top = app->topPage() ? app->topPage()->objectName() : QStringLiteral("none");
        static std::string why;
        why = ("the menu paths' search showed no rows; the window shows " + top).toStdString();
        state.SkipWithError(why.c_str());
        return;
    }
    const auto formShown = [&] {
        QWidget *top = app->topPage();
        return top && top != result && top->objectName() == QLatin1String("entityFormScreen")
            && app->visible<QWidget>(QStringLiteral("field_path_url"));
    };
    timeOpenings(state, [&]() -> std::optional<double> {
        auto *button = qobject_cast<QToolButton *>(result->findChild<ZanDataTable *>()->actionViewAt(0));
        QAction *view = nullptr;
        for (QAction *entry : button && button->menu() ? button->menu()->actions() : QList<QAction *>())
            if (entry->text() == QLatin1String("View"))
                view = entry;
        if (!view) {
            state.SkipWithError("the row has no View");
            return std::nullopt;
        }
        const double block = openingBlock([&] { view->trigger(); }, formShown);
        if (!formShown()) {
            state.SkipWithError("the menu path's form did not open");
            return std::nullopt;
        }
        back(*app);
        return block;
    });
}
BENCHMARK(BM_OpenMenuPathForm)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
