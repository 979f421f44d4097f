// Spawning: the zone tables, groups made by the event code and by random encounters, single
// spawns, summoned companions and the preloading of an area's monsters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "characters/spell_table.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/random_encounters.h"
#include "creatures/spawn_points.h"
#include "creatures/spawn_tables.h"
#include "creatures/spawning.h"
#include "creatures/spoke_creature_services.h"
#include "creatures/summoning.h"
#include "net/net_state.h"
#include "objects/object_grid.h"
#include "objects/treasure.h"
#include "shell/config.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "tests/world/bsp_fixture.h"
#include "tests/world/path_fixture.h"
#include "tests/world/terrain_fixture.h"
#include "tools/kit/monster_files.h"
#include "tools/kit/treasure_files.h"

namespace {

constexpr int kWolf = 20;   // comes in ones and twos
constexpr int kBig = 21;    // collision radius 2000
constexpr int kChain = 22;  // always followed by wolves
// Spacing of the grid on which a group of ordinary size is placed; a creature with a large radius
// gets a wider one.
constexpr float kCell = 1280.0f;

// The demo bestiary without sound records, and the test's own monsters.
void WriteBestiary() {
    std::map<int, kit::MonsterRecord> records = kit::DemoMonsters();
    for (auto& entry : records) entry.second.soundRecord = 0;
    kit::MonsterRecord wolf;
    wolf.name = "WOLF";
    wolf.modelKind = 3;
    // One die of two sides, so a group is one or two wolves.
    wolf.groupDice[0] = 1;
    wolf.groupDice[1] = 2;
    records[kWolf] = wolf;
    kit::MonsterRecord big = wolf;
    big.name = "OGRE";
    big.collisionRadius = 2000;
    // With no dice left the group is the fixed number in the third field: always 2 here, and 1 for
    // the pack leader below.
    big.groupDice[0] = 0;
    big.groupDice[2] = 2;
    records[kBig] = big;
    kit::MonsterRecord chain = wolf;
    chain.name = "PACK LEADER";
    chain.groupDice[0] = 0;
    chain.groupDice[2] = 1;
    // A chance of 100 makes the follow-up certain, so the test does not depend on the random seed.
    chain.companionChance = 100;
    chain.companionA = kWolf;
    records[kChain] = chain;
    std::string error;
    // ASSERT_TRUE leaves the function with a plain return, so it has to stay in a function that
    // returns void.
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4MONS.DAT", kit::MonsterFileBytes(records), &error)) << error;
    ASSERT_TRUE(kit::WriteDemoTreasureFiles(".", &error)) << error;
}

// Reads the log in the working directory afresh on each call, so lines added since the last one
// are found. A missing file gives an empty text, and a search in it fails.
std::string DebugLogText() {
    std::ifstream in("debug.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The monster rows made since the fixture started.
std::vector<int> MadeRows() {
    std::vector<int> rows;
    for (int row = kPartyRows; row < gMonsterCount; ++row)
        if (Monster[row].inUse && Monster[row].monsterNumber > 0) rows.push_back(row);
    return rows;
}

float Flat(const float* a, const float* b) { return std::hypot(a[0] - b[0], a[2] - b[2]); }

// Whole multiples of `step` (to a unit).
bool OnGrid(float d, float step) {
    // The nearest multiple is taken first, then the error and the range are checked: 2559.5 with
    // step 1280 gives n = 2 and an error of 0.5, which passes, while 1300 is 20 off and fails.
    // Zero counts as on the grid.
    const float n = std::round(d / step);
    return std::fabs(d - n * step) < 1.0f && std::fabs(n) <= 4;
}

class Spawning : public ::testing::Test {
protected:
    void SetUp() override {
        // The files have to be written before the treasure loaders below read theirs.
        WriteBestiary();
        InitSpells();
        gNumItems = MakeITEMS();
        LoadTreasureLists();
        LoadTreasureTables();
        OLISTCLEAR();
        for (MonsterData& m : Monster) m = MonsterData{};
        for (PCRecord& pc : gPCData) pc = PCRecord{};
        // Counting starts right after the party rows, so monsters made by a test get rows from
        // kPartyRows on.
        gMonsterCount = kPartyRows;
        gNetState.running = 0;
        gCreatureStrength = gDifficultyScale = 1.0f;
        gPartyCount = 0;
        // A fixed seed gives the dice the same rolls on each run.
        gRandSeed = 777;
        gFrameMs = 100;
    }
    void TearDown() override {
        // Monsters go first, while their records still exist, because a row points to its record
        // through rec. Rows without a record were set up by hand and are left alone.
        // MonRec_FreeAll must therefore come after this loop.
        for (int row = kPartyRows; row < MAX_MONSTER; ++row)
            if (Monster[row].inUse && Monster[row].rec) RemoveMonster(row);
        vxtest::FreePathActors();
        if (gWorldGrid) FreeSegmentBSPs(gWorldGrid);
        gWorldGrid = nullptr;
        MonRec_FreeAll();
        gPartyCount = 0;
    }
    // Party row `row` standing at `feet`, alive, at `level`.
    void Hero(int row, const float* feet, int level = 5) {
        vxtest::PlaceCreature(row, feet);
        gPCData[row].level = static_cast<int16_t>(level);
        // Each call appends to the party list, so the order of the calls is the order of the
        // party, and the count must start at 0.
        gPartyList[gPartyCount++] = row;
    }
};

// The building as spoke 4, whose zone rows give no encounters.
class SpawningIndoors : public Spawning {
protected:
    void SetUp() override {
        Spawning::SetUp();
        // The base fixture has already cleared the object grid and the rows, so the building loads
        // into an empty world.
        vxtest::WriteDemo(vxtest::DemoFiles(), vxtest::DemoTwd());
        map = vxtest::LoadDemoSpoke();
        ASSERT_NE(map, nullptr);
        gSpokeNumber = 4;
        gSpokeHasTerrain = 0;
    }
    void TearDown() override {
        Spawning::TearDown();
        gWorldGrid = nullptr;
    }
    vxtest::WorldPoint At(float x, float y, float z) const { return vxtest::AtLocal(map, x, y, z); }
    BSPMap* map = nullptr;
};

}  // namespace

TEST(SpawnZones, TheSetOfAPointComesFromTheBlocksAndTheSpokesRows) {
    constexpr float kBlock = 131072.0f;
    struct Case {
        const char* what;
        int spoke, piece;
        float x, z;
        int set;
    } cases[] = {
        {"spoke 0, west block of the top row", 0, -1, 0.5f * kBlock, 15.5f * kBlock, 29},
        {"spoke 0, an empty block of row 11", 0, -1, 1.5f * kBlock, 11.5f * kBlock, 0},
        {"spoke 0, east block of the bottom row", 0, -1, 15.5f * kBlock, 0.5f * kBlock, 41},
        {"spoke 0 beyond its blocks", 0, -1, 17.0f * kBlock, 0.5f * kBlock, 1},
        {"spoke 1", 1, -1, 0, 0, 0},
        {"spoke 39 outdoors", 39, -1, 0, 0, 0},
        {"spoke 39 piece 1", 39, 1, 0, 0, 8},
        {"spoke 39 piece 2", 39, 2, 0, 0, 0},
        {"spoke 43 piece 3", 43, 3, 0, 0, 43},
        {"spoke 47 piece 5 (its any row)", 47, 5, 0, 0, 14},
        {"a spoke without rows", 60, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer depends on this global as well as on the arguments, so it is set for each
        // case.
        gSpokeNumber = c.spoke;
        const float p[3] = {c.x, 0, c.z};
        EXPECT_EQ(GetSpawnZoneSet(p, c.piece), c.set);
    }
    EXPECT_EQ(CountSpawnZones(), 64);
    const float anywhere[3] = {0, 0, 0};
    gSpokeNumber = 47;
    // The second argument is the key of the rows to change in the current spoke: 2 affects piece 2
    // alone, while -1 addresses the any row that piece 1 falls back to.
    SetSpawnZoneState(9, 2);
    EXPECT_EQ(GetSpawnZoneSet(anywhere, 2), 9);
    EXPECT_EQ(GetSpawnZoneSet(anywhere, 1), 14) << "only the rows of the key change";
    // A refused set leaves the old value, whereas set 0 is accepted and means that no encounter
    // comes.
    SetSpawnZoneState(46, -1);
    EXPECT_EQ(GetSpawnZoneSet(anywhere, 1), 14) << "a set that does not exist is refused";
    SetSpawnZoneState(0, -1);
    EXPECT_EQ(GetSpawnZoneSet(anywhere, 1), 0);
    gSpokeNumber = 46;
    EXPECT_EQ(GetSpawnZoneSet(anywhere, 1), 16) << "other spokes keep theirs";
    // Tiers: common below 60, uncommon to 89, rare from 90; a common roll of set 12 brings nothing.
    EXPECT_EQ(SpawnTierOfRoll(59), 0);
    // Both sides of each limit are tried: 59 and 60, then 89 and 90.
    EXPECT_EQ(SpawnTierOfRoll(60), 1);
    EXPECT_EQ(SpawnTierOfRoll(89), 1);
    EXPECT_EQ(SpawnTierOfRoll(90), 2);
    for (const auto& group : gZoneMonsterSets[12]) EXPECT_EQ(group[0], 0);
}

// The wolf's dice give two at most, so five creatures show that the wanted total, not a single
// roll, decides the size.
TEST_F(SpawningIndoors, AWantedTotalFillsTheGridWithTheSameMonster) {
    const vxtest::WorldPoint heroAt = At(-150, 5, 200);
    Hero(0, heroAt.v);
    Monster[0].angles[1] = 300;
    vxtest::WorldPoint centre = At(-350, 5, -150);
    // The place is given, so no search for a point is made, and the last argument is the wanted
    // total.
    GenerateEncounter(0, centre.v, kPlaceGiven | kPlaceNoDrop, kWolf, kSpawnDormant, 0, 5);
    const std::vector<int> rows = MadeRows();
    ASSERT_EQ(rows.size(), 5u);
    std::set<std::pair<int, int>> cells;
    for (int row : rows) {
        const MonsterData& m = Monster[row];
        SCOPED_TRACE(row);
        EXPECT_EQ(m.monsterNumber, kWolf);
        EXPECT_NE(m.flags & MONF_SPAWNED, 0u);
        // The direction is the hero's turned by half a circle: 300 - 512 = -212, brought back into
        // the range 0 to 1023 as 812.
        EXPECT_EQ(m.angles[1], 300 - 512 + 1024) << "facing back toward the hero";
        EXPECT_EQ(m.targetRow, 0);
        const float dx = m.position[0] - centre.v[0], dz = m.position[2] - centre.v[2];
        EXPECT_TRUE(OnGrid(dx, kCell) && OnGrid(dz, kCell)) << dx << " " << dz;
        // Two cells each way from the leader, with one unit for rounding: the group stays within a
        // square of 5 x 5 cells.
        EXPECT_LE(std::fabs(dx), 2 * kCell + 1);
        EXPECT_LE(std::fabs(dz), 2 * kCell + 1);
        // Positions become whole cell numbers; the set drops repeats, so five entries prove five
        // different cells.
        cells.insert({static_cast<int>(std::round(dx / kCell)), static_cast<int>(std::round(dz / kCell))});
    }
    EXPECT_EQ(cells.size(), 5u) << "one creature a cell";
    EXPECT_EQ(cells.count({0, 0}), 1u) << "the leader takes the centre";
    // The counts are refreshed by this call, so it has to come before gSpawnCounts is read.
    CountSpawnedMonsters();
    EXPECT_EQ(gSpawnCounts.spawned, 5);
    EXPECT_EQ(gSpawnCounts.spawnedHostile, 5);
}

TEST_F(SpawningIndoors, ABigMonsterIsSpacedByItsRadiusAndAFollowUpChains) {
    Hero(0, At(-150, 5, 200).v);
    vxtest::WorldPoint centre = At(-350, 5, -150);
    GenerateEncounter(0, centre.v, kPlaceGiven | kPlaceNoDrop, kBig, 0, 0, 2);
    std::vector<int> rows = MadeRows();
    ASSERT_EQ(rows.size(), 2u);
    const float* a = Monster[rows[0]].position;
    const float* b = Monster[rows[1]].position;
    // The spacing 2256 is the collision radius 2000 plus 256, in place of the usual 1280.
    EXPECT_TRUE(OnGrid(b[0] - a[0], 2256.0f) && OnGrid(b[2] - a[2], 2256.0f)) << b[0] - a[0] << " " << b[2] - a[2];
    // The grid check alone would accept two creatures on one spot, since an offset of zero is a
    // multiple too.
    EXPECT_GE(Flat(a, b), 2256.0f - 1);
    // Removing the pair frees the centre for the next group and keeps the old rows out of the
    // following MadeRows call.
    for (int row : rows) RemoveMonster(row);

    // The pack leader's record always calls wolves after it while more are wanted.
    GenerateEncounter(0, centre.v, kPlaceGiven | kPlaceNoDrop, kChain, 0, 0, 3);
    rows = MadeRows();
    // The leader's record gives exactly one leader, which leaves two of the wanted three for its
    // follow-up.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Monster[rows[0]].monsterNumber, kChain);
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(Monster[rows[i]].monsterNumber, kWolf);
}

TEST_F(SpawningIndoors, NoEncounterWhereTheZonesGiveNoSet) {
    Hero(0, At(-350, 5, -100).v);
    gEncounterClock = {0, 0, 1000000};  // long without an encounter: every check passes the odds
    gRandomEncountersOff = 0;
    // Fifty frames of 100 ms leave ample chance for a check to pass, so an empty result comes from
    // the zone and not from the odds.
    for (int frame = 0; frame < 50; ++frame) UpdateRandomEncounters(0, 1);
    EXPECT_TRUE(MadeRows().empty());
    vxtest::WorldPoint p = At(-350, 5, -150);
    // Monster number -1 asks for a roll on the zone of the point, and set 0 has nothing to give.
    GenerateEncounter(0, p.v, kPlaceGiven, -1, 0, 0, 0);
    EXPECT_TRUE(MadeRows().empty()) << "an event-code encounter without a monster rolls the zone too";
    gRandomEncountersOff = 1;
}

TEST_F(SpawningIndoors, SingleSpawnsTestTheirPointOrStandWhereTheyAreAsked) {
    Hero(0, At(-150, 5, 200).v);
    const float angles[3] = {0, 128, 0};
    const vxtest::WorldPoint free = At(-350, 5, -150);
    const vxtest::WorldPoint onHero = At(-150, 5, 205);
    // The point is within the clearance of 544 around the hero, so the tested spawn fails with -1.
    EXPECT_EQ(SpawnMonsterAt(0, onHero.v, angles, kWolf, 544, 0, 0, 0), -1) << "the hero stands there";
    EXPECT_EQ(SpawnMonsterAt(0, free.v, angles, 999, 544, 0, 0, 0), -1) << "a monster without a record";
    const int row = SpawnMonsterAt(0, free.v, angles, kWolf, 544, 0x20, 0, 0);
    ASSERT_GE(row, kPartyRows);
    EXPECT_EQ(Monster[row].monsterNumber, kWolf);
    EXPECT_NE(Monster[row].flags & MONF_SPAWNED, 0u);
    EXPECT_EQ(Monster[row].targetRow, 0);
    EXPECT_EQ(Monster[row].angles[1], 128);
    EXPECT_NEAR(Flat(Monster[row].position, free.v), 0.0f, 1.0f);

    // SpawnMonster takes no clearance and tests nothing: the wolf stands exactly where the hero's
    // place was refused above, hence the exact comparison of the coordinates.
    const int exact = SpawnMonster(0, onHero.v, angles, kWolf, 0);
    ASSERT_GE(exact, kPartyRows);
    EXPECT_EQ(Monster[exact].position[0], onHero.v[0]);
    EXPECT_EQ(Monster[exact].position[1], onHero.v[1]);
    EXPECT_NE(Monster[exact].flags & MONF_SPAWNED, 0u);

    // The refusals differ: SpawnMonster returns 0, SpawnMonsterAt -1 and SummonGroup 0 creatures.
    // Since 0 is also a party row, success has to be tested as a row of at least kPartyRows.
    gNetState.running = 1;  // a joiner makes nothing
    EXPECT_EQ(SpawnMonster(0, free.v, angles, kWolf, 0), 0);
    EXPECT_EQ(SpawnMonsterAt(0, free.v, angles, kWolf, 544, 0, 0, 0), -1);
    EXPECT_EQ(SummonGroup(0, kWolf, 2, const_cast<float*>(free.v), 0, 0, 1000, 1000), 0);
    gNetState.running = 0;
    // The two wolves made before remain, and none of the refused calls added a row.
    EXPECT_EQ(MadeRows().size(), 2u);
}

TEST_F(SpawningIndoors, SummonedCompanionsStandByTheirMasterWithTheirStateAndLifetime) {
    const vxtest::WorldPoint at = At(-350, 5, -100);
    Hero(0, at.v);
    Monster[0].angles[1] = 256;
    float point[3] = {};
    // Three are asked for, but the group dice limit the number. The last two arguments are the
    // lifetime and the charm time, which the rows carry below.
    const int made = SummonGroup(0, kWolf, 3, point, 0, 0, 60000, 5000);
    ASSERT_GE(made, 1);
    ASSERT_LE(made, 2) << "the wolves' group dice give one or two";
    const std::vector<int> rows = MadeRows();
    ASSERT_EQ(static_cast<int>(rows.size()), made);
    for (int row : rows) {
        SCOPED_TRACE(row);
        const MonsterData& m = Monster[row];
        EXPECT_NE(m.flags & MONF_COMPANION, 0u);
        EXPECT_EQ(m.flags & MONF_SPAWNED, 0u);
        // The controller is stored as its row plus one, so that 0 can mean nobody; the friend
        // further down has 0.
        EXPECT_EQ(m.statuses[11].value, 1) << "controlled by row 0";
        EXPECT_EQ(m.statuses[15].value, 0);
        EXPECT_EQ(m.companionLife, 60000);
        EXPECT_EQ(m.charmTimer, 5000);
        EXPECT_EQ(m.experienceValue, 0);
        EXPECT_EQ(m.targetRow, -1);
        EXPECT_EQ(m.angles[1], 256);
        // The group's centre is up to 2048 from the master and a member up to two cells from that
        // on each axis. The factor 1.5 covers the diagonal (about 1.41), which gives 2048 + 3840 =
        // 5888.
        EXPECT_LE(Flat(m.position, at.v), 2048.0f + 2 * kCell * 1.5f) << "beside the master";
        EXPECT_EQ(IsPointInWater(m.position), 0);
    }
    EXPECT_LE(Flat(point, at.v), 2048.0f + 1) << "the group point is written back";
    EXPECT_EQ(CountSummons(0), made);
    // Row -1 counts the summons of every master.
    EXPECT_EQ(CountSummons(-1), made);
    EXPECT_EQ(CountSummons(1), 0);
    CountSpawnedMonsters();
    EXPECT_EQ(gSpawnCounts.companions, made);
    EXPECT_EQ(gSpawnCounts.spawned, 0);

    // A friend (mode 2) serves its master at once and lives on; it counts as nobody's summons.
    const int friends = SummonGroup(0, kWolf, 1, point, 0, kSummonModeFriend, 60000, 5000);
    ASSERT_EQ(friends, 1);
    // New rows follow the earlier ones, so the last entry is the friend. The lifetimes passed in
    // are ignored for it: both fields hold -1, which means no end.
    const MonsterData& f = Monster[MadeRows().back()];
    EXPECT_EQ(f.statuses[11].value, 0);
    EXPECT_EQ(f.targetRow, 0);
    EXPECT_EQ(f.engaged, 1);
    EXPECT_EQ(f.companionLife, -1);
    EXPECT_EQ(f.charmTimer, -1);
    EXPECT_EQ(CountSummons(0), made);
}

TEST_F(SpawningIndoors, ASummonerHemmedInCallsNobody) {
    const vxtest::WorldPoint at = At(-350, 5, -100);
    Hero(0, at.v);
    // Same blocking body as in the summon point test: no free point is found, so SummonGroup gives
    // up before making anything.
    vxtest::PlaceCreature(9, At(-350, 5, -80).v, 2600.0f, 400.0f);
    float point[3] = {};
    EXPECT_EQ(SummonGroup(0, kWolf, 3, point, 0, 0, 60000, 5000), 0);
    EXPECT_TRUE(MadeRows().empty());
}

TEST_F(Spawning, ARandomEncounterOutdoorsStandsAtTestedPointsOnly) {
    // Spoke 0 over a flat, dry terrain window; the hero stands in block (8, 11), whose set
    // brings the demo's monsters. A level-1 hero with two hostile spawned creatures about is
    // spared until one of them is gone.
    constexpr float kBlock = 131072.0f;
    // The window covers blocks 6 to 10 by 9 to 13 with the hero in the middle of the central one,
    // so the ring of spawn points lies wholly on flat ground.
    kit::TerrainDescription d = vxtest::FlatTerrain();
    for (int z = 9; z < 14; ++z)
        for (int x = 6; x < 11; ++x) d.blocks.push_back(z * 16 + x);
    gSpokeNumber = 0;
    const float heroAt[3] = {8.5f * kBlock, 0, 11.5f * kBlock};
    vxtest::LoadTerrain(d, heroAt);
    if (!gWorldGrid) gWorldGrid = Terrain_Null(2048, 2048);
    Hero(0, heroAt, 1);
    gRandomEncountersOff = 0;
    gEncounterTiming.afterEncounter = 30000;
    gEncounterTimeOffset[1] = gEncounterTimeOffset[2] = 0;
    gMonsterCount = kPartyRows + 2;
    for (int row : {kPartyRows, kPartyRows + 1}) {
        Monster[row].inUse = 1;
        Monster[row].flags = MONF_SPAWNED;
    }
    gEncounterClock = {0, 0, 1000000};
    UpdateRandomEncounters(0, 1);
    EXPECT_TRUE(MadeRows().empty());
    EXPECT_EQ(gEncounterClock.pauseLeft, 0) << "no encounter began";
    // With one hostile creature left a check passes one time in seven.
    Monster[kPartyRows + 1].inUse = 0;
    // At one chance in seven, a hundred checks in a row fail about twice in ten million. The clock
    // is wound back before each check so that the waiting time does not hold it up.
    for (int check = 0; check < 100 && MadeRows().empty(); ++check) {
        gEncounterClock = {0, 0, 1000000};
        UpdateRandomEncounters(0, 1);
    }
    const std::vector<int> rows = MadeRows();
    ASSERT_FALSE(rows.empty());
    // A successful encounter starts the pause and sets the other two clock fields to zero, so the
    // next one has to build up again.
    EXPECT_EQ(gEncounterClock.pauseLeft, 30000) << "the pause after an encounter";
    EXPECT_EQ(gEncounterClock.checkTimer, 0);
    EXPECT_EQ(gEncounterClock.accumulated, 0);
    for (int row : rows) {
        SCOPED_TRACE(row);
        const MonsterData& m = Monster[row];
        EXPECT_NE(m.flags & MONF_SPAWNED, 0u);
        EXPECT_EQ(InNoSpawnBox(-1, m.position), 0);
        EXPECT_EQ(IsPointInWater(m.position), 0) << "land monsters stand on dry ground";
        // The ring point keeps 28672 from the hero, but group members may stand up to two cells
        // nearer, also diagonally: 28672 - 3840 = 24832.
        EXPECT_GE(Flat(m.position, heroAt), 28672.0f - 2 * kCell * 1.5f) << "out on the ring, not beside the hero";
        EXPECT_NEAR(m.position[1], 0.0f, 600.0f) << "on the ground";
        bool fromSet = false;
        // Set 24 belongs to the hero's block. All its tiers are searched, because the roll may
        // have picked any of them.
        for (const auto& group : gZoneMonsterSets[24])
            for (int16_t n : group) fromSet = fromSet || n == m.monsterNumber;
        EXPECT_TRUE(fromSet) << m.monsterNumber;
    }
    gRandomEncountersOff = 1;
}

TEST_F(Spawning, ABlockPreloadLoadsItsSetAndABadBlockIsShownNotWaitedFor) {
    gSpokeNumber = 0;
    Preload_Terrain_Block_Monsters(-1);
    // The numbers shown fit block % 16 and 15 - block / 16, with division cut toward zero: -1
    // gives -1 and 15, 256 gives 0 and -1. These are the first values past either end of the 256
    // blocks.
    EXPECT_NE(DebugLogText().find("Preload_Terrain_Block_Monsters INVALID BLOCK INDEX [-1][15]"), std::string::npos);
    Preload_Terrain_Block_Monsters(256);
    EXPECT_NE(DebugLogText().find("Preload_Terrain_Block_Monsters INVALID BLOCK INDEX [0][-1]"), std::string::npos);
    EXPECT_EQ(gMonRecCount, 0) << "nothing loaded";
    Preload_Terrain_Block_Monsters(0);  // the top row's west block: set 29
    // Each tier of the set must have been loaded, not just the common one, since a later encounter
    // may roll any of them.
    for (const auto& group : gZoneMonsterSets[29])
        for (int16_t n : group) EXPECT_NE(FindMonRec(n), nullptr) << n;
}
