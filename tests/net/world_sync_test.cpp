// A joining machine's sync: the host's answer to its request, pack by pack, applied on a
// second machine's state in the same process; the packs' limits; damaged counts and records
// refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "net/msg_dispatch.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/world_sync_messages.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "objects/gobj.h"
#include "objects/object_ext.h"
#include "objects/object_load.h"
#include "objects/world_items.h"
#include "script/active_npcs.h"
#include "shell/spoke.h"
#include "tests/objects/world_objects_fixture.h"
#include "tests/script/npc_fixture.h"
#include "world/bsp.h"
#include "world/terr_objects.h"
#include "world/terrain_map.h"

namespace {

using namespace nettest;

// Places below are written in blocks: 8.5 * 131072 is 1114112, the middle of block 8.
constexpr float kBlock = 131072.0f;
const float kViewer[3] = {8.5f * kBlock, 0.0f, 11.5f * kBlock};
constexpr int kCrateTag = 5;  // the world tag the listed crate carries

// What a machine holds of one world object or creature, for comparing two machines.
struct ObjectView {
    int32_t rec, tag;
    float base[3], angles[3];
    uint32_t flags;
    // The defaulted comparison takes the floats exactly, so a pose has to cross the wire without
    // any rounding for two machines to match.
    bool operator==(const ObjectView&) const = default;
};
struct CreatureView {
    int32_t number, variant, hitPoints, npc;
    float position[3], angles[3];
    uint32_t flags;
    // Unlike an object's flags, a creature's are compared whole.
    bool operator==(const CreatureView&) const = default;
};
// The maps are keyed by table index, so two worlds match only when each thing sits in the same
// slot on both machines, not merely when the same things exist. The test compares the members one
// at a time, which lets a failure name the part that differs.
struct WorldView {
    std::map<int, ObjectView> objects;
    std::map<int, CreatureView> creatures;
    std::vector<int32_t> tags;
    int32_t monsterCount, activeCount;
    std::vector<int32_t> active;
};

WorldView View() {
    WorldView v;
    for (int i = 0; i < MAX_WORLDOBJECTS; ++i) {
        const GOBJ* o = gTerrObj[i];
        // The same test as in ForgetListedWorld: what that function leaves standing must not count
        // here, or an emptied machine would still show objects.
        if (!o || (o->kindCode & 0x20)) continue;
        // Three flag bits are kept and the rest masked off, so a difference in another bit does
        // not fail the comparison.
        ObjectView ov{gTerrObjRecNo[i], o->tag, {}, {}, o->flags & (GOBJF_OPENED | GOBJF_MARKED | GOBJF_RESTING)};
        std::memcpy(ov.base, o->base, sizeof ov.base);
        std::memcpy(ov.angles, o->angles, sizeof ov.angles);
        v.objects[i] = ov;
    }
    // Rows below kPartyRows are the party's; they do not travel in the creature pack and are left
    // out.
    for (int row = kPartyRows; row < MAX_MONSTER; ++row) {
        const MonsterData& m = Monster[row];
        if (!m.inUse) continue;
        CreatureView cv{m.monsterNumber, m.variant, m.hitPoints, m.npcNumber, {}, {}, m.flags};
        std::memcpy(cv.position, m.position, sizeof cv.position);
        std::memcpy(cv.angles, m.angles, sizeof cv.angles);
        v.creatures[row] = cv;
    }
    // Sixteen tags are enough here: the one tag the listed world sets is kCrateTag, 5.
    v.tags.assign(gOBJTag, gOBJTag + 16);
    v.monsterCount = gMonsterCount;
    v.activeCount = gActiveNPCCount;
    v.active.assign(gActiveNPCs, gActiveNPCs + gActiveNPCCount);
    return v;
}

// The joiner's side before the sync: the terrain and its own objects, nothing from the list.
void ForgetListedWorld() {
    // Walks the whole table rather than stopping at gTerrObjCount, because some tests fill a slot,
    // such as 10, without raising that count.
    for (int i = 0; i < MAX_WORLDOBJECTS; ++i)
        if (gTerrObj[i] && !(gTerrObj[i]->kindCode & 0x20)) {
            // The index is taken out of the big objects first, while the slot still holds its
            // object.
            RemoveBigTerrObject(i);
            DestroyTerrObject(i);
        }
    for (int row = kPartyRows; row < MAX_MONSTER; ++row)
        if (Monster[row].inUse) RemoveMonster(row);
    // Cleared after the removals, so nothing the removals do to the tags or the active list can
    // outlast them.
    std::memset(gOBJTag, 0, sizeof gOBJTag);
    std::memset(gActiveNPCs, 0, sizeof gActiveNPCs);
    gActiveNPCCount = 0;
    // gMonsterCount is the end of the used rows, not a number of creatures, so an empty world has
    // kPartyRows and not 0.
    gMonsterCount = kPartyRows;
    gTerrObjCount = gFirstTerrObject = 0;
}

// Every captured message handed to the receive path as the host's.
void ReceiveAll(const std::vector<NetSentMessage>& sent) {
    // The order of sending is kept, since the end message has to arrive after the packs it closes.
    for (const NetSentMessage& m : sent)
        NetMsg_Receive(kHostId, m.type, m.bytes.data(), static_cast<int32_t>(m.bytes.size()));
}

void Receive(const std::vector<uint8_t>& msg) {
    int32_t type;
    // A message begins with its type, so the caller need not name it; msg must hold at least those
    // four bytes.
    std::memcpy(&type, msg.data(), 4);
    NetMsg_Receive(kHostId, type, msg.data(), static_cast<int32_t>(msg.size()));
}

std::vector<int32_t> Types(const std::vector<NetSentMessage>& sent) {
    std::vector<int32_t> types;
    for (const NetSentMessage& m : sent) types.push_back(m.type);
    return types;
}

// Plays the joiner's request into the host's receive path and returns a copy of what the host
// sent. The caller sets the Host role first. Because it is a copy, the answer can still be used
// after the process has switched to the joiner's role.
std::vector<NetSentMessage> SyncAnswer() {
    NetSend_ClearCaptured();
    const MsgBuilder request(Z4sys_srqinit, kJoinerId);
    NetMsg_Receive(kJoinerId, Z4sys_srqinit, request.data(), kMsgSrqInitSize);
    return NetSend_Captured();
}

// Host and joiner are the same process and the same globals, so a test plays them in turn: build
// and capture as the host, ForgetListedWorld, then receive as the joiner.
class WorldSync : public ::testing::Test {
protected:
    void SetUp() override {
        vxtest::PrepareWorldObjects();
        npctest::WriteDemoNpcFiles();
        NPC_InitLevel();
        // A count left by an earlier test would otherwise show up in View and in the creature
        // pack's header.
        gActiveNPCCount = 0;
    }
    void TearDown() override {
        // The tables are global and outlive the fixture, so the objects, the capture and the
        // network state are all put back for the next test.
        ForgetListedWorld();
        NetSend_StopCapture();
        std::memset(&gNetState, 0, sizeof gNetState);
    }

