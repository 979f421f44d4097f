// Moonbridge spawn events started by event code on the board hall (spoke 45): arrivals in
// order with their bolts, counted, switch and wave modes, the block area, the bolt objects,
// a full table and a missing piece.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "characters/party_roster.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_records.h"
#include "net/effect_messages.h"
#include "net/msg_types.h"
#include "net/net_state.h"
#include "script/event_code.h"
#include "script/moonbridges.h"
#include "script/scene.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "tests/support/service_calls.h"
#include "tests/script/board_spoke.h"
#include "tests/script/scene_fixture.h"
#include "tests/support/msg_probe.h"
#include "tools/kit/monster_files.h"

namespace {

using boardtest::At;

constexpr int kPair = 30;   // two arrivals (1d1+1), always followed by kTwins
constexpr int kTwins = 31;  // two arrivals (0d0+2), no follow-up
constexpr int kSeven = 32;  // 2d3+1 = 7 arrivals
// At 100 ms a frame these are three frames between bolt and arrival and five frames of rest.
constexpr int kArmedMs = 300, kRestMs = 500;
constexpr float kPoint[3] = {40000, 0, -20000};  // relative to the board piece
constexpr int kBoltKind = 7, kBoltSound = 9, kBoltHeight = 2048;

// The defaults describe a counted event without block area, switch, wave or bolt object; a test
// changes just the operands it is about.
struct Operands {
    int32_t blockArea = 0, monster = kPair;
    int32_t x = 40000, y = 0, z = -20000, piece = 1;
    int32_t heading = 256, clearance = 512, spawnFlags = 0x80, sound = 0;
    int32_t boltKind = kBoltKind, boltSound = kBoltSound, boltObject = 0, boltHeight = kBoltHeight;
    int32_t armed = kArmedMs, rest = kRestMs, switchNum = 0, wave = 0, mode = 0;
};

class Moonbridge : public boardtest::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        std::map<int, kit::MonsterRecord> records;
        kit::MonsterRecord pair = kit::DemoMonsters().at(2);
        // The copied record may name a sound and a second companion. Both are cleared so that they
        // cannot add to the sounds and arrivals being counted.
        pair.soundRecord = pair.companionB = 0;
        pair.groupDice[0] = pair.groupDice[1] = pair.groupDice[2] = 1;
        // A chance of 100 makes the follow-up certain, so the tests can name the exact list of
        // arrivals.
        pair.companionChance = 100;
        pair.companionA = kTwins;
        records[kPair] = pair;
        // The copy keeps the chance of 100, but with no companion to name the chain stops after
        // this group.
        kit::MonsterRecord twins = pair;
        twins.groupDice[0] = twins.groupDice[1] = 0;
        twins.groupDice[2] = 2;
        twins.companionA = 0;
        records[kTwins] = twins;
        kit::MonsterRecord seven = twins;
        // Two dice of three sides plus 1 give at most 2 * 3 + 1 = 7.
        seven.groupDice[0] = 2;
        seven.groupDice[1] = 3;
        seven.groupDice[2] = 1;
        records[kSeven] = seven;
        boardtest::WriteBestiary(records);
        const vxtest::WorldPoint hero = At(map, 20000, 0, -30000);
        boardtest::Body(0, hero.v);
        gPartyList[0] = 0;
        gPartyCount = 1;
        // Arrivals take the rows after the party, so the first one lands on row kPartyRows, where
        // the tests look for it.
        gMonsterCount = kPartyRows;
        // The two frame times must agree. With 100 ms the delays are whole frames, and the tests
        // can count updates instead of time.
        gFrameMs = 100;
        gFrameSec = 0.1f;
        gRandSeed = 4321;
        // With an empty table the next event starts in entry 0, the one the helpers and tests
        // read.
        Moonbridges_Reset();
    }
    void TearDown() override {
        // The scene was loaded on top of the board spoke, so it is freed before the base class
        // takes that down.
        Scene_Free();
        BoardTest::TearDown();
    }

    // Loads the spoke's scene (one trigger running command 94, and `areas`) and runs it.
    void Start(const Operands& o, std::vector<kit::SceneBoundArea> areas = {}) {
        kit::SceneSpokeFiles files;
        // The order is that of p0 to p18 in the event text below; a value moved here would reach
        // the command as a different operand.
        const int32_t values[19] = {o.blockArea, o.monster,   o.x,          o.y,          o.z,
                                    o.piece,     o.heading,   o.clearance,  o.spawnFlags, o.sound,
                                    o.boltKind,  o.boltSound, o.boltObject, o.boltHeight, o.armed,
                                    o.rest,      o.switchNum, o.wave,       o.mode};
        kit::SceneTrigger t = scenetest::Trig("E", {});
        for (int i = 0; i < 19; ++i) t.params[i] = values[i];
        files.triggers = {t};
        files.areas = std::move(areas);
        scenetest::WriteScene(
            "event E\n moonbridge p0 p1 p2 p3 p4 p5 p6 p7 p8 p9 p10 p11 p12 p13 p14 p15 p16 p17 p18\n end\n", files,
            boardtest::kSpoke);
        // A test may call Start twice, so the scene of the first call is freed before the next is
        // loaded.
        Scene_Free();
        Scene_Load();
        ServiceCall_Clear();
        // An unchanged stop count shows that the event code ran to its end. This holds for
        // operands the command turns down as well.
        const int stops = gEventStops;
        RunEventCode(gTrigRec[1].codeOffset, -1, gTrigRec[1].params);
        EXPECT_EQ(gEventStops, stops);
    }
    // The monster numbers of the rows made so far, in row order.
    std::vector<int> Made() const {
        std::vector<int> numbers;
        // A dead monster is still listed as long as its row is in use, so the list shows what was
        // made and not what lives.
        for (int row = kPartyRows; row < gMonsterCount; ++row)
            if (Monster[row].inUse) numbers.push_back(Monster[row].monsterNumber);
        return numbers;
    }
    // Frames until the event ends (at most `limit`); the number run.
    int RunToEnd(int limit) {
        int frames = 0;
        // Watches entry 0 alone. The limit keeps an event that never ends from hanging the test.
        while (frames < limit && (gMoonbridgeEvents[0].flags & kMoonbridgeActive)) {
            Moonbridges_Update();
            ++frames;
        }
        return frames;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Moonbridges_Update();
    }
    // The bolts sent so far: missiles of the bolt's kind, each with the bolt's sound.
    int Bolts() const {
        int bolts = 0;
        for (size_t i = 0; i < missiles.seen().size(); ++i)
            if (missiles.word(i, 4) == kBoltKind) ++bolts;
        int boltSounds = 0;
        for (size_t i = 0; i < sounds.seen().size(); ++i)
            if (sounds.word(i, 4) == kBoltSound) ++boltSounds;
        EXPECT_EQ(boltSounds, bolts) << "each bolt sounds";
        return bolts;
    }
    // Returned by reference, so that a test can set the switch as well as read it.
    uint8_t& Switch(int n) { return gSwitchState[boardtest::kSpoke][n]; }

    vxtest::MsgProbe sounds{Z4sys_sfx, kMsgSfxSize};
    vxtest::MsgProbe missiles{Z4sys_efx, kMsgEfxSize};
};

