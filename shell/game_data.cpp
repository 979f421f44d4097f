/*
 * Brings the game's tables, art, sound and clocks up at program start and takes them down at the
 * end. InitStuff runs the loaders in a fixed order and returns 0, or -1 when audio or the frame
 * timer has failed; ShutdownGame closes the network session, saves the configuration and then
 * releases what was loaded. The interface pictures are held in gResidentArt and the card pages in
 * gGUIPages, each with a load and a release routine that must be kept in step.
 */
#include "shell/game_data.h"

#include <cstdio>
#include <cstring>

#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "characters/pc_equipment.h"
#include "characters/pc_levels.h"
#include "characters/pc_stats.h"
#include "characters/spell_table.h"
#include "characters/spoke_character_services.h"
#include "creatures/creature_poison.h"
#include "creatures/spoke_creature_services.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "objects/object_emitters.h"
#include "objects/particles.h"
#include "objects/spoke_object_services.h"
#include "objects/treasure.h"
#include "render/canvas_draw.h"
#include "render/card_device.h"
#include "render/card_pending.h"
#include "render/cursor.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/model_manager.h"
#include "render/overlay.h"
#include "render/screen.h"
#include "render/screen_effects.h"
#include "render/string_files.h"
#include "render/view.h"
#include "screens/automap.h"
#include "screens/pc_views.h"
#include "screens/screen_services.h"
#include "screens/text_box.h"
#include "script/message_packs.h"
#include "script/spoke_script_services.h"
#include "shell/config.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/environment.h"
#include "shell/frame_clock.h"
#include "shell/frame_timer.h"
#include "shell/game_paths.h"
#include "shell/idle.h"
#include "shell/level_services.h"
#include "shell/msg_requester.h"
#include "shell/music.h"
#include "shell/random.h"
#include "shell/sound_table.h"
#include "shell/speech_queue.h"
#include "shell/spoke.h"
#include "shell/status_message.h"
#include "world/terrain_services.h"
#include "world/texlist.h"

char gSaveGameName[kSaveNameBytes] = "Z4GAME.SAV";
ResidentArt gResidentArt;

