// The per-frame object streams and the animation pack: what a host or a joiner queues and
// sends, one record per object, early sends of a full stream, and what a receiver applies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "characters/pc_record.h"
#include "creatures/creature_anims.h"
#include "creatures/creature_models.h"
#include "creatures/monster_data.h"
#include "net/anim_pack_messages.h"
#include "net/creature_stream_messages.h"
#include "net/effect_messages.h"
#include "net/msg_dispatch.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/object_stream_messages.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "render/model_manager.h"
#include "shell/byte_io.h"
#include "tests/render/model_fixture.h"

namespace {

using namespace nettest;

const float kBase[3] = {16384.0f, 100.0f, 24576.0f};

class FrameStreams : public ::testing::Test {
protected:
    // Unlinks each object from the grid before freeing it, clears the object table, and flushes
    // the three queues so that no record is left for the next test. Tests that loop over both
    // streams also call it by hand and must then clear objects_, or the fixture's own call would
    // free the same objects again.
    void TearDown() override {
        for (GOBJ* o : objects_) {
            OLIST_Unlink(o);
            GOBJ_Free(o);
        }
        for (GOBJ*& o : gTerrObj) o = nullptr;
        NetMsg_PUSHPACK();
        NetMsg_OBJSTREAM();
        NetMsg_ANIMPACK();
    }
    // Makes an object that both ends can name: its tag is the kind plus the index, and gTerrObj
    // holds it at that index. The position is set before ADDOLIST, which is given that position to
    // link the object by.
    GOBJ* Object(int index, int32_t kind = OBJTAG_PROP) {
        GOBJ* obj = GOBJ_New();
        obj->tag = kind + index;
        std::memcpy(obj->base, kBase, sizeof kBase);
        obj->emitter = -1;
        ADDOLIST(obj, obj->base);
        gTerrObj[index] = obj;
        objects_.push_back(obj);
        return obj;
    }
    std::vector<GOBJ*> objects_;
};

// The functions, message type, delivery and queue counter of one stream, so that a test can run
// the same steps on both. The counter is a pointer to member, read as gNetState.*s.count.
struct Stream {
    const char* name;
    void (*add)(const GOBJ*);
    void (*addList)(const GOBJ*);
    void (*flush)();
    int32_t type;
    bool guaranteed;
    int32_t NetState::*count;
};
const Stream kStreams[] = {
    {"push pack", NetMsg_ADDPUSHPACK, NetMsg_ADDPUSHPACKLIST, NetMsg_PUSHPACK, Z4sys_pushpack, true,
     &NetState::pushPackCount},
    {"object stream", NetMsg_ADDOBJSTREAM, NetMsg_ADDOBJSTREAMLIST, NetMsg_OBJSTREAM, Z4sys_objstream, false,
     &NetState::objStreamCount},
};

// Reads a 32-bit integer at a byte offset. A stream message has an 8-byte header (type, then
// count) and records of 28 bytes: tag 4, position 12, angles 12. Record n therefore starts at 8 +
// 28 * n.
int32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
    ByteReader r(bytes);
    r.seek(at);
    return r.i32();
}
float Real(const std::vector<uint8_t>& bytes, size_t at) {
    ByteReader r(bytes);
    r.seek(at);
    return r.f32();
}

}  // namespace

TEST_F(FrameStreams, AloneNothingIsSentAndEveryFlushEmptiesItsQueue) {
    for (bool host : {false, true}) {
        SCOPED_TRACE(host ? "a host alone" : "single player");
        if (host)
            LoneHost();
        else
            SinglePlayer();
        GOBJ* obj = Object(40);
        Monster[0] = MonsterData{};
        Monster[0].inUse = 1;
        Monster[8] = MonsterData{};
        Monster[8].inUse = 1;
        // All the queues are offered something, so the flushes below have work to drop. The two
        // object streams queue even in single player, while the animation and hero packs stay
        // empty there.
        for (const Stream& s : kStreams) s.add(obj);
        NetMsg_ADDENDPARTANIM(8, 0.5f);
        NetMsg_ADDPCPACK(0);
        NetMsg_ADDMONSTERSTREAM(8);
        EXPECT_EQ(gNetState.pushPackCount, 1);
        EXPECT_EQ(gNetState.objStreamCount, 1);
        EXPECT_EQ(gNetState.animPackCount, host ? 1 : 0) << "animations are queued only in a network game";
        EXPECT_EQ(gNetState.pcPackCount, host ? 1 : 0) << "only a host packs its heroes";
        NetMsg_PUSHPACK();
        NetMsg_OBJSTREAM();
        NetMsg_ANIMPACK();
        NetMsg_PCPACK();
        NetMsg_MONSTERSTREAM();
        EXPECT_TRUE(NetSend_Captured().empty());
        // One sum covers all the counters. Without a peer a flush sends nothing but must still
        // empty its queue, or records would pile up from frame to frame.
        EXPECT_EQ(gNetState.pushPackCount + gNetState.objStreamCount + gNetState.animPackCount +
                      gNetState.animPackBytes + gNetState.pcPackCount + gNetState.monStreamCount,
                  0);
        Monster[0] = Monster[8] = MonsterData{};
        // The next pass makes its own object at index 40, so this one is released now and the list
        // cleared before the fixture's TearDown runs again.
        TearDown();
        objects_.clear();
    }
}

