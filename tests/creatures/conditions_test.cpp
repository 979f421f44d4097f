// Conditions and timed statuses: the slots, their eviction and count-down, the rules a
// condition changes while it lasts, status effects, blasts, cures and poison.
#include "creatures/conditions.h"

#include <gtest/gtest.h>

#include "creatures/attack_defence.h"
#include "creatures/statuses.h"
#include "net/effect_messages.h"
#include "net/msg_types.h"
#include "shell/level_services.h"
#include "tests/support/msg_probe.h"
#include "tests/creatures/combat_fixture.h"

namespace {

struct Conditions : vxtest::CombatWorld {};

// Counts the slots themselves, so a type held twice shows up as 2 and an expired one that still
// occupies a slot as 1.
int Slots(int row, int type) {
    int n = 0;
    for (const ConditionSlot& c : Monster[row].conditions) n += c.type == type;
    return n;
}

}  // namespace

// When the table is full, a new condition takes the slot with the smallest value, and the lower
// slot wins a tie. The evicted condition must be ended properly, or its flag and tint would stay
// on the creature.
TEST_F(Conditions, AFullTableEvictsTheFirstSmallestSlotAndRunsItsUndo) {
    Creature(8);
    // Sixteen conditions: the fade of type 18 holds 200 in slot 3, as does type 20 in slot 5.
    const int types[16] = {3, 5, 8, 18, 9, 20, 10, 14, 16, 19, 24, 25, 26, 13, 1, 11};
    for (int i = 0; i < 16; ++i) {
        // Slot 0 holds 500, slots 3 and 5 hold 200 and the rest 900. The smallest value is
        // therefore neither in the first slot nor unique, which tests both the search and the tie.
        const int value = i == 3 || i == 5 ? 200 : (i == 0 ? 500 : 900);
        ApplyMonsterCondition(8, types[i], 0, value);
    }
    // Makes sure that type 18 did set its flag; otherwise the check after the eviction would prove
    // nothing.
    ASSERT_TRUE(Monster[8].flags & MONF_CONDITION_B);
    ApplyMonsterCondition(8, 30, 0, 700);
    EXPECT_EQ(Monster[8].conditions[3].type, 30) << "the first slot holding the smallest value gives way";
    EXPECT_EQ(Monster[8].conditions[5].type, 20);
    EXPECT_FALSE(Monster_HasCondition(Monster[8], 18));
    EXPECT_FALSE(Monster[8].flags & MONF_CONDITION_B) << "the evicted fade was undone";
    EXPECT_EQ(Monster[8].tintDirection, -1);
}

// The third argument chooses the mode: 0 overwrites, even with a smaller value (1000 becomes 50),
// and 1 adds (50 + 25 = 75).
TEST_F(Conditions, ReapplyingKeepsOneSlotAndTheSneakNeverRunsOut) {
    Creature(8);
    ApplyMonsterCondition(8, COND_SNEAK, 0, 1000);
    ApplyMonsterCondition(8, COND_SNEAK, 0, 50);
    EXPECT_EQ(Slots(8, COND_SNEAK), 1);
    EXPECT_EQ(Monster[8].conditions[FindMonsterCondition(8, COND_SNEAK)].value, 50) << "overwritten";
    ApplyMonsterCondition(8, COND_SNEAK, 1, 25);
    EXPECT_EQ(Monster[8].conditions[FindMonsterCondition(8, COND_SNEAK)].value, 75) << "added";
    SetFrame(100);
    // Ten frames of 100 ms pass the 75 ms left many times over, yet the sneak and its flag remain.
    for (int i = 0; i < 10; ++i) UpdateMonsterConditions(8);
    EXPECT_TRUE(Monster_HasCondition(Monster[8], COND_SNEAK));
    EXPECT_TRUE(Monster[8].flags & MONF_SNEAK);
}

