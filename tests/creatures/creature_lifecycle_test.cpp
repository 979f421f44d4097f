// Creature rows made from monster and hero records and freed again: rolled values and the
// difficulty, carried items and loot, creation flags, the hero attribute copy, and what a
// removal takes with it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/pc_equipment.h"
#include "characters/pc_record.h"
#include "characters/spell_table.h"
#include "creatures/combat_events.h"
#include "creatures/creature_appearance.h"
#include "creatures/creature_anims.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/creature_models.h"
#include "creatures/lasting_spells.h"
#include "creatures/melee_hit.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "objects/bone_emitters.h"
#include "objects/effects.h"
#include "objects/fire_swords.h"
#include "objects/gobj.h"
#include "objects/missiles.h"
#include "objects/object_attach.h"
#include "objects/object_emitters.h"
#include "objects/object_grid.h"
#include "objects/storm_spells.h"
#include "objects/treasure.h"
#include "script/active_npcs.h"
#include "script/message_packs.h"
#include "script/npc_data.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "shell/world_to_screen.h"
#include "tests/render/model_fixture.h"
#include "tests/script/npc_fixture.h"
#include "tools/kit/datakit.h"
#include "tools/kit/message_pack_files.h"
#include "tools/kit/model_files.h"
#include "tools/kit/monster_files.h"
#include "tools/kit/treasure_files.h"
#include "world/bsp.h"

namespace {

constexpr int kRow = 9;
constexpr int kSword = 29;   // LONGSWORD
constexpr int kHelm = 193;   // FOOTMAN'S HELM
constexpr int kCandle = 26;  // the loot of the first table
constexpr int kMail = 27;    // the loot of the second table
// The height is above zero, so a value measured from the ground differs from one measured from the
// creature's feet.
const float kAt[3] = {40000.0f, 100.0f, 40000.0f};
// All three angles are nonzero, so the creation test can see that the first and last are dropped
// and the heading, 300, is kept.
const float kFacing[3] = {12.0f, 300.0f, 7.0f};

// Monster records of the fixture, by number.
enum : int { kGuard = 1, kGiant = 2, kCalm = 3, kSleeper = 4, kRolls = 5, kHoarder = 6, kSage = 7 };

// The base record from which the other fixture records are varied. Changing a value here shifts
// the expected numbers of nearly every test that creates a creature.
kit::MonsterRecord Guard() {
    kit::MonsterRecord r;
    r.name = "GUARD";
    r.creatureType = 2;
    r.height = 1400;
    r.collisionRadius = 200;
    r.walkSpeed = 40;
    r.breath = 30;
    r.resistances[2] = 25;
    r.level = 9;  // attributes 12..14
    // One-sided dice make the roll certain: nine dice give 9, and the bonus of 5 makes 14.
    r.hitDieSides = 1;
    r.hitDieBonus = 5;  // 14 hit points
    r.combatValue1 = 7;
    r.combatValue2 = 3;
    r.baseArmour = 4;
    r.experience = 200;
    r.actionDelay = 1000;
    r.modelKind = 0;
    r.schoolPools[1] = 30;
    r.equipment = {{1, 100, kSword}, {4, 100, kHelm}};
    r.treasureTable[0] = 1;
    r.treasureTable[1] = 2;
    return r;
}

// Writes the monster, treasure table and treasure list files into the working directory. It
// returns nothing because the ASSERT macros need a void function; a failure ends this function but
// not its caller.
void WriteData() {
    std::map<int, kit::MonsterRecord> records;
    records[kGuard] = Guard();
    kit::MonsterRecord giant = Guard();  // 40 hit dice of 1000 sides
    giant.level = 40;
    // Forty dice give at least 40, so with the bonus each roll is 32540 or more and has to be
    // brought back under the limit.
    giant.hitDieSides = 1000;
    giant.hitDieBonus = 32500;
    records[kGiant] = giant;
    kit::MonsterRecord calm = Guard();  // exempt from the difficulty, created flying
    calm.recordFlags = MONREC_AMBIENT | MONREC_STARTS_FLYING | MONREC_CAN_FLY;
    calm.creatureType = 5;
    records[kCalm] = calm;
    kit::MonsterRecord sleeper = Guard();
    sleeper.recordFlags = MONREC_DORMANT;
    records[kSleeper] = sleeper;
    kit::MonsterRecord rolls = Guard();  // two main-hand entries and an off hand
    rolls.equipment = {{1, 100, kSword}, {2, 100, kCandle}, {1, 100, 105}};
    // Table number 0 means no loot, which leaves the carried items to the equipment entries alone.
    rolls.treasureTable[0] = rolls.treasureTable[1] = 0;
    records[kRolls] = rolls;
    kit::MonsterRecord hoarder = Guard();  // more items than the carried slots hold
    hoarder.equipment.clear();
    // Twelve different types, because a repeated type would replace the earlier item instead of
    // asking for another slot.
    for (int type = 1; type <= 12; ++type) hoarder.equipment.push_back({static_cast<uint8_t>(type), 100, kMail});
    hoarder.treasureTable[0] = 3;
    hoarder.treasureTable[1] = 0;
    records[kHoarder] = hoarder;
    kit::MonsterRecord sage = Guard();
    sage.npcNumber = 12;
    records[kSage] = sage;
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4MONS.DAT", kit::MonsterFileBytes(records), &error)) << error;
    // Tables 1 and 3 always give a candle (a quest item), table 2 always a chain mail.
    kit::KitTreasureTable candle, mail;
    candle.entries = {{1, 100, 0, 1, kCandle}, {0, 100, 0, 0, 0}};
    mail.entries = {{2, 100, 0, 1, kMail}, {1, 0, 1, 1, kSword}};
    // Records name the tables by their place in this list, counted from 1: candle, mail, candle.
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4TREAS.DAT", kit::TreasureTableFileBytes({candle, mail, candle}), &error))
        << error;
    kit::KitTreasureList list;
    list.ranges = {{kCandle, kMail}};
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4TRLIST.DAT", kit::TreasureListFileBytes({list}), &error)) << error;
}

// Each test gets freshly written data files, loaded tables, an empty object grid and neutral
// globals. Whatever rows it leaves in use are removed at the end.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        // The files must be on disk before the loaders below read them.
        WriteData();
        InitSpells();
        gNumItems = MakeITEMS();
        LoadTreasureLists();
        LoadTreasureTables();
        OLISTCLEAR();
        // At a scale of 1 the record's values come through unscaled, so tests that do not set a
        // difficulty can expect the plain numbers.
        gDifficultyScale = 1.0f;
        gSpokeNumber = 4;
        // Some tests change the spoke and its terrain flag, and dormancy and the alert radius
        // depend on the terrain, so both are reset here.
        gSpokeHasTerrain = 0;
        gMonsterCount = 20;
    }
    void TearDown() override {
        // Monster rows and hero rows have different removal calls; kPartyRows is the boundary
        // between them.
        for (int row = 0; row < MAX_MONSTER; ++row)
            if (Monster[row].inUse && row >= kPartyRows) RemoveMonster(row);
        for (int row = 0; row < kPartyRows; ++row)
            if (Monster[row].inUse) PCMonsterRemove(row);
        // The records go last because rows in use point into this cache.
        MonRec_FreeAll();
    }
    // Fills kRow and returns a reference into the global table, which stays readable after
    // RemoveMonster. It does not remove an earlier creature, so loops call RemoveMonster between
    // creations.
    MonsterData& Create(int number, int flags = CREATE_NO_DROP, int variant = 0) {
        CreateMonster(kRow, number, kAt, kFacing, flags, variant);
        return Monster[kRow];
    }
};

