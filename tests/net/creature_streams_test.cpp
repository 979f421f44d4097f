// The creature streams: the host's PC pack and monster stream, a joiner applying them, and
// the PC action state a joiner sends for the hero it steers.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "characters/mounts.h"
#include "characters/pc_orders.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "creatures/monster_move.h"
#include "creatures/monster_update.h"
#include "creatures/random_encounters.h"
#include "net/creature_stream_messages.h"
#include "net/msg_dispatch.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/pc_action_state_messages.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/object_motion.h"
#include "script/npc_dialog_rec.h"
#include "shell/byte_io.h"
#include "shell/control_pc.h"
#include "shell/frame_clock.h"
#include "tests/objects/motion_fixture.h"

namespace {

using namespace nettest;

// kTo differs from kAt on all three axes, by 4096, 64 and 4096, so a position that was taken can
// be told from one that was not. The values are exact as floats and compare with plain equality.
const float kAt[3] = {16384.0f, 100.0f, 24576.0f};
const float kTo[3] = {20480.0f, 164.0f, 28672.0f};
const float kFacing[3] = {10.0f, 300.0f, 20.0f};

// Gives the tests bare Monster rows with real bodies in the object grid, and clears the tables
// that outlive a test. The tests choose their side with Host() or Joiner() and fill rows through
// Row(). Several also call TearDown() halfway, to drop one side's world before playing the other,
// so it must stand being run twice.
class CreatureStreams : public ::testing::Test {
protected:
    void SetUp() override {
        for (PCOrder& o : gPCOrders) o = PCOrder{};
        Mount_ResetAll();
        gControlPC = 0;
    }
    void TearDown() override {
        for (int row = 0; row < MAX_MONSTER; ++row) {
            if (Monster[row].obj) {
                // Unlinked before it is freed, or the grid would go on pointing at a freed object.
                // Clearing the row afterwards drops the pointer, so a second TearDown skips it.
                OLIST_Unlink(Monster[row].obj);
                GOBJ_Free(Monster[row].obj);
            }
            Monster[row] = MonsterData{};
        }
        for (PCRecord& pc : gPCData) pc.owner = 0;
        for (PCOrder& o : gPCOrders) o = PCOrder{};
        for (float& p : gPCSwimPitch) p = 0;
        Mount_ResetAll();
        // Sending is what empties the packs, so records a test queued and never sent do not turn
        // up in the next one.
        NetMsg_PCPACK();
        NetMsg_MONSTERSTREAM();
    }
    // Row `row` in use with a body at kAt.
    MonsterData& Row(int row) {
        // The reference points into the global table and stays valid, but calling Row again for
        // the same row frees its body and resets its fields.
        MonsterData& m = Monster[row];
        if (m.obj) {
            OLIST_Unlink(m.obj);
            GOBJ_Free(m.obj);
        }
        m = MonsterData{};
        m.inUse = 1;
        // Zero would name row 0, which is a hero, so "none" has to be written as -1.
        m.targetRow = m.riddenMount = m.mountIndex = -1;
        std::memcpy(m.position, kAt, sizeof kAt);
        m.obj = GOBJ_New();
        m.obj->tag = OBJTAG_MONSTER + row;
        m.obj->emitter = -1;
        ADDOLIST(m.obj, m.position);
        GOBJ_SetPosition(m.obj, m.position);
        return m;
    }
    // Row `rider` on a new mount record of `mount`.
    void Ride(int rider, int mount) {
        // The link runs both ways, with different numbers: the rider keeps the mount's row, while
        // the mount keeps the index of the mount record. A fatal assertion leaves just this
        // helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        const int record = ADDMOUNT(rider, mount);
        ASSERT_GE(record, 0);
        Monster[rider].riddenMount = static_cast<int16_t>(mount);
        Monster[mount].mountIndex = static_cast<int16_t>(record);
    }
};

// A PC pack record as a host writes it.
void PackRecord(MsgBuilder& msg, int row, const float* position, const float* angles, float pitch,
                std::initializer_list<int16_t> states, int32_t bodyTimer, int32_t actionTimer) {
    // A record takes 50 bytes: three words (6), position and angles (24), pitch (4), four states
    // (8) and two timers (8). The caller must pass exactly four states or the records after it
    // shift. The fixed 0x40 is what arrives as liquidFlags.
    msg.i16(static_cast<int16_t>(row)).i16(0x40).i16(0x102).f32x3(position).f32x3(angles).f32(pitch);
    for (int16_t v : states) msg.i16(v);
    msg.i32(bodyTimer).i32(actionTimer);
}

// Writes the 24-byte head: type and count, then clock seconds, encounter hold-off, time scale and
// slow motion state. The count is not derived from anything, so it must match the number of
// PackRecord calls that follow.
MsgBuilder PCPack(int count, uint32_t seconds = 7200, float scale = 0.5f) {
    MsgBuilder msg(Z4sys_pcpack, count);
    msg.i32(static_cast<int32_t>(seconds)).i32(4321).f32(scale).i32(1);
    return msg;
}

// Takes the type from the first four bytes of the message, so the type passed along cannot
// disagree with the contents.
void Receive(int32_t sender, const MsgBuilder& msg) {
    int32_t type;
    std::memcpy(&type, msg.data(), 4);
    NetMsg_Receive(sender, type, msg.data(), static_cast<int32_t>(msg.bytes().size()));
}

}  // namespace

