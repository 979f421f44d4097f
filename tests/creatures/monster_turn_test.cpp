// The monster turn decision: which of melee, cast, theft, block or closing in a monster
// chooses, the summon limit, and the fallback maneuver.
#include <string>

#include "characters/party_roster.h"
#include "characters/spell_table.h"
#include "creatures/creature_turning.h"
#include "creatures/creature_upkeep.h"
#include "creatures/monster_turn.h"
#include "shell/control_pc.h"
#include "tests/creatures/combat_fixture.h"

namespace {

// Row 9 is also the index of its own record, since 9 % 16 is 9: recs[kMe] and recs[kMe % 16] below
// are the same record. Row 0 is a party row, so the foe is a hero.
constexpr int kMe = 9, kFoe = 0;

// Wait stands for a turn with none of the other four outcomes, closing in included; the tests tell
// that case apart by MONF_MUST_FACE.
enum class Pick { Wait, Melee, Cast, Steal, Block };

const char* Name(Pick p) {
    switch (p) {
        case Pick::Wait:
            return "wait";
        case Pick::Melee:
            return "melee";
        case Pick::Cast:
            return "cast";
        case Pick::Steal:
            return "steal";
        case Pick::Block:
            return "block";
    }
    return "?";
}

struct MonsterTurn : vxtest::CombatWorld {
    void SetUp() override {
        CombatWorld::SetUp();
        gControlPC = 7;  // the music stays out of these turns
        gPartyCount = 0;
        InitSpells();
    }

    // The decider free to act, with school pools that pay for any spell.
    static MonsterData& Ready(MonsterData& m) {
        m.bodyState = BODY_NORMAL;
        m.actionState = ACTION_FREE;
        m.actionSubState = 0;
        m.bodyTimer = m.actionTimer = 0;
        for (int16_t& pool : m.schoolPools) pool = 100;
        m.schoolPools[5] = 0;  // no special-spell cooldown
        return m;
    }
    // True when the decider's turn started a cast.
    static bool Cast() { return Monster[kMe].actionState == ACTION_CASTING; }

    // The decider on row 9 and its foe on row 0, `distance` apart along z.
    MonRecData& Pair(float distance) {
        // Both creatures are placed anew on each call, and the tests lean on that: the refusal
        // test downs the foe in one part and expects a blow in the next. Whatever a case changes
        // on either creature must be written after this call.
        Creature(kFoe, 0.0f, 0.0f);
        MonsterData& m = Ready(Creature(kMe, 0.0f, distance, 100, 256.0f, 1600.0f, 512.0f));
        m.targetRow = kFoe;
        m.weaponHands[0] = m.weaponHands[2] = -1;
        return recs[kMe % 16].data;
    }

    // A spell of the table cast at a foe (kind 0 or 1, no line-of-fire test, no cooldown),
    // given to the decider's record as its one spell.
    int GiveAttackSpell() {
        InitSpells();
        // Ids are tried upward and the first that passes is taken, so the same table gives the
        // same spell on each call. The decider has to be placed before, because CheckSummonLimit
        // is asked about its row.
        for (int id = 1; id <= kMaxSpellId; ++id) {
            const int i = Spell_GetIndex(id);
            // The index test comes first: a negative index must not reach gSpellData.
            if (i < 0 || gSpellData[i].targetKind > 1 || (gSpellData[i].castFlags & 1) ||
                CheckSummonLimit(kMe, id) == -1)
                continue;
            if (id == 31 || id == 33 || id == 34 || id == 35 || id == 39 || id == 51 || id == 77 || id == 122) continue;
            recs[kMe % 16].data.spells[0] = static_cast<uint8_t>(id);
            return id;
        }
        return -1;
    }

