#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/pc_stats.h"
#include "characters/roster.h"
#include "characters/spell_table.h"
#include "net/net_state.h"
#include "platform/sys/files.h"
#include "render/overlay.h"
#include "shell/byte_io.h"
#include "shell/entry.h"
#include "shell/game_loop.h"
#include "tests/render/card_fixture.h"
#include "tests/support/game_run.h"
#include "tools/kit/datakit.h"
#include "tools/kit/roster_files.h"
#include "tools/kit/text_files.h"

namespace {

namespace fs = std::filesystem;
using vxtest::LogLinesWith;

class Roster : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpells();
        gNumItems = MakeITEMS();
        Stats_InitTables();
        fs::remove(kRosterFileName);
        std::remove("debug.log");
    }
};

PCRecord Hero(const char* name, int race, int sex, int heroClass) {
    PCRecord hero;
    PC_InitNewHero(&hero, name, race, sex, heroClass);
    hero.maxHitPoints = hero.hitPoints = static_cast<int16_t>(PC_CalcMaxHealth(hero));
    PC_GiveFullKit(&hero);
    return hero;
}

std::vector<uint8_t> Bytes(const PCRecord& hero) {
    std::vector<uint8_t> bytes;
    PCRecord_ToBytes(hero, &bytes);
    return bytes;
}

std::vector<uint8_t> RosterBytes() {
    std::vector<unsigned char> bytes;
    plat::ReadWholeFile(kRosterFileName, &bytes);
    return bytes;
}

void WriteRoster(const std::vector<uint8_t>& bytes) {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", kRosterFileName, bytes, &error)) << error;
}

int32_t HeaderWord(const std::vector<uint8_t>& file, int index) {
    ByteReader r(file);
    r.seek(static_cast<size_t>(index) * 4);
    return r.i32();
}

// A hero written into a new roster lands at its slot's fixed place, the slots below it stay
// empty, and reading it back gives the same bytes.
TEST_F(Roster, SlotRoundTripsInANewFile) {
    for (int slot : {0, 1, 2}) {
        SCOPED_TRACE(slot);
        fs::remove(kRosterFileName);
        const PCRecord hero = Hero("Ilsa", 1, 1, 2);
        ASSERT_EQ(Roster_WriteHero(slot, hero, ROSTER_FREE), 0);

        const std::vector<uint8_t> file = RosterBytes();
        const size_t place = 120 + static_cast<size_t>(slot) * 47806;
        ASSERT_EQ(file.size(), place + 47806);
        for (int s = 0; s < kRosterSlots; ++s) {
            EXPECT_EQ(HeaderWord(file, s), s == slot ? static_cast<int32_t>(place) : 0) << s;
            EXPECT_EQ(HeaderWord(file, kRosterSlots + s), 0) << s;
        }
        EXPECT_EQ(std::vector<uint8_t>(file.begin() + static_cast<long>(place), file.end()), Bytes(hero));

        PCRecord back{};
        EXPECT_EQ(Roster_ReadHero(&back, slot), slot);
        EXPECT_EQ(Bytes(back), Bytes(hero));
        EXPECT_EQ(Roster_Count(), 1);
        for (int other = 0; other < 3; ++other)
            if (other != slot) {
                EXPECT_EQ(Roster_ReadHero(&back, other), -1) << other;
            }
    }
    EXPECT_EQ(Roster_SlotOffset(2), 95732);
}

TEST_F(Roster, AllFifteenSlotsRoundTrip) {
    std::vector<PCRecord> heroes;
    const char* names[kRosterSlots] = {"Ada",  "Bors", "Cael", "Dara", "Eska", "Fenn", "Gwyl", "Hale",
                                       "Iona", "Jory", "Kell", "Lyse", "Morn", "Nyra", "Oswin"};
    // Written out of order, each write keeping the others.
    for (int i = 0; i < kRosterSlots; ++i) heroes.push_back(Hero(names[i], i % 7, i % 2 && i % 7 < 2, 1 + i % 4));
    for (int slot : {14, 0, 7, 3, 1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13})
        ASSERT_EQ(Roster_WriteHero(slot, heroes[static_cast<size_t>(slot)], ROSTER_FREE), 0);

    EXPECT_EQ(RosterBytes().size(), 120u + 15u * 47806u);
    EXPECT_EQ(Roster_Count(), kRosterSlots);
    for (int i = 0; i < kRosterSlots; ++i) EXPECT_EQ(gRosterList[i], i);
    for (int slot = 0; slot < kRosterSlots; ++slot) {
        PCRecord back{};
        ASSERT_EQ(Roster_ReadHero(&back, slot), slot);
        EXPECT_EQ(Bytes(back), Bytes(heroes[static_cast<size_t>(slot)])) << slot;
    }
}