// Queues three heroes and expects two records, as a row not in use is passed over. Row 1 gets a
// different value in nearly all its fields, and row 0 stays plain to show that the second record
// starts where it should.
TEST_F(CreatureStreams, TheHostPacksEachHeroWithTheWorldClockAndSlowMotion) {
    Host();
    Row(0);
    MonsterData& m = Row(1);
    m.liquidFlags = 0x48;
    m.obj->motionState = 0x102;
    std::memcpy(m.angles, kFacing, sizeof kFacing);
    m.bodyState = 1;
    m.actionState = 2;
    m.moveState = 3;
    m.actionSubState = 4;
    m.bodyTimer = 900;
    m.actionTimer = 450;
    // The swim pitch is kept in an array by party row, outside Monster, yet it travels in the same
    // record.
    gPCSwimPitch[1] = 64.0f;
    gWorldClock.seconds = 50000;
    gEncounterHoldOff = 777;
    gTimeScale = 0.5f;
    gSlowMotionState = 1;
    NetMsg_ADDPCPACK(0);
    NetMsg_ADDPCPACK(1);
    NetMsg_ADDPCPACK(2);  // not in use
    NetMsg_PCPACK();
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const NetSentMessage& sent = NetSend_Captured()[0];
    EXPECT_EQ(sent.type, Z4sys_pcpack);
    EXPECT_FALSE(sent.guaranteed);
    ASSERT_EQ(sent.bytes.size(), 24u + 2 * 50u);
    ByteReader r(sent.bytes);
    EXPECT_EQ(r.i32(), Z4sys_pcpack);
    EXPECT_EQ(r.i32(), 2);
    EXPECT_EQ(r.i32(), 50000);
    EXPECT_EQ(r.i32(), 777);
    EXPECT_EQ(r.f32(), 0.5f);
    EXPECT_EQ(r.i32(), 1);
    // Skips the head and row 0's record, landing on byte 74.
    r.seek(24 + 50);
    EXPECT_EQ(r.i16(), 1);
    EXPECT_EQ(r.u16(), 0x48);
    EXPECT_EQ(r.u16(), 0x102);
    for (float v : kAt) EXPECT_EQ(r.f32(), v);
    for (float v : kFacing) EXPECT_EQ(r.f32(), v);
    EXPECT_EQ(r.f32(), 64.0f);
    for (int16_t v : {1, 2, 3, 4}) EXPECT_EQ(r.i16(), v);
    EXPECT_EQ(r.i32(), 900);
    EXPECT_EQ(r.i32(), 450);
    // Sending empties the pack, so the next frame starts from nothing.
    EXPECT_EQ(gNetState.pcPackCount, 0);
    // A joiner packs nothing.
    Joiner();
    NetMsg_ADDPCPACK(1);
    EXPECT_EQ(gNetState.pcPackCount, 0);
}

