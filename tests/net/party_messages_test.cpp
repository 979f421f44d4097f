// The party of a network game through the capture seam: heroes handed to the host and the
// party sent back, the network save roster and the pick of a saved hero, refusals of what a
// peer may not send, and the requests of single player.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "characters/party_roster.h"
#include "characters/pc_stats.h"
#include "characters/spell_table.h"
#include "characters/spoke_character_services.h"
#include "creatures/monster_data.h"
#include "net/msg_dispatch.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/net_save_roster.h"
#include "net/party_messages.h"
#include "net/world_entry_messages.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "party_savegame.h"
#include "render/gui_text.h"
#include "screens/savegame_file.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/game_data.h"
#include "shell/spoke.h"
#include "tests/support/demo_strings.h"
#include "tests/support/new_game.h"

namespace {

using namespace nettest;
using Bytes = std::vector<uint8_t>;

constexpr int32_t kOtherId = 0x3303;  // a second joiner

// A ready hero of `owner` whose per-NPC memory (the part only whole records carry) is marked.
PCRecord Hero(const char* name, int32_t owner) {
    PCRecord hero = vxtest::ReadyHero();
    std::snprintf(hero.name, sizeof hero.name, "%s", name);
    hero.owner = owner;
    hero.npcMemory[3][0] = 7;
    hero.npcMemory[159][79] = 1;
    return hero;
}

void ClearParty() {
    gPartyCount = 0;
    for (int row = 0; row < kPartySize; ++row) {
        gPartyList[row] = gPartyRosterSlot[row] = 0;
        gPCData[row] = PCRecord{};
    }
    gPendingHeroes[0] = PCRecord{};
    gPendingCount = 0;
}

bool Same(const PCRecord& a, const PCRecord& b, int bytes) { return std::memcmp(&a, &b, bytes) == 0; }

// The messages captured so far, copied (the capture is cleared as roles change).
std::vector<NetSentMessage> Captured() { return NetSend_Captured(); }

void Deliver(int32_t sender, const Bytes& msg) {
    ByteReader r(msg);
    NetMsg_Receive(sender, r.i32(), msg.data(), static_cast<int32_t>(msg.size()));
}

// A session of three: the host, the joiner and a second joiner.
void ThreePlayers(bool host) {
    TwoPlayers(host);
    gNetPlayerTable.playerId[2] = kOtherId;
    gNetPlayerTable.location[2] = PLOC_WORLD;
}

class PartyMessages : public ::testing::Test {
protected:
    void SetUp() override {
        DebugLog_Clear();
        vxtest::HeroTables();
        ClearParty();
        NetSaveRoster_Clear();
    }
};

TEST_F(PartyMessages, AJoinerKeepsTheOtherPlayersHeroesInPartAndItsOwnWhole) {
    const int refusals = NetMsg_RefusalCount();
    // The joiner hands its hero to the host; only the host changes the party.
    Joiner();
    const PCRecord mine = Hero("Joiner", kJoinerId);
    gPendingHeroes[0] = mine;
    NetMsg_ADDPC(mine);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const NetSentMessage addpc = NetSend_Captured()[0];
    EXPECT_EQ(addpc.dest, kHostId);
    EXPECT_EQ(addpc.bytes.size(), static_cast<size_t>(kMsgAddPcSize));
    EXPECT_EQ(gPartyCount, 0);

    // The host takes its own hero whole and the joiner's in part.
    Host();
    ClearParty();
    const PCRecord hosts = Hero("Host", kHostId);
    gPendingHeroes[0] = hosts;
    NetMsg_ADDPC(hosts);
    Deliver(kJoinerId, addpc.bytes);
    ASSERT_EQ(gPartyCount, 2);
    EXPECT_EQ(gPartyList[0], 0);
    EXPECT_EQ(gPartyList[1], 1);
    EXPECT_EQ(gPartyRosterSlot[0] + gPartyRosterSlot[1], 2) << "both rows used";
    EXPECT_TRUE(Same(gPCData[0], hosts, kPCRecordSize));
    EXPECT_EQ(gPCData[1].owner, kJoinerId);
    EXPECT_TRUE(Same(gPCData[1], mine, kPCRecordHeadSize));
    EXPECT_EQ(gPCData[1].npcMemory[3][0], 0) << "the joiner's per-NPC memory stays with the joiner";
    // Each new row went to everyone in part, with the party list after it.
    const std::vector<NetSentMessage> added = Captured();
    ASSERT_EQ(added.size(), 4u);
    for (size_t i = 0; i < added.size(); ++i) {
        EXPECT_EQ(added[i].dest, 0);
        EXPECT_EQ(added[i].type, i % 2 == 0 ? Z4sys_ppc : Z4sys_pall) << i;
        EXPECT_EQ(added[i].bytes.size(), static_cast<size_t>(i % 2 == 0 ? kMsgPpcPartialSize : kMsgPallSize)) << i;
    }

    // What a player that comes later receives: every hero in part, then the list.
    NetSend_ClearCaptured();
    Multi_SendPartyTo(kJoinerId);
    const std::vector<NetSentMessage> party = Captured();
    ASSERT_EQ(party.size(), 3u);
    for (const NetSentMessage& m : party) EXPECT_EQ(m.dest, kJoinerId);
    EXPECT_EQ(party[2].type, Z4sys_pall);

    // The joiner holds the host's hero in part and its own whole.
    Joiner();
    ClearParty();
    gPendingHeroes[0] = mine;
    for (const NetSentMessage& m : party) Deliver(kHostId, m.bytes);
    EXPECT_EQ(gPartyCount, 2);
    EXPECT_EQ(gPartyRosterSlot[1], 1);
    EXPECT_TRUE(Same(gPCData[0], hosts, kPCRecordHeadSize));
    EXPECT_EQ(gPCData[0].npcMemory[3][0], 0);
    EXPECT_TRUE(Same(gPCData[1], mine, kPCRecordSize)) << "its own hero whole";
    EXPECT_EQ(NetMsg_RefusalCount(), refusals);
}

// A third player comes while the first joiner waits for the game: the host sends the newcomer
// the party so far, and everyone the newcomer's hero and the list of three, in that order. The
// first joiner, taking what it is sent in the host's order, lists all three heroes.
TEST_F(PartyMessages, AThirdPlayersHeroReachesTheFirstJoiner) {
    ThreePlayers(true);
    const PCRecord hosts = Hero("Host", kHostId), first = Hero("First", kJoinerId), third = Hero("Third", kOtherId);
    gPendingHeroes[0] = hosts;
    NetMsg_ADDPC(hosts);
    Bytes addFirst = MsgBuilder(Z4sys_addpc, kJoinerId).i32(kPCRecordHeadSize).zeros(kPCRecordHeadSize).bytes();
    std::memcpy(addFirst.data() + 12, &first, kPCRecordHeadSize);
    Deliver(kJoinerId, addFirst);
    Multi_SendPartyTo(kOtherId);
    Bytes addThird = MsgBuilder(Z4sys_addpc, kOtherId).i32(kPCRecordHeadSize).zeros(kPCRecordHeadSize).bytes();
    std::memcpy(addThird.data() + 12, &third, kPCRecordHeadSize);
    Deliver(kOtherId, addThird);
    ASSERT_EQ(gPartyCount, 3);
    const std::vector<NetSentMessage> sent = Captured();
    // The last message to everyone is the list of three.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().type, Z4sys_pall);
    EXPECT_EQ(sent.back().dest, 0);
    EXPECT_EQ(ByteReader(sent.back().bytes.data() + 4, 4).i32(), 3);

    // What the first joiner receives: every broadcast, nothing meant for the newcomer alone.
    Joiner();
    gNetPlayerTable.playerId[2] = kOtherId;
    ClearParty();
    gPendingHeroes[0] = first;
    for (const NetSentMessage& m : sent)
        if (m.dest == 0 || m.dest == kJoinerId) Deliver(kHostId, m.bytes);
    ASSERT_EQ(gPartyCount, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gPartyList[i], i);
    EXPECT_EQ(gPCData[2].owner, kOtherId);
    EXPECT_STREQ(gPCData[2].name, "Third");
    EXPECT_TRUE(Same(gPCData[1], first, kPCRecordSize)) << "its own hero whole";
}

TEST_F(PartyMessages, AWholeHeroFromTheHostBecomesTheWorkingHero) {
    Host();
    gPCData[2] = Hero("Given", kJoinerId);
    NetMsg_PPC(2, kJoinerId, 1);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const NetSentMessage whole = NetSend_Captured()[0];
    EXPECT_EQ(whole.bytes.size(), static_cast<size_t>(kMsgPpcFullSize));
    NetSend_ClearCaptured();
    NetMsg_PPC(2, kHostId, 1);
    EXPECT_TRUE(NetSend_Captured().empty()) << "never to the host itself";

    Joiner();
    ClearParty();
    gPendingHeroes[0].banner = 5;
    Deliver(kHostId, whole.bytes);
    EXPECT_TRUE(Same(gPCData[2], Hero("Given", kJoinerId), kPCRecordSize));
    EXPECT_STREQ(gPendingHeroes[0].name, "Given");
    EXPECT_EQ(gPendingHeroes[0].owner, kJoinerId);
    EXPECT_EQ(gPendingHeroes[0].banner, 0);
    EXPECT_EQ(gPendingCount, 1);
    EXPECT_EQ(gPendingFlags[0], 1);
    EXPECT_EQ(gPendingRows[0], 0);
}

// Dropping a player's heroes closes the gap in the party list and frees their rows.
TEST_F(PartyMessages, APlayersHeroesLeaveThePartyAndTheListCloses) {
    ThreePlayers(true);
    const int32_t owners[] = {kHostId, kJoinerId, kOtherId, kJoinerId};
    for (int32_t owner : owners) {
        const int row = Party_FindFreeSlot();
        gPCData[row].owner = owner;
        Party_AppendRow(row);
    }
    NetSend_ClearCaptured();
    // A forged parameter names another player: the transport's sender is the one removed.
    ProcMsg_Dispatch(kJoinerId, Z4sys_delpc, MsgBuilder(Z4sys_delpc, kOtherId).data());
    EXPECT_EQ(gPartyCount, 2);
    EXPECT_EQ(gPartyList[0], 0);
    EXPECT_EQ(gPartyList[1], 2);
    EXPECT_EQ(gPartyRosterSlot[1] + gPartyRosterSlot[3], 0);
    EXPECT_EQ(Party_FindFreeSlot(), 1);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    EXPECT_EQ(NetSend_Captured()[0].type, Z4sys_pall);
    EXPECT_EQ(nettest::LogLinesWith("RECEIVE ProcMsg_DELPC( 1 ) ID:0x2202"), 1);
    // Nothing of the player's left: nothing changes, nothing is sent.
    NetSend_ClearCaptured();
    Party_DropPlayerPCs(kJoinerId);
    EXPECT_TRUE(NetSend_Captured().empty());
}

// A full party refuses a ninth hero with a logged line instead of ending the game.
TEST_F(PartyMessages, ANinthHeroIsRefused) {
    Host();
    for (int row = 0; row < kPartySize; ++row) {
        gPCData[row].owner = kHostId;
        Party_AppendRow(row);
    }
    Bytes addpc = MsgBuilder(Z4sys_addpc, kJoinerId).i32(kPCRecordHeadSize).zeros(kPCRecordHeadSize).bytes();
    const PCRecord hero = Hero("Late", kJoinerId);
    std::memcpy(addpc.data() + 12, &hero, kPCRecordHeadSize);
    Deliver(kJoinerId, addpc);
    EXPECT_EQ(gPartyCount, kPartySize);
    EXPECT_EQ(nettest::LogLinesWith("ProcMsg_ADDPC:: MAX_PC EXCEEDED!"), 1);
    // Seven heroes listed but every row marked used: no row is free.
    gPartyCount = 7;
    EXPECT_EQ(Party_TakeFreeRow("ProcMsg_REQUESTPC"), -1);
    EXPECT_EQ(nettest::LogLinesWith("ProcMsg_REQUESTPC:: NO PARTY SLOTS AVAILABLE!"), 1);
    EXPECT_TRUE(NetSend_Captured().empty());
}

// ---- The network save roster ---------------------------------------------------------------

class SavedHeroes : public PartyMessages {
protected:
    void SetUp() override {
        PartyMessages::SetUp();
        // A savegame of two heroes, as the host's load screen finds it.
        const char* names[] = {"Ada", "Bran"};
        for (int row = 0; row < 2; ++row) {
            gPCData[row] = Hero(names[row], 1);
            Party_AppendRow(row);
        }
        ASSERT_NO_FATAL_FAILURE(WritePartySavegame("Save/net.svg"));
        ClearParty();

        ThreePlayers(true);
        gNetState.netSave = 1;
        gNetState.rosterCount = 2;
        std::strcpy(gNetSaveRoster.fileName, "net.svg");
        for (int i = 0; i < 2; ++i) {
            std::strcpy(gNetSaveRoster.name[i], names[i]);
            gNetSaveRoster.state[i] = NETROSTER_FREE;
            gNetSaveRoster.partyRow[i] = i;
            gNetSaveRoster.level[i] = 3 + i;
            gNetSaveRoster.race[i] = i;
        }
    }
    static void Pick(int32_t sender, int index) {
        Deliver(sender, MsgBuilder(Z4sys_reqpc, sender).i32(index).bytes());
    }
};

TEST_F(SavedHeroes, PickingATakenHeroChangesNothingAndASecondPickFreesTheFirst) {
    Pick(kJoinerId, 0);
    EXPECT_EQ(gNetSaveRoster.state[0], NETROSTER_TAKEN);
    EXPECT_EQ(gNetSaveRoster.taker[0], kJoinerId);
    ASSERT_EQ(gPartyCount, 1);
    const int row = gPartyList[0];
    EXPECT_STREQ(gPCData[row].name, "Ada");
    EXPECT_EQ(gPCData[row].owner, kJoinerId);
    // The roster to all, the hero in part to all and whole to its taker, then the list.
    const std::vector<NetSentMessage> sent = Captured();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].type, Z4sys_saveinfo);
    EXPECT_EQ(sent[1].type, Z4sys_ppc);
    EXPECT_EQ(sent[1].dest, 0);
    EXPECT_EQ(sent[1].bytes.size(), static_cast<size_t>(kMsgPpcPartialSize));
    EXPECT_EQ(sent[2].dest, kJoinerId);
    EXPECT_EQ(sent[2].bytes.size(), static_cast<size_t>(kMsgPpcFullSize));
    EXPECT_EQ(sent[3].type, Z4sys_pall);

    // Another player asks for the same hero: nothing changes and nothing is sent.
    NetSend_ClearCaptured();
    const NetSaveRoster roster = gNetSaveRoster;
    Pick(kOtherId, 0);
    EXPECT_TRUE(NetSend_Captured().empty());
    EXPECT_EQ(std::memcmp(&roster, &gNetSaveRoster, sizeof roster), 0);
    EXPECT_EQ(gPartyCount, 1);
    EXPECT_EQ(gPCData[row].owner, kJoinerId);

    // The joiner picks the second hero: the first goes back to the roster and leaves the party.
    Pick(kJoinerId, 1);
    EXPECT_EQ(gNetSaveRoster.state[0], NETROSTER_FREE);
    EXPECT_EQ(gNetSaveRoster.taker[0], 0);
    EXPECT_EQ(gNetSaveRoster.state[1], NETROSTER_TAKEN);
    EXPECT_EQ(gNetSaveRoster.taker[1], kJoinerId);
    ASSERT_EQ(gPartyCount, 1);
    EXPECT_STREQ(gPCData[gPartyList[0]].name, "Bran");
}

