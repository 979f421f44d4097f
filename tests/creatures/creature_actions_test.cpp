// Creature actions: bashing props open, picking up, giving and stealing, flight, the charm,
// death strike and knock-out rolls, staff volleys, bow shots and the action-time rules.
#include "creatures/creature_actions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "characters/pc_skills.h"
#include "characters/spell_table.h"
#include "creatures/monster_update.h"
#include "net/net_state.h"
#include "objects/object_defs.h"
#include "objects/treasure.h"
#include "script/npc_dialog_rec.h"
#include "script/scene.h"
#include "shell/spoke.h"
#include "shell/stay.h"
#include "tests/creatures/combat_fixture.h"

namespace {

// Table rows used throughout: the hero's row indexes both Monster and gPCData, the monster's only
// Monster. The monster's level is set through recs[kMonster % 16].
constexpr int kHero = 0, kMonster = 9;

// Base fixture: one hero at the origin and one monster 400 ahead of it. Tests call an action
// function, then read Monster, gPCData or the event queue. These tables are global, so a test that
// loops over cases has to put back whatever the previous case changed.
struct Actions : vxtest::CombatWorld {
    void SetUp() override {
        CombatWorld::SetUp();
        gSpokeNumber = 10;
        gNetPlayerTable = NetPlayerTable{};
        gNetPlayerTable.playerId[0] = 1;
        Creature(kHero, 0, 0);
        // Same id as gNetPlayerTable.playerId[0], which ties this hero to player 0.
        gPCData[kHero].owner = 1;
        Creature(kMonster, 0, 400, 100, 256.0f, 1600.0f, 512.0f);  // in front of the hero, facing it
    }

    // The queued events of `row` of `type`.
    static std::vector<ZEMEvent> Queued(int row, int type) {
        // Returns copies in queue order, so a result stays valid after the queue is cleared or
        // processed. An empty result means nothing of that type was queued for the row.
        std::vector<ZEMEvent> out;
        for (int i = 0; i < gZEMEventCount; ++i)
            if (gZEMEvents[i].source == row && gZEMEvents[i].type == type) out.push_back(gZEMEvents[i]);
        return out;
    }

    // How often `run` (on many seeds) leaves `hit` true, in percent.
    template <typename Run, typename Hit>
    static int Percent(Run&& run, Hit&& hit, int trials = 3000) {
        // The seeds are fixed by the trial number, so a percentage is the same on every run. State
        // left by one trial is still there in the next, so `run` has to reset whatever `hit` looks
        // at. `hit` is called exactly once a trial.
        int n = 0;
        for (int t = 0; t < trials; ++t) {
            // Adding one keeps trial 0 from seeding with 0; the odd multiplier gives each trial a
            // different seed.
            gRandSeed = static_cast<uint32_t>(t + 1) * 2654435761u;
            run();
            n += hit() ? 1 : 0;
        }
        // Integer division rounds down: 2999 hits in 3000 trials give 99, so an expected 100 means
        // every trial hit.
        return n * 100 / trials;
    }