// What a joiner accepts depends on who steers the creature. The position of its own hero is not
// taken from the pack, and the position of its own mount is. Orientation and states of both are
// taken just while the hero follows an order, since then the player is not turning it.
TEST_F(CreatureStreams, AJoinerTakesThePackButKeepsWhatItsPlayerSteers) {
    struct Case {
        const char* what;
        int row;
        bool riddenByOwn;
        bool ownOrder;
        bool placed;
        bool turned;  // orientation and state words taken
    } cases[] = {
        {"another player's hero", 1, false, false, true, true},
        {"the own hero without an order", 0, false, false, false, false},
        {"the own hero with an order", 0, false, true, false, true},
        {"the own mount without an order", 20, true, false, true, false},
        {"the own mount with an order", 20, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Joiner();
        // Row 0 must exist in each case, as the hero the player steers. When the case is about row
        // 0 itself, the next line simply builds it anew.
        Row(0);
        MonsterData& m = Row(c.row);
        if (c.riddenByOwn) {
            ASSERT_NO_FATAL_FAILURE(Ride(0, c.row));
        }
        gControlPC = 0;
        gPCOrders[0].kind = c.ownOrder ? PCORDER_GOTO : PCORDER_NONE;
        // The pitch array covers party rows, so the mount's row 20 must not index it; row 1 is
        // cleared in its place.
        gPCSwimPitch[c.row < kPartyRows ? c.row : 1] = 0;
        MsgBuilder msg = PCPack(1);
        PackRecord(msg, c.row, kTo, kFacing, 100.0f, {1, 2, 3, 4}, 900, 450);
        Receive(kHostId, msg);
        // The clock, hold-off and time scale are taken whoever steers the creature. 7200 seconds
        // is hour 2.
        EXPECT_EQ(gWorldClock.seconds, 7200u);
        EXPECT_EQ(gWorldClock.hour, 2);
        EXPECT_EQ(gEncounterHoldOff, 4321);
        EXPECT_EQ(gTimeScale, 0.5f);
        EXPECT_EQ(m.position[0], c.placed ? kTo[0] : kAt[0]);
        if (c.row < kPartyRows) {
            EXPECT_EQ(gPCSwimPitch[c.row], c.placed ? 100.0f : 0.0f);
        }
        EXPECT_EQ(m.bodyTimer, 900) << "the timers are always taken";
        EXPECT_EQ(m.angles[1], c.turned ? kFacing[1] : 0.0f);
        EXPECT_EQ(m.actionState, c.turned ? 2 : 0);
        EXPECT_EQ(m.liquidFlags, c.turned ? 0x40 : 0);
        EXPECT_EQ((m.flags & MONF_FRAME_MARK) != 0, c.turned);
        // Removes the bodies and the ride before the next case, which may use the same rows in
        // another role.
        TearDown();
    }
    // TearDown does not touch the time scale, and the packs have set it to 0.5.
    FrameClock_ResetTimeScale();
}

// First come faults that stop the whole message, then faults in single records, which cost just
// the record concerned.
TEST_F(CreatureStreams, TheCreatureStreamsWaitForSyncSpokeAndTerrainAndRefuseWhatNoTableHolds) {
    struct Case {
        const char* what;
        void (*set)();
        MsgBuilder msg;
    } cases[] = {
        {"sync pending", [] { gNetState.syncFlag = 1; }, PCPack(1)},
        {"terrain transfer", [] { gNetState.transferLock = 1; }, PCPack(1)},
        {"changing spoke", [] { gNetPlayerTable.segmentLoad[1] = 1; }, PCPack(1)},
        {"slow motion out of range", [] {}, PCPack(1, 7200, 5.0f)},
        {"out of the world", [] { gNetPlayerTable.location[1] = PLOC_TOWN; }, PCPack(1)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Joiner();
        MonsterData& m = Row(1);
        // Runs after Joiner(), so that setting up the role cannot undo the condition under test.
        c.set();
        // Appends to the case's own message, which is why the loop takes the cases by non-const
        // reference.
        PackRecord(c.msg, 1, kTo, kFacing, 10.0f, {1, 2, 3, 4}, 900, 450);
        Receive(kHostId, c.msg);
        EXPECT_EQ(m.position[0], kAt[0]);
        EXPECT_EQ(m.bodyTimer, 0);
        TearDown();
    }
    // Records naming no row, a free row, a point outside the grid or a state no table knows.
    Joiner();
    MonsterData& m = Row(1);
    const float outside[3] = {-9000.0f, 0.0f, 0.0f};
    // The order matters: the sound record comes last, so it applies just if reading goes on past
    // the four dropped ones at the right 50-byte steps.
    MsgBuilder msg = PCPack(5);
    PackRecord(msg, 300, kTo, kFacing, 0, {1, 2, 3, 4}, 1, 1);
    PackRecord(msg, 2, kTo, kFacing, 0, {1, 2, 3, 4}, 1, 1);
    PackRecord(msg, 1, outside, kFacing, 0, {1, 2, 3, 4}, 1, 1);
    PackRecord(msg, 1, kTo, kFacing, 0, {1, 99, 3, 4}, 1, 1);
    PackRecord(msg, 1, kTo, kFacing, 0, {1, 2, 3, 4}, 77, 1);
    const int refusals = NetMsg_RefusalCount();
    Receive(kHostId, msg);
    // Four records are dropped, but three count as refusals.
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 3);
    EXPECT_EQ(m.bodyTimer, 77) << "the sound record after them applies";
    EXPECT_EQ(Monster[2].inUse, 0);
    // Only the host sends the pack.
    Host();
    Receive(kJoinerId, msg);
    FrameClock_ResetTimeScale();
}

// Covers both ends of the record's optional parts: row 9 has a target and an NPC record, row 10
// has neither.
TEST_F(CreatureStreams, TheMonsterStreamCarriesTargetHeadingStatesAndTalkState) {
    Host();
    Row(0);
    NetMsg_ADDMONSTERSTREAM(0);
    EXPECT_EQ(gNetState.monStreamCount, 0) << "a hero never goes into the monster stream";
    EXPECT_EQ(LogLinesWith("NetMsg_ADDMONSTERSTREAM: PC Monster in MONSTERSTREAM!"), 1);
    MonsterData& m = Row(9);
    static NPCDialogRec npc{};
    npc.exitMode = 2;
    m.npc = &npc;
    m.targetRow = 12;
    m.engaged = 1;
    m.flags = MONF_FACES_TARGET;
    m.angles[1] = 700.5f;
    m.bodyState = 1;
    m.actionState = 2;
    m.moveState = 5;
    Row(10);
    NetMsg_ADDMONSTERSTREAM(9);
    NetMsg_ADDMONSTERSTREAM(10);
    NetMsg_MONSTERSTREAM();
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const NetSentMessage& sent = NetSend_Captured()[0];
    EXPECT_EQ(sent.type, Z4sys_mdpack);
    EXPECT_FALSE(sent.guaranteed);
    // A record takes 28 bytes: row and target word (4), position (12), heading (4), three states
    // (6), the talk byte and one more.
    ASSERT_EQ(sent.bytes.size(), 8u + 2 * 28u);
    ByteReader r(sent.bytes);
    r.seek(8);
    EXPECT_EQ(r.i16(), 9);
    // The target word packs three things: the row in the low 13 bits, 0x2000 for engaged and
    // 0x4000 for facing the target. Here that makes 0x600C.
    EXPECT_EQ(r.u16(), 12 | 0x2000 | 0x4000);
    for (float v : kAt) EXPECT_EQ(r.f32(), v);
    EXPECT_EQ(r.f32(), 700.5f);
    for (int16_t v : {1, 2, 5}) EXPECT_EQ(r.i16(), v);
    EXPECT_EQ(r.u8(), 2);
    // Byte 38, the target word of the second record. Its talk byte, read below, lies 26 bytes into
    // the record.
    r.seek(8 + 28 + 2);
    EXPECT_EQ(r.u16(), 0x8000) << "no target";
    r.seek(8 + 28 + 26);
    EXPECT_EQ(r.u8(), 255) << "no NPC record";
    m.npc = nullptr;
}

// The two good records differ in motion: row 9 has a walk speed and is sent moveState 3, row 10
// has no speed and is sent 0. The first gets a goal to steer to, the second jumps to the position.
TEST_F(CreatureStreams, AJoinerGlidesMovingMonstersAndPlacesStandingOnes) {
    Joiner();
    MonsterData& walker = Row(9);
    walker.walkSpeed = 8;
    MonsterData& statue = Row(10);
    static NPCDialogRec npc{};
    statue.npc = &npc;
    MsgBuilder msg(Z4sys_mdpack, 5);
    // The final word holds two bytes, low one first, so 0xFF00 puts 0 in the talk byte and FF in
    // the byte after it. In the next record 0x0001 sends talk state 1.
    msg.i16(9).i16(12 | 0x2000).f32x3(kTo).f32(256.7f).i16(1).i16(2).i16(3).i16(static_cast<int16_t>(0xFF00));
    msg.i16(10).i16(static_cast<int16_t>(0x8000)).f32x3(kTo).f32(100.0f).i16(0).i16(0).i16(0).i16(0x0001);
    msg.i16(3).i16(static_cast<int16_t>(0x8000)).f32x3(kTo).f32(0).i16(0).i16(0).i16(0).i16(0x00FF);  // a hero
    msg.i16(11).i16(static_cast<int16_t>(0x8000)).f32x3(kTo).f32(0).i16(0).i16(0).i16(0).i16(0x00FF);  // free row
    // Names row 9 a second time. If any of it were applied, the target 12 and heading 256 checked
    // below would be gone.
    msg.i16(9).i16(0x1FFF).f32x3(kTo).f32(0).i16(0).i16(0).i16(0).i16(0x00FF);  // target outside the table
    const int refusals = NetMsg_RefusalCount();
    Receive(kHostId, msg);
    EXPECT_EQ(walker.position[0], kAt[0]) << "a moving monster glides";
    EXPECT_EQ(walker.steerGoal[0], kTo[0]);
    EXPECT_EQ(walker.targetRow, 12);
    EXPECT_EQ(walker.engaged, 1);
    EXPECT_EQ(walker.flags & MONF_FACES_TARGET, 0u);
    // The heading arrives as a float and is cut to a whole number, so 256.7 becomes 256.
    EXPECT_EQ(walker.netHeading, 256);
    EXPECT_EQ(walker.moveState, 3);
    EXPECT_EQ(statue.position[0], kTo[0]) << "a standing one is placed at once";
    EXPECT_EQ(statue.targetRow, -1);
    EXPECT_EQ(npc.exitMode, 1);
    EXPECT_EQ(LogLinesWith("ProcMsg_MONSTERSTREAM: PC Monster in MONSTERSTREAM!"), 1);
    EXPECT_EQ(Monster[11].inUse, 0);
    // Three records are dropped but one counts as refused; the hero's gets the log line checked
    // above.
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
    statue.npc = nullptr;
}

// Sends a hero's state as a joiner, feeds the captured bytes to a host, then alters copies of them
// to show what the host refuses.
TEST_F(CreatureStreams, AJoinersHeroStateReachesTheHostFromItsOwnerOnly) {
    Joiner();
    MonsterData& hero = Row(1);
    gPCData[1].owner = kJoinerId;
    gPCData[0].owner = kHostId;
    std::memcpy(hero.position, kTo, sizeof kTo);
    std::memcpy(hero.angles, kFacing, sizeof kFacing);
    // A step, a body offset and an offset angle are all set, each on a different axis, so that
    // mixed-up vectors would show.
    hero.stepOffset[2] = 35.0f;
    hero.bodyPositionOffset[1] = -12.0f;
    hero.bodyOffsetAngles[2] = 30.0f;
    hero.bodyState = 1;
    hero.actionState = 2;
    hero.liquidFlags = 0x10;
    hero.obj->motionState = BODYM_NO_OFFSET;
    gPCSwimPitch[1] = 40.0f;
    NetMsg_PCAOP(1);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    // Copied rather than referenced, because the bytes are used long after the switch to the host
    // side.
    const NetSentMessage sent = NetSend_Captured()[0];
    EXPECT_EQ(sent.dest, kHostId);
    EXPECT_EQ(sent.type, Z4sys_pcaop);
    EXPECT_FALSE(sent.guaranteed);
    ASSERT_EQ(sent.bytes.size(), 92u);
    // The step has been handed over with the message, so the sender clears it; kept, it would be
    // reported again with the next one.
    EXPECT_EQ(hero.stepOffset[2], 0.0f) << "the movement starts again";
    TearDown();

    // The host takes it from the owner.
    Host();
    MonsterData& there = Row(1);
    gPCData[1].owner = kJoinerId;
    NetMsg_Receive(kJoinerId, Z4sys_pcaop, sent.bytes.data(), 92);
    EXPECT_EQ(there.position[0], kTo[0]);
    EXPECT_EQ(there.angles[1], kFacing[1]);
    EXPECT_EQ(there.bodyPositionOffset[1], -12.0f);
    EXPECT_EQ(there.bodyOffsetAngles[2], 30.0f);
    EXPECT_EQ(there.actionState, 2);
    EXPECT_EQ(there.liquidFlags, 0x10);
    EXPECT_EQ(gPCSwimPitch[1], 40.0f);
    EXPECT_EQ(there.stepOffset[2], 0.0f);
    int cx, cz;
    ASSERT_TRUE(OLIST_CellOf(kTo, &cx, &cz));
    // Setting the position is not enough: the body must also move to the grid cell of the new
    // place, or lookups by cell would still find it at kAt.
    EXPECT_EQ(there.obj->gridCell, cx * OLIST_CELLS + cz);

    // Not from another player, nor for a mount the hero does not ride.
    std::vector<uint8_t> other = sent.bytes;
    // Byte 4 is the low byte of the row, so the message now speaks for row 0 and is otherwise
    // unchanged. Row 0 is put in use below, which leaves ownership as the reason to refuse.
    other[4] = 0;  // party row 0, the host's
    Row(0);
    const int refusals = NetMsg_RefusalCount();
    NetMsg_Receive(kJoinerId, Z4sys_pcaop, other.data(), 92);
    EXPECT_EQ(Monster[0].position[0], kAt[0]);
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
    EXPECT_EQ(LogLinesWith("ProcMsg_PCAOP: party row 0 is not the sender's"), 1);
    std::vector<uint8_t> bad = sent.bytes;
    // Two fields are spoiled, and bodyState is set to 5 beforehand because the message originally
    // carried 1. The 5 surviving shows that checking comes before any writing.
    const float nowhere = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&bad[8], &nowhere, 4);  // position x
    bad[76] = 99;                        // and a body state no table knows
    there.bodyState = 5;
    NetMsg_Receive(kJoinerId, Z4sys_pcaop, bad.data(), 92);
    EXPECT_EQ(there.bodyState, 5) << "nothing of a refused state is taken";
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 2);
    Row(1);
    gPCData[1].owner = kJoinerId;
    Row(20);
    std::vector<uint8_t> riding = sent.bytes;
    // Bytes 6 and 7 hold the mount's row, low byte first. A mounted message is 16 bytes longer,
    // 108 in place of 92, so the copy is stretched with zeros to have a valid length.
    riding[6] = 20;
    riding[7] = 0;
    riding.resize(108, 0);
    NetMsg_Receive(kJoinerId, Z4sys_pcaop, riding.data(), 108);
    // Row 20 exists but no Ride was made on this side, so a joiner cannot move a creature its hero
    // is not known to ride.
    EXPECT_EQ(Monster[20].position[0], kAt[0]) << "the host knows of no ride";
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 3);
}

