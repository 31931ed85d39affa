// Start-up of the app against a bare Qt program showing one QMainWindow with one line of text (the
// time goal's yardstick: it pays the font system's start, as every first text does) and without
// text (printed beside it, and the peak memory's yardstick): the time from starting the process
// until its first screen is painted, and the process's own peak memory until then.
// Both programs say "first-screen <peak KiB>" on their standard output when painted and then
// quit. Each round starts the three, one after the other, the order rotating, so that a busy
// moment of a shared machine weighs on all alike. Three starts are measured: with nothing
// installed (the Applications screen), with the sample application installed (the login card)
// and the first ever (no database yet). Run through bench/startup.sh or bench/ratios.sh.
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct Run {
    double seconds = 0;   // start to the first screen painted
    double peakKiB = 0;   // largest resident set of the process until then
};

// The peak the program reports after "first-screen". The kernel's count for a finished child
// (wait4) starts from the parent's high-water mark when the child was spawned, so it says more
// about the bench process than about the child.
double reportedPeakKiB(const std::string &seen)
{
    const size_t at = seen.find("first-screen");
    return at == std::string::npos ? 0 : std::atof(seen.c_str() + at + std::strlen("first-screen"));
}

// The argument and environment arrays of a program started with this process's environment and
// extra entries; they point into this object, which must outlive the start.
class SpawnArguments {
public:
    SpawnArguments(const std::string &program, const std::vector<std::string> &extraEnv) : m_name(program)
    {
        for (char **e = environ; *e; ++e)
            m_env.emplace_back(*e);
        m_env.insert(m_env.end(), extraEnv.begin(), extraEnv.end());
        for (std::string &e : m_env)
            m_envp.push_back(e.data());
        m_envp.push_back(nullptr);
        m_argv = {m_name.data(), nullptr};
    }
    SpawnArguments(const SpawnArguments &) = delete;
    SpawnArguments &operator=(const SpawnArguments &) = delete;
    [[nodiscard]] char **argv() { return m_argv.data(); }
    [[nodiscard]] char **envp() { return m_envp.data(); }

private:
    std::string m_name;
    std::vector<std::string> m_env;
    std::vector<char *> m_envp;
    std::array<char *, 2> m_argv{};
};

// Starts the program with extra environment entries and waits for its "first-screen" line.
Run startOnce(const std::string &program, const std::vector<std::string> &extraEnv)
{
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);

    SpawnArguments arguments(program, extraEnv);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments.argv(), arguments.envp());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        throw std::runtime_error("cannot start " + program);
    }
    std::string seen;
    char buffer[256];
    Run run;
    while (seen.find("first-screen") == std::string::npos || seen.find('\n', seen.find("first-screen")) == std::string::npos) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        seen.append(buffer, static_cast<size_t>(n));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool painted = seen.find("first-screen") != std::string::npos;
    while (read(out[0], buffer, sizeof buffer) > 0) {
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!painted)
        throw std::runtime_error(program + " ended without painting its first screen");
    run.peakKiB = reportedPeakKiB(seen);
    if (run.peakKiB <= 0)
        throw std::runtime_error(program + " did not report its peak memory");
    return run;
}

// A home of its own: the app's settings, database and key live there, not in the user's.
struct Sandbox {
    QTemporaryDir dir;
    std::vector<std::string> env() const
    {
        const std::string root = dir.path().toStdString();
        QDir(dir.path()).mkpath(QStringLiteral("run"));
        // Qt wants the runtime folder private; otherwise every start warns about it.
        QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return {"QT_QPA_PLATFORM=offscreen", "PONTUM_STARTUP_PROBE=1", "HOME=" + root,
                "XDG_CONFIG_HOME=" + root + "/config", "XDG_DATA_HOME=" + root + "/data",
                "XDG_CACHE_HOME=" + root + "/cache", "XDG_RUNTIME_DIR=" + root + "/run",
                "PONTUM_CONFIG_DIR=" + root + "/config/pontum"};
    }
};