TEST_F(SavedHeroes, TheHostsOwnPickBecomesItsWorkingHeroAtOnce) {
    NetMsg_REQUESTPC(1);
    EXPECT_EQ(gNetSaveRoster.taker[1], kHostId);
    EXPECT_STREQ(gPendingHeroes[0].name, "Bran");
    EXPECT_EQ(gPendingHeroes[0].owner, kHostId);
    for (const NetSentMessage& m : NetSend_Captured()) EXPECT_NE(m.dest, kHostId);
    EXPECT_EQ(nettest::LogLinesWith("SEND NetMsg_REQUESTPC( 1 ) PINDEX: 0 ID:0x1101"), 1);
}

TEST_F(SavedHeroes, AnUnreadableSaveLeavesTheHeroFreeAndSaysSo) {
    std::strcpy(gNetSaveRoster.fileName, "gone.svg");
    Pick(kJoinerId, 0);
    EXPECT_EQ(gNetSaveRoster.state[0], NETROSTER_FREE);
    EXPECT_EQ(gPartyCount, 0);
    EXPECT_EQ(nettest::LogLinesWith("Load Error: PC[0]:Ada in File: gone.svg"), 1);
    EXPECT_EQ(nettest::LogLinesWith("Savegame gone.svg is corrupt - Exit Session and Retry..."), 1);
}

