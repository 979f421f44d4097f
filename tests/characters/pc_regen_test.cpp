// Regeneration over time: a hero's mana, its item cooldowns and countdowns, the recharge of
// self-recharging items of heroes and monsters, and the breath pool with its breath items.
#include <gtest/gtest.h>

#include <cstring>

#include "characters/item_def.h"
#include "characters/pc_breath.h"
#include "characters/pc_record.h"
#include "characters/pc_regen.h"
#include "characters/pc_traits.h"
#include "characters/spell_table.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"

namespace {

constexpr int kGoblinStaff = 191;  // recharges one charge every 10 s, up to 10
constexpr int kShadowLord = 938;   // one charge every 1200 s, faster with skill 45
constexpr int kLongsword = 29;
constexpr int kGreaterHeal = 226;  // a potion

// Gives row 0 a level 1 hero with known mana values and sends time through PC_RegenTick. The
// record and the creature row are both global, so SetUp wipes them along with the net state; a
// test that turned networking on would otherwise make the next one run as a client.
class Regen : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpells();
        gNumItems = MakeITEMS();
        gNetState = NetState{};
        for (auto& m : Monster) m = MonsterData{};
        std::memset(&gPCData[0], 0, sizeof(PCRecord));
        pc.level = 1;
        pc.attributes[1][0] = 10;  // mana rate (1 + 10) x 0.2 = 2.2 points a second
        m.inUse = 1;
        // Leaves room above the starting 100, so the largest gain in the mana table, 42, is not
        // cut off.
        m.maxMana = 500;
        gPCCombatTimer[0] = 0;
    }
    // References to the globals that PC_RegenTick works on by row, so whatever a test sets here is
    // what the tick sees.
    PCRecord& pc = gPCData[0];
    MonsterData& m = Monster[0];
    // `seconds` of frames of `frame` seconds through the hero's regeneration.
    void Run(float seconds, float frame = 0.1f) {
        // The half added before the cast rounds to the nearest frame count. Without it, 3.9 / 0.1
        // could land just under 39 in floating point and lose a frame.
        for (int i = 0, n = static_cast<int>(seconds / frame + 0.5f); i < n; ++i) PC_RegenTick(0, frame);
    }
    void Put(int slot, int item, int count) {
        // The instance takes its defaults from the item table first; the count is then
        // overwritten, so the order of the two lines matters.
        Item_MakeInstance(&pc.inventory[slot], item, ITEMAMOUNT_DEFINED);
        pc.inventory[slot].count = count;
    }
};