// Just the mount's position is changed on the joiner, so the rider arriving at kTo on the host
// must come from being carried along.
TEST_F(CreatureStreams, ARidingHeroMovesItsMountOnTheHost) {
    Joiner();
    Row(1);
    MonsterData& mount = Row(20);
    ASSERT_NO_FATAL_FAILURE(Ride(1, 20));
    gPCData[1].owner = kJoinerId;
    std::memcpy(mount.position, kTo, sizeof kTo);
    mount.obj->motionState = BODYM_NO_OFFSET;
    mount.bodyState = 1;
    mount.moveState = 2;
    NetMsg_PCAOP(1);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const std::vector<uint8_t> sent = NetSend_Captured()[0].bytes;
    ASSERT_EQ(sent.size(), 108u);
    EXPECT_EQ(LogLinesWith("NetMsg_PCAOP: PC is MOUNTED!"), 1);
    TearDown();

    Host();
    Row(1);
    Row(20);
    // The host needs the same ride on its own side; without it the message would be refused, as in
    // the test above.
    ASSERT_NO_FATAL_FAILURE(Ride(1, 20));
    gPCData[1].owner = kJoinerId;
    NetMsg_Receive(kJoinerId, Z4sys_pcaop, sent.data(), 108);
    EXPECT_EQ(Monster[20].position[0], kTo[0]) << "the mount moves";
    EXPECT_EQ(Monster[20].moveState, 2);
    EXPECT_EQ(Monster[1].position[0], kTo[0]) << "and carries its rider";
}