TEST_F(SavedHeroes, TheRosterTravelsWholeAndNamesTheSaveForTheLoad) {
    gNetSaveRoster.state[1] = NETROSTER_TAKEN;
    gNetSaveRoster.taker[1] = kOtherId;
    NetMsg_SAVEINFO(0);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const Bytes msg = NetSend_Captured()[0].bytes;
    ASSERT_EQ(msg.size(), static_cast<size_t>(kMsgSaveInfoSize));
    const NetSaveRoster sent = gNetSaveRoster;

    ThreePlayers(false);
    NetSaveRoster_Clear();
    gNetState.netSave = gNetState.rosterCount = 0;
    Deliver(kHostId, msg);
    EXPECT_EQ(std::memcmp(&sent, &gNetSaveRoster, sizeof sent), 0);
    EXPECT_EQ(gNetState.rosterCount, 2);
    EXPECT_EQ(gNetState.netSave, 1);
    EXPECT_STREQ(gSaveGameName, "Save/net.svg");
}

// A session started from a savegame named by its path, as the load screen's choice starts it:
// one free entry per stored hero, the path as the game's load name, the roster to everyone.
// A path outside the save folder or a file that is not a savegame starts nothing.
TEST_F(SavedHeroes, ASavegameNamedByItsPathStartsTheRoster) {
    for (const char* refused : {"net.svg", "Other/net.svg", "Save/../net.svg", "Save/gone.svg"}) {
        NetSaveRoster_Clear();
        gNetState.netSave = gNetState.rosterCount = 0;
        NetSend_ClearCaptured();
        EXPECT_EQ(NetSaveRoster_Start(refused), 0) << refused;
        EXPECT_EQ(gNetState.netSave, 0) << refused;
        EXPECT_EQ(gNetState.rosterCount, 0) << refused;
        EXPECT_TRUE(NetSend_Captured().empty()) << refused;
    }
    NetSaveRoster_Clear();
    ASSERT_EQ(NetSaveRoster_Start("Save/net.svg"), 1);
    EXPECT_EQ(gNetState.netSave, 1);
    ASSERT_EQ(gNetState.rosterCount, 2);
    EXPECT_STREQ(gNetSaveRoster.fileName, "net.svg");
    EXPECT_STREQ(gSaveGameName, "Save/net.svg");
    const char* names[] = {"Ada", "Bran"};
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(gNetSaveRoster.name[i], names[i]);
        EXPECT_EQ(gNetSaveRoster.state[i], NETROSTER_FREE);
        EXPECT_EQ(gNetSaveRoster.taker[i], 0);
        EXPECT_EQ(gNetSaveRoster.partyRow[i], i);
    }
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    EXPECT_EQ(NetSend_Captured()[0].type, Z4sys_saveinfo);
    EXPECT_EQ(NetSend_Captured()[0].dest, 0);
}

