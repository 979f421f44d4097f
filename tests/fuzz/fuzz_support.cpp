/*
 * Prepares the process for a fuzz target and supplies the steps around one input. Start has to
 * come first: it makes the scratch folder and moves the process into it, so that the relative
 * names given to WriteInput land there, while DemoFile reads the demo tree itself. s_scratch
 * records that this is done and tells the exit handler what to delete. RunInput calls the seeding
 * and leak switches around its loads.
 */
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "render/card_device.h"
#include "render/screen.h"
#include "shell/debug_log.h"
#include "shell/random.h"

namespace fs = std::filesystem;

// LeakSanitizer's interface, when the program has it.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace fuzz {
namespace {

std::string s_scratch;

void RemoveScratch() {
    if (s_scratch.empty()) return;
    std::error_code ec;
    // Steps out of the scratch folder before deleting it; the error codes keep a failure from
    // throwing during exit.
    fs::current_path("/", ec);
    fs::remove_all(s_scratch, ec);
}

// Mirrors `from` into `to`: every entry a link, except the folders on the way to a fuzzed
// name (real folders, mirrored in turn), the fuzzed names themselves (left free) and, at the
// top, the files (copies: the game writes its settings and other files there, and a write
// through a link would change the demo tree).
void Mirror(const fs::path& from, const fs::path& to, const std::vector<fs::path>& fuzzed, bool top) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(from, ec)) {
        fs::path name = e.path().filename();
        std::vector<fs::path> below;
        bool free = false;
        for (const fs::path& f : fuzzed) {
            auto it = f.begin();
            if (it == f.end() || *it != name) continue;
            fs::path rest;
            // What remains of the fuzzed name below this entry. For "efxgfx/torchglow.al8" the
            // entry efxgfx leaves "torchglow.al8", so that folder is made real and mirrored in
            // turn; there the entry torchglow.al8 leaves nothing and is skipped.
            for (++it; it != f.end(); ++it) rest /= *it;
            if (rest.empty())
                free = true;
            else
                below.push_back(rest);
        }
        if (free) continue;
        if (!below.empty()) {
            fs::create_directory(to / name, ec);
            Mirror(e.path(), to / name, below, false);
        } else if (top && e.is_regular_file()) {
            fs::copy_file(e.path(), to / name, ec);
        } else {
            fs::create_symlink(e.path(), to / name, ec);
        }
    }
}

}  // namespace

void Start(const std::vector<std::string>& fuzzedFiles) {
    if (!s_scratch.empty()) return;
    // The final 0 keeps a value already set in the environment, so a caller can choose another
    // driver.
    setenv("VORNAK_VIDEO", "offscreen", 0);
    setenv("VORNAK_AUDIO", "null", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    gFatalErrorThrows = 1;
    std::string scratch = (fs::temp_directory_path() / "vornak-fuzz-XXXXXX").string();
    if (!mkdtemp(scratch.data()) || chdir(scratch.c_str()) != 0) {
        std::perror("fuzz: scratch folder");
        std::exit(2);
    }
    // Set only once the folder exists and is the working folder, so RemoveScratch never acts on a
    // half-made name.
    s_scratch = scratch;
    std::atexit(RemoveScratch);
    std::vector<fs::path> fuzzed(fuzzedFiles.begin(), fuzzedFiles.end());
    // The working folder has already changed, so VORNAK_TEST_DATA must be an absolute path.
    Mirror(VORNAK_TEST_DATA, fs::path(scratch), fuzzed, true);
    DebugLog_Clear();
    DebugLog_SetQuiet(true);
}

void OpenRecordingCard() {
    static bool open = false;
    if (open) return;
    open = true;
    setenv("VORNAK_GFX", "record", 1);
    gScreenWidth = 640;
    gScreenHeight = 480;
    gScreenRefresh = 60;
    if (Screen_Open(kScreenModeFull, 640, 480) != 1 || Card_Initialize() != 1) {
        std::fprintf(stderr, "fuzz: the recording card did not open\n");
        std::exit(2);
    }
}

void WriteInput(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f) {
        std::perror(name);
        std::abort();
    }
    // An empty input may come with a null pointer; the open alone has already cut the file to zero
    // bytes.
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

std::vector<uint8_t> DemoFile(const char* name) {
    std::ifstream in(fs::path(VORNAK_TEST_DATA) / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SeedGenerators() {
    gRandSeed = 1;
    std::srand(1);
}

bool LeakRunWanted() {
    static const bool wanted = [] {
        const char* v = std::getenv("VORNAK_FUZZ_LEAKS");
        // Unset counts as wanted; only the exact text "0" turns the second run off.
        return !v || std::strcmp(v, "0") != 0;
    }();
    return wanted;
}

void IgnoreLeaks(bool on) {
    // Weak symbols are null when LeakSanitizer is not linked in. Its disable and enable calls
    // nest, so each true needs a matching false.
    if (!__lsan_disable || !__lsan_enable) return;
    if (on)
        __lsan_disable();
    else
        __lsan_enable();
}

}  // namespace fuzz