TEST_F(FrameStreams, AnObjectMovedTwiceInAFrameIsSentOnceAtItsLaterPlace) {
    for (const Stream& s : kStreams) {
        SCOPED_TRACE(s.name);
        Host();
        GOBJ* moved = Object(40);
        GOBJ* other = Object(41, OBJTAG_ITEM);
        s.add(moved);
        s.add(other);
        // The object changes between its two adds. The second add must overwrite the record
        // already queued: the count stays 2, and the object keeps its first place in the message.
        moved->base[0] += 500.0f;
        moved->angles[1] = 256.0f;
        s.add(moved);
        EXPECT_EQ(gNetState.*s.count, 2);
        s.flush();
        ASSERT_EQ(NetSend_Captured().size(), 1u);
        const NetSentMessage& m = NetSend_Captured()[0];
        EXPECT_EQ(m.type, s.type);
        EXPECT_EQ(m.dest, 0);
        EXPECT_EQ(m.guaranteed, s.guaranteed);
        // Two records make 8 + 2 * 28 = 64 bytes. The first tag is at 8, its x at 12, its second
        // angle at 8 + 4 + 12 + 4 = 28, and the second record starts at 36.
        ASSERT_EQ(m.bytes.size(), 8u + 2 * 28u);
        EXPECT_EQ(Word(m.bytes, 0), s.type);
        EXPECT_EQ(Word(m.bytes, 4), 2);
        EXPECT_EQ(Word(m.bytes, 8), OBJTAG_PROP + 40);
        EXPECT_EQ(Real(m.bytes, 12), kBase[0] + 500.0f) << "the later position";
        EXPECT_EQ(Real(m.bytes, 28), 256.0f) << "and the later heading";
        EXPECT_EQ(Word(m.bytes, 36), OBJTAG_ITEM + 41);
        EXPECT_EQ(gNetState.*s.count, 0);
        TearDown();
        objects_.clear();
    }
}

TEST_F(FrameStreams, The585thObjectSendsTheFirst584AndStartsANewMessage) {
    for (const Stream& s : kStreams) {
        SCOPED_TRACE(s.name);
        Host();
        // Fills the queue exactly, with objects 100 to 683. A full queue alone sends nothing; it
        // takes one more object to trigger the send.
        for (int i = 0; i < kMotionStreamRecords; ++i) s.add(Object(100 + i));
        EXPECT_TRUE(NetSend_Captured().empty());
        // Object 684 finds no room, so the 584 queued records go out as 8 + 584 * 28 = 16360 bytes
        // and this object becomes the first record of the next message.
        s.add(Object(100 + kMotionStreamRecords));
        ASSERT_EQ(NetSend_Captured().size(), 1u);
        const std::vector<uint8_t>& first = NetSend_Captured()[0].bytes;
        ASSERT_EQ(first.size(), 8u + 584u * 28u);
        EXPECT_EQ(Word(first, 4), 584);
        EXPECT_EQ(Word(first, 8), OBJTAG_PROP + 100);
        EXPECT_EQ(Word(first, 8 + 583 * 28), OBJTAG_PROP + 683);
        EXPECT_EQ(gNetState.*s.count, 1);
        s.flush();
        ASSERT_EQ(NetSend_Captured().size(), 2u);
        EXPECT_EQ(Word(NetSend_Captured()[1].bytes, 4), 1);
        EXPECT_EQ(Word(NetSend_Captured()[1].bytes, 8), OBJTAG_PROP + 684);
        TearDown();
        objects_.clear();
    }
}