    // Traits are packed 32 to a word: trait 31 is bit 31 of word 0, trait 32 would be bit 0 of
    // word 1.
    static void GiveTrait(int row, int trait) { gPCData[row].traits[trait / 32] |= 1u << (trait % 32); }
};

// A breakable prop whose treasure tables each award their own number as experience, so the
// table a bash opens shows in the hero's pending experience.
struct Bash : Actions {
    // The prop's index in gTerrObj; its object tag is OBJTAG_PROP plus this number.
    static constexpr int kProp = 50;
    GOBJ* prop = nullptr;
    PropRecord records[2] = {};
    TreasureTable tables[4] = {};
    void SetUp() override {
        Actions::SetUp();
        prop = GOBJ_New();
        prop->tag = OBJTAG_PROP + kProp;
        prop->base[0] = kX;
        prop->base[2] = kZ + 600.0f;
        gTerrObj[kProp] = prop;
        // This flag is what makes a prop breakable: the first Bash test clears it and expects the
        // bash to be refused.
        records[0].flags = 0x4000;
        records[1].flags = 0x4000;
        gPropRec[33] = &records[0];
        gPropRec[5] = &records[1];
        // The count has to reach the highest table number used below, 285.
        gNumTreasureTables = 285;
        for (int i = 0; i < 4; ++i) {
            // The constant is one less than the table's number because the 1, 1 before it
            // contribute one more: for i = 0, 281 + 1 = 282, the index the table is stored under.
            tables[i].entry[0] = {TREASURE_XP, 100, 1, 1, 281 + i, 0, 0};
            gTreasureTables[282 + i] = &tables[i];
        }
    }
    void TearDown() override {
        // The global tables point at members of this fixture and at the prop, so they are cleared
        // before those go away.
        gTerrObj[kProp] = nullptr;
        GOBJ_Free(prop);
        gPropRec[33] = gPropRec[5] = nullptr;
        for (int i = 0; i < 4; ++i) gTreasureTables[282 + i] = nullptr;
        gNumTreasureTables = 0;
    }
    // The table one bash of prop record `rec` opens.
    int Open(int rec) {
        // Clearing the flags closes the prop again, so it can be bashed thousands of times.
        // Experience piles up in gPendingExperience, hence the difference: a rise of 283 means
        // table 283 was opened.
        gTerrObjRecNo[kProp] = rec;
        prop->flags = 0;
        const int before = gPendingExperience[kHero];
        ResolveObjectBash(kHero, kProp);
        return gPendingExperience[kHero] - before;
    }
};

}  // namespace

// The swing and its effect are separate: BashObject only sets the action state and queues events,
// and the prop opens when the queue is processed. The sound at 250 ms comes before the blow at
// 350, and both fall inside the 500 ms action.
TEST_F(Bash, ABashSwingsThenOpensTheProp) {
    gTerrObjRecNo[kProp] = 33;
    BashObject(kHero, OBJTAG_PROP + kProp);
    EXPECT_EQ(Monster[kHero].actionState, ACTION_BASHING);
    EXPECT_EQ(Monster[kHero].actionTimer, 500);
    ASSERT_EQ(Queued(kHero, ZEMEV_BASH).size(), 1u);
    EXPECT_EQ(Queued(kHero, ZEMEV_BASH)[0].delay, 350);
    EXPECT_EQ(Queued(kHero, ZEMEV_SOUND)[0].delay, 250);
    // 400 is past the blow's 350 ms delay, so processing the queue now carries it out.
    SetFrame(400);
    ZEMEvent_ProcessQueue();
    EXPECT_TRUE(prop->flags & GOBJF_OPENED);
    // The roll decides which table opens, so only a lower bound holds: the lowest table awards
    // 282.
    EXPECT_GE(gPendingExperience[kHero], 282);

    // An unbreakable prop is left alone.
    records[0].flags = 0;
    // The first bash left the hero in ACTION_BASHING. Freeing it and emptying the queue means any
    // change seen below would come from the second call.
    Monster[kHero].actionState = ACTION_FREE;
    ZEMEvent_ClearQueue();
    BashObject(kHero, kProp);
    EXPECT_EQ(Monster[kHero].actionState, ACTION_FREE);
    EXPECT_EQ(gZEMEventCount, 0);
}