// A roster line is the name, the level and the race name, cut to the width it has.
TEST_F(SavedHeroes, ARosterLineNamesTheHeroAndFitsItsWidth) {
    ASSERT_NO_FATAL_FAILURE(vxtest::LoadDemoStringsAndItems());
    char line[96];
    NetSaveRoster_FormatLine(1, line, sizeof line, 0, 10000);
    const std::string full = std::string("Bran - L4 ") + SysString(1301) + " ";
    EXPECT_EQ(line, full);
    static GUIGlyph glyph{'A', 0, 0, 10, 8, 0};
    GUIFont font{};
    font.texWidth = font.texHeight = 16;
    font.glyphCount = 1;
    font.spaceWidth = 10;
    for (int32_t& m : font.map) m = 0;
    font.glyphs = &glyph;
    GUIFont* const saved = gGUIFonts[3];
    gGUIFonts[3] = &font;
    NetSaveRoster_FormatLine(1, line, sizeof line, 3, 55);
    const int fit = GUIText_CharsInWidth(3, full.c_str(), 55);
    gGUIFonts[3] = saved;
    ASSERT_LT(fit, static_cast<int>(full.size()));
    EXPECT_EQ(line, full.substr(0, static_cast<size_t>(fit)));
    NetSaveRoster_FormatLine(2, line, sizeof line, 0, 10000);
    EXPECT_STREQ(line, "") << "past the roster's count";
}