int CarriedCount(const MonsterData& m) {
    int n = 0;
    // Looks at the slots that creation may fill and no further; the slot after them is checked
    // separately where it matters. Item number 0 marks an empty slot.
    for (int i = 0; i < kCarriedRolled; ++i) n += m.items[i].itemId != 0;
    return n;
}

}  // namespace

TEST_F(Lifecycle, CreationFillsTheRowFromItsRecord) {
    const MonsterData& m = Create(kGuard);
    EXPECT_EQ(m.inUse, 1);
    ASSERT_NE(m.rec, nullptr);
    EXPECT_EQ(m.monsterNumber, kGuard);
    EXPECT_EQ(m.modelKind, 0);
    // The body: a creature object of the row, sized by the record and linked at the place.
    ASSERT_NE(m.obj, nullptr);
    EXPECT_EQ(m.obj->tag, OBJTAG_MONSTER + kRow);
    EXPECT_EQ(m.obj->kindCode, 1);
    EXPECT_FLOAT_EQ(m.obj->radius, 200.0f);
    // Half of the record's height of 1400. The base stays at the given place and the centre lies
    // this much above it, at 100 + 700 = 800.
    EXPECT_FLOAT_EQ(m.obj->halfHeight, 700.0f);
    EXPECT_FLOAT_EQ(m.height, 1400.0f);
    EXPECT_GE(m.obj->gridCell, 0) << "linked into the object grid";
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m.obj->base[k], kAt[k]);
    EXPECT_FLOAT_EQ(m.obj->centre[1], kAt[1] + 700.0f);
    // Only the heading of the given angles is kept.
    EXPECT_EQ(m.angles[0], 0.0f);
    EXPECT_EQ(m.angles[1], 300.0f);
    EXPECT_EQ(m.angles[2], 0.0f);
    // Rolled and copied values.
    for (int i = 0; i < 6; ++i) {
        // The attributes are rolled, so they are held to the range for level 9 and not to one
        // value.
        EXPECT_GE(m.attributes[i], 12) << i;
        EXPECT_LE(m.attributes[i], 14) << i;
    }
    EXPECT_EQ(m.resistances[2], 25);
    EXPECT_EQ(m.hitPoints, 14);
    EXPECT_EQ(m.maxHitPoints, 14);
    EXPECT_EQ(m.mana, 900);
    EXPECT_EQ(m.maxMana, 900);
    EXPECT_EQ(m.combatValues[0], 7);
    EXPECT_EQ(m.combatValues[1], 3);
    EXPECT_EQ(m.combatValues[2], 4);
    EXPECT_EQ(m.combatValues[3], 3) << "the worn helmet's armour";
    EXPECT_EQ(m.actionDelay, 1000);
    EXPECT_EQ(m.experienceValue, 200);
    EXPECT_EQ(m.schoolPools[1], 30);
    EXPECT_FLOAT_EQ(m.walkSpeed, 40.0f);
    // The current speed is the walking speed times 32, here 40 * 32 = 1280.
    EXPECT_FLOAT_EQ(m.currentSpeed, 40.0f * 32.0f);
    // Air comes from the record's breath value: 2 * 30 + 10 = 70, and the creature starts with its
    // lungs full.
    EXPECT_EQ(m.maxAir, 2 * 30 + 10);
    EXPECT_EQ(m.air, m.maxAir);
    EXPECT_EQ(m.lifeState, LIFE_ACTIVE);
    EXPECT_EQ(m.bodyState, BODY_NORMAL);
    EXPECT_EQ(m.targetRow, -1);
    EXPECT_EQ(m.actionAnimCode, -1);
    EXPECT_EQ(m.stateAnimCode, -1);
    EXPECT_EQ(m.riddenMount, -1);
    EXPECT_EQ(m.flags, 0u);
    // The destination starts at the height of the body's centre, not at its feet.
    EXPECT_FLOAT_EQ(m.destination[1], kAt[1] + 700.0f);
    // Equipment first (marked as from the record), then the two tables' loot (the second's
    // marked).
    const struct {
        int id;
        uint16_t flags;
    } carried[] = {{kSword, 0x1}, {kHelm, 0x1}, {kCandle, 0}, {kMail, 0x40}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.items[i].itemId, carried[i].id) << i;
        // The mask keeps the two origin marks, 0x1 for equipment and 0x40 for the second table,
        // and ignores any other flag an item may have.
        EXPECT_EQ(m.items[i].flags & 0x41, carried[i].flags) << i;
    }
    EXPECT_EQ(CarriedCount(m), 4);
    // Armour slot 5 holds the helmet's carried index, 1, not its item number.
    EXPECT_EQ(m.armourSlots[5], 1) << "the visuals are rebuilt from the worn helmet";
}

