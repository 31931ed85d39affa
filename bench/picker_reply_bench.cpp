// The picker of a field's value (the list of values) answered by a server that sends far more than
// the page of 20 it was asked for, from the user's click: the app started as `main` starts it and
// signed in to the sample application, the picker opened in its window as a field opens it (the
// field look-up the app installs does the search), its Search tapped. The test server answers on
// a thread of its own, so that writing its reply is not counted as the window's work:
//   BM_PickerAnsweredWithManyRows  a page of 100,000 rows (about 10 MB) for a page of 20: the first
//                                  20 rows are shown;
//   BM_PickerAnsweredPastTheBudget a reply of 96 MiB (streamed as the client takes it in, its length
//                                  not said): refused as it passes the read budget, no row shown.
// Each reports the window's longest block from the tap until the rows or the refusal are shown
// ("longest_block_ms"; bench/ratios.sh holds it under 100 ms) and the time to them ("answer_ms").
#include "bench_support.h"
#include "running_app.h"

#include "core/metadata/app_instance.h"
#include "core/metadata/menu_form_field.h"
#include "core/shell/dialog_service.h"
#include "support/fake_http_server.h"
#include "ui/kit/zan_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace {

// The test server on a thread of its own. The server object is made, routed and deleted on that
// thread only (each through a blocking call onto it); this side keeps its port, read once made.
class ServerOnItsThread {
public:
    explicit ServerOnItsThread(FakeResponse reply)
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_context,
            [this, reply = std::move(reply)] {
                m_server = new FakeHttpServer;
                m_server->route("GET", "/lookups", reply);
                m_port = m_server->port();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerOnItsThread()
    {
        QThread *here = QThread::currentThread();
        QMetaObject::invokeMethod(
            &m_context,
            [this, here] {
                delete m_server;
                m_context.moveToThread(here); // given back from its own thread, the only one that may
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    ServerOnItsThread(const ServerOnItsThread &) = delete;
    ServerOnItsThread &operator=(const ServerOnItsThread &) = delete;

    [[nodiscard]] quint16 port() const { return m_port; }

private:
    QThread m_thread;
    QObject m_context;
    FakeHttpServer *m_server = nullptr; // lives on m_thread
    quint16 m_port = 0;
};

// A list of lookup rows as an Oracle-like service writes it, `rowWidth` bytes a row: `rows` rows
// (the last a short one), or as many as `bytes` takes.
QByteArray lookupList(qsizetype rows, qsizetype bytes, qsizetype rowWidth)
{
    QByteArray row = R"({"LookupCode":"C","Meaning":")";
    row += QByteArray(rowWidth - row.size() - 3, '.') + R"("},)";
    QByteArray list = R"({"items":[)";
    list.reserve(std::max(rows * row.size(), bytes) + row.size() + 64);
    for (qsizetype i = 1; i < rows || list.size() < bytes; ++i)
        list += row;
    list += R"({"LookupCode":"D","Meaning":"Last"}]})";
    return list;
}

struct PickerRound {
    double longestMs = 0;
    double answerMs = 0;
    std::string failure;
};

// Opens the picker in the app's window on the server's list, taps Search and waits until the rows
// (`rowsExpected`) or the refusal are shown; then closes what it opened.
PickerRound searchInThePicker(bench::AppOnScreen &app, quint16 port, bool rowsExpected)
{
    PickerRound round;
    auto instance = std::make_shared<AppInstance>();
    instance->id = 77;
    instance->type = EntityType::oracleCloudSimilar;
    instance->instanceName = QStringLiteral("Lookups");
    instance->instanceCode = QStringLiteral("LKP");
    instance->hostName = QStringLiteral("http://127.0.0.1:%1").arg(port);
    instance->baseApi = QStringLiteral("11.13.18.05");
    LovRequest request;
    request.instance = instance;
    // A field whose values are a list of the service, as its configuration names it.
    request.field = std::make_shared<MenuFormField>(QStringLiteral("LookupCode"));
    request.field->lovHrefPath = QStringLiteral("http://127.0.0.1:%1/lookups").arg(port);
    request.entityType = EntityType::oracleCloudSimilar;
    request.lovPath = QStringLiteral("http://127.0.0.1:%1/lookups").arg(port);
    request.valueMap = std::make_shared<LovValueMap>();
    request.columns = {{QStringLiteral("LookupCode"), QStringLiteral("Code")}, {QStringLiteral("Meaning"), QStringLiteral("Meaning")}};
    request.title = QStringLiteral("Lookup Code");
    QCoro::Task<LovPick> picking = ZanDialog::showRestMessage(app.topPage(), request);
    auto *search = app.visible<QAbstractButton>(QStringLiteral("lovSearch"));
    if (!search) {
        round.failure = "the picker showed no Search";
        return round;
    }
    // The user taps Search on the picker as shown, once it has come in (its page's fade, a quarter
    // of a second, paints the whole page at every frame and is the opening's, not the search's).
    const auto shownAt = std::chrono::steady_clock::now();
    (void)bench::AppOnScreen::waitFor([&] { return std::chrono::steady_clock::now() - shownAt > std::chrono::milliseconds(500); });
    const auto rowsShown = [&] {
        return app.visible<QAbstractButton>(QStringLiteral("lovChoice")) || app.visible<QAbstractButton>(QStringLiteral("lovSelect"));
    };
    const auto refusalShown = [&] { return app.visible<QAbstractButton>(QStringLiteral("dialogOk")) != nullptr; };
    const auto refusalText = [&] {
        auto *message = app.visible<QLabel>(QStringLiteral("dialogMessage"));
        return message ? message->text().toStdString() : std::string("<no message>");
    };
    const auto start = std::chrono::steady_clock::now();
    int turnsShown = 0;
    round.longestMs = bench::longestBlock([&] { bench::tap(search); }, [&] {
        turnsShown = rowsShown() || refusalShown() ? turnsShown + 1 : 0;
        return turnsShown > 3;
    }, std::chrono::seconds(120));
    round.answerMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (rowsExpected && !rowsShown())
        round.failure = refusalShown() ? "the page was refused: " + refusalText() : "no rows were shown";
    if (!rowsExpected && (rowsShown() || !refusalShown()))
        round.failure = rowsShown() ? "rows of a reply past the budget were shown" : "the reply past the budget was not refused";
    // Refused for its size, not for anything else.
    if (!rowsExpected && round.failure.empty() && refusalText().find("larger than") == std::string::npos)
        round.failure = "refused for another reason: " + refusalText();
    if (auto *ok = app.visible<QAbstractButton>(QStringLiteral("dialogOk")))
        ok->click();
    (void)bench::AppOnScreen::waitFor([&] { return !refusalShown(); }, std::chrono::seconds(10));
    if (auto *cancel = app.visible<QAbstractButton>(QStringLiteral("lovCancel")))
        cancel->click();
    (void)bench::AppOnScreen::waitFor([&] { return picking.isReady(); }, std::chrono::seconds(10));
    bench::turnLoop(5);
    return round;
}

void runPickerBenchmark(benchmark::State &state, const QByteArray &body, bool rowsExpected)
{
    if (!bench::widgetsReady()) {
        state.SkipWithError("another kind of application object is running");
        return;
    }
    bench::AppOnScreen app(QSize(1280, 800), true);
    if (!app.window() || !app.signIn()) {
        state.SkipWithError("the app did not reach its dashboard");
        return;
    }
    FakeResponse reply = FakeResponse::json(body);
    reply.untilClose = !rowsExpected;
    ServerOnItsThread server(std::move(reply));
    static std::string failure;
    failure.clear();
    double longest = 0;
    double slowestAnswer = 0;
    for (auto _ : state) {
        const PickerRound round = searchInThePicker(app, server.port(), rowsExpected);
        if (!round.failure.empty()) {
            failure = round.failure;
            break;
        }
        longest = std::max(longest, round.longestMs);
        slowestAnswer = std::max(slowestAnswer, round.answerMs);
        state.SetIterationTime(round.answerMs / 1000.0);
    }
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    state.counters["longest_block_ms"] = longest;
    state.counters["answer_ms"] = slowestAnswer;
}

void BM_PickerAnsweredWithManyRows(benchmark::State &state)
{
    static const QByteArray page = lookupList(100000, 0, 100);
    runPickerBenchmark(state, page, true);
}
BENCHMARK(BM_PickerAnsweredWithManyRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PickerAnsweredPastTheBudget(benchmark::State &state)
{
    static const QByteArray huge = lookupList(0, qsizetype(96) * 1024 * 1024, 1000);
    runPickerBenchmark(state, huge, false);
}
BENCHMARK(BM_PickerAnsweredPastTheBudget)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
