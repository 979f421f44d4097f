// Every action request, on the host and in single player: a request for a hero its sender
// does not own is refused with a logged line and changes nothing; the owner's request is
// stored or answered; in single player every request leaves its hero free again before the
// sender returns. The steal, fire-gun, mount and camp requests with their answers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "characters/pc_record.h"
#include "characters/spoke_character_services.h"
#include "creatures/monster_data.h"
#include "net/block_messages.h"
#include "net/combat_messages.h"
#include "net/fight_messages.h"
#include "net/hero_action_messages.h"
#include "net/item_use_messages.h"
#include "net/loot_messages.h"
#include "net/moonbridge_messages.h"
#include "net/msg_dispatch.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/object_use_messages.h"
#include "net/order_messages.h"
#include "net/pc_action_request.h"
#include "net/revive_request.h"
#include "net/steal_firegun_messages.h"
#include "net/trap_messages.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "objects/gobj.h"
#include "script/party_teleport.h"
#include "shell/level_services.h"
#include "tests/creatures/combat_fixture.h"
#include "tests/support/msg_probe.h"

namespace {

using namespace nettest;

constexpr int kHero = 0, kFoe = 9;
constexpr int kObject = 5;  // a world object index

// Starts each test in single player with a hero, a distant foe and no request pending. The
// request, busy and used-object arrays are global, so they are cleared here or one test's
// leftovers would decide the next. Tests that need another role call Host() or Joiner()
// themselves.
struct RequestOwner : vxtest::CombatWorld {
    void SetUp() override {
        CombatWorld::SetUp();
        SinglePlayer();
        PCRequest_ClearAll();
        for (int32_t& busy : gPCBusy) busy = 0;
        for (int32_t& used : gPCUsedObject) used = 0;
        Creature(kHero, 0, 0);
        Creature(kFoe, 800, 0);
        // Single-player tests run with this owner; tests that check the sender set their own.
        gPCData[kHero].owner = 1;
    }
    void TearDown() override { NetSend_StopCapture(); }
};

// One row of the table that drives both the refusal test and the owner test. A row with neither a
// stored kind nor an answer is checked for refusal only.
struct Request {
    const char* name;  // the handler's name in its refusal
    int32_t type, size;
    int storedKind;      // the request kind the owner's message stores, or PCREQ_NONE
    int32_t answerType;  // the answer the owner's message brings, or 0
};

// The first seven requests are stored for later, the fire-gun one under PCREQ_STAFF; the others
// are answered at once or have no answer to check. The names must match the logged handler names
// exactly, because the refusal test searches the log for them.
const Request kRequests[] = {
    {"ProcMsg_FIGHT", Z4sys_fight, kMsgFightSize, PCREQ_FIGHT, 0},
    {"ProcMsg_POWERATTACK", Z4sys_powerattack, kMsgPowerAttackSize, PCREQ_POWERATTACK, 0},
    {"ProcMsg_USEITEM", Z4sys_useitem, kMsgUseItemSize, PCREQ_USEITEM, 0},
    {"ProcMsg_SPELL", Z4sys_spell, kMsgSpellSize, PCREQ_SPELL, 0},
    {"ProcMsg_BLOCK", Z4sys_block, kMsgBlockSize, PCREQ_BLOCK, 0},
    {"ProcMsg_STEAL", Z4sys_steal, kMsgStealSize, PCREQ_STEAL, 0},
    {"ProcMsg_FIREGUN", Z4sys_firegun, kMsgFireGunSize, PCREQ_STAFF, 0},
    {"ProcMsg_INSPECT", Z4sys_inspect, kMsgInspectSize, PCREQ_NONE, Z4sys_inspectack},
    {"ProcMsg_SMASH", Z4sys_smash, kMsgInspectSize, PCREQ_NONE, Z4sys_smashack},
    {"ProcMsg_HITSW", Z4sys_hitsw, kMsgHitSwSize, PCREQ_NONE, Z4sys_hitswack},
    {"ProcMsg_REQITEM", Z4sys_reqitem, kMsgReqItemSize, PCREQ_NONE, Z4sys_reqitemack},
    {"ProcMsg_FOUNTAIN", Z4sys_fountain, kMsgFountainSize, PCREQ_NONE, Z4sys_fountainack},
    {"ProcMsg_DISARMTRAP", Z4sys_disarmtrap, kMsgDisarmTrapSize, PCREQ_NONE, Z4sys_disarmtrapack},
    {"ProcMsg_MOONBR", Z4sys_moonbr, kMsgMoonbrSize, PCREQ_NONE, Z4sys_moonbrack},
    {"ProcMsg_MOONBRLOCK", Z4sys_moonbrlock, kMsgMoonbrLockSize, PCREQ_NONE, 0},
    {"ProcMsg_REVIVEPC", Z4sys_revivepc, kMsgRevivePCSize, PCREQ_NONE, Z4sys_reviveack},
    {"ProcMsg_REQLOOT", Z4sys_reqloot, kMsgReqLootSize, PCREQ_NONE, Z4sys_reqlootack},
    {"ProcMsg_GIVEITEM", Z4sys_giveitem, kMsgGiveItemSize, PCREQ_NONE, Z4sys_giveack},
    {"ProcMsg_MOUNT", Z4sys_mount, kMsgMountSize, PCREQ_NONE, Z4sys_mountack},
    {"ProcMsg_CAMP", Z4sys_camp, kMsgCampSize, PCREQ_NONE, 0},
    {"ProcMsg_FALLDAM", Z4sys_falldam, kMsgFallDamSize, PCREQ_NONE, 0},
};

// The request of party row `row` with every field 0 but the target (the foe) where one leads.
MsgBuilder Build(const Request& q, int row) {
    MsgBuilder m(q.type, row);
    // These requests carry a creature index as their first field. A new type of that sort must be
    // added here, or its target would be 0, which is the hero itself.
    const bool targetFirst = q.type == Z4sys_fight || q.type == Z4sys_powerattack || q.type == Z4sys_useitem ||
                             q.type == Z4sys_spell || q.type == Z4sys_steal || q.type == Z4sys_giveitem ||
                             q.type == Z4sys_reqloot || q.type == Z4sys_mount;
    // The builder has already written 8 bytes, so the target and the zeros fill the rest: a size
    // of 20 gives 8 + 4 + 8. A size must be 8 or at least 12, as 9 to 11 would turn the count of
    // zeros negative before the cast to size_t.
    if (q.size > 8) {
        m.i32(targetFirst ? kFoe : 0);
        m.zeros(static_cast<size_t>(q.size - 12));
    }
    return m;
}

// Counts the captured messages of one type; the comparison adds 1 for a match and 0 otherwise.
int SentOf(int32_t type) {
    int n = 0;
    for (const NetSentMessage& m : NetSend_Captured()) n += m.type == type;
    return n;
}

}  // namespace