TEST_F(Lifecycle, TheDifficultyScalesWhatTheRecordGives) {
    // The combat values move by ten for each whole step of scale, with 0.5 added before the
    // fraction is dropped. At 1.75 that is 7.5 + 0.5 = 8, so 7 becomes 15; at 0.65 it is -3,
    // giving 4. The delay moves by 500 the other way. Hit points, experience and walking speed
    // rise at 1.75 but are not lowered at 0.65. The giant's result is a range at scale 1 and
    // exactly 32500 once raised.
    const struct Case {
        float scale;
        int number;
        int hitPointsMin, hitPointsMax;  // after scaling
        int combatValue1, actionDelay, experience;
        float walkSpeed;
    } cases[] = {
        {1.0f, kGuard, 14, 14, 7, 1000, 200, 40.0f},
        {0.65f, kGuard, 14, 14, 4, 1175, 200, 40.0f},       // -3.5 + 0.5 is -3; the delay rises by 175
        {1.75f, kGuard, 19, 19, 15, 625, 238, 48.0f},       // 14 + 5; 1000 - 375; 200 + 38; 40 + 7.5 + 0.5
        {1.75f, kCalm, 14, 14, 7, 1000, 200, 40.0f},        // ambient records are exempt
        {1.0f, kGiant, 32000, 32499, 7, 1000, 200, 40.0f},  // a roll of 32500 or more
        {1.75f, kGiant, 32500, 32500, 15, 625, 238, 48.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " record " << c.number);
        gDifficultyScale = c.scale;
        const MonsterData& m = Create(c.number);
        EXPECT_GE(m.hitPoints, c.hitPointsMin);
        EXPECT_LE(m.hitPoints, c.hitPointsMax);
        EXPECT_EQ(m.maxHitPoints, m.hitPoints);
        EXPECT_EQ(m.combatValues[0], c.combatValue1);
        // The record gives 7 and 3, and both values get the same adjustment, so their distance of
        // 4 holds at each scale.
        EXPECT_EQ(m.combatValues[1], c.combatValue1 - 4);
        EXPECT_EQ(m.actionDelay, c.actionDelay);
        EXPECT_EQ(m.experienceValue, c.experience);
        EXPECT_FLOAT_EQ(m.walkSpeed, c.walkSpeed);
        // The row is emptied before the next case creates its creature in it.
        RemoveMonster(kRow);
    }
}

TEST_F(Lifecycle, RecordFlagsAndClassesGiveCreatureFlags) {
    const MonsterData& m = Create(kCalm);
    // Compared for equality, so an extra flag fails as surely as a missing one. Flying itself is
    // kept apart, in liquidFlags.
    EXPECT_EQ(m.flags, MONF_AMBIENT | MONF_PEACEFUL | MONF_INVULNERABLE | MONF_CAN_FLY);
    EXPECT_EQ(m.liquidFlags, LIQF_FLYING);
}

TEST_F(Lifecycle, EachSlotTypeGivesOneItemAndTheSlotsHoldTen) {
    // Two main-hand entries: the second wins, in the first one's place.
    const MonsterData& m = Create(kRolls);
    EXPECT_EQ(m.items[0].itemId, 105);
    EXPECT_EQ(m.items[1].itemId, kCandle);
    // Three entries leave two items, because the two main-hand entries share one slot.
    EXPECT_EQ(CarriedCount(m), 2);
    RemoveMonster(kRow);

    // Twelve equipment items: ten fit; the loot's quest item then replaces slot 9.
    ASSERT_TRUE(Item_Def(kCandle).flags & ITEM_QUEST);
    // The replacement rests on this difference: a quest item may push out the last carried item
    // when the slots are full, and the mail it displaces is not a quest item.
    ASSERT_FALSE(Item_Def(kMail).flags & ITEM_QUEST);
    const MonsterData& h = Create(kHoarder);
    EXPECT_EQ(CarriedCount(h), kCarriedRolled);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(h.items[i].itemId, kMail) << i;
    EXPECT_EQ(h.items[9].itemId, kCandle);
    EXPECT_EQ(h.items[10].itemId, 0) << "slots 10 and up are never filled";
}

