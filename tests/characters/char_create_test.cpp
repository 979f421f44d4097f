// Character creation's choices and the hero it makes, without drawing: the screen's state
// is driven through the same field codes its mouse fields carry.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "characters/char_create.h"
#include "characters/char_create_local.h"
#include "characters/item_def.h"
#include "characters/pc_traits.h"
#include "characters/roster.h"
#include "creatures/pc_body_textures.h"
#include "render/screen.h"
#include "shell/random.h"

namespace {

PCRecord& Working() { return gPendingHeroes[0]; }

void Click(int32_t code) { CharCreate_HandleField(code, true); }

// A finished hero as the roster keeps it.
PCRecord StoredHero(const char* name, int race, int sex, int heroClass, int slot) {
    PCRecord hero;
    PC_InitNewHero(&hero, name, race, sex, heroClass);
    hero.rosterSlot = slot;
    return hero;
}

class CharCreate : public ::testing::Test {
protected:
    void SetUp() override {
        MakeITEMS();
        gRandSeed = 12345;
    }
};

TEST(CharCreateChoices, RaceChoicesGiveTheirRaceAndSex) {
    const struct {
        int choice, race, sex;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 1, 1}, {4, 2, 0},  {5, 4, 0},
                 {6, 3, 0}, {7, 6, 0}, {8, 5, 0}, {9, 0, 0}, {-1, 0, 0}, {1000, 0, 0}};
    for (const auto& c : cases) {
        int sex = -5;
        EXPECT_EQ(CharCreate_RaceChoice(c.choice, &sex), c.race) << c.choice;
        EXPECT_EQ(sex, c.sex) << c.choice;
    }
}

TEST(CharCreateChoices, PoolIsTwoRollsAndSometimesAThird) {
    int withExtra = 0;
    for (uint32_t seed = 1; seed <= 2000; ++seed) {
        gRandSeed = seed;
        const int pool = CharCreate_RollPool();
        ASSERT_GE(pool, 6) << seed;
        ASSERT_LE(pool, 18) << seed;
        withExtra += pool > 12;
    }
    // One draw in twenty adds (1d4 + 2): some pools go past the two rolls' 12, most do not.
    EXPECT_GT(withExtra, 0);
    EXPECT_LT(withExtra, 200);
}

TEST_F(CharCreate, AttributeStepsKeepPoolAndIncrementsAtZeroOrMore) {
    CharCreate_Begin(0, 0);
    Click(CCFIELD_BUTTON + CCBUTTON_NEW);
    ASSERT_EQ(gCharCreate.step, CCSTEP_CREATE);
    gCharCreate.pool = 2;
    const int32_t plus = CCFIELD_ATTRIBUTE + CCFIELD_NEXT, minus = CCFIELD_ATTRIBUTE + CCFIELD_PREV;
    Click(minus + 3);  // nothing to take back
    EXPECT_EQ(gCharCreate.increments[3], 0);
    EXPECT_EQ(gCharCreate.pool, 2);
    for (int i = 0; i < 3; ++i) Click(plus + 3);  // the third finds the pool empty
    EXPECT_EQ(gCharCreate.increments[3], 2);
    EXPECT_EQ(gCharCreate.pool, 0);
    Click(minus + 3);
    Click(plus + 5);
    EXPECT_EQ(gCharCreate.increments[3], 1);
    EXPECT_EQ(gCharCreate.increments[5], 1);
    EXPECT_EQ(gCharCreate.pool, 0);
    Click(plus + 6);  // no attribute 6
    EXPECT_EQ(gCharCreate.pool, 0);
}

