// The game's start-up, measured from outside: the real binary started on the demo tree the
// way the replayed tests start it (offscreen on Mesa, no audio device, the tests' settings).
//
//   StartToMenu        start, the intro skipped (Escape in each of its three movies), the
//                      first main-menu frame shown; the time is from the start of the process
//                      to that frame, which the game writes itself (VORNAK_STARTUP_MARK).
//                      A game that writes no mark quits in the pass of its first menu frame,
//                      and the log line it writes when its loop ends stands for the frame.
//   QuitAfterFirstPass the replay "1 quit": start, load, the first pass, the shut-down; the
//                      time is from the start of the process to its exit.
//
// The counters break each run down by the game's own log lines, timed as they reach the
// benchmark through a pipe in place of "debug.log": process start to "WinMain(): Begin"
// (loading the program and its libraries), to "InitStuff(): Begin" (window, graphics and
// input start-up), the game-data start-up, the intro and the shut-down.
//
// Settings:
//   VORNAK_STARTUP_GAMES  the game binaries to start, separated by ':' (default: this build's);
//                         each gets its benchmarks, labelled with its path
//   VORNAK_STARTUP_DATA   the demo tree (default: this build's demo-data, written by
//                         `vornak-mkdata build/demo-data`)
//   VORNAK_STARTUP_TIMELINE=1 prints every log line of every run with its time on stderr
//
// Typical use, comparing two binaries back to back on one core of a busy machine:
//   taskset -c 5 build/bench/startup_bench --benchmark_repetitions=9
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Escape in each intro movie, and the quit in the pass of the first menu frame (pass 13 when
// every movie is cut at its first frames).
constexpr char kSkipIntroReplay[] =
    "3 key 1 down\n4 key 1 up\n6 key 1 down\n7 key 1 up\n9 key 1 down\n10 key 1 up\n13 quit\n";
constexpr char kFirstPassReplay[] = "1 quit\n";
constexpr int kRunTimeoutMs = 120000;

int64_t NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

std::string Setting(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// Large pictures and the terrain files are only read: the scratch tree links them.
bool Shared(const fs::directory_entry& entry) {
    if (entry.path().filename().string().rfind("TERRDATA.", 0) == 0) return true;
    std::string ext = entry.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".bmp" && entry.file_size() >= (1u << 20);
}

// One scratch copy of the demo tree for the whole benchmark, removed at exit.
class ScratchTree {
public:
    const std::string& Dir() {
        if (!m_dir.empty()) return m_dir;
        const fs::path from = Setting("VORNAK_STARTUP_DATA", VX_STARTUP_DATA);
        char name[] = "/tmp/startup_bench_XXXXXX";
        if (!mkdtemp(name)) return m_dir;
        m_dir = name;
        for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
            const fs::path target = m_dir / fs::relative(it->path(), from);
            if (it->is_directory()) {
                fs::create_directories(target);
                continue;
            }
            std::error_code linked;
            if (Shared(*it)) fs::create_hard_link(it->path(), target, linked);
            if (!Shared(*it) || linked) fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing);
        }
        return m_dir;
    }
    ~ScratchTree() {
        std::error_code ec;
        if (!m_dir.empty()) fs::remove_all(m_dir, ec);
    }

private:
    std::string m_dir;
};

ScratchTree s_tree;

// One run of the game: the time of each log line (first arrival) and of the exit.
struct Run {
    bool ok = false;
    std::string error;
    int64_t startNs = 0, exitNs = 0, markNs = 0;
    std::map<std::string, int64_t> lineNs;

    // Milliseconds from the process start to the first `line`, or -1.
    double At(const std::string& line) const {
        auto it = lineNs.find(line);
        return it == lineNs.end() ? -1.0 : static_cast<double>(it->second - startNs) / 1e6;
    }
    double Between(const std::string& from, const std::string& to) const {
        double a = At(from), b = At(to);
        return a < 0 || b < 0 ? -1.0 : b - a;
    }
};

// Reads whole lines from the pipe, stamping each with the time it arrived.
void TakeLines(int fd, std::string* pending, Run* run, bool print) {
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        const int64_t now = NowNs();
        pending->append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = pending->find('\n')) != std::string::npos) {
            std::string line = pending->substr(0, nl);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            pending->erase(0, nl + 1);
            run->lineNs.emplace(line, now);
            if (print) std::fprintf(stderr, "%9.1f  %s\n", static_cast<double>(now - run->startNs) / 1e6, line.c_str());
        }
    }
}