TEST_F(Lifecycle, CreationFlagsSetTheStartingState) {
    // A request for dormancy works when the record allows it and the spoke has terrain, or when
    // CREATE_DORMANT_ANYWHERE lifts the terrain condition. Such a creature is sunk and raises an
    // alert unless CREATE_NO_ALERT is given. CREATE_DORMANT makes even the guard dormant, but
    // neither sinks it nor raises an alert.
    struct Case {
        int number, flags, terrain;
        int16_t bodyState, lifeState;
        bool sunk;
        int alerts;
        int tint;  // tint direction
    } cases[] = {
        {kSleeper, CREATE_NO_DROP | CREATE_DORMANT_REQUEST, 1, BODY_DORMANT, LIFE_ACTIVE, true, 1, 0},
        {kSleeper, CREATE_NO_DROP | CREATE_DORMANT_REQUEST | CREATE_NO_ALERT, 1, BODY_DORMANT, LIFE_ACTIVE, true, 0, 0},
        {kSleeper, CREATE_NO_DROP | CREATE_DORMANT_REQUEST, 0, BODY_NORMAL, LIFE_ACTIVE, false, 0, 0},  // indoors
        {kSleeper, CREATE_NO_DROP | CREATE_DORMANT_REQUEST | CREATE_DORMANT_ANYWHERE, 0, BODY_DORMANT, LIFE_ACTIVE,
         true, 1, 0},
        {kGuard, CREATE_NO_DROP | CREATE_DORMANT_REQUEST, 1, BODY_NORMAL, LIFE_ACTIVE, false, 0, 0},  // cannot wait
        {kGuard, CREATE_NO_DROP | CREATE_DORMANT, 0, BODY_DORMANT, LIFE_ACTIVE, false, 0, 0},
        {kGuard, CREATE_NO_DROP | CREATE_DEAD, 0, BODY_DEAD, LIFE_DEAD, false, 0, 0},
        {kGuard, CREATE_NO_DROP | CREATE_FADE_IN, 0, BODY_NORMAL, LIFE_ACTIVE, false, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "record " << c.number << " flags 0x" << std::hex << c.flags);
        // Starting from no alerts makes the count below belong to this case.
        ClearMonsterAlerts();
        gSpokeHasTerrain = c.terrain;
        gSpokeNumber = c.terrain ? 0 : 4;
        const MonsterData& m = Create(c.number, c.flags);
        EXPECT_EQ(m.bodyState, c.bodyState);
        EXPECT_EQ(m.lifeState, c.lifeState);
        EXPECT_EQ((m.flags & MONF_SUNK) != 0, c.sunk);
        // Being sunk is what switches the body off; a creature that is merely dormant or dead
        // keeps an active one.
        EXPECT_EQ(m.obj->active, c.sunk ? 0 : 1);
        // A sunk model lies its own height and 512 more below its place: 1400 + 512 = 1912.
        EXPECT_FLOAT_EQ(m.modelOffset[1], c.sunk ? -1400.0f - 512.0f : 0.0f);
        EXPECT_EQ(gMonsterAlertCount, c.alerts);
        if (c.alerts) {
            EXPECT_EQ(gMonsterAlertRow[0], kRow);
            // The alert reaches twice as far on terrain as it does indoors.
            EXPECT_FLOAT_EQ(gMonsterAlertRadius[0], c.terrain ? 8192.0f : 4096.0f);
        }
        if (c.lifeState == LIFE_DEAD) {
            EXPECT_EQ(m.hitPoints, 0);
        }
        EXPECT_EQ(m.tintDirection, c.tint);
        if (c.tint) {
            // A fade-in starts at the full level of 255 and counts down, hence the direction of
            // -1.
            EXPECT_EQ(m.tintLevel, 255);
        }
        RemoveMonster(kRow);
    }
}

TEST_F(Lifecycle, AClearedCacheReadsTheRecordAgain) {
    Create(kGuard);
    // The pointer is taken now because removal clears the row's rec and ClearMonsterRows drops the
    // cache without freeing it. Without this copy the record could not be freed at the end.
    MonRec* forgotten = const_cast<MonRec*>(Monster[kRow].rec);
    // A copy by value, so the final comparison does not depend on the old record's memory.
    const MonRecData first = forgotten->data;
    EXPECT_EQ(gMonRecCount, 1);
    RemoveMonster(kRow);
    ClearMonsterRows();
    EXPECT_EQ(gMonRecCount, 0);
    // The record file changes: the next creation sees the new record.
    std::map<int, kit::MonsterRecord> records;
    kit::MonsterRecord guard = Guard();
    guard.experience = 999;
    records[kGuard] = guard;
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4MONS.DAT", kit::MonsterFileBytes(records), &error)) << error;
    Create(kGuard);
    EXPECT_EQ(Monster[kRow].experienceValue, 999);
    EXPECT_EQ(gMonRecCount, 1);
    EXPECT_NE(first.experience, 999) << "the first record was read before the change";
    // Clearing the rows only forgets the cache: the record it forgot is freed here.
    std::free(forgotten->sound);
    // The record goes after its sound block, which is reached through it.
    std::free(forgotten);
}