TEST_F(CharCreate, AppearanceRowsWrapByRaceAndSex) {
    // Each arrow steps the row's value around its count; count 0: the row is not offered.
    const struct {
        int choice, row, steps, count;
    } cases[] = {
        {0, 0, 3, 2},   // mirrored: two values
        {0, 1, -1, 3},  // skin: three values, backwards wraps
        {0, 2, 8, 7},   // a human man has seven hair styles
        {1, 2, 4, 3},   // a human woman three
        {2, 2, -1, 7},  // an elf man seven
        {4, 3, 5, 4},   // hair colour: four values
        {5, 2, 1, 0},   // rows 2 and 3 are not offered past race 2
        {6, 3, 2, 0},
    };
    for (const auto& c : cases) {
        CharCreate_Begin(0, 0);
        Click(CCFIELD_BUTTON + CCBUTTON_NEW);
        Click(CCFIELD_RACE + c.choice);
        const int start = *CharCreate_AppearanceByte(&Working(), c.row);
        const int32_t arrow = CCFIELD_APPEARANCE + (c.steps < 0 ? CCFIELD_PREV : CCFIELD_NEXT) + c.row;
        for (int i = 0; i < (c.steps < 0 ? -c.steps : c.steps); ++i) Click(arrow);
        const int expect = c.count == 0 ? start : ((start + c.steps) % c.count + c.count) % c.count;
        EXPECT_EQ(*CharCreate_AppearanceByte(&Working(), c.row), expect) << c.choice << " row " << c.row;
    }
}

TEST_F(CharCreate, ChangingRaceRebuildsTheRecordAndKeepsThePoints) {
    CharCreate_Begin(0, 0);
    Click(CCFIELD_BUTTON + CCBUTTON_NEW);
    Click(CCFIELD_CLASS + 3);
    gCharCreate.pool = 4;
    Click(CCFIELD_ATTRIBUTE + CCFIELD_NEXT + 0);
    CharCreate_ApplyTrait();
    const int trait = gCharCreate.trait;
    ASSERT_GE(trait, 0);
    ASSERT_TRUE(PCRec_TestTrait(&Working(), trait));

    Click(CCFIELD_RACE + 4);  // a dwarf
    PCRecord expected;
    PC_InitNewHero(&expected, "", 2, 0, 3);
    EXPECT_EQ(Working().race, 2);
    EXPECT_EQ(Working().classBytes[0], 3);
    EXPECT_EQ(Working().modelKind, expected.modelKind);
    for (int a = 0; a < 6; ++a) EXPECT_EQ(Working().attributes[a][0], expected.attributes[a][0]) << a;
    EXPECT_FALSE(PCRec_TestTrait(&Working(), trait));
    EXPECT_EQ(gCharCreate.increments[0], 1);
    EXPECT_EQ(gCharCreate.pool, 3);

    // The next frame sets the selected creation trait again, and only it.
    PC_SetTrait(&Working(), trait + 1);
    CharCreate_ApplyTrait();
    for (int t = 0; t < kCharCreateTraitBits; ++t) EXPECT_EQ(PCRec_TestTrait(&Working(), t) != 0, t == trait) << t;
}

TEST_F(CharCreate, MultiplayerModeFallsBackToTheSinglePlayerHero) {
    ASSERT_EQ(Roster_WriteHero(1, StoredHero("Solo", 1, 1, 2, 1), ROSTER_FREE), 0);
    CharCreate_Begin(2, 0);
    EXPECT_EQ(gCharCreate.mode, 1);
    EXPECT_STREQ(Working().name, "Solo");
    EXPECT_EQ(gCharCreate.showUseHero, 1);
    Click(CCFIELD_BUTTON + CCBUTTON_USE);
    EXPECT_EQ(CharCreate_TakeLeaveResult(), 1);
    EXPECT_EQ(CharCreate_TakeLeaveResult(), -2);

    // Without any roster hero the screen shows the default hero and offers no use button.
    std::remove(kRosterFileName);
    CharCreate_Begin(2, 0);
    EXPECT_EQ(gCharCreate.mode, 0);
    EXPECT_EQ(gCharCreate.showUseHero, 0);
    EXPECT_EQ(Working().race, 0);
    EXPECT_EQ(Working().classBytes[0], 1);
    Click(CCFIELD_BUTTON + CCBUTTON_USE);
    EXPECT_EQ(CharCreate_TakeLeaveResult(), -2);
    Click(CCFIELD_BUTTON + CCBUTTON_BACK);
    EXPECT_EQ(CharCreate_TakeLeaveResult(), -1);
}

