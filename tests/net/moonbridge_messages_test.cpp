// The moonbridge request, its answer and the lock release: in single player a use of the
// gate asks the stay for the travel page at once; the host holds one lock for every party,
// answers a party that is not together with -1 and a second party with 0; the page's release
// frees the lock; a joiner refuses a release sent to it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "characters/pc_record.h"
#include "characters/spoke_character_services.h"
#include "creatures/monster_data.h"
#include "net/moonbridge_messages.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "objects/object_create.h"
#include "render/string_files.h"
#include "shell/byte_io.h"
#include "shell/status_lines.h"
#include "shell/stay.h"
#include "tests/net/net_roles.h"
#include "tests/objects/world_objects_fixture.h"
#include "tools/kit/terrain_writer.h"
#include "tools/kit/text_files.h"
#include "world/terrain_map.h"

namespace {

using namespace nettest;

constexpr float kBlock = 131072.0f;
const float kViewer[3] = {8.5f * kBlock, 0.0f, 11.5f * kBlock};
constexpr int kHero = 0, kFriend = 1;

class MoonbridgeMessages : public ::testing::Test {
protected:
    void SetUp() override {
        vxtest::PrepareWorldObjects();
        vxtest::LoadFlatSpoke(vxtest::FlatTerrain(), kViewer);
        const float at[3] = {kViewer[0] + 1000.0f, 0.0f, kViewer[2]};
        const float angles[3] = {0, 0, 0};
        const int gate = CreatePROPObject(kit::kDemoChestProp, at, angles, 1);  // any prop serves
        ASSERT_GE(gate, 0);
        gateTag = gTerrObj[gate]->tag;
        for (int row : {kHero, kFriend}) {
            std::memset(&gPCData[row], 0, sizeof(PCRecord));
            Monster[row].inUse = 1;
            std::copy(kViewer, kViewer + 3, Monster[row].position);
        }
        gPCData[kHero].questFlags[kMoonbridgeQuestFlag] = 0b000010;
        gPCData[kFriend].questFlags[kMoonbridgeQuestFlag] = 0b100000;
        gMoonbridgeLock = 0;
        gStayScreen17Request = gStayScreen17Gate = gStayScreen17Bits = 0;
        std::string error;
        ASSERT_TRUE(kit::WriteFileBytes(".", "Z4STRING.DAT", kit::StringFileBytes(kit::DemoSystemStrings()), &error));
        SysString_Free();
        LoadSTRINGS();
        SinglePlayer();
        gPCData[kHero].owner = gPCData[kFriend].owner = gNetState.localPlayerId;
    }
    void TearDown() override { Terrain_Free(); }
    // The answer the host captured on its way to the joiner: {answer, bits}.
    static std::pair<int32_t, int32_t> Answer() {
        EXPECT_EQ(NetSend_Captured().size(), 1u);
        if (NetSend_Captured().empty()) return {0x7FFFFFFF, 0};
        const NetSentMessage& m = NetSend_Captured()[0];
        EXPECT_EQ(m.type, Z4sys_moonbrack);
        EXPECT_EQ(static_cast<int32_t>(m.bytes.size()), kMsgMoonbrAckSize);
        ByteReader r(m.bytes.data() + 8, 8);
        const int32_t answer = r.i32();
        return {answer, r.i32()};
    }
    int32_t gateTag = 0;
};

TEST_F(MoonbridgeMessages, InSinglePlayerTheUseOpensThePageWithThePartysDestinations) {
    NetMsg_MOONBR(kHero, gateTag);
    EXPECT_EQ(gPCBusy[kHero], 0);
    EXPECT_EQ(gMoonbridgeLock, 1);
    EXPECT_EQ(gStayScreen17Request, 17);
    EXPECT_EQ(gStayScreen17Gate, gateTag);
    EXPECT_EQ(gStayScreen17Bits, 0b100010) << "the friend's destinations too";
    EXPECT_TRUE(NetSend_Captured().empty());
    // While the lock is held another use is answered 0: the busy text, no page.
    gStayScreen17Request = 0;
    NetMsg_MOONBR(kFriend, gateTag);
    EXPECT_EQ(gStayScreen17Request, 0);
    EXPECT_STREQ(StatusText_Last(), SysString(kMoonbridgeBusyText));
    EXPECT_EQ(gPCBusy[kFriend], 0);
    // The page's release frees the lock; the gate answers again.
    NetMsg_MOONBRLOCK(kHero, gateTag, 0);
    EXPECT_EQ(gMoonbridgeLock, 0);
    NetMsg_MOONBR(kFriend, gateTag);
    EXPECT_EQ(gStayScreen17Request, 17);
}

TEST_F(MoonbridgeMessages, APartyNotTogetherIsAnsweredMinusOne) {
    Monster[kFriend].position[0] += 6000.0f;  // 5000 from the gate
    NetMsg_MOONBR(kHero, gateTag);
    EXPECT_EQ(gMoonbridgeLock, 0);
    EXPECT_EQ(gStayScreen17Request, 0);
    EXPECT_STREQ(StatusText_Last(), SysString(kMoonbridgeApartText));
    // Alone, the same answer shows nothing.
    Monster[kFriend].inUse = 0;
    Monster[kHero].position[0] += 6000.0f;
    StatusText_Add("-");
    NetMsg_MOONBR(kHero, gateTag);
    EXPECT_STREQ(StatusText_Last(), "-");
    EXPECT_EQ(gPCBusy[kHero], 0);
}

TEST_F(MoonbridgeMessages, AJoinersRequestIsDecidedByTheHostAndAnsweredToTheOwner) {
    Joiner();
    gPCData[kHero].owner = kJoinerId;
    NetMsg_MOONBR(kHero, gateTag);
    EXPECT_EQ(gPCBusy[kHero], 1);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const NetSentMessage request = NetSend_Captured()[0];
    EXPECT_EQ(request.dest, kHostId);
    EXPECT_EQ(request.type, Z4sys_moonbr);
    ASSERT_EQ(static_cast<int32_t>(request.bytes.size()), kMsgMoonbrSize);

    Host();
    ProcMsg_Dispatch(kJoinerId, request.type, request.bytes.data());
    EXPECT_EQ(gMoonbridgeLock, 1);
    const NetSentMessage answer = NetSend_Captured()[0];
    EXPECT_EQ(answer.dest, kJoinerId);
    EXPECT_EQ(Answer(), std::make_pair(gateTag, 0b100010));
    // A second request while the lock is held: 0.
    NetSend_ClearCaptured();
    ProcMsg_Dispatch(kJoinerId, request.type, request.bytes.data());
    EXPECT_EQ(Answer().first, 0);

    Joiner();
    ProcMsg_Dispatch(kHostId, answer.type, answer.bytes.data());
    EXPECT_EQ(gStayScreen17Request, 17);
    EXPECT_EQ(gStayScreen17Gate, gateTag);
    EXPECT_EQ(gPCBusy[kHero], 0);

    // The page's release travels to the host, unbusied; a joiner refuses one sent to it.
    NetMsg_MOONBRLOCK(kHero, gateTag, 0);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const NetSentMessage release = NetSend_Captured()[0];
    EXPECT_EQ(release.dest, kHostId);
    ASSERT_EQ(static_cast<int32_t>(release.bytes.size()), kMsgMoonbrLockSize);
    gMoonbridgeLock = 1;
    const int refusals = NetMsg_RefusalCount();
    ProcMsg_Dispatch(kHostId, release.type, release.bytes.data());
    EXPECT_EQ(gMoonbridgeLock, 1);
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
    Host();
    ProcMsg_Dispatch(kJoinerId, release.type, release.bytes.data());
    EXPECT_EQ(gMoonbridgeLock, 0);
}

TEST_F(MoonbridgeMessages, AnAnsweredGateThatIsNotHereOpensNoPageAndGivesTheLockBack) {
    Joiner();
    gPCData[kHero].owner = kJoinerId;
    ByteWriter w;
    w.i32(Z4sys_moonbrack);
    w.i32(kHero);
    w.i32(0x08000FFF);  // a prop index with no object
    w.i32(0);
    gPCBusy[kHero] = 1;
    ProcMsg_Dispatch(kHostId, Z4sys_moonbrack, w.data().data());
    EXPECT_EQ(gStayScreen17Request, 0);
    EXPECT_EQ(gPCBusy[kHero], 0);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    EXPECT_EQ(NetSend_Captured()[0].type, Z4sys_moonbrlock);
    // A row outside the party is refused.
    ByteWriter bad;
    bad.i32(Z4sys_moonbrack);
    bad.i32(8);
    bad.i32(gateTag);
    bad.i32(0);
    const int refusals = NetMsg_RefusalCount();
    ProcMsg_Dispatch(kHostId, Z4sys_moonbrack, bad.data().data());
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
    EXPECT_EQ(gStayScreen17Request, 0);
}

}  // namespace