// Each row starts from values that an accepted request would disturb, then checks that they are
// all unchanged. The owner is the host while the message comes in as the joiner's, so the sender
// is the only thing wrong with it.
TEST_F(RequestOwner, TheHostRefusesARequestForAHeroItsSenderDoesNotOwn) {
    for (const Request& q : kRequests) {
        SCOPED_TRACE(q.name);
        Host();
        gPCData[kHero].owner = kHostId;  // the host's own hero
        PCRequest_ClearAll();
        // Busy starts at 1 because an answer sets it to 0; starting at 0 would hide an answer that
        // ran.
        gPCBusy[kHero] = 1;
        gPCUsedObject[kHero] = 0;
        gCampRequest = 0;
        // A known value, so that a fall-damage request that got through would show.
        Monster[kHero].hitPoints = 100;
        const MsgBuilder m = Build(q, kHero);
        // The counter is not reset between rows, so only its growth tells of this refusal.
        const int refusals = NetMsg_RefusalCount();
        // Straight to the handler: the gate lets most of these through from a joiner, and the
        // handler must hold on its own.
        ProcMsg_Dispatch(kJoinerId, q.type, m.data());
        EXPECT_GT(NetMsg_RefusalCount(), refusals);
        EXPECT_GE(LogLinesWith(std::string(q.name) + ": party row 0 is not the sender's"), 1);
        EXPECT_EQ(gPCActionRequests[kHero].kind, PCREQ_NONE);
        EXPECT_EQ(gPCBusy[kHero], 1) << "no answer ran";
        EXPECT_EQ(gPCUsedObject[kHero], 0);
        EXPECT_EQ(gCampRequest, 0);
        EXPECT_EQ(Monster[kHero].hitPoints, 100);
        EXPECT_TRUE(NetSend_Captured().empty());
    }
}

