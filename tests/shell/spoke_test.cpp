// The game-data start-up, the spoke loader, the spoke tables, the stay in the world and the
// time-of-day environment, driven inside the process over the demo data tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "tools/kit/datakit.h"
#include "tools/kit/gui_pages.h"
#include "tools/kit/object_files.h"
#include "tools/kit/scene_files.h"
#include "tools/kit/terrain_writer.h"
#include "tools/kit/bsp_writer.h"
#include "tools/kit/scene_pictures.h"
#include "tools/kit/text_files.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "characters/pc_orders.h"
#include "characters/spell_table.h"
#include "creatures/creature_appearance.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/creature_models.h"
#include "creatures/monster_data.h"
#include "creatures/random_encounters.h"
#include "creatures/spoke_creature_services.h"
#include "net/msg_dispatch.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/spoke_change_messages.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/treasure.h"
#include "platform/sys/files.h"
#include "render/card_pending.h"
#include "render/string_files.h"
#include "render/world_cache.h"
#include "screens/save_load_local.h"
#include "screens/segment_state_file.h"
#include "screens/world_state_file.h"
#include "screens/pc_rest.h"
#include "script/switch_rules.h"
#include "shell/control_pc.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/environment.h"
#include "shell/follow_view.h"
#include "shell/frame_clock.h"
#include "shell/game_data.h"
#include "shell/game_loop.h"
#include "shell/game_paths.h"
#include "shell/level_services.h"
#include "shell/player_targets.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "shell/spoke_tables.h"
#include "shell/status_lines.h"
#include "shell/stay.h"
#include "shell/byte_io.h"
#include "tests/net/net_roles.h"
#include "tests/render/card_fixture.h"
#include "tests/support/game_run.h"
#include "tests/support/new_game.h"
#include "tools/kit/datakit.h"
#include "world/bsp.h"
#include "world/sky.h"
#include "world/terrain_services.h"

namespace {

std::vector<std::string> LogLines() { return vxtest::ReadLines("debug.log"); }

// Index of the first line equal to `line` at or after `from`, or -1.
int Find(const std::vector<std::string>& log, const std::string& line, int from = 0) {
    for (int i = from; i < static_cast<int>(log.size()); ++i)
        if (log[i] == line) return i;
    return -1;
}

bool InOrder(const std::vector<std::string>& log, const std::vector<std::string>& lines) {
    int at = 0;
    for (const std::string& l : lines) {
        at = Find(log, l, at);
        if (at < 0) return false;
        ++at;
    }
    return true;
}

std::string Text(const std::vector<std::string>& log) {
    std::string s;
    for (const std::string& l : log) s += l + "\n";
    return s;
}

// A test that took a network role gives it back: the capture stopped, one player, this one.
void BackToSinglePlayer() {
    NetSend_StopCapture();
    nettest::ResetRoles();
    NetSend_StopCapture();
    gNetState.localPlayerId = 1;
    gNetPlayerTable.playerId[0] = 1;
}

// The exit's save of the stay entered, with a plain file where the saves' folder goes: it fails,
// and the game goes on.
void ExpectTheExitSaveFailsAndTheGameGoesOn() {
    std::filesystem::remove_all("Save");
    std::ofstream("Save") << "not a folder";
    gGameState = GS_PLAY;
    DebugLog_Clear();
    void (*const notice)(const char*) = gSaveNotice;
    gSaveNotice = nullptr;  // the failed write's notice waits for no key here
    EXPECT_FALSE(saveload::ExitSave(0));
    gSaveNotice = notice;
    EXPECT_EQ(vxtest::LogLinesWith("SAVE SCREEN: THE EXIT'S SAVE FAILED, THE GAME GOES ON"), 1);
    EXPECT_EQ(vxtest::LogLinesWith("SAVE SCREEN: THE EXIT'S SAVE WAS CUT SHORT, THE GAME ENDS"), 0);
}

class Stay : public ::testing::Test {
protected:
    void SetUp() override {
        vxtest::CopyTestDataTree(".");
        ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording, 1280, 1024));  // the loading screen draws
        DebugLog_Clear();
        InitSpells();
        gNumItems = MakeITEMS();  // the building's object list places items
        vxtest::NewGameParty();  // one hero from the pick, as the party screen hands it over
    }
    void TearDown() override {
        if (gInLevel) {
            gGameState = GS_HOSTQUIT;
            Level_Leave();
        }
    }
};

}  // namespace

TEST(GamePaths, PathsFileHoldsTheFiveDefaults) {
    LoadPaths();
    std::vector<std::string> lines = vxtest::ReadLines("SSPATH.DAT");
    EXPECT_EQ(lines, (std::vector<std::string>{"CD-ROM G:/", "NARRATOR SPEECH/", "SPEECH SPEECH/", "MUSIC MUSIC/",
                                               "MOVIE MOVIE/"}));
    EXPECT_STREQ(gPathTable[PATH_MUSIC], "MUSIC/");
    EXPECT_STREQ(gPathTable[PATH_INSTALL], "");
}