// Runs the real UpdateMonsters instead of calling the senders directly, to check which messages a
// frame produces in each role and in what order.
TEST_F(CreatureStreams, TheCreatureUpdateStreamsOnTheHostAndTellsTheHostOnAJoiner) {
    gFrameMs = 70;  // every frame a stream frame
    gFrameSec = 0.07f;
    ResetCreatureClocks();
    // The count must go past row 9, the last row used here.
    gMonsterCount = 10;
    Host();
    Row(0);
    Row(8).bodyState = BODY_SKIP_UPDATE;  // not updated, not streamed
    Row(9).bodyState = BODY_DORMANT;
    UpdateMonsters();
    std::vector<int32_t> types;
    for (const NetSentMessage& m : NetSend_Captured()) types.push_back(m.type);
    EXPECT_EQ(types, (std::vector<int32_t>{Z4sys_pcpack, Z4sys_mdpack})) << "the heroes' pack leaves first";
    ASSERT_EQ(NetSend_Captured().size(), 2u);
    // Eight bytes of head and one record of 28: row 8 is absent, though it is in use.
    EXPECT_EQ(NetSend_Captured()[1].bytes.size(), 8u + 28u) << "the dormant monster alone";
    TearDown();

    Joiner();
    Row(0);
    gPCData[0].owner = kJoinerId;
    gControlPC = 0;
    UpdateMonsters();
    types.clear();
    for (const NetSentMessage& m : NetSend_Captured()) types.push_back(m.type);
    EXPECT_EQ(types, std::vector<int32_t>{Z4sys_pcaop});
    // Clears the first update's message, so that the emptiness checked below speaks for the second
    // update alone.
    NetSend_ClearCaptured();
    gPCOrders[0].kind = PCORDER_GOTO;
    gPCData[0].owner = kHostId;  // the order stays where it is
    UpdateMonsters();
    EXPECT_TRUE(NetSend_Captured().empty()) << "a hero on an order tells the host nothing";
    gMonsterCount = kPartyRows;
}