TEST_F(Moonbridge, StartTakesItsOperands) {
    Operands o;
    o.monster = kSeven;
    o.wave = 40;
    Start(o);
    const MoonbridgeEvent& e = gMoonbridgeEvents[0];
    EXPECT_EQ(e.flags, kMoonbridgeActive);
    EXPECT_EQ(e.remaining, 7) << "2 group dice of 3 sides and 1";
    const vxtest::WorldPoint p = At(map, kPoint[0], kPoint[1], kPoint[2]);
    // The operands are relative to the board piece, while the event holds a world position; At
    // makes the same change for the comparison.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(e.point[i], p.v[i]);
    EXPECT_EQ(e.angles[1], 256.0f);
    EXPECT_EQ(e.waveSize, 25) << "a wave above 25 is 25";
    // A timer of 0 lets the first update act at once.
    EXPECT_EQ(e.timer, 0);
    for (int16_t row : e.spawnedRows) EXPECT_EQ(row, -1);
    // A switch number outside the spoke's row starts nothing.
    Moonbridges_Reset();
    o.switchNum = 300;
    // The old log is removed, so that a warning found below must come from the second start.
    std::remove("debug.log");
    // Start also checks the stop count, so a bad switch number gives a warning and no event, but
    // does not stop the event code.
    Start(o);
    EXPECT_EQ(gMoonbridgeEvents[0].flags, 0);
    EXPECT_NE(vxtest::DebugLogText().find("MOONBRIDGE: switch 300 out of range"), std::string::npos);
}