TEST(GameData, ReleaseSweepFreesPagesAScreenLeftLoaded) {
    std::string error;
    for (int page = 0; page < kGUIPages; ++page)
        if (GUIPage_IsResident(page)) {
            ASSERT_TRUE(kit::WriteGuiPage(".", page, &error)) << error;
        }
    DebugLog_Clear();
    LoadCardAssets();
    ASSERT_TRUE(kit::WriteFileBytes(".", "interface_VX5150/page38.bmp",
                                    kit::Bmp24Bytes(4, 4, std::vector<uint32_t>(16, 0x808080)), &error));
    VX5150_LoadGUI(38, "page38.bmp");
    QRTZ_ReleaseCardAssets();
    std::vector<std::string> log = LogLines();
    int loads = 0;
    for (const std::string& l : log) loads += l.rfind("VX5150_LoadGUI(", 0) == 0 ? 1 : 0;
    EXPECT_EQ(loads, 28 + 1);  // the resident pages and the screen's page
    // Without a card the pictures load and the pages stay without texture.
    EXPECT_NE(Find(log, "VX5150_ReleaseGUI( 29 ) - VTEX NULL!"), -1);
    EXPECT_NE(Find(log, "QRTZ_ReleaseCardAssets( 0 ) - GUI NOT LOADED"), -1);
    EXPECT_NE(Find(log, "QRTZ_ReleaseCardAssets( 38 ) - RELEASING GUI TEXTURE"), -1);
    int sweep = 0;
    for (const std::string& l : log)
        sweep += l.rfind("QRTZ_ReleaseCardAssets(", 0) == 0 && l.find("VTEX NULL!") == std::string::npos ? 1 : 0;
    EXPECT_EQ(sweep, kGUIPages);  // one line a page (a page without a video texture adds "VTEX NULL!")
    for (const GUIPageEntry& e : gGUIPages) EXPECT_EQ(e.bitmap, nullptr);
}

TEST_F(Stay, NewGameEntersSpokeZeroPlacesThePartyAndLeaves) {
    // A window closed while the world loads leaves it again as the game menu's exit would.
    gQuitGame = 1;
    gPCControlledPC[0] = -1;
    EnterSpoke("", 0);
    gQuitGame = 0;
    std::vector<std::string> log = LogLines();
    EXPECT_TRUE(InOrder(log, {"ENTER SPOKE 0  MP: 0  Host: 0  loadFlag: 0 fname: ",
                              "LOAD SEGMENT: 0 START",
                              "LOAD SEGMENT: 0 INITSKYANDTREE DONE!",
                              "LOAD SEGMENT: 0 INITLISTS DONE!",
                              "LOAD SEGMENT: 0 INITMONSTERS DONE!",
                              "LOAD SEGMENT: 0 INITEFX DONE!",
                              "LOAD SEGMENT: 0 INITNPC DONE!",
                              "LOAD SEGMENT: 0 INITMISSILE DONE!",
                              "LOAD SEGMENT: 0 INITEVQUEUES DONE!",
                              "LOAD SEGMENT: 0 TERRAIN BEGIN",
                              "LOAD SEGMENT: 0 FOVANDYON SET",
                              "LOAD SEGMENT: 0 TERRAINMESH LOADED",
                              "LOAD SEGMENT: 0 TERRAIN DONE",
                              "LOAD SEGMENT: 0 BSP LOAD DONE!",
                              "LOAD SEGMENT: 0 LOAD OBJECTS BEGIN",
                              "LOAD SEGMENT: 0 READ OBJECT MASTER FILES",
                              "LOAD SEGMENT: 0 CONTROLLER OBJECTS OK!",
                              "LOAD SEGMENT: 0 OBJECTS LOADED OK!",
                              "LOAD SEGMENT: 0 BSPSFX LOADED OK!",
                              "LOAD SEGMENT: 0 DONE!",
                              "*RETURN TO TOWN* (gPartyN=1)",
                              "*RETURN TO TOWN* PLAYER LEAVING...",
                              "RETURN TO TOWN: PLOC_TOWN",
                              "RETURN TO TOWN: PARTY RETURNED",
                              "RETURN TO TOWN: SPOKE UNLOADED",
                              "RETURN TO TOWN: MODELS UNLOADED",
                              "RETURN TO TOWN: CLEANUP DONE"}))
        << Text(log);
    // The hero went back to the pick (its place on entry 0 is checked by the spoke change).
    EXPECT_EQ(gPCControlledPC[0], 0);  // the hero became the controlled PC of its banner
    EXPECT_EQ(gEncounterDelayWord, 30000) << "the spoke load shortens the encounter delay";
    EXPECT_EQ(gGameState, GS_NEWGAME);
    EXPECT_EQ(gPendingCount, 1);
    EXPECT_EQ(gPartyCount, 0);
    EXPECT_EQ(gWorldGrid, nullptr);
    EXPECT_EQ(Monster[0].inUse, 0);
}

TEST_F(Stay, AStayStartsWithoutTheLastStaysStatusLines) {
    // The last stay ended with lines still queued (the exit save's report among them) and a
    // number rising over its hero: the next stay shows none of them.
    ASSERT_EQ(StatusText_Add("Game saved."), 1);
    ASSERT_EQ(StatusText_AddLong("Far away"), 1);
    ASSERT_EQ(FloatText_Add(0, "12", -1), 1);
    gQuitGame = 1;
    EnterSpoke("", 0);
    gQuitGame = 0;
    for (int i = 0; i < gStatusBottom.count; ++i) EXPECT_STRNE(gStatusBottom.lines[i].text, "Game saved.");
    for (int i = 0; i < gStatusUpper.count; ++i) EXPECT_STRNE(gStatusUpper.lines[i].text, "Far away");
    for (int i = 0; i < gFloatTextCount; ++i) EXPECT_STRNE(gFloatText[i].text, "12");
}