// ---- The host moving a joiner's hero through the building ---------------------------------

namespace {

// The motion fixture replaces CreatureStreams here, so the TearDown above does not run, and the
// tests themselves put back the owners and orders they set.
class HostedHero : public motiontest::Motion {};

// A joiner's action state of party row 1 on foot at `to`, its body free to push (motion 0).
std::vector<uint8_t> ActionState(const float* to) {
    // Adds up to the 92 bytes of a message on foot: 8 for type, row and mount, 12 for the
    // position, 56 and 16 of zeros. The -1 says that there is no mount.
    ByteWriter w;
    w.i32(Z4sys_pcaop);
    w.i16(1);
    w.i16(-1);
    for (int i = 0; i < 3; ++i) w.f32(to[i]);
    w.zeros(12 + 12 + 4 + 4 + 24);
    w.zeros(16);
    return w.data();
}

}  // namespace

// The crate stands halfway along the path. If the host let its own collision decide, the hero
// would stop at -250 or before and the two machines would disagree about where it is.
TEST_F(HostedHero, TheOwnersPositionStandsWhereverTheBodysMoveStopped) {
    const motiontest::WorldPoint from = Rest(-300, 0, -200), to = Rest(-200, 0, -200);
    GOBJ* crate = Crate(1, 5, Rest(-250, 0, -200).v);  // between the two
    Creature(1, from.v);
    Host();
    gPCData[1].owner = kJoinerId;
    const std::vector<uint8_t> msg = ActionState(to.v);
    ASSERT_EQ(msg.size(), 92u);
    const float crateAt[3] = {crate->base[0], crate->base[1], crate->base[2]};
    NetMsg_Receive(kJoinerId, Z4sys_pcaop, msg.data(), 92);
    EXPECT_EQ(Monster[1].position[0], to.v[0]) << "where the owner put it, past the crate";
    // Row and body hold the position separately, so both are checked; a body left behind would
    // collide in the wrong place.
    EXPECT_EQ(Monster[1].obj->base[0], to.v[0]);
    EXPECT_EQ(crate->base[0], crateAt[0]) << "a walking body does not shove a crate";
    EXPECT_EQ(gMovedChainHead, nullptr);
    EXPECT_EQ(gNetState.objStreamCount, 0) << "nothing moved, nothing streamed";
    gPCData[1].owner = 0;
}