    // A terrain spoke with props (one of them tagged), items and creatures (one an NPC).
    void LoadListedWorld() {
        kit::TerrainDescription d = vxtest::FlatTerrain();
        // Two props, two items and two creatures: View finds 4 objects and 2 creatures, the
        // numbers the tests below count from. Only the merchant enters the active NPC list.
        d.list = {vxtest::Listed(1, 1, 8.3f * kBlock, 11.3f * kBlock, kCrateTag),
                  vxtest::Listed(1, 2, 9.2f * kBlock, 11.6f * kBlock),
                  vxtest::Listed(2, 26, 8.6f * kBlock, 11.2f * kBlock),
                  vxtest::Listed(2, 27, 7.5f * kBlock, 12.5f * kBlock),
                  vxtest::Listed(3, kit::kDemoWarden, 8.4f * kBlock, 11.4f * kBlock),
                  vxtest::Listed(3, kit::kDemoMerchant, 8.8f * kBlock, 11.1f * kBlock)};
        vxtest::LoadFlatSpoke(d, kViewer);
    }
};

}  // namespace

TEST_F(WorldSync, AJoinerReceivesTheHostsWorld) {
    Host();
    LoadListedWorld();
    // The world changed since it was loaded: a crate opened, a creature hurt.
    int crate = -1;
    // The low 16 bits of the world tag, added to OBJTAG_PROP, give the tag the live object
    // carries; this finds its slot.
    for (int i = 0; i < MAX_WORLDOBJECTS; ++i)
        if (gTerrObj[i] && gTerrObj[i]->tag == OBJTAG_PROP + (gOBJTag[kCrateTag] & 0xFFFF)) crate = i;
    ASSERT_GE(crate, 0);
    // Set after the load, so the joiner can match it only by taking the live pose from the pack,
    // not by reading the spoke's list. The hit points below serve the same end.
    gTerrObj[crate]->angles[1] = 123.0f;
    int hurt = -1;
    // The loop ends at the first creature that is no NPC.
    for (int row = kPartyRows; row < MAX_MONSTER && hurt < 0; ++row)
        if (Monster[row].inUse && !Monster[row].npc) hurt = row;
    ASSERT_GE(hurt, 0);
    Monster[hurt].hitPoints = 3;
    // Taken after the changes and before the world is forgotten; from then on it is the only
    // record of the host's side.
    const WorldView host = View();
    ASSERT_EQ(host.objects.size(), 4u);
    ASSERT_EQ(host.creatures.size(), 2u);
    ASSERT_EQ(host.activeCount, 1) << "the storekeeper is an active NPC";

    const std::vector<NetSentMessage> sent = SyncAnswer();
    // The indices used below rest on this order: 1 is the object pack, 2 the creature pack and 6
    // the end message.
    EXPECT_EQ(Types(sent), (std::vector<int32_t>{Z4sys_srqterrmap, Z4sys_gterpack, Z4sys_gmonpack, Z4sys_gentpack,
                                                 Z4sys_switchpack, Z4sys_srqparty, Z4sys_srqdone}));
    for (const NetSentMessage& m : sent) EXPECT_EQ(m.dest, kJoinerId) << m.type;
    // Byte 4 is the low byte of the count that follows the four-byte type, which is enough for a
    // count below 256.
    ASSERT_EQ(sent[1].bytes[4], 4) << "four objects in the world-object pack";
    ASSERT_EQ(sent[6].bytes.size(), static_cast<size_t>(kMsgSrqDoneSize));

    // The second machine: the same terrain, none of the host's objects.
    Joiner();
    ForgetListedWorld();
    // The state of a machine waiting for its sync. The flag and the town location are set so that
    // the end message's change to both can be seen.
    gNetState.syncFlag = 1;
    gNetPlayerTable.location[1] = PLOC_TOWN;
    // A refused record is skipped without stopping the rest, so the count is compared as well to
    // show that none was dropped.
    const int refusals = NetMsg_RefusalCount();
    ReceiveAll(sent);
    EXPECT_EQ(NetMsg_RefusalCount(), refusals);
    const WorldView joiner = View();
    EXPECT_EQ(joiner.objects, host.objects);
    EXPECT_EQ(joiner.creatures, host.creatures);
    EXPECT_EQ(joiner.tags, host.tags) << "the crate's world tag names its index again";
    EXPECT_EQ(joiner.monsterCount, host.monsterCount);
    EXPECT_EQ(joiner.activeCount, host.activeCount);
    EXPECT_EQ(joiner.active, host.active);
    EXPECT_EQ(gNetState.syncFlag, 0);
    EXPECT_EQ(gNetPlayerTable.location[1], PLOC_WORLD);
    // Movement fields are not part of CreatureView and are checked here: a fresh copy has nowhere
    // to walk to, and its network heading is its angle cut to a 16-bit whole number.
    for (const auto& [row, creature] : joiner.creatures) {
        EXPECT_EQ(Monster[row].destination[0], creature.position[0]) << "its move target is where it stands";
        EXPECT_EQ(Monster[row].netHeading, static_cast<int16_t>(creature.angles[1]));
    }
}

