// Messages a peer forges about what is not its own, in a session of three (the host, a joiner
// and a third player): a joiner's state, statuses or animation for the host's monster, a chat
// line under another player's hero, the camp lock of another row, a store change not from the
// host, and training bought for nothing from a merchant who does not train. Each forged
// message is refused with its line and changes nothing on the machine that receives it; the
// honest form of each still does what it is for.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "characters/pc_record.h"
#include "creatures/creature_models.h"
#include "creatures/monster_data.h"
#include "net/combat_messages.h"
#include "net/msg_dispatch.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/npc_trade_messages.h"
#include "net/script_messages.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "objects/gobj.h"
#include "render/model_manager.h"
#include "script/npc_lexicon.h"
#include "script/party_teleport.h"
#include "shell/message_log.h"
#include "tests/render/model_fixture.h"
#include "tests/script/trade_fixture.h"

namespace {

using namespace nettest;
using tradetest::kNpcRow;

constexpr int32_t kThirdId = 0x3303;
constexpr int kMonster = 9;
constexpr int kService = 1007;  // the eighth skill, one level
constexpr int kPrice = 40;

// The session of three, seen from the host or from the joiner.
void ThreePlayers(bool host) {
    // The third slot is written after TwoPlayers, on top of the two-player table it sets up. The
    // test's check that a refused message is answered by nothing also relies on this call leaving
    // the capture empty, because building a message may itself have sent one.
    TwoPlayers(host);
    gNetPlayerTable.playerId[2] = kThirdId;
    gNetPlayerTable.location[2] = PLOC_WORLD;
}

// Runs the real sender in the host's role and returns the bytes of its last message of that type,
// so a forged and an honest message share the exact form the game sends. If nothing was sent, the
// failure is recorded and an empty vector comes back. The machine is left as the host, so Deliver
// sets the role again.
std::vector<uint8_t> CapturedOnHost(const std::function<void()>& send, int32_t type) {
    ThreePlayers(true);
    send();
    const NetSentMessage* m = LastSent(type);
    EXPECT_NE(m, nullptr);
    return m ? m->bytes : std::vector<uint8_t>{};
}

std::vector<uint8_t> Bytes(const MsgBuilder& m) { return m.bytes(); }

// The text follows the header with its terminating zero, hence the + 1 on the length.
std::vector<uint8_t> Chat(int row, const char* text) {
    std::vector<uint8_t> bytes = MsgBuilder(Z4sys_chatmsg, row).bytes();
    bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
    return bytes;
}

// Reads the entry at the log's head. The honest chat cases compare it with the hero's name, a
// colon and the text, so it also shows which row the receiver credited with the line.
std::string ChatLine() { return gChatLog.lines[gChatLog.head]; }

class ForgedMessages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cardtest::OpenModelManager(cardtest::Backend::Recording));
        tradetest::WriteWorld();
        ThreePlayers(true);
        npctest::MakeNpc(kNpcRow, tradetest::kMerchant);
        // Party row n belongs to the player in slot n: row 0 to the host, row 1 to the joiner, row
        // 2 to the third player. Every ownership refusal in the table below rests on this match.
        const int32_t owners[3] = {kHostId, kJoinerId, kThirdId};
        const char* names[3] = {"Warden", "Rover", "Thorn"};
        for (int row = 0; row < 3; ++row) {
            tradetest::Hero(row, 100);
            gPCData[row].owner = owners[row];
            std::snprintf(gPCData[row].name, sizeof gPCData[row].name, "%s", names[row]);
        }
        body_.model = LoadMonsterModel(CreatureModelIndex(0), 0, OBJTAG_MONSTER + kMonster, 0);
        ASSERT_NE(body_.model, nullptr);
        MonsterData& m = Monster[kMonster];
        m = MonsterData{};
        m.inUse = 1;
        m.obj = &body_;
        m.hitPoints = m.maxHitPoints = 20;
        m.targetRow = -1;
        m.stateAnimCode = m.actionAnimCode = -1;
        gCampRequest = gCampRow = 0;
        ChatLog_Clear();
    }
    // The monster row points at body_, which dies with the fixture, so the row is cleared here.
    // The model is freed first, while body_ still holds it.
    void TearDown() override {
        FreeZEMModelInstance(body_.model);
        Monster[kMonster] = MonsterData{};
        NetSend_StopCapture();
    }
    GOBJ body_{};
};

// One case in two halves that share a gate setting: a message that must be refused and leave
// state() unchanged, then a message that must be taken and make honestDone() true. The second half
// guards against a handler that passes the first by refusing everything.
struct Forgery {
    const char* what;
    const char* line;     // the refusal in the debug log
    bool onHost;          // the machine the forged message reaches
    int32_t forger;       // its sender
    bool pastTheGate;     // the gate lets the type through: sent as a peer sends it; else
                          // handed to the dispatcher (the handler must hold on its own)
    std::function<void()> prepare;
    std::function<std::vector<uint8_t>()> build;
    std::function<std::string()> state;  // what the message would change, as text
    // The honest form: what makes it honest, the machine, the sender, the message and what it
    // must change.
    std::function<void()> beforeHonest;
    bool honestOnHost;
    int32_t honestSender;
    std::function<std::vector<uint8_t>()> honest;
    std::function<bool()> honestDone;
};

