// The simulation tick and the world's drawing order of one in-world frame, for single
// player, the host and a joining machine, and the zone and water fog switches.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "characters/pc_levels.h"
#include "characters/pc_record.h"
#include "characters/pc_stats.h"
#include "creatures/combat_events.h"
#include "creatures/lasting_spells.h"
#include "creatures/monster_data.h"
#include "creatures/random_encounters.h"
#include "creatures/spoke_creature_services.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "render/card_device.h"
#include "render/card_state.h"
#include "render/model_manager.h"
#include "render/string_files.h"
#include "render/view.h"
#include "render/world_cache.h"
#include "script/npc_msgq.h"
#include "shell/config.h"
#include "shell/dialog_queue.h"
#include "shell/entry.h"
#include "shell/environment.h"
#include "shell/frame_clock.h"
#include "shell/level_services.h"
#include "shell/level_tick.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "shell/status_lines.h"
#include "shell/stay.h"
#include "tests/support/demo_strings.h"
#include "world/sky.h"
#include "world/terrain_draw.h"
#include "world/terrain_map.h"

namespace {

enum class Machine { Single, Host, Joiner };

// A network game is a session of two in the world; its sends are captured.
void SetMachine(Machine m) {
    gNetState = NetState{};
    gNetPlayerTable = NetPlayerTable{};
    gNetState.running = m != Machine::Single;
    gNetState.isHost = m == Machine::Host;
    gNetState.localPlayerId = m == Machine::Joiner ? 0x22 : 0x11;
    gNetPlayerTable.playerId[0] = 0x11;
    if (m != Machine::Single) gNetPlayerTable.playerId[1] = 0x22;
    NetSend_StartCapture();
}

// A quiet stand-alone world: no spoke pieces, no device frame, a 100 ms frame.
void QuietWorld() {
    gD3DActive = 0;
    gSpokeNumber = 10;
    gSpokeHasTerrain = 0;
    gSkyFlags = 0;
    gCombatFlag = 0;
    gEncounterHoldOff = 0;
    gFrameMs = 100;
    gFrameSec = 0.1f;
    WorldTime_SetRate(12);
    WorldTime_SetSeconds(3600);
    // A waiting NPC line shows the dialog queue's step: it starts the line.
    DialogQueue_Clear();
    DialogQueue_PushBack("Well met.", 0, DIALOG_NPC);
    // A bash due now shows the event queue's step: it fires and leaves the queue.
    ZEMEvent_ClearQueue();
    Monster[8].inUse = 1;
    ZEMEvent_AddEvent(8, -1, ZEMEV_BASH, 0, 0.0f, 0, 0, 0);
    // A lasting spell on a row no longer in use shows the lasting spells' step: it ends.
    ClearLastingSpells();
    AddLastingSpell(8, 20, 0);
}

// The types of the captured messages.
std::vector<int32_t> SentTypes() {
    std::vector<int32_t> types;
    for (const NetSentMessage& m : NetSend_Captured()) types.push_back(m.type);
    return types;
}

}  // namespace

TEST(LevelTick, StepsRunInOrderAndOnlyTheAuthorityMovesTheWorld) {
    struct Case {
        Machine machine;
        std::vector<int32_t> sent;
        bool clockMoves;
    };
    // The host streams the item its fall pass moved; the tick's flushes send nothing else.
    const Case cases[] = {
        {Machine::Single, {}, true},
        {Machine::Host, {Z4sys_objstream}, true},
        {Machine::Joiner, {}, false},
    };
    for (const Case& c : cases) {
        QuietWorld();
        SetMachine(c.machine);
        // An item in the air: only the authority's fall pass moves it.
        GOBJ* item = GOBJ_New();
        item->tag = OBJTAG_ITEM + 1;
        const float air[3] = {1000, 5000, 1000};
        std::memcpy(item->base, air, sizeof air);
        gTerrObj[1] = item;
        gFirstTerrObject = 0;
        gTerrObjCount = 2;
        ADDOLIST(item, item->base);
        const uint32_t seconds = gWorldClock.seconds;
        const float modelClock = gModelClock;
        Level_Tick(0);
        EXPECT_EQ(SentTypes(), c.sent) << static_cast<int>(c.machine);
        if (!c.sent.empty()) {
            const std::vector<uint8_t>& bytes = NetSend_Captured()[0].bytes;
            ASSERT_EQ(bytes.size(), 8u + 28u);
            int32_t count, tag;
            std::memcpy(&count, &bytes[4], 4);
            std::memcpy(&tag, &bytes[8], 4);
            EXPECT_EQ(count, 1);
            EXPECT_EQ(tag, OBJTAG_ITEM + 1);
        }
        EXPECT_EQ(gNetState.pushPackCount + gNetState.objStreamCount + gNetState.animPackCount, 0)
            << "every flush empties its queue";
        EXPECT_EQ(gDialogQueue.state, -1) << "the dialog step started the line, which has no NPC line behind it";
        EXPECT_EQ(gZEMEventCount, c.clockMoves ? 0 : 1) << "the event queue runs on the authority only";
        EXPECT_EQ(item->base[1] < air[1], c.clockMoves) << "falls on the authority only";
        EXPECT_EQ(gEncounterHoldOff, c.clockMoves ? 100000 : 0) << "encounters are held off by the authority only";
        EXPECT_EQ(gLastingSpellCount, c.clockMoves ? 0 : 1) << "lasting spells tick on the authority only";
        gTerrObj[1] = nullptr;
        gTerrObjCount = 0;
        GOBJ_Free(item);
        EXPECT_EQ(gWorldClock.seconds != seconds, c.clockMoves) << static_cast<int>(c.machine);
        EXPECT_FLOAT_EQ(gModelClock, modelClock + 0.1f) << "the model clock runs on every machine";
    }
}