// With 40 ms frames a value of 41 outlasts one frame, while 80 falls to 40 and then expires on the
// second. The shield rows have far more time than one frame needs, so the shield points alone
// decide whether they stay.
TEST_F(Conditions, CountDownRemovesAtTheFrameTimeAndASpentShieldAtOnce) {
    struct Case {
        int type, value, shield, frames;
        bool left;
    } cases[] = {
        {9, 40, 0, 1, false},                     // equal to the frame time counts as expired
        {9, 41, 0, 1, true},                      //
        {9, 80, 0, 2, false},                     //
        {COND_MAGIC_SHIELD, 99999, 0, 1, false},  // no shield points left
        {COND_MAGIC_SHIELD, 99999, 5, 1, true},
    };
    SetFrame(40);
    for (const Case& c : cases) {
        Creature(8);
        // Set after Creature(), which clears the row, and before the update that looks at the
        // points.
        Monster[8].magicShield = c.shield;
        ApplyMonsterCondition(8, c.type, 0, c.value);
        for (int f = 0; f < c.frames; ++f) UpdateMonsterConditions(8);
        EXPECT_EQ(Monster_HasCondition(Monster[8], c.type), c.left) << c.type << " " << c.value;
        EXPECT_EQ(Slots(8, c.type), c.left ? 1 : 0);
    }
}

// Each rule is probed while its condition lasts and again after it has run out, so the same call
// shows both the change and its undoing.
TEST_F(Conditions, AConditionChangesTheRulesUntilItRunsOut) {
    struct Case {
        const char* rule;
        int type;
        // The probes capture nothing and so convert to plain function pointers; they can read row
        // 8 because the creature rows are global. The flame probe asks just whether less than the
        // full 100 comes through, not how much.
        int (*probe)();
        int with, without;
    } cases[] = {
        {"cannot be damaged", COND_INVULNERABLE, [] { return IsImmuneToDamage(8, 0); }, 1, 0},
        {"fire does nothing", COND_FIRE_PROOF, [] { return ApplyDamageResistance(8, 1, 50, -1, -1); }, 0, 50},
        {"flames resist", COND_FLAME_AURA, [] { return ApplyDamageResistance(8, 0, 100, -1, -1) < 100 ? 1 : 0; }, 1, 0},
        {"fades", COND_FADE_A, [] { return Monster[8].flags & MONF_CONDITION_A ? 1 : 0; }, 1, 0},
    };
    SetFrame(500);
    for (const Case& c : cases) {
        Creature(8);
        ApplyMonsterCondition(8, c.type, 0, 1500);
        EXPECT_EQ(c.probe(), c.with) << c.rule;
        // Three frames of 500 ms use up the 1500 exactly. A value equal to the frame time counts
        // as expired, so the condition ends on the third.
        for (int f = 0; f < 3; ++f) UpdateMonsterConditions(8);
        EXPECT_EQ(c.probe(), c.without) << c.rule << ": it ran out";
    }
}

TEST_F(Conditions, TheDeadAndTheJoinerChangeNothing) {
    // Sets the state on the fresh row before the condition is applied; the empty mask below shows
    // that it was refused.
    Creature(8).lifeState = LIFE_DEAD;
    ApplyMonsterCondition(8, 9, 0, 1000);
    EXPECT_EQ(Monster[8].conditionMask, 0u);
    Creature(9);
    ApplyMonsterCondition(9, 9, 0, 1000);
    gNetState.running = 1;  // a joiner
    // A joiner's call leaves the conditions in place. The same call after `running` is back at 0
    // does clear them.
    RemoveAllMonsterConditions(9);
    EXPECT_TRUE(Monster_HasCondition(Monster[9], 9));
    gNetState.running = 0;
    RemoveAllMonsterConditions(9);
    EXPECT_EQ(Monster[9].conditionMask, 0u);
    EXPECT_EQ(AdjustMonsterCondition(9, 9, 0, 5), -1) << "the type is gone";
}