// A joiner whose host vanished went back to the menus and plays a game of its own: the stay
// starts with nothing of the ended session (its end mark, the silence counted and the waits it
// broke off), so that an exit whose save cannot be written keeps the new game going.
TEST_F(Stay, ASinglePlayerGameStartsWithNothingOfAnEndedSession) {
    gNetState.running = 0;  // as the session's end leaves it
    gNetState.sessionEnded = 1;
    gNetState.hostSilence = 30000;
    gNetState.transferLock = gNetState.entryWait = gNetState.syncFlag = 1;
    gQuitGame = 1;
    EnterSpoke("", 0);
    gQuitGame = 0;
    EXPECT_EQ(gNetState.sessionEnded, 0);
    EXPECT_EQ(gNetState.hostSilence, 0);
    EXPECT_EQ(gNetState.transferLock, 0);
    EXPECT_EQ(gNetState.entryWait, 0);
    EXPECT_EQ(gNetState.syncFlag, 0);

    // Back in the world, the exit's save finds a plain file where the saves' folder goes.
    Party_AddCreatedPCs();
    vxtest::EnterFirstSpoke();
    ExpectTheExitSaveFailsAndTheGameGoesOn();
}

// The exit of a game of one player reads no mark of a session: none is there to end it.
TEST_F(Stay, ASinglePlayersExitSaveIsCutShortByNoSessionMark) {
    vxtest::EnterFirstSpoke();
    gNetState.sessionEnded = 1;
    ExpectTheExitSaveFailsAndTheGameGoesOn();
    gNetState.sessionEnded = 0;
}

TEST_F(Stay, SpokeChangeSavesUnloadsAndLoadsTheBuilding) {
    gNetState.location = 0;
    InitLevel();
    InitPCMonsterSlot(0);
    Party_PlaceMembers(1);
    gControlPC = 0;
    EXPECT_EQ(Monster[0].obj->base[0], 1090048.0f);
    EXPECT_EQ(Monster[0].obj->base[2], 1496576.0f);
    ASSERT_NE(gWorldGrid, nullptr);
    EXPECT_EQ(gWorldGrid->width, 2048);
    // The demo terrain is loaded around the entry; the hero starts in its level clearing,
    // on or above the ground, and the hills rise beyond it.
    ASSERT_NE(g_TerrMap, nullptr);
    float ground[3] = {Monster[0].obj->base[0], 0, Monster[0].obj->base[2]};
    ASSERT_EQ(TerrainHeightAt(ground, 1), 1);
    EXPECT_LE(ground[1], Monster[0].obj->base[1]);
    float hill[3] = {Monster[0].obj->base[0] + 40 * 1024.0f, 0, Monster[0].obj->base[2]};
    ASSERT_EQ(TerrainHeightAt(hill, 1), 1);
    EXPECT_NE(hill[1], 0.0f);

    // The hero was on its way to something of the spoke it leaves: no order outlives the spoke.
    gPCOrders[0].kind = PCORDER_GOTO;
    gPCOrders[0].waiting = 1;
    gSpokeChange = SpokeChangeRequest{4, 0, 0, {0, 0, 0}, -1, -1, 0};
    ASSERT_TRUE(Spoke_ChangePending());
    Level_ChangeSpoke();
    EXPECT_EQ(gPCOrders[0].kind, PCORDER_NONE);
    EXPECT_EQ(gPCOrders[0].waiting, 0);
    EXPECT_TRUE(std::filesystem::exists("Z4SEG00.GAM"));
    // The left spoke's state file was written whole and reads back sound.
    std::vector<unsigned char> stored;
    ASSERT_TRUE(plat::ReadWholeFile("Z4SEG00.GAM", &stored));
    EXPECT_GT(stored.size(), static_cast<size_t>(kSegHeaderBytes));
    // The spoke was saved while its terrain was still loaded: the terrain's objects were
    // stored with the spoke it left.
    EXPECT_TRUE(std::filesystem::exists("Z4SEG00.LST"));
    EXPECT_TRUE(std::filesystem::exists("Z4SEG00.NFO"));
    // The building's object list placed its props and items.
    EXPECT_TRUE(InOrder(LogLines(), {"BSP: DOJO02 OBJECT FILE OPENED", "BSP: DOJO02 READ OBJECTS DONE"}));
    const auto& list = kit::DemoBuildingObjects();
    EXPECT_EQ(gTerrObjCount, std::count_if(list.begin(), list.end(), [](const auto& r) { return r.kind != 'M'; }));
    // The building spoke made the world cache of mode 0 before its pieces were loaded.
    EXPECT_EQ(gWorldCacheMode, 1);
    EXPECT_EQ(g_TerrMap, nullptr);  // the terrain went with spoke 0
    EXPECT_TRUE(InOrder(LogLines(), {"BSP: CREATE WORLD CACHE BEGIN", "BSP: CREATE WORLD CACHE DONE",
                                     "LOAD SEGMENT: 4 BSP LOAD DONE!"}))
        << Text(LogLines());

    // The building's grid has no cells: its pieces are found by their own rectangles.
    EXPECT_EQ(gSpokeNumber, 4);
    ASSERT_NE(gWorldGrid, nullptr);
    EXPECT_EQ(gWorldGrid->width, 0);
    EXPECT_EQ(gWorldGrid->tileLists, nullptr);
    ASSERT_EQ(gBSPCount, 2);
    ASSERT_NE(BSPMapTable[1].map, nullptr);
    EXPECT_EQ(gEntryPoint[0], 139776);
    EXPECT_EQ(gEntryPoint[1], 512);
    EXPECT_EQ(gEntryPoint[2], 155648);
    EXPECT_EQ(gEntryPoint[3], 256);
    EXPECT_EQ(Monster[0].obj->base[0], 139776.0f);
    EXPECT_EQ(Monster[0].obj->base[2], 155648.0f);
    EXPECT_EQ(FindBSPAtPoint(Monster[0].obj->base), 1);
    EXPECT_FALSE(Spoke_ChangePending());
    EXPECT_EQ(gBSPRenderScale, 64.0f);

    // Coming back finds the spoke's state file and reads no object list.
    gSpokeChange.spoke = 0;
    Level_ChangeSpoke();
    EXPECT_TRUE(std::filesystem::exists("Z4SEG04.GAM"));
    EXPECT_EQ(Find(LogLines(), "BSP: DOJO02 OBJECT FILE OPENED", Find(LogLines(), "LOAD SEGMENT: 4 DONE!")), -1);
    EXPECT_EQ(Find(LogLines(), "LOAD SEGMENT: 0 READ OBJECT MASTER FILES", Find(LogLines(), "LOAD SEGMENT: 4 DONE!")),
              -1);
}