TEST_F(Bash, TheTreasureTableByRollRecordAndSpoke) {
    // Spoke 10 splits the roll 60/30/10. Adding five for record 33 moves five points from the
    // first table to the third: 55/30/15. Spoke 47 lifts two thirds of each share by one table:
    // 60/3 = 20, then 40 + 30/3 = 50, then 20 + 10/3 = 23, then 20/3 = 7.
    struct Case {
        int spoke, rec;
        int percent[4];  // of tables 282..285
    } cases[] = {
        {10, 5, {60, 30, 10, 0}},
        {10, 33, {55, 30, 15, 0}},  // five added to the roll
        {47, 5, {20, 50, 23, 7}},   // one table up two times in three
    };
    for (const Case& c : cases) {
        gSpokeNumber = c.spoke;
        for (int t = 0; t < 4; ++t) {
            // The bash happens inside the hit test, so the run step is empty. Each of the four
            // tables is measured over the same 3000 seeds, so the four shares describe the same
            // set of rolls.
            const int p = Percent([] {}, [&] { return Open(c.rec) == 282 + t; });
            EXPECT_NEAR(p, c.percent[t], 4) << c.spoke << " " << c.rec << " table " << 282 + t;
        }
    }
}

// The object leaves the world in every case, including the one where the hero gets nothing. What
// differs is the side effect: inventory, text box, switch or explosion.
TEST_F(Actions, PickingUpTakesTheItemOutOfTheWorld) {
    struct Case {
        const char* name;
        uint32_t itemFlags;
        int trigger, document;
        bool taken;
    } cases[] = {
        {"a plain item", 0, 0, 0, true},
        {"a letter opens its text", 0, 0, 1020, true},
        {"a trigger sets its switch", 0, 0x8007, 0, true},
        {"an item that explodes when touched", 0x100000, 0, 0, false},
    };
    constexpr int kItem = 29, kIndex = 60;
    for (const Case& c : cases) {
        ItemDef& d = Item(kItem, 1);
        d.flags = c.itemFlags;
        d.pickupTrigger = static_cast<int16_t>(c.trigger);
        d.documentNumber = c.document;
        // An empty record for each case, or the item taken in an earlier case would be counted
        // again in `carried`.
        gPCData[kHero] = PCRecord{};
        Creature(kHero, 0, 0);
        // A nonzero start value, so that the 0 expected after the explosion shows that the pickup
        // changed it.
        Monster[kHero].hitMask = 0xFF;
        gStayTextBoxRequest = 0;
        gSwitchState[0][37] = 0;
        GOBJ* o = GOBJ_New();
        o->tag = OBJTAG_ITEM + kIndex;
        o->base[0] = kX + 300.0f;
        o->base[2] = kZ;
        ADDOLIST(o, o->base);
        gTerrObj[kIndex] = o;
        gTerrObjRecNo[kIndex] = kItem;
        // Row 10 matches the spoke number chosen in the fixture's SetUp. The entry must go back to
        // -1, or the slot would still name an object that is gone.
        gOccupiedSlot[10][2] = kIndex;

        PickUpItemObject(kHero, kIndex);
        EXPECT_EQ(gTerrObj[kIndex], nullptr) << c.name;
        EXPECT_EQ(gOccupiedSlot[10][2], -1) << c.name;
        int carried = 0;
        for (const ItemInstance& it : gPCData[kHero].inventory) carried += it.itemId == kItem;
        EXPECT_EQ(carried, c.taken ? 1 : 0) << c.name;
        EXPECT_EQ(gStayTextBoxRequest, c.document ? 9 : 0) << c.name;
        if (c.document) {
            EXPECT_EQ(gStayTextBoxText, c.document);
        }
        EXPECT_EQ(gSwitchState[0][37], c.trigger ? 1 : 0) << c.name;
        if (!c.taken) {
            EXPECT_EQ(Monster[kHero].hitMask, 0) << c.name;
        }
    }
}

