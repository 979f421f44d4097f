/*
 * Exercises waitable handles and file times: events, folder watches and modification stamps.
 * WaitForAny takes both kinds of handle and returns the index of a signalled one, -2 on time-out
 * and -1 for a list it refuses. A handle stays signalled until Event_Reset or DirChange_Rearm.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/sys/dir_watch.h"
#include "platform/sys/files.h"

namespace fs = std::filesystem;

TEST(DirWatch, EventsStaySignalledUntilReset) {
    const plat::WaitHandle a = plat::Event_Create();
    const plat::WaitHandle b = plat::Event_Create();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const plat::WaitHandle both[2] = {a, b};
    EXPECT_EQ(plat::WaitForAny(both, 2, 0), -2);  // nothing yet: time-out
    plat::Event_Set(b);
    // Signals aren't counted: a single reset below clears both sets.
    plat::Event_Set(b);
    EXPECT_EQ(plat::WaitForAny(both, 2, -1), 1);
    EXPECT_EQ(plat::WaitForAny(both, 2, -1), 1);  // manual reset: still signalled
    plat::Event_Set(a);
    // Both are signalled now, and the lowest index wins although b was set first.
    EXPECT_EQ(plat::WaitForAny(both, 2, -1), 0);  // the first signalled one
    plat::Event_Reset(a);
    plat::Event_Reset(b);
    EXPECT_EQ(plat::WaitForAny(both, 2, 0), -2);
    const plat::WaitHandle bad[2] = {a, -1};
    EXPECT_EQ(plat::WaitForAny(bad, 2, 0), -1);
    // `both` holds two handles, so the count must be refused before the list is read.
    EXPECT_EQ(plat::WaitForAny(both, plat::kWaitMaxHandles + 1, 0), -1);
    plat::Event_Close(a);
    plat::Event_Close(b);
}

TEST(DirWatch, FolderChangeSignalsUntilRearmed) {
    fs::create_directory("Watched");
    EXPECT_LT(plat::DirChange_Open("missing-folder"), 0);
    const plat::WaitHandle change = plat::DirChange_Open("watched");  // resolved in any case
    ASSERT_GE(change, 0);
    EXPECT_EQ(plat::WaitForAny(&change, 1, 0), -2);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // wait.
    std::ofstream("Watched/new.txt") << "x";
    EXPECT_EQ(plat::WaitForAny(&change, 1, 20000), 0);
    plat::DirChange_Rearm(change);
    EXPECT_EQ(plat::WaitForAny(&change, 1, 0), -2);
    fs::create_directory("Watched/sub");
    std::ofstream("Watched/sub/deep.txt") << "x";  // subfolders are not watched...
    plat::DirChange_Rearm(change);                 // (creating "sub" itself was a change)
    std::ofstream("Watched/sub/deep.txt") << "y";
    EXPECT_EQ(plat::WaitForAny(&change, 1, 0), -2);
    plat::DirChange_Close(change);
}

TEST(DirWatch, ModifiedTimeInSeconds) {
    std::ofstream("stamp.txt") << "x";
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(30);
    // Thirty hours back, so a reply of the current time would fail.
    fs::last_write_time("stamp.txt", when);
    int64_t seconds = 0;
    ASSERT_TRUE(plat::FileModifiedTime("STAMP.TXT", &seconds));
    const auto expected =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(when).time_since_epoch());
    EXPECT_EQ(seconds, expected.count());
    EXPECT_FALSE(plat::FileModifiedTime("absent.txt", &seconds));
    EXPECT_FALSE(plat::FileModifiedTime(nullptr, &seconds));
}