TEST_F(Stay, SpokeWithoutSceneRowLoadsNoPieceAndKeepsTheEntry) {
    for (const char* kind : {"TRIG", "BOUN", "SPEC", "SWIT", "TRAP"})
        std::filesystem::copy_file(std::string("SCENEDATA/Z4") + kind + "04.DAT",
                                   std::string("SCENEDATA/Z4") + kind + "13.DAT");
    gSpokeNumber = 13;
    gEntryPoint[0] = 7;
    InitLevel();
    EXPECT_EQ(gBSPCount, 0);
    EXPECT_EQ(gWorldGrid, nullptr);
    EXPECT_EQ(gEntryPoint[0], 7);
    EXPECT_EQ(gTerrObjCount, 0);
    EXPECT_NE(Find(LogLines(), "LOAD SEGMENT: 13 DONE!"), -1);
    UnloadSegment();
}

// A stay begins with every party slot as new, whoever placed its hero last time and whatever
// machine this is: no target or power-attack charge, the camera looking down on the hero (a
// joiner's own hero is placed by its host, which turns no camera here), talk byte 1 and the
// fighting stance. (Orders: the spoke's load clears every slot's, as at a change of spoke.)
TEST_F(Stay, TheLevelsStartResetsEveryPartySlotAndLooksDownOnEveryHero) {
    for (int slot = 0; slot < kPartyRows; ++slot) {
        Monster[slot].targetRow = 40 + slot;
        gPCTargetLock[slot] = 1;
        gPowerAttackCharge[slot] = 1;
        gPowerAttackTimer[slot] = 700;
        PC_SetLookAngles(slot, 0.0f, 300.0f, 2.0f);  // a level view, as a joiner's last stay left it
        PCViewAngles[slot] = {0.0f, 300.0f, 2};
        gPCTalkByte[slot] = 0;
        gPCActionMode[slot] = ACTMODE_TRADING;
    }
    InitLevel();
    for (int slot = 0; slot < kPartyRows; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(Monster[slot].targetRow, -1);
        EXPECT_EQ(gPCTargetLock[slot], 0);
        EXPECT_EQ(gPowerAttackCharge[slot], 0);
        EXPECT_EQ(gPowerAttackTimer[slot], 0);
        EXPECT_FLOAT_EQ(gPCLookAngles[slot][0], 60.0f) << "the camera looks down on the hero";
        EXPECT_FLOAT_EQ(gPCLookAngles[slot][1], 0.0f);
        EXPECT_FLOAT_EQ(gPCLookAngles[slot][2], 0.0f);
        EXPECT_FLOAT_EQ(PCViewAngles[slot].pitch, 60.0f);
        EXPECT_FLOAT_EQ(PCViewAngles[slot].heading, 0.0f);
        EXPECT_EQ(PCViewAngles[slot].roll, 0);
        EXPECT_EQ(gPCTalkByte[slot], 1);
        EXPECT_EQ(gPCActionMode[slot], ACTMODE_STANCE);
    }
}

TEST_F(Stay, LeavingTwiceUnloadsOnce) {
    InitLevel();
    InitPCMonsterSlot(0);
    gGameState = GS_HOSTQUIT;
    Level_Leave();
    Level_Leave();
    std::vector<std::string> log = LogLines();
    EXPECT_NE(Find(log, "*RETURN TO TOWN* RE-ENTRY, SO EXIT"), -1);
    int unloaded = 0;
    for (const std::string& l : log) unloaded += l == "RETURN TO TOWN: SPOKE UNLOADED";
    EXPECT_EQ(unloaded, 1);
    EXPECT_EQ(gGameState, GS_NEWGAME);
}

