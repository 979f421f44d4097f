// Lasting spells: what a touch gathers, who may be touched, the ticks and the end of an entry.
#include <gtest/gtest.h>

#include "characters/spell_table.h"
#include "creatures/lasting_spells.h"
#include "net/player_table_messages.h"
#include "tests/creatures/combat_fixture.h"

namespace {

// Drives the global lasting-spell list in a small combat world and checks what a touch adds, which
// touches are refused, when the gathered amount is dealt and how an entry ends. A touch finds or
// creates an entry and raises its pending amount; UpdateLastingSpells then advances the timers,
// deals the damage and drops finished entries. The list outlives a single case, so it is cleared
// before a test and between table rows. Time is counted in 20 ms frames, with the touch ahead of
// the update.
constexpr int kFoe = 9, kCaster = 10;
constexpr int kFrameMs = 20;

struct LastingSpells : vxtest::CombatWorld {
    void SetUp() override {
        CombatWorld::SetUp();
        InitSpells();
        ClearLastingSpells();
        gPvpMode = 0;
        // Amounts gathered by time scale with the frame length, so the 0.02f in the expectations
        // below is this 20 ms in seconds.
        SetFrame(kFrameMs);
    }
    static int Row(int spellId) { return Spell_GetIndex(spellId); }
    static void Touch(int spellId, int32_t casterTag, int row, float measure = 0, float scale = 1) {
        // A casterTag of 0 names no creature, and the entry then stores -1 as its caster.
        const float point[3] = {0, 0, 0};
        StartLastingSpell(Row(spellId), casterTag, OBJTAG_MONSTER + row, point, measure, scale);
    }
    // `frames` frames in which the visual touches the creature and the list is updated.
    static void TouchedFrames(int frames, int spellId, int32_t casterTag, int row) {
        for (int f = 0; f < frames; ++f) {
            Touch(spellId, casterTag, row);
            UpdateLastingSpells();
        }
    }
};

TEST_F(LastingSpells, EachTouchGathersByTheSpellsRule) {
    Creature(kFoe);
    struct Case {
        int spell;
        float measure, scale;
        float pending;
        int bits;
    } cases[] = {
        // clang-format off
        {1, 1000, 1, 4 * 0.02f, 0},         // by distance, inside the inner radius: all of it
        {1, 2073.6f, 1, 2 * 0.02f, 0},      // half way out: half
        {1, 2304, 1, 0, 0},                 // at the outer radius: nothing
        {1, 1000, 2, 2 * 0.02f, 0},         // the scale divides
        {20, 3, 2, 9, 192},                 // by ratio: rate x measure / scale, with the bits
        {20, 3, 0, 0, 0},                   // no scale, nothing at all
        {35, 0, 0, 28 * 0.02f, 0},          // by time
        {38, 0, 0, 4 * 0.02f, 192},         // by time, with bits
        {134, 0, 1, 0, 0},                  // by distance without radii gathers nothing
        {2, 1000, 1, 0, 0},                 // a spell without parameters
        {139, 1000, 1, 0, 0},               // above 138
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spell);
        // Entries are told apart by spell, so without this the next row would add a second entry
        // and index 0 would still hold the first spell.
        ClearLastingSpells();
        ASSERT_GE(Row(c.spell), 0);
        Touch(c.spell, 0, kFoe, c.measure, c.scale);
        ASSERT_EQ(gLastingSpellCount, 1) << "every touched spell gets its entry";
        const LastingSpell& e = gLastingSpells[0];
        EXPECT_NEAR(e.pending, c.pending, 1e-4f);
        EXPECT_EQ(e.bits, c.bits);
        EXPECT_EQ(e.caster, -1) << "a caster tag without a creature";
        // No update has run yet, so these are the starting values: half a second towards the first
        // tick, and no time since the touch.
        EXPECT_EQ(e.tickTimer, 500);
        EXPECT_EQ(e.lifeTimer, 0);
    }
    // Touches by the same caster and spell feed the same entry.
    ClearLastingSpells();
    Touch(35, 0, kFoe);
    Touch(35, 0, kFoe);
    ASSERT_EQ(gLastingSpellCount, 1);
    // Two touches of 28 x 0.02 = 0.56 add up to 1.12 in one entry.
    EXPECT_NEAR(gLastingSpells[0].pending, 2 * 28 * 0.02f, 1e-4f);
}