// The giving action starts in all three cases, even when the receiver cannot take the item; only
// the transfer depends on who receives it. The hero's actionSlot must already name the inventory
// slot being given.
TEST_F(Actions, GivingHandsTheActionSlotsItemOver) {
    struct Case {
        const char* name;
        int receiver;
        bool npc, handed;
    } cases[] = {
        {"to another hero", 1, false, true},
        {"to an NPC, who takes it into its store", kMonster, true, true},
        {"to a plain monster: kept", kMonster, false, false},
    };
    NPCDialogRec npc{};
    ItemInstance stock[2]{};
    int32_t prices[2]{};
    npc.storeCount = 2;
    npc.storeItems = stock;
    npc.storePrices = prices;
    for (const Case& c : cases) {
        // Emptied for each case so the store has a free place and a hit in stock[0] belongs to
        // this case.
        stock[0] = ItemInstance{};
        Creature(1, 0, 300);
        Creature(kHero, 0, 0);
        gPCData[kHero] = PCRecord{};
        gPCData[1] = PCRecord{};
        Item(29, 1);
        gPCData[kHero].inventory[5].itemId = 29;
        Monster[kHero].actionSlot = 5;
        Monster[kMonster].npc = c.npc ? &npc : nullptr;
        GiveItemToMonster(kHero, c.receiver, 5);
        EXPECT_EQ(Monster[kHero].actionState, ACTION_GIVING) << c.name;
        EXPECT_EQ(Monster[kHero].actionSubState, 5) << c.name;
        EXPECT_EQ(gPCData[kHero].inventory[5].itemId, c.handed ? 0 : 29) << c.name;
        int received = 0;
        for (const ItemInstance& it : gPCData[1].inventory) received += it.itemId == 29;
        EXPECT_EQ(received, c.receiver == 1 ? 1 : 0) << c.name;
        EXPECT_EQ(stock[0].itemId, c.npc ? 29 : 0) << c.name;
    }
    // `npc` is local to this test while Monster is global, so the pointer must not outlive it.
    Monster[kMonster].npc = nullptr;
    // The item was kept in the last case and is still in slot 5, so the missing action slot is the
    // reason nothing happens here.
    Monster[kHero].actionState = ACTION_FREE;
    Monster[kHero].actionSlot = -1;
    GiveItemToMonster(kHero, 1, 5);
    EXPECT_EQ(Monster[kHero].actionState, ACTION_FREE) << "no action slot: nothing";
}

TEST_F(Actions, AMonsterThiefTakesGoldAndMayRun) {
    // Thief and victim at level 30, 100 gold: the most it can take; it carries it off as pile 725.
    recs[kMonster % 16].data.level = 30;
    // Snapshot of the thief before any theft. Each trial restores it, because a success fills an
    // item slot and may set MONF_FLEEING, which would otherwise count as a hit in later trials.
    const MonsterData fresh = Monster[kMonster];
    auto steal = [&](bool fullHands) {
        Monster[kMonster] = fresh;
        // Ten items fill slots 0 to 9 and leave no place for the gold pile.
        if (fullHands)
            for (int s = 0; s < 10; ++s) Monster[kMonster].items[s].itemId = 29;
        gPCData[kHero].level = 30;
        gPCData[kHero].gold = 100;
        StealGold(kMonster, kHero);
    };
    const int took = Percent([&] { steal(false); }, [] { return gPCData[kHero].gold == 0; });
    EXPECT_NEAR(took, 90, 3) << "the chance is capped at 90";
    const int fled = Percent([&] { steal(false); }, [] { return (Monster[kMonster].flags & MONF_FLEEING) != 0; });
    // Fleeing is rolled only after a successful theft, so the two chances multiply: 90% x 1/5 =
    // 18%.
    EXPECT_NEAR(fled, 18, 3) << "flees one time in five after a success";
    // Tries seeds until a theft succeeds. If the last trial above was already a success, the gold
    // is 0 and the loop body is skipped; either way the item checks below look at a thief that has
    // just stolen.
    for (uint32_t seed = 1; gPCData[kHero].gold != 0; ++seed) {
        gRandSeed = seed;
        steal(false);
    }
    EXPECT_EQ(Monster[kMonster].items[9].itemId, 725) << "the highest free slot";
    EXPECT_EQ(Monster[kMonster].items[8].itemId, 0);

    // Hands full: it always runs and keeps no pile, though the gold is gone.
    const int ran = Percent([&] { steal(true); },
                            [] { return gPCData[kHero].gold == 0 && (Monster[kMonster].flags & MONF_FLEEING); });
    // Both conditions must hold together, so reaching the full 90% means that practically every
    // successful theft ended in flight.
    EXPECT_NEAR(ran, 90, 3);
}

