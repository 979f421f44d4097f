/*
 * Checks how monster records and their sounds are loaded and cached, which bad files or numbers
 * end the program, and several helpers that work on the creature and party tables. The loading
 * tests write small data files into the current folder, fetch records through LoadMonRec and empty
 * the cache at the end, so that the next test reads its own files. Fatal errors run in a child
 * process, and their message is read back from the log file. The remaining tests set up rows of
 * the global tables directly, and those rows outlive the test that filled them.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "creatures/creature_names.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "characters/party_roster.h"
#include "shell/frame_clock.h"
#include "objects/gobj.h"
#include "render/model_manager.h"
#include "render/string_files.h"
#include "shell/frame_clock.h"
#include "shell/sfx_cache.h"
#include "shell/sound_table.h"
#include "tools/kit/datakit.h"
#include "tools/kit/monster_files.h"
#include "tools/kit/sound_files.h"
#include "tools/kit/text_files.h"

namespace {

// Returns void because ASSERT_TRUE needs that. A failed write marks the test as failed but leaves
// only this helper, not the test that called it.
void WriteDemoFiles() {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4MONS.DAT", kit::MonsterFileBytes(kit::DemoMonsters()), &error)) << error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4MONSND.DAT", kit::MonsterSoundFileBytes(kit::DemoMonsterSounds()), &error))
        << error;
    ASSERT_TRUE(kit::WriteFileText(".", "MONSOUND.DAT",
                                   kit::MonSoundFileText(kit::DemoMonSoundCount(), kit::DemoMonSoundRows()), &error))
        << error;
    SFXCache_Init();
    LoadSOUNDS();
}

// Cache entries that carry a name.
int NamedEntries() {
    int n = 0;
    for (const SfxEntry& e : gSfxEntries) n += e.name != nullptr;
    return n;
}

TEST(MonsterRecords, LoadFromTheDemoFilesIntoTheCache) {
    WriteDemoFiles();
    // Counted before the first record is loaded, so the later checks measure only what the rat
    // adds to the cache.
    const int residentEntries = NamedEntries();
    MonRec* rat = LoadMonRec(1);
    ASSERT_NE(rat, nullptr);
    EXPECT_STREQ(rat->data.name, "Cave Rat");
    EXPECT_EQ(rat->data.equipment[0].itemId, 107);
    EXPECT_EQ(rat->data.meleeFighter, 1);
    EXPECT_EQ(rat->sound->cues[2].count, 2);
    EXPECT_EQ(rat->sound->cues[2].soundIds[1], 103);
    // The rat's four cue sounds are registered in the sound cache.
    for (int row : {101, 102, 103, 104}) EXPECT_GE(gMonSound.handle[row], 0) << row;
    EXPECT_EQ(gMonSound.handle[110], -1);
    EXPECT_EQ(NamedEntries(), residentEntries + 4);
    EXPECT_EQ(LoadMonRec(1), rat);  // cached: same record, no second read
    EXPECT_EQ(NamedEntries(), residentEntries + 4);
    EXPECT_EQ(FindMonRec(1), rat);
    // Looking up a record does not load it: number 2 is in the file but stays unknown until
    // LoadMonRec asks for it.
    EXPECT_EQ(FindMonRec(2), nullptr);

    MonRec* archer = LoadMonRec(2);
    EXPECT_EQ(archer->data.equipment[0].itemId, 85);
    EXPECT_EQ(archer->data.equipment[2].chance, 50);
    EXPECT_EQ(archer->data.blockChance, 15);
    MonRec* shaman = LoadMonRec(3);
    EXPECT_EQ(shaman->data.spells[1], 39);
    EXPECT_EQ(shaman->data.spellChance, 40);
    EXPECT_EQ(shaman->data.actionDelay, 1500);
    MonRec* bat = LoadMonRec(4);
    EXPECT_EQ(bat->data.recordFlags, 0x60100u);
    EXPECT_EQ(bat->data.soundRecord, 0);
    for (uint8_t b : std::string(reinterpret_cast<const char*>(bat->sound), sizeof(MonSndRec))) EXPECT_EQ(b, 0);
    // A number past the end of the file reads as zeros.
    MonRec* far = LoadMonRec(300);
    EXPECT_EQ(far->data.level, 0);
    // The five are 1, 2, 3, 4 and 300. The repeated load of 1 and the failed lookup of 2 took no
    // place, while the number past the end of the file did.
    EXPECT_EQ(gMonRecCount, 5);

    Monster[20].rec = shaman;
    EXPECT_EQ(GetMonsterLevel(20), 5);
    Monster[21].rec = nullptr;
    EXPECT_EQ(GetMonsterLevel(21), 0);
    EXPECT_EQ(GetMonsterLevel(-1), 0);
    MonRec_FreeAll();
    EXPECT_EQ(gMonRecCount, 0);
}

TEST(MonsterRecords, MonsterNamesReplaceTheStoredName) {
    auto monsters = kit::DemoMonsters();
    // The entry is a copy of the rat, whose stored name is "Cave Rat", so the letters read back
    // below can only have come from the name table.
    monsters[385] = monsters[1];
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4MONS.DAT", kit::MonsterFileBytes(monsters), &error));
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4MONSND.DAT", kit::MonsterSoundFileBytes(kit::DemoMonsterSounds()), &error));
    gMonsterNameTable[0] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // monster number 385
    // Names from the table are cut to 21 characters: of the 26 letters, A to U remain.
    EXPECT_STREQ(LoadMonRec(385)->data.name, "ABCDEFGHIJKLMNOPQRSTU");
    MonRec_FreeAll();
}

using MonsterRecordsDeathTest = ::testing::Test;

// Each read overwrites the one before, so the last line is what remains, with its newline. A log
// that cannot be opened gives an empty string.
std::string LastLogLine() {
    FILE* f = std::fopen("debug.log", "r");
    std::string last;
    if (!f) return last;
    char line[1100];
    while (std::fgets(line, sizeof line, f)) last = line;
    std::fclose(f);
    return last;
}

// Runs `body` in a death test and checks its fatal line in "debug.log".
void ExpectFatal(void (*body)(), const char* line) {
    // Removes what an earlier case logged, so the line checked afterwards must come from this run.
    std::remove("debug.log");
    // The body runs in a child process, so the test goes on after the fatal error and its own
    // record cache is untouched. The child must exit by itself with a nonzero code; death by a
    // signal does not count.
    EXPECT_EXIT(
        body(), [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }, "");
    EXPECT_EQ(LastLogLine(), std::string(line) + "\n");
}

TEST_F(MonsterRecordsDeathTest, DamagedOrMissingFilesAreFatal) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child keeps this scratch folder
    ExpectFatal([] { LoadMonRec(1); }, "KORVEX ERROR: ZORN4: Open Error On Z4MONS.DAT");

    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4MONS.DAT", kit::MonsterFileBytes(kit::DemoMonsters()), &error));
    ExpectFatal([] { LoadMonRec(1); }, "KORVEX ERROR: ZORN4: Error! Can't Open Z4MONSND.DAT");
    // The sound file is still missing here, yet the message is about the number, so the number is
    // checked before that file is opened.
    ExpectFatal([] { LoadMonRec(-2); }, "KORVEX ERROR: ZORN4: Bad Monster Number -2");

    // A sound id outside the sound table.
    auto sounds = kit::DemoMonsterSounds();
    sounds[1].cues[0].soundIds[0] = 1024;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4MONSND.DAT", kit::MonsterSoundFileBytes(sounds), &error));
    ExpectFatal([] { LoadMonRec(1); }, "KORVEX ERROR: ZORN4: Z4MONSND.DAT Record 1 Bad Sound Id 1024");

    // A record naming a sound record past the end of the sound file reads zeros for it.
    sounds = kit::DemoMonsterSounds();
    sounds.erase(2);
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4MONSND.DAT", kit::MonsterSoundFileBytes(sounds), &error));
    // This load should succeed, so it runs in the test process itself. The earlier attempts ran in
    // children and left nothing in this cache.
    const MonRec* rec = LoadMonRec(2);
    ASSERT_NE(rec, nullptr);
    for (const MonSoundCue& cue : rec->sound->cues)
        for (int16_t id : cue.soundIds) EXPECT_EQ(id, 0);
    MonRec_FreeAll();
}

TEST_F(MonsterRecordsDeathTest, TheCacheHoldsAtMost255Records) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child keeps this scratch folder
    WriteDemoFiles();
    // The numbers 1000 to 1254 are all different, so each takes a place of its own and the cache
    // is exactly full.
    for (int n = 0; n < 255; ++n) LoadMonRec(1000 + n);
    EXPECT_EQ(gMonRecCount, 255);
    // The child is forked from this process and inherits the full cache, so the new number 5000
    // would need a 256th place.
    ExpectFatal([] { LoadMonRec(5000); }, "KORVEX ERROR: ZORN4: ERROR - MAX_MONRECS EXCEEDED!");
    MonRec_FreeAll();
}

TEST(CreatureTable, RowTestsAndAlerts) {
    MonsterData& m = Monster[9];
    m.bodyState = BODY_NORMAL;
    m.bodyTimer = -5;
    EXPECT_FALSE(CanMonsterMove(9));
    m.bodyTimer = 0;
    EXPECT_TRUE(CanMonsterMove(9));
    m.bodyState = BODY_RESTING;
    m.actionTimer = 300;
    EXPECT_TRUE(CanMonsterAct(9));
    m.actionState = ACTION_ATTACKING;
    EXPECT_FALSE(CanMonsterAct(9));
    m.bodyState = -1;
    m.actionTimer = 0;
    EXPECT_FALSE(CanMonsterAct(9));

    ClearMonsterAlerts();
    // Rows 10, 11 and 12 take turns with radii rising from 100. Row 10 comes up at i = 0, 3, ...
    // 30, which is 11 times, so removing it leaves 31 - 11 = 20 alerts.
    for (int i = 0; i < 31; ++i) AddMonsterAlert(10 + i % 3, 100.0f + i);
    EXPECT_EQ(gMonsterAlertCount, 31);
    // The list is full at 31, and a further alert is dropped without disturbing the count.
    AddMonsterAlert(99, 1.0f);
    EXPECT_EQ(gMonsterAlertCount, 31);
    RemoveMonsterAlerts(10);
    EXPECT_EQ(gMonsterAlertCount, 20);
    // The survivors close up in their old order: the entry from i = 1, row 11 with radius 101,
    // moves to the front.
    EXPECT_EQ(gMonsterAlertRow[0], 11);
    EXPECT_EQ(gMonsterAlertRow[1], 12);
    EXPECT_FLOAT_EQ(gMonsterAlertRadius[0], 101.0f);

    m.actionDelay = 1000;
    m.extraDelay = 250;
    // The delay is 1000 + 250 plus a random part below 500. The extra delay is used up by the call
    // and applies once.
    int recovery = GetActionRecovery(9);
    EXPECT_GE(recovery, 1250);
    EXPECT_LT(recovery, 1750);
    EXPECT_EQ(m.extraDelay, 0);
    m.actionDelay = 0;
    // Without an action delay the result is exactly 500.
    EXPECT_EQ(GetActionRecovery(9), 500);
}

}  // namespace

TEST(CreatureTable, TintFadesReachTheModelInstance) {
    ZEMModel model{};
    GOBJ body{};
    body.model = &model;
    MonsterData& m = Monster[9];
    m.inUse = 1;
    m.obj = &body;
    gFrameMs = 100;
    struct Case {
        int8_t direction;
        uint8_t level, limit;
        int16_t afterSet, afterTwoFrames;
    };
    // Steps are cut down to whole numbers, not rounded: 100 / 15.625 = 6.4 gives 6, and 12.8 gives
    // 12, so the falling fade reaches 255 - 12 = 243.
    const Case cases[] = {
        {1, 0, 255, 0, 6},       // 100 ms are 6 steps of 15.625 ms
        {1, 0, 3, 0, 3},         // held at the limit
        {-1, 255, 0, 255, 243},  // 100 ms x 0.128 = 12 steps down
    };
    for (const Case& c : cases) {
        SetMonsterTint(9, c.direction, c.level, c.limit, 0);
        EXPECT_EQ(model.fadeA, c.afterSet);
        UpdateMonsterTint(9);  // the first frame only clears the start
        UpdateMonsterTint(9);
        EXPECT_EQ(model.fadeA, c.afterTwoFrames);
        EXPECT_EQ(m.tintLevel, c.afterTwoFrames);
    }
    // The body and its model are locals of this test, so the row must let go of them before they
    // disappear.
    m.obj = nullptr;
    m.inUse = 0;
}

TEST(CreatureTable, ACreatureWithoutANameIsCalledByGameText3000) {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4STRING.DAT", kit::StringFileBytes(kit::DemoSystemStrings()), &error));
    LoadSTRINGS();
    // The rows -1 and MAX_MONSTER lie just outside the table on either side, and both get the
    // general name.
    EXPECT_STREQ(GetMonsterName(-1), "Creature");
    EXPECT_STREQ(GetMonsterName(MAX_MONSTER), "Creature");
    SysString_Free();
}

TEST(MonsterRecords, HeroesOfOnePlayerShareABannerAndOthersTakeTheLowestFree) {
    struct Member {
        int row;
        int32_t owner;
        int8_t banner;  // expected
        int32_t holder;
    };
    // Rows 0 and 2 belong to player 7, row 1 to player 9, row 4 to player 11; row 3 of
    // player 9 is not in use and so shares nothing.
    const Member members[] = {{0, 7, 0, 0}, {1, 9, 1, 1}, {2, 7, 0, 0}, {4, 11, 2, 4}};
    gPartyCount = 5;
    const int32_t list[] = {0, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i) gPartyList[i] = list[i];
    // Row 3 has the same owner as row 1 and already carries banner 1. If unused rows counted, row
    // 1 would name row 3 as its holder instead of itself.
    gPCData[3].owner = 9;
    gPCData[3].banner = 1;
    for (const Member& m : members) {
        // Owner and in-use mark are set just before each call, so the heroes join one after
        // another: row 0 takes banner 0, row 1 the next free one, row 2 shares with row 0, and row
        // 4 gets banner 2.
        gPCData[m.row].owner = m.owner;
        Monster[m.row].inUse = 1;
        AssignPCBanner(m.row);
        EXPECT_EQ(gPCData[m.row].banner, m.banner) << m.row;
        EXPECT_EQ(gBannerHolder[m.row], m.holder) << m.row;
    }
    // This table is indexed by banner and gives the row that holds it, with -1 for a free one. Row
    // 2 does not appear because it only shares banner 0.
    EXPECT_EQ(gBannerOwner[0], 0);
    EXPECT_EQ(gBannerOwner[1], 1);
    EXPECT_EQ(gBannerOwner[2], 4);
    EXPECT_EQ(gBannerOwner[3], -1);
}
