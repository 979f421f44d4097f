// The spoke loader: the loading screen, LoadSegment, UnloadSegment and InitLevel.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "characters/mounts.h"
#include "characters/party_roster.h"
#include "characters/pc_orders.h"
#include "characters/spoke_character_services.h"
#include "creatures/combat_events.h"
#include "creatures/lasting_spells.h"
#include "creatures/monster_data.h"
#include "creatures/random_encounters.h"
#include "creatures/spawning.h"
#include "creatures/spoke_creature_services.h"
#include "net/net_state.h"
#include "net/spoke_net_messages.h"
#include "net/world_sync_messages.h"
#include "objects/gobj.h"
#include "objects/object_defs.h"
#include "objects/object_grid.h"
#include "objects/object_load.h"
#include "objects/particles.h"
#include "objects/path_map_cache.h"
#include "objects/scene_traps.h"
#include "objects/spoke_object_services.h"
#include "objects/storm_spells.h"
#include "objects/world_items.h"
#include "platform/sys/sys.h"
#include "render/card_bsp_services.h"
#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/card_pending.h"
#include "render/gui_text.h"
#include "render/screen.h"
#include "render/string_files.h"
#include "render/view.h"
#include "screens/automap.h"
#include "screens/segment_files.h"
#include "script/event_code.h"
#include "script/fountains.h"
#include "script/object_spitters.h"
#include "script/scene.h"
#include "script/message_packs.h"
#include "script/spoke_script_services.h"
#include "shell/ambient_sound.h"
#include "shell/audio.h"
#include "shell/camera.h"
#include "shell/debug_log.h"
#include "shell/dialog_queue.h"
#include "shell/entry.h"
#include "shell/environment.h"
#include "shell/game_loop.h"
#include "shell/idle.h"
#include "shell/level_services.h"
#include "shell/music.h"
#include "shell/player_input.h"
#include "shell/sound_table.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "shell/spoke_tables.h"
#include "shell/stay.h"
#include "shell/view_projection.h"
#include "shell/world_to_screen.h"
#include "world/bsp.h"
#include "world/sky.h"
#include "world/terrain_services.h"
#include "world/water_surface.h"

int32_t gSpokeNumber = 0;
int32_t gEntryNumber = 0;
int32_t gEntryPoint[4] = {0, 0, 0, 0};
int32_t gInLevel = 0;
// The requested spoke starts equal to gSpokeNumber, so no change is pending at startup.
SpokeChangeRequest gSpokeChange = {0, 0, 0, {0, 0, 0}, -1, -1, 0};

float gLoadProgress = 0;
float gViewDistanceCells = 64.0f;
int32_t gSkyFlags = 0;
int32_t gSpokeStarsOn = 0;
int32_t gTerrainMeshLoaded = 0;
int32_t gClearToBlack = 0;
int32_t gZoneFogActive = 0;
int32_t gRandomEncountersOff = 1;
int32_t gLoadAtPosition = 0;
float gLoadPosition[3] = {0, 0, 0};
int32_t gPlacedByLoader = 0;
int32_t gPartyPosition[3] = {0, 0, 0};
int32_t gSavedHeading = 0;
int32_t gViewHeights[2] = {0, 0};
int32_t gFirstPassModels = 0;
int32_t gFirstPassCreatures = 0;
float gBSPRenderScale = 32.0f;
char gLoadScreenImage[256] = "";