TEST_F(CharCreate, NewHeroGoesToSlotZeroWithItsChoicesWhateverTheMode) {
    const PCRecord solo = StoredHero("Solo", 1, 1, 2, 1);
    ASSERT_EQ(Roster_WriteHero(1, solo, ROSTER_FREE), 0);
    CharCreate_Begin(1, 0);
    Click(CCFIELD_BUTTON + CCBUTTON_NEW);
    EXPECT_EQ(gCharCreate.mode, 0);
    Click(CCFIELD_RACE + 2);
    Click(CCFIELD_CLASS + 4);
    gCharCreate.pool = 5;
    Click(CCFIELD_ATTRIBUTE + CCFIELD_NEXT + 1);
    Click(CCFIELD_ATTRIBUTE + CCFIELD_NEXT + 1);
    CharCreate_ApplyTrait();
    const int16_t intellect = Working().attributes[1][0];
    Click(CCFIELD_BUTTON + CCBUTTON_NEXT);
    EXPECT_EQ(gCharCreate.step, CCSTEP_NAME);

    ASSERT_EQ(CharCreate_FinishHero("Bryn"), 0);
    EXPECT_EQ(gCharCreate.step, CCSTEP_SHOW);
    EXPECT_EQ(gCharCreate.pool, 0);
    PCRecord made;
    ASSERT_EQ(Roster_ReadHero(&made, 0), 0);
    EXPECT_STREQ(made.name, "Bryn");
    EXPECT_EQ(made.rosterSlot, 0);
    EXPECT_EQ(made.race, 1);
    EXPECT_EQ(made.classBytes[0], 4);
    EXPECT_EQ(made.attributes[1][0], intellect + 2);
    EXPECT_EQ(made.attributes[1][1], intellect + 2);
    EXPECT_EQ(made.attributePoints, 3);  // the points left in the pool
    EXPECT_GT(made.maxHitPoints, 0);
    EXPECT_EQ(made.hitPoints, made.maxHitPoints);
    ASSERT_GE(gCharCreate.trait, 0);
    EXPECT_TRUE(PCRec_TestTrait(&made, gCharCreate.trait));
    PCRecord kept;
    ASSERT_EQ(Roster_ReadHero(&kept, 1), 1);
    EXPECT_EQ(std::memcmp(&kept, &solo, sizeof kept), 0);
}

