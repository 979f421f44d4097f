/*
 * Each run gets a numbered folder under the current one, filled with a copy of the test data tree,
 * and a forked child that becomes the game inside it. StartGame hands back a StartedRun, Poll is
 * repeated on it until the process has ended or been killed for overrunning, and Collect turns the
 * folder and the wait status into a GameRun. RunGame and RunGames share WaitForAll, which collects
 * nothing until the whole group has ended. The remaining functions search logs, scale replays and
 * read PNG snaps.
 */
#include "tests/support/game_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stb_image.h>

#include <cctype>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/end_with_parent.h"
#include "tests/support/runner_limits.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

namespace vxtest {

namespace {

// Interface pictures of a megabyte or more are only ever read by the game, so a copy shares them
// with the test data tree through hard links instead of copying them (most of the tree's bytes).
// The kit's writers replace a file instead of writing into it, so a test that writes one of
// them again leaves the shared tree as it was.
constexpr std::uintmax_t kSharedPictureBytes = 1u << 20;

// The terrain files are read only too, and the grid and node files are mostly holes that a
// copy would fill.
bool SharedPicture(const fs::directory_entry& entry) {
    // Searching backwards from position 0 can match only at the start of the name, so this is a
    // prefix test and the file's size does not matter.
    if (entry.path().filename().string().rfind("TERRDATA.", 0) == 0) return true;
    std::string ext = entry.path().extension().string();
    // Lower case lets .BMP pass as .bmp. The cast to unsigned char is needed because tolower is
    // undefined for the negative values a plain char can hold.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".bmp" && entry.file_size() >= kSharedPictureBytes;
}

}  // namespace

void CopyTestDataTree(const std::string& toPath) {
    const fs::path from = kTestDataDir, to = toPath;
    fs::create_directories(to);
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path target = to / fs::relative(it->path(), from);
        // The walk reaches a folder before its contents, so the parent of each file already exists
        // in the copy.
        if (it->is_directory()) {
            fs::create_directories(target);
            continue;
        }
        std::error_code linked;
        if (SharedPicture(*it)) fs::create_hard_link(it->path(), target, linked);
        // A shared file whose link failed, for instance because the two folders lie on different
        // file systems, is copied like an ordinary one. The error code keeps the failed link from
        // throwing.
        if (!SharedPicture(*it) || linked) fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing);
    }
    fs::remove(to / ".stamp");
}

int GameRun::find(const std::string& line, int from) const {
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(log.size()); ++i)
        if (log[i] == line) return i;
    return -1;
}

bool GameRun::hasInOrder(const std::vector<std::string>& lines) const {
    // The search goes on one past each hit, so a line listed twice must also be logged twice.
    // Other lines may lie between the hits, and an empty list is found in any log.
    int at = 0;
    for (const auto& l : lines) {
        int found = find(l, at);
        if (found < 0) return false;
        at = found + 1;
    }
    return true;
}

std::string GameRun::logText() const {
    std::string text;
    for (const auto& l : log) text += l + "\n";
    return text;
}

std::string GameRun::report() const {
    // The end of the log holds the last steps before an exit; the whole of it can be thousands
    // of lines.
    constexpr size_t kLogLines = 80;
    std::string text = timedOut ? "the run timed out" : "exit status " + std::to_string(exitCode);
    text += "\n--- output ---\n" + output + "--- the last lines of debug.log ---\n";
    // The size is compared before subtracting because it is unsigned and would wrap. A log of 200
    // lines is shown from index 120, one of 50 from index 0.
    for (size_t i = log.size() > kLogLines ? log.size() - kLogLines : 0; i < log.size(); ++i) text += log[i] + "\n";
    return text;
}