namespace {

constexpr int kLoadScreenPage = 38;
constexpr int kAreaWide = 212;
constexpr int kAreaNormal = 211;
constexpr int kNameFont = 41;
constexpr int kSpokeNoScene = 39;
constexpr float kTerrainViewCells = 104.0f;
constexpr float kSkyDomeRadius = 512.0f;
// Both fog rows are the last five arguments of Env_SetSpokeFog, in that order. LoadBspSpoke picks
// kTownFog for a scene row with a sky and kInteriorFog otherwise.
constexpr int32_t kInteriorFog[5] = {4096, 6552, 40960, 82178, 1};
constexpr int32_t kTownFog[5] = {1536, 6400, 14336, 65536, 1};

void LogSeg(const char* what) { DebugLog("LOAD SEGMENT: %d %s", gSpokeNumber, what); }

// LoadSegment sets defaults through this first; the terrain loader and scene rows with encounter
// values then overwrite them, so the spoke's own values must come later.
void SetEncounterValues(int32_t retry, int32_t distance, int32_t idle, int32_t after) {
    gEncounterTiming.retryDelay = retry;
    gEncounterTiming.distance = distance;
    gEncounterTiming.idleInterval = idle;
    gEncounterTiming.afterEncounter = after;
}

// Used by terrain spokes directly and by LoadSegment for BSP spokes that want a sky. It frees dome
// slot 0 before filling it, so the slot is replaced and not added to.
void LoadSkyDomeFresh() {
    ClearSkyGlobals();
    FreeSkyDome(0);
    gSkyDome[0] = LoadSkyDome(SkyDomeTable[0][0], 0, kSkyDomeRadius);
}

// Builds an outdoor spoke. The entry point must be set before the start position is taken from it,
// and the view must stand at that position before the terrain is built around it. The sky dome is
// loaded here because gSkyFlags bit 0 stays clear for terrain, so LoadSegment's own sky step is
// skipped.
void LoadTerrainSpoke() {
    gBSPRenderScale = 128.0f;
    LogSeg("TERRAIN BEGIN");
    Water_SelectArt(0);
    Card_ViewSetZoom(&gMainView, gMainView.zoom);
    gViewDistanceCells = kTerrainViewCells;
    View_SetDrawDistance(kTerrainViewCells * 1024.0f);
    LogSeg("FOVANDYON SET");
    Spoke_SetEntryPoint();
    float start[3];
    // A given load position replaces the entry point's x, y and z. The heading in gEntryPoint[3]
    // is not part of the start position.
    if (gLoadAtPosition) {
        std::memcpy(start, gLoadPosition, sizeof start);
    } else {
        for (int i = 0; i < 3; ++i) start[i] = static_cast<float>(gEntryPoint[i]);
    }
    // UnloadSegment frees the terrain only when this is set. gTerrainMeshLoaded can't serve for
    // that, since BSP spokes with a sky set it too.
    gSpokeHasTerrain = 1;
    View_SetPosition(start);
    LoadScreen_AddProgress(5);
    TERRQUAD_INITTERRAIN(&gMainView, start);
    LoadScreen_AddProgress(65);
    LogSeg("TERRAINMESH LOADED");
    gTerrainMeshLoaded = 1;
    gEnvKind = gSpokeNumber == 1 ? ENV_ZONE : ENV_DAY;
    Env_ApplyFogColour();
    gRandomEncountersOff = 0;
    SetEncounterValues(5000, 5120, 60000, 30000);
    LogSeg("TERRAIN DONE");
    int cells = static_cast<int>(kTerrainViewCells);
    // With 104 cells the two scaled distances are 10400 and 106496; the second equals the draw
    // distance set above.
    Env_SetSpokeFog(gEnvKind, 255, 4096, cells * 100.0f, 40960, cells * 1024.0f, 1.0f);
    gSpokeStarsOn = 1;
    LoadSkyDomeFresh();
}

// Builds a BSP spoke from its scene row. Without a row no grid is created and no piece is loaded,
// so gWorldGrid stays null and gBSPRenderScale keeps LoadSegment's 32; the entry point is still
// set.
void LoadBspSpoke() {
    LoadScreen_AddProgress(5);
    if (gSpokeNumber == kSpokeNoScene) FatalError("SCENE #39 DOES NOT EXIST");
    const SceneRow* row = Spoke_SceneRow(gSpokeNumber);
    if (row) {
        if (row->waterArt >= 0) Water_SelectArt(row->waterArt);
        // Any other clear value leaves the 0 that LoadSegment has set.
        if (row->clear == CLEAR_BLACK) gClearToBlack = 1;
        if (row->clear == CLEAR_NOT_BLACK) gClearToBlack = 0;
        gBSPRenderScale = 64.0f;
        gViewDistanceCells = static_cast<float>(row->viewCells);
        View_SetDrawDistance(gViewDistanceCells * 1024.0f);
        if (row->sky) {
            // Only bit 0, the wish for a sky, is set here. LoadSegment does the loading afterwards
            // and adds bit 1.
            gSkyFlags |= 1;
            gSpokeStarsOn = 1;
            gTerrainMeshLoaded = 1;
            gEnvKind = ENV_TOWN;
            Env_ApplyFogColour();
        }
        gRandomEncountersOff = row->encountersOff;
        // A zero first value means the row has no timing of its own, and LoadSegment's defaults
        // stay.
        if (row->encounter[0] != 0)
            SetEncounterValues(row->encounter[0], row->encounter[1], row->encounter[2], row->encounter[3]);
        Card_CreateWorldCache(0);
        // An indoor spoke's grid has no cells: every piece is found through its own rectangle,
        // and the objects inside the pieces are kept in the pieces' leaf lists.
        gWorldGrid = Terrain_Null(0, 0);
        if (!gWorldGrid) FatalError("ZORN4: Terrain_Create Error");
        AddNullBSP();
        // Each piece brings its own share of the progress bar, so a row's shares have to be kept
        // in balance with the fixed steps when pieces are added.
        for (int i = 0; i < row->numPieces; ++i) {
            const ScenePiece& p = row->pieces[i];
            TerrainBSPLoad(gWorldGrid, p.name, p.gridX, p.gridZ, p.width, p.depth, 0, 0, 0, p.xAdjust, p.zAdjust, 0);
            LoadScreen_AddProgress(static_cast<float>(p.progress));
        }
        const int32_t* fog = row->sky ? kTownFog : kInteriorFog;
        Env_SetSpokeFog(gEnvKind, 255, static_cast<float>(fog[0]), static_cast<float>(fog[1]),
                        static_cast<float>(fog[2]), static_cast<float>(fog[3]), static_cast<float>(fog[4]));
        LoadScreen_AddProgress(static_cast<float>(row->fogProgress));
    }
    Spoke_SetEntryPoint();
}

// Runs on a network client in place of LoadObjectsHere. It asks the host and then waits with the
// loading screen still drawn and IdleService still called, until syncFlag drops.
void LoadObjectsFromHost() {
    LogSeg("SRQ INIT BEGIN");
    // Raised before the request goes out; set afterwards, it could overwrite an answer that had
    // already cleared it.
    gNetState.syncFlag = 1;
    NetMsg_SRQINIT();
    LoadScreen_AddProgress(5);
    plat::ReplayPeerWait waiting;
    while (gNetState.syncFlag) {
        if (gD3DActive) Card_BeginFrame();
        IdleService();
        // A host silent past the session's limit is lost, as one that closed the session.
        if (gNetState.connectionLost || Stay_WaitBroken()) {
            // Clearing the flag is what ends the wait. Loading then runs on to its end with the
            // session marked as stopped, and the game state carries the loss to the caller.
            gNetState.syncFlag = 0;
            gNetState.running = 0;
            gGameState = GS_HOSTQUIT;
        }
        // Bit 0 is left out because the frame was already begun at the top of the loop.
        LoadScreen_Draw(2, gLoadProgress);
        if (gD3DActive) Card_EndScene();
    }
    LogSeg("SRQ DONE!");
}

void LoadObjectsHere() {
    LogSeg("LOAD OBJECTS BEGIN");
    LoadScreen_AddProgress(5);
    char name[32];
    // Only -1 leads to the master object lists. Any other result means the segment file supplied
    // the objects, and reading the lists as well would bring them in a second time.
    if (SegRead_Segment(Seg_GamFileName(gSpokeNumber, name)) == -1) {
        LogSeg("READ OBJECT MASTER FILES");
        // Terrain spokes read no lists here. For the others, lists are numbered from 1 and read
        // until Spoke_ObjectListName returns null, so a gap in the numbering would hide the lists
        // behind it.
        if (gSpokeNumber >= kTerrainSpokes) {
            gWorldTagBase[0] = 0;
            if (!Spoke_NoObjectLists(gSpokeNumber))
                for (int n = 1; const char* list = Spoke_ObjectListName(gSpokeNumber, n); ++n) LoadBspObjects(list, n);
        }
    }
    LoadScreen_AddProgress(5);
    LogSeg("CONTROLLER OBJECTS OK!");
}

// The ambient sounds of the left spoke stop and are forgotten.
void StopAmbientSounds() {
    for (AmbientChannel& c : gAmbientChannel) {
        // A channel is stopped only when it has both a sound and an instance; -1 in either means
        // there is nothing to stop.
        if (c.sound >= 0 && c.instance >= 0) Sound_Stop(c.sound, c.instance);
        c.sound = -1;
        c.instance = -1;
        c.timer = 0;
    }
}

}  // namespace