// The counterpart of the refusal test: the same messages, now with the joiner as owner. Stored
// requests are looked up in the hero's request slot, answered ones in the captured messages.
TEST_F(RequestOwner, TheOwnersRequestIsStoredOrAnswered) {
    for (const Request& q : kRequests) {
        if (q.storedKind == PCREQ_NONE && q.answerType == 0) continue;
        SCOPED_TRACE(q.name);
        Host();
        gPCData[kHero].owner = kJoinerId;
        PCRequest_ClearAll();
        const MsgBuilder m = Build(q, kHero);
        ProcMsg_Dispatch(kJoinerId, q.type, m.data());
        if (q.storedKind != PCREQ_NONE) {
            EXPECT_EQ(gPCActionRequests[kHero].kind, q.storedKind);
        }
        if (q.answerType != 0) {
            ASSERT_EQ(SentOf(q.answerType), 1);
            // Handling a request may send messages of other types as well, so only the answer is
            // held to the requester's address.
            for (const NetSentMessage& s : NetSend_Captured()) {
                if (s.type == q.answerType) {
                    EXPECT_EQ(s.dest, kJoinerId);
                }
            }
        }
    }
}

// Goes through the sending functions instead of building messages, so it covers the whole local
// path: send, handle, answer and release of the hero within one call. A busy word left at 1 here
// would lock the hero, as no later message would come to clear it.
TEST_F(RequestOwner, EveryRequestInSinglePlayerLeavesTheHeroFreeBeforeItReturns) {
    struct Sender {
        const char* name;
        std::function<void()> send;
        int32_t answerType;  // answered at once, or 0 (stored for the creature update, or none)
    };
    const Sender senders[] = {
        {"inspect", [] { NetMsg_INSPECT(kHero, 0); }, Z4sys_inspectack},
        {"smash", [] { NetMsg_SMASH(kHero, 0); }, Z4sys_smashack},
        {"switch", [] { NetMsg_HITSW(kHero, 0); }, Z4sys_hitswack},
        {"fountain", [] { NetMsg_FOUNTAIN(kHero, 0); }, Z4sys_fountainack},
        {"moonbridge", [] { NetMsg_MOONBR(kHero, 0); }, Z4sys_moonbrack},
        {"moonbridge lock", [] { NetMsg_MOONBRLOCK(kHero, 0, 0); }, 0},
        {"trap", [] { NetMsg_DISARMTRAP(kHero, 0, 0, 0, -1); }, Z4sys_disarmtrapack},
        {"give", [] { NetMsg_GIVEITEM(kHero, kFoe, 3); }, Z4sys_giveack},
        {"use", [] { NetMsg_USEITEM(kHero, kFoe, 3); }, 0},
        {"fight", [] { NetMsg_FIGHT(kHero, kFoe); }, 0},
        {"power attack", [] { NetMsg_POWERATTACK(kHero, kFoe); }, 0},
        {"block", [] { NetMsg_BLOCK(kHero); }, 0},
        {"revive", [] { NetMsg_REVIVEPC(kHero); }, Z4sys_reviveack},
        {"orders", [] { NetMsg_PCORDERS(kHero); }, 0},
        {"loot", [] { NetMsg_REQLOOT(kHero, kFoe, -1); }, Z4sys_reqlootack},
        {"fall damage", [] { NetMsg_FALLDAM(kHero, 0, FALLDAM_NO_DAMAGE, 0, Monster[kHero].position); }, 0},
        {"pick-up", [] { NetMsg_REQITEM(kHero, kObject, 0); }, Z4sys_reqitemack},
    };
    // The object lives on this test's stack, so the global pointer to it must be cleared before
    // the test returns.
    GOBJ object{};
    gTerrObj[kObject] = &object;  // something to pick up: the request is sent only for an object
    for (const Sender& s : senders) {
        SCOPED_TRACE(s.name);
        gPCBusy[kHero] = 0;
        // A new probe for each sender keeps the count to that one call. Where no answer is
        // expected the probe still needs a type, so it takes Z4sys_fightack and its count is not
        // checked.
        const vxtest::MsgProbe answers(s.answerType ? s.answerType : Z4sys_fightack, 8, 0, true);
        s.send();
        EXPECT_EQ(gPCBusy[kHero], 0);
        if (s.answerType) {
            EXPECT_EQ(answers.seen().size(), 1u) << "the answer ran before the call returned";
        }
        EXPECT_TRUE(NetSend_Captured().empty()) << "nothing goes out in single player";
    }
    gTerrObj[kObject] = nullptr;
}