    // Reads the decision from its traces, in a fixed order. A cast, a block and a blow show in
    // actionState, while a theft shows as a ZEMEV_STEALGOLD event whose source is the decider, so
    // the queue is searched before the remaining states are looked at.
    static Pick Taken() {
        const MonsterData& m = Monster[kMe];
        if (Cast()) return Pick::Cast;
        for (int i = 0; i < gZEMEventCount; ++i)
            if (gZEMEvents[i].source == kMe && gZEMEvents[i].type == ZEMEV_STEALGOLD) return Pick::Steal;
        if (m.actionState == ACTION_BLOCKING) return Pick::Block;
        if (m.actionState == ACTION_ATTACKING) return Pick::Melee;
        return Pick::Wait;
    }
};

TEST_F(MonsterTurn, ChoicesOverSituations) {
    struct Case {
        const char* name;
        float distance;
        // The first three are chances in percent, kept at 0 or 100 so that no row hangs on a dice
        // roll; armour goes to combatValues[3], and melee is a plain 0 or 1.
        int steal, item, block, armour, melee;
        int blockingTime;
        Pick pick;
        bool closesIn;
    };
    const Case cases[] = {
        {"a record without chances stands in reach", 40, 0, 0, 0, 0, 0, 0, Pick::Wait, false},
        {"a record without chances closes in from afar", 3000, 0, 0, 0, 0, 0, 0, Pick::Wait, true},
        {"a melee fighter strikes in reach", 40, 0, 0, 0, 0, 1, 0, Pick::Melee, false},
        {"a melee fighter out of reach closes in", 3000, 0, 0, 0, 0, 1, 0, Pick::Wait, true},
        {"a thief steals within 1664", 1500, 100, 0, 0, 0, 1, 0, Pick::Steal, false},
        {"a thief out of range falls through to melee", 40, 0, 0, 0, 0, 1, 0, Pick::Melee, false},
        {"an item use within its range casts", 3000, 0, 100, 0, 0, 1, 0, Pick::Cast, false},
        {"theft comes before the item use", 1000, 100, 100, 0, 0, 0, 0, Pick::Steal, false},
        {"the decision delay leaves only melee", 40, 100, 100, 100, 5, 1, 300, Pick::Melee, false},
        {"the decision delay and out of reach: closes in", 3000, 100, 100, 100, 5, 1, 300, Pick::Wait, true},
        {"without armour bonus no block", 40, 0, 0, 100, 0, 0, 0, Pick::Wait, false},
        {"an idle foe that targets another is never blocked", 40, 0, 0, 100, 5, 0, 0, Pick::Wait, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken finds a theft in the event queue, so a gold event left by an earlier row would
        // read as Steal in the rows after it.
        ZEMEvent_ClearQueue();
        MonRecData& r = Pair(c.distance);
        r.stealChance = static_cast<int8_t>(c.steal);
        r.itemUseChance1 = static_cast<int8_t>(c.item);
        r.itemUseSpell[0] = 20;
        r.itemUseRange1 = 0;  // 32768
        r.blockChance = static_cast<int8_t>(c.block);
        r.meleeFighter = static_cast<uint8_t>(c.melee);
        Monster[kMe].combatValues[3] = static_cast<int16_t>(c.armour);
        Monster[kMe].blockingTime = c.blockingTime;
        MonsterTakeTurn(kMe);
        EXPECT_STREQ(Name(Taken()), Name(c.pick));
        EXPECT_EQ((Monster[kMe].flags & MONF_MUST_FACE) != 0, c.closesIn);
        EXPECT_EQ(Monster[kMe].secondRow, kFoe);
        // A turn that only closes in does not engage: at 3000 with melee 1 the foe is noted in
        // secondRow, but engaged is 0.
        const bool acted = c.pick == Pick::Melee || c.pick == Pick::Cast || c.pick == Pick::Steal;
        EXPECT_EQ(Monster[kMe].engaged, acted ? 1 : 0);
    }
}

TEST_F(MonsterTurn, ABlockRollSetsTheDelayAndAPressingFoeIsBlockedFourTimesInFive) {
    // A foe attacking the decider gives five outcomes, four of them a block.
    int blocks = 0;
    constexpr int kTurns = 1000;
    for (int i = 0; i < kTurns; ++i) {
        MonRecData& r = Pair(40);
        r.blockChance = 100;
        Monster[kMe].combatValues[3] = 5;
        // A pressing foe needs both this state and the target below, and both come after Pair,
        // which places the foe anew. With an idle foe the table above expects no block even at a
        // chance of 100.
        Monster[kFoe].actionState = ACTION_ATTACKING;
        Monster[kFoe].targetRow = kMe;
        MonsterTakeTurn(kMe);
        if (Taken() == Pick::Block)
            ++blocks;
        else
            EXPECT_EQ(Monster[kMe].blockingTime, 500) << "the roll always sets the delay";
    }
    // Four in five of 1000 turns is 800 blocks with a standard deviation of about 13, so the
    // bounds of 750 and 850 leave roughly four deviations on each side.
    EXPECT_GT(blocks, kTurns * 75 / 100);
    EXPECT_LT(blocks, kTurns * 85 / 100);
}

TEST_F(MonsterTurn, RefusalsEndTheTurnOrForgetTheTarget) {
    MonRecData& r = Pair(40);
    r.meleeFighter = 1;
    Monster[kMe].flags |= MONF_PEACEFUL;
    MonsterTakeTurn(kMe);
    EXPECT_EQ(Monster[kMe].actionMode, -1);
    EXPECT_EQ(Monster[kMe].targetRow, kFoe) << "a creature that will not fight keeps its target";
    EXPECT_STREQ(Name(Taken()), "wait");

    Pair(40).meleeFighter = 1;
    Monster[kFoe].lifeState = LIFE_DOWNED;
    // Set beforehand so that the 0 checked below can only come from the turn dropping the downed
    // foe.
    Monster[kMe].engaged = 1;
    MonsterTakeTurn(kMe);
    EXPECT_EQ(Monster[kMe].targetRow, -1);
    EXPECT_EQ(Monster[kMe].engaged, 0);

    // Status 5 forgets the target after acting.
    Pair(40).meleeFighter = 1;
    Monster[kMe].statuses[5].value = 1;
    MonsterTakeTurn(kMe);
    EXPECT_STREQ(Name(Taken()), "melee");
    EXPECT_EQ(Monster[kMe].targetRow, -1);
    EXPECT_EQ(Monster[kMe].engaged, 0);
}

TEST_F(MonsterTurn, SpellDistanceRulesByKind) {
    struct Case {
        int kind;
        float distance;
        bool casts;
    };
    // The rows bracket the limits. Kind 1 is refused at 2900 and casts at 3200, so its least
    // distance lies between them, and at 33000 it is too far. Kind 67 has a window: refused at
    // 1400, casting at 3000, refused again at 5300.
    const Case cases[] = {
        {1, 2900, false},  {1, 3200, true},  {67, 1400, false}, {67, 3000, true},  {67, 5300, false},
        {37, 1900, false}, {37, 2100, true}, {124, 2100, true}, {52, 1000, false}, {1, 33000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.distance);
        MonRecData& r = Pair(c.distance);
        const int spell = GiveAttackSpell();
        ASSERT_GT(spell, 0);
        r.spellChance = 100;
        Monster[kMe].modelKind = static_cast<int16_t>(c.kind);
        MonsterTakeTurn(kMe);
        EXPECT_EQ(Cast(), c.casts);
        if (c.casts) {
            EXPECT_EQ(Monster[kMe].actionMode, spell);
        }
    }
}

TEST_F(MonsterTurn, TheCloseCasterCastsAtCloseRangeHalfOfTheTime) {
    int casts = 0;
    constexpr int kTurns = 400;
    for (int i = 0; i < kTurns; ++i) {
        MonRecData& r = Pair(1000);
        GiveAttackSpell();
        r.spellChance = 100;
        Monster[kMe].monsterNumber = 744;
        MonsterTakeTurn(kMe);
        casts += Cast() ? 1 : 0;
    }
    // Half of 400 is 200 casts with a standard deviation of 10; the bounds of 160 and 240 are four
    // deviations away.
    EXPECT_GT(casts, kTurns * 40 / 100);
    EXPECT_LT(casts, kTurns * 60 / 100);
}

TEST_F(MonsterTurn, TheHealerTendsTheMostHurtMember) {
    for (int row : {0, 1, 2}) Creature(row, 300.0f * row, 0.0f, 100);
    gPartyCount = 3;
    gPartyList[0] = 0;
    gPartyList[1] = 1;
    gPartyList[2] = 2;
    MonsterData& m = Ready(Creature(kMe, 0.0f, 3000.0f));
    m.targetRow = 0;
    m.monsterNumber = 736;
    recs[kMe].data.spellChance = 100;
    MonsterTakeTurn(kMe);
    EXPECT_FALSE(Cast()) << "nobody is hurt: no cast";

    Monster[1].hitPoints = 70;
    Monster[2].hitPoints = 60;
    Monster[0].hitPoints = 60;  // as hurt as row 2 and first
    // Row 0 has to win by the healer's own choice: the target is put on row 1, which is hurt less
    // (70 hit points against 60), and rows 0 and 2 tie at 60, where the earlier one is taken.
    m.targetRow = 1;
    MonsterTakeTurn(kMe);
    EXPECT_TRUE(Cast());
    EXPECT_EQ(m.actionSubState, 4) << "the healing spell";
    EXPECT_EQ(m.targetRow, 0);
    EXPECT_EQ(m.secondRow, 0);
}

TEST_F(MonsterTurn, SummonLimitByLevelAndCompanions) {
    MonsterData& m = Creature(kMe);
    auto companion = [&](int row) {
        MonsterData& c = Creature(row, 500.0f * row);
        c.flags |= MONF_COMPANION;
        c.statuses[11].value = kMe + 1;
    };
    gMonsterCount = 20;
    struct Case {
        int level, companions, spell, expected;
    };
    // Level 12 allows one companion, since a second is refused with -1, and level 13 allows two.
    // Spell 20 is accepted even with three companions, so this limit does not touch it; an
    // accepted spell is answered with its own id.
    const Case cases[] = {
        {12, 0, 6, 6}, {12, 1, 6, -1}, {13, 1, 6, 6}, {13, 2, 141, -1}, {12, 3, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.companions << " companions");
        // Companions of the case before would still be counted, so all four places are emptied
        // first.
        for (int row = 10; row < 14; ++row) Monster[row].inUse = 0;
        for (int i = 0; i < c.companions; ++i) companion(10 + i);
        recs[kMe].data.level = c.level;
        m.rec = &recs[kMe];
        EXPECT_EQ(CheckSummonLimit(kMe, c.spell), c.expected);
    }
}

TEST_F(MonsterTurn, ManeuverChoice) {
    // Chances 100: a drawn maneuver is always taken; the draws decide which.
    int none = 0, back = 0, side = 0;
    for (int i = 0; i < 300; ++i) {
        MonRecData& r = Pair(8000);
        r.backOffChance = r.sideStepChance = 100;
        ChooseMonsterManeuver(kMe);
        const MonsterData& m = Monster[kMe];
        // The cooldown starts even when the draw gives no maneuver.
        EXPECT_EQ(m.maneuverCooldown, 500);
        if (m.maneuverBits == 0) {
            ++none;
            EXPECT_TRUE(m.flags & MONF_MUST_FACE) << "far off, a creature without a maneuver closes in";
        } else if (m.maneuverBits & 0x1) {
            ++back;
        } else {
            ++side;
            EXPECT_TRUE(m.maneuverBits & (0x2 | 0x4));
        }
    }
    // n = 2 for an idle foe: half of the turns no maneuver; of the rest a quarter back off.
    EXPECT_NEAR(none, 150, 30);
    // Of 300 turns 150 draw nothing; a quarter of the other 150 is about 37 and the rest 113. The
    // margins are a little over three standard deviations each.
    EXPECT_NEAR(back, 37, 18);
    EXPECT_NEAR(side, 113, 30);

    // A running cooldown, or a maneuver already under way, starts nothing.
    Pair(8000);
    Monster[kMe].maneuverCooldown = 20;
    ChooseMonsterManeuver(kMe);
    EXPECT_EQ(Monster[kMe].maneuverBits, 0);
    // Still 20 and not 500: the call neither restarts a running cooldown nor counts it down.
    EXPECT_EQ(Monster[kMe].maneuverCooldown, 20);
}

}  // namespace