TEST_F(Lifecycle, RemovalFreesTheRowAndWhatHangsOnIt) {
    gActiveNPCCount = 0;
    // The script files have to exist before the level's NPC data is set up, and both must precede
    // the creation, which activates NPC 12 and builds its record.
    npctest::WriteNpcFiles({"$BLANK$"}, {{12, kit::NpcScript{{1}, {"Hail."}, {}}}}, {{12, {"SAGE"}}});
    NPC_InitLevel();
    Create(kSage);
    MonsterData& m = Monster[kRow];
    ASSERT_EQ(gActiveNPCCount, 1) << "an NPC takes an active entry";
    EXPECT_EQ(gActiveNPCs[0], kRow);
    ASSERT_NE(m.npc, nullptr) << "the activation builds the NPC's record";
    EXPECT_EQ(m.npc->npcNum, 12);
    // Around it: alerts, other NPCs, events and the mouse-over on the row.
    ClearMonsterAlerts();
    AddMonsterAlert(5, 100.0f);
    // The row's alert sits between two others, so the checks after the removal show that the gap
    // closes and the order is kept.
    AddMonsterAlert(kRow, 100.0f);
    AddMonsterAlert(6, 100.0f);
    // The list becomes 9, 14, 9. With the row in it twice, a removal that stopped at the first
    // match would leave an entry behind.
    gActiveNPCCount = 3;
    gActiveNPCs[1] = 14;
    gActiveNPCs[2] = kRow;
    ZEMEvent_ClearQueue();
    // The row is the source of the first and last events, and row 4 of the one between, so the
    // removal must filter the whole queue.
    ZEMEvent_AddEvent(kRow, 3, ZEMEV_MELEEHIT, 0, 1.0f, 0, 0, 0);
    ZEMEvent_AddEvent(4, 5, ZEMEV_MELEEHIT, 0, 1.0f, 0, 0, 0);
    ZEMEvent_AddEvent(kRow, 3, ZEMEV_SOUND, 0, 1.0f, 0, 0, 0);
    gMouseOverTag = OBJTAG_MONSTER + kRow;
    // Its visuals: a bone emitter and a burning weapon.
    const int32_t textures[3] = {-1, -1, -1};
    StartBoneEmitter(kRow, 50, 0, textures, -1, 0);
    const int32_t combat[4] = {10, 25, 9, 30};
    StartFireSword(kRow, 1, 20000, combat, -1, 0, kSword);
    // These checks keep the later ones honest: an emitter or a burning weapon that never started
    // would also be reported as gone after the removal.
    ASSERT_EQ(IsBoneEmitterActive(kRow, -1), 1);
    ASSERT_GE(FindFireSword(kRow), 0);
    GOBJ* body = m.obj;
    // The cell is noted while the body exists, because the row has no object afterwards. The body
    // pointer is later compared but never followed.
    const int cell = body->gridCell;
    const float at[3] = {0, 0, 0};
    // The row is both owner and target, so one effect tests the clearing of both tags. The storm
    // below is set up in the same way.
    const int effect = SPELLEFF_Start(nullptr, 102, at, nullptr, at, OBJTAG_MONSTER + kRow, OBJTAG_MONSTER + kRow, -1,
                                      0, 0);
    ASSERT_GE(effect, 0);
    const int32_t tag = OBJTAG_MONSTER + kRow;
    StormSpell_Start(25, at, at, 0.025f, 128, 4096, 255, 640, 3, 0, 3072, 0.5f, 1024, -1, tag, tag, 25, 0);
    gMissiles[3] = Missile{};
    gMissiles[3].active = 1;
    gMissiles[3].target = OBJTAG_MONSTER + kRow;
    // A lasting spell on it goes; the one it cast on another row stays without a caster.
    ClearLastingSpells();
    AddLastingSpell(4, kRow, 3);
    AddLastingSpell(kRow, 4, 3);

    RemoveMonster(kRow);
    // The effect keeps its slot and loses its ties to the row. That is why the slot can still be
    // read here, and why the effects and storms are freed by separate calls below.
    EXPECT_EQ(gEffectSlots[effect]->ownerTag, 0) << "running effects forget the row";
    EXPECT_EQ(gEffectSlots[effect]->targetTag, 0);
    EXPECT_EQ(gStormSpells[0].ownerTag, 0) << "so do storms";
    EXPECT_EQ(gStormSpells[0].targetTag, 0);
    ClearStormSpells();
    FreeEffects();
    EXPECT_EQ(m.inUse, 0);
    EXPECT_EQ(m.rec, nullptr);
    EXPECT_EQ(m.obj, nullptr);
    // Walks the list of the cell the body stood in and looks for the old pointer.
    for (GOBJ* o = gOListHead[cell]; o; o = o->gridNext) EXPECT_NE(o, body) << "out of the object grid";
    EXPECT_EQ(gMonsterAlertCount, 2);
    EXPECT_EQ(gMonsterAlertRow[0], 5);
    EXPECT_EQ(gMonsterAlertRow[1], 6);
    EXPECT_EQ(m.npc, nullptr) << "its NPC record is released";
    ASSERT_EQ(gActiveNPCCount, 1) << "the row leaves every active entry";
    EXPECT_EQ(gActiveNPCs[0], 14);
    EXPECT_EQ(gMouseOverTag, 0);
    EXPECT_EQ(IsBoneEmitterActive(kRow, -1), 0) << "its bone emitters stop";
    EXPECT_EQ(FindFireSword(kRow), -1) << "its weapon burns no more";
    ASSERT_EQ(gLastingSpellCount, 1);
    EXPECT_EQ(gLastingSpells[0].caster, -1);
    EXPECT_EQ(gLastingSpells[0].target, 4);
    EXPECT_EQ(gMissiles[3].target, 0) << "a missile flying at it flies on without a target";
    // The missile was put in its slot by hand, so it is switched off by hand as well.
    gMissiles[3].active = 0;
    ASSERT_EQ(gZEMEventCount, 1) << "only the events of other rows stay";
    EXPECT_EQ(gZEMEvents[0].source, 4);
}

TEST_F(Lifecycle, RecreationRenewsTheRowInPlaceAndKeepsItsNPCRecord) {
    MonsterData& m = Create(kGuard);
    // A blank record made by the test stands in for a real NPC's. Recreation must leave the
    // pointer alone, so the test keeps ownership and frees it at the end.
    NPCDialogRec* npc = static_cast<NPCDialogRec*>(std::calloc(1, sizeof(NPCDialogRec)));
    m.npc = npc;
    // Hit points, a condition and the first item are spoiled first, so that their later values can
    // come only from the renewal.
    m.hitPoints = 1;
    m.conditions[0] = {4, 100};
    m.items[0] = ItemInstance{};
    GOBJ* body = m.obj;
    const float elsewhere[3] = {50000.0f, 0.0f, 50000.0f};
    // There is no removal before this call: it works on the occupied row, and the body moves to
    // the new place.
    RecreateMonster(kRow, kGuard, elsewhere, kFacing, CREATE_NO_DROP | CREATE_DORMANT, 0);
    EXPECT_EQ(m.npc, npc) << "the NPC record stays";
    EXPECT_EQ(m.obj, body) << "the same body";
    EXPECT_EQ(m.hitPoints, 14);
    EXPECT_EQ(m.conditions[0].type, 0);
    EXPECT_EQ(m.items[0].itemId, kSword) << "the items are rolled again";
    EXPECT_EQ(m.bodyState, BODY_DORMANT);
    EXPECT_EQ(body->base[0], elsewhere[0]);
    int cellX = 0, cellZ = 0;
    ASSERT_TRUE(OLIST_CellOf(elsewhere, &cellX, &cellZ));
    // A grid cell is stored as one number, the x cell times the cells per side plus the z cell.
    EXPECT_EQ(body->gridCell, cellX * OLIST_CELLS + cellZ) << "linked where it now stands";
    std::free(npc);
    // The pointer is cleared because TearDown removes this row, and a removal releases the NPC
    // record it finds there.
    m.npc = nullptr;
}