// The four creatures stand within about 566 units of the centre and the radius is 2000, so
// distance leaves no one out and the caster's side decides.
TEST_F(Conditions, AurasReachOnlyTheCastersSide) {
    Creature(0, 0, 0);
    Creature(1, 400, 0);
    Creature(8, 0, 400);
    Creature(9, 400, 400);
    const float* centre = Monster[0].position;
    ApplyAuraArea(0, centre, 2000.0f, 3000, 111);
    EXPECT_TRUE(Monster_HasCondition(Monster[1], COND_ARMOUR_UP));
    EXPECT_FALSE(Monster_HasCondition(Monster[8], COND_ARMOUR_UP));
    ApplyAuraArea(8, centre, 2000.0f, 3000, 113);
    EXPECT_TRUE(Monster_HasCondition(Monster[9], COND_SLOW));
    EXPECT_FALSE(Monster_HasCondition(Monster[0], COND_SLOW));
    // The burning-weapon aura: a party member with a ready melee weapon in the main hand gets
    // the burning weapon; a monster's aura reaches no one.
    vxtest::MsgProbe fireSwords(Z4sys_firesword, kMsgFireSwordSize);
    // Member 1 gets what the aura asks for: a weapon with a group, held in slot 131, and the
    // stance action mode. Member 0 has no weapon, so one message is expected and not two.
    Item(7, ITEMCLASS_WEAPON).weaponGroup = 1;
    PC_Slot(&gPCData[1], 131)->itemId = 7;
    gPCActionMode[1] = ACTMODE_STANCE;
    // The monster's aura runs first, while the probe is still empty, so a message it sent could
    // not be mistaken for one from the party's aura.
    ApplyAuraArea(8, centre, 2000.0f, 0, 117);
    EXPECT_TRUE(fireSwords.seen().empty()) << "a monster's burning-weapon aura reaches no one";
    ApplyAuraArea(0, centre, 2000.0f, 0, 117);
    ASSERT_EQ(fireSwords.seen().size(), 1u) << "the armed member alone";
    EXPECT_EQ(fireSwords.word(0, 4), 1);
    EXPECT_EQ(fireSwords.word(0, 8 + 4 * 8), 7) << "the burning weapon is the held one";
}

// The kinds combine with the old value in different ways. Silence adds (500 + 1000 = 1500),
// choking takes the new amount plus a quarter of the old (4000 + 2000 / 4 = 4500), and kind 9 sets
// bit 3 beside bit 0. Stun and shock also stun the body.
TEST_F(Conditions, StatusEffectsTable) {
    struct Case {
        int kind, before, amount, index, after;
        int16_t bodyState;
    } cases[] = {
        {0, 0, 2000, STATUS_STUN, 2000, BODY_STUNNED},      {2, 500, 1000, STATUS_SILENCE, 1500, BODY_NORMAL},  // added
        {7, 2000, 4000, STATUS_CHOKING, 4500, BODY_NORMAL},  // raised by a quarter of the old
        {13, 0, 3000, STATUS_SHOCK, 3000, BODY_STUNNED},     //
        {9, 1, 3, STATUS_BITS_9, 1 | 8, BODY_NORMAL},        // a bit number
    };
    for (const Case& c : cases) {
        Creature(8).statuses[c.index].value = c.before;
        EXPECT_EQ(ApplyStatusEffect(8, -1, c.kind, c.amount), 1);
        EXPECT_EQ(Monster[8].statuses[c.index].value, c.after) << c.kind;
        EXPECT_EQ(Monster[8].bodyState, c.bodyState) << c.kind;
        if (c.kind == 7) {
            EXPECT_GE(Monster[8].actionTimer, 4500) << "choking holds the action timer";
        }
    }
    // The life state is left as Creature() made it, so the refusal goes by the hit points.
    Creature(8).hitPoints = 0;
    EXPECT_EQ(ApplyStatusEffect(8, -1, 0, 1000), 0) << "no hit points: refused";
    // The attacker matters here: the table above passes -1, while this call names party row 0.
    Creature(8).monsterNumber = 659;
    Creature(0);
    EXPECT_EQ(ApplyStatusEffect(8, 0, 0, 1000), 0) << "the guarded monster ignores the party";
}

// With a body radius of 256 the edge distance is the distance plus 256. At 1744 it is exactly the
// inner 2000 and the full 3000 applies; at 2744 it is 3000, halfway to the outer 4000, which gives
// 1500; at 3744 nothing is left.
TEST_F(Conditions, AStatusBlastWeakensPastTheInnerRadius) {
    // The edge distance is the distance to the body minus its radius plus 512.
    struct Case {
        float distance;
        int expected;
    } cases[] = {{256, 3000}, {1744, 3000}, {2744, 1500}, {3744, 0}, {5000, 0}};
    for (const Case& c : cases) {
        Creature(8, c.distance, 0);
        const float at[3] = {kX, 0, kZ};
        ApplyStatusBlast(8, STATUS_SILENCE, 3000, -1, at, 4000, 2000, 2);
        EXPECT_EQ(Monster[8].statuses[STATUS_SILENCE].value, c.expected) << c.distance;
    }
}