// A hero uses the same StealGold call, but success shows only in skill 31. Neither the hero's gold
// nor its creature items may change over the 3000 attempts.
TEST_F(Actions, AHeroThiefOnlyTrainsTheft) {
    recs[kMonster % 16].data.level = 30;
    gPCData[kHero].skills[31].level = 20;  // (2 x 20 - 30) x 5 = 50
    const int gold = gPCData[kHero].gold;
    const int trained = Percent(
        [] {
            // Cleared for each attempt so that practice found afterwards was earned by this one.
            gPCData[kHero].skills[31].practice = 0;
            StealGold(kHero, kMonster);
        },
        [] { return gPCData[kHero].skills[31].practice > 0 || gPCData[kHero].skills[31].level > 20; });
    EXPECT_NEAR(trained, 50, 3);
    EXPECT_EQ(gPCData[kHero].gold, gold);
    for (const ItemInstance& it : Monster[kHero].items) EXPECT_EQ(it.itemId, 0);
}

// StealFromMonster takes the thief first and the victim second. It only starts the motion and
// queues ZEMEV_STEALGOLD 400 ms ahead, well inside the 1100 ms action.
TEST_F(Actions, AStartedTheftWaitsForItsEvent) {
    Monster[kMonster].modelKind = 22;
    Monster[kMonster].actionDelay = 100;
    StealFromMonster(kMonster, kHero);
    EXPECT_EQ(Monster[kMonster].actionState, ACTION_BASHING);
    EXPECT_EQ(Monster[kMonster].actionTimer, 1100) << "its action delay + 1000";
    ASSERT_EQ(Queued(kMonster, ZEMEV_STEALGOLD).size(), 1u);
    EXPECT_EQ(Queued(kMonster, ZEMEV_STEALGOLD)[0].delay, 400);
    EXPECT_EQ(Queued(kMonster, ZEMEV_STEALGOLD)[0].target, kHero);

    // The queue and action state are reset first, so the companion flag is the one thing that
    // differs from the theft that worked above.
    ZEMEvent_ClearQueue();
    Monster[kMonster].actionState = ACTION_FREE;
    Monster[kMonster].flags |= MONF_COMPANION;
    StealFromMonster(kMonster, kHero);
    EXPECT_EQ(gZEMEventCount, 0) << "companions do not steal";
}

TEST_F(Actions, FleeingRunsFromTheFoe) {
    // The monster starts in mid-attack to show that fleeing cancels the running action and its
    // remaining time.
    Monster[kMonster].actionState = ACTION_ATTACKING;
    Monster[kMonster].actionTimer = 900;
    StartFleeing(kMonster, kHero, 60000);
    const MonsterData& m = Monster[kMonster];
    EXPECT_EQ(m.fleeTime, 60000);
    // Comparing against both flags requires both to be set; a plain nonzero test would pass with
    // one of them.
    EXPECT_EQ(m.flags & (MONF_FLEEING | MONF_NONCOMBAT), MONF_FLEEING | MONF_NONCOMBAT);
    EXPECT_EQ(m.actionState, ACTION_FREE);
    EXPECT_EQ(m.actionTimer, 0);
    EXPECT_EQ(m.blockingTime, 2000);
}