TEST_F(LastingSpells, TouchesThatDoNothing) {
    Creature(0);
    Creature(1);
    Creature(kFoe);
    Creature(kCaster);
    recs[kFoe % 16].data.creatureType = 3;  // immune to spell 19
    const float point[3] = {0, 0, 0};
    struct Case {
        const char* name;
        int spell;
        int32_t casterTag, targetTag;
        int pvp, controller;
        bool kept;
    } cases[] = {
        {"no target", 35, 0, 0, 0, 0, false},
        {"a target that is no creature", 35, 0, OBJTAG_ITEM + kFoe, 0, 0, false},
        {"a row not in use", 35, 0, OBJTAG_MONSTER + 20, 0, 0, false},
        {"the caster itself", 35, OBJTAG_MONSTER + kFoe, OBJTAG_MONSTER + kFoe, 0, 0, false},
        {"hero on hero without PvP", 35, OBJTAG_MONSTER + 0, OBJTAG_MONSTER + 1, 0, 0, false},
        {"hero on hero with PvP", 35, OBJTAG_MONSTER + 0, OBJTAG_MONSTER + 1, 1, 0, true},
        {"a hero's thrall on a hero", 35, OBJTAG_MONSTER + kCaster, OBJTAG_MONSTER + 1, 0, 3, false},
        {"a hero's thrall on a monster", 35, OBJTAG_MONSTER + kCaster, OBJTAG_MONSTER + kFoe, 0, 3, true},
        {"spell 19 on an immune kind", 19, 0, OBJTAG_MONSTER + kFoe, 0, 0, false},
        {"spell 19 on a hero", 19, 0, OBJTAG_MONSTER + 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLastingSpells();
        gPvpMode = c.pvp;
        // Status 11 is what makes the caster a hero's thrall: 3 in the thrall rows, 0 otherwise.
        // It is written for each row because the creatures stay in place through the whole table.
        Monster[kCaster].statuses[11].value = c.controller;
        StartLastingSpell(Row(c.spell), c.casterTag, c.targetTag, point, 0, 1);
        EXPECT_EQ(gLastingSpellCount, c.kept ? 1 : 0);
    }
}

TEST_F(LastingSpells, TheListHoldsTwoHundredAndFiftyFiveEntries) {
    // The changing first argument makes each key new, and the returned index shows that entries
    // are appended in order.
    for (int i = 0; i < kMaxLastingSpells; ++i) ASSERT_EQ(AddLastingSpell(i, kFoe, 3), i);
    EXPECT_EQ(AddLastingSpell(kMaxLastingSpells, kFoe, 3), -1) << "the 256th is refused";
    // The search for an existing entry has to come before the check for a full list, or running
    // spells could no longer be fed once the list is full.
    EXPECT_EQ(AddLastingSpell(7, kFoe, 3), 7) << "an existing entry is still found";
    EXPECT_EQ(gLastingSpellCount, kMaxLastingSpells);
}

TEST_F(LastingSpells, APendingAmountTicksOnceASecondAndEndsHalfASecondAfterTheLastTouch) {
    MonsterData& foe = Creature(kFoe, 0, 0, 500);
    // The tick timer starts at 500 and passes 1000 on the 26th update.
    TouchedFrames(25, 65, 0, kFoe);
    ASSERT_EQ(gLastingSpellCount, 1);
    EXPECT_EQ(foe.hitPoints, 500) << "no tick before the timer passes 1000";
    const float gathered = gLastingSpells[0].pending;
    EXPECT_NEAR(gathered, 25 * 36 * 0.02f, 1e-3f) << "36 a second";
    UpdateLastingSpells();
    // The tick rounds the pending amount to the nearest whole number and keeps the remainder,
    // which may be negative. Here about 18 was gathered, so n is 18 and the damage lies between 9
    // + 0 + 1 = 10 and 18 + 0 + 1 = 19.
    const int n = static_cast<int>(gathered + 0.5f);
    EXPECT_NEAR(gLastingSpells[0].pending, gathered - static_cast<float>(n), 1e-3f);
    EXPECT_EQ(gLastingSpells[0].dealt, static_cast<float>(n));
    EXPECT_EQ(gLastingSpells[0].tickTimer, 0);
    const int hurt = 500 - foe.hitPoints;
    EXPECT_GE(hurt, n / 2 + n % 2 + 1) << "(n / 2)d2 + (n mod 2) + 1";
    EXPECT_LE(hurt, 2 * (n / 2) + n % 2 + 1);

    // Untouched, the entry ticks once more 500 ms later and ends.
    Touch(65, 0, kFoe);
    const int before = foe.hitPoints;
    // Runs 26 updates. The entry must still exist before each of them: after 25 it has been
    // untouched for exactly 500 ms, and the 26th takes it past that.
    for (int ms = 0; ms <= 500; ms += kFrameMs) {
        ASSERT_EQ(gLastingSpellCount, 1) << ms;
        UpdateLastingSpells();
    }
    EXPECT_EQ(gLastingSpellCount, 0);
    EXPECT_LT(foe.hitPoints, before) << "the last tick";
}

TEST_F(LastingSpells, AnEntryWithoutPendingAmountTicksForNothingAndATargetGoneEndsIt) {
    MonsterData& foe = Creature(kFoe, 0, 0, 500);
    // Thirty updates carry the timer past 1000, so a tick has come due. The unchanged hit points
    // show that the flat + 1 of the damage formula is not dealt when nothing is pending.
    TouchedFrames(30, 2, 0, kFoe);  // a spell that gathers nothing
    ASSERT_EQ(gLastingSpellCount, 1);
    EXPECT_EQ(foe.hitPoints, 500);
    foe.inUse = 0;
    UpdateLastingSpells();
    EXPECT_EQ(gLastingSpellCount, 0) << "ends at once, without a tick";
}

TEST_F(LastingSpells, SpellsEightAndTenOnlyChoke) {
    for (int spell : {8, 10}) {
        SCOPED_TRACE(spell);
        ClearLastingSpells();
        MonsterData& foe = Creature(kFoe, 0, 0, 500);
        Touch(spell, 0, kFoe, 1, 1);
        EXPECT_EQ(gLastingSpells[0].bits, 128);
        EXPECT_EQ(gLastingSpells[0].pending, 0.0f);
        // The touch above does not advance the timer, so the tick falls on the last of these 26
        // frames. That frame's touch comes before its update, which is why the bits are empty
        // afterwards.
        TouchedFrames(26, spell, 0, kFoe);
        EXPECT_EQ(foe.hitPoints, 500) << "never damage";
        EXPECT_GT(foe.statuses[7].value, 0) << "the tick chokes";
        EXPECT_EQ(gLastingSpells[0].bits, 0) << "the tick used the bits";
    }
}

TEST_F(LastingSpells, DrainingSpellsHealTheirCaster) {
    struct Case {
        int spell;
        bool all;
    } cases[] = {{65, true}, {136, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spell);
        ClearLastingSpells();
        MonsterData& foe = Creature(kFoe, 0, 0, 500);
        MonsterData& caster = Creature(kCaster, 3000, 0, 500);
        // Starting low leaves room for the whole heal, so the gain can be compared with the
        // damage.
        caster.hitPoints = 10;
        TouchedFrames(26, c.spell, OBJTAG_MONSTER + kCaster, kFoe);
        const int drained = 500 - foe.hitPoints;
        ASSERT_GT(drained, 0);
        if (c.all) {
            EXPECT_EQ(caster.hitPoints, 10 + drained);
        } else {
            EXPECT_LT(caster.hitPoints, 10 + drained) << "a value below the damage";
        }
    }
}

TEST_F(LastingSpells, ARemovedCasterLeavesItsEntriesTickingWithoutIt) {
    MonsterData& foe = Creature(kFoe, 0, 0, 500);
    MonsterData& caster = Creature(kCaster, 3000, 0, 500);
    caster.hitPoints = 10;
    // Twenty frames bring the timer to 900 and gather 20 x 0.72 = 14.4, so no tick has happened
    // while the caster is still attached.
    TouchedFrames(20, 65, OBJTAG_MONSTER + kCaster, kFoe);
    RemoveLastingSpellsOf(kCaster);
    ASSERT_EQ(gLastingSpellCount, 1);
    EXPECT_EQ(gLastingSpells[0].caster, -1);
    // Six updates take the timer from 900 to 1020, just enough for one tick, while the entry is
    // only 120 ms past its last touch and does not end.
    for (int f = 0; f < 6; ++f) UpdateLastingSpells();
    EXPECT_LT(foe.hitPoints, 500) << "it still ticks";
    EXPECT_EQ(caster.hitPoints, 10) << "but heals nobody";
    // The same call treats the two roles differently: a removed caster is detached from the entry,
    // a removed target takes the entry with it.
    RemoveLastingSpellsOf(kFoe);
    EXPECT_EQ(gLastingSpellCount, 0) << "the target's entries go";
}

}  // namespace
