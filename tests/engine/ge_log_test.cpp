/*
 * Checks CGeLogFile by writing lines and reading the resulting files back from disk. The log
 * closes its file after a line, which is why a test can read the text while the log object is
 * still alive. SwitchTo changes the target file and the option word together, and its last
 * argument asks for announcement lines in the old and new files. The tests share the working
 * directory, so those that depend on Default.log being fresh remove it first.
 */
#include "engine/ge_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Gives "" for a missing file as well as for an empty one, so the tests use an empty result to
// mean that nothing was written.
std::string ReadFile(const char* name) {
    std::ifstream f(name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    std::string line;
    while (std::getline(s, line)) out.push_back(line);
    return out;
}

const char kHeader[] = "\n\n-----------------------------   New Logfile Start  ----------------------------\n";

}  // namespace

TEST(GeLog, FirstLineGoesToDefaultLogWithHeaderAndMillisecondStamp) {
    std::remove("Default.log");
    CGeLogFile log;
    log.Printf("hello %d", 7);
    std::string text = ReadFile("Default.log");
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // file begins with the header.
    ASSERT_EQ(text.rfind(kHeader, 0), 0u) << text;
    // sizeof counts the terminating zero of the array, hence the minus one.
    std::string line = text.substr(sizeof(kHeader) - 1);
    // regex_match must cover the whole remainder, so this also proves that nothing follows the
    // single line.
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(\d\d \d\d:\d\d:\d\d\.\d\d\d>  hello 7\n)"))) << line;
    EXPECT_EQ(log.FileState(), CGeLogFile::kClosedMarker);
}

TEST(GeLog, PrefixFormsFollowTheOptions) {
    CGeLogFile log;
    // A fixed tick makes the millisecond part predictable: 123456 leaves 456 after whole seconds
    // are taken off.
    log.SetTickSourceForTest([]() -> uint32_t { return 123456; });
    struct Case {
        uint32_t options;
        const char* pattern;
    } cases[] = {
        {kGeLogMilliseconds, R"(\d\d \d\d:\d\d:\d\d\.456>  m)"},
        {0, R"(\d\d \d\d:\d\d:\d\d>  m)"},
        {kGeLogMilliseconds | kGeLogNoDateTime, R"(456>  m)"},
        {kGeLogNoDateTime, R"( m)"},
    };
    for (const auto& c : cases) {
        // Truncating on each pass keeps the file at one line, although the four cases share its
        // name.
        log.SwitchTo("prefix.log", c.options | kGeLogTruncate, false);  // no header: the file is deleted
        log.Printf("m");
        auto lines = Lines(ReadFile("prefix.log"));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(std::regex_match(lines[0], std::regex(c.pattern))) << lines[0];
    }
}

TEST(GeLog, SwitchAnnouncesInBothFilesOnlyAfterAnOpen) {
    std::remove("Default.log");
    CGeLogFile log;
    log.SwitchTo("first.log", 1, true);  // nothing opened yet: no announcement anywhere
    log.Printf("one");
    log.SwitchTo("second.log", 1, true);
    log.Printf("two");
    auto first = Lines(ReadFile("first.log"));
    auto second = Lines(ReadFile("second.log"));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0].find(">  one"), std::string::npos);
    EXPECT_NE(first[1].find("Switching Log to: second.log"), std::string::npos);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(second[0].find("Entering Log from first.log"), std::string::npos);
    EXPECT_NE(second[1].find(">  two"), std::string::npos);
    // The switch to first.log came before any line was printed, so the default file was never
    // needed.
    EXPECT_EQ(ReadFile("Default.log"), "");

    // Option word 1 deletes an old file of that name; the first line recreates it without header.
    std::ofstream("third.log") << "old contents\n";
    log.SwitchTo("third.log", 1, false);
    // Read before the next Printf, to show that the switch itself removes the old contents.
    EXPECT_EQ(ReadFile("third.log"), "");
    log.Printf("three");
    auto third = Lines(ReadFile("third.log"));
    ASSERT_EQ(third.size(), 1u);
    EXPECT_TRUE(std::regex_match(third[0], std::regex(R"(\d\d \d\d:\d\d:\d\d>  three)"))) << third[0];
}

TEST(GeLog, LoggingOffStillFeedsTheHookAndCloseLogWritesItsLine) {
    // Static, so the hook lambda can reach it without a capture.
    static std::vector<std::string> seen;
    CGeLogFile log;
    log.SetLineHook([](const char* line) { seen.push_back(line); });
    log.SetOptions(kGeLogOff);
    log.Open("off.log");
    log.Printf("quiet");
    EXPECT_EQ(ReadFile("off.log"), "");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("quiet"), std::string::npos);

    std::remove("Default.log");
    CGeLogFile closing;
    // No line was printed through this object, so CloseLog has to bring its own line to the
    // default file.
    closing.CloseLog();
    EXPECT_NE(ReadFile("Default.log").find("Closing log successfully."), std::string::npos);
}

TEST(GeLog, LinesFromManyThreadsStayWhole) {
    CGeLogFile log;
    log.SwitchTo("threads.log", 1, false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 50; ++i) log.Printf("thread %d line %d", t, i);
        });
    for (auto& th : threads) th.join();
    auto lines = Lines(ReadFile("threads.log"));
    // 4 threads times 50 lines. A line lost or split by another thread's output upsets either this
    // count or the pattern below.
    ASSERT_EQ(lines.size(), 200u);
    for (const auto& l : lines) EXPECT_TRUE(std::regex_match(l, std::regex(R"(.*>  thread \d line \d+)"))) << l;
}