// One table drives three separate rolls on the same kinds of target. Health matters to the death
// strike alone: at 125 it drops from 83 to 0, while charm and knock-out stay the same.
// Invulnerability stops all three, and a hero can be struck or knocked out but not charmed.
TEST_F(Actions, CharmDeathStrikeAndKnockOutRolls) {
    struct Case {
        const char* name;
        int target;
        int hp;
        bool immune;
        int before11;              // status 11 before (a charmed or summoned creature)
        int charm, strike, knock;  // percent
    } cases[] = {
        {"a weak monster", kMonster, 1, false, 0, 100, 83, 80},
        {"a sturdy monster", kMonster, 125, false, 0, 100, 0, 80},
        {"an immune monster", kMonster, 1, true, 0, 0, 0, 0},
        {"an already charmed monster", kMonster, 1, false, 5, 0, 83, 80},
        {"a hero", 1, 1, false, 0, 0, 83, 80},
    };
    recs[kMonster % 16].data.level = 0;
    gPCData[kHero].level = 10;
    for (const Case& c : cases) {
        // Rebuilds the target before every trial, since a success leaves it charmed, dead or
        // downed. A party member's level is in gPCData, while the monster's comes from the record
        // set to 0 above.
        auto fresh = [&] {
            MonsterData& t = Creature(c.target, 0, 400, c.hp);
            if (c.immune) t.flags |= MONF_INVULNERABLE;
            t.statuses[11].value = c.before11;
            if (c.target < kPartyRows) gPCData[c.target].level = 0;
        };
        const int charm = Percent(
            [&] {
                fresh();
                // Status 11 holds the charmer's row plus one, so row 0 is stored as 1 and 0 can
                // mean uncharmed. A creature already holding 5 keeps it, which counts as a
                // failure.
                CharmMonster(c.target, kHero, 30000);
            },
            [&] { return Monster[c.target].statuses[11].value == kHero + 1; });
        // Charm has no chance in it, it works or it does not, so the match is exact. The other two
        // are rolled and get a tolerance of 3.
        EXPECT_EQ(charm, c.charm) << c.name;
        const int strike = Percent(
            [&] {
                fresh();
                TryDeathStrike(c.target, kHero);
            },
            [&] { return Monster[c.target].lifeState >= LIFE_DEAD; });
        EXPECT_NEAR(strike, c.strike, 3) << c.name;
        const int knock = Percent(
            [&] {
                fresh();
                TryKnockOut(c.target, kHero);
            },
            [&] { return Monster[c.target].lifeState == LIFE_DOWNED; });
        EXPECT_NEAR(knock, c.knock, 3) << c.name;
    }
    // A charm lasts its time; a knocked-out hero's record is downed too.
    Creature(kMonster, 0, 400);
    CharmMonster(kMonster, kHero, 30000);
    EXPECT_EQ(Monster[kMonster].statuses[15].value, 30000);
    // Ends only once row 1 is downed, whether by a new seed here or already by the last trial
    // above, so the record check after it has a real knock-out to look at.
    for (uint32_t seed = 1; Monster[1].lifeState != LIFE_DOWNED; ++seed) {
        Creature(1, 0, 400);
        gRandSeed = seed;
        TryKnockOut(1, kHero);
    }
    EXPECT_EQ(gPCData[1].lifeState, LIFE_DOWNED);
}

