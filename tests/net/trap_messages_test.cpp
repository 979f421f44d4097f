// The trap action request and its answer over the demo spoke's locked chest: in single
// player the minigame's result opens the chest (or jams its lock) at once; a joiner's request
// travels to the host with the tool, the host answers with the tool after its charge; values
// a peer cannot mean are refused.
#include <gtest/gtest.h>

#include <string>

#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "characters/spoke_character_services.h"
#include "creatures/monster_data.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/object_use_messages.h"
#include "net/trap_messages.h"
#include "objects/object_create.h"
#include "objects/scene_traps.h"
#include "screens/lock_minigame.h"
#include "shell/byte_io.h"
#include "shell/level_services.h"
#include "shell/random.h"
#include "tests/net/net_roles.h"
#include "tests/objects/world_objects_fixture.h"
#include "tools/kit/terrain_writer.h"
#include "tools/kit/trap_files.h"
#include "world/terrain_map.h"

namespace {

using namespace nettest;

constexpr float kBlock = 131072.0f;
const float kViewer[3] = {8.5f * kBlock, 0.0f, 11.5f * kBlock};
constexpr int kHero = 0;
constexpr int kToolSlot = 30;
constexpr int kLockedTrap = 2;  // the locked chest's record in the spoke's trap file

class TrapMessages : public ::testing::Test {
protected:
    void SetUp() override {
        vxtest::PrepareWorldObjects();
        vxtest::LoadFlatSpoke(vxtest::FlatTerrain(), kViewer);
        gRandSeed = 777;
        gPartyList[0] = kHero;
        Monster[kHero].inUse = 1;
        std::copy(kViewer, kViewer + 3, Monster[kHero].position);
        std::string error;
        ASSERT_TRUE(kit::WriteFileBytes(".", "SCENEDATA/Z4TRAP00.DAT", kit::TrapFileBytes(kit::DemoTraps(0)), &error));
        LoadSceneTraps();
        const float at[3] = {kViewer[0] + 600.0f, 0.0f, kViewer[2]};
        const float angles[3] = {0, 0, 0};
        const int chest = CreatePROPObject(kit::kDemoChestProp, at, angles, 1);
        ASSERT_GE(chest, 0);
        gOBJTag[kit::kDemoLockedChestTag] = gTerrObj[chest]->tag;
        chestTag = gTerrObj[chest]->tag;
        SinglePlayer();
        gPCData[kHero].owner = gNetState.localPlayerId;
        gPCData[kHero].inventory[kToolSlot] = ItemInstance{};
        gPCData[kHero].inventory[kToolSlot].itemId = 198;  // lockpicks, three charges
        gPCData[kHero].inventory[kToolSlot].count = 3;
    }
    void TearDown() override {
        FreeSceneTraps();
        Terrain_Free();
    }
    const TrapRecord& Lock() const { return *gSceneTraps.trap[kLockedTrap]; }
    int32_t chestTag = 0;
};

TEST_F(TrapMessages, InSinglePlayerAPickedLockOpensTheChestAndUsesACharge) {
    // Using the chest springs its record: a lock of the first level faces the hero.
    NetMsg_INSPECT(kHero, chestTag);
    EXPECT_EQ(gPCActionMode[kHero], 11);
    EXPECT_EQ(gPCTrapPrompt[kHero].kind, 0);
    EXPECT_EQ(gPCTrapPrompt[kHero].level, 1);
    EXPECT_EQ(gPCTrapPrompt[kHero].object, chestTag);
    const int before = gTerrObjCount;
    gPCBusy[kHero] = 0;
    LockPick_SendResult(kHero, TRAPACT_PICKED, kToolSlot);
    EXPECT_EQ(gPCBusy[kHero], 0) << "the answer came at once";
    EXPECT_EQ(gPCTrapResult[kHero], 1);
    EXPECT_EQ(Lock().state, TRAP_DONE);
    EXPECT_GT(gTerrObjCount, before) << "the chest spills its treasure";
    EXPECT_EQ(gPCData[kHero].inventory[kToolSlot].count, 2) << "one charge of the picks";
    EXPECT_TRUE(NetSend_Captured().empty());
}

TEST_F(TrapMessages, AFailedPickJamsTheLockAndTheNextUseShowsItJammed) {
    NetMsg_INSPECT(kHero, chestTag);
    LockPick_SendResult(kHero, TRAPACT_FAILED, -1);
    EXPECT_EQ(gPCTrapResult[kHero], 2) << "the host jammed it";
    EXPECT_EQ(Lock().disarms, -1);
    EXPECT_EQ(gPCData[kHero].inventory[kToolSlot].count, 3) << "no tool, no charge";
    PC_SetHandMode(kHero, ACTMODE_STANCE, 0, 1);
    NetMsg_INSPECT(kHero, chestTag);
    EXPECT_EQ(gPCActionMode[kHero], 11);
    EXPECT_EQ(gPCTrapPrompt[kHero].jam, -1);
    // Forcing it open still works.
    const int before = gTerrObjCount;
    LockPick_SendResult(kHero, TRAPACT_FORCED, -1);
    EXPECT_EQ(Lock().state, TRAP_DONE);
    EXPECT_GT(gTerrObjCount, before);
}

TEST_F(TrapMessages, AJoinersRequestCarriesTheToolToTheHostAndTheAnswerBack) {
    NetMsg_INSPECT(kHero, chestTag);
    Joiner();
    gPCData[kHero].owner = kJoinerId;
    LockPick_SendResult(kHero, TRAPACT_PICKED, kToolSlot);
    EXPECT_EQ(gPCBusy[kHero], 1);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const NetSentMessage request = NetSend_Captured()[0];
    EXPECT_EQ(request.dest, kHostId);
    EXPECT_EQ(request.type, Z4sys_disarmtrap);
    ASSERT_EQ(static_cast<int32_t>(request.bytes.size()), kMsgDisarmTrapSize);

    Host();
    gPCData[kHero].inventory[kToolSlot].count = 9;  // the host's copy is out of date
    ProcMsg_Dispatch(kJoinerId, request.type, request.bytes.data());
    EXPECT_EQ(Lock().state, TRAP_DONE);
    EXPECT_EQ(gPCData[kHero].inventory[kToolSlot].count, 2) << "the joiner's picks, less one charge";
    // The spilled treasure goes to the joiner as well; the answer is the last message.
    ASSERT_FALSE(NetSend_Captured().empty());
    const NetSentMessage answer = NetSend_Captured().back();
    EXPECT_EQ(answer.dest, kJoinerId);
    EXPECT_EQ(answer.type, Z4sys_disarmtrapack);
    ASSERT_EQ(static_cast<int32_t>(answer.bytes.size()), kMsgDisarmTrapAckSize);

    Joiner();
    gPCData[kHero].inventory[kToolSlot].count = 3;
    gPCBusy[kHero] = 1;
    ProcMsg_Dispatch(kHostId, answer.type, answer.bytes.data());
    EXPECT_EQ(gPCTrapResult[kHero], 1);
    EXPECT_EQ(gPCData[kHero].inventory[kToolSlot].count, 2);
    EXPECT_EQ(gPCBusy[kHero], 0);
}

TEST_F(TrapMessages, ValuesAPeerCannotMeanAreRefused) {
    Host();
    Monster[1].inUse = 0;  // row 1 is no party member here
    struct Case {
        int32_t row, kind, action, slot;
    };
    const Case cases[] = {{9, 0, 0, -1}, {1, 0, 0, -1},  {0, 14, 0, -1}, {0, -1, 0, -1},
                          {0, 0, 5, -1}, {0, 0, -1, -1}, {0, 0, 0, 405}, {0, 0, 0, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << " " << c.kind << " " << c.action << " " << c.slot);
        ByteWriter w;
        w.i32(Z4sys_disarmtrap);
        w.i32(c.row);
        w.i32(chestTag);
        w.i32(c.kind);
        w.i32(c.action);
        w.i32(c.slot);
        w.zeros(48);
        const int refusals = NetMsg_RefusalCount();
        ProcMsg_Dispatch(kJoinerId, Z4sys_disarmtrap, w.data().data());
        EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
        EXPECT_NE(Lock().state, TRAP_DONE);
        EXPECT_TRUE(NetSend_Captured().empty());
    }
    // An answer naming a slot outside the inventory is refused too.
    Joiner();
    ByteWriter w;
    w.i32(Z4sys_disarmtrapack);
    w.i32(kHero);
    w.i32(1);
    w.i32(405);
    w.zeros(48);
    gPCBusy[kHero] = 1;
    const int refusals = NetMsg_RefusalCount();
    ProcMsg_Dispatch(kHostId, Z4sys_disarmtrapack, w.data().data());
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
    EXPECT_EQ(gPCBusy[kHero], 1);
}

}  // namespace