namespace {

constexpr uint32_t kMaskKey = 0x00FF00;
constexpr int kAudioFailString = 5273;  // system string of the failed audio start (one "%d")
constexpr int kMenuButtonPage = 26;     // the main menu's panel and buttons

Bmp16* Masked(const char* name) { return Bmp16_MaskLoad(name, kMaskKey); }

// The card pages are set up first, then the pictures that gResidentArt owns. FreeResidentGFX
// releases the pictures, while the pages have their own release in QRTZ_ReleaseCardAssets.
void LoadResidentGFX() {
    DebugLog("LoadResidentGFX() VX5150 Card Assets: Begin");
    LoadCardAssets(true);
    DebugLog("LoadResidentGFX(): Begin");
    ResidentArt& a = gResidentArt;
    MsgReq_LoadPictures();  // the requester background and its eight buttons
    DebugLog("LoadGFX_BUTTONS(): Done");
    TextBoxArt_Load();  // the text boxes' and help pages' frames
    DebugLog("LoadGFX_TEXTWIN(): Done");
    a.invScroll[0] = Bmp16_Load("INTERFACE/INVSCROLLUP.BMP");
    a.invScroll[1] = Bmp16_Load("INTERFACE/INVSCROLLDOWN.BMP");
    a.invScroll[2] = Bmp16_Load("INTERFACE/INVSCROLLSKULL.BMP");
    a.tabButtons[0] = Masked("INTERFACE/INVENTORYTABBUTTONSILVER.BMP");
    a.tabButtons[1] = Masked("INTERFACE/INVENTORYTABBUTTONGOLD.BMP");
    a.scrollBar = Bmp16_Load("INTERFACE/SCROLLBAR_V3.BMP");
    a.talkScroll[0] = Bmp16_Load("INTERFACE/TALKUP.BMP");
    a.talkScroll[1] = Bmp16_Load("INTERFACE/TALKDOWN.BMP");
    a.talkScroll[2] = Bmp16_Load("INTERFACE/TALKSKULL.BMP");
    a.hSlider[0] = Bmp16_Load("INTERFACE/HSLIDERLEFT.BMP");
    a.hSlider[1] = Bmp16_Load("INTERFACE/HSLIDERRIGHT.BMP");
    a.hSlider[2] = Bmp16_Load("INTERFACE/HSLIDERSKULL.BMP");
    a.redX[0] = Masked("INTERFACE/REDXGLOW.BMP");
    a.redX[1] = Masked("INTERFACE/REDXCLASS.BMP");
    a.redX[2] = Masked("INTERFACE/REDXBUTTON.BMP");
    a.redX[3] = Masked("INTERFACE/REDXBUTTON_GLOW.BMP");
    a.camp = Masked("INTERFACE/CAMP02.BMP");
    DebugLog("LoadGFX_INTERFACE(): Done");
    DebugLog("LoadResidentGFX(): Done");
}

// Takes the pointer by reference so that the slot itself becomes null and gResidentArt keeps no
// pointer to a freed picture.
void FreeArt(Bmp16*& image) {
    Bitmap_Free(image);
    image = nullptr;
}

// Mirrors LoadResidentGFX. The loops cover whole arrays, but a new single picture such as the camp
// image needs its own line here.
void FreeResidentGFX() {
    ResidentArt& a = gResidentArt;
    MsgReq_FreePictures();
    TextBoxArt_Free();
    for (Bmp16*& b : a.invScroll) FreeArt(b);
    for (Bmp16*& b : a.tabButtons) FreeArt(b);
    FreeArt(a.scrollBar);
    for (Bmp16*& b : a.talkScroll) FreeArt(b);
    for (Bmp16*& b : a.hSlider) FreeArt(b);
    for (Bmp16*& b : a.redX) FreeArt(b);
    FreeArt(a.camp);
}

// The audio-failure text comes from the string file, so it is filled, never used as a format:
// the code is put in only when the text has exactly one "%d" and no other conversion.
void FormatAudioFailure(const char* text, int code) {
    int conversions = 0, decimals = 0;
    // A doubled percent sign is skipped as plain text, and any other one counts as a conversion.
    // "Error %d" counts 1 and 1, so the code is filled in; "%5d" counts as a conversion but not as
    // a decimal, so the code is appended in brackets instead.
    for (const char* c = text; *c; ++c) {
        if (*c != '%') continue;
        if (c[1] == '%') {
            ++c;
            continue;
        }
        ++conversions;
        if (c[1] == 'd') ++decimals;
    }
    if (conversions == 1 && decimals == 1) {
        Character_FormatText(text, code, "", gMessageBuffer, sizeof gMessageBuffer);
    } else {
        std::snprintf(gMessageBuffer, sizeof gMessageBuffer, "%s (%d)", text, code);
    }
}

}  // namespace