Run StartGame(const std::string& game, const char* replay) {
    Run run;
    const std::string dir = s_tree.Dir();
    if (dir.empty()) {
        run.error = "no scratch tree";
        return run;
    }
    const std::string log = dir + "/debug.log", mark = dir + "/startup_mark.txt", replayFile = dir + "/replay.txt";
    std::ofstream(replayFile) << replay;
    unlink(log.c_str());
    unlink(mark.c_str());
    if (mkfifo(log.c_str(), 0644) != 0) {
        run.error = "mkfifo failed";
        return run;
    }
    // Held open for writing too, so the pipe never reports an end while the game reopens it.
    int fd = open(log.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const std::map<std::string, std::string> env = {
        {"VORNAK_VIDEO", "offscreen"},   {"VORNAK_AUDIO", "null"},        {"ALSOFT_DRIVERS", "null"},
        {"VORNAK_FIXED_FRAME_MS", "16"}, {"VORNAK_RAND_SEED", "12345"},   {"VORNAK_TIMER_MAX_MS", "2"},
        {"VORNAK_TIMER_SETTLE_MS", "1"}, {"VORNAK_DESKTOP", "1280x1024"}, {"VORNAK_INPUT_REPLAY", replayFile},
        {"VORNAK_STARTUP_MARK", mark},
    };
    const bool print = Setting("VORNAK_STARTUP_TIMELINE", "") == "1";
    run.startNs = NowNs();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string pending;
    int status = 0;
    bool exited = false;
    while (!exited) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) TakeLines(fd, &pending, &run, print);
        if (waitpid(pid, &status, WNOHANG) == pid) {
            run.exitNs = NowNs();
            exited = true;
        } else if ((NowNs() - run.startNs) / 1000000 > kRunTimeoutMs) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.error = "the game ran past its time";
            break;
        }
    }
    TakeLines(fd, &pending, &run, print);
    close(fd);
    unlink(log.c_str());
    if (exited && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) run.error = "the game did not end normally";
    long long markNs = 0;
    unsigned pass = 0;
    if (FILE* f = std::fopen(mark.c_str(), "r")) {
        if (std::fscanf(f, "%lld %u", &markNs, &pass) == 2) run.markNs = markNs;
        std::fclose(f);
    }
    run.ok = run.error.empty();
    return run;
}

void SetCommonCounters(benchmark::State& state, const Run& run) {
    state.counters["winmain_ms"] = run.At("WinMain(): Begin");
    state.counters["initstuff_begin_ms"] = run.At("InitStuff(): Begin");
    state.counters["initstuff_ms"] = run.Between("InitStuff(): Begin", "InitStuff(): Done");
}

void StartToMenu(benchmark::State& state, std::string game) {
    for (auto _ : state) {
        Run run = StartGame(game, kSkipIntroReplay);
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            break;
        }
        if (run.At("PlayTheGame::GS_MAIN") < 0) {
            state.SkipWithError("the main menu was not reached");
            break;
        }
        double menuMs = run.markNs ? static_cast<double>(run.markNs - run.startNs) / 1e6
                                   : run.At("PlayTheGame::Process Loop Exit");
        state.SetIterationTime(menuMs / 1e3);
        SetCommonCounters(state, run);
        state.counters["intro_ms"] = run.Between("PlayTheGame::GS_INTRO", "PlayTheGame::GS_MAIN");
        state.counters["marked"] = run.markNs ? 1 : 0;
        // How far the loop's end line (the stand-in for a game that writes no mark) lies
        // behind the mark: small when the quit came in the pass of the first menu frame.
        if (run.markNs) state.counters["loop_end_after_mark_ms"] = run.At("PlayTheGame::Process Loop Exit") - menuMs;
    }
    state.SetLabel(game);
}

void QuitAfterFirstPass(benchmark::State& state, std::string game) {
    for (auto _ : state) {
        Run run = StartGame(game, kFirstPassReplay);
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            break;
        }
        state.SetIterationTime(static_cast<double>(run.exitNs - run.startNs) / 1e9);
        SetCommonCounters(state, run);
        state.counters["shutdown_ms"] = run.Between("PlayTheGame::Process Loop Exit", "End of VORNAK (Status = 0)");
    }
    state.SetLabel(game);
}

// One pair of benchmarks per game binary.
int Register() {
    std::stringstream games(Setting("VORNAK_STARTUP_GAMES", VX_STARTUP_GAME));
    std::string game;
    for (int i = 0; std::getline(games, game, ':'); ++i) {
        if (game.empty()) continue;
        const std::string suffix = "/game" + std::to_string(i);
        benchmark::RegisterBenchmark(("StartToMenu" + suffix).c_str(), StartToMenu, game)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("QuitAfterFirstPass" + suffix).c_str(), QuitAfterFirstPass, game)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}

const int s_registered = Register();

}  // namespace