// Sends both answers as the host, then feeds the captured bytes back in as the joiner. The state
// values all differ, so a field written or read in the wrong place would show up.
TEST_F(RequestOwner, StealAndFireGunAnswersCarryTheStateToTheOwner) {
    MonsterData& hero = Monster[kHero];
    hero.actionState = 6;
    hero.bodyTimer = 300;
    hero.actionTimer = 450;
    hero.mana = 17;
    hero.spellRecoveryLeft = 2500;
    gPCData[kHero].owner = kJoinerId;
    Host();
    NetMsg_STEALACK(kHero);
    NetMsg_FIREGUNACK(kHero);
    ASSERT_EQ(NetSend_Captured().size(), 2u);
    // These are copies because they are needed after the change of role, which does not keep the
    // captured list; the camp lock test relies on that to find it empty.
    const NetSentMessage steal = NetSend_Captured()[0], fire = NetSend_Captured()[1];
    EXPECT_EQ(steal.dest, kJoinerId);
    EXPECT_EQ(static_cast<int32_t>(steal.bytes.size()), kMsgStealAckSize);
    EXPECT_EQ(static_cast<int32_t>(fire.bytes.size()), kMsgFireGunAckSize);

    Joiner();
    // Host and joiner share one Monster array here. Wiping the record leaves the messages as the
    // only source of the values checked below; inUse is set again because the wipe cleared it too.
    hero = MonsterData{};
    hero.inUse = 1;
    gPCBusy[kHero] = 1;
    NetMsg_Receive(kHostId, steal.type, steal.bytes.data(), kMsgStealAckSize);
    EXPECT_EQ(hero.actionState, 6);
    EXPECT_EQ(hero.bodyTimer, 300);
    EXPECT_EQ(hero.actionTimer, 450);
    EXPECT_EQ(hero.mana, 17);
    // The mana goes into the party record as well as the creature, and the two must agree.
    EXPECT_EQ(gPCData[kHero].mana, 17);
    EXPECT_EQ(gPCBusy[kHero], 0);
    EXPECT_EQ(gPCUsedObject[kHero], 1) << "a theft uses an object";
    // Raised again so that the release by the second answer is seen apart from the first.
    gPCBusy[kHero] = 1;
    NetMsg_Receive(kHostId, fire.type, fire.bytes.data(), kMsgFireGunAckSize);
    EXPECT_EQ(hero.spellRecoveryLeft, 2500);
    EXPECT_EQ(gPCBusy[kHero], 0);
}