TEST_F(Lifecycle, HeroValuesGoBetweenRecordAndRow) {
    PCRecord& p = gPCData[2];
    p = PCRecord{};
    p.hitPoints = 31;
    p.maxHitPoints = 40;
    p.mana = 12;
    p.maxMana = 20;
    p.ackWord = 5;
    p.derived1Copy = 6;
    p.derived2Copy = -2;
    p.armourTotal = 9;
    p.shieldArmour = 3;
    // Each total gets its own number, 100 to 107, so a pair that changes places shows up.
    for (int i = 0; i < 8; ++i) p.bonusTotals[i] = static_cast<int16_t>(100 + i);
    p.lifeState = LIFE_DOWNED;
    for (int i = 0; i < 16; ++i) p.statuses[i] = 1000 + i;
    p.poisonTimer = 750;
    p.creationSpeed = 1300;
    for (int i = 0; i < 6; ++i) {
        // The effective value has a different position in the two tables: first of the pair for
        // attributes, second for resistances. The other half gets a value that would fail the
        // checks if it were read.
        p.attributes[i][0] = static_cast<int16_t>(20 + i), p.attributes[i][1] = 1;
        p.resistances[i][0] = 2, p.resistances[i][1] = static_cast<int16_t>(30 + i);
    }
    MonsterData& m = Monster[2];
    m = MonsterData{};
    // A leftover that loading must reset to zero; the record has no part in it.
    m.manaRegen = 0.5f;
    LoadPCAttributes(2);
    EXPECT_EQ(m.hitPoints, 31);
    EXPECT_EQ(m.maxHitPoints, 40);
    EXPECT_EQ(m.mana, 12);
    EXPECT_EQ(m.maxMana, 20);
    EXPECT_EQ(m.ackWord, 5);
    const int16_t combat[4] = {6, -2, 9, 3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.combatValues[i], combat[i]) << i;
    const int16_t bonus[6] = {100, 101, 103, 102, 104, 105};  // totals 2 and 3 change places
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.bonusTotals[i], bonus[i]) << i;
    EXPECT_EQ(m.lifeState, LIFE_DOWNED);
    EXPECT_EQ(m.statuses[15].value, 1015);
    EXPECT_EQ(m.poisonTimer, 750);
    EXPECT_EQ(m.actionDelay, 1300);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(m.attributes[i], 20 + i) << "effective attribute " << i;
        EXPECT_EQ(m.resistances[i], 30 + i) << "effective resistance " << i;
    }
    EXPECT_EQ(m.manaRegen, 0.0f);

    // Play changes the row; the store brings back the shared values only.
    m.hitPoints = 7;
    m.mana = 1;
    m.combatValues[1] = 11;
    m.bonusTotals[2] = -5;
    m.lifeState = LIFE_DEAD;
    m.statuses[3].value = 1;
    m.poisonTimer = 0;
    m.attributes[0] = 99;
    m.resistances[0] = 99;
    m.actionDelay = 1;
    StorePCAttributes(2);
    EXPECT_EQ(p.hitPoints, 7);
    EXPECT_EQ(p.mana, 1);
    EXPECT_EQ(p.derived2Copy, 11);
    EXPECT_EQ(p.bonusTotals[3], -5) << "the row's total 2 is the record's total 3";
    // The swap works both ways. The row's total 3 was not touched, so the record's total 2 still
    // holds 102.
    EXPECT_EQ(p.bonusTotals[2], 102);
    EXPECT_EQ(p.lifeState, LIFE_DEAD);
    EXPECT_EQ(p.statuses[3], 1);
    EXPECT_EQ(p.poisonTimer, 0);
    EXPECT_EQ(p.attributes[0][0], 20) << "attributes go one way";
    EXPECT_EQ(p.resistances[0][1], 30);
    // The action delay was taken from this field on loading, yet the row's changed delay of 1 does
    // not come back.
    EXPECT_EQ(p.creationSpeed, 1300);
    EXPECT_EQ(p.bonusTotals[6], 106) << "totals 6 and 7 are the record's own";
}

TEST_F(Lifecycle, AHeroRowIsMadeWholeFromItsRecord) {
    PCRecord& p = gPCData[1];
    p = PCRecord{};
    p.movementRate = 33;
    p.hitPoints = p.maxHitPoints = 50;
    // Attribute 4 feeds the hero's air: 15 + 10 = 25 further down.
    p.attributes[4][0] = 15;
    p.lifeState = LIFE_DEAD;
    MonsterData& m = Monster[1];
    // What an earlier occupant left behind.
    m.conditions[3] = {7, 500};
    // Bit 7 matches the condition type 7 set above. Both the entry and its mask bit have to go, or
    // the row would still claim the condition.
    m.conditionMask = 1u << 7;
    m.burn.timeLeft = 900;
    m.climb.phase = 1;
    m.targetRow = 44;
    std::string error;
    // The talk packs are read from disk while the row is made, so they are written first.
    ASSERT_TRUE(kit::WriteMessagePackFiles(".", &error)) << error;
    InitPCMonsterSlot(1);
    EXPECT_EQ(m.inUse, 1);
    // A hero's row has no monster record; its values come from the hero record.
    EXPECT_EQ(m.rec, nullptr);
    ASSERT_NE(m.obj, nullptr);
    EXPECT_EQ(m.obj->tag, OBJTAG_MONSTER + 1);
    EXPECT_EQ(m.conditions[3].type, 0);
    EXPECT_EQ(m.conditionMask, 0u);
    EXPECT_EQ(m.burn.timeLeft, 0);
    EXPECT_EQ(m.climb.phase, 0);
    EXPECT_EQ(m.targetRow, -1);
    EXPECT_FLOAT_EQ(m.height, 1556.0f);
    EXPECT_FLOAT_EQ(m.walkSpeed, 33.0f);
    EXPECT_EQ(m.hitPoints, p.hitPoints) << "the row follows its recalculated record";
    EXPECT_EQ(m.maxAir, 15 + 10);
    EXPECT_EQ(m.bodyState, BODY_DEAD) << "a dead hero's row lies dead";
    EXPECT_EQ(m.actionState, ACTION_DEAD);
    EXPECT_EQ(p.banner, 0) << "the first banner colour";
    EXPECT_EQ(gBannerHolder[1], 1);
    EXPECT_STREQ(PCTalk_GetText(1, 1), "(kind 0) Well met.") << "the talk pack of the hero's race";
    PCMonsterRemove(1);
    EXPECT_EQ(m.inUse, 0);
    EXPECT_EQ(m.obj, nullptr);
    EXPECT_EQ(PCTalk_Find(1, 1), -1) << "the talk pack goes with the row";
}