TEST_F(FrameStreams, OnlyItemsAndPropsAreQueuedAndAChainNeedsAPeer) {
    for (const Stream& s : kStreams) {
        SCOPED_TRACE(s.name);
        Host();
        GOBJ* body = Object(50, OBJTAG_MONSTER);
        GOBJ* attachment = Object(51, OBJTAG_ATTACH);
        // The missile flag is set on top of the item tag. The object must still count as an item,
        // so the kind test can't compare the whole tag.
        GOBJ* missile = Object(52, OBJTAG_ITEM | OBJTAG_MISSILE);
        s.add(body);
        s.add(attachment);
        s.add(nullptr);
        EXPECT_EQ(gNetState.*s.count, 0);
        s.add(missile);
        EXPECT_EQ(gNetState.*s.count, 1);
        // A moved chain: every object along the links.
        GOBJ* a = Object(53);
        GOBJ* b = Object(54, OBJTAG_ITEM);
        a->movedNext = b;
        // Emptying the second player's slot takes the peer away. The chain call then adds nothing,
        // where the single add would still have queued.
        gNetPlayerTable.playerId[1] = 0;
        s.addList(a);
        EXPECT_EQ(gNetState.*s.count, 1) << "without a peer the chain is not walked";
        gNetPlayerTable.playerId[1] = kJoinerId;
        s.addList(a);
        // The missile queued earlier plus the two linked objects make 3, so the walk took both a
        // and b.
        EXPECT_EQ(gNetState.*s.count, 3);
        // The link is cut before the objects are freed, so that neither is left pointing at the
        // other.
        a->movedNext = nullptr;
        s.flush();
        TearDown();
        objects_.clear();
    }
    // A missile in flight goes into the object stream on the host only.
    Host();
    Object(60, OBJTAG_ITEM);
    NetMsg_MISSILESTREAM(60);
    // An index below the table and one just past its end are both ignored, so only object 60 is
    // counted.
    NetMsg_MISSILESTREAM(-1);
    NetMsg_MISSILESTREAM(MAX_WORLDOBJECTS);
    EXPECT_EQ(gNetState.objStreamCount, 1);
    // The host's record is flushed before the role changes, so the zero expected on the joiner
    // can't be confused with what was queued here.
    NetMsg_OBJSTREAM();
    Joiner();
    NetMsg_MISSILESTREAM(60);
    EXPECT_EQ(gNetState.objStreamCount, 0);
}

TEST_F(FrameStreams, AJoinerPlacesEachStreamedObjectAndSkipsWhatNoTableHolds) {
    Joiner();
    GOBJ* prop = Object(40);
    GOBJ* far = Object(41, OBJTAG_ITEM);
    GOBJ* item = Object(42, OBJTAG_ITEM);
    const float to[3] = {kBase[0] + 9000.0f, 200.0f, kBase[2]};
    const float angles[3] = {0, 512.0f, 0};
    const float outside[3] = {-9000.0f, 0.0f, 100.0f};
    const int refusals = NetMsg_RefusalCount();
    // Five records, of which the second, third and fourth must be passed over. The last one is
    // valid, so the item's move shows that a skipped record doesn't stop the rest.
    MsgBuilder msg(Z4sys_objstream, 5);
    msg.i32(OBJTAG_PROP + 40).f32x3(to).f32x3(angles);
    msg.i32(OBJTAG_MONSTER + 9).f32x3(to).f32x3(angles);  // a creature: warned and skipped
    msg.i32(OBJTAG_PROP + 77).f32x3(to).f32x3(angles);    // no object there
    msg.i32(OBJTAG_ITEM + 41).f32x3(outside).f32x3(angles);
    msg.i32(OBJTAG_ITEM + 42).f32x3(to).f32x3(angles);
    NetMsg_Receive(kHostId, Z4sys_objstream, msg.data(), static_cast<int32_t>(msg.bytes().size()));
    for (GOBJ* moved : {prop, item}) {
        EXPECT_EQ(moved->base[0], to[0]);
        EXPECT_EQ(moved->angles[1], 512.0f);
        // Moving an object has to carry along what is derived from its position: the centre, half
        // a height above the base, and the grid cell, numbered cx * OLIST_CELLS + cz.
        EXPECT_EQ(moved->centre[1], to[1] + moved->halfHeight);
        int cx, cz;
        ASSERT_TRUE(OLIST_CellOf(to, &cx, &cz));
        EXPECT_EQ(moved->gridCell, cx * OLIST_CELLS + cz) << "linked in the grid where it stands";
    }
    EXPECT_EQ(far->base[0], kBase[0]) << "a point outside the grid is refused";
    // Only the point outside the grid counts as a refusal. The creature is logged, and the missing
    // object adds nothing to the count.
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
    EXPECT_EQ(LogLinesWith("ZORN4: OBJSTREAM OBJ != PROP or ITEM"), 1);

    // The host takes no stream from a joiner.
    Host();
    // The first half moved the prop, so it is put back to kBase. If the host took the joiner's
    // stream, x would be 9000 higher again.
    prop->base[0] = kBase[0];
    NetMsg_Receive(kJoinerId, Z4sys_objstream, msg.data(), static_cast<int32_t>(msg.bytes().size()));
    EXPECT_EQ(prop->base[0], kBase[0]);
}

