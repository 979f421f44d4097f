#include "shell/world_dump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "net/qo_peer.h"
#include "objects/gobj.h"
#include "objects/object_motion.h"
#include "platform/sys/sys.h"
#include "script/active_npcs.h"
#include "shell/debug_log.h"
#include "shell/message_log.h"
#include "shell/spoke.h"
#include "tests/net/loopback_session.h"
#include "tests/support/game_run.h"
#include "tests/support/input_feed.h"
#include "tests/support/test_ports.h"
#include "tests/support/wait_until.h"
#include "world/terrain_map.h"

using vxtest::LogLinesWith;

namespace {

// Counts the replay's "dump freezing.txt" events, each played just before a freeze begins.
std::atomic<int> gFreezes{0};

// Plays "wait freeze:<ms>" in the next pass of the pump, with `during` run on a thread of its
// own from the moment the freeze begins; returns once both are over.
void Freeze(int ms, const std::function<void()>& during) {
    static const bool installed = [] {
        WorldDump_Install();
        plat::Replay_AddSink([](const plat::ReplayEvent& e) {
            if (e.kind == plat::ReplayKind::Dump && e.text == "freezing.txt") ++gFreezes;
        });
        return true;
    }();
    (void)installed;
    ASSERT_NO_FATAL_FAILURE(
        vxtest::ReplayFromNow({{0, "dump freezing.txt"}, {0, "wait freeze:" + std::to_string(ms) + " 1 1"}}));
    const int freezes = gFreezes;
    std::thread other([&] {
        WaitUntil([&] { return gFreezes > freezes; });
        during();
    });
    plat::Pump_BeginPass();
    other.join();
}

// Whether the replay's "wait <wait> 1000000" is met within a few passes of the pump: the dump
// played the pass after it is written then.
bool WaitMet(const std::string& wait) {
    WorldDump_Install();
    std::remove("met.txt");
    vxtest::ReplayFromNow({{0, "wait " + wait + " 1000000"}, {1, "dump met.txt"}});
    for (int pass = 0; pass < 4; ++pass) plat::Pump_BeginPass();
    vxtest::ReplayFromNow({});
    return std::ifstream("met.txt").good();
}

// Closes the session this machine hosts, on every way out of a test.
struct HostedSession {
    HostedSession() = default;
    HostedSession(const HostedSession&) = delete;
    HostedSession& operator=(const HostedSession&) = delete;
    ~HostedSession() { qoPeer_Close(); }
};

}  // namespace

// One record of each table, written in index order with positions rounded to whole units;
// each hero's carried items after the heroes.
TEST(WorldDump, WritesEveryTableOneRecordALine) {
    gSpokeNumber = 4;
    gTerrWindowX = 6;
    gTerrWindowZ = 10;
    gTerrObjCount = 2;
    gFirstTerrObject = 3;
    GOBJ* item = GOBJ_New();
    item->tag = OBJTAG_ITEM | 7;
    item->base[0] = 100.4f;
    item->base[1] = -2.6f;
    item->base[2] = 7000.5f;
    gTerrObj[7] = item;
    gTerrObjRecNo[7] = 31;
    MonsterData& warden = Monster[9];
    warden.inUse = 1;
    warden.monsterNumber = 5;
    warden.position[0] = 10;
    warden.position[2] = -3500;
    warden.hitPoints = 0;
    warden.lifeState = LIFE_DEAD;
    warden.targetRow = -1;
    Monster[12].inUse = 1;
    Monster[12].monsterNumber = 21;
    Monster[12].npcNumber = 2;
    Monster[12].hitPoints = 30;
    Monster[12].targetRow = 0;
    gActiveNPCs[0] = 12;
    gActiveNPCCount = 1;
    gPartyCount = 2;
    gPartyList[0] = 0;
    gPartyList[1] = 1;
    gPCData[0].owner = 77;
    std::strcpy(gPCData[0].name, "Hela");
    Monster[0].inUse = 1;
    Monster[0].position[0] = 1.5f;
    Monster[0].mana = 47;
    Monster[0].hitPoints = 12;
    Monster[0].maxHitPoints = 30;
    gPCData[1].owner = 78;
    std::strcpy(gPCData[1].name, "Ann");
    for (int row : {0, 1}) std::memset(gPCData[row].inventory, 0, sizeof gPCData[row].inventory);
    gPCData[1].inventory[5].itemId = 29;
    gPCData[1].inventory[131].itemId = 301;
    gNetPlayerTable.playerId[0] = 77;
    gNetPlayerTable.location[0] = PLOC_WORLD;
    ChatLog_Clear();
    ChatLog_Add("Ann: hello");
    ChatLog_Add("Hela: well met");

    const std::string want =
        "spoke 4\n"
        "terrain window 6 10\n"
        "objects 2 first 3\n"
        "object 7 rec 31 tag 0x40000007 at 100 -3 7001\n"
        "monster 9 kind 5 at 10 0 -3500 hp 0 life 3 dead target -1\n"
        "monster 12 kind 21 at 0 0 0 hp 30 life 0 alive target 0\n"
        "npc 0 row 12 number 2\n"
        "party 2 list 0 1\n"
        "pc 0 owner 77 name Hela at 2 0 0 mana 47 hp 12 max 30 life 0 alive\n"
        "pc 1 owner 78 name Ann\n"
        "pcitem 1 slot 5 item 29\n"
        "pcitem 1 slot 131 item 301\n"
        "player 0 id 77 location 1\n"
        "chat Ann: hello\n"
        "chat Hela: well met\n";
    EXPECT_EQ(WorldDump_Text(), want);
    ASSERT_TRUE(WorldDump_Write("world.txt"));
    std::string read;
    for (const std::string& line : vxtest::ReadLines("world.txt")) read += line + "\n";
    EXPECT_EQ(read, want);
    EXPECT_FALSE(WorldDump_Write("no/such/folder/world.txt"));
}

