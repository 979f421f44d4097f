// The sound table "MONSOUND.DAT".
#include <gtest/gtest.h>

#include "shell/sfx_cache.h"
#include "shell/sound_table.h"
#include "tests/support/game_run.h"
#include "tools/kit/datakit.h"
#include "tools/kit/sound_files.h"

namespace {
void WriteTable(const std::string& text) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller goes on
    // with whatever table is on disk.
    std::string error;
    ASSERT_TRUE(kit::WriteFileText(".", "MONSOUND.DAT", text, &error)) << error;
}
// Whole lines are compared, so an expected text must match to the last character, including a
// trailing blank.
bool Logged(const std::string& line) {
    for (const std::string& l : vxtest::ReadLines("debug.log"))
        if (l == line) return true;
    return false;
}
}  // namespace

TEST(SoundTable, LoadsTheDemoTable) {
    std::string error;
    ASSERT_TRUE(kit::WriteDemoSounds(".", &error)) << error;
    // The cache must be ready first, because loading the table registers its resident rows there.
    SFXCache_Init();
    LoadSOUNDS();
    EXPECT_EQ(gMonSound.count, kit::DemoMonSoundCount());
    int named = 0;
    for (const kit::MonSoundRow& row : kit::DemoMonSoundRows()) {
        SCOPED_TRACE(row.row);
        // This has to stop the test on a null name, since the next line compares it with a
        // std::string, which must not be given a null pointer.
        ASSERT_NE(gMonSound.name[row.row], nullptr);
        EXPECT_EQ(gMonSound.name[row.row], row.file);
        EXPECT_EQ(gMonSound.rate[row.row], row.rate);
        if (row.resident) {
            // The handle is an index into gSfxEntries, so it is checked before use. The table
            // keeps the bare file name while the cache entry carries the "sounds/" prefix.
            ASSERT_GE(gMonSound.handle[row.row], 0);
            EXPECT_EQ(std::string(gSfxEntries[gMonSound.handle[row.row]].name), "sounds/" + row.file);
            EXPECT_EQ(gSfxEntries[gMonSound.handle[row.row]].rate, row.rate);
            ++named;
        } else {
            EXPECT_EQ(gMonSound.handle[row.row], -1);
        }
    }
    int entries = 0;
    // Counting the named entries shows that each resident row took one entry of its own and the
    // other rows took none.
    for (const SfxEntry& e : gSfxEntries) entries += e.name != nullptr;
    EXPECT_EQ(entries, named);
}

TEST(SoundTable, ResidentRowsAtStartAndOthersOnDemand) {
    // After the count, a row is an index, a quoted name, an optional rate and an optional R. The
    // rows mix good forms (tab, CR LF, lower-case r) with ones to skip: negative indexes,
    // comments, a non-number, an index past the count and an unclosed quote.
    WriteTable("* three rows\n"
               "   3\n"
               "0, \"first.wav\", 22050, R\n"
               "2,\t\"third.wav\"\r\n"
               "-1, \"ignored.wav\", 22050, R\n"
               "- 1, \"ignored too.wav\"\n"
               "  -* a comment after a dash\n"
               "x, \"bad.wav\"\n"
               "1 \"no comma.wav\", 11025, r\n"
               "5, \"past the count.wav\", 22050, R\n"
               "1, \"missing close.wav, 22050\n");
    SFXCache_Init();
    LoadSOUNDS();
    EXPECT_EQ(gMonSound.count, 3);
    EXPECT_STREQ(gMonSound.name[0], "first.wav");
    EXPECT_GE(gMonSound.handle[0], 0);
    EXPECT_STREQ(gMonSound.name[2], "third.wav");
    // Without the R the row is only described; it gets no cache entry until it is asked for.
    EXPECT_EQ(gMonSound.handle[2], -1);
    EXPECT_EQ(gMonSound.rate[2], 22050);  // no rate given: the base rate
    // Row 1: the missing comma is reported and the row still read.
    ASSERT_NE(gMonSound.name[1], nullptr);
    EXPECT_STREQ(gMonSound.name[1], "no comma.wav");
    EXPECT_EQ(gMonSound.rate[1], 11025);
    EXPECT_EQ(gMonSound.resident[1], 1);
    // Index 5 is outside a table of 3 rows, so the row is dropped.
    EXPECT_EQ(gMonSound.name[5], nullptr);
    EXPECT_TRUE(Logged("Invalid Char :x, \"bad.wav\" :"));
    EXPECT_TRUE(Logged("MSND - Invalid Char: \"no comma.wav\", 11025, r "));
    // The unclosed row also names index 1, yet the earlier "no comma.wav" stays in place: a row
    // that fails to parse does not overwrite a good one.
    EXPECT_TRUE(Logged("MSND - Missing Delim: 1, \"missing close.wav, 22050 "));

    SFX_LoadIndex(2);
    ASSERT_GE(gMonSound.handle[2], 0);
    EXPECT_STREQ(gSfxEntries[gMonSound.handle[2]].name, "sounds/third.wav");
    // Kept aside because freeing resets the table's handle to -1, and the cache entry it pointed
    // to is checked after that.
    const int handle = gMonSound.handle[2];
    SFX_LoadIndex(2);  // already registered
    EXPECT_EQ(gMonSound.handle[2], handle);
    // Indexes outside the table must simply return; there is no result to compare.
    SFX_LoadIndex(7);  // outside the table
    SFX_LoadIndex(-3);

    // Frees the row loaded on demand and keeps resident row 0, which only SFX_FreeAll removes.
    SFX_FreeNonResident();
    EXPECT_EQ(gMonSound.handle[2], -1);
    EXPECT_EQ(gSfxEntries[handle].name, nullptr);
    EXPECT_GE(gMonSound.handle[0], 0);
    SFX_FreeAll();
    EXPECT_EQ(gMonSound.count, 0);
    EXPECT_EQ(gMonSound.name[0], nullptr);
    EXPECT_EQ(gMonSound.handle[0], -1);
}

TEST(SoundTable, FatalFiles) {
    SFXCache_Init();
    // No table has been written yet, so this case relies on a directory without one. The exit
    // happens in a child process; the test itself goes on and reads the message from the log file.
    EXPECT_EXIT(LoadSOUNDS(), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(vxtest::ReadLines("debug.log").back(), "KORVEX ERROR: ZORN4: MONSOUND.DAT FILE NOT FOUND!");
    WriteTable("1025\n");
    EXPECT_EXIT(LoadSOUNDS(), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(vxtest::ReadLines("debug.log").back(), "KORVEX ERROR: MAXIMUM_MSOUNDS EXCEEDED");
    // A full cache cannot take a resident row.
    WriteTable("1\n0, \"a.wav\", 22050, R\n");
    // The cache is filled before the exit check, so the child process starts with no free entry.
    // The -1 in the logged message is the answer of a registration that found no room.
    for (int i = 0; i < kSfxEntries; ++i) SFXCache_Register("x.wav", 22050);
    EXPECT_EXIT(LoadSOUNDS(), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(vxtest::ReadLines("debug.log").back(), "KORVEX ERROR: ZORN4: Unable To Load SFX: sounds/a.wav (-1)");
}