// ---- The animation pack -------------------------------------------------------------------

class AnimPack : public FrameStreams {
protected:
    void SetUp() override { cardtest::OpenModelManager(cardtest::Backend::Recording); }
    // Models are freed before their rows are cleared, and a body that never got a model is passed
    // over. The base TearDown then releases the objects and drains the queues.
    void TearDown() override {
        for (int row : {0, 8}) {
            if (bodies_[row == 0 ? 0 : 1].model) FreeZEMModelInstance(bodies_[row == 0 ? 0 : 1].model);
            Monster[row] = MonsterData{};
        }
        FrameStreams::TearDown();
    }
    // Row 0 (a hero) or 8 (a monster) with a body model of the generic kind.
    void Body(int row) {
        GOBJ& body = bodies_[row == 0 ? 0 : 1];
        // A party row gets a hero's model and any other row a creature's. Both codes start at -1
        // below, so that a started animation can be told from none.
        const int index = row < kPartyRows ? kModelInfoPCFirst : CreatureModelIndex(0);
        body.model = LoadMonsterModel(index, 0, OBJTAG_MONSTER + row, 0);
        ASSERT_NE(body.model, nullptr);
        MonsterData& m = Monster[row];
        m = MonsterData{};
        m.inUse = 1;
        m.obj = &body;
        m.targetRow = -1;
        m.stateAnimCode = m.actionAnimCode = -1;
    }
    GOBJ bodies_[2]{};
};

TEST_F(AnimPack, AStartedAnimationIsQueuedOnlyInANetworkGameWhenAsked) {
    ASSERT_NO_FATAL_FAILURE(Body(8));
    SinglePlayer();
    // The third argument asks for the animation to be sent. Here it is 1 and still nothing is
    // queued, because there is no network game.
    SetMonsterStateAnim(8, 1, 1, 1.0f);
    EXPECT_EQ(gNetState.animPackCount, 0);
    EXPECT_EQ(Monster[8].stateAnimCode, 1) << "the animation itself starts";
    Host();
    SetMonsterStateAnim(8, 1, 0, 1.0f);
    EXPECT_EQ(gNetState.animPackCount, 0) << "not asked";
    SetMonsterStateAnim(8, 2, 1, 1.5f);
    EndMonsterPartAnimA(8, 1, 0.25f);
    EXPECT_EQ(gNetState.animPackCount, 2);
    // The state animation takes 12 bytes (tag 4, row 2, animation 2, float 4) and the ended part
    // 10, having no animation number. Records differ in length, so the pack keeps a byte total
    // beside its count.
    EXPECT_EQ(gNetState.animPackBytes, 12 + 10);
    NetMsg_ANIMPACK();
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const NetSentMessage& m = NetSend_Captured()[0];
    EXPECT_EQ(m.type, Z4sys_animpack);
    EXPECT_TRUE(m.guaranteed);
    ASSERT_EQ(m.bytes.size(), 8u + 22u);
    EXPECT_EQ(Word(m.bytes, 4), 2);
    ByteReader r(m.bytes);
    r.seek(8);
    EXPECT_EQ(r.i32(), Z4sys_baseanim);
    EXPECT_EQ(r.i16(), 8);
    EXPECT_EQ(r.i16(), 2);
    EXPECT_EQ(r.f32(), 1.5f);
    EXPECT_EQ(r.i32(), Z4sys_endpartanim);
    EXPECT_EQ(r.i16(), 8);
    EXPECT_EQ(r.f32(), 0.25f);
}

TEST_F(AnimPack, ThePackSendsItselfBeforeItWouldReach4096Bytes) {
    Host();
    // Each of these records is 10 bytes, so 409 of them make 4090. One more would make 4100, past
    // the limit, so the pack is sent first and the new record starts the next one.
    for (int i = 0; i < 409; ++i) NetMsg_ADDENDPARTLOOPAN(9, 0.1f);
    EXPECT_EQ(gNetState.animPackBytes, 4090);
    EXPECT_TRUE(NetSend_Captured().empty());
    NetMsg_ADDENDPARTLOOPAN(9, 0.1f);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    EXPECT_EQ(NetSend_Captured()[0].bytes.size(), 8u + 4090u);
    EXPECT_EQ(Word(NetSend_Captured()[0].bytes, 4), 409);
    EXPECT_EQ(gNetState.animPackCount, 1);
    EXPECT_EQ(gNetState.animPackBytes, 10);
}

