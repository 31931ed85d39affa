// Start-up of the app against a bare Qt program showing one QMainWindow: the time from starting
// the process until its first screen is painted, and the process's peak memory. Each iteration
// starts one process; both programs say "first-screen" on their standard output when painted and
// then quit. Run through bench/startup.sh, which reports the medians and their ratios.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <cstring>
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
    double peakKiB = 0;   // largest resident set of the process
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

    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        env.emplace_back(*e);
    for (const std::string &extra : extraEnv)
        env.push_back(extra);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string name = program;
    char *argv[] = {name.data(), nullptr};

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        throw std::runtime_error("cannot start " + program);
    }
    std::string seen;
    char buffer[256];
    Run run;
    while (seen.find("first-screen") == std::string::npos) {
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
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!painted)
        throw std::runtime_error(program + " ended without painting its first screen");
    run.peakKiB = static_cast<double>(usage.ru_maxrss);
    return run;
}

// A home of its own: the app's settings, database and key live there, not in the user's.
struct Sandbox {
    QTemporaryDir dir;
    std::vector<std::string> env() const
    {
        const std::string root = dir.path().toStdString();
        QDir(dir.path()).mkpath(QStringLiteral("run"));
        return {"QT_QPA_PLATFORM=offscreen", "PONTUM_STARTUP_PROBE=1", "HOME=" + root,
                "XDG_CONFIG_HOME=" + root + "/config", "XDG_DATA_HOME=" + root + "/data",
                "XDG_CACHE_HOME=" + root + "/cache", "XDG_RUNTIME_DIR=" + root + "/run",
                "PONTUM_CONFIG_DIR=" + root + "/config/pontum"};
    }
};

void measure(benchmark::State &state, const char *program)
{
    static Sandbox sandbox; // one home for the whole run: the first start makes the database
    const std::vector<std::string> env = sandbox.env();
    (void)startOnce(program, env); // a first start, not counted: it copies the initial database
    double peak = 0;
    for (auto _ : state) {
        const Run run = startOnce(program, env);
        state.SetIterationTime(run.seconds);
        peak = run.peakKiB;
    }
    state.counters["peak_KiB"] = peak;
}

void BM_StartUp_BareQMainWindow(benchmark::State &state) { measure(state, PONTUM_BARE_WINDOW_PATH); }
void BM_StartUp_Pontum(benchmark::State &state) { measure(state, PONTUM_APP_PATH); }

// Ten starts of each, one iteration per repetition, so the reported median is the median of ten.
BENCHMARK(BM_StartUp_BareQMainWindow)->UseManualTime()->Iterations(1)->Repetitions(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUp_Pontum)->UseManualTime()->Iterations(1)->Repetitions(10)->Unit(benchmark::kMillisecond);

} // namespace