TEST_F(RequestOwner, AFireGunRequestKeepsTheTargetItHad) {
    // Put in before the request arrives. The message has no target field, and its handler must
    // leave this one as it was while it sets the kind and value.
    gPCActionRequests[kHero].target = kFoe;
    const float aim[3] = {1, 2, 3};
    // The value 7 is followed by two vectors. Both hold the same numbers, so the check of the
    // middle component, 2, does not tell which of them became the aim offset.
    const MsgBuilder m = MsgBuilder(Z4sys_firegun, kHero).i32(7).f32x3(aim).f32x3(aim);
    ProcMsg_RunLocal(Z4sys_firegun, m.data());
    EXPECT_EQ(gPCActionRequests[kHero].kind, PCREQ_STAFF);
    EXPECT_EQ(gPCActionRequests[kHero].value, 7);
    EXPECT_EQ(gPCActionRequests[kHero].target, kFoe);
    EXPECT_EQ(gPCAimOffset[kHero][1], 2.0f);
}

TEST_F(RequestOwner, TheCampLockFollowsTheHostsGrantOnEveryMachine) {
    Host();
    NetMsg_CAMPLOCK(3, 1);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const NetSentMessage lock = NetSend_Captured()[0];
    // Destination 0 addresses everyone, not a single player.
    EXPECT_EQ(lock.dest, 0);
    EXPECT_EQ(static_cast<int32_t>(lock.bytes.size()), kMsgCampLockSize);
    Joiner();
    // The host's call above ran in this same process, so both globals are cleared to prove that
    // the received message sets them.
    gCampRequest = gCampRow = 0;
    NetMsg_Receive(kHostId, lock.type, lock.bytes.data(), kMsgCampLockSize);
    EXPECT_EQ(gCampRequest, kCampGranted);
    EXPECT_EQ(gCampRow, 3);
    // The same message with 0 in place of 1 lifts the lock, so one type serves for grant and
    // release.
    const MsgBuilder clear = MsgBuilder(Z4sys_camplock, 3).i32(0);
    NetMsg_Receive(kHostId, Z4sys_camplock, clear.data(), kMsgCampLockSize);
    EXPECT_EQ(gCampRequest, 0);
    SinglePlayer();
    NetMsg_CAMPLOCK(3, 1);
    EXPECT_TRUE(NetSend_Captured().empty()) << "alone: nothing to send";
}

TEST_F(RequestOwner, AMountAnswerFreesTheHeroAndAHandModeMessageSetsTheMode) {
    Joiner();
    gPCData[kHero].owner = kJoinerId;
    gPCBusy[kHero] = 1;
    // The answer needs nothing but the hero's row: its arrival alone frees the hero and marks an
    // object as used.
    const MsgBuilder ack(Z4sys_mountack, kHero);
    NetMsg_Receive(kHostId, Z4sys_mountack, ack.data(), kMsgMountAckSize);
    EXPECT_EQ(gPCBusy[kHero], 0);
    EXPECT_EQ(gPCUsedObject[kHero], 1);
    // The hand mode has no sender: the gate refuses it from any peer, a local one is taken.
    gPCActionMode[kHero] = ACTMODE_STANCE;
    // The fields start with the mode and its subject. The same bytes are used for both deliveries
    // below, so only the route decides whether they take effect.
    const MsgBuilder mode = MsgBuilder(Z4sys_setpcmode, kHero).i32(ACTMODE_TALKING).i32(kFoe).i32(0).i32(0);
    NetMsg_Receive(kHostId, Z4sys_setpcmode, mode.data(), kMsgSetPCModeSize);
    EXPECT_EQ(gPCActionMode[kHero], ACTMODE_STANCE);
    // RunLocal hands the message to the handler without passing the gate that has just refused it
    // from the host's id.
    ProcMsg_RunLocal(Z4sys_setpcmode, mode.data());
    EXPECT_EQ(gPCActionMode[kHero], ACTMODE_TALKING);
    EXPECT_EQ(gPCActionSubject[kHero], kFoe);
}