// ---- What a peer may not send -------------------------------------------------------------

// Messages only the host speaks, sent by another joiner (as the host relays them unread), and
// rosters and lists whose values lie outside their tables: each is refused and changes nothing.
TEST_F(PartyMessages, MessagesThatOnlyTheHostSpeaksAreRefusedFromAnyoneElse) {
    ThreePlayers(false);
    Bytes ppc = MsgBuilder(Z4sys_ppc, 2).i32(kPCRecordHeadSize).i32(0).i32(kOtherId).zeros(kPCRecordHeadSize).bytes();
    const PCRecord hero = Hero("Forged", kOtherId);
    std::memcpy(ppc.data() + kMsgPpcHeadSize, &hero, kPCRecordHeadSize);
    const Bytes pall = MsgBuilder(Z4sys_pall, 1).i32(2).zeros(28).i32(0).i32(0).i32(1).zeros(20).bytes();
    const Bytes addparty = MsgBuilder(Z4sys_addparty, kOtherId).zeros(kMsgAddPartySize - 8).bytes();
    const Bytes srqparty = MsgBuilder(Z4sys_srqparty, 0).zeros(kMsgSrqPartySize - 8).bytes();
    const Bytes delparty = MsgBuilder(Z4sys_delparty, kJoinerId).zeros(8).bytes();
    const Bytes saveinfo = MsgBuilder(Z4sys_saveinfo, 1).i32(1).zeros(kMsgSaveInfoSize - 12).bytes();
    const Bytes* forged[] = {&ppc, &pall, &addparty, &srqparty, &delparty, &saveinfo};
    gNetState.entryWait = 1;
    for (const Bytes* msg : forged) {
        ByteReader r(*msg);
        const int32_t type = r.i32();
        SCOPED_TRACE(type);
        const int before = NetMsg_RefusalCount();
        ProcMsg_Dispatch(kOtherId, type, msg->data());
        EXPECT_EQ(NetMsg_RefusalCount(), before + 1);
    }
    EXPECT_EQ(gPartyCount, 0);
    EXPECT_EQ(gPCData[2].owner, 0);
    EXPECT_EQ(gNetPlayerTable.partySynced[1], 0);
    EXPECT_EQ(gNetState.entryWait, 1);
    EXPECT_EQ(gNetState.netSave, 0);
    // From the host, the same party list is taken.
    ProcMsg_Dispatch(kHostId, Z4sys_pall, pall.data());
    EXPECT_EQ(gPartyCount, 1);
    EXPECT_EQ(gPartyList[0], 2);
}