TEST(LevelTick, NoEncounterStartsDuringAFightOnAnyMachine) {
    for (Machine m : {Machine::Single, Machine::Host, Machine::Joiner}) {
        QuietWorld();
        SetMachine(m);
        gCombatFlag = 1;
        gEncounterTimeOffset[0] = 5000;
        gEncounterTiming.retryDelay = 7000;
        gEncounterTiming.next = 0;
        Level_Tick(0);
        EXPECT_EQ(gEncounterHoldOff, 0) << "the encounters are not run";
        EXPECT_EQ(gEncounterTiming.next, 12000);
    }
}

TEST(LevelTick, OneFrameDrawsTheWorldInItsFixedOrder) {
    // The tick comes first and the NPC message queue is pumped after the draw: a line an NPC
    // queued before the frame reaches the dialog queue after its step of this frame, so it
    // starts on the next frame. The frame clock of the models moves once, in the tick.
    for (Machine m : {Machine::Single, Machine::Host, Machine::Joiner}) {
        QuietWorld();
        SetMachine(m);
        DialogQueue_Clear();
        NPCMsgQ_Clear();
        NPCMsgQ_Add("Halt!", 0, 0, 0, 0, -1, 0, 0, DIALOG_NPC);
        gSpokeFirstFrame = 1;
        const float modelClock = gModelClock;
        Level_UpdateAndRender(0);
        EXPECT_EQ(gDialogQueue.count, 1) << "handed on by the pump: " << static_cast<int>(m);
        EXPECT_EQ(gDialogQueue.state, 0) << "not started: the dialog step ran before the pump";
        EXPECT_FLOAT_EQ(gModelClock, modelClock + 0.1f);
        EXPECT_EQ(gSpokeFirstFrame, 0) << "the first frame has been drawn";
        Level_UpdateAndRender(0);
        EXPECT_NE(gDialogQueue.state, 0) << "the next frame's dialog step starts it";
        NPCMsgQ_Clear();
        DialogQueue_Clear();
    }
}

TEST(LevelTick, OutdoorFrameDrawsTerrainAndTheSky) {
    QuietWorld();
    SetMachine(Machine::Single);
    gSpokeNumber = 2;
    gSpokeHasTerrain = 1;
    gSkyFlags = 1;
    gMainView.position[0] = gMainView.position[2] = 1.0e7f;
    gMainView.angles[1] = 100.0f;
    gSkyLastHour = -1;
    gSkyView.angles[1] = 0.0f;
    gTerrWaterCount = 5;
    const int32_t cacheFrame = gWorldCacheFrame;
    Level_UpdateAndRender(0);
    EXPECT_EQ(gSkyLastHour, gWorldClock.hour) << "the sky domes were updated";
    EXPECT_FLOAT_EQ(gSkyView.angles[1], 100.0f) << "the clouds were drawn from the camera's sky view";
    EXPECT_EQ(gWorldCacheFrame, cacheFrame + 1) << "one terrain frame";
    EXPECT_EQ(gTerrWaterCount, 0) << "the terrain water list was drawn";
    EXPECT_EQ(TerrQuad_LightPatchCount(), 0) << "the frame's light patches were restored";
}

TEST(LevelZones, SpokeZeroZoneSwitchesFogAndCloudsOnceEachWay) {
    QuietWorld();
    gSpokeNumber = 0;
    gZoneFogActive = 0;
    const float inside[3] = {1000.0f, 0.0f, 1000.0f};
    const float outside[3] = {500000.0f, 0.0f, 1000.0f};
    Level_UpdateZoneEnvironment(inside, -1);
    Level_UpdateZoneEnvironment(inside, -1);
    EXPECT_EQ(gEnvKind, ENV_RED);
    EXPECT_EQ(gFogPercent, 255);
    EXPECT_FLOAT_EQ(gEnvFog.deviceEnd, 65400.0f);
    Level_UpdateZoneEnvironment(outside, -1);
    Level_UpdateZoneEnvironment(outside, -1);
    EXPECT_EQ(gEnvKind, ENV_DAY);
    EXPECT_FLOAT_EQ(gEnvFog.deviceEnd, 106496.0f);
    EXPECT_EQ(gZoneFogActive, 0);
}