std::string ScaleReplay(const std::string& replay, int width, int height) {
    if (width == kReplayWidth && height == kReplayHeight) return replay;
    std::istringstream in(replay);
    std::string out, line;
    while (std::getline(in, line)) {
        int frame = 0, x = 0, y = 0;
        char word[16] = {};
        // Only a line with all four fields is rewritten; button, key and wait lines pass
        // unchanged. At 640 x 512 "200 moveto 641 468" becomes "200 moveto 320 234", as the
        // integer division drops the half of 320.5.
        if (std::sscanf(line.c_str(), "%d %15s %d %d", &frame, word, &x, &y) == 4 && std::string(word) == "moveto")
            line = std::to_string(frame) + " moveto " + std::to_string(x * width / kReplayWidth) + " " +
                   std::to_string(y * height / kReplayHeight);
        out += line + "\n";
    }
    return out;
}

void KeepSnap(const GameRun& run, const std::string& name, const std::string& as) {
    // Failures end up in ec, which nobody reads, so a missing snap does not fail the test.
    std::error_code ec;
    std::filesystem::create_directories(kTestOutput, ec);
    std::filesystem::copy_file(run.dir + "/" + name, std::string(kTestOutput) + "/" + as,
                               std::filesystem::copy_options::overwrite_existing, ec);
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

int LogLinesWith(const std::string& text) {
    int n = 0;
    for (const std::string& line : ReadLines("debug.log")) n += line.find(text) != std::string::npos;
    return n;
}

namespace {

// A game process started and not yet collected.
struct StartedRun {
    GameRun run;
    pid_t pid = -1;
    std::chrono::steady_clock::time_point start;
    int timeoutMs = 0;
    int status = 0;
    // Set once the process has been waited for; its pid must not be waited on after that.
    bool done = false;
};

// Copies the tree, writes the replay and starts the game in it.
StartedRun StartGame(const GameRunOptions& options) {
    StartedRun started;
    GameRun& run = started.run;
    // The count restarts with each test process, so run1 may be left from an earlier one and is
    // cleared before the copy.
    static int s_runNumber = 0;
    fs::path dir = fs::current_path() / ("run" + std::to_string(++s_runNumber));
    fs::remove_all(dir);
    CopyTestDataTree(dir.string());
    run.dir = dir.string();
    // Runs on the finished copy but before the replay is written, so a non-empty options.replay
    // overwrites a replay.txt made here.
    if (options.prepare) options.prepare(run.dir);

    std::map<std::string, std::string> env = {
        {"VORNAK_VIDEO", "offscreen"},
        {"VORNAK_AUDIO", "null"},
        {"ALSOFT_DRIVERS", "null"},
        {"VORNAK_FIXED_FRAME_MS", "16"},
        {"VORNAK_RAND_SEED", "12345"},
        {"VORNAK_TIMER_MAX_MS", "2"},  // frames wait on the frame timer: keep its period short
        {"VORNAK_TIMER_SETTLE_MS", "1"},
        {"VORNAK_DESKTOP", std::to_string(options.width) + "x" + std::to_string(options.height)},
    };
    if (!options.replay.empty()) {
        std::ofstream(dir / "replay.txt") << ScaleReplay(options.replay, options.width, options.height);
        env["VORNAK_INPUT_REPLAY"] = (dir / "replay.txt").string();
    }
    // Merged last, so a test's settings win over the defaults above. An empty value unsets the
    // variable in the child, even one inherited from the test process.
    for (const auto& [k, v] : options.env) env[k] = v;

    std::string outPath = (dir / "output.txt").string();
    started.timeoutMs = options.timeoutMs;
    started.start = std::chrono::steady_clock::now();
    // Taken before the fork, since getpid in the child would give the child's own number.
    const pid_t test = getpid();
    started.pid = fork();
    if (started.pid == 0) {
        // Status 127 stands for a failed setup here or a failed execv below. _exit leaves the
        // test's inherited exit handlers and unflushed buffers alone.
        if (!EndWithParent(test) || chdir(run.dir.c_str()) != 0) _exit(127);
        for (const auto& [k, v] : env) {
            if (v.empty())
                unsetenv(k.c_str());
            else
                setenv(k.c_str(), v.c_str(), 1);
        }
        int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            // Both streams share one open file and its position, so neither overwrites what the
            // other wrote.
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(kGameBinary));
        for (const auto& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(kGameBinary, argv.data());
        _exit(127);
    }
    return started;
}

// True once the process has ended, or was killed for running past its time.
bool Poll(StartedRun* started) {
    if (started->done) return true;
    // With WNOHANG the call returns 0 at once while the process still runs, and only then is the
    // clock checked.
    if (waitpid(started->pid, &started->status, WNOHANG) == started->pid) {
        started->done = true;
    } else if (std::chrono::steady_clock::now() - started->start > std::chrono::milliseconds(started->timeoutMs)) {
        kill(started->pid, SIGKILL);
        // SIGKILL cannot be caught, so this blocking wait is short; it also clears the zombie.
        waitpid(started->pid, &started->status, 0);
        started->run.timedOut = true;
        started->done = true;
    }
    return started->done;
}

// What the ended process left: its exit, its log and its output.
GameRun Collect(StartedRun* started) {
    GameRun& run = started->run;
    // A run that timed out or died from a signal keeps the exitCode of -1.
    if (!run.timedOut && WIFEXITED(started->status)) run.exitCode = WEXITSTATUS(started->status);
    const fs::path dir = run.dir;
    run.log = ReadLines((dir / "debug.log").string());
    std::ifstream out(dir / "output.txt");
    std::stringstream text;
    text << out.rdbuf();
    run.output = text.str();
    // run is a reference into started, so without the explicit move the log and output would be
    // copied.
    return std::move(run);
}

// Waits for every started process.
std::vector<GameRun> WaitForAll(std::vector<StartedRun>* started) {
    for (;;) {
        bool all = true;
        // Poll stands left of the && so that it is called for each process on each round; the
        // other way round, one running game would suspend the time limits of those after it.
        for (StartedRun& s : *started) all = Poll(&s) && all;
        if (all) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::vector<GameRun> runs;
    for (StartedRun& s : *started) runs.push_back(Collect(&s));
    return runs;
}

}  // namespace

GameRun RunGame(const GameRunOptions& options) {
    CheckBeforeStart({options});
    std::vector<StartedRun> started;
    started.push_back(StartGame(options));
    return std::move(WaitForAll(&started).front());
}

std::vector<GameRun> RunGames(const std::vector<GameRunOptions>& games) {
    CheckBeforeStart(games);
    std::vector<StartedRun> started;
    // A game already runs while the trees of the later ones are copied, and its time limit counts
    // from its own start.
    for (const GameRunOptions& options : games) started.push_back(StartGame(options));
    return WaitForAll(&started);
}

uint32_t SnapPixel(const std::string& file, int x, int y) {
    int w = 0, h = 0, comp = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &comp, 3);
    if (!pixels || x < 0 || y < 0 || x >= w || y >= h) {
        if (pixels) stbi_image_free(pixels);
        // No real pixel can equal this value, because the top byte of 0xRRGGBB is zero.
        return 0xFFFFFFFFu;
    }
    const unsigned char* p = pixels + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
    uint32_t rgb = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    stbi_image_free(pixels);
    return rgb;
}

Snap ReadSnap(const std::string& file) {
    Snap s;
    int comp = 0;
    unsigned char* data = stbi_load(file.c_str(), &s.w, &s.h, &comp, 3);
    if (!data) {
        // Snap::Virtual takes w == 0 as the sign of an unreadable frame.
        s.w = s.h = 0;
        return s;
    }
    s.rgb.resize(static_cast<size_t>(s.w) * static_cast<size_t>(s.h));
    for (size_t i = 0; i < s.rgb.size(); ++i)
        s.rgb[i] = (uint32_t{data[3 * i]} << 16) | (uint32_t{data[3 * i + 1]} << 8) | data[3 * i + 2];
    stbi_image_free(data);
    return s;
}

}  // namespace vxtest