TEST_F(HostedHero, AJoinersHeroOnAnOrderStandsStillUntilItsPlayerMovesItAndThenTellsTheHostAgain) {
    // While its hero holds an order a joiner neither sends its place nor takes the host's
    // (the PC pack case above): the order holds the body where the host last saw it, and the
    // player's first move clears the order, tells the host so and sends the new place the same
    // frame.
    GOBJ* body = Creature(0, Rest(-350, 0, -140).v);
    Monster[0].angles[1] = 256;  // east, through the doorway into the room
    // The angle was changed after the body was made, so the body has to be brought in line with
    // the row.
    SyncMonsterObject(0);
    Joiner();
    gPCData[0].owner = kJoinerId;
    gControlPC = 0;
    gMonsterCount = kPartyRows;
    gPCOrders[0] = PCOrder{};
    gPCOrders[0].kind = PCORDER_GOTO;
    const float from[3] = {body->base[0], body->base[1], body->base[2]};

    // A step of zero length does not count as the player moving, so the order must survive it.
    float still[3] = {0, 0, 0}, noTurn[3] = {0, 0, 0};
    MoveMonsterStep(0, noTurn, still);
    UpdateMonsters();
    EXPECT_EQ(Monster[0].position[0], from[0]) << "held by the order";
    EXPECT_TRUE(NetSend_Captured().empty()) << "nothing to tell: the host's copy stands where the hero stands";

    // The step is in the hero's own directions. At heading 256 its forward z comes out along world
    // x, which is why x is compared below.
    float forward[3] = {0, 0, 400};
    MoveMonsterStep(0, noTurn, forward);
    SyncMonsterObject(0);
    EXPECT_EQ(gPCOrders[0].kind, PCORDER_NONE) << "the player's move cancels the order";
    EXPECT_GT(Monster[0].position[0], from[0] + 100.0f) << "and the hero walks";
    UpdateMonsters();
    std::vector<int32_t> types;
    for (const NetSentMessage& m : NetSend_Captured()) {
        types.push_back(m.type);
        EXPECT_EQ(m.dest, kHostId);
    }
    // A single update sends both, the cleared order ahead of the place. ASSERT is needed because
    // the lines below index the two messages.
    ASSERT_EQ(types, (std::vector<int32_t>{Z4sys_pcorders, Z4sys_pcaop}));
    ByteReader order(NetSend_Captured()[0].bytes.data() + 8, 2);
    EXPECT_EQ(order.i16(), PCORDER_NONE) << "the cleared order";
    // Skips type, row and mount, 8 bytes, to reach the position.
    ByteReader place(NetSend_Captured()[1].bytes.data() + 8, 12);
    EXPECT_EQ(place.f32(), Monster[0].position[0]) << "the new place, the frame the order went";
    gPCData[0].owner = 0;
    gPCOrders[0] = PCOrder{};
}