TEST_F(Moonbridge, ACountedEventSpawnsItsMonstersInOrderAndEnds) {
    Start(Operands{});
    // Frame 1 the bolt; three frames of armed delay; the spawn on the fourth.
    Frames(1);
    EXPECT_EQ(Bolts(), 1);
    const vxtest::WorldPoint p = At(map, kPoint[0], kPoint[1], kPoint[2]);
    // The bolt falls from kBoltHeight above the spawn point to it, from no source, at no
    // target, and sounds where it lands.
    ASSERT_EQ(missiles.seen().size(), 1u);
    ASSERT_EQ(sounds.seen().size(), 1u);
    // The spawn point raised by 2048. In the effect message the spawn point is the first position,
    // at byte 8, and this upper point the second, at byte 20; the sound is placed at the upper
    // point too.
    const float top[3] = {p.v[0], p.v[1] + kBoltHeight, p.v[2]};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(missiles.real(0, 8 + 4 * i), p.v[i]) << "from " << i;
        EXPECT_EQ(missiles.real(0, 20 + 4 * i), top[i]) << "to " << i;
        EXPECT_EQ(sounds.real(0, 16 + 4 * i), top[i]) << "sound at " << i;
    }
    EXPECT_EQ(missiles.word(0, 68), 0) << "no source object";
    EXPECT_EQ(missiles.word(0, 72), -1) << "no target";
    EXPECT_EQ(missiles.word(0, 80), 1);
    // Frames 2 and 3 fall within the 300 ms of armed delay, so the table holds no arrival yet.
    Frames(2);
    EXPECT_TRUE(Made().empty());
    Frames(1);
    ASSERT_EQ(Made().size(), 1u);
    EXPECT_EQ(Monster[kPartyRows].position[0], p.v[0]);
    EXPECT_EQ(Monster[kPartyRows].position[2], p.v[2]);
    EXPECT_EQ(Monster[kPartyRows].angles[1], 256.0f);
    // 200 frames are 20 seconds, far more than four arrivals need. The flags checked next tell
    // whether the event ended by itself or ran into the limit.
    RunToEnd(200);
    EXPECT_EQ(gMoonbridgeEvents[0].flags, 0) << "the last arrival of the follow-up has no follow-up";
    // The pair is used up first, then its follow-up brings two twins. Each of the four arrivals
    // has had its own bolt.
    EXPECT_EQ(Made(), (std::vector<int>{kPair, kPair, kTwins, kTwins}));
    EXPECT_EQ(Bolts(), 4);
}

TEST_F(Moonbridge, AWaveWaitsForItsDeadThenEndsAndSetsItsSwitch) {
    Operands o;
    o.monster = kTwins;
    // The wave of 3 takes the place of the group of 2 in the record, so three twins arrive.
    o.wave = 3;
    // With mode 1 the switch is an output: it starts at 0 and is set when the wave is dead. With
    // mode 0, as in the switch test below, it is the input that keeps the event going.
    o.mode = 1;
    o.switchNum = 20;
    Start(o);
    // Three arrivals with their delays take about 2.4 seconds. The six seconds run here show that
    // a full wave adds no more while its monsters live.
    Frames(60);
    EXPECT_EQ(Made(), (std::vector<int>{kTwins, kTwins, kTwins}));
    EXPECT_EQ(gMoonbridgeEvents[0].tracked, 3);
    EXPECT_NE(gMoonbridgeEvents[0].mode & kMoonbridgeWaveComplete, 0);
    // The first and third die, so the survivor is the middle one. It has to move to the front of
    // the tracked rows, which shows that the list closes its gaps.
    Monster[kPartyRows].lifeState = LIFE_DEAD;
    Monster[kPartyRows + 2].lifeState = LIFE_DEAD;
    Frames(20);
    EXPECT_EQ(gMoonbridgeEvents[0].tracked, 1);
    EXPECT_EQ(gMoonbridgeEvents[0].spawnedRows[0], kPartyRows + 1);
    EXPECT_EQ(gMoonbridgeEvents[0].flags, kMoonbridgeActive) << "one still lives";
    EXPECT_EQ(Switch(20), 0);
    Monster[kPartyRows + 1].lifeState = LIFE_DEAD;
    // A single update is enough to notice the last death, end the event and set the switch.
    Frames(1);
    EXPECT_EQ(gMoonbridgeEvents[0].flags, 0);
    EXPECT_EQ(Switch(20), 1);
    EXPECT_EQ(Made().size(), 3u);
}