// A joiner whose session ends while she waits for the host to take her party out of the world
// (its window closed, its silence past the limit, or her own window closed) gets no removal
// from the host: her leave removes every hero it made, hers and the host's, before the spoke
// and the models go, as the host's removal would have.
TEST_F(Stay, AJoinerCutOffFromItsHostRemovesEveryHeroItMadeWhenSheLeaves) {
    const struct {
        const char* what;
        void (*cut)();
    } cases[] = {
        {"the host's window closes", [] { gNetState.sessionEnded = 1; }},
        {"the host is silent past the limit", [] { gNetState.hostSilence = kHostSilenceLimitMs + 1; }},
        {"her own window closes", [] { gQuitGame = 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) vxtest::NewGameParty();  // the last case's leave returned the party
        gStayLeft = 0;                             // a stay of its own
        vxtest::EnterFirstSpoke();
        nettest::Joiner();
        gPCData[0].owner = nettest::kJoinerId;
        gPCData[1] = gPCData[0];  // the host's hero, made on her machine by the host's word
        gPCData[1].owner = nettest::kHostId;
        InitPCMonsterSlot(1);
        Party_PlaceMember(1, 1);
        ASSERT_NE(Monster[1].obj, nullptr);
        c.cut();
        gGameState = GS_HOSTQUIT;
        DebugLog_Clear();
        Level_Leave();
        gQuitGame = 0;
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(Monster[row].inUse, 0) << row;
            EXPECT_EQ(Monster[row].obj, nullptr) << row;
        }
        const std::vector<std::string> log = LogLines();
        EXPECT_TRUE(InOrder(log, {"*RETURN TO TOWN* REMOTE PLAYER LEAVING (WAIT DELPARTY)",
                                  "*RETURN TO TOWN* PC 0 LEFT IN THE WORLD: REMOVED",
                                  "*RETURN TO TOWN* PC 1 LEFT IN THE WORLD: REMOVED", "RETURN TO TOWN: SPOKE UNLOADED"}))
            << Text(log);
        EXPECT_EQ(gNetState.running, 0);
        BackToSinglePlayer();
    }
}

// The party rows are forgotten when a stay starts; a hero whose body is still held is freed
// with its models first, not dropped with them.
TEST_F(Stay, TheStartOfAStayFreesAHeroTheLastOneLeftInTheWorld) {
    vxtest::EnterFirstSpoke();
    ASSERT_NE(Monster[0].obj, nullptr);
    ASSERT_NE(gModelInfoDefined[1], 0);
    DebugLog_Clear();
    ClearPCMonsters();
    EXPECT_EQ(Monster[0].obj, nullptr);
    EXPECT_EQ(Monster[0].inUse, 0);
    EXPECT_EQ(gModelInfoDefined[1], 0) << "the hero's model was unloaded with it";
    EXPECT_EQ(gPCModels[0][0], nullptr);
    EXPECT_EQ(vxtest::LogLinesWith("ClearPCMonsters() PC 0 STILL HELD ITS BODY: FREED"), 1);
}

TEST(SpokeTables, EntryFiveOfSpokeZeroKeepsThePreviousPoint) {
    gSpokeNumber = 0;
    gEntryNumber = 0;
    Spoke_SetEntryPoint();
    EXPECT_EQ(gEntryPoint[0], 1090048);
    EXPECT_EQ(gEntryPoint[3], 640);
    gEntryNumber = 5;
    Spoke_SetEntryPoint();
    EXPECT_EQ(gEntryPoint[0], 1090048);
    gSpokeNumber = 1;
    Spoke_SetEntryPoint();
    EXPECT_EQ(gEntryPoint[0], 1966592);
    EXPECT_EQ(gEntryPoint[2], 131584);
}

TEST(SpokeTables, PicturesAndObjectLists) {
    char name[64];
    gSpokeNumber = 4;
    EXPECT_STREQ(Spoke_SceneImageName(name, sizeof name), "scenes/Zadozava_Dojo");
    gSpokeNumber = 20;
    EXPECT_STREQ(Spoke_SceneImageName(name, sizeof name), "scenes/Outside_Dodurive");
    EXPECT_STREQ(Spoke_ObjectListName(45, 1), "KXSHADOWRUINSB97");
    EXPECT_STREQ(Spoke_ObjectListName(45, 13), "SHADOWREALMV0_12");
    EXPECT_EQ(Spoke_ObjectListName(45, 14), nullptr);
    EXPECT_EQ(ExitLabel_Row(ExitLabel_FindAlternative(5)).name, 87);
}

// An exit row's world tag is looked up in gOBJTag: the object that entry names gets the
// exit's name, and a prop whose world index only equals the row's slot gets none.
TEST(SpokeTables, ExitRowsNameTheObjectTheirTagLooksUp) {
    // A terrain spoke's list sets its entries without counting them; a building's lists count.
    const struct {
        int spoke;
        int32_t worldTag;
        int object, name, counted;
    } exits[] = {{0, kit::kDemoGateTag, 30, 0, 0},  // the arch over spoke 0's gate
                 {kit::kDemoBuildingSpoke, kit::DemoBuildingPropTag(kit::kDemoWayOutRecord), 11, 10, 15}};
    const int32_t savedCount = gNumWorldTags, savedBase = gWorldTagBase[1];
    gWorldTagBase[1] = 0;
    for (const auto& e : exits) {
        gSpokeNumber = e.spoke;
        gNumWorldTags = e.counted;
        const int slot = WorldTagToIndex(e.worldTag);
        ASSERT_GT(slot, 0) << e.spoke;
        ASSERT_NE(slot, e.object);
        gOBJTag[slot] = OBJTAG_PROP + e.object;
        const int row = ExitLabel_Find(OBJTAG_PROP + e.object);
        ASSERT_GE(row, 0) << e.spoke;
        EXPECT_EQ(ExitLabel_Row(row).name, e.name);
        EXPECT_EQ(ExitLabel_Find(OBJTAG_PROP + slot), -1) << e.spoke << ": the prop at the row's slot number";
        gOBJTag[slot] = 0;
    }
    gNumWorldTags = savedCount;
    gWorldTagBase[1] = savedBase;
}

