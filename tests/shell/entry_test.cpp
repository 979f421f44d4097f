/*
 * Covers start-up parsing, the fatal error path and the frame pacing sleep. ParseCommandLine gives
 * its results through globals such as gArgs, gFullScreen and gLanguage, and it also reads
 * language.txt from the working directory. Fatal errors normally end the process, so they are
 * checked in a child process or with the switch that makes them throw.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fstream>
#include <string>

#include "render/card_state.h"
#include "render/screen_effects.h"
#include "shell/bindings.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "tests/support/game_run.h"

namespace {
// Builds n distinct words separated by single blanks: Words(3) gives "w0 w1 w2".
std::string Words(int n) {
    std::string line;
    for (int i = 0; i < n; ++i) line += (i ? " w" : "w") + std::to_string(i);
    return line;
}
}  // namespace

TEST(ParseCommandLine, SplitsAtBlanksAndUpperCases) {
    ParseCommandLine("  -gdi\tx   foo ");
    ASSERT_EQ(gArgCount, 2);
    EXPECT_STREQ(gArgs[0], "-GDI\tX");  // tabs do not separate
    EXPECT_STREQ(gArgs[1], "FOO");
    // 31 words is the largest count accepted; the death test below shows that 32 ends the program.
    ParseCommandLine(Words(31).c_str());
    EXPECT_EQ(gArgCount, 31);
}

TEST(ParseCommandLine, Switches) {
    struct Case {
        const char* line;
        // The sound values are bits: -QM gives 1, -QA with -QS gives 6, and -QZ gives all three as
        // 7. -GDIX still counts as -GDI, while -TOONOFF must match whole. GDI without its dash
        // changes nothing.
        int fullScreen, sound, pixel, toon;
    } cases[] = {
        {"", 3, 0, 0x565, 1},
        {"-gdi", 0, 0, 0x565, 1},
        {"-GDIX", 0, 0, 0x565, 1},
        {"-QZ", 3, 7, 0x565, 1},
        {"-QA -QS", 3, 6, 0x565, 1},
        {"-QM", 3, 1, 0x565, 1},
        {"-555 GDI", 3, 0, 0x555, 1},
        {"-TOONOFF", 3, 0, 0x565, 0},
        {"-TOONOFFX", 3, 0, 0x565, 1},
    };
    for (const auto& c : cases) {
        // Set again for each row because the row with -TOONOFF leaves it at 0. The other globals
        // are not reset here, so the parser itself has to restore their defaults.
        gToonEffectSwitch = 1;
        ParseCommandLine(c.line);
        EXPECT_EQ(gFullScreen, c.fullScreen) << c.line;
        EXPECT_EQ(gSoundSwitches, c.sound) << c.line;
        EXPECT_EQ(gPixelFormat, c.pixel) << c.line;
        EXPECT_EQ(gCardPixelFormat, c.pixel) << c.line;
        EXPECT_EQ(gToonEffectSwitch, c.toon) << c.line;
    }
}

TEST(ParseCommandLine, LanguageFile) {
    // The first character decides and its case matters: "Spanish" gives S, but "french" leaves E.
    // The null row stands for no file at all.
    struct Case { const char* text; char want; bool logged; } cases[] = {
        {"F\n", 'F', true}, {"french\n", 'E', true}, {"\n", 'E', true}, {"Spanish", 'S', true}, {nullptr, 'E', false},
    };
    for (const auto& c : cases) {
        gLanguage = 'E';
        std::remove("language.txt");
        if (c.text) std::ofstream("language.txt") << c.text;
        DebugLog_Clear();
        ParseCommandLine("");
        EXPECT_EQ(gLanguage, c.want) << (c.text ? c.text : "(none)");
        auto lines = vxtest::ReadLines("debug.log");
        ASSERT_FALSE(lines.empty());
        // rfind with position 0 tests whether the line starts with this text.
        EXPECT_EQ(lines.front().rfind("PARSE LANGAUGE.TXT FOUND: ", 0) == 0, c.logged);
        EXPECT_EQ(lines.back(), std::string("GAME LANGUAGE TOKEN: ") + c.want);
    }
}

TEST(ParseCommandLineDeathTest, ThirtyTwoWordsAreFatal) {
    DebugLog_Clear();
    EXPECT_EXIT(ParseCommandLine(Words(32).c_str()), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(vxtest::ReadLines("debug.log").back(), "KORVEX ERROR: ZORN4: Too Many Command Line Args!");
}

TEST(FatalError, ThrowsWhileFuzzingAndTheEnterWaitReturns) {
    DebugLog_Clear();
    // With this flag set the error is thrown to the caller instead of ending the process, so the
    // test can go on and read the log.
    gFatalErrorThrows = 1;
    std::string caught;
    try {
        FatalError("ZORN4: Bad File");
    } catch (const FatalErrorThrown& e) {
        caught = e.message;
    }
    EXPECT_EQ(caught, "ZORN4: Bad File");
    // The quit flag is still 0, so it cannot be what ends the wait for Enter below.
    EXPECT_EQ(gQuitGame, 0);
    WaitForEnterKey();  // no display and no key: it would wait for ever
    gFatalErrorThrows = 0;
    EXPECT_EQ(vxtest::ReadLines("debug.log").back(), "KORVEX ERROR: ZORN4: Bad File");
}

namespace {

// The voluntary context switches of this thread: a sleep adds one, while being put aside by a
// busy machine does not.
long VoluntarySwitches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

}  // namespace

TEST(FramePacing, SmallSleepsAccumulate) {
    // Drops any time carried over from earlier calls, which could make one of the first two sleep.
    FramePacing_Reset();
    const long s0 = VoluntarySwitches();
    FramePacing_Sleep(500);
    FramePacing_Sleep(500);
    const long s1 = VoluntarySwitches();
    uint64_t t1 = plat::GetPerformanceCounter();
    // The carried time goes 500, 1000, 1500, and the sleep comes once it has passed 1000.
    FramePacing_Sleep(500);
    uint64_t t2 = plat::GetPerformanceCounter();
    const long s2 = VoluntarySwitches();
    // The first two calls return without sleeping; the third sleeps about a millisecond.
    EXPECT_EQ(s1, s0);
    EXPECT_GT(s2, s1);
    // Integer division drops fractions, so a result of 1 means that at least one full millisecond
    // went by.
    EXPECT_GE((t2 - t1) * 1000 / plat::GetPerformanceFrequency(), 1u);
}