TEST_F(Moonbridge, ASwitchEventSpawnsUntilItsSwitchGoesOff) {
    Operands o;
    o.monster = kTwins;
    o.switchNum = 21;
    // The switch is on before the event starts and has to stay on for it to continue; the start
    // itself does not turn it on.
    Switch(21) = 1;
    Start(o);
    // 40 frames are 4 seconds. With about 800 ms for each arrival that is time for at least four,
    // twice the group of the record.
    Frames(40);
    const size_t made = Made().size();
    EXPECT_GE(made, 4u) << "more than the record's group";
    Switch(21) = 0;
    // The event reads its switch in every update, so it ends in the first one after the switch
    // goes off. The 20 frames after that show that no late arrival follows.
    Frames(1);
    EXPECT_EQ(gMoonbridgeEvents[0].flags, 0);
    Frames(20);
    EXPECT_EQ(Made().size(), made);
}

TEST_F(Moonbridge, ACreatureInTheBlockAreaHoldsTheEvent) {
    kit::SceneBoundArea area;
    area.piece = 1;
    // The area is not active, yet it still holds the event back: the block test looks only at who
    // is inside.
    area.active = 0;
    for (int i = 0; i < 3; ++i) {
        // The box is relative to piece 1 and centred on the spawn point along X and Z, 4096 to
        // each side.
        area.boxMin[i] = (i == 1 ? -512.0f : kPoint[i] - 4096.0f);
        area.boxMax[i] = (i == 1 ? 4096.0f : kPoint[i] + 4096.0f);
    }
    Operands o;
    o.blockArea = 1;
    o.monster = kTwins;
    Start(o, {area});
    const vxtest::WorldPoint inside = At(map, kPoint[0] + 4096.0f, 0, kPoint[2]);  // on the bound
    // One unit past the upper X bound. Together with the point on the bound this shows that the
    // bound itself counts as inside.
    const vxtest::WorldPoint outside = At(map, kPoint[0] + 4097.0f, 0, kPoint[2]);
    // The hero is the only creature, so moving him alone fills or empties the area.
    vxtest::SetFeet(0, inside.v);
    Frames(20);
    EXPECT_EQ(Bolts(), 0) << "no bolt while the area holds a creature";
    EXPECT_EQ(BoundArea_IsEmpty(1), 0);
    Monster[0].flags |= MONF_AMBIENT;
    EXPECT_EQ(BoundArea_IsEmpty(1), 1) << "an ambient creature does not count";
    Monster[0].flags = 0;
    EXPECT_EQ(BoundArea_IsEmpty(7), 1) << "a number naming no area blocks nothing";
    vxtest::SetFeet(0, outside.v);
    Frames(1);
    EXPECT_EQ(Bolts(), 1);
    // The hero steps back in after the bolt has flown, so the second check is tried, the one made
    // just before the arrival.
    vxtest::SetFeet(0, inside.v);
    // Ten frames outlast the armed delay of three. The arrival is already due and comes in the
    // first update after the hero leaves, without a second bolt.
    Frames(10);
    EXPECT_TRUE(Made().empty()) << "no spawn while the area holds a creature";
    vxtest::SetFeet(0, outside.v);
    Frames(1);
    EXPECT_EQ(Made().size(), 1u);
    EXPECT_EQ(Bolts(), 1);
}

