#pragma once

// What several benchmarks share: a database of their own, a widget application, and the search
// reply of an Oracle Cloud items page.
#include "core/db/db_connection.h"
#include "core/foundation/value.h"
#include "core/metadata/initial_database.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace bench {

// The connection points at a fresh database in a temporary folder while this lives (each
// benchmark makes its own: the others point the connection elsewhere).
struct TempDatabase {
    QTemporaryDir dir;
    TempDatabase()
    {
        static const QByteArray initial = InitialDatabase::gzipped();
        DbConnection &db = DbConnection::instance();
        db.setSupportFolder(dir.path());
        db.setAssetLoader([](const QString &) { return std::optional<QByteArray>(initial); });
        (void)db.database();
    }
    ~TempDatabase() { DbConnection::instance().close(); }
    TempDatabase(const TempDatabase &) = delete;
    TempDatabase &operator=(const TempDatabase &) = delete;
};

// A widget application on the offscreen platform; false when another kind of application object
// is already running.
inline bool widgetsReady()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    if (QCoreApplication::instance())
        return false;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "pontum_bench";
    static char *argv[] = {name, nullptr};
    // Never destroyed: among the exit handlers its end would remove the application fonts through
    // Qt's thread storage, which is gone by then (the process crashed on exit).
    static QApplication *app = new QApplication(argc, argv);
    (void)app;
    return true;
}

// A search reply of `rows` items in the Oracle Cloud shape, as the connector hands it over; with
// `links`, each item carries its self link.
inline QString itemsReply(int rows, bool links)
{
    const char *items[] = {"Hex Bolt M8", "Washer 8mm", "Nut M8", "Threaded Rod", "Spring Washer"};
    Value list = Value::array();
    for (int i = 0; i < rows; ++i) {
        Value item{{"ItemId", 300000000 + i},
                   {"ItemNumber", "ITM-" + std::to_string(i)},
                   {"Description", items[i % 5]},
                   {"OrganizationCode", i % 2 ? "M1" : "M2"},
                   {"OnhandQuantity", (i * 7) % 50},
                   {"Uom", "Each"}};
        if (links)
            item["links"] = Value::array({{{"rel", "self"}, {"href", "https://h/items/" + std::to_string(i)}}});
        list.push_back(std::move(item));
    }
    const Value reply{{"items", list}, {"count", rows}, {"hasMore", true}, {"limit", rows}, {"offset", 0}};
    return QString::fromStdString(reply.dump());
}

// The median of a set of measurements and how sure it is: the width of its 95% confidence
// interval, read off the sorted values (the ranks n/2 -+ 0.98 sqrt(n)); infinite below six values.
struct Median {
    double value = 0;
    double spread = std::numeric_limits<double>::infinity();
};

inline Median medianOf(std::vector<double> values)
{
    Median m;
    if (values.empty())
        return m;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    m.value = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    const double reach = 0.98 * std::sqrt(double(n));
    const double lowRank = std::floor(double(n) / 2 - reach);     // 1-based
    const double highRank = std::ceil(1 + double(n) / 2 + reach); // 1-based
    if (lowRank >= 1 && highRank <= double(n))
        m.spread = values[size_t(highRank) - 1] - values[size_t(lowRank) - 1];
    return m;
}

// When a measured ratio is decided: its median's confidence interval at most this wide, so that
// two whole runs on one machine land within 0.1 of each other.
inline constexpr double kSettledSpread = 0.08;

// More rounds past the benchmark's own iterations, until the ratio is settled or this many
// rounds, or this much time of them, have passed.
inline constexpr int kMostRounds = 150;
inline constexpr double kMostExtraSeconds = 60;

// A subject and its yardstick, timed on the same work in one benchmark, one after the other in
// every round (the order swaps each round), so that a machine busy with other work slows both
// alike. The two "before" steps run untimed right before their side (either may be empty): they
// put back what the side before changed, or read what the side expects read before it.
struct Pair {
    std::function<void()> subject;
    std::function<void()> yardstick;
    std::function<void()> beforeSubject;
    std::function<void()> beforeYardstick;
};

// Runs the pair once per iteration, then in further rounds until the median of the rounds'
// subject / yardstick is settled (kSettledSpread; a few rounds on a busy machine cannot tell
// 1.45 from 1.55). The benchmark's time (register it with UseManualTime) is the subject's over its
// own iterations; its counters are "ratio", the median of every round's subject / yardstick,
// "ratio_spread" (its confidence interval's width), "rounds", and "yardstick_ms", the yardstick's
// median time.
inline void timePair(benchmark::State &state, const Pair &pair)
{
    using Clock = std::chrono::steady_clock;
    const auto timed = [](const std::function<void()> &before, const std::function<void()> &side) {
        if (before)
            before();
        const auto start = Clock::now();
        side();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    std::vector<double> ratios;
    std::vector<double> yardsticks;
    bool subjectFirst = false;
    const auto round = [&] {
        double subject = 0;
        double yardstick = 0;
        if (subjectFirst) {
            subject = timed(pair.beforeSubject, pair.subject);
            yardstick = timed(pair.beforeYardstick, pair.yardstick);
        } else {
            yardstick = timed(pair.beforeYardstick, pair.yardstick);
            subject = timed(pair.beforeSubject, pair.subject);
        }
        subjectFirst = !subjectFirst;
        ratios.push_back(subject / std::max(yardstick, 1e-9));
        yardsticks.push_back(yardstick);
        return subject;
    };
    for (auto _ : state)
        state.SetIterationTime(round());
    const auto extraStart = Clock::now();
    while (medianOf(ratios).spread > kSettledSpread && int(ratios.size()) < kMostRounds
           && std::chrono::duration<double>(Clock::now() - extraStart).count() < kMostExtraSeconds)
        (void)round();
    const Median ratio = medianOf(ratios);
    state.counters["ratio"] = ratio.value;
    state.counters["ratio_spread"] = std::min(ratio.spread, 1e9);
    state.counters["rounds"] = double(ratios.size());
    state.counters["yardstick_ms"] = medianOf(yardsticks).value * 1e3;
}

// What a user feels as the window freezing: `start` begins the work (it may return at once and
// leave the rest to the event loop, as a coroutine does at its first suspension), then the event
// loop turns until `done` says the work ended. Answers, in milliseconds, the longest time the loop
// went without turning, `start` itself included. Gives up after `limit` (the answer then still
// holds the longest block seen).
inline double longestBlock(const std::function<void()> &start, const std::function<bool()> &done,
                           std::chrono::milliseconds limit = std::chrono::minutes(2))
{
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    double longest = 0;
    const auto tick = [&] {
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        // With PONTUM_BLOCK_TRACE set, a block over 40 ms is printed with its start and end in
        // seconds of the steady clock (CLOCK_MONOTONIC), to pick its samples out of
        // `perf record -k CLOCK_MONOTONIC -g` (see developer notes).
        if (qEnvironmentVariableIsSet("PONTUM_BLOCK_TRACE") && now - last > std::chrono::milliseconds(40))
            fprintf(stderr, "BLOCK %.6f %.6f\n", std::chrono::duration<double>(last.time_since_epoch()).count(),
                    std::chrono::duration<double>(now.time_since_epoch()).count());
        last = now;
    };
    QTimer ticker; // a zero interval: it fires once every turn of the loop
    QObject::connect(&ticker, &QTimer::timeout, tick);
    ticker.start(0);
    last = Clock::now();
    start();
    const auto deadline = Clock::now() + limit;
    while (!done() && Clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    tick();
    return longest;
}

} // namespace bench
