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
#include <functional>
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

// Runs the pair once per iteration. The benchmark's time (register it with UseManualTime) is the
// subject's; its counters are "ratio", the median of the rounds' subject / yardstick, and
// "yardstick_ms", the yardstick's median time.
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
    for (auto _ : state) {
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
        state.SetIterationTime(subject);
        ratios.push_back(subject / std::max(yardstick, 1e-9));
        yardsticks.push_back(yardstick);
    }
    const auto median = [](std::vector<double> values) {
        if (values.empty())
            return 0.0;
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    state.counters["ratio"] = median(ratios);
    state.counters["yardstick_ms"] = median(yardsticks) * 1e3;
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