// Runs once the device and screen size are known, since the main view is built from them. Later
// steps lean on earlier ones: the failure message near the end needs the requester pictures from
// LoadResidentGFX. On failure it returns -1 and releases nothing itself.
int InitStuff() {
    DebugLog("InitStuff(): Begin");
    Screenshot_AllocBuffer();
    FrameClock_ResetTimeScale();
    InitPoisonIntervals();
    Stats_InitTables();
    Card_CheckVideoMemory();
    // Music counts as off during the whole of loading; the real setting is worked out near the
    // end.
    gMusicOn = 0;
    gSaveCounters[0] = gSaveCounters[1] = 0;

    LoadPaths();
    DebugLog("LoadPaths(): Done");

    // Restores the default name even if an earlier run of the program's code had changed it; the
    // size limit keeps the buffer terminated.
    std::snprintf(gSaveGameName, sizeof gSaveGameName, "%s", "Z4GAME.SAV");
    for (int row = 0; row < kMaxPartyRows; ++row) {
        gPartyMemberWords[row][0] = gPartyMemberWords[row][1] = 0;
        PCTalk_ClearSlot(row);
    }
    Item_InitSortOrder();
    Terrain_InitBuffers();

    InitSpells();
    DebugLog("InitSpells(): Done");
    InitSFXQ();
    DebugLog("InitSFXQ(): Done");

    NetMsg_Init();
    Spoke_ResetNumbers();
    Card_ResetClip2D();
    GameMap_ResetAreas();
    // Start-up begins as a local game. With running at 0, FrameClock_Tick treats this machine as
    // the one in charge of slow motion.
    gNetState.running = 0;
    gNetState.isHost = 0;
    ResetModelCaches();

    // The view is sized by the current canvas and screen. ShutdownGame frees its depth buffer as
    // its last step.
    Card_InitView(&gMainView, gCanvas, nullptr, gScreenWidth, gScreenHeight, 0, 0);
    DebugLog("InitCAM_ZBUF(): Done");

    LoadFONTS();
    DebugLog("LoadFONTS(): Done");
    LoadSTRINGS();
    DebugLog("LoadSTRINGS(): Done");

    LoadPointers();
    Cursor_Set(MPNTR_WAIT);
    DebugLog("LoadPointers(): Done");

    Card_SetTimerActive(1);
    SeedRandom();
    LoadTreasureTables();
    LoadTreasureLists();
    DebugLog("LoadTLISTS(): Done");

    IdleService();

    LoadResidentGFX();

    LoadCONFIG();
    DebugLog("LoadCONFIG(): Done");

    gNumItems = MakeITEMS();
    DebugLog("MakeITEMS(): Done");

    IName_Load();
    MName_Load();
    PName_Load();
    InitPCDisplay();
    DebugLog("InitPCDisplay(): Done");

    InitPlayers();
    DebugLog("InitPlayers(): Done");

    NPC_InitLevel();
    DebugLog("InitInterps(): Done");

    DebugLog("InitGRN(): Begin");
    ZEMGranny_Init();
    DebugLog("InitGRN(): Done");

    DebugLog("InitSPELL_EXT(): Begin");
    InitDecals();
    InitBoneEmitters();
    InitFireSwords();
    DebugLog("InitSPELL_EXT(): Done");

    InitSPELL_EFXLIST();
    DebugLog("InitSPELL_EFXLIST(): Done");
    EffectsSky_Init();
    InitEffects();
    DebugLog("InitSPELL_EFX(): Done");
    DebugLog("InitSPELL_PARTICLE(): Done");

    InitEmitterPresets();
    InitParticles();
    DebugLog("InitSPELL_EMITTERS(): Done");
    InitSPELL_PROPEFX();
    DebugLog("InitSPELL_PROPEFX(): Done");

    DebugLog("LoadSOUNDS(): Begin");
    LoadSOUNDS();
    DebugLog("LoadSOUNDS(): Done");

    LoadGMDATA();
    DebugLog("LoadGMDATA(): Done");

    Input_PollKeys();
    Mouse_ResetButtons();

    // Twelve game seconds pass per real second, so a full day of 86400 takes 7200 real seconds, or
    // two hours. Setting the time also works out the first daylight values.
    WorldTime_SetRate(12);
    SetWorldTime(gWorldTimeStart);
    DebugLog("SetWorldTime(): Done");

    InitLIGHTFADE();
    DebugLog("InitLIGHTFADE(): Done");

    Bloom_CreateEffect();
    Toon_CreateEffect();
    Bloom_CreateRenderTargets();

    // Bit 0 of the switches means music off: a value of 1 gives 0, a value of 2 gives 1.
    gMusicOn = (gSoundSwitches & 1) ? 0 : 1;

    IdleService();

    // Failures are gathered rather than returned at once, so the timer is still checked and logged
    // after an audio error.
    int result = 0;
    if (gAudioError != 0) {
        // The wait pointer has been up since the pointers were loaded, so the normal one is put
        // back before the player is asked to answer.
        Cursor_Set(MPNTR_PNTR);
        FormatAudioFailure(SysString(kAudioFailString), gAudioError);
        MsgReq_Show(gMessageBuffer);
        result = -1;
    }

    DebugLog("InitStuff(): @EXIT");
    // This catches only a timer that started but failed its check. One that could not be started
    // leaves the failed mark at 0 and does not end the game here.
    if (gD3DActive && D3DTimer_Failed()) {
        DebugLog("D3DTIMER FAILURE ABORT GAME");
        result = -1;
    }
    if (result != 0) return result;
    DebugLog("InitStuff(): Done");
    Card_CheckVideoMemory();
    return 0;
}

