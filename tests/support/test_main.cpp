// Test entry: every test process works in a scratch folder of its own, removed at exit,
// so that the files the game writes to its working folder never collide.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Leaks fail a test; what the display and sound libraries keep for themselves is
// suppressed. The game binaries that tests start read the same settings from the
// environment.
#define VX_LEAK_OPTIONS "suppressions=" VORNAK_SOURCE_DIR "/tests/support/leak_suppressions.txt:print_suppressions=0"
extern "C" const char* __lsan_default_options() { return VX_LEAK_OPTIONS; }

int main(int argc, char** argv) {
    // The layer's headless settings, for this process and every game it starts.
    setenv("VORNAK_VIDEO", "offscreen", 0);
    setenv("VORNAK_AUDIO", "null", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("LSAN_OPTIONS", VX_LEAK_OPTIONS, 0);
    setenv("VORNAK_TIMER_MAX_MS", "2", 0);  // frames wait on the frame timer: keep its period short
    ::testing::InitGoogleTest(&argc, argv);
    std::string scratch = (std::filesystem::temp_directory_path() / "vornak-test-XXXXXX").string();
    if (!mkdtemp(scratch.data()) || chdir(scratch.c_str()) != 0) return 2;
    int result = RUN_ALL_TESTS();
    if (chdir("/") == 0) {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
    return result;
}