// Only records the request; no loading happens here. The entry number is zeroed because exactEntry
// makes `point` the place of arrival.
void Level_RequestSpokeChange(int spoke, int piece, const float* point, int switchIndex, int switchValue) {
    gSpokeChange.spoke = spoke;
    gSpokeChange.entry = 0;
    gSpokeChange.exactEntry = 1;
    for (int i = 0; i < 3; ++i) gSpokeChange.point[i] = point[i];
    gSpokeChange.piece = piece;
    gSpokeChange.switchIndex = switchIndex;
    gSpokeChange.switchValue = switchValue;
}

// There is no separate pending flag: a request naming the spoke already being played doesn't count
// as pending, and writing gSpokeNumber into the request cancels it.
bool Spoke_ChangePending() { return gSpokeChange.spoke != gSpokeNumber; }

char* Seg_GamFileName(int spoke, char* buffer) {
    // Spoke 7 gives "Z4SEG07.GAM", 12 bytes with the terminator, which fits the fixed 16.
    std::snprintf(buffer, 16, "Z4SEG%02d.GAM", spoke);
    return buffer;
}
char* Seg_LstFileName(int spoke, char* buffer) {
    std::snprintf(buffer, 16, "Z4SEG%02d.LST", spoke);
    return buffer;
}
char* Seg_NfoFileName(int spoke, char* buffer) {
    std::snprintf(buffer, 16, "Z4SEG%02d.NFO", spoke);
    return buffer;
}
char* Spoke_FilePath(int spoke, char* buffer, int size, const char* name) {
    std::snprintf(buffer, static_cast<size_t>(size), "Spoke%d/%s", spoke, name);
    return buffer;
}