TEST_F(AnimPack, ARecordForAMissingCreatureIsSkippedAndTheRestApply) {
    ASSERT_NO_FATAL_FAILURE(Body(8));
    Joiner();
    MsgBuilder msg(Z4sys_animpack, 5);
    msg.i32(Z4sys_baseanim).i16(20).i16(5).f32(1.0f);     // row 20 is not in use
    // This record has one float more than its neighbours. A skipped record must be stepped over by
    // its own length, or the valid ones after it would be read from the wrong place.
    msg.i32(Z4sys_actionanim).i16(300).i16(10).f32(0).f32(1.0f);  // outside the table: refused
    msg.i32(Z4sys_propanim).i16(77).i16(19).f32(1.0f);    // no object 77
    msg.i32(Z4sys_baseanim).i16(8).i16(1).f32(1.0f);
    msg.i32(Z4sys_endpartloopan).i16(8).f32(0.2f);
    const int refusals = NetMsg_RefusalCount();
    NetMsg_Receive(kHostId, Z4sys_animpack, msg.data(), static_cast<int32_t>(msg.bytes().size()));
    EXPECT_EQ(Monster[8].stateAnimCode, 1) << "the record after the skipped ones applies";
    // Of the three records passed over, only row 300, outside the table, counts as a refusal. The
    // unused row 20 and the absent object 77 are skipped without one.
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
    EXPECT_EQ(gNetState.animPackCount, 0) << "a replayed animation is not queued again";
}

TEST_F(AnimPack, AnUnknownTagEndsThePack) {
    ASSERT_NO_FATAL_FAILURE(Body(8));
    Joiner();
    MsgBuilder msg(Z4sys_animpack, 3);
    msg.i32(Z4sys_baseanim).i16(8).i16(1).f32(1.0f);
    // An unknown record has no known length, so the reader can't find where the next one begins.
    // The record after it asks for animation 5, and the row staying at 1 shows that it was not
    // reached.
    msg.i32(Z4sys_boneemitstart).i16(8).i16(5).f32(1.0f);
    msg.i32(Z4sys_baseanim).i16(8).i16(5).f32(1.0f);
    EXPECT_EQ(NetMsg_GateCheck(kHostId, Z4sys_animpack, msg.data(), static_cast<int32_t>(msg.bytes().size())),
              NetGateResult::BadSize)
        << "a received pack never carries one";
    // Handed straight to the dispatcher, past the gate that has just turned the pack down, so that
    // the handler's own stop at the unknown tag is tested.
    ProcMsg_Dispatch(kHostId, Z4sys_animpack, msg.data());
    EXPECT_EQ(Monster[8].stateAnimCode, 1) << "nothing after the unknown record";
}

TEST_F(AnimPack, AHerosAnimationIsTakenOnlyFromItsOwnerOrTheHost) {
    ASSERT_NO_FATAL_FAILURE(Body(0));
    struct Case {
        const char* what;
        bool host;
        int32_t owner, sender;
        bool applied;
    } cases[] = {
        {"the host from the owner", true, kJoinerId, kJoinerId, true},
        {"the host from another player", true, kHostId, kJoinerId, false},
        {"a joiner from the host", false, kJoinerId, kHostId, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoPlayers(c.host);
        gPCData[0].owner = c.owner;
        // Each case starts from -1, so an animation applied in the case before can't pass for this
        // one's.
        Monster[0].stateAnimCode = -1;
        MsgBuilder msg(Z4sys_animpack, 1);
        msg.i32(Z4sys_baseanim).i16(0).i16(1).f32(1.0f);
        const int refusals = NetMsg_RefusalCount();
        NetMsg_Receive(c.sender, Z4sys_animpack, msg.data(), static_cast<int32_t>(msg.bytes().size()));
        EXPECT_EQ(Monster[0].stateAnimCode, c.applied ? 1 : -1);
        EXPECT_EQ(NetMsg_RefusalCount(), refusals + (c.applied ? 0 : 1));
    }
    // gPCData is global and outlives the test, and the fixture doesn't reset it.
    gPCData[0].owner = 0;
}