// Without a roster, reading one makes it with an empty header; the start-up check and the
// new game's status reset make none.
TEST_F(Roster, MissingFileIsCreatedOnlyByTheReaders) {
    Roster_StartupCheck();
    Roster_ClearStatuses();
    EXPECT_FALSE(fs::exists(kRosterFileName));
    PCRecord hero{};
    EXPECT_EQ(Roster_ReadHero(&hero, 0), -1);
    EXPECT_EQ(RosterBytes(), std::vector<uint8_t>(120, 0));
}

// A write takes the file as it is on disk at that moment and changes only its own slot.
TEST_F(Roster, WritingASlotKeepsEveryOtherSlotsBytesAsTheyAreNow) {
    Roster_Open();  // an open at start-up sees no roster yet
    Roster_Close();
    std::vector<uint8_t> other = Bytes(Hero("Kept", 2, 0, 3));
    other[47000] = 0x5A;  // bytes the game never writes still stay
    WriteRoster(
        kit::RosterFileBytes({{0, {Bytes(Hero("First", 0, 0, 1)), ROSTER_IN_GAME}}, {5, {other, ROSTER_FLAGGED}}}));
    const std::vector<uint8_t> before = RosterBytes();

    const PCRecord hero = Hero("Third", 4, 0, 4);
    ASSERT_EQ(Roster_WriteHero(3, hero, ROSTER_FREE), 0);
    const std::vector<uint8_t> after = RosterBytes();
    ASSERT_EQ(after.size(), before.size());
    const size_t place = static_cast<size_t>(Roster_SlotOffset(3));
    EXPECT_TRUE(std::equal(after.begin() + 120, after.begin() + static_cast<long>(place), before.begin() + 120));
    EXPECT_TRUE(std::equal(after.begin() + static_cast<long>(place + 47806), after.end(),
                           before.begin() + static_cast<long>(place + 47806)));
    EXPECT_EQ(HeaderWord(after, 0), 120);
    EXPECT_EQ(HeaderWord(after, 3), static_cast<int32_t>(place));
    EXPECT_EQ(HeaderWord(after, 5), Roster_SlotOffset(5));
    EXPECT_EQ(HeaderWord(after, 15 + 0), ROSTER_IN_GAME);
    EXPECT_EQ(HeaderWord(after, 15 + 5), ROSTER_FLAGGED);
    EXPECT_FALSE(fs::exists(std::string(kRosterFileName) + ".new"));
}