// Puts the machine in the receiving role and hands it the bytes as if sender had sent them. The
// role is set here, after the message was built, because the builders that capture a real send
// switch the machine to the host.
void Deliver(bool onHost, int32_t sender, bool pastTheGate, const std::vector<uint8_t>& bytes) {
    ThreePlayers(onHost);
    int32_t type = 0;
    // The type is the first four bytes of a message, so it is taken from the bytes themselves and
    // can't disagree with them.
    std::memcpy(&type, bytes.data(), 4);
    if (pastTheGate) {
        // The gate must pass the message first. Otherwise a refusal by the gate could be taken for
        // the handler's own check, which is what the case is about.
        ASSERT_EQ(NetMsg_GateCheck(sender, type, bytes.data(), static_cast<int32_t>(bytes.size())),
                  NetGateResult::Pass);
        NetMsg_Receive(sender, type, bytes.data(), static_cast<int32_t>(bytes.size()));
    } else {
        ProcMsg_Dispatch(sender, type, bytes.data());
    }
}

}  // namespace

TEST_F(ForgedMessages, EachIsRefusedWithItsLineAndChangesNothingWhileItsHonestFormWorks) {
    const auto pman = [] {
        return CapturedOnHost(
            [] {
                // The message is built while the monster has 1 hit point, and the row is then put
                // back to 20. A receiver that wrongly applies it shows 1 instead of 20, and the
                // honest form is recognised by the same 1.
                Monster[kMonster].hitPoints = 1;
                NetMsg_PMAN(kMonster);
                Monster[kMonster].hitPoints = 20;
            },
            Z4sys_pman);
    };
    const auto affli = [] {
        return CapturedOnHost(
            [] {
                // As with the hit points, the value exists only while the message is built. The
                // receiver starts from 0, so 777 can only have come from the message.
                Monster[kMonster].poisonTimer = 777;
                NetMsg_AFFLI(kMonster);
                Monster[kMonster].poisonTimer = 0;
            },
            Z4sys_affli);
    };
    const auto anim = [] {
        // A pack of one record: the count 1 is in the header, then come the tag, creature row 9
        // and animation 1. The row starts at animation -1, so a 1 there means the record was
        // applied.
        return Bytes(MsgBuilder(Z4sys_animpack, 1).i32(Z4sys_baseanim).i16(kMonster).i16(1).f32(1.0f));
    };
    const auto npcinv = [] {
        return Bytes(MsgBuilder(Z4sys_npcinv, kNpcRow).i32(-1).i32(0).i32(1).zeros(sizeof(ItemInstance)));
    };
    const auto training = [] {
        // The header names party row 1, the joiner's own hero, so ownership is in order. What must
        // be refused is the service, which the merchant in kNpcRow does not offer yet.
        return Bytes(MsgBuilder(Z4sys_npcbuytrain, 1).i32(kNpcRow).i32(kService).i32(0));
    };
    // Level and gold are joined into one text so that a change in either shows. Service 1007 is
    // read back from skills[7], and the honest purchase leaves level 1 and 100 - 40 = 60 gold.
    const auto skill = [] { return std::to_string(gPCData[1].skills[7].level) + " " + std::to_string(gPCData[1].gold); };
    const auto camp = [] { return std::to_string(gCampRequest) + " " + std::to_string(gCampRow); };
    const auto nothing = [] {};

    // For the monster, store and training cases the forged and honest messages come from the same
    // builder, so only the sender, the machine or the merchant's offer decides the outcome. The
    // chat and camp cases differ in the row they name.
    const Forgery forgeries[] = {
        {"a joiner's state of a monster", "ProcMsg_PMAN: creature row 9 is the host's", true, kJoinerId, true, nothing,
         pman, [] { return std::to_string(Monster[kMonster].hitPoints); }, nothing, false, kHostId, pman,
         [] { return Monster[kMonster].hitPoints == 1; }},
        {"another joiner's state of a monster, on a joiner", "ProcMsg_PMAN: creature row 9 is the host's", false,
         kThirdId, true, nothing, pman, [] { return std::to_string(Monster[kMonster].hitPoints); }, nothing, false, kHostId,
         pman, [] { return Monster[kMonster].hitPoints == 1; }},
        {"a joiner's statuses of a monster", "ProcMsg_AFFLI: creature row 9 is the host's", true, kJoinerId, true,
         nothing, affli, [] { return std::to_string(Monster[kMonster].poisonTimer); }, nothing, false, kHostId, affli,
         [] { return Monster[kMonster].poisonTimer == 777; }},
        {"a joiner's animation of a monster", "ProcMsg_ANIMPACK: creature row 9 is the host's", true, kJoinerId, true,
         nothing, anim, [] { return std::to_string(Monster[kMonster].stateAnimCode); }, nothing, false, kHostId, anim,
         [] { return Monster[kMonster].stateAnimCode == 1; }},
        {"a chat line under the host's hero", "ProcMsg_CHATMSG: party row 0 is not the sender's", true, kJoinerId,
         true, nothing, [] { return Chat(0, "give me your gold"); }, ChatLine, nothing, true, kJoinerId,
         [] { return Chat(1, "well met"); }, [] { return ChatLine() == "Rover: well met"; }},
        {"a chat line under the third player's hero, on a joiner", "ProcMsg_CHATMSG: party row 2 is not the sender's",
         false, kHostId, true, nothing, [] { return Chat(2, "I yield"); }, ChatLine, nothing, false, kThirdId,
         [] { return Chat(2, "onward"); }, [] { return ChatLine() == "Thorn: onward"; }},
        {"the camp lock of another row", "ProcMsg_CAMPLOCK: party row 0 is not the sender's", true, kJoinerId, true,
         nothing, [] { return Bytes(MsgBuilder(Z4sys_camplock, 0).i32(1)); }, camp, nothing, true, kJoinerId,
         [] { return Bytes(MsgBuilder(Z4sys_camplock, 1).i32(1)); },
         [] { return gCampRequest == kCampGranted && gCampRow == 1; }},
        {"an end of another row's camp", "ProcMsg_CAMPLOCK: the camp of party row 2 is not the sender's", true,
         kJoinerId, true,
         [] {
             // A camp of row 2 is already granted. The joiner then ends a camp under its own row
             // 1, so the row it names is its own and the refusal has to come from comparing it
             // with gCampRow. The refused message leaves the camp standing, which the third
             // player's honest end then needs.
             gCampRequest = kCampGranted;
             gCampRow = 2;
         },
         [] { return Bytes(MsgBuilder(Z4sys_camplock, 1).i32(0)); }, camp, nothing, true, kThirdId,
         [] { return Bytes(MsgBuilder(Z4sys_camplock, 2).i32(0)); }, [] { return gCampRequest == 0; }},
        {"a store change from another joiner, on a joiner", "ProcMsg_NPCINV: a joiner's store change refused", false,
         kThirdId, true, nothing, npcinv, [] { return std::to_string(Monster[kNpcRow].npc->gold); }, nothing, false, kHostId,
         npcinv, [] { return Monster[kNpcRow].npc->gold == 1; }},
        // Once the merchant offers the service, the request for nothing pays its price.
        {"training for nothing from a merchant who does not train",
         "ProcMsg_NPCBUYTRAIN: NPC row 20 does not train service 1007", true, kJoinerId, false, nothing, training,
         skill, [] { NPC_AddTrainOp(kNpcRow, kService, kPrice, 0); }, true, kJoinerId, training, [] { return gPCData[1].skills[7].level == 1 && gPCData[1].gold == 100 - kPrice; }},
    };
    for (const Forgery& f : forgeries) {
        SCOPED_TRACE(f.what);
        // The honest half of the previous case changed these globals, for example the hit points
        // to 1, so each case starts from the same values again.
        Monster[kMonster].hitPoints = 20;
        Monster[kMonster].poisonTimer = 0;
        Monster[kMonster].stateAnimCode = -1;
        gCampRequest = gCampRow = 0;
        ChatLog_Clear();
        NetMsg_ResetReports();
        // The order matters: prepare sets what the message meets, build may change the monster for
        // a moment and put it back, and only then is the state read for comparison.
        f.prepare();
        const std::vector<uint8_t> forged = f.build();
        ASSERT_FALSE(forged.empty());
        const std::string before = f.state();
        // Counts are taken just before delivery and compared as differences, because two cases
        // expect the same PMAN line and earlier cases have already raised the totals.
        const int refusals = NetMsg_RefusalCount(), lines = LogLinesWith(f.line);
        Deliver(f.onHost, f.forger, f.pastTheGate, forged);
        EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
        EXPECT_EQ(LogLinesWith(f.line), lines + 1);
        EXPECT_EQ(f.state(), before) << "the forged message changed what it names";
        EXPECT_TRUE(NetSend_Captured().empty()) << "a refused message is answered by nothing";

        // Runs only after the forged message has been judged. In the training case it adds the
        // service to the merchant, and the very same request then succeeds.
        f.beforeHonest();
        const std::vector<uint8_t> honest = f.honest();
        // The honest form takes the same route as the forged one, so the training request goes
        // straight to the dispatcher both times.
        Deliver(f.honestOnHost, f.honestSender, f.pastTheGate, honest);
        EXPECT_TRUE(f.honestDone()) << "the honest form did nothing";
    }
}