TEST_F(WorldSync, AnEmptySpokeStillSendsEveryPack) {
    Host();
    // This spoke has no terrain, so the answer has six messages instead of seven and the object
    // pack comes first.
    gSpokeNumber = 4;
    gFirstTerrObject = gTerrObjCount = 0;
    gMonsterCount = kPartyRows;
    const std::vector<NetSentMessage> sent = SyncAnswer();
    ASSERT_EQ(Types(sent),
              (std::vector<int32_t>{Z4sys_gterpack, Z4sys_gmonpack, Z4sys_gentpack, Z4sys_switchpack, Z4sys_srqparty,
                                    Z4sys_srqdone}))
        << "no terrain window off the terrain";
    // A pack without records is its header alone: type and count, 8 bytes. The creature pack's
    // header adds the end of the creature rows and the active NPC count, which makes 16.
    const std::vector<uint8_t> emptyObjects = MsgBuilder(Z4sys_gterpack, 0).bytes();
    EXPECT_EQ(sent[0].bytes, emptyObjects);
    const std::vector<uint8_t> emptyCreatures = MsgBuilder(Z4sys_gmonpack, 0).i32(kPartyRows).i32(0).bytes();
    EXPECT_EQ(sent[1].bytes, emptyCreatures);
    EXPECT_EQ(sent[2].bytes.size(), 8u);
    EXPECT_EQ(sent[3].bytes.size(), 8u);
}