TEST_F(Lifecycle, TheBodyFollowsTheRowWithItsModelOffset) {
    MonsterData& m = Create(kGuard);
    m.position[0] += 300.0f;
    m.angles[1] = 512.0f;
    m.modelOffset[1] = -200.0f;
    SyncMonsterObject(kRow);
    EXPECT_FLOAT_EQ(m.obj->base[0], kAt[0] + 300.0f);
    // The model offset is added to the row's position: 100 - 200 = -100. The body can thus sink or
    // rise while the position stays.
    EXPECT_FLOAT_EQ(m.obj->base[1], kAt[1] - 200.0f);
    EXPECT_FLOAT_EQ(m.obj->angles[1], 512.0f);
    // An inactive creature's body stays where it was.
    m.flags |= MONF_INACTIVE;
    m.position[0] += 300.0f;
    SyncMonsterObject(kRow);
    // The row is now 600 from its start, but the body stays at the 300 it had when the flag was
    // set.
    EXPECT_FLOAT_EQ(m.obj->base[0], kAt[0] + 300.0f);
}

TEST(LifecycleModels, ThePlacedDemoMonstersComeWithTheirModelPlayingItsIdle) {
    cardtest::OpenModelManager(cardtest::Backend::Recording);  // writes the demo models
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4MONS.DAT", kit::MonsterFileBytes(kit::DemoMonsters()), &error)) << error;
    InitSpells();
    gNumItems = MakeITEMS();
    OLISTCLEAR();
    // These tests do not use the fixture above, so each sets up its own globals; no world is
    // loaded here.
    gWorldGrid = nullptr;
    for (int number : {kit::kDemoWarden, kit::kDemoBrute}) {
        SCOPED_TRACE(number);
        CreateMonster(kRow, number, kAt, kFacing, CREATE_NO_DROP, 0);
        const MonsterData& m = Monster[kRow];
        ASSERT_NE(m.obj, nullptr);
        ASSERT_NE(m.obj->model, nullptr) << "the kind's model";
        // A monster kind's model entry is its kind plus 17, after the entries used by heroes.
        EXPECT_EQ(gModelInfoDefined[m.rec->data.modelKind + 17], 1);
        EXPECT_EQ(GetBaseAnimSlot(m.obj->model), 0) << "standing in its idle";
        RemoveMonster(kRow);
        EXPECT_EQ(m.obj, nullptr);
    }
    DoneMonsters();
    // After DoneMonsters no entry in the monster range may still be defined, whichever kinds were
    // loaded.
    for (int index = 17; index <= 171; ++index) EXPECT_EQ(gModelInfoDefined[index], 0) << index;
}

// The demo's models, their textures and the message packs, the spells and items, and an empty
// object list without a world: what a hero's body is made with.
namespace {
// The steps end with an ASSERT on failure, which returns from this function alone. Callers wrap it
// in ASSERT_NO_FATAL_FAILURE so that they stop too.
void OpenHeroModels() {
    cardtest::OpenModelManager(cardtest::Backend::Recording);  // writes the demo models
    std::string error;
    ASSERT_TRUE(kit::WriteDemoModelTextures(".", &error)) << error;
    ASSERT_TRUE(kit::WriteMessagePackFiles(".", &error)) << error;
    InitSpells();
    gNumItems = MakeITEMS();
    OLISTCLEAR();
    gWorldGrid = nullptr;
}
}  // namespace

// Every melee fighter of the demo bestiary strikes a hero from where their bodies meet: its
// weapon reaches past its body to the hero's (the hill brute's fists, broad as it is; bare
// hands reach nothing beyond a body).
TEST(LifecycleModels, EveryDemoMeleeFighterReachesAHeroItsBodyTouches) {
    ASSERT_NO_FATAL_FAILURE(OpenHeroModels());
    std::map<int, kit::MonsterRecord> monsters = kit::DemoMonsters();
    for (auto& [number, rec] : monsters) rec.soundRecord = 0;  // their sounds have no part here
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4MONS.DAT", kit::MonsterFileBytes(monsters), &error)) << error;
    PC_InitNewHero(&gPCData[0], "LOOK", 0, 0, 1);
    // The hero needs a real body, because its radius decides how far away it is placed below.
    InitPCMonsterSlot(0);
    MonsterData& hero = Monster[0];
    ASSERT_NE(hero.obj, nullptr);
    int fighters = 0;
    for (const auto& [number, rec] : monsters) {
        if (rec.meleeFighter == 0) continue;
        SCOPED_TRACE(number);
        ++fighters;
        CreateMonster(kRow, number, kAt, kFacing, CREATE_NO_DROP, 0);
        const MonsterData& m = Monster[kRow];
        ASSERT_NE(m.obj, nullptr);
        // The hero stands in front of it, just short of their bodies' meeting.
        const float apart = m.obj->radius + hero.obj->radius - 1.0f;
        // The hero is moved along x alone, to one unit less than the two radii together, so the
        // bodies overlap slightly.
        const float at[3] = {kAt[0] + apart, kAt[1], kAt[2]};
        // The position is set in the row and in the object, as no SyncMonsterObject call here
        // carries it from one to the other.
        std::memcpy(hero.position, at, sizeof at);
        GOBJ_SetPosition(hero.obj, at);
        EXPECT_EQ(InMeleeReach(kRow, 0), 1) << rec.name << ": radius " << m.obj->radius << ", weapon reach "
                                            << GetWeaponReach(kRow);
        RemoveMonster(kRow);
    }
    // Guards against a bestiary without melee fighters, for which the loop would pass without
    // testing anything.
    EXPECT_GE(fighters, 2);
    DoneMonsters();
    PCMonsterRemove(0);
    UnloadModels();
}

