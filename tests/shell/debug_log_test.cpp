/*
 * Covers the debug log's line handling and the two checked allocators, including the fatal path
 * that reports through that log. Results are read back from debug.log, so a test clears the file
 * before it counts lines. The allocators share the running total gAllocTally, which Z4ClearAlloc
 * resets.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "shell/debug_log.h"
#include "shell/entry.h"
#include "tests/support/game_run.h"

TEST(DebugLog, ClearThenAppendWholeLines) {
    DebugLog("old line");
    DebugLog_Clear();
    EXPECT_TRUE(vxtest::ReadLines("debug.log").empty());
    // 1023 characters and the terminator fill a 1024-byte buffer exactly; the next call's 1031
    // characters are cut to the same 1023.
    std::string exact(1023, 'x');
    DebugLog("%s", exact.c_str());
    DebugLog("%s", (exact + "overflow").c_str());  // cut, never written past the buffer
    DebugLog("n=%d", 7);
    auto lines = vxtest::ReadLines("debug.log");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], exact);
    EXPECT_EQ(lines[1], exact);
    EXPECT_EQ(lines[2], "n=7");
}

TEST(Allocators, ZeroSizesReturnNullAndKeepTheTally) {
    Z4ClearAlloc();
    EXPECT_EQ(Z4Malloc(0), nullptr);
    EXPECT_EQ(Z4Calloc(0, 16), nullptr);
    EXPECT_EQ(Z4Calloc(16, 0), nullptr);
    EXPECT_EQ(gAllocTally, 0);
    void* p = Z4Calloc(4, 8);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(static_cast<unsigned char*>(p)[i], 0);
    free(p);
    free(Z4Malloc(10));
    // 4 * 8 + 10 = 42: the tally counts bytes requested, and free does not lower it.
    EXPECT_EQ(gAllocTally, 42);

    // A long session allocates more than the tally holds: it stays at its largest value.
    gAllocTally = INT32_MAX - 10;
    free(Z4Malloc(100));
    EXPECT_EQ(gAllocTally, INT32_MAX);
    free(Z4Calloc(1000, 1000));
    EXPECT_EQ(gAllocTally, INT32_MAX);
}

TEST(AllocatorsDeathTest, FailedAllocationIsFatalWithTheSize) {
    DebugLog_Clear();
    EXPECT_EXIT(
        {
            Z4Alloc_FailNextForTest();
            Z4Malloc(100);
        },
        ::testing::ExitedWithCode(1), "");
    auto lines = vxtest::ReadLines("debug.log");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "KORVEX ERROR: ZORN4: MALLOC ERROR (Size=100 Bytes)");

    EXPECT_EXIT(
        {
            Z4Alloc_FailNextForTest();
            Z4Calloc(10, 30);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(vxtest::ReadLines("debug.log").back(), "KORVEX ERROR: ZORN4: CALLOC ERROR (Size=300 Bytes)");
}