TEST_F(Actions, StaffVolleysByKind) {
    struct Shot {
        int delay;  // ms
        float aim;
    };
    // Kind 10 fires five shots 125 ms apart, each aimed 18 further round, from -18 to 54. Kind 11
    // fires three, 250 ms apart in steps of 12. Kind 40 fires one straight shot at once, without
    // sound.
    struct Case {
        int kind, visual, spellRow, sound;
        std::vector<Shot> shots;
    } cases[] = {
        {10, 126, Spell_GetIndex(15), 16, {{500, -18}, {625, 0}, {750, 18}, {875, 36}, {1000, 54}}},
        {11, 126, Spell_GetIndex(15), 16, {{500, -12}, {750, 0}, {1000, 12}}},
        {40, 40, 40, -1, {{0, 0}}},  // any other kind names its spell row and visual itself
    };
    constexpr int kStaff = 120;
    ItemDef& d = Item(kStaff, 1, 3);
    d.chargeMode = 1;
    d.castTime = 800;
    // Hand 0 holds an inventory index, not an item id: the staff is in inventory slot 7, and that
    // slot's count is its remaining charges.
    gPCData[kHero].weaponSlots[0] = 7;
    for (const Case& c : cases) {
        ZEMEvent_ClearQueue();
        Monster[kHero].actionState = ACTION_FREE;
        Monster[kHero].actionTimer = 0;
        Monster[kHero].targetRow = kMonster;
        gPCData[kHero].inventory[7] = ItemInstance{};
        gPCData[kHero].inventory[7].itemId = kStaff;
        gPCData[kHero].inventory[7].count = 3;
        FireStaff(kHero, 0, c.kind);
        const auto launches = Queued(kHero, ZEMEV_PCLAUNCH);
        // Must stop the test on a mismatch, because the loop below indexes c.shots by the number
        // of launches.
        ASSERT_EQ(launches.size(), c.shots.size()) << c.kind;
        for (size_t i = 0; i < launches.size(); ++i) {
            const ZEMEvent& e = launches[i];
            EXPECT_EQ(e.target, kMonster);
            // Visual in the upper half, spell row in the lower: kind 40 gives 40 x 65536 + 40 =
            // 2621480. The mask keeps a negative row from spilling into the visual.
            EXPECT_EQ(e.parameter, c.visual * 65536 + (c.spellRow & 0xFFFF)) << c.kind;
            EXPECT_EQ(e.delay, c.shots[i].delay) << c.kind << " shot " << i;
            // word5 carries the bits of a float, not a converted integer. Exact comparison works
            // because these whole numbers have exact float forms.
            EXPECT_EQ(std::bit_cast<float>(e.word5), c.shots[i].aim) << c.kind << " shot " << i;
            EXPECT_EQ(e.word6, 0x20000000 | kStaff) << "the launch word names the staff";
        }
        EXPECT_EQ(Queued(kHero, ZEMEV_SOUND).size(), c.sound == -1 ? 0u : c.shots.size()) << c.kind;
        EXPECT_EQ(gPCData[kHero].inventory[7].count, 2) << "one charge a volley";
        EXPECT_EQ(Monster[kHero].actionState, ACTION_CASTING);
        EXPECT_GE(Monster[kHero].actionTimer, 800);
    }
    // Out of charges: nothing at all.
    ZEMEvent_ClearQueue();
    Monster[kHero].actionState = ACTION_FREE;
    Monster[kHero].actionTimer = 0;
    gPCData[kHero].inventory[7].count = 0;
    ZEMEvent_ClearQueue();
    // A kind that fired five shots above must now leave the queue, the state and the timer
    // untouched.
    FireStaff(kHero, 0, 10);
    EXPECT_EQ(gZEMEventCount, 0);
    EXPECT_EQ(Monster[kHero].actionState, ACTION_FREE);
    EXPECT_EQ(Monster[kHero].actionTimer, 0);
    EXPECT_EQ(HasWeaponCharge(kHero), 0);
    gPCData[kHero].inventory[7].count = 1;
    EXPECT_EQ(HasWeaponCharge(kHero), 1);
    d.chargeMode = 0;
    gPCData[kHero].inventory[7].count = 0;
    EXPECT_EQ(HasWeaponCharge(kHero), 1) << "a staff that needs no charges";
}

