// Test entry: every test process works in a scratch folder of its own, removed at exit,
// so that the files the game writes to its working folder never collide.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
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