// Fog distance and far distance are set together so that they can't drift apart; change the draw
// distance through here.
void View_SetDrawDistance(float distance) {
    View_SetFogDistance(distance);
    View_SetFarDistance(&gMainView, distance);
}

void Spoke_ResetViewHeights() { gViewHeights[0] = gViewHeights[1] = gScreenHeight; }

void LoadScreen_PercentText(float percent, char* out, int size) {
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    // The cast drops the fraction, so 65.9 shows as "65%" and 100% appears only when the full
    // value is reached.
    std::snprintf(out, static_cast<size_t>(size), "%d%c", static_cast<int>(percent), '%');
}

// Draws one whole loading frame: backdrop, spoke name and percentage box. Callers that own the
// frame leave out the matching flag bit; LoadScreen_Reset and LoadScreen_AddProgress pass 3 for a
// complete frame.
void LoadScreen_Draw(int flags, float percent) {
    char name[256], base[224];
    Spoke_SceneImageName(base, sizeof base);
    bool wide = UI_IsWideScreen();
    std::snprintf(name, sizeof name, "%s%s", base, wide ? "_ws.bmp" : "_ns.bmp");
    // The screen is redrawn at every progress step, so the picture is reloaded only when its name
    // changes, through a new scene image or a switch between wide and normal screen.
    if (std::strcmp(name, gLoadScreenImage) != 0) {
        VX5150_ReleaseGUI(kLoadScreenPage);
        VX5150_LoadGUI(kLoadScreenPage, name);
        std::snprintf(gLoadScreenImage, sizeof gLoadScreenImage, "%s", name);
    }
    if (!gD3DActive) return;  // nothing to draw on
    if (flags & 1) Card_BeginFrame();
    Card_Clear(kClearAll, 0, 0, gScreenWidth, gScreenHeight, 0, 0, 0, 0.0f);
    QRTZ_GUI_DrawBackdrop(kLoadScreenPage, wide ? kAreaWide : kAreaNormal);
    if (gSpokeNumber >= 0 && gSpokeNumber <= kMaxSpoke) {
        // Places the name relative to the box height: a height of 100 gives (511 - 50) / 2 + 40 =
        // 270. The x below centres it on 640, so a name 200 wide starts at 540.
        int y = (511 - gTwoLineBoxHeight / 2) / 2 + 40;
        const char* name = SysString(kSpokeNameString + gSpokeNumber);
        GUIText_Draw(kNameFont, name, 640 - GUIText_Width(kNameFont, name) / 2, y, 0xFFFFFF);
    }
    char text[16];
    LoadScreen_PercentText(percent, text, sizeof text);
    UI_ShowTwoLineBox(SysString(kLoadingTitleString), text);
    if (flags & 2) Card_EndFrame();
}

void LoadScreen_Reset() {
    gLoadProgress = 0;
    LoadScreen_Draw(3, gLoadProgress);
}