TEST(LoadScreen, PercentIsTruncatedAndClampedAndThePictureLoadsOnce) {
    char text[16];
    const std::pair<float, const char*> cases[] = {{64.9f, "64%"}, {130.0f, "100%"}, {-3.0f, "0%"}, {65.0f, "65%"}};
    for (const auto& [p, want] : cases) {
        LoadScreen_PercentText(p, text, sizeof text);
        EXPECT_STREQ(text, want);
    }
    std::string error;
    ASSERT_TRUE(kit::WriteScenePictures(".", &error)) << error;
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording, 1280, 1024));  // the picture's texture
    gSpokeNumber = 4;
    gLoadScreenImage[0] = 0;
    DebugLog_Clear();
    LoadScreen_Reset();
    LoadScreen_AddProgress(70);
    LoadScreen_AddProgress(70);
    int loads = 0;
    for (const std::string& l : LogLines())
        loads += l.rfind("VX5150_LoadGUI( 38 ) - LOADING interface_VX5150/scenes/Zadozava_Dojo_", 0) == 0 ? 1 : 0;
    EXPECT_EQ(loads, 1);
    VX5150_ReleaseGUI(38);
    EXPECT_EQ(gLoadProgress, 100.0f);
}

// The loading box's title is a system string of one of the file's id groups, so the text
// the string file holds for it is what the box shows.
TEST(LoadScreen, TheTitleIsAStringTheFileGives) {
    std::map<int32_t, std::string> texts = kit::DemoSystemStrings();
    texts.emplace(kLoadingTitleString, "loading");
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4STRING.DAT", kit::StringFileBytes(texts), &error)) << error;
    LoadSTRINGS();
    EXPECT_STREQ(SysString(kLoadingTitleString), texts[kLoadingTitleString].c_str());
    EXPECT_STRNE(SysString(kLoadingTitleString), "");
}

TEST(Environment, AmbientFogPhasesAndCrossfade) {
    struct Case {
        int hour, minute, second;
        float ambient;
        int fog;
        int phase;
    };
    const Case cases[] = {
        {12, 30, 0, 1.0f, 0x284678, 2}, {5, 30, 0, 0.375f, -1, 5}, {0, 0, 0, 0.0f, 0x0C1018, 5},
        {5, 59, 0, -1, -1, 5},          {6, 0, 0, 0.5f, -1, 0},    {20, 0, 0, 0.5f, -1, 5},
    };
    gEnvKind = ENV_DAY;
    gSkyWeather = 0;
    for (const Case& c : cases) {
        gWorldClock.hour = c.hour;
        gWorldClock.minute = c.minute;
        gWorldClock.second = c.second;
        gWorldClock.hhmm = c.hour * 100 + c.minute;
        if (c.ambient >= 0) {
            EXPECT_FLOAT_EQ(Env_GetAmbientLevel(), c.ambient) << c.hour << ":" << c.minute;
        }
        Env_ApplyFogColour();
        if (c.fog >= 0) {
            EXPECT_EQ(gFogColour, c.fog) << c.hour;
        }
        Env_UpdateDayPhase();
        EXPECT_EQ(gDayPhase, c.phase) << c.hour << ":" << c.minute;
    }
    // A fade down waits 10 s for its first step, then steps every 39 ms, and leaves kind 1.
    Env_SetSpokeFog(ENV_ZONE, 255, 4096, 10400, 40960, 106496, 1.0f);
    gEnvKind = ENV_ZONE;
    gEnvZoneFlag = 0;
    gFrameMs = 5000;
    Env_ApplyFogColour();
    EXPECT_EQ(gEnvFadeCounter, 255);
    Env_ApplyFogColour();
    EXPECT_EQ(gEnvFadeCounter, 254);
    gFrameMs = 39;
    for (int i = 0; i < 254; ++i) Env_ApplyFogColour();
    EXPECT_EQ(gEnvFadeCounter, 0);
    EXPECT_EQ(gEnvKind, ENV_TOWN);
}

TEST_F(Stay, TheBuildingsWayOutReturnsThePartyBesideTheGateWhichTakesItInAgain) {
    vxtest::EnterFirstSpoke();
    MonsterData& hero = Monster[0];
    // Stands the hero in the middle of `box` (offset by `origin`) at its present height.
    const auto standIn = [&](const std::array<float, 6>& box, const float* origin) {
        hero.position[0] = origin[0] + (box[0] + box[3]) / 2;
        hero.position[2] = origin[2] + (box[2] + box[5]) / 2;
    };
    const auto inside = [&](const std::array<float, 6>& box, const float* origin) {
        for (int k = 0; k < 3; ++k)
            if (hero.position[k] < origin[k] + box[k] || hero.position[k] >= origin[k] + box[3 + k]) return false;
        return true;
    };
    const float world[3] = {0, 0, 0};
    const auto enterBuilding = [&] {
        standIn(kit::kDemoGateArea, world);
        SceneRules_Update();
        ASSERT_TRUE(Spoke_ChangePending());
        Level_ChangeSpoke();
        ASSERT_EQ(gSpokeNumber, kit::kDemoBuildingSpoke);
    };
    enterBuilding();
    ASSERT_FALSE(HasFatalFailure());
    const float* origin = BSPMapTable[kit::kDemoBuildingPiece].map->origin;
    EXPECT_FLOAT_EQ(hero.position[0], origin[0] + static_cast<float>(kit::kDemoGateArrival[0]));
    EXPECT_FLOAT_EQ(hero.position[2], origin[2] + static_cast<float>(kit::kDemoGateArrival[2]));
    SceneRules_Update();
    EXPECT_FALSE(Spoke_ChangePending()) << "the party arrives beside the way out, not in it";

    standIn(kit::kDemoWayOutArea, origin);
    ASSERT_TRUE(inside(kit::kDemoWayOutArea, origin)) << hero.position[1];
    SceneRules_Update();
    ASSERT_TRUE(Spoke_ChangePending());
    Level_ChangeSpoke();
    ASSERT_EQ(gSpokeNumber, 0);
    EXPECT_FLOAT_EQ(hero.position[0], static_cast<float>(kit::kDemoGateReturn[0]));
    EXPECT_FLOAT_EQ(hero.position[2], static_cast<float>(kit::kDemoGateReturn[2]));
    EXPECT_FALSE(inside(kit::kDemoGateArea, world));
    SceneRules_Update();
    EXPECT_FALSE(Spoke_ChangePending()) << "the gate waits until the party walks into it";

    enterBuilding();  // and the gate takes the party in again
}