// A write that runs into the file-size limit halfway leaves the old roster whole and says so.
TEST_F(Roster, AWriteThatFailsHalfwayLeavesTheOldRoster) {
    WriteRoster(kit::RosterFileBytes(
        {{0, {Bytes(Hero("Old", 0, 0, 1)), ROSTER_FREE}}, {1, {Bytes(Hero("Older", 1, 0, 2)), ROSTER_FREE}}}));
    const std::vector<uint8_t> before = RosterBytes();

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{60000, 60000};  // past the header and the first record
        setrlimit(RLIMIT_FSIZE, &limit);
        const int result = Roster_WriteHero(2, Hero("New", 2, 0, 3), ROSTER_FREE);
        _exit(result == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write is reported";
    EXPECT_EQ(RosterBytes(), before);
    EXPECT_FALSE(fs::exists(std::string(kRosterFileName) + ".new"));
    EXPECT_EQ(LogLinesWith("ZORN4: Write Error On ROSTER.DAT"), 1);
    EXPECT_EQ(LogLinesWith("ROSTER: write ROSTER.DAT.new"), 1);
}

// A slot whose offset is not its own place, or whose record runs past the end of the file,
// reads as empty with one line; the intact slots still read.
TEST_F(Roster, DamagedSlotsReadAsEmptyWithTheirLine) {
    struct Case {
        const char* what;
        int32_t offset;  // stored for slot 1
        size_t cut;      // bytes cut off the end of the file
    };
    const Case cases[] = {
        {"offset of another slot", 120, 0},     {"offset one past its place", 120 + 47806 + 1, 0},
        {"negative offset", -47686, 0},         {"record runs past the end", 120 + 47806, 1},
        {"record missing", 120 + 47806, 47806},
    };
    const PCRecord keep = Hero("Kept", 0, 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove("debug.log");
        std::vector<uint8_t> file =
            kit::RosterFileBytes({{0, {Bytes(keep), ROSTER_FREE}}, {1, {Bytes(Hero("Lost", 1, 0, 2)), ROSTER_FREE}}});
        ByteWriter w;
        w.i32(c.offset);
        std::memcpy(file.data() + 4, w.data().data(), 4);
        file.resize(file.size() - c.cut);
        WriteRoster(file);

        EXPECT_EQ(Roster_Count(), 1);
        EXPECT_EQ(LogLinesWith("ROSTER: slot 1 damaged"), 1);
        PCRecord back{};
        EXPECT_EQ(Roster_ReadHero(&back, 1), -1);
        EXPECT_EQ(Roster_ReadHero(&back, 0), 0);
        EXPECT_EQ(Bytes(back), Bytes(keep));
        gPendingCount = 5;
        Roster_LoadHero(1);
        EXPECT_EQ(gPendingCount, 0);
    }
}

// A whole record that fails the hero checks never enters a game, and its slot is left as it was.
TEST_F(Roster, ARefusedRecordNeverEntersAGame) {
    PCRecord bad = Hero("Broken", 0, 0, 1);
    bad.inventory[0].itemId = 30000;
    WriteRoster(kit::RosterFileBytes({{0, {Bytes(bad), ROSTER_FREE}}}));
    const std::vector<uint8_t> before = RosterBytes();
    PCRecord back{};
    EXPECT_EQ(Roster_ReadHero(&back, 0), -1);
    gPendingCount = 0;
    Roster_LoadHero(0);
    EXPECT_EQ(gPendingCount, 0);
    EXPECT_EQ(RosterBytes(), before);
    EXPECT_EQ(LogLinesWith("KORVEX: Hero record refused (ROSTER.DAT slot 0): slot 0 holds item id 30000"), 2);
}

TEST_F(Roster, LoadingAHeroMakesItPendingAndTakesItsSlot) {
    PCRecord hero = Hero("Runa", 3, 0, 2);
    hero.banner = 4;
    hero.owner = 77;
    ASSERT_EQ(Roster_WriteHero(1, hero, ROSTER_FREE), 0);
    gNetState.localPlayerId = 1;
    gScreenPartyRow = 3;
    gPendingRows[0] = 6;
    Roster_LoadHero(1);
    ASSERT_EQ(gPendingCount, 1);
    EXPECT_STREQ(gPendingHeroes[0].name, "Runa");
    EXPECT_EQ(gPendingHeroes[0].banner, 0);
    EXPECT_EQ(gPendingHeroes[0].owner, 1);
    EXPECT_EQ(gPendingRows[0], 0);
    EXPECT_EQ(gPendingFlags[0], 1);
    EXPECT_EQ(gScreenPartyRow, 0);
    EXPECT_EQ(HeaderWord(RosterBytes(), 15 + 1), ROSTER_IN_GAME);

    EXPECT_EQ(Roster_ResetPick(), 0);
    EXPECT_EQ(gPendingCount, 0);
    EXPECT_EQ(gPendingFlags[0], 0);
}

// The start-up check frees the slots of a game that no longer runs: taken slots always,
// every slot when the world archive is gone.
TEST_F(Roster, StartupCheckFreesSlotsByTheArchive) {
    for (bool archive : {true, false}) {
        SCOPED_TRACE(archive);
        fs::remove("Z4ARCHIV.DAT");
        std::string error;
        if (archive) {
            ASSERT_TRUE(kit::WriteFileBytes(".", "Z4ARCHIV.DAT", {1, 2, 3}, &error)) << error;
        }
        WriteRoster(kit::RosterFileBytes({{0, {Bytes(Hero("A", 0, 0, 1)), ROSTER_IN_GAME}},
                                          {1, {Bytes(Hero("B", 0, 0, 1)), ROSTER_FLAGGED}},
                                          {2, {Bytes(Hero("C", 0, 0, 1)), ROSTER_FREE}}}));
        Roster_StartupCheck();
        const std::vector<uint8_t> file = RosterBytes();
        EXPECT_EQ(HeaderWord(file, 15 + 0), ROSTER_FREE);
        EXPECT_EQ(HeaderWord(file, 15 + 1), archive ? ROSTER_FLAGGED : ROSTER_FREE);
        EXPECT_EQ(HeaderWord(file, 15 + 2), ROSTER_FREE);

        Roster_ClearStatuses();
        EXPECT_EQ(HeaderWord(RosterBytes(), 15 + 1), ROSTER_FREE);
    }
}

TEST_F(Roster, CreationScreenMarksOfTheFirstThreeSlots) {
    ASSERT_EQ(Roster_WriteHero(0, Hero("Zero", 0, 0, 1), ROSTER_FREE), 0);
    ASSERT_EQ(Roster_WriteHero(2, Hero("Two", 0, 0, 1), ROSTER_FREE), 0);
    struct Case {
        int mode;
        int32_t marks[3];
    };
    for (const Case& c : {Case{0, {2, 0, 1}}, Case{1, {1, 0, 1}}, Case{2, {1, 0, 2}}}) {
        Roster_MarkSlots(c.mode);
        for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(gRosterSlotMarks[slot], c.marks[slot]) << c.mode << slot;
    }
    Roster_ClearSlotMarks();
    for (int32_t mark : gRosterSlotMarks) EXPECT_EQ(mark, 0);
}

uint16_t CanvasPixel(int x, int y) {
    return gCanvas->pixels[static_cast<size_t>(y) * static_cast<size_t>(gCanvas->pitch / 2) + static_cast<size_t>(x)];
}

// The roster screen shows each flagged hero as fallen, in flag order, and writes it back dead
// with every status 0; the other heroes' records stay as they were. (The screen is left at
// once: the close request is already set.)
TEST_F(Roster, RosterScreenBuriesTheFlaggedHeroes) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording, 640, 480));
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "HELLBACK.BMP",
                                    kit::Bmp24Bytes(400, 400, std::vector<uint32_t>(400 * 400, 0x2040C0)), &error));
    ASSERT_TRUE(kit::WriteRosterArt(".", &error)) << error;

    struct Case {
        const char* what;
        int32_t status[4];
        int fallen[2];  // slots drawn at index 0 and 1, -1 for none
    };
    const Case cases[] = {
        {"two flagged", {ROSTER_FREE, ROSTER_FLAGGED, ROSTER_IN_GAME, ROSTER_FLAGGED}, {1, 3}},
        {"none flagged", {ROSTER_IN_GAME, ROSTER_FREE, ROSTER_IN_GAME, ROSTER_FREE}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<int, kit::RosterSlot> slots;
        for (int slot = 0; slot < 4; ++slot) slots[slot] = {Bytes(Hero("Fallen", slot, 0, 1)), c.status[slot]};
        WriteRoster(kit::RosterFileBytes(slots));
        const std::vector<uint8_t> before = RosterBytes();
        std::memset(gCanvas->pixels, 0, static_cast<size_t>(gCanvas->pitch) * static_cast<size_t>(gCanvas->height));
        gPendingCount = 1;
        gQuitGame = 1;
        Roster_ShowFlagged();
        gQuitGame = 0;

        EXPECT_EQ(gGameState, GS_NEWGAME);
        EXPECT_EQ(gPendingCount, 0);
        const std::vector<uint8_t> after = RosterBytes();
        ASSERT_EQ(after.size(), before.size());
        for (int slot = 0; slot < kRosterSlots; ++slot) EXPECT_EQ(HeaderWord(after, 15 + slot), ROSTER_FREE) << slot;
        for (int slot = 0; slot < 4; ++slot) {
            PCRecord back{};
            ASSERT_EQ(Roster_ReadHero(&back, slot), slot);
            PCRecord want = Hero("Fallen", slot, 0, 1);
            if (c.status[slot] == ROSTER_FLAGGED) {
                want.lifeState = 3;
                want.hitPoints = 0;
            }
            EXPECT_EQ(Bytes(back), Bytes(want)) << slot;
        }
        // Index 0 stands at (115, 276), index 1 at (184, 276): the stone in its frame on the backdrop.
        const uint16_t sky = CanvasPixel(300, 100);
        EXPECT_NE(sky, 0);
        for (int index = 0; index < 2; ++index) {
            const int x = 115 + 69 * index, y = 276;
            const bool drawn = c.fallen[index] != -1;
            EXPECT_EQ(CanvasPixel(x + 30, y + 40) != sky, drawn) << index;
            EXPECT_EQ(CanvasPixel(x - 1, y + 20) != sky, drawn) << index;
        }
    }
}

using RosterDeathTest = Roster;

// A roster that is there but cannot be read ends the game; it is never replaced by an empty one.
TEST_F(RosterDeathTest, AnUnreadableRosterIsNeverReplaced) {
    GTEST_FLAG_SET(death_test_style, "fast");
    fs::create_directory(kRosterFileName);
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", std::string(kRosterFileName) + "/inside", {1}, &error));
    EXPECT_EXIT(
        Roster_Open(), [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }, "");
    EXPECT_EQ(LogLinesWith("KORVEX ERROR: ZORN4: Can't Open ROSTER.DAT"), 1);
    EXPECT_TRUE(fs::is_directory(kRosterFileName));
    EXPECT_TRUE(fs::exists(std::string(kRosterFileName) + "/inside"));
}

}  // namespace