TEST_F(PartyMessages, RostersAndListsOutsideTheirTablesAreRefused) {
    ThreePlayers(true);
    gNetState.rosterCount = 1;
    std::strcpy(gNetSaveRoster.fileName, "net.svg");
    std::strcpy(gNetSaveRoster.name[0], "Ada");
    gNetSaveRoster.state[0] = NETROSTER_FREE;
    NetMsg_SAVEINFO(0);
    const Bytes good = NetSend_Captured().at(0).bytes;
    auto with = [&](const std::function<void(Bytes&)>& change) {
        Bytes m = good;
        change(m);
        return m;
    };
    auto put = [](Bytes& m, size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) m[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    };
    auto name = [](Bytes& m, const char* text) {
        std::memset(m.data() + 12, 0, kNetSaveFileBytes);
        std::memcpy(m.data() + 12, text, std::strlen(text));
    };
    constexpr size_t kStates = 12 + kNetSaveFileBytes + kNetSaveRosterEntries * kNetSaveRosterNameBytes;
    constexpr size_t kRows = kStates + 2 * 4 * kNetSaveRosterEntries;
    constexpr size_t kRaces = kStates + 4 * 4 * kNetSaveRosterEntries;
    struct Case {
        const char* what;
        Bytes msg;
    };
    const Case cases[] = {
        {"a folder above the save folder", with([&](Bytes& m) { name(m, "../ROSTER.DAT"); })},
        {"a folder inside it", with([&](Bytes& m) { name(m, "sub/net.svg"); })},
        {"a backslash", with([&](Bytes& m) { name(m, "..\\x.svg"); })},
        {"the folder itself", with([&](Bytes& m) { name(m, ".."); })},
        {"a name without its end", with([&](Bytes& m) { std::memset(m.data() + 12, 'a', kNetSaveFileBytes); })},
        {"nine entries", with([&](Bytes& m) { put(m, 4, 9); })},
        {"a flag of 2", with([&](Bytes& m) { put(m, 8, 2); })},
        {"an entry neither free nor taken", with([&](Bytes& m) { put(m, kStates, 3); })},
        {"a saved row past the party", with([&](Bytes& m) { put(m, kRows, 8); })},
        {"a race past the races", with([&](Bytes& m) { put(m, kRaces, 8); })},
    };
    ThreePlayers(false);
    NetSaveRoster_Clear();
    gNetState.rosterCount = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = NetMsg_RefusalCount();
        ProcMsg_Dispatch(kHostId, Z4sys_saveinfo, c.msg.data());
        EXPECT_EQ(NetMsg_RefusalCount(), before + 1);
        EXPECT_EQ(gNetState.rosterCount, 0);
        EXPECT_EQ(gNetSaveRoster.fileName[0], 0);
    }
    ProcMsg_Dispatch(kHostId, Z4sys_saveinfo, good.data());
    EXPECT_EQ(gNetState.rosterCount, 1);

    // Party lists and hero rows past the party.
    Bytes lists[] = {
        MsgBuilder(Z4sys_pall, 9).zeros(64).bytes(),
        MsgBuilder(Z4sys_pall, 1).i32(8).zeros(60).bytes(),
        MsgBuilder(Z4sys_pall, 0).zeros(32).i32(2).zeros(28).bytes(),
        MsgBuilder(Z4sys_ppc, 8).i32(kPCRecordHeadSize).i32(0).i32(kJoinerId).zeros(kPCRecordHeadSize).bytes(),
        MsgBuilder(Z4sys_ppc, 1).i32(kPCRecordHeadSize).i32(0).i32(kJoinerId).zeros(kPCRecordHeadSize).bytes(),
    };
    lists[4][kMsgPpcHeadSize + 42] = 9;  // the hero's race, past the races
    for (const Bytes& m : lists) {
        const int before = NetMsg_RefusalCount();
        ByteReader r(m);
        ProcMsg_Dispatch(kHostId, r.i32(), m.data());
        EXPECT_EQ(NetMsg_RefusalCount(), before + 1);
    }
    EXPECT_EQ(gPartyCount, 0);
    EXPECT_EQ(gPCData[1].owner, 0) << "a record that fails its checks is not taken";
}