// Runs a program to its end with extra environment entries; answers whether it exited with 0.
bool runToEnd(const std::string &program, const std::vector<std::string> &extraEnv)
{
    SpawnArguments arguments(program, extraEnv);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, arguments.argv(), arguments.envp()) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts of the app and of the two bare windows (with its line, the time goal's yardstick, and
// without text) in turns, the order rotating each round: at least twenty rounds, then more until
// the app's time beside the window with a line is settled (bench::kSettledSpread), at most sixty.
// Each ratio is the median of the rounds' ratios (as bench::timePair reports a pair): a busy
// moment of a shared machine weighs on the starts of a round alike. `home` gives the home of each
// start (the same one, or a new one for a first-ever start).
void startInTurns(benchmark::State &state, const std::function<const Sandbox &()> &home)
{
    constexpr int kLeastRounds = 20;
    constexpr int kMostRounds = 60;
    std::vector<double> appMs, bareMs, blankMs, appPeak, barePeak, blankPeak;
    std::vector<double> timeRatios, timeRatiosWithText, peakRatios, peakRatiosWithText;
    int order = 0;
    const auto round = [&] {
        std::vector<std::string> blankEnv = home().env();
        blankEnv.push_back("PONTUM_BARE_WINDOW_BLANK=1");
        const std::function<Run()> starts[] = {
            [&] { return startOnce(PONTUM_APP_PATH, home().env()); },
            [&] { return startOnce(PONTUM_BARE_WINDOW_PATH, home().env()); },
            [&] { return startOnce(PONTUM_BARE_WINDOW_PATH, blankEnv); },
        };
        Run runs[3];
        for (int i = 0; i < 3; ++i) {
            const int which = (order + i) % 3;
            runs[which] = starts[which]();
        }
        order = (order + 1) % 3;
        const Run &app = runs[0], &bare = runs[1], &blank = runs[2];
        appMs.push_back(app.seconds * 1000);
        bareMs.push_back(bare.seconds * 1000);
        blankMs.push_back(blank.seconds * 1000);
        appPeak.push_back(app.peakKiB);
        barePeak.push_back(bare.peakKiB);
        blankPeak.push_back(blank.peakKiB);
        timeRatios.push_back(app.seconds / blank.seconds);
        timeRatiosWithText.push_back(app.seconds / bare.seconds);
        peakRatios.push_back(app.peakKiB / blank.peakKiB);
        peakRatiosWithText.push_back(app.peakKiB / bare.peakKiB);
    };
    for (auto _ : state) {
        for (int i = 0; i < kLeastRounds; ++i)
            round();
    }
    while (bench::medianOf(timeRatiosWithText).spread > bench::kSettledSpread && int(timeRatiosWithText.size()) < kMostRounds)
        round();
    state.counters["app_ms"] = bench::medianOf(appMs).value;
    state.counters["bare_ms"] = bench::medianOf(bareMs).value;
    state.counters["blank_ms"] = bench::medianOf(blankMs).value;
    state.counters["app_peak_KiB"] = bench::medianOf(appPeak).value;
    state.counters["bare_peak_KiB"] = bench::medianOf(barePeak).value;
    state.counters["blank_peak_KiB"] = bench::medianOf(blankPeak).value;
    state.counters["time_ratio"] = bench::medianOf(timeRatios).value;
    state.counters["time_ratio_with_text"] = bench::medianOf(timeRatiosWithText).value;
    state.counters["peak_ratio"] = bench::medianOf(peakRatios).value;
    state.counters["peak_ratio_with_text"] = bench::medianOf(peakRatiosWithText).value;
    state.counters["rounds"] = double(timeRatios.size());
}

// A start with nothing installed yet, on a database made before: the Applications screen.
void BM_StartUp_PontumBesideBareWindow(benchmark::State &state)
{
    Sandbox sandbox; // one home for the whole run: the first start makes the database
    (void)startOnce(PONTUM_APP_PATH, sandbox.env()); // a first start, not counted: it copies the initial database
    (void)startOnce(PONTUM_BARE_WINDOW_PATH, sandbox.env());
    startInTurns(state, [&]() -> const Sandbox & { return sandbox; });
}
BENCHMARK(BM_StartUp_PontumBesideBareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

// The start a user meets every day: the sample application installed, the app opens on the
// login card of its instance.
void BM_StartUp_InstalledBesideBareWindow(benchmark::State &state)
{
    Sandbox sandbox;
    if (!runToEnd(PONTUM_SAMPLE_INSTALLER_PATH, sandbox.env())) {
        state.SkipWithError("the sample application could not be installed");
        return;
    }
    (void)startOnce(PONTUM_APP_PATH, sandbox.env());
    (void)startOnce(PONTUM_BARE_WINDOW_PATH, sandbox.env());
    startInTurns(state, [&]() -> const Sandbox & { return sandbox; });
}
BENCHMARK(BM_StartUp_InstalledBesideBareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

// The very first start on a machine: no settings, no database; the app writes its database from
// the one it ships before the Applications screen shows. The bare window starts in a new home too.
void BM_StartUp_FirstEverBesideBareWindow(benchmark::State &state)
{
    std::unique_ptr<Sandbox> fresh;
    startInTurns(state, [&]() -> const Sandbox & {
        fresh = std::make_unique<Sandbox>();
        return *fresh;
    });
}
BENCHMARK(BM_StartUp_FirstEverBesideBareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