// Adds to the total and redraws at once. The clamp lets the steps of a load sum to more than 100
// without harm to the display.
void LoadScreen_AddProgress(float percent) {
    gLoadProgress += percent;
    if (gLoadProgress < 0) gLoadProgress = 0;
    if (gLoadProgress > 100) gLoadProgress = 100;
    LoadScreen_Draw(3, gLoadProgress);
}

// Builds the spoke in a fixed order: shared lists and words are emptied, defaults are set, then
// come the world geometry, sky, scene and traps, objects, and last what is derived from them. A
// new reset belongs before the terrain or BSP loader, or it would wipe what the loader has set.
// For a terrain spoke loading its own objects the progress steps are 5 + 5 + 65 + 10 + 5 + 5 + 5 =
// 100; a network client ends at 95.
void LoadSegment() {
    LoadScreen_Reset();
    gMouseHoldWord = 0;
    gPartyWords[1] = 0;
    gNetActionRequest = 0;
    gFirstPassModels = 1;
    gFirstPassCreatures = 1;
    LogSeg("START");

    Dialog_Reset();
    gPlayerTarget = -1;
    ClearInputCommands();
    gLightMode = -1;
    Spoke_ResetViewHeights();
    LogSeg("INITSKYANDTREE DONE!");

    ShortenEncounterDelay();
    ClearWorldItemList();
    OLISTCLEAR();
    LLISTRESET();
    ClearTempLights();
    LogSeg("INITLISTS DONE!");

    ClearMonsterRows();
    Mount_ResetAll();
    LogSeg("INITMONSTERS DONE!");

    ClearColorLights();
    InitDecals();
    InitBoneEmitters();
    InitFireSwords();
    ClearLastingSpells();
    FreeEffects();
    ClearStormSpells();
    InitParticles();
    LogSeg("INITEFX DONE!");

    NPC_ResetTalkState();
    LogSeg("INITNPC DONE!");
    ClearMissiles();
    LogSeg("INITMISSILE DONE!");
    ZEMEvent_ClearQueue();
    LogSeg("INITEVQUEUES DONE!");

    PCOrder_Clear(-2);
    gWorldGrid = nullptr;
    gSpokeHasTerrain = 0;
    // The loaders only turn these words on where a spoke needs them, and the BSP loader ORs into
    // gSkyFlags, so the values of the last spoke must be gone by now.
    gSkyFlags = 0;
    gSpokeStarsOn = 0;
    gTerrainMeshLoaded = 0;
    gClearToBlack = 0;
    gZoneFogActive = 0;
    Camera_ResetForLoad();
    gDayFogColour[0] = 40;
    gDayFogColour[1] = 70;
    gDayFogColour[2] = 120;
    // Random encounters are off unless the terrain loader or a scene row turns them on.
    gRandomEncountersOff = 1;
    SetEncounterValues(10000, 5120, 240000, 30000);
    gEnvKind = ENV_BLACK;
    Env_ApplyFogColour();
    ResetBspObjectInfo();
    ResetTerrObjects();
    FreePathMaps();
    Fountains_Create();
    LoadScreen_AddProgress(5);
    // Stays at 32 only when neither loader raises it to 128 or 64.
    gBSPRenderScale = 32.0f;

    if (gSpokeNumber >= 0 && gSpokeNumber < kTerrainSpokes)
        LoadTerrainSpoke();
    else
        LoadBspSpoke();

    // Bit 1 is added after Sky_Load so that UnloadSegment knows there is a sky to free.
    if (gSkyFlags & 1) {
        LoadSkyDomeFresh();
        Sky_Load(&gMainView);
        gSkyFlags |= 2;
    }
    LogSeg("BSP LOAD DONE!");

    Scene_Load();
    LoadSceneTraps();

    // The host of a network game and a game without a network load the objects themselves; only a
    // client asks for them.
    if (gNetState.running && !gNetState.isHost)
        LoadObjectsFromHost();
    else
        LoadObjectsHere();

    LogSeg("OBJECTS LOADED OK!");
    LoadScreen_AddProgress(5);
    ObjectSpitters_Create();
    ObjectSpinSpits_Create();
    Scene_PreloadEventSounds();
    LogSeg("BSPSFX LOADED OK!");
    PreloadSpokeMonsters(gSpokeNumber);
    LoadScreen_AddProgress(5);
    GameMap_Load(gSpokeNumber);

    // The models, lights and world of this spoke are new, so the light list and the lighting are
    // marked for rebuilding.
    gModelLightListRebuild = 1;
    gLightMode = -1;
    gForceRelight = 1;
    gCameraUnderWater = 0;
    // Needs BSPMapTable and gBSPCount as the loader left them, so it can't move ahead of the piece
    // loading.
    BuildWaterSurfaces(BSPMapTable, gBSPCount);
    ClearMouseOverTarget();
    LogSeg("DONE!");
    LoadScreen_AddProgress(5);
    // Adding zero leaves the total alone but still draws and ends a frame, so the final percentage
    // is presented two more times.
    LoadScreen_AddProgress(0);
    LoadScreen_AddProgress(0);
    Mouse_ResetButtons();
    if (Music_IsCombat()) Music_EndCombat();
}

