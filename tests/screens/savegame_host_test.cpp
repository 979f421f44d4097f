// The host's side of a network save: reading one stored hero for a player who picks it, the
// host's load with the session's party, placing each player's heroes when it enters, and the
// gathering of the players' whole heroes before the host saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "characters/pc_stats.h"
#include "characters/spell_table.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_save_roster.h"
#include "net/net_state.h"
#include "net/pc_full_messages.h"
#include "net/torch_light_messages.h"
#include "platform/sys/files.h"
#include "platform/sys/sys.h"
#include "render/string_files.h"
#include "screens/save_load.h"
#include "screens/save_load_local.h"
#include "screens/savegame_file.h"
#include "screens/world_state_file.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/game_loop.h"
#include "shell/level_services.h"
#include "shell/spoke.h"
#include "shell/spoke_tables.h"
#include "shell/status_lines.h"
#include "tests/net/net_roles.h"
#include "tests/render/card_fixture.h"
#include "tests/screens/savegame_fixture.h"
#include "tests/support/game_run.h"
#include "tests/support/input_feed.h"
#include "tests/support/new_game.h"

namespace {

using nettest::kHostId;
using nettest::kJoinerId;

constexpr int kHostRow = 0, kJoinerRow = 1;

std::vector<std::string> gNotices;
void RecordNotice(const char* text) { gNotices.push_back(text); }

// The joiner leaves the session while the host waits for its hero; false: the world goes on.
bool JoinerLeaves() {
    gNetPlayerTable.playerId[1] = 0;
    return false;
}

// The joiner sends its whole hero while the host waits for it; false: the world goes on.
bool JoinerAnswers(int) {
    std::vector<uint8_t> record;
    PCRecord_ToBytes(gPCData[kJoinerRow], &record);
    ByteWriter w;
    for (int32_t v : std::initializer_list<int32_t>{Z4sys_pcfullack, kJoinerRow, kPCRecordSize, kJoinerId, kJoinerId}) w.i32(v);
    w.bytes(record.data(), record.size());
    NetMsg_Receive(kJoinerId, Z4sys_pcfullack, w.data().data(), static_cast<int32_t>(w.size()));
    return false;
}

std::vector<uint8_t> RecordBytes(const PCRecord& pc) {
    std::vector<uint8_t> bytes;
    PCRecord_ToBytes(pc, &bytes);
    return bytes;
}


// The item and spell tables and two heroes in the world, without a spoke: enough to write a
// savegame with two PC blocks and to read it back.
class HostSaveFile : public ::testing::Test {
protected:
    void SetUp() override {
        vxtest::HeroTables();
        DebugLog_Clear();
        NetMsg_GateResetLog();
        gNotices.clear();
        gSaveNotice = RecordNotice;
        plat::CreateFolder("Save");
        gSpokeNumber = 4;
        gPCData[kHostRow] = vxtest::ReadyHero();
        gPCData[kJoinerRow] = vxtest::ReadyHero(2);
        gPartyCount = 2;
        gPartyList[0] = kHostRow;
        gPartyList[1] = kJoinerRow;
        for (int row : {kHostRow, kJoinerRow}) {
            Monster[row].inUse = 1;
            Monster[row].mountIndex = -1;
            Monster[row].riddenMount = -1;
            Monster[row].position[0] = 1000.0f + 500.0f * row;
        }
    }
    void TearDown() override {
        NetSend_StopCapture();
        for (int row : {kHostRow, kJoinerRow}) Monster[row].inUse = 0;
        gQuitGame = 0;
    }
};

// A whole stay in the building with two heroes, the second of them a joiner's.
class HostLoad : public vxtest::BuildingStayTest {
protected:
    void SetUp() override {
        gNotices.clear();
        gSaveNotice = RecordNotice;
        vxtest::BuildingStayTest::SetUp();
        gPCData[kJoinerRow] = vxtest::ReadyHero(2);
        gPartyList[1] = kJoinerRow;
        gPartyCount = 2;
        InitPCMonsterSlot(kJoinerRow);
        Party_PlaceMember(kJoinerRow, 1);
        WorldDat_Write();
    }
    void TearDown() override {
        LeaveWorld();
        nettest::ResetRoles();
        NetSend_StopCapture();
        gNetState.localPlayerId = 1;
        gNetPlayerTable.playerId[0] = 1;
        gNetState.rosterCount = 0;
    }
    // The stay is left as in single player; the session stays as it was.
    void LeaveWorld() {
        const NetState keep = gNetState;
        gNetState.running = 0;
        vxtest::BuildingStayTest::LeaveWorld();
        gNetState = keep;
    }
    // The session the save is loaded into: the host and one joiner, each holding the stored
    // hero it picked (its party row, its owner), and the roster saying who took which.
    static void Session(int32_t joinerTook) {
        nettest::Host();
        gNetPlayerTable.location[0] = gNetPlayerTable.location[1] = PLOC_TOWN;
        gPartyCount = 2;
        gPartyList[0] = kHostRow;
        gPartyList[1] = kJoinerRow;
        gPCData[kHostRow].owner = kHostId;
        gPCData[kJoinerRow].owner = kJoinerId;
        gNetState.rosterCount = 2;
        gNetSaveRoster = NetSaveRoster{};
        gNetSaveRoster.state[0] = gNetSaveRoster.state[1] = NETROSTER_TAKEN;
        gNetSaveRoster.partyRow[0] = kHostRow;
        gNetSaveRoster.taker[0] = kHostId;
        gNetSaveRoster.partyRow[1] = kJoinerRow;
        gNetSaveRoster.taker[1] = joinerTook;
        if (!joinerTook) gNetSaveRoster.state[1] = NETROSTER_FREE;
        gGameState = GS_PLAY;
    }
};

}  // namespace