TEST_F(WorldSync, AHostAloneSendsNothingAndEveryPackEmpties) {
    LoneHost();
    // The world is loaded so that the object and creature loops below have records to add; with an
    // empty one they would send nothing in any case.
    LoadListedWorld();
    struct Case {
        const char* what;
        void (*run)();
    };
    const Case cases[] = {
        {"sync request", [] { NetMsg_SRQINIT(); }},
        {"terrain window", [] { NetMsg_SRQTERRMAP(kJoinerId, 2, 3); }},
        {"object pack",
         [] {
             // Each add call returns the offset where the next record goes. The first starts
             // behind the header, and the last result tells the send call where the message ends.
             int32_t offset = kObjectPackHeader;
             for (int i = gFirstTerrObject; i < gTerrObjCount; ++i)
                 offset = NetMsg_ADDGTERPACK(kJoinerId, i, gNetMsgBuffer, offset);
             NetMsg_GTERPACK(kJoinerId, gNetMsgBuffer, offset);
         }},
        {"creature pack",
         [] {
             int32_t offset = kCreaturePackHeader;
             for (int row = kPartyRows; row < gMonsterCount; ++row)
                 offset = NetMsg_ADDGMONPACK(kJoinerId, row, gNetMsgBuffer, offset);
             NetMsg_GMONPACK(kJoinerId, gNetMsgBuffer, offset);
         }},
        {"switch pack",
         [] {
             // The switch and entity packs take no buffer or offset from the caller, unlike the
             // two above.
             NetMsg_ADDSWITCHPACK(kJoinerId, 1, 102);
             NetMsg_SWITCHPACK(kJoinerId);
         }},
        {"entity pack",
         [] {
             NetMsg_ADDGENTPACK(kJoinerId, 1, 2, 3.0f, 0, 0);
             NetMsg_GENTPACK(kJoinerId);
         }},
        {"sync end", [] { NetMsg_SRQDONE(kJoinerId); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetSend_ClearCaptured();
        c.run();
        EXPECT_TRUE(NetSend_Captured().empty());
        // The running record count has to return to 0 even though nothing went out, or the next
        // pack would begin with records it does not hold.
        EXPECT_EQ(gNetState.packCount, 0);
    }
    // Set by the first case, NetMsg_SRQINIT, and still standing after all the others.
    EXPECT_EQ(gNetState.syncFlag, 1) << "the request is remembered all the same";
}

TEST_F(WorldSync, ASwitchPackHoldsAtMost8191Records) {
    Host();
    // The header is 8 bytes and each record 8 more: 8 + 8191 * 8 = 65536. Filling the pack sends
    // nothing yet; it goes out when one more record needs room.
    for (int i = 0; i < kSwitchPackRecords; ++i) NetMsg_ADDSWITCHPACK(kJoinerId, i, 100);
    EXPECT_TRUE(NetSend_Captured().empty());
    NetMsg_ADDSWITCHPACK(kJoinerId, 7, 102);  // the 8,192nd starts the next pack
    NetMsg_SWITCHPACK(kJoinerId);
    const std::vector<NetSentMessage>& sent = NetSend_Captured();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes.size(), 65536u);
    // The full pack is logged as too long and still reaches the capture at its whole length.
    EXPECT_EQ(LogLinesWith("SEND: MESSAGE TOO LONG (65536 bytes)"), 1);
    ByteReader first(sent[0].bytes);
    EXPECT_EQ(first.i32(), Z4sys_switchpack);
    EXPECT_EQ(first.i32(), kSwitchPackRecords);
    EXPECT_EQ(sent[1].bytes, MsgBuilder(Z4sys_switchpack, 1).i32(7).i32(102).bytes());
    // A full pack passes a joiner's receive gate.
    const std::vector<uint8_t> full = sent[0].bytes;
    Joiner();
    EXPECT_EQ(NetMsg_GateCheck(kHostId, Z4sys_switchpack, full.data(), 65536), NetGateResult::Pass);
}

TEST_F(WorldSync, DamagedCountsAndRecordsAreRefused) {
    Host();
    LoadListedWorld();
    const std::vector<NetSentMessage> sent = SyncAnswer();
    ASSERT_EQ(sent.size(), 7u);
    const std::vector<uint8_t> objects = sent[1].bytes, creatures = sent[2].bytes, done = sent[6].bytes;
    Joiner();
    ForgetListedWorld();

    // Takes the message by value, so each case damages its own copy and the captured original
    // stays whole for the next.
    auto poke = [](std::vector<uint8_t> b, size_t at, int32_t v) {
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    auto pokeF = [](std::vector<uint8_t> b, size_t at, float v) {
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    // Offsets in the end message. The active rows start at 28 and the world-tag bases at 540, 512
    // bytes on, which is room for 128 four-byte rows.
    const size_t active = 28, bases = 540;
    // An object pack has an 8-byte header and 12 bytes before each blob, so the first blob is at
    // 20. The creature pack's header is 16 bytes, which puts its first blob at 28. The place lies
    // 8 bytes into an object's blob and 5 into a creature's; that one is unaligned, hence the
    // memcpy in poke and pokeF.
    const size_t objectBase = 20 + 8, creaturePlace = 28 + 5;  // the first blob's place
    // What each damaged message still builds: a refused record is skipped, refused counts
    // drop the whole message.
    const struct {
        const char* what;
        int32_t type;
        std::vector<uint8_t> msg;
        // What View counts afterwards: 4 objects less the damaged one is 3, 2 creatures less one
        // is 1, and a refused end message builds nothing.
        size_t built;
    } cases[] = {
        {"object count", Z4sys_srqdone, poke(done, 4, MAX_WORLDOBJECTS), 0},
        {"first object", Z4sys_srqdone, poke(done, 8, -1), 0},
        {"creature rows below the party", Z4sys_srqdone, poke(done, 12, kPartyRows - 1), 0},
        {"creature rows past the table", Z4sys_srqdone, poke(done, 12, MAX_MONSTER + 1), 0},
        {"time of day", Z4sys_srqdone, poke(done, 20, 2460), 0},
        {"active NPC count", Z4sys_srqdone, poke(done, 24, kMaxActiveNPCs), 0},
        {"active NPC entry", Z4sys_srqdone, poke(done, active + 4 * 5, MAX_MONSTER), 0},
        {"world-tag base", Z4sys_srqdone, poke(done, bases + 4 * 3, MAX_WORLDTAGS + 1), 0},
        {"creature pack rows", Z4sys_gmonpack, poke(creatures, 8, MAX_MONSTER + 1), 0},
        {"creature pack active NPCs", Z4sys_gmonpack, poke(creatures, 12, kMaxActiveNPCs), 0},
        {"a party row", Z4sys_gmonpack, poke(creatures, 16, 3), 1},
        {"an active index", Z4sys_gmonpack, poke(creatures, 24, kMaxActiveNPCs), 1},
        {"a creature blob", Z4sys_gmonpack, poke(creatures, 28, 9999), 1},  // its monster number
        {"an object index", Z4sys_gterpack, poke(objects, 8, MAX_WORLDOBJECTS - 1), 3},
        {"a world-tag index", Z4sys_gterpack, poke(objects, 16, MAX_WORLDTAGS), 3},
        {"an object record", Z4sys_gterpack, poke(objects, 20, 99999), 3},  // the first blob's record
        {"an object off the grid", Z4sys_gterpack, pokeF(objects, objectBase, 1e30f), 3},
        {"an object's angle", Z4sys_gterpack, pokeF(objects, objectBase + 16, NAN), 3},
        {"a creature off the grid", Z4sys_gmonpack, pokeF(creatures, creaturePlace + 8, -1e9f), 1},
        {"a creature's angle", Z4sys_gmonpack, pokeF(creatures, creaturePlace + 12, 1e9f), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gNetState.syncFlag = 1;
        const int refusals = NetMsg_RefusalCount();
        NetMsg_Receive(kHostId, c.type, c.msg.data(), static_cast<int32_t>(c.msg.size()));
        // Greater, not exactly one more: the case asks that the damage is noticed, not how often
        // it is counted.
        EXPECT_GT(NetMsg_RefusalCount(), refusals);
        const WorldView after = View();
        EXPECT_EQ(after.objects.size() + after.creatures.size(), c.built);
        if (c.type == Z4sys_srqdone) {
            EXPECT_EQ(gNetState.syncFlag, 1) << "a refused end leaves the sync waiting";
            // These are still the values ForgetListedWorld set, so the message was refused before
            // any of its counts was stored, even when the damage lies far behind them.
            EXPECT_EQ(gTerrObjCount, 0);
            EXPECT_EQ(gMonsterCount, kPartyRows);
            EXPECT_EQ(gActiveNPCCount, 0);
        }
        // The pack cases do build their good records, which would otherwise be counted again in
        // the next case.
        ForgetListedWorld();
    }
}

TEST_F(WorldSync, AnObjectsExtensionIsCheckedBeforeItIsBuilt) {
    Host();
    gSpokeNumber = 4;
    const float at[3] = {40960.0f, 128.0f, 81920.0f}, angles[3] = {0.0f, 64.0f, 0.0f};
    // Slot 10 is filled directly and gTerrObjCount stays as it was; the pack call below names the
    // index itself.
    ASSERT_EQ(LoadItemObject(10, 29, at, angles, 2), 0);
    ObjectExt* ext = NewObjectExt(10, OBJEXT_ITEM);
    ext->item.itemId = 29;
    ext->item.count = 3;
    // From here the slot's entry holds the extension; the test does not delete it.
    gTerrObjExt[10] = ext;
    gNetState.packCount = 0;
    // The inner call runs first: it writes the one record behind the header and returns the
    // message's end, which the outer call sends.
    NetMsg_GTERPACK(kJoinerId, gNetMsgBuffer, NetMsg_ADDGTERPACK(kJoinerId, 10, gNetMsgBuffer, kObjectPackHeader));
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const std::vector<uint8_t> pack = NetSend_Captured()[0].bytes;
    ASSERT_EQ(pack.size(), static_cast<size_t>(kObjectPackHeader + kPackRecordHead + kTerrObjBlobExtBytes));
    Joiner();
    ForgetListedWorld();

    // The extension follows the plain blob. Its word 1 is the kind, and the meaning of word 2
    // depends on that kind: an item id, a rider's index or a creature's row.
    const size_t extAt = kObjectPackHeader + kPackRecordHead + kTerrObjBlobBytes;  // the extension's words
    auto with = [&pack, extAt](size_t word, int32_t v) {
        std::vector<uint8_t> b = pack;
        std::memcpy(b.data() + extAt + 4 * word, &v, 4);
        return b;
    };
    // Turns the item's extension into a mover's. The 160 bytes from byte 8 are cleared first so
    // that item data is not read as riders. The first index is at byte 8 and the first x offset at
    // byte 48, ten words later.
    auto rider = [&with](int32_t index, float offset) {
        std::vector<uint8_t> b = with(1, OBJEXT_MOVER);
        std::memset(b.data() + extAt + 8, 0, 160);
        std::memcpy(b.data() + extAt + 8, &index, 4);
        std::memcpy(b.data() + extAt + 48, &offset, 4);  // the first rider's x offset
        return b;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> msg;
        bool built;
    } cases[] = {
        {"the item's own extension", pack, true},
        {"a kind no extension has", with(1, 7), false},
        {"an item id past the table", with(2, 0x7FFF), false},
        {"a mover carrying a near rider", rider(12, 500.0f), true},
        {"a rider index past the table", rider(MAX_WORLDOBJECTS, 500.0f), false},
        {"a rider carried off the grid", rider(12, 1e8f), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int refusals = NetMsg_RefusalCount();
        NetMsg_Receive(kHostId, Z4sys_gterpack, c.msg.data(), static_cast<int32_t>(c.msg.size()));
        // A bad extension costs the whole object; it is not built without one.
        EXPECT_EQ(gTerrObj[10] != nullptr, c.built);
        EXPECT_EQ(NetMsg_RefusalCount() > refusals, !c.built);
        if (c.built) {
            ASSERT_NE(gTerrObjExt[10], nullptr);
            // The owner must be the slot the extension hangs on.
            EXPECT_EQ(gTerrObjExt[10]->owner, 10);
        }
        ForgetListedWorld();
    }
    std::vector<uint8_t> creature = with(1, OBJEXT_CREATURE);
    // Rows run from 0 to MAX_MONSTER - 1, so this is the first one past the table.
    const int32_t row = MAX_MONSTER;
    std::memcpy(creature.data() + extAt + 8, &row, 4);
    NetMsg_Receive(kHostId, Z4sys_gterpack, creature.data(), static_cast<int32_t>(creature.size()));
    EXPECT_EQ(gTerrObj[10], nullptr) << "a carried creature's row past the table";
}

TEST_F(WorldSync, PoseRecordsNameWhatThisMachineHolds) {
    Joiner();
    gSpokeNumber = 4;
    const float at[3] = {40960.0f, 128.0f, 81920.0f}, angles[3] = {0.0f, 0.0f, 0.0f};
    // The one object this machine holds. Of the switch records, 10 names it and 11 names an empty
    // slot, which is passed over without a refusal; -1 and MAX_WORLDOBJECTS lie outside the table
    // and make the 2 refusals.
    ASSERT_EQ(LoadPropObject(10, 1, at, angles, 0), 0);
    const struct {
        const char* what;
        std::vector<uint8_t> msg;
        int refused;
    } cases[] = {
        {"switch poses",
         MsgBuilder(Z4sys_switchpack, 4)
             .i32(10)
             .i32(102)
             .i32(11)
             .i32(100)
             .i32(-1)
             .i32(102)
             .i32(MAX_WORLDOBJECTS)
             .i32(100)
             .bytes(),
         2},
        {"entity poses",
         MsgBuilder(Z4sys_gentpack, 3)
             .i32(-1)
             .i32(1)
             .f32(0.0f)
             .i32(0)
             .i32(0)
             .i32(1)
             .i32(MAX_ENTITY_IDS)
             .f32(0.0f)
             .i32(0)
             .i32(0)
             .i32(2)
             .i32(1)
             .f32(NAN)
             .i32(0)
             .i32(2)
             .bytes(),
         3},
    };
    // Each entity record has one bad value: an index of -1, an id of MAX_ENTITY_IDS, and a float
    // that is no number, so all 3 are refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int refusals = NetMsg_RefusalCount();
        Receive(c.msg);
        // An exact count here, since each bad record is refused once and the records around it are
        // still read.
        EXPECT_EQ(NetMsg_RefusalCount(), refusals + c.refused);
    }
    EXPECT_NE(gTerrObj[10], nullptr);
}