// Takes the spoke apart. Effects, scene and traps go before the terrain, models and BSP pieces,
// and the world grid is dropped only after the steps that still read it.
void UnloadSegment() {
    if (Music_IsCombat()) Music_EndCombat();
    FreeWaterSurfaces();
    if (gD3DActive) {
        Card_FlushLightmapCache();
        Card_FlushWorldCache();
    }
    FreeColorLights();
    FreeDecals();
    FreeBoneEmitters();
    FreeFireSwords();
    gSpellTarget = 0;
    ClearMissiles();
    ClearLastingSpells();
    FreeEffects();
    ClearStormSpells();
    InitParticles();
    FreeSceneTraps();
    Scene_Free();
    gTerrainMeshLoaded = 0;
    // Tests the loaded bit and not the wanted bit, so Sky_Free runs only after a Sky_Load.
    if (gSkyFlags & 2) {
        Sky_Free();
        gSkyFlags = 0;
    }
    if (gSpokeHasTerrain) {
        Terrain_Free();
        gSpokeHasTerrain = 0;
    }
    FreeTerrObjects();
    DoneMonsters();
    UnloadItemAndPropModels();
    FreeSkyDome(0);
    FreeSkyDome(1);
    FreePathMaps();
    SFX_FreeNonResident();
    // Leaf links are cleared while the maps still exist; FreeSegmentBSPs comes after this. Table
    // entries can lack a map, hence the test.
    for (int i = 0; i < gBSPCount; ++i)
        if (BSPMapTable[i].map) BSP_ClearLeafLinks(BSPMapTable[i].map);
    // The grid is null when the spoke was built without one, and its tile list is cleared only
    // when it holds BSP pieces.
    if (gWorldGrid && gWorldGrid->nBsps > 0) TileList_Clear(gWorldGrid);
    FreeSegmentBSPs(gWorldGrid);
    gWorldGrid = nullptr;
    Card_DestroyWorldCache();
    DialogQueue_Clear();
    GameMap_Free();
    StopAmbientSounds();
    EFXCACHE_Flush();
    Mouse_ResetLook();
}

// Prepares a new stay in the world and ends by building gSpokeNumber's spoke, so that number and
// the entry data must be set before the call.
void InitLevel() {
    gNetServiceWord = 0;
    gInputWord = 0;
    ClearInputCommands();
    Spoke_ResetViewHeights();
    // Makes the request match the current spoke; otherwise Spoke_ChangePending would stay true
    // after arrival.
    gSpokeChange.spoke = gSpokeNumber;
    Level_ResetWords();
    gLightMode = -1;
    gForceRelight = 1;
    gZoneFogActive = 0;
    // Every party row is reset, whether or not a character occupies it.
    for (int slot = 0; slot < kPartyRows; ++slot) {
        PC_ResetLevelSlot(slot);
        PC_SetHandMode(slot, 2, 0, 1);
    }
    View_SetFollowedView(&gMainView);
    gPlayerTarget = -1;
    View_SetFollowFlags(1, 1);
    gFollowedCreature = -1;
    Monster_SetActivationRange();
    ClearPCMonsters();
    QuestText_Open();
    Dialog_Reset();
    ClearColorLights();
    InitDecals();
    InitBoneEmitters();
    InitFireSwords();
    ClearPathMapCache();
    ClearLastingSpells();
    FreeEffects();
    ClearStormSpells();
    InitParticles();
    // Set before the load, so code called by LoadSegment already sees the level as entered.
    gInLevel = 1;
    LoadSegment();
    // Input is polled and the mouse state reset after the long load, so the level starts from the
    // present state of the devices.
    Input_PollKeys();
    Mouse_ResetButtons();
    Mouse_ResetLook();
}