// Requests name the sender's own heroes: whoever the parameter names, the transport's sender
// is the one served, and an id that is not in the session is not served at all.
TEST_F(PartyMessages, RequestsServeTheirSenderAlone) {
    ThreePlayers(true);
    Bytes addpc = MsgBuilder(Z4sys_addpc, kOtherId).i32(kPCRecordHeadSize).zeros(kPCRecordHeadSize).bytes();
    const PCRecord hero = Hero("Mine", kOtherId);
    std::memcpy(addpc.data() + 12, &hero, kPCRecordHeadSize);
    ProcMsg_Dispatch(kJoinerId, Z4sys_addpc, addpc.data());
    ASSERT_EQ(gPartyCount, 1);
    EXPECT_EQ(gPCData[0].owner, kJoinerId);
    const int before = NetMsg_RefusalCount();
    ProcMsg_Dispatch(0x7777, Z4sys_addpc, addpc.data());
    ProcMsg_Dispatch(0x7777, Z4sys_delpc, MsgBuilder(Z4sys_delpc, kJoinerId).data());
    ProcMsg_Dispatch(0x7777, Z4sys_pentry, MsgBuilder(Z4sys_pentry, kJoinerId).data());
    ProcMsg_Dispatch(0x7777, Z4sys_pexit, MsgBuilder(Z4sys_pexit, kJoinerId).data());
    EXPECT_EQ(NetMsg_RefusalCount(), before + 4);
    EXPECT_EQ(gPartyCount, 1);
    // A joiner's copy of a request is not the host's business.
    ThreePlayers(false);
    ProcMsg_Dispatch(kOtherId, Z4sys_delpc, MsgBuilder(Z4sys_delpc, kOtherId).data());
    EXPECT_EQ(gPartyCount, 1);
}

// In single player every request of the party is handled at once: nothing is sent and no
// hero is left busy.
TEST_F(PartyMessages, EveryRequestInSinglePlayerLeavesNoHeroBusy) {
    SinglePlayer();
    for (int32_t& busy : gPCBusy) busy = 0;
    gPendingHeroes[0] = Hero("Solo", gNetState.localPlayerId);
    const std::function<void()> requests[] = {
        [] { NetMsg_ADDPC(gPendingHeroes[0]); },
        [] { NetMsg_REQUESTPC(0); },
        [] { NetMsg_DELPC(); },
        [] { NetMsg_PENTRY(); },
        [] { NetMsg_PCEXIT(); },
    };
    for (const auto& request : requests) {
        request();
        for (int row = 0; row < kPartySize; ++row) EXPECT_EQ(gPCBusy[row], 0) << row;
    }
    EXPECT_TRUE(NetSend_Captured().empty());
    EXPECT_EQ(gPartyCount, 0) << "the hero joined, then left with its player";
    EXPECT_EQ(gNetState.entryWait, 0);
}

}  // namespace
