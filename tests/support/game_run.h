// Runs the real game binary in a temporary copy of the demo data tree, with the layer's
// test settings, and returns what it left behind.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vxtest {

// Replays place the pointer ("moveto") and tests read snaps in the pixels of the 1280 x 1024
// desktop the layer reports by default.
constexpr int kReplayWidth = 1280, kReplayHeight = 1024;

// A replayed game is ended by its own passes: its limit on the wall clock only guards against
// a hang, and leaves room for the longest games the checked build plays on a machine loaded
// five times over (the saved game's test played its two in 302 s there under a load of 20 to
// 29 on 8 cores; a network game's processes share the cores).
constexpr int kGameLimitMs = 600000;
// A game of a few hundred passes (start-up, the main menu, a first look at the world), for
// tests that play several in a row or whose runner gives them 300 s: still dozens of times
// what one takes on a loaded machine.
constexpr int kShortGameLimitMs = 240000;

struct GameRunOptions {
    std::vector<std::string> args;                 // command-line words
    std::string replay;                            // VORNAK_INPUT_REPLAY text ("" for none)
    std::map<std::string, std::string> env;        // extra or overriding settings
    std::function<void(const std::string& dir)> prepare;  // changes the tree before the run
    int timeoutMs = kGameLimitMs;
    // The desktop size the game is given, and so the size it draws at. Mesa's software renderer
    // pays for every pixel of every frame: a world drawn at the quarter size (QuarterScreen)
    // plays several times as fast. The replay's "moveto" positions are written for 1280 x 1024
    // and scaled to this size.
    int width = kReplayWidth, height = kReplayHeight;
};

// Draws the run at 640 x 512: for replays whose snaps are read in fractions of the frame or
// through Snap::Virtual and Snap::Pixels.
inline void QuarterScreen(GameRunOptions* options) {
    options->width = kReplayWidth / 2;
    options->height = kReplayHeight / 2;
}

// The replay with its "moveto" positions scaled from 1280 x 1024 to `width` x `height`.
std::string ScaleReplay(const std::string& replay, int width, int height);

struct GameRun {
    int exitCode = -1;       // -1 when the process did not exit normally
    bool timedOut = false;
    std::string dir;         // the working folder of the run (kept until the test process ends)
    std::vector<std::string> log;  // "debug.log", line by line
    std::string output;            // what the process wrote to stdout and stderr

    // Index of the first log line equal to `line` at or after `from`, or -1.
    int find(const std::string& line, int from = 0) const;
    // True when every line of `lines` appears in the log in this order.
    bool hasInOrder(const std::vector<std::string>& lines) const;
    std::string logText() const;
    // What a failed check shows of the run: its exit, its output and the end of its log.
    std::string report() const;
};

GameRun RunGame(const GameRunOptions& options);

// Starts the games together, in the order given (each in a copy of the demo tree of its
// own, as RunGame does), and waits until every one has ended or run past its time: a
// network game's host first, then its joiners. The runs in the same order.
std::vector<GameRun> RunGames(const std::vector<GameRunOptions>& games);

// Copies the build's demo data tree (made once by the data kit, as kit::WriteDemoTree writes
// it) into the folder `to`: what a game run starts from, and a test's much quicker stand-in
// for writing the whole tree itself.
void CopyTestDataTree(const std::string& to);

// Keeps the snap `name` of the run for people to look at: copied into the build's test output
// folder as `as`.
void KeepSnap(const GameRun& run, const std::string& name, const std::string& as);

// Reads a text file into lines (CR dropped).
std::vector<std::string> ReadLines(const std::string& path);
// How many lines of "debug.log" in the current folder contain `text`.
int LogLinesWith(const std::string& text);

// The pixel at (x, y) of a snapped frame (PNG) as 0xRRGGBB, or 0xFFFFFFFF when it cannot be read.
uint32_t SnapPixel(const std::string& file, int x, int y);

// A snapped frame (PNG) as 0xRRGGBB, rows top-down; empty (w == 0) when it cannot be read.
struct Snap {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const {
        return rgb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    }
    // The pixel at (x, y) of the 1280 x 1024 screen, on a frame of any size; 0xFFFFFFFF
    // outside the screen or when the frame could not be read (as SnapPixel).
    uint32_t Virtual(int x, int y) const {
        if (w == 0 || x < 0 || y < 0 || x >= kReplayWidth || y >= kReplayHeight) return 0xFFFFFFFFu;
        return at(x * w / kReplayWidth, y * h / kReplayHeight);
    }
    // A count of pixels given for a 1280 x 1024 frame, for a frame of this size (by area).
    int Pixels(int fullScreenCount) const {
        return static_cast<int>(static_cast<int64_t>(fullScreenCount) * w * h / (kReplayWidth * kReplayHeight));
    }
    // Pixels passing `test` in the box [x0, x1) x [y0, y1), given in fractions of the frame.
    template <typename Test>
    int Count(float x0, float x1, float y0, float y1, Test test) const {
        const auto col = [this](float f) { return static_cast<int>(f * static_cast<float>(w)); };
        const auto row = [this](float f) { return static_cast<int>(f * static_cast<float>(h)); };
        int n = 0;
        for (int y = row(y0); y < row(y1); ++y)
            for (int x = col(x0); x < col(x1); ++x) n += test(at(x, y)) ? 1 : 0;
        return n;
    }
};
Snap ReadSnap(const std::string& file);

// The demo's metals as they show in a lit snap: the helmet's warm metal (red over green, little
// blue) and the sword's light bluish steel. Neither the ground nor the bodies show either.
inline bool WarmMetal(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > g + 5 && 2 * b < r;
}
inline bool SteelMetal(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return b >= g && b >= r && r + g + b > 240;
}

}  // namespace vxtest