// Family 5 shows the rule: status 7 alone is kept, but with status 9 also set both are cleared, so
// 9 is the one tested. A cure that finds its tested status at 0 leaves the others at their full
// 1000.
TEST_F(Conditions, CuresClearTheirFamilyOnlyWhenItsTestedStatusIsSet) {
    struct Case {
        int family;
        std::vector<int> set;
        std::vector<int> clearedAfter;  // statuses 0 after the cure
        std::vector<int> kept;
    } cases[] = {
        {7, {8}, {1, 8}, {}},           {5, {7}, {}, {7}},           {5, {7, 9}, {7, 9}, {}},
        {10, {13}, {0, 3, 12, 13}, {}}, {8, {11, 15}, {11, 15}, {}}, {3, {5}, {}, {5}},
    };
    for (const Case& c : cases) {
        // The fresh row sets the statuses back to 0, so those listed in the case are the ones that
        // can trigger a cure.
        Creature(8);
        for (int i : c.set) Monster[8].statuses[i].value = 1000;
        CureMonsterStatus(8, c.family);
        for (int i : c.clearedAfter) EXPECT_EQ(Monster[8].statuses[i].value, 0) << c.family << " " << i;
        for (int i : c.kept) EXPECT_EQ(Monster[8].statuses[i].value, 1000) << c.family << " " << i;
    }
}

TEST_F(Conditions, FrozenOrShockedRowsStandStillUntilBothEnd) {
    // A base speed of 1.25 differs from the 1.0 that Creature() gives, so the last check can tell
    // a return to the base from a reset to 1.
    Creature(8).animSpeed[1] = 1.25f;
    SetMonsterStatus(8, STATUS_FROZEN, 2000);
    SetMonsterStatus(8, STATUS_SHOCK, 1000);
    EXPECT_EQ(Monster[8].animSpeed[0], 0.0f);
    // Ending one of the two must not set the body moving while the other still runs.
    SetMonsterStatus(8, STATUS_FROZEN, 0);
    EXPECT_EQ(Monster[8].animSpeed[0], 0.0f) << "the shock still holds it";
    SetMonsterStatus(8, STATUS_SHOCK, 0);
    EXPECT_EQ(Monster[8].animSpeed[0], 1.25f) << "back to its base speed";
    Creature(3);
    SetMonsterStatus(3, STATUS_FEAR, 700);
    EXPECT_EQ(gPCData[3].statuses[STATUS_FEAR], 700) << "a hero's record mirrors its row";
}

// Poison does not add up: 5 against an existing 6 leaves 6, and 2 against 4 leaves 4. The call
// still returns 1 in these cases and restarts the tick timer; it returns 0 when resistance stops
// the poison.
TEST_F(Conditions, PoisonTakesTheWeakerOfStrengthAndResistance) {
    struct Case {
        int resistance, before, strength, result, status;
    } cases[] = {
        {0, 0, 5, 1, 5},    // no resistance: full strength
        {100, 0, 5, 0, 0},  // immune
        {0, 6, 5, 1, 6},    // already stronger: kept
        {0, 4, 2, 1, 4},
    };
    for (const Case& c : cases) {
        MonsterData& m = Creature(8);
        m.resistances[3] = static_cast<int16_t>(c.resistance);
        m.statuses[STATUS_POISON].value = c.before;
        // A timer that is not 0 beforehand, so that the restart can be seen.
        m.poisonTimer = 900;
        EXPECT_EQ(PoisonMonster(8, -1, c.strength, 3), c.result) << c.resistance;
        EXPECT_EQ(m.statuses[STATUS_POISON].value, c.status);
        if (c.result) {
            EXPECT_EQ(m.poisonTimer, 0) << "the tick timer starts again";
        }
    }
}