// A write that fails leaves the hero being made as it was: the retry adds the attribute points
// and gives the kit once, as one clean try does.
TEST_F(CharCreate, AHeroRetriedAfterAFailedWriteIsBuiltOnce) {
    // The same choices each time, from the same draws.
    auto choose = [] {
        gRandSeed = 777;
        CharCreate_Begin(0, 0);
        Click(CCFIELD_BUTTON + CCBUTTON_NEW);
        Click(CCFIELD_CLASS + 1);
        gCharCreate.pool = 4;
        Click(CCFIELD_ATTRIBUTE + CCFIELD_NEXT + 0);
        Click(CCFIELD_ATTRIBUTE + CCFIELD_NEXT + 0);
        CharCreate_ApplyTrait();
        Click(CCFIELD_BUTTON + CCBUTTON_NEXT);
        ASSERT_EQ(gCharCreate.step, CCSTEP_NAME);
    };
    choose();
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const uint32_t seed = gRandSeed;
        const rlimit tight{30000, RLIM_INFINITY};  // past the roster's header, short of the hero
        setrlimit(RLIMIT_FSIZE, &tight);
        const int failed = CharCreate_FinishHero("Bryn");
        const int step = gCharCreate.step;
        const rlimit open{RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &open);
        gRandSeed = seed;
        const int retried = CharCreate_FinishHero("Bryn");
        _exit(failed == -1 && step == CCSTEP_NAME && retried == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the first write fails, the retry is written";
    PCRecord retried;
    ASSERT_EQ(Roster_ReadHero(&retried, 0), 0);

    choose();
    ASSERT_EQ(CharCreate_FinishHero("Bryn"), 0);
    PCRecord clean;
    ASSERT_EQ(Roster_ReadHero(&clean, 0), 0);
    EXPECT_EQ(retried.attributes[0][0], clean.attributes[0][0]);
    EXPECT_EQ(retried.attributes[0][1], clean.attributes[0][1]);
    int retriedItems = 0, cleanItems = 0;
    for (int i = 0; i < kInventorySlots; ++i) {
        retriedItems += retried.inventory[i].itemId != 0;
        cleanItems += clean.inventory[i].itemId != 0;
    }
    EXPECT_EQ(retriedItems, cleanItems) << "one kit";
    EXPECT_EQ(std::memcmp(&retried, &clean, sizeof clean), 0);
}

TEST(CharCreateName, TypedCharactersEditTheName) {
    const struct {
        const char* before;
        int character;
        int maxLength;
        const char* after;
        bool ends;
    } cases[] = {
        {"Bry", 'n', 31, "Bryn", false},  {"Bryn", 8, 31, "Bry", false},     {"", 8, 31, "", false},
        {"Bryn", 12, 31, "", false},      {"Bryn", 13, 31, "Bryn", true},    {"Bryn", 27, 31, "Bryn", true},
        {"Bryn", 'x', 4, "Bryn", false},                                      // full
        {"Bryn", 9, 31, "Bryn", false},                                       // a control character is no letter
        {"Bryn", 127, 31, "Bryn", false}, {"Bryn", 0xE9, 31, "Bryn", false},  // no font: plain letters only
        {"Al", ' ', 31, "Al ", false},
    };
    for (const auto& c : cases) {
        char name[kCharCreateNameBytes + 1] = {};
        std::strcpy(name, c.before);
        EXPECT_EQ(CharCreate_TypeChar(name, c.character, 35, 240, c.maxLength), c.ends)
            << c.before << " " << c.character;
        EXPECT_STREQ(name, c.after) << c.before << " " << c.character;
    }
}

TEST_F(CharCreate, PreviewHairByModelKind) {
    int flags = -1;
    EXPECT_EQ(CharCreate_PreviewHair(75, 0, 0, 0, &flags), 312);
    EXPECT_EQ(flags, 10);
    for (int kind : {33, 76}) {
        EXPECT_EQ(CharCreate_PreviewHair(kind, 0, 1, 1, &flags), 0) << kind;
        EXPECT_EQ(flags, 0) << kind;
    }
    // A human man with a hair style wears the model of his hair item on the body's skeleton.
    const int item = GetPCHairItem(30, 0, 0, 1, 0);
    ASSERT_GT(item, 0);
    EXPECT_EQ(CharCreate_PreviewHair(30, 0, 1, 0, &flags), gItemData[item].modelId);
    EXPECT_EQ(flags, gItemData[item].modelId > 0 ? 0x20000 : 0);
    // Style 0 of a human man is no hair at all.
    EXPECT_EQ(CharCreate_PreviewHair(30, 0, 0, 0, &flags), 0);
    EXPECT_EQ(flags, 0);
}

}  // namespace

TEST(CharCreateLayout, WideScreenIsWiderThanTheFourThirdsArea) {
    const struct {
        int w, h, wide;
    } cases[] = {{1280, 1024, 0}, {1024, 768, 0}, {1600, 1200, 0}, {1920, 1080, 1}, {1280, 720, 1}, {1680, 1050, 1}};
    for (const auto& c : cases) {
        gScreenWidth = c.w;
        gScreenHeight = c.h;
        EXPECT_EQ(UI_IsWideScreen(), c.wide) << c.w << "x" << c.h;
    }
}