// Not a strict reverse of InitStuff. The session is closed and the settings are saved while
// everything is still loaded, and sound is stopped before the sound effects are freed.
void ShutdownGame() {
    Screenshot_FreeBuffer();
    Card_SetTimerActive(2);
    // The network fields are cleared only after the session has been closed, and are left alone
    // when none was open.
    if (gNetState.sessionOpen) {
        Multi_CloseSession();
        gNetState.sessionKind = 0;
        gNetState.running = 0;
        gNetState.isHost = 0;
        gNetState.location = 0;
    }
    SaveCONFIG();
    QRTZ_ReleaseCardAssets();
    Bloom_ReleaseRenderTargets();
    Toon_ReleaseEffect();
    Bloom_ReleaseEffect();
    Sound_StopAll();
    SpeechQueue_Clear();
    for (int row = 0; row < kMaxPartyRows; ++row) PCTalk_Free(row);
    if (gMusicOn) Music_Stop(0);
    SFX_FreeAll();
    EFXCACHE_Flush();
    FreeObjectEmitters();
    DoneEFX();
    NPCData_FreeKeyBuff();
    FreePCDisplay();
    FreeResidentGFX();
    GameMap_ResetAreas();
    FreeTreasureLists();
    FreeTreasureTables();
    FreeFONTS();
    PName_Free();
    MName_Free();
    SysString_Free();
    Terrain_FreeBuffers();
    ZEMGranny_Shutdown();
    Card_FreeViewDepthBuffer(&gMainView);
}

// Leaves one player: the table is zeroed, then the local player gets id 1 in row 0. Both places
// must carry the same id.
void InitPlayers() {
    std::memset(&gNetPlayerTable, 0, sizeof gNetPlayerTable);
    for (int row = 0; row < kMaxPartyRows; ++row) gPartyMemberWords[row][0] = gPartyMemberWords[row][1] = 0;
    gNetState.location = 0;
    gNetState.localPlayerId = 1;
    gNetPlayerTable.playerId[0] = 1;
}

void Spoke_ResetNumbers() {
    gSpokeNumber = 0;
    gEntryNumber = 0;
}

// Entries are blanked without being freed, so any bitmap still held would be lost; call
// QRTZ_ReleaseCardAssets before loading again. With onFirstUse set, page 26 is the only resident
// page loaded at once and the others wait until they are needed; without it, all resident pages
// load now.
void LoadCardAssets(bool onFirstUse) {
    for (GUIPageEntry& entry : gGUIPages) entry = GUIPageEntry{};
    for (int page = 0; page < kGUIPages; ++page) {
        if (!GUIPage_IsResident(page)) continue;
        if (onFirstUse && page != kMenuButtonPage)
            GUIPage_LoadOnFirstUse(page);
        else
            VX5150_LoadGUIPage(page);
    }
    GreyIcons_Create();
    UI_AllocViewBuffers();
}

void QRTZ_ReleaseCardAssets() {
    UI_FreeViewBuffers();
    GreyIcons_Free();
    // Resident pages go through their own release first, from page 29 down. The loop after it then
    // frees whatever bitmaps the table still holds, resident or not.
    for (int page = 29; page >= 0; --page)
        if (GUIPage_IsResident(page)) VX5150_ReleaseGUI(page);
    for (int page = 0; page < kGUIPages; ++page) {
        GUIPageEntry& entry = gGUIPages[page];
        if (entry.bitmap) {
            DebugLog("QRTZ_ReleaseCardAssets( %d ) - RELEASING GUI TEXTURE", page);
            Bitmap_Free(entry.bitmap);
            if (entry.texture)
                GUIPage_FreeTexture(page);
            else
                DebugLog("QRTZ_ReleaseCardAssets( %d ) - VTEX NULL!", page);
        } else {
            DebugLog("QRTZ_ReleaseCardAssets( %d ) - GUI NOT LOADED", page);
        }
        // Cleared after the frees, because GUIPage_FreeTexture is given only the page number while
        // the entry still holds the texture. A second call then finds nothing left to free in the
        // table.
        entry.bitmap = nullptr;
        entry.texture = nullptr;
    }
}