// Every kind of the demo bestiary (placed by the spokes, met in the encounter sets, summoned)
// has its body with its idle, walk and hit motions.
TEST(LifecycleModels, EveryDemoMonsterKindLoadsItsModelAndMotions) {
    cardtest::OpenModelManager(cardtest::Backend::Recording);  // writes the demo models
    // A set, because several records may share a kind and each model needs loading once.
    std::set<int> kinds;
    for (const auto& [number, rec] : kit::DemoMonsters()) kinds.insert(rec.modelKind);
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        const int index = CreatureModelIndex(kind);
        ZEMModel* model = LoadMonsterModel(index, kind, 0x20000000 + kRow, 0);
        ASSERT_NE(model, nullptr) << "the kind's model";
        EXPECT_EQ(GetBaseAnimSlot(model), 0) << "standing in its idle";
        for (int slot : {0, 1, 40}) EXPECT_NE(ModelInfoTable[index].anim[slot], nullptr) << "motion slot " << slot;
        // The instance is freed before the model entry it was made from is unloaded.
        FreeZEMModelInstance(model);
        UnloadGrannyModel(index);
    }
}

// A hero made again after its level was left (a save loaded, a new game, another network
// game) fights with its weapon's motions and wears what it wore in its first stay: the
// models of the first stay went with what was loaded and painted on them.
TEST(LifecycleModels, AHeroOfALaterStayLoadsItsFightingMotionsAndPaintsItsBodyAgain) {
    ASSERT_NO_FATAL_FAILURE(OpenHeroModels());
    PCRecord& pc = gPCData[0];
    PC_InitNewHero(&pc, "LOOK", 0, 0, 1);
    Item_InitInstance(kSword, &pc.inventory[131]);
    pc.inventory[131].flags |= INST_EQUIPPED;
    Item_InitInstance(kMail, &pc.inventory[123]);
    pc.inventory[123].flags |= INST_EQUIPPED;

    // The normal model entry of hero row 0, by the rule 2 * row + 1.
    const int index = 2 * 0 + 1;
    const char* const kLooks[] = {"PCHM_DEFAULT_TORSO.png", "PCHM_DEFAULT_PANTS.png", "PCHM_DEFAULT_FACE.png"};
    std::vector<uint32_t> firstLook;
    // The first stay; the hero made again within it (as a host's load places it); a later stay.
    for (bool levelLeft : {false, false, true}) {
        SCOPED_TRACE(firstLook.empty() ? "first stay" : levelLeft ? "later stay" : "made again");
        if (levelLeft) {
            // The hero goes before the models do, since its body still uses one of them.
            PCMonsterRemove(0);
            UnloadModels();
        }
        InitPCMonsterSlot(0);
        ASSERT_NE(Monster[0].obj, nullptr);
        EXPECT_EQ(gPCWeaponStyle[0], 1) << "the sword's grip style";
        // Checked in each pass: if the weapon style were remembered across UnloadModels and taken
        // as unchanged, the motions would be missing in the later stay.
        for (int slot : {9, 10, 13}) EXPECT_NE(ModelInfoTable[index].anim[slot], nullptr) << "fighting motion " << slot;
        std::vector<uint32_t> look;
        for (const char* name : kLooks) {
            const ModelTexture* texture = cardtest::RecordTexture(index, name);
            ASSERT_NE(texture, nullptr) << name;
            look.push_back(cardtest::Texel(texture, 5, 5));
        }
        // The first pass only sets the reference and matches itself; the two later passes are the
        // real comparisons.
        if (firstLook.empty()) firstLook = look;
        EXPECT_EQ(look, firstLook) << "the textures of the first stay";
    }
    PCMonsterRemove(0);
    UnloadModels();
}

// A hero placed again over the body it has (a joiner's party message, an entry) frees that
// body as a removal does: the body leaves the tile list before it goes, and what hangs on it
// (here a glowing thing) goes with it.
TEST(LifecycleModels, AHeroPlacedAgainFreesTheBodyItHadWithWhatHangsOnIt) {
    ASSERT_NO_FATAL_FAILURE(OpenHeroModels());
    gWorldGrid = Terrain_Null(8, 8);
    PC_InitNewHero(&gPCData[0], "AGAIN", 0, 0, 1);
    InitPCMonsterSlot(0);
    GOBJ* body = Monster[0].obj;
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->model, nullptr);
    // On the terrain, listed in its tile after another object.
    GOBJ* neighbour = GOBJ_New();
    TileList_Add(gWorldGrid, neighbour, 0, 0);
    TileList_Add(gWorldGrid, body, 0, 0);
    // The body must follow the neighbour, because the neighbour's link is what shows later whether
    // the body was taken out.
    ASSERT_EQ(neighbour->feetNext, body);
    GOBJ* thing = GOBJ_New();
    thing->tag = OBJTAG_ATTACH + kSword;
    thing->emitter = AllocObjectEmitterSlot();
    // The slot number is kept aside, as the thing that holds it is freed along with the old body.
    const int16_t glow = thing->emitter;
    ASSERT_GE(glow, 0);
    ASSERT_GE(AttachObjectToCreature(0, thing, ATTACH_BONE | 1), 0);

    // The second call, with no removal before it, is the step under test: it has to unlink and
    // free the first body itself.
    InitPCMonsterSlot(0);
    ASSERT_NE(Monster[0].obj, nullptr) << "the hero has its new body";
    EXPECT_EQ(neighbour->feetNext, nullptr) << "the old body is out of the tile list";
    EXPECT_EQ(gWorldGrid->tileLists[0], neighbour);
    for (const std::string& line : cardtest::Log())
        EXPECT_EQ(line.find("still linked"), std::string::npos)
            << "taken out of its lists before it was freed: " << line;
    // The emitter table is global, so the slot can still be read after its object is gone.
    EXPECT_EQ(gObjectEmitters[glow].state & OBJEMIT_INUSE, 0u) << "what hung on it is freed";

    // The neighbour belongs to the test and follows the same rule: out of the tile list first,
    // then freed.
    TileList_Remove(gWorldGrid, neighbour);
    GOBJ_Free(neighbour);
    PCMonsterRemove(0);
    UnloadModels();
    FreeSegmentBSPs(gWorldGrid);
    // The pointer is global, and other tests expect to find no world, so it must not keep pointing
    // at the released terrain.
    gWorldGrid = nullptr;
}