// A frozen machine holds still while a player enters its session and thaws when one leaves it:
// the departure alone ends the freeze before its limit.
TEST(WorldDump, AFreezeEndsOnADepartureAlone) {
    // Reached only when the player's departure does not come (a fault or a failed join).
    constexpr int kLimitMs = 30000;
    DebugLog_Clear();
    const uint16_t port = TestPort(0);
    const HostedSession hosted;
    ASSERT_EQ(qoPeer_InitHostingPeer(), 0);  // as the front end does before hosting
    ASSERT_EQ(qoPeer_HostSession("Frozen", "Host", "qerb", port, false), 0);
    const CQDPPeer* host = qoPeer_GetTransport();
    QDPGuid instance;
    std::unique_ptr<CQDPPeer> joiner = nettest::FindLoopbackSession(port, &instance);
    ASSERT_FALSE(instance.IsZero());

    // No one leaves: the freeze holds to its limit.
    ASSERT_NO_FATAL_FAILURE(Freeze(1, [] {}));
    EXPECT_EQ(LogLinesWith("REPLAY: FREEZE ENDED AT ITS LIMIT OF 1 MS"), 1);

    // A player enters while the host is frozen, and the freeze holds on after it has looked at
    // the session again; then the player leaves, and that ends the freeze long before its limit.
    bool entered = false;
    bool heldAfterTheEntry = false;
    const uint32_t hostEvents = host->SystemQueueCount();
    ASSERT_NO_FATAL_FAILURE(Freeze(kLimitMs, [&] {
        if (joiner->Connect("Joiner", instance, "qerb", 0, nullptr) >= 0) {
            entered = WaitUntil([&] { return host->SystemQueueCount() > hostEvents; }, 10000);
            const uint32_t looks = WorldDump_FreezeLooks();
            heldAfterTheEntry = entered && WaitUntil([&] { return WorldDump_FreezeLooks() >= looks + 2; }, 10000);
        }
        joiner->Close();
    }));
    EXPECT_TRUE(entered) << "the host heard the player enter during the freeze";
    EXPECT_TRUE(heldAfterTheEntry);
    EXPECT_EQ(LogLinesWith("REPLAY: FREEZE ENDED AFTER "), 1);
    EXPECT_EQ(LogLinesWith("A PLAYER LEFT THE SESSION"), 1);
    EXPECT_EQ(LogLinesWith("REPLAY: FREEZE ENDED AT ITS LIMIT"), 1);
}

// A replay waits for a blow to land on the creatures of one monster record and for every throw
// to end: a hurt creature of another record, a hurt hero and a row not in use are not counted;
// a thrown hero is.
TEST(WorldDump, WaitsForAHurtCreatureAndTheEndOfEveryThrow) {
    auto creature = [](int row, int record, int hp) {
        Monster[row].inUse = 1;
        Monster[row].monsterNumber = static_cast<int16_t>(record);
        Monster[row].maxHitPoints = 12;
        Monster[row].hitPoints = static_cast<int16_t>(hp);
    };
    creature(0, 5, 3);    // a hero: never one of the world's creatures
    creature(9, 5, 12);   // the warden, unhurt
    creature(10, 6, 4);   // a hurt creature of another record
    creature(11, 5, 2);
    Monster[11].inUse = 0;  // a hurt row no longer in use
    EXPECT_TRUE(WaitMet("hurt:5 0"));
    EXPECT_FALSE(WaitMet("hurt:5 1"));
    EXPECT_TRUE(WaitMet("hurt:6 1"));
    Monster[9].hitPoints = 8;
    creature(12, 5, 0);
    EXPECT_TRUE(WaitMet("hurt:5 2"));

    EXPECT_TRUE(WaitMet("thrown 0"));
    Monster[9].liquidFlags = CMOVE_KNOCKBACK;
    Monster[0].liquidFlags = CMOVE_KNOCKBACK | 0x40;
    Monster[11].liquidFlags = CMOVE_KNOCKBACK;  // not in use
    EXPECT_FALSE(WaitMet("thrown 0"));
    EXPECT_TRUE(WaitMet("thrown 2"));
    Monster[9].liquidFlags = Monster[0].liquidFlags = 0x40;
    EXPECT_TRUE(WaitMet("thrown 0"));
}