TEST(LevelZones, SpokeFortySixTurnsTheSkyOffInsideAPiece) {
    QuietWorld();
    gSpokeNumber = 46;
    gSkyFlags = 1;
    const float at[3] = {0, 0, 0};
    Level_UpdateZoneEnvironment(at, 2);
    EXPECT_EQ(gSkyFlags & 1, 0);
    EXPECT_EQ(gTerrainMeshLoaded, 0);
    Level_UpdateZoneEnvironment(at, 1);
    EXPECT_EQ(gSkyFlags & 1, 1);
    EXPECT_EQ(gTerrainMeshLoaded, 1);
}

TEST(LevelZones, DivingInABSPSpokeGivesTheShortFogAndSurfacingRestoresIt) {
    QuietWorld();
    gSpokeNumber = 20;
    gSpokeHasTerrain = 0;
    gLastUnderWater = 0;
    Env_SetSpokeFog(ENV_BLACK, 200, 4096, 6552, 40960, 82178, 1.0f);
    gEnvKind = ENV_BLACK;
    const float at[3] = {0, 0, 0};
    gCameraUnderWater = 1;
    Level_UpdateUnderWater(at);
    EXPECT_EQ(gEnvKind, ENV_WATER);
    EXPECT_EQ(gFogPercent, 170);
    EXPECT_FLOAT_EQ(gEnvFog.softEnd, 640.0f);
    EXPECT_FLOAT_EQ(gEnvFog.deviceStart, -25600.0f);
    gCameraUnderWater = 0;
    Level_UpdateUnderWater(at);
    EXPECT_EQ(gEnvKind, ENV_BLACK);
    EXPECT_EQ(gFogPercent, 200);
    EXPECT_FLOAT_EQ(gEnvFog.softEnd, 6552.0f);
    EXPECT_FLOAT_EQ(gEnvFog.deviceEnd, 82178.0f);
}

TEST(LevelTick, OnlyTheOwnersMachineLevelsItsHeroAndTheOthersTakeItsLevel) {
    // The joiner's hero (row 1) holds the experience of level 2 on both machines: the host
    // awarded it and told the owner. Each machine ticks for its own hero.
    ASSERT_NO_FATAL_FAILURE(vxtest::LoadDemoStringsAndItems());
    Stats_InitTables();
    constexpr int kHostHero = 0, kJoinerHero = 1;
    const auto heroes = [] {
        for (int row : {kHostHero, kJoinerHero}) {
            Monster[row] = MonsterData{};
            Monster[row].inUse = 1;
            PC_InitNewHero(&gPCData[row], row == kHostHero ? "HELA" : "ANN", 0, 0, 1);
        }
        gPCData[kHostHero].owner = 0x11;
        gPCData[kJoinerHero].owner = 0x22;
        gPCData[kJoinerHero].experience = static_cast<int32_t>(PC_XPForLevel(2));
        std::memset(&gStatusUpper, 0, sizeof gStatusUpper);
    };
    const auto sent = [](int32_t type) {
        std::vector<NetSentMessage> out;
        for (const NetSentMessage& m : NetSend_Captured())
            if (m.type == type) out.push_back(m);
        return out;
    };
    // The owner's machine announces the level once: one sound for everyone, the three status
    // lines on its own screen, and the level for the others.
    QuietWorld();
    SetMachine(Machine::Joiner);
    heroes();
    Level_Tick(kJoinerHero);
    EXPECT_EQ(gPCData[kJoinerHero].level, 2);
    EXPECT_EQ(sent(Z4sys_sfx).size(), 1u);
    EXPECT_EQ(gStatusUpper.count, 3);
    const std::vector<NetSentMessage> level = sent(Z4sys_pcstat);
    ASSERT_EQ(level.size(), 1u);
    // The host, ticking for its own hero, leaves the joiner's hero alone: no sound, no line.
    QuietWorld();
    SetMachine(Machine::Host);
    heroes();
    Level_Tick(kHostHero);
    EXPECT_EQ(gPCData[kJoinerHero].level, 1);
    EXPECT_TRUE(sent(Z4sys_sfx).empty());
    EXPECT_EQ(gStatusUpper.count, 0);
    // The owner's message brings the host to the same level.
    NetMsg_Receive(0x22, Z4sys_pcstat, level[0].bytes.data(), static_cast<int32_t>(level[0].bytes.size()));
    EXPECT_EQ(gPCData[kJoinerHero].level, 2);
    EXPECT_EQ(gStatusUpper.count, 0);
    NetSend_StopCapture();
    SysString_Free();
    for (int row : {kHostHero, kJoinerHero}) Monster[row] = MonsterData{};
}