// A stored hero comes back whole for its stored party row; a row without a hero, a row outside
// the party, a missing file or a file of another version give -1 without a message and leave
// the record alone.
TEST_F(HostSaveFile, ASavedHeroIsReadBackByItsStoredRow) {
    gPCData[kJoinerRow].npcMemory[3][1] = 42;
    gPCData[kJoinerRow].gold = 777;
    ASSERT_EQ(SaveGame_Write("Save/heroes.svg", "Dojo", "Noon"), 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::ReadWholeFile("Save/heroes.svg", &bytes));
    std::vector<uint8_t> old = bytes;
    old[0] = 130;  // version 130
    std::ofstream("Save/old.svg", std::ios::binary).write(reinterpret_cast<const char*>(old.data()),
                                                          static_cast<std::streamsize>(old.size()));

    struct Case {
        const char* what;
        const char* file;
        int row;
        int result;
    } cases[] = {
        {"the host's hero", "Save/heroes.svg", kHostRow, 0},
        {"the joiner's hero", "Save/heroes.svg", kJoinerRow, 0},
        {"a row without a hero", "Save/heroes.svg", 2, -1},
        {"a row outside the party", "Save/heroes.svg", 8, -1},
        {"a negative row", "Save/heroes.svg", -1, -1},
        {"a missing file", "Save/none.svg", kHostRow, -1},
        {"another version", "Save/old.svg", kHostRow, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto out = std::make_unique<PCRecord>();
        out->gold = -5;
        EXPECT_EQ(SaveGame_ReadPC(c.file, c.row, out.get()), c.result);
        if (c.result == 0)
            EXPECT_EQ(RecordBytes(*out), RecordBytes(gPCData[c.row]));
        else
            EXPECT_EQ(out->gold, -5);
    }
    EXPECT_TRUE(gNotices.empty());
}

// The host asks each owner for its whole hero and waits, frame by frame, until every hero in
// the world has come in; an owner's answer it refuses, a hero or owner that leaves first, a
// frame that says stop, a closed window or the end of the session end the wait unfinished.
TEST_F(HostSaveFile, TheHostWaitsForEachWholeHeroOrItsOwnersLeaving) {
    struct Case {
        const char* what;
        bool (*frame)(int row);
        bool complete;
        int frames;
    } cases[] = {
        {"the joiner answers", JoinerAnswers, true, 1},
        {"the host refuses the joiner's answer",
         [](int) {
             ByteWriter w;  // a record that names no owner
             for (int32_t v : std::initializer_list<int32_t>{Z4sys_pcfullack, kJoinerRow, kPCRecordSize, kJoinerId, kJoinerId}) w.i32(v);
             w.zeros(kPCRecordSize);
             NetMsg_Receive(kJoinerId, Z4sys_pcfullack, w.data().data(), static_cast<int32_t>(w.size()));
             return false;
         },
         false, 1},
        {"the joiner leaves the session", [](int) { return JoinerLeaves(); }, false, 1},
        {"the joiner's hero leaves the world",
         [](int) {
             Monster[kJoinerRow].inUse = 0;
             return false;
         },
         false, 1},
        {"the window closes",
         [](int) {
             gQuitGame = 1;
             return false;
         },
         false, 1},
        {"the session ends",
         [](int) {
             gNetState.sessionEnded = 1;
             return false;
         },
         false, 1},
        {"the world says stop", [](int) { return true; }, false, 1},
        {"someone else answers for the joiner",
         [](int) {
             static int calls = 0;
             ByteWriter w;
             for (int32_t v : std::initializer_list<int32_t>{Z4sys_pcfullack, kJoinerRow, kPCRecordSize, kHostId, kHostId}) w.i32(v);
             w.zeros(kPCRecordSize);
             NetMsg_Receive(0x3303, Z4sys_pcfullack, w.data().data(), static_cast<int32_t>(w.size()));
             if (++calls % 3 == 0) JoinerLeaves();  // ends the wait after three frames
             return false;
         },
         false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nettest::Host();
        gNetPlayerTable.playerId[2] = 0x3303;
        gGameState = GS_PLAY;
        gQuitGame = 0;
        gPCData[kHostRow].owner = kHostId;
        gPCData[kJoinerRow].owner = kJoinerId;
        for (int32_t& f : gPCFullReceived) f = 1;
        static int frames;
        static bool (*inner)(int);
        frames = 0;
        inner = c.frame;
        Monster[kJoinerRow].inUse = 1;
        const bool complete = SaveGame_GatherFullPCs(kHostRow, [](int row) {
            ++frames;
            return inner(row);
        });
        EXPECT_EQ(complete, c.complete);
        EXPECT_EQ(frames, c.frames);
        ASSERT_EQ(NetSend_Captured().size(), 1u) << "the joiner is asked once";
        EXPECT_EQ(NetSend_Captured()[0].dest, kJoinerId);
        EXPECT_EQ(NetSend_Captured()[0].type, Z4sys_pcfull);
        EXPECT_EQ(gPCFullReceived[kHostRow], 1);
    }
    // A joiner neither gathers nor saves.
    nettest::Joiner();
    EXPECT_FALSE(SaveGame_GatherFullPCs(kJoinerRow, [](int) {
        ADD_FAILURE() << "a joiner waits for nothing";
        return true;
    }));
    EXPECT_TRUE(NetSend_Captured().empty());
}

// The gather's frames are the other machines' to decide: a replayed event that falls due while
// the host waits for a joiner's hero is not played into them, but on the first pass after the
// gather, at the frame it was written for. The joiner answers only after the event's frame has
// passed on the pump's count, whatever time the frames take.
TEST_F(HostSaveFile, TheGatherHoldsTheReplayedInputUntilItEnds) {
    static std::vector<uint32_t> dumps;  // the passes that played the replay's dump
    plat::Replay_AddSink([](const plat::ReplayEvent& e) {
        if (e.kind == plat::ReplayKind::Dump) dumps.push_back(plat::Pump_PassCount());
    });
    nettest::Host();
    gGameState = GS_PLAY;
    gPCData[kHostRow].owner = kHostId;
    gPCData[kJoinerRow].owner = kJoinerId;
    ASSERT_NO_FATAL_FAILURE(vxtest::ReplayFromNow({{0, "dump before.txt"}, {2, "dump due.txt"}}));
    plat::Pump_BeginPass();  // frame 0
    ASSERT_EQ(dumps.size(), 1u);
    static int frames;
    frames = 0;
    EXPECT_TRUE(SaveGame_GatherFullPCs(kHostRow, [](int row) {
        plat::Pump_BeginPass();
        if (++frames == 5) JoinerAnswers(row);
        return false;
    }));
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(dumps.size(), 1u) << "the event was played into the gather's frames";
    plat::Pump_BeginPass();  // frame 1
    EXPECT_EQ(dumps.size(), 1u);
    const uint32_t due = plat::Pump_PassCount();
    plat::Pump_BeginPass();  // frame 2
    EXPECT_EQ(dumps, (std::vector<uint32_t>{dumps[0], due}));
}

// A host save whose joiner leaves before its whole hero came writes nothing: the player is
// told the game was not saved, the log says why, and the save before it stays as it was.
TEST_F(HostSaveFile, ASaveWhoseJoinerLeavesDuringTheGatherWritesNothing) {
    nettest::Host();
    gGameState = GS_PLAY;
    gPCData[kHostRow].owner = kHostId;
    gPCData[kJoinerRow].owner = kJoinerId;
    ASSERT_EQ(SaveGame_Write("Save/1-before.svg", "Dojo", "Noon"), 0);
    std::vector<uint8_t> before;
    ASSERT_TRUE(plat::ReadWholeFile("Save/1-before.svg", &before));
    const auto saves = [] {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator("Save")) files.insert(entry.path().filename());
        return files;
    };
    const std::set<std::string> were = saves();
    gStatusBottom.count = 0;
    SaveGame_SetGatherFrame([](int) { return JoinerLeaves(); });
    SaveGame_Save(kHostRow);
    SaveGame_SetGatherFrame(nullptr);
    EXPECT_EQ(saves(), were);
    std::vector<uint8_t> after;
    ASSERT_TRUE(plat::ReadWholeFile("Save/1-before.svg", &after));
    EXPECT_EQ(after, before);
    ASSERT_EQ(gStatusBottom.count, 1);
    EXPECT_STREQ(gStatusBottom.lines[0].text, SysString(3043));
    const std::vector<std::string> log = vxtest::ReadLines("debug.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), "SAVE: THE PLAYERS' HEROES WERE NOT ALL GATHERED, NOTHING WRITTEN"),
              1);
}

// The host's exit saves before it leaves. A save written, or one the game's end cut short
// (the window closing, the session or the stay ending during the gather), lets the exit go on
// as chosen; only a save that failed while the world goes on keeps the host in it, and only
// that one is logged as the game going on.
TEST_F(HostSaveFile, AnExitWhoseSaveFailsStaysOnlyWhileTheGameGoesOn) {
    struct Case {
        const char* what;
        bool (*frame)(int row);
        bool written, leave;
    } cases[] = {
        {"the joiner's hero comes", JoinerAnswers, true, true},
        {"the joiner leaves the session", [](int) { return JoinerLeaves(); }, false, false},
        {"the window closes",
         [](int) {
             gQuitGame = 1;
             return false;
         },
         false, true},
        {"the session ends",
         [](int) {
             gNetState.sessionEnded = 1;
             return false;
         },
         false, true},
        {"the session is gone",
         [](int) {
             gNetState.running = 0;
             return false;
         },
         false, true},
        {"the stay ends",
         [](int) {
             gGameState = GS_HOSTQUIT;
             return true;
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nettest::Host();
        gGameState = GS_PLAY;
        gQuitGame = 0;
        gPCData[kHostRow].owner = kHostId;
        gPCData[kJoinerRow].owner = kJoinerId;
        Monster[kJoinerRow].inUse = 1;
        DebugLog_Clear();
        SaveGame_SetGatherFrame(c.frame);
        EXPECT_EQ(saveload::ExitSave(kHostRow), c.leave);
        SaveGame_SetGatherFrame(nullptr);
        EXPECT_EQ(vxtest::LogLinesWith(".svg WRITTEN"), c.written ? 1 : 0);
        EXPECT_EQ(vxtest::LogLinesWith("SAVE SCREEN: THE EXIT'S SAVE FAILED, THE GAME GOES ON"), c.leave ? 0 : 1);
        EXPECT_EQ(vxtest::LogLinesWith("SAVE SCREEN: THE EXIT'S SAVE WAS CUT SHORT, THE GAME ENDS"),
                  c.leave && !c.written ? 1 : 0);
    }
}

// The host's load gives back the stored world as the single-player load does, keeps the
// session's party, puts the host's hero where it was saved at once and the joiner's when the
// joiner enters the world.
TEST_F(HostLoad, TheHostsLoadRestoresTheWorldAndEachHeroWhereItStood) {
    gSwitchState[4][3] = 1;
    gNPCScriptBits[5] = 0xABCD0001u;
    gNPCTimers[2] = 1234;
    WorldTime_SetSeconds(123456);
    gPartyWords[1] = 5;
    for (int row : {kHostRow, kJoinerRow}) {
        Monster[row].position[0] += 300.0f * (row + 1);
        SyncMonsterObject(row);
    }
    gPCData[kJoinerRow].gold = 4321;
    // The joiner's hero carries a lit torch, the host's none.
    const int32_t lit[kTorchLightWords] = {1, 2500, -3, 40};
    std::copy(lit, lit + kTorchLightWords, gPCTorchLight[kJoinerRow]);
    std::fill(gPCTorchLight[kHostRow], gPCTorchLight[kHostRow] + kTorchLightWords, 0);
    auto before = std::make_unique<SaveWorldState>();
    SaveWorld_Capture(before.get());
    auto hostBlock = std::make_unique<SavePCBlock>();
    auto joinerBlock = std::make_unique<SavePCBlock>();
    SavePC_Capture(kHostRow, hostBlock.get());
    SavePC_Capture(kJoinerRow, joinerBlock.get());
    ASSERT_EQ(SaveGame_Write("Save/host.svg", "Dojo", "Noon"), 0);

    LeaveWorld();
    gSwitchState[4][3] = 0;
    gNPCScriptBits[5] = 0;
    gNPCTimers[2] = 0;
    WorldTime_SetSeconds(5);
    gPartyWords[1] = 0;
    std::fill(gPCTorchLight[kJoinerRow], gPCTorchLight[kJoinerRow] + kTorchLightWords, 0);
    std::fill(gPCTorchLight[kHostRow], gPCTorchLight[kHostRow] + kTorchLightWords, 7);
    gSpokeNumber = 0;
    // The players picked their heroes from the save (what reading the picked hero leaves).
    ASSERT_EQ(SaveGame_ReadPC("Save/host.svg", kHostRow, &gPCData[kHostRow]), 0);
    ASSERT_EQ(SaveGame_ReadPC("Save/host.svg", kJoinerRow, &gPCData[kJoinerRow]), 0);
    Session(kJoinerId);

    ASSERT_EQ(SaveGame_LoadHost("Save/host.svg"), 0) << vxtest::ReadLines("debug.log").back();
    EXPECT_TRUE(gNotices.empty());
    EXPECT_EQ(gSpokeNumber, 4);
    EXPECT_TRUE(gInLevel);
    EXPECT_EQ(gControlPC, kHostRow);
    EXPECT_EQ(gPartyCount, 2) << "the session's party stays";
    EXPECT_EQ(gPCData[kJoinerRow].owner, kJoinerId);
    auto after = std::make_unique<SaveWorldState>();
    SaveWorld_Capture(after.get());
    // The party's own tables are the session's; everything else of the world is the saved one.
    after->partyCount = before->partyCount;
    std::memcpy(after->partyList, before->partyList, sizeof after->partyList);
    std::memcpy(after->partySlotUsed, before->partySlotUsed, sizeof after->partySlotUsed);
    std::memcpy(after->usedObject, before->usedObject, sizeof after->usedObject);
    std::memcpy(after->playerControlPC, before->playerControlPC, sizeof after->playerControlPC);
    std::memcpy(after->handMode, before->handMode, sizeof after->handMode);
    std::memcpy(after->readyData, before->readyData, sizeof after->readyData);
    std::memcpy(after->handValue, before->handValue, sizeof after->handValue);
    std::memcpy(after->playerLead, before->playerLead, sizeof after->playerLead);
    std::memcpy(after->trap, before->trap, sizeof after->trap);
    EXPECT_EQ(vxtest::WorldBytes(*after), vxtest::WorldBytes(*before));
    EXPECT_EQ(gSwitchState[4][3], 1);
    EXPECT_EQ(gNPCTimers[2], 1234);
    EXPECT_EQ(std::vector<int32_t>(gPCTorchLight[kJoinerRow], gPCTorchLight[kJoinerRow] + kTorchLightWords),
              std::vector<int32_t>(lit, lit + kTorchLightWords))
        << "each taken hero's torch as it was saved";
    EXPECT_EQ(gPCTorchLight[kHostRow][0], 0);

    // The host's hero stands where it was saved; the joiner's waits for its player.
    EXPECT_TRUE(Monster[kHostRow].inUse);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Monster[kHostRow].position[i], hostBlock->position[i]);
    EXPECT_FALSE(Monster[kJoinerRow].inUse);
    EXPECT_TRUE(gSavedPCStates[kJoinerRow].restored);
    EXPECT_EQ(gSavedPositionCount, 2);

    SaveGame_PlacePlayerPCs(kJoinerId);
    ASSERT_TRUE(Monster[kJoinerRow].inUse);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Monster[kJoinerRow].position[i], joinerBlock->position[i]);
    EXPECT_EQ(gPCData[kJoinerRow].gold, 4321);
    EXPECT_EQ(Monster[kJoinerRow].mountIndex, -1);
    EXPECT_EQ(Monster[kJoinerRow].targetRow, -1);
}

// A stored hero nobody took hands its quest items to the host's hero; a player's hero without
// stored state is placed near where the stored heroes stood; a missing or damaged save is
// refused without a message.
TEST_F(HostLoad, AnUntakenHeroGivesItsQuestsAwayAndAFreshHeroStandsNearTheOthers) {
    int questItem = 0;
    for (int id = 1; id <= gNumItems && !questItem; ++id)
        if (Item_IdInTable(id) && (Item_Def(id).flags & ITEM_QUEST)) questItem = id;
    ASSERT_NE(questItem, 0);
    gPCData[kJoinerRow].inventory[30].itemId = static_cast<int16_t>(questItem);
    gPCData[kJoinerRow].inventory[30].count = 1;
    ASSERT_EQ(SaveGame_Write("Save/quest.svg", "Dojo", "Noon"), 0);
    LeaveWorld();
    ASSERT_EQ(SaveGame_ReadPC("Save/quest.svg", kHostRow, &gPCData[kHostRow]), 0);
    gPCData[kJoinerRow] = vxtest::ReadyHero(3);  // a hero of its own, not the stored one
    Session(0);

    EXPECT_EQ(SaveGame_LoadHost("Save/none.svg"), -1);
    EXPECT_FALSE(gInLevel);
    ASSERT_EQ(SaveGame_LoadHost("Save/quest.svg"), 0);
    int carried = 0;
    for (const ItemInstance& item : gPCData[kHostRow].inventory) carried += item.itemId == questItem;
    EXPECT_GE(carried, 1) << "the untaken hero's quest item is the host's hero's now";
    EXPECT_FALSE(gSavedPCStates[kJoinerRow].restored);

    SaveGame_PlacePlayerPCs(kJoinerId);
    ASSERT_TRUE(Monster[kJoinerRow].inUse);
    float nearest = 1e30f;
    for (int i = 0; i < gSavedPositionCount; ++i) {
        const float dx = Monster[kJoinerRow].position[0] - gSavedPositions[i][0];
        const float dz = Monster[kJoinerRow].position[2] - gSavedPositions[i][2];
        nearest = std::min(nearest, std::sqrt(dx * dx + dz * dz));
    }
    EXPECT_LE(nearest, 6144.0f + 1.0f);
    EXPECT_TRUE(gNotices.empty());
}