TEST_F(Stay, TheBuildingsChestOpensAndItsCampfireIsARestSpot) {
    vxtest::EnterFirstSpoke();
    gSpokeChange = SpokeChangeRequest{kit::kDemoBuildingSpoke, 0, 1, {6400, 128, -2240}, kit::kDemoBuildingPiece, -1, 0};
    Level_ChangeSpoke();
    ASSERT_EQ(gSpokeNumber, kit::kDemoBuildingSpoke);
    gPCData[0].owner = gNetState.localPlayerId;
    LoadTreasureLists();  // as the game data's start-up loads them
    LoadTreasureTables();
    const int32_t chest = WorldTag_Lookup(kit::DemoBuildingPropTag(kit::kDemoChestProp));
    const int32_t campfire = WorldTag_Lookup(kit::DemoBuildingPropTag(kit::kDemoCampfireRecord));
    ASSERT_TRUE(ObjTag_IsProp(chest));
    ASSERT_TRUE(ObjTag_IsProp(campfire));
    EXPECT_EQ(gTerrObjRecNo[ObjTag_ToWorldIndex(campfire)], kit::kDemoCampfireRecord);

    // The chest opens through its trap record and spills its treasure.
    const int before = gTerrObjCount;
    Player_UseTarget(0, chest);
    EXPECT_GT(gTerrObjCount, before);
    int candles = 0;
    for (int i = before; i < gTerrObjCount; ++i) candles += gTerrObj[i] && gTerrObjRecNo[i] == 26;
    EXPECT_GE(candles, 1) << "the chest's table always gives a candle";

    // The campfire asks for a rest.
    gPCRestState = PCREST_NONE;
    Monster[0].bodyState = BODY_NORMAL;
    Player_UseTarget(0, campfire);
    EXPECT_EQ(gPCRestState, PCREST_REQUESTED);
    gPCRestState = PCREST_NONE;
}

namespace {

// The segment-load messages sent so far: {dest, state, spoke} each.
std::vector<std::array<int32_t, 3>> SegLoadsSent() {
    std::vector<std::array<int32_t, 3>> out;
    for (const NetSentMessage& m : NetSend_Captured()) {
        if (m.type != Z4sys_segload) continue;
        ByteReader r(m.bytes);
        r.skip(8);
        const int32_t state = r.i32(), spoke = r.i32();
        out.push_back({m.dest, state, spoke});
    }
    return out;
}

}  // namespace

// The host announces the change, unloads once every other player is ready, loads, tells the
// joiners the new spoke, and lets everyone run again once every player in the world has loaded
// it (a player still in the menus does not hold the change).
TEST_F(Stay, AHostsChangeOfSpokeWalksItsJoinersThroughTheStates) {
    vxtest::EnterFirstSpoke();
    nettest::Host();
    gNetPlayerTable.location[1] = PLOC_TOWN;
    gNetPlayerTable.segmentLoad[1] = SEGLOAD_READY;  // its answer to the announcement
    gSpokeChange = SpokeChangeRequest{4, 0, 0, {0, 0, 0}, -1, -1, 0};
    Level_ChangeSpoke();
    EXPECT_EQ(gSpokeNumber, 4);
    const std::vector<std::array<int32_t, 3>> expected = {
        {0, SEGLOAD_READY, 0}, {0, SEGLOAD_KNOWN, 4}, {0, SEGLOAD_RUNNING, 0}};
    EXPECT_EQ(SegLoadsSent(), expected);
    EXPECT_EQ(gNetPlayerTable.segmentLoad[1], SEGLOAD_RUNNING);
    BackToSinglePlayer();
}