// The times depend on the body that draws the bow, not on the bow: all five cases share one
// weapon. The arrow is attached to the hand first and thrown later, as two events queued together.
TEST_F(Actions, BowShotsNockAndLooseByBody) {
    struct Case {
        int row, modelKind;
        int nock, release;  // ms
    } cases[] = {
        {kHero, 1, 500, 933},      {kHero, 2, 300, 600},    {kMonster, 14, 300, 600},
        {kMonster, 38, 300, 1000}, {kMonster, 3, 500, 933},
    };
    constexpr int kBow = 121, kArrow = 122;
    ItemDef& d = Item(kBow, 1, 2);
    // The arrow's id reaches the nock event through the bow's definition; the test hands out the
    // bow only.
    d.ammoItemId = kArrow;
    d.missileRange = 30000;
    for (const Case& c : cases) {
        ZEMEvent_ClearQueue();
        Creature(kHero, 0, 0);
        Creature(kMonster, 0, 3000, 100, 256.0f, 1600.0f, 512.0f);
        if (c.row == kHero) {
            gPCData[kHero].modelKind = static_cast<int16_t>(c.modelKind);
            // Heroes and monsters keep weapons in different places: a hero's weaponSlots lead to
            // gPCData inventory, a monster's weaponHands to its own items. Hand 1 is filled here,
            // so ShootBow is called with 1.
            gPCData[kHero].weaponSlots[1] = 11;
            gPCData[kHero].inventory[11].itemId = kBow;
        } else {
            Monster[kMonster].modelKind = static_cast<int16_t>(c.modelKind);
            Monster[kMonster].weaponHands[1] = 2;
            Monster[kMonster].items[2].itemId = kBow;
            Monster[kMonster].targetRow = kHero;
        }
        ShootBow(c.row, 1);
        const auto nocks = Queued(c.row, ZEMEV_ATTACH);
        const auto shots = Queued(c.row, ZEMEV_THROW);
        ASSERT_EQ(nocks.size(), 1u) << c.modelKind;
        ASSERT_EQ(shots.size(), 1u) << c.modelKind;
        EXPECT_EQ(nocks[0].parameter, kArrow);
        EXPECT_EQ(nocks[0].delay, c.nock) << c.modelKind;
        EXPECT_EQ(shots[0].delay, c.release) << c.modelKind;
        // The monster was given its targetRow, while the test sets none for the hero, yet the
        // hero's shot must still name the monster in front of it.
        EXPECT_EQ(shots[0].target, c.row == kHero ? kMonster : kHero);
        EXPECT_EQ(shots[0].word5, 16384);
        EXPECT_EQ(Monster[c.row].actionState, ACTION_ATTACKING);
    }
}

// Reductions apply one after another, each to what the previous one left. Two cuts of 10%
// therefore give 810, not 800, and cuts of 25%, 20% and 20% give 480, not 350.
TEST_F(Actions, ActionTimesShrinkByTraitsAndConditions) {
    struct Case {
        std::vector<int> traits;
        uint32_t conditions;
        int kind, time;
    } cases[] = {
        {{3, 22}, 0, 0, 810},          // 1000 - 100 = 900, then 900 - 90
        {{26}, 0, 1, 750},             // the missile trait
        {{26}, 0, 0, 1000},            // ... not for melee
        {{}, 1u << 7, 1, 650},         // condition 7 for every kind
        {{28, 31}, 1u << 12, 0, 480},  // 750, 600, 480
    };
    for (const Case& c : cases) {
        gPCData[kHero] = PCRecord{};
        Creature(kHero, 0, 0);
        for (int t : c.traits) GiveTrait(kHero, t);
        Monster[kHero].conditionMask = c.conditions;
        EXPECT_EQ(ApplyActionTimeTraits(kHero, 1000, c.kind), c.time) << c.traits.size() << " " << c.kind;
    }
    // Traits and conditions are cleared so nothing shortens the time; 600 from the record plus 400
    // from the bonus make the expected 1000.
    gPCData[kHero] = PCRecord{};
    gPCData[kHero].speedValue = 600;
    Monster[kHero].conditionMask = 0;
    Monster[kHero].bonusTotals[4] = 400;
    EXPECT_EQ(GetPCActionTime(kHero, 1), 1000);
}

TEST_F(Actions, SwingTrailsNeedAnAttachment) {
    // A trail would show up as queued events, so an empty queue proves that the -1 attachment
    // stopped it.
    ScheduleSwingTrail(kHero, 0, -1, 0.2f, 0.5f);
    EXPECT_EQ(gZEMEventCount, 0) << "nothing in the hand";
}