TEST_F(Moonbridge, BoltObjects) {
    // A moonbridge prop lifts the spawn point and is dropped; another object stays the bolt's base.
    GOBJ* bridge = GOBJ_New();
    const vxtest::WorldPoint base = At(map, 38000, 3000, -21000);
    std::memcpy(bridge->base, base.v, sizeof bridge->base);
    gTerrObj[5] = bridge;
    gTerrObjRecNo[5] = kMoonbridgePropRecord;
    // World tag 3 leads to object slot 5, and the record number of that slot is what marks the
    // object as a moonbridge prop.
    gOBJTag[3] = OBJTAG_PROP | 5;
    // Four tags make 3 the last valid one and put 77, used below, out of range.
    gNumWorldTags = 4;
    Operands o;
    o.monster = kTwins;
    o.boltObject = 3;
    o.boltHeight = 500;
    Start(o);
    const MoonbridgeEvent& e = gMoonbridgeEvents[0];
    // The height is taken from the base of the prop, and 500 is added to it. The object operand is
    // then cleared, since the prop has done its work.
    EXPECT_EQ(e.point[1], base.v[1] + 500.0f);
    EXPECT_EQ(e.boltObject, 0);
    // A tag that names nothing: the warning at the start and before each bolt, no wait.
    std::remove("debug.log");
    // The second event has to start in entry 0 again, because that is where its object number is
    // read.
    Moonbridges_Reset();
    o.boltObject = 77;
    EXPECT_FALSE(boardtest::Waited([&] { Start(o); }));
    EXPECT_EQ(gMoonbridgeEvents[0].boltObject, 77);
    EXPECT_FALSE(boardtest::Waited([&] { Frames(1); }));
    EXPECT_EQ(Bolts(), 1) << "the bolt still flies, from the spawn point";
    const std::string log = vxtest::DebugLogText();
    size_t count = 0;
    // Each search begins one character after the last find. Two finds are expected: one from the
    // start and one from the single bolt.
    for (size_t at = log.find("MOONBRIDGE: INVALID PROP ID# 77"); at != std::string::npos;
         at = log.find("MOONBRIDGE: INVALID PROP ID# 77", at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
    // The slot is cleared before the object is freed, so that the table never holds the address of
    // a freed object.
    gTerrObj[5] = nullptr;
    GOBJ_Free(bridge);
}

TEST_F(Moonbridge, AFullTableGivesUpItsFirstEntry) {
    Operands o;
    o.monster = kTwins;
    Start(o);
    // The trigger's code is run again without a new Start, so the scene is not loaded anew and the
    // events already in the table stay there.
    for (int i = 1; i < kMoonbridgeEvents; ++i) RunEventCode(gTrigRec[1].codeOffset, -1, gTrigRec[1].params);
    for (const MoonbridgeEvent& e : gMoonbridgeEvents) EXPECT_EQ(e.flags, kMoonbridgeActive);
    // A mark that a fresh start overwrites. If it were still there afterwards, the extra event
    // would have gone elsewhere or been dropped.
    gMoonbridgeEvents[0].timer = 12345;
    std::remove("debug.log");
    EXPECT_FALSE(boardtest::Waited([] { RunEventCode(gTrigRec[1].codeOffset, -1, gTrigRec[1].params); }));
    EXPECT_NE(vxtest::DebugLogText().find("MOONBRIDGE MAX EVENTS EXCEEDED!"), std::string::npos);
    EXPECT_EQ(gMoonbridgeEvents[0].timer, 0) << "entry 0 started again";
}

// Fatal ends run first, while the program has no threads to fork with.
class MoonbridgeDeathTest : public Moonbridge {};

// googletest runs suites whose names end in DeathTest ahead of the others, and that is why this
// case has a class of its own.
TEST_F(MoonbridgeDeathTest, APieceThatIsNotLoadedIsFatal) {
    Operands o;
    o.piece = 5;
    // The whole Start runs inside the checked statement, so the scene is written, loaded and run
    // in the child that is expected to end.
    EXPECT_FATAL_LINE(Start(o), "ZORN4: MOONBRIDGE SPAWNMONSTER BSP IS NULL");
}

}  // namespace