// A joiner told the new spoke changes itself; when the session ends, or the host has been
// silent past the limit, while it loads (waiting for the host's world), the network game and
// the stay end, and nothing more is reported.
TEST_F(Stay, AJoinerToldTheNewSpokeChangesItselfAndStopsWithTheSession) {
    vxtest::EnterFirstSpoke();
    // Into the building, then (the host silent) out again.
    for (bool hostSilent : {false, true}) {
        const int32_t spoke = hostSilent ? 0 : 4;
        nettest::Joiner();
        gGameState = GS_PLAY;
        gPCData[0].owner = nettest::kJoinerId;
        std::vector<uint8_t> known;
        {
            ByteWriter w;
            for (int32_t v : std::initializer_list<int32_t>{Z4sys_segload, nettest::kHostId, SEGLOAD_KNOWN, spoke, 0})
                w.i32(v);
            for (int i = 0; i < 3; ++i) w.f32(0.0f);
            known = w.data();
        }
        ProcMsg_Dispatch(nettest::kHostId, Z4sys_segload, known.data());
        ASSERT_TRUE(Spoke_ChangePending());
        EXPECT_EQ(gNetPlayerTable.segmentLoad[1], SEGLOAD_KNOWN);
        if (hostSilent)
            gNetState.hostSilence = kHostSilenceLimitMs + 1;
        else
            gNetState.sessionEnded = 1;
        Level_ChangeSpoke();
        EXPECT_EQ(gSpokeNumber, spoke) << hostSilent;
        EXPECT_TRUE(SegLoadsSent().empty()) << hostSilent;
        EXPECT_EQ(gNetState.running, 0) << hostSilent;
        EXPECT_EQ(gGameState, GS_HOSTQUIT) << hostSilent;
        BackToSinglePlayer();
    }
}

// A joiner's wait passes play no frame: a wait spinning through a minute's worth of frame-clock
// steps (a replayed game steps the clock a fixed time per pass) is not a minute of the host's
// silence, while a silence past the limit still ends the session.
TEST(StayWait, AJoinersWaitCountsTheHostsSilenceOnTheWallClock) {
    nettest::Joiner();
    gQuitGame = 0;
    gGameState = GS_PLAY;
    gFrameMs = kFrameMsCap;
    gNetState.hostSilence = 0;
    gNetState.sessionEnded = 0;
    for (int i = 0; i <= kHostSilenceLimitMs / kFrameMsCap + 10; ++i) ASSERT_FALSE(Stay_WaitBroken()) << i;
    EXPECT_LT(gNetState.hostSilence, kHostSilenceLimitMs);
    EXPECT_EQ(gNetState.running, 1);

    gNetState.hostSilence = kHostSilenceLimitMs + 1;
    EXPECT_TRUE(Stay_WaitBroken());
    EXPECT_EQ(gNetState.running, 0);
    EXPECT_EQ(gGameState, GS_HOSTQUIT);
    nettest::ResetRoles();
    NetSend_StopCapture();
    gGameState = GS_PLAY;
}

// A joiner the host took out of the session (silent while the session waited for it) finds
// its player gone from the table the host sent: its waits and its world loop end the session
// as when the host is lost, with one log line.
TEST(StayWait, AJoinerTheHostRemovedLeavesTheSession) {
    for (bool inWait : {true, false}) {
        nettest::Joiner();
        gQuitGame = 0;
        gGameState = GS_PLAY;
        gNetState.hostSilence = 0;
        gNetState.sessionEnded = 0;
        DebugLog_Clear();
        if (inWait) {
            ASSERT_FALSE(Stay_WaitBroken());
        } else {
            Net_CheckHostTimeout();
            ASSERT_EQ(gGameState, GS_PLAY);
        }
        gNetPlayerTable.playerId[1] = 0;  // the host's table, without this joiner
        if (inWait) {
            EXPECT_TRUE(Stay_WaitBroken());
        } else {
            Net_CheckHostTimeout();
            Net_CheckHostTimeout();
        }
        EXPECT_EQ(gNetState.running, 0) << inWait;
        EXPECT_EQ(gGameState, GS_HOSTQUIT) << inWait;
        const std::vector<std::string> log = vxtest::ReadLines("debug.log");
        EXPECT_EQ(std::count(log.begin(), log.end(), "MULTIPLAYER: THE HOST REMOVED THIS PLAYER FROM THE SESSION"), 1)
            << inWait;
    }
    nettest::ResetRoles();
    NetSend_StopCapture();
    gGameState = GS_PLAY;
}

// Only the host's messages prove the host alive: a joiner whose host has stopped leaves the
// session at the silence limit however busily another joiner still sends, while any message
// of the host's, even one the gate refuses (cut short), keeps it in.
TEST(StayWait, OnlyTheHostsMessagesKeepAJoinersSessionAlive) {
    constexpr int32_t kOtherJoinerId = 0x3303;
    struct Case {
        const char* what;
        int32_t sender;
        int32_t size;  // of its location message: 12 whole, 11 cut short
        bool staysIn;
    };
    for (const Case c : {Case{"the host", nettest::kHostId, 12, true},
                         Case{"the host, refused", nettest::kHostId, 11, true},
                         Case{"another joiner", kOtherJoinerId, 12, false}}) {
        SCOPED_TRACE(c.what);
        nettest::Joiner();
        gNetPlayerTable.playerId[2] = kOtherJoinerId;
        gQuitGame = 0;
        gGameState = GS_PLAY;
        gFrameMs = kFrameMsCap;
        ByteWriter w;
        for (int32_t v : {int32_t{Z4sys_ploc}, c.sender, int32_t{PLOC_WORLD}}) w.i32(v);
        for (int i = 0; i <= Net_SilenceLimitMs() / kFrameMsCap + 10 && gGameState == GS_PLAY; ++i) {
            NetMsg_Receive(c.sender, Z4sys_ploc, w.data().data(), c.size);
            Net_CheckHostTimeout();
        }
        EXPECT_EQ(gNetState.running, c.staysIn ? 1 : 0);
        EXPECT_EQ(gGameState, c.staysIn ? GS_PLAY : GS_HOSTQUIT);
    }
    nettest::ResetRoles();
    NetSend_StopCapture();
    gGameState = GS_PLAY;
}
