// Creature item use: every use kind of a hero's item with its refusals, the monster cast and
// its price, the special spells, and the charges an item uses up.
#include <gtest/gtest.h>

#include "characters/spell_table.h"
#include "creatures/conditions.h"
#include "creatures/item_use.h"
#include "net/pc_action_request.h"
#include "tests/creatures/combat_fixture.h"

namespace {

constexpr int kHero = 0, kMonster = 9;
constexpr int kSlot = 20;        // an inventory slot of the hero
constexpr int kItem = 900;       // the item under test
constexpr int kSpell = 3;        // an ordinary spell
constexpr int kReuse = 4000;     // ms of the test items' cooldown
constexpr int kCastTime = 2000;  // ms of the test spell items

// Each test has a hero at row 0 with an item in kSlot, set up by Hero and Give. The item is then
// used through its slot, and the outcome is read from the creature row, the hero's record and the
// slot.
struct ItemUse : vxtest::CombatWorld {
    void SetUp() override {
        CombatWorld::SetUp();
        // Fills the spell table, from which Launched takes names and the monster tests take levels
        // and schools.
        InitSpells();
        PCRequest_ClearAll();
        Hero();
    }
    // Starts at 50 of 100 hit points and 10 of 100 mana, so that both a gain and a loss can show.
    // The values go into the creature row and the hero's record alike, because item use has to
    // keep the two in step.
    MonsterData& Hero() {
        MonsterData& m = Creature(kHero, 0, 0, 100);
        m.hitPoints = gPCData[kHero].hitPoints = 50;
        m.mana = gPCData[kHero].mana = 10;
        m.maxMana = gPCData[kHero].maxMana = 100;
        return m;
    }
    static ItemInstance& Slot(int slot = kSlot) { return gPCData[kHero].inventory[slot]; }
    static ItemDef& Give(int itemClass, int useKind, int amount, int count, int useRule = 0) {
        ItemDef& d = Item(kItem, itemClass);
        d.useKind = useKind;
        // One field serves several meanings by use kind: points to restore for a potion, the
        // family for a cure, the spell number for a casting item. This is why the amount goes into
        // the spell id.
        d.spellId = static_cast<int16_t>(amount);
        d.useRule = static_cast<int16_t>(useRule);
        d.reuseDelay = kReuse;
        d.castTime = kCastTime;
        // Clears flags and cooldown left by an earlier use, so a test that wants either must set
        // it after calling Give.
        Slot() = ItemInstance{};
        Slot().itemId = kItem;
        Slot().count = count;
        return d;
    }
    static bool Launched(int row, int spellId) {
        // The name stays on the row after a launch, so a second check on the same creature needs
        // it cleared or a fresh creature first.
        return Monster[row].spellName == gSpellData[Spell_GetIndex(spellId)].name;
    }
};

TEST_F(ItemUse, EveryUseKindOfAHerosItem) {
    struct Case {
        const char* name;
        int itemClass, useKind, amount, count, useRule;
        uint16_t flags;
        int cooldownLeft, recovery, scrollSkill, manaCost, mana;
        // expected
        int result, hp, manaAfter, countAfter;
        bool emptied, casts, launched;
    } cases[] = {
        // clang-format off
        {"heal potion", 8, 1, 30, 2, 0, 0, 0, 0, 0, 0, 10,        0, 80, 10, 1, false, false, false},
        {"heal potion of 0 heals fully", 8, 1, 0, 2, 0, 0, 0, 0, 0, 0, 10, 0, 100, 10, 1, false, false, false},
        {"the last potion empties its slot", 8, 1, 30, 1, 0, 0, 0, 0, 0, 0, 10, 0, 80, 10, 0, true, false, false},
        {"mana potion", 8, 10, 20, 2, 0, 0, 0, 0, 0, 0, 10,       0, 50, 30, 1, false, false, false},
        {"mana draught of 0 fills the mana", 8, 9, 0, 2, 0, 0, 0, 0, 0, 0, 10, 0, 50, 100, 1, false, false, false},
        {"use kind 8 uses no charge", 8, 8, 0, 2, 0, 0, 0, 0, 0, 0, 10, 0, 50, 10, 2, false, false, false},
        {"use kind 0 does nothing", 8, 0, 30, 2, 0, 0, 0, 0, 0, 0, 10, 0, 50, 10, 2, false, false, false},
        {"refused while cooling down", 8, 1, 30, 2, 0, 0, 500, 0, 0, 0, 10, -1, 50, 10, 2, false, false, false},
        {"refused when flagged unusable", 8, 1, 30, 2, 0, INST_UNUSABLE, 0, 0, 0, 0, 10, -1, 50, 10, 2, false, false, false},
        {"refused while the spell recovers", 8, 1, 30, 2, 0, 0, 0, 300, 0, 0, 10, -1, 50, 10, 2, false, false, false},
        {"a counted item without charges", 11, 1, 30, 0, 2, 0, 0, 0, 0, 0, 10, -1, 50, 10, 0, false, false, false},
        {"a casting potion casts at once", 8, 4, kSpell, 2, 0, 0, 0, 0, 0, 0, 10, 0, 50, 10, 1, false, false, true},
        {"a scroll is read up", 9, 4, kSpell, 2, 0, 0, 0, 0, 0, 0, 10, 0, 50, 10, 1, false, true, true},
        {"a master of scrolls keeps them", 9, 4, kSpell, 2, 0, 0, 0, 0, 16, 0, 10, 0, 50, 10, 2, false, true, true},
        {"a spell item costs mana", 7, 4, kSpell, 1, 0, 0, 0, 0, 0, 20, 100, 0, 50, 80, 1, false, true, true},
        {"a spell item without the mana", 7, 4, kSpell, 1, 0, 0, 0, 0, 0, 20, 10, -1, 50, 10, 1, false, false, false},
        {"a spell item of no spell", 7, 4, 200, 1, 0, 0, 0, 0, 0, 0, 100, -1, 50, 100, 1, false, false, false},
        {"a charged item casts", 0, 4, kSpell, 3, 2, 0, 0, 0, 0, 0, 10, 0, 50, 10, 3, false, true, true},
        {"an item worn to cast, not worn", 7, 4, kSpell, 1, 2, 0, 0, 0, 0, 0, 10, -1, 50, 10, 1, false, false, false},
        {"an item worn to cast, worn", 7, 4, kSpell, 1, 2, INST_EQUIPPED, 0, 0, 0, 0, 10, 0, 50, 10, 1, false, true, true},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MonsterData& m = Hero();
        ZEMEvent_ClearQueue();
        ItemDef& d = Give(c.itemClass, c.useKind, c.amount, c.count, c.useRule);
        d.manaCost = static_cast<int16_t>(c.manaCost);
        // Flags and cooldown are set after Give, which wipes the slot.
        Slot().flags = c.flags;
        Slot().cooldownLeft = c.cooldownLeft;
        m.spellRecoveryLeft = c.recovery;
        m.mana = gPCData[kHero].mana = static_cast<int16_t>(c.mana);
        // Scroll skill 16 is the case where the scroll is read and still keeps its count of 2.
        gPCData[kHero].skills[26].level = c.scrollSkill;
        // Filled with 7s, so that a call which leaves the results untouched, even on a refusal,
        // shows up.
        int out[3] = {7, 7, 7};
        EXPECT_EQ(UseItemFromSlot(kHero, -1, kSlot, 0, out), c.result);
        EXPECT_EQ(out[0], -1);
        EXPECT_EQ(out[1], 0);
        EXPECT_EQ(out[2], -1) << "the target";
        EXPECT_EQ(m.hitPoints, c.hp);
        EXPECT_EQ(m.mana, c.manaAfter);
        EXPECT_EQ(gPCData[kHero].mana, m.mana) << "the hero record follows";
        EXPECT_EQ(Slot().count, c.countAfter);
        EXPECT_EQ(Slot().itemId, c.emptied ? 0 : kItem);
        // A casting potion launches its spell without entering the casting action, which is why
        // casts and launched are separate columns.
        EXPECT_EQ(m.actionState == ACTION_CASTING, c.casts);
        EXPECT_EQ(Launched(kHero, kSpell), c.launched);
        // Three cases have no cooldown to check: a refusal, use kind 0, and an emptied slot, whose
        // instance is gone. Use kind 8 spends no charge but does cool down.
        if (c.result == 0 && c.useKind != 0 && !c.emptied) {
            EXPECT_EQ(Slot().cooldownLeft, kReuse) << "the item cools down";
        }
        if (c.casts) {
            EXPECT_EQ(m.actionSubState, kSpell);
            // Only a lower bound, as the action runs a little longer than the cast; the exact
            // figure is checked in the quick-casting test.
            EXPECT_GE(m.actionTimer, kCastTime);
        }
    }
}

TEST_F(ItemUse, DrinksPlayTheirAnimationAndTheManaDraughtHoldsTheBody) {
    MonsterData& m = Hero();
    Give(8, 1, 30, 2);
    // The result array is optional: a null pointer is accepted here.
    ASSERT_EQ(UseItemFromSlot(kHero, -1, kSlot, 0, nullptr), 0);
    EXPECT_EQ(m.actionTimer, 1800);
    EXPECT_EQ(m.bodyState, BODY_NORMAL);

    Hero();
    Give(8, 9, 0, 2);
    ASSERT_EQ(UseItemFromSlot(kHero, -1, kSlot, 0, nullptr), 0);
    EXPECT_EQ(m.actionTimer, 1500);
    // A plain potion holds only the action timer; the mana draught also stuns the body for the
    // same 1500 ms.
    EXPECT_EQ(m.bodyState, BODY_STUNNED);
    EXPECT_EQ(m.bodyTimer, 1500) << "held for 1.5 s";
}

TEST_F(ItemUse, ACurePotionCuresItsFamilyAndAHeldHeroMayStillDrinkSomeItems) {
    MonsterData& m = Hero();
    m.statuses[6].value = 9000;  // poisoned
    Give(8, 7, 3, 2);            // family 3: poison
    ASSERT_EQ(UseItemFromSlot(kHero, -1, kSlot, 0, nullptr), 0);
    EXPECT_EQ(m.statuses[6].value, 0);

    // A hero in the middle of an action may not drink...
    Hero().actionTimer = 800;
    Give(8, 1, 30, 2);
    // The call returns 0 although nothing is drunk, so the unchanged hit points are the real
    // check.
    EXPECT_EQ(UseItemFromSlot(kHero, -1, kSlot, 0, nullptr), 0);
    EXPECT_EQ(Monster[kHero].hitPoints, 50);
    // ...unless held by a status and the item is one of the two that free it.
    for (int spell : {85, 97}) {
        SCOPED_TRACE(spell);
        MonsterData& h = Hero();
        h.actionTimer = 800;
        h.statuses[12].value = 3000;
        // The spell number is also the amount healed: 50 + 85 and 50 + 97 both pass the maximum,
        // so the hero ends at 100 either way.
        Give(8, 1, spell, 2);
        EXPECT_EQ(UseItemFromSlot(kHero, -1, kSlot, 0, nullptr), 0);
        EXPECT_EQ(h.hitPoints, 100) << "used";
    }
}

TEST_F(ItemUse, AQuickCastingHeroCastsInHalfASecond) {
    for (const bool quick : {false, true}) {
        SCOPED_TRACE(quick);
        MonsterData& m = Hero();
        if (quick) m.conditionMask |= 1u << 31;
        Give(9, 4, kSpell, 2);
        // In numbers, 500 + 100 = 600 ms when quick and 2000 + 100 = 2100 ms otherwise.
        ASSERT_EQ(UseItemFromSlot(kHero, -1, kSlot, 0, nullptr), 0);
        // The launch is due at the end of the cast; the action lasts 100 ms longer.
        EXPECT_EQ(m.actionTimer, (quick ? 500 : kCastTime) + 100);
    }
}

TEST_F(ItemUse, MonstersPayFromTheirSchoolPool) {
    const SpellDef& spell = gSpellData[Spell_GetIndex(kSpell)];
    // A spell of level 0 would cost nothing, and the pool one short of the price would be
    // negative.
    ASSERT_GT(spell.level, 0);
    // The price is the spell's level. One point short means no cast and an untouched pool, exactly
    // enough leaves 0, and three more leaves 3.
    struct Case {
        int pool;
        bool casts;
    } cases[] = {{spell.level - 1, false}, {spell.level, true}, {spell.level + 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pool);
        MonsterData& m = Creature(kMonster, 2000, 0);
        m.schoolPools[spell.school] = static_cast<int16_t>(c.pool);
        // Returns 0 even when the pool is too small, so the refusal has to be read from the action
        // state and the pool.
        EXPECT_EQ(UseMonsterItem(kMonster, kHero, kSpell, -1), 0);
        EXPECT_EQ(m.actionState == ACTION_CASTING, c.casts);
        EXPECT_EQ(Launched(kMonster, kSpell), c.casts);
        EXPECT_EQ(m.schoolPools[spell.school], c.casts ? c.pool - spell.level : c.pool);
    }
}

TEST_F(ItemUse, TheSpecialSpellsShareOneCooldown) {
    MonsterData& m = Creature(kMonster, 2000, 0);
    for (int16_t& pool : m.schoolPools) pool = 100;
    // Entry 5 is no pool to pay from: it holds the cooldown the special spells share, and 0 means
    // they are ready. The loop above has just set it to 100, so the order matters.
    m.schoolPools[5] = 0;
    ASSERT_EQ(UseMonsterItem(kMonster, kHero, 31, -1), 0);
    ASSERT_EQ(m.actionState, ACTION_CASTING);
    EXPECT_EQ(m.schoolPools[5], 20000);
    // Undoes the first cast by hand, so that nothing but the shared cooldown can hold back the
    // next spell.
    m.actionState = ACTION_FREE;
    m.actionTimer = m.bodyTimer = 0;
    m.bodyState = BODY_NORMAL;
    m.spellName = nullptr;
    EXPECT_EQ(UseMonsterItem(kMonster, kHero, 77, -1), 0);
    EXPECT_FALSE(Launched(kMonster, 77)) << "77 waits for the cooldown of 31";
    // Clearing this one entry is enough to let the same call through, which proves it was the
    // cause.
    m.schoolPools[5] = 0;
    EXPECT_EQ(UseMonsterItem(kMonster, kHero, 77, -1), 0);
    EXPECT_TRUE(Launched(kMonster, 77));
}

TEST_F(ItemUse, ACasterUnderStatusTwoLosesOrdinaryCastsButNotSpecialOnes) {
    struct Case {
        int spell;
        bool launched;
    } cases[] = {{kSpell, false}, {8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spell);
        MonsterData& m = Hero();
        m.mana = gPCData[kHero].mana = 100;
        // Status 2 does not stop the use of the item, only the launch at its end, and only for
        // ordinary spells such as kSpell.
        m.statuses[2].value = 5000;
        Give(7, 4, c.spell, 1).manaCost = 10;
        Slot().flags = 0;
        // The spell argument is 0 because the spell is taken from the item in the slot.
        EXPECT_EQ(UseMonsterItem(kHero, -1, 0, kSlot), 0);
        EXPECT_EQ(m.actionState, ACTION_CASTING) << "the animation starts either way";
        EXPECT_EQ(m.mana, 90) << "and the price is paid";
        EXPECT_EQ(Slot().cooldownLeft, kReuse);
        EXPECT_EQ(Launched(kHero, c.spell), c.launched);
    }
}

TEST_F(ItemUse, AHostileSpellAtNothingIsRefundedWhenNoFoeIsNear) {
    MonsterData& m = Hero();
    m.mana = gPCData[kHero].mana = 100;
    Give(7, 4, 11, 1).manaCost = 30;
    EXPECT_EQ(UseMonsterItem(kHero, -1, 0, kSlot), -1);
    // The mana is back at its full 100, not 70, and the slot is free again, so the second try
    // below can use the same item at once.
    EXPECT_EQ(m.mana, 100) << "the mana comes back";
    EXPECT_EQ(Slot().cooldownLeft, 0) << "and the cooldown is cleared";
    EXPECT_NE(m.actionState, ACTION_CASTING);

    // With a foe ahead, the spell goes to it.
    Creature(kMonster, 0, 3000);
    EXPECT_EQ(UseMonsterItem(kHero, -1, 0, kSlot), 0);
    EXPECT_EQ(m.mana, 70);
    EXPECT_EQ(m.targetRow, kMonster);
}

TEST_F(ItemUse, TheFreeingSpellFirstOnlyLiftsTheCondition) {
    MonsterData& m = Hero();
    m.mana = gPCData[kHero].mana = 100;
    ApplyMonsterCondition(kHero, 2, 0, 60000);
    // The search gives the index of the condition, or a negative number when there is none, so
    // index 0 counts as found.
    ASSERT_GE(FindMonsterCondition(kHero, 2), 0);
    Give(7, 4, 145, 2);
    EXPECT_EQ(UseMonsterItem(kHero, -1, 0, kSlot), 0);
    EXPECT_LT(FindMonsterCondition(kHero, 2), 0);
    EXPECT_FALSE(Launched(kHero, 145)) << "the spell only switched the condition off";
    // Clears the slot's cooldown, so that the second use is judged by the missing condition alone.
    Slot().cooldownLeft = 0;
    EXPECT_EQ(UseMonsterItem(kHero, -1, 0, kSlot), 0);
    EXPECT_TRUE(Launched(kHero, 145)) << "used again it is cast";
}

TEST_F(ItemUse, SomeMonsterKindsHoldTheirBodyWhileCasting) {
    struct Case {
        int kind;
        int bodyTimer;
    } cases[] = {{40, 3000}, {27, 2599}, {37, 3900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        MonsterData& m = Creature(kMonster, 2000, 0);
        for (int16_t& pool : m.schoolPools) pool = 100;
        // Must come after the loop, which would otherwise leave 100 in the cooldown entry.
        m.schoolPools[5] = 0;
        m.modelKind = static_cast<int16_t>(c.kind);
        ASSERT_EQ(UseMonsterItem(kMonster, kHero, kSpell, -1), 0);
        // The hold depends on the monster's kind: all three cast the same spell, yet the times run
        // from 2599 to 3900 ms.
        EXPECT_EQ(m.bodyTimer, c.bodyTimer);
    }
}

TEST_F(ItemUse, ChargesAreUsedUpByTheItemsRule) {
    // Taking more than there is stops at 0: three arrows less five leave none. Whether an item at
    // 0 also leaves its slot depends on its class, charge mode and use rule, so the cases differ
    // in one of these at a time where they can.
    struct Case {
        const char* name;
        int itemClass, chargeMode, useRule, count, amount;
        int countAfter;
        bool emptied;
    } cases[] = {
        {"three arrows less five", 3, 0, 0, 3, 5, 0, true},
        {"a stack loses one", 8, 0, 0, 3, 1, 2, false},
        {"a counted item keeps its place", 19, 0, 0, 1, 1, 0, false},
        {"a self-charging weapon keeps its place", 1, 4, 0, 1, 1, 0, false},
        {"an item with a use rule keeps its place", 8, 0, 1, 1, 1, 0, false},
        {"spell items have no charges", 7, 0, 0, 1, 1, 1, false},
        {"charged tools have no charges here", 11, 0, 0, 4, 1, 4, false},
        {"an empty count stays", 8, 0, 0, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemDef& d = Give(c.itemClass, 0, 0, c.count, c.useRule);
        d.chargeMode = static_cast<int16_t>(c.chargeMode);
        UseItemCharge(kHero, kSlot, c.amount);
        // An empty count and an empty slot are different things: an item that keeps its place
        // still has its id at count 0.
        EXPECT_EQ(Slot().itemId, c.emptied ? 0 : kItem);
        EXPECT_EQ(Slot().count, c.countAfter);
        EXPECT_EQ(GetItemCount(kHero, kSlot), c.countAfter);
    }
    // The two slots just outside the valid range, one below and one above, give 0 like an empty
    // slot.
    EXPECT_EQ(GetItemCount(kHero, -1), 0);
    EXPECT_EQ(GetItemCount(kHero, kInventorySlots), 0);
    EXPECT_EQ(GetItemCount(kMonster, kSlot), 0) << "only heroes have inventories";
}

}  // namespace