// Gains are whole points, with the fraction left in the accumulator: 3.9 s x 2.2 is 8.58, so 8
// points. Resting gives 42.9, so 42; fighting gives 1.716, so 1; the 10% trait gives 9.438, so 9;
// and the 20% skill gives 10.296, so 10.
TEST_F(Regen, ManaComesByLevelAttributeAndState) {
    struct Case {
        // The defaults describe an idle, living hero outside a network game, so a row names only
        // what it changes.
        const char* what = "";
        int16_t bodyState = BODY_NORMAL, lifeState = LIFE_ACTIVE;
        int combatMs = 0, castLeft = 0, trait = -1, skill24 = 0, owner = 0;
        bool client = false;
        int gained = 0;  // in 3.9 s
    } cases[] = {
        {.what = "2.2 a second", .gained = 8},
        {.what = "resting: five times", .bodyState = BODY_RESTING, .gained = 42},
        {.what = "fighting: a fifth", .combatMs = 60000, .gained = 1},
        {.what = "casting: nothing", .castLeft = 5000, .gained = 0},
        {.what = "dead: nothing", .lifeState = LIFE_DEAD, .gained = 0},
        {.what = "trait 8: +10%", .trait = 8, .gained = 9},
        {.what = "skill 24 at 4: +20%", .skill24 = 4, .gained = 10},
        {.what = "another player's hero on a client", .owner = 7, .client = true, .gained = 0},
        {.what = "the client's own hero", .owner = 3, .client = true, .gained = 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.mana = pc.mana = 100;
        // A fraction left by the previous case could add a point to this one.
        m.manaRegen = 0.0f;
        m.bodyState = c.bodyState;
        m.lifeState = c.lifeState;
        // 60000 ms of combat and 5000 ms of casting both outlast the 3.9 s run, so the state holds
        // to its end.
        gPCCombatTimer[0] = c.combatMs;
        m.castHoldLeft = c.castLeft;
        std::memset(pc.traits, 0, sizeof pc.traits);
        if (c.trait >= 0) PC_SetTrait(&pc, c.trait);
        pc.skills[24].level = c.skill24;
        pc.owner = c.owner;
        // Ownership counts only on a client: the first rows have owner 0, not the local player 3,
        // and still gain mana with networking off.
        gNetState.running = c.client ? 1 : 0;
        gNetState.localPlayerId = 3;
        Run(3.9f);
        EXPECT_EQ(m.mana, 100 + c.gained);
        EXPECT_EQ(pc.mana, c.client && c.owner != 3 ? 100 : m.mana) << "the record follows";
        // A hero who casts or is dead loses the part of a point already gathered, so it does not
        // carry over to when mana flows again.
        if (c.castLeft || c.lifeState) {
            EXPECT_EQ(m.manaRegen, 0.0f) << "the accumulator is dropped";
        }
    }
}

TEST_F(Regen, AManaPointComesWhenItsTimeIsFullAndTheRestIsKept) {
    m.mana = 10;
    // A point takes 1 / 2.2 = 0.4545 s, so four frames give none and the fifth gives one.
    Run(0.4f);  // 0.4 s: short of 1 / 2.2 s
    EXPECT_EQ(m.mana, 10);
    PC_RegenTick(0, 0.1f);
    EXPECT_EQ(m.mana, 11);
    // The accumulator counts seconds: 0.5 less the 0.4545 spent leaves about 0.0455 towards the
    // next point.
    EXPECT_NEAR(m.manaRegen, 0.5f - 1.0f / 2.2f, 1e-4f);
    m.mana = m.maxMana - 1;
    // Two seconds would be worth four points, but there is room for just one.
    Run(2.0f);
    EXPECT_EQ(m.mana, m.maxMana) << "never above the maximum";
}

// Whether a cooldown runs depends on the item, its slot and, for the spell item, on sneaking.
// Three frames of 0.5 s take 1500 ms off 5000 and leave 3500; where it does not run, the full 5000
// stays.
TEST_F(Regen, ItemCooldownsRunDownForTimedItemsOnly) {
    constexpr int kNoFightSpell = 900;
    // Entry 900 is blanked and given just a class and a spell, so nothing else in the definition
    // can affect the result.
    gItemData[kNoFightSpell] = ItemDef{};
    gItemData[kNoFightSpell].itemClass = ITEMCLASS_SPELL4;
    gItemData[kNoFightSpell].spellId = 145;
    struct Case {
        const char* what;
        // The potion appears twice to show the effect of the slot: its cooldown runs in slot 10
        // and stands still in slot 340.
        int item, slot;
        bool sneaking;
        int left;  // of 5000 ms after 1.5 s
    } cases[] = {
        {"a potion", kGreaterHeal, 10, false, 3500},
        {"a self-recharging staff", kGoblinStaff, 11, false, 3500},
        {"a plain sword", kLongsword, 12, false, 5000},
        {"a spell item", kNoFightSpell, 150, false, 3500},
        {"the same while sneaking", kNoFightSpell, 150, true, 5000},
        {"beyond the spell items", kGreaterHeal, 340, false, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put(c.slot, c.item, 1);
        pc.inventory[c.slot].cooldownLeft = 5000;
        m.flags = c.sneaking ? MONF_SNEAK : 0u;
        Run(1.5f, 0.5f);
        EXPECT_EQ(pc.inventory[c.slot].cooldownLeft, c.left);
        // Ten seconds is far more than the 3500 ms left, so a running cooldown has to stop at 0
        // and not pass below it.
        Run(10.0f, 0.5f);
        EXPECT_EQ(pc.inventory[c.slot].cooldownLeft, c.left == 5000 ? 5000 : 0) << "stops at 0";
        // Emptied so that the next case ticks a single item.
        pc.inventory[c.slot] = ItemInstance{};
    }
}

// The staff gains a charge per 10 s: 25 s turn 3 into 5, while 9 stops at 10. The slow item needs
// 1200 s, so 600 s give nothing, until skill 45 at 10 halves the period and the same 600 s give
// one.
TEST_F(Regen, ChargedItemsRechargeUpToTheirAmount) {
    struct Case {
        const char* what;
        int item, count, skill45;
        float seconds;
        int countAfter;
    } cases[] = {
        {"one charge per period", kGoblinStaff, 3, 0, 25.0f, 5},
        {"not above the amount", kGoblinStaff, 9, 0, 25.0f, 10},
        {"a slow item, half its period", kShadowLord, 0, 0, 600.0f, 0},
        {"skill 45 at 10: twice as fast", kShadowLord, 0, 10, 600.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put(20, c.item, c.count);
        // The time gathered towards a charge is kept on the item, so it has to start from zero
        // here.
        pc.inventory[20].rechargeTime = 0.0f;
        pc.skills[45].level = c.skill45;
        Run(c.seconds, 0.5f);
        EXPECT_EQ(pc.inventory[20].count, c.countAfter);
    }
    Put(20, kGoblinStaff, 3);
    pc.inventory[20].rechargeTime = 0.0f;
    Run(12.0f, 0.5f);
    EXPECT_NEAR(pc.inventory[20].rechargeTime, 2.0f, 1e-3f) << "the time beyond a charge is kept";
}

TEST_F(Regen, CountdownsRunByTheirSkills) {
    pc.countdownA = 3;
    pc.skills[35].level = 10;  // one step every 36 s
    pc.countdownB = 3;
    pc.skills[23].level = 9;  // one step every 72 s
    Run(100.0f, 1.0f);
    EXPECT_EQ(pc.countdownA, 1);
    // 100 s hold two steps of 36 s, which takes A from 3 to 1 and leaves 28 s, kept in
    // milliseconds. B fits one step of 72 s.
    EXPECT_EQ(pc.countdownAAccum, 28000);
    EXPECT_EQ(pc.countdownB, 2);
    // Time for far more steps than A has left, so it must stop at 0.
    Run(1000.0f, 1.0f);
    EXPECT_EQ(pc.countdownA, 0) << "never below 0";
    pc.countdownA = 2;
    pc.skills[35].level = 0;
    Run(100.0f, 1.0f);
    EXPECT_EQ(pc.countdownA, 2) << "without skill 35 countdown A stands";
}

TEST_F(Regen, MonstersRechargeTheirEquippedWeaponsOnTheHostOnly) {
    MonsterData& orc = Monster[8];
    orc.inUse = 1;
    Item_MakeInstance(&orc.items[0], kGoblinStaff, ITEMAMOUNT_DEFINED);
    // Copied before the equipped flag is set below, so the two items differ in that flag alone.
    orc.items[1] = orc.items[0];
    orc.items[0].count = orc.items[1].count = 0;
    orc.items[0].flags |= INST_EQUIPPED;
    // Twenty steps of 0.5 s make 10 s, exactly one period of the staff.
    for (int i = 0; i < 20; ++i) Creature_RechargeItems(8, 0.5f);
    EXPECT_EQ(orc.items[0].count, 1);
    EXPECT_EQ(orc.items[1].count, 0) << "carried but not equipped";
    gNetState.running = 1;  // a client leaves it to the host
    for (int i = 0; i < 20; ++i) Creature_RechargeItems(8, 0.5f);
    // The same 10 s pass again, yet the count stays at 1: on a client this call adds no charge.
    EXPECT_EQ(orc.items[0].count, 1);
}

// Breath: own air, the breath skill and the two breath items a hero may wear.
class Breath : public Regen {
protected:
    // Fills the slot by hand from a blank instance, so id, flag and charges are exactly what the
    // case asks for.
    void Wear(int slot, int item, int charges) {
        pc.inventory[slot] = ItemInstance{};
        pc.inventory[slot].itemId = static_cast<int16_t>(item);
        pc.inventory[slot].flags = INST_EQUIPPED;
        pc.inventory[slot].count = charges;
    }
};

// Own air is 30 plus 10 per level of skill 32, with at most 60 added. The first item adds 120 and
// the second 600, but the second counts only beside the first: 30 + 120 + 600 = 750. Row 8 is a
// monster, so the hero's skill does not help it.
TEST_F(Breath, MaximumFromBaseSkillAndWornItems) {
    struct Case {
        const char* what;
        int row, skill32;
        bool first, second;
        int own, total;
    } cases[] = {
        {"a monster", 8, 5, false, false, 30, 30},
        {"a hero without the skill", 0, 0, false, false, 30, 30},
        {"10 a level of skill 32", 0, 3, false, false, 60, 60},
        {"at most 60 from it", 0, 9, false, false, 90, 90},
        {"the first breath item", 0, 0, true, false, 30, 150},
        {"both items", 0, 0, true, true, 30, 750},
        {"the second item alone counts nothing", 0, 0, false, true, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc.skills[32].level = c.skill32;
        pc.inventory[137] = pc.inventory[138] = ItemInstance{};
        // Worn with no charges, so the maximum must come from what the item can hold and not from
        // what is in it.
        if (c.first) Wear(137, kBreathItemFirst, 0);
        if (c.second) Wear(138, kBreathItemSecond, 0);
        Monster[c.row].inUse = 1;
        Creature_UpdateAir(c.row, 20);
        EXPECT_EQ(Monster[c.row].breath[1], c.own);
        EXPECT_EQ(Monster[c.row].maxAir, c.total);
        Creature_RefillAir(c.row);
        EXPECT_EQ(Monster[c.row].air, c.total);
        // Creature_CalcAir counts again from own air and item charges, so this shows that the
        // refill filled the parts and not just the total.
        EXPECT_EQ(Creature_CalcAir(c.row), c.total) << "the refilled items hold their charges";
        EXPECT_EQ(Monster[c.row].drownTimer, 4000);
    }
}

// Draws on the first item, then the second, then own air. Taking 130 from 120 charges empties the
// first item, and the other 10 come from the second, 600 to 590, or from own air, 30 to 20, when
// there is no second. Without the first item the second is passed over.
TEST_F(Breath, DrainTakesTheItemsChargesFirstThenOwnAir) {
    struct Case {
        const char* what;
        int first, second;  // charges, -1 not worn
        int drain;
        int firstAfter, secondAfter, ownAfter;
        bool ownTouched;
    } cases[] = {
        {"own air only", -1, -1, 4, -1, -1, 26, true},
        {"more than own air", -1, -1, 50, -1, -1, 0, true},
        {"the first item covers it", 120, -1, 4, 116, -1, 30, false},
        {"130 from 120 charges: 10 from own air", 120, -1, 130, 0, -1, 20, true},
        {"130 from 120 charges: 10 from the second item", 120, 600, 130, 0, 590, 30, false},
        {"the second item alone is not drawn on", -1, 600, 4, -1, 600, 26, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc.inventory[137] = pc.inventory[138] = ItemInstance{};
        if (c.first >= 0) Wear(137, kBreathItemFirst, c.first);
        if (c.second >= 0) Wear(138, kBreathItemSecond, c.second);
        // Index 0 is the own air left and index 1 its maximum.
        m.breath[0] = m.breath[1] = 30;
        m.air = Creature_CalcAir(0);
        // Any nonzero value would do: it shows whether the drain reset the accumulator.
        m.drownDamage = 7;
        const int total = m.air;
        Creature_DrainAir(0, c.drain);
        // The total is not held at 0: draining 50 from 30 leaves it at -20, while own air stops at
        // 0.
        EXPECT_EQ(m.air, total - c.drain);
        if (c.first >= 0) {
            EXPECT_EQ(pc.inventory[137].count, c.firstAfter);
        }
        if (c.second >= 0) {
            EXPECT_EQ(pc.inventory[138].count, c.secondAfter);
        }
        EXPECT_EQ(m.breath[0], c.ownAfter);
        EXPECT_EQ(m.drownDamage, c.ownTouched ? 0 : 7) << "the damage accumulator restarts when own air is drawn on";
    }
}

}  // namespace
