/*
 * Drives the whole run as a state machine: PlayTheGame loads the game data, then keeps calling the
 * code that belongs to gGameState until gQuitGame is set, and finally shuts everything down. What
 * runs next is decided by gGameState, which the helpers here rewrite as they finish. A new game
 * wipes the archive and work files, collects chosen heroes in the gPending arrays, and copies them
 * into the party just before the world is entered. Network games reach the same play and load
 * states, but gNetState.running makes those skip the story movie, the hero copy and the save
 * screen.
 */
#include "shell/game_loop.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "characters/mounts.h"
#include "characters/party_roster.h"
#include "characters/pc_orders.h"
#include "characters/spoke_character_services.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "platform/sys/files.h"
#include "platform/sys/sys.h"
#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/card_pending.h"
#include "render/cursor.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/input_frame.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "render/string_files.h"
#include "render/virtual_screen.h"
#include "screens/automap.h"
#include "screens/save_load.h"
#include "screens/screen_services.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/game_data.h"
#include "shell/idle.h"
#include "shell/movies.h"
#include "shell/music.h"
#include "shell/sound_table.h"
#include "shell/status_message.h"
#include "shell/stay.h"
#include "shell/str_helpers.h"
#include "shell/world_dump.h"

int32_t gGameState = GS_INTRO;
int32_t gScreenPartyRow = 0;
MenuButtonList gMenuButtons = {kMainMenuButtons, {4, 5, 1, 2, 11, 3}};
int32_t gMenuIdleMs = 0;

namespace {

constexpr MenuButtonList kMainList = {kMainMenuButtons, {4, 5, 1, 2, 11, 3}};
// Only four of the six id places are filled. The other two are zero and go unread, because
// MainMenu_Draw stops at the count.
constexpr MenuButtonList kNetList = {kNetMenuButtons, {6, 7, 8, 9}};
constexpr int kMenuPanelX = 526;
constexpr int kMenuPanelY = 286;
constexpr int kButtonX = 31;
constexpr int kButtonY = 44;
constexpr int kButtonStep = 56;
constexpr int kButtonW = 169;
constexpr int kButtonH = 52;
constexpr int kMainMenuPage = 25;
constexpr int kMenuButtonPage = 26;
constexpr int kAreaMenuBackdrop = 144;   // on page 25
constexpr int kAreaMenuPanel = 145;      // the rest on page 26
constexpr int kAreaMenuButton = 146;     // + row
// The plain buttons run from 146 to 151 for rows 0 to 5, directly below this first lit one. Six
// rows are therefore the most this numbering can hold.
constexpr int kAreaMenuButtonLit = 152;  // + row
constexpr int kAreaMenuTitle = 213;
constexpr int kMenuTextFont = 37;
constexpr int kMenuLabelFont = 47;
constexpr int kMenuLabelFontLit = 38;
constexpr int kMenuLabelBytes = 128;
constexpr const char* kMenuNotice = "Vornak demonstration data - every picture drawn by the data kit";
constexpr const char* kMenuVersion = "VX5150 1.60K";
constexpr int32_t kAttractAfterMs = 60000;
constexpr int kWorkSegments = 64;

enum MenuButton : int {
    BTN_MULTIPLAYER = 1, BTN_OPTIONS = 2, BTN_EXIT = 3, BTN_NEWGAME = 4, BTN_LOADGAME = 5,
    BTN_NET_KIND_0 = 6, BTN_NET_KIND_2 = 8, BTN_BACK = 9, BTN_MOVIE = 11,
};

enum Movie : int { MOVIE_OPENING = 0, MOVIE_STORY = 1, MOVIE_LOGO_A = 2, MOVIE_LOGO_B = 3, MOVIE_ATTRACT = 4, MOVIE_EXTRA = 6 };

// Hides the pointer for one movie and shows it again afterwards. The intro and attract sequences
// call VX5150_HandleIntro directly instead, so that the pointer does not reappear between their
// movies.
void PlayMovie(int number) {
    Cursor_Show(0);
    VX5150_HandleIntro(1, number);
    Cursor_Show(1);
}

// Returns early when no session is open and then leaves the other fields as they were, which is
// why MainMenu_Run clears running and isHost itself after calling this.
void CloseOpenSession() {
    if (!gNetState.sessionOpen) return;
    Multi_CloseSession();
    gNetState.sessionKind = 0;
    gNetState.running = 0;
    gNetState.isHost = 0;
    gNetState.location = 0;
}

void DeleteIfPresent(const char* name) {
    if (plat::FileExists(name)) plat::DeleteFile(name);
}

// Sets up for a stay in the world and runs it; afterwards the state is 9 after a load
// request, else 0. The resident pages not read yet are read here, under the wait pointer,
// rather than one by one in the first frames of the world.
void RunStay(const char* saveName, int loadFlag) {
    Cursor_Show(0);
    IdleService();
    Cursor_Set(MPNTR_WAIT);
    GUIPage_LoadWaiting();
    Card_SetTimerActive(1);
    Cursor_Show(1);
    IdleService();
    EnterSpoke(saveName, loadFlag);
    FrameClock_ResetTimeScale();
    Sound_StopAll();
    Card_SetTimerActive(2);
    gGameState = gGameState == GS_LOADREQUEST ? GS_LOADGAME : GS_MAIN;
}

void RunPlayState() {
    // In a network game the picks are left alone here, since this copy is only for heroes made on
    // the local creation screen.
    if (!gNetState.running) {
        PlayMovie(MOVIE_STORY);
        Party_AddCreatedPCs();
    }
    // The state may have changed while the movie ran. In that case the stay is dropped, although
    // the picks have already been moved into the party.
    if (gGameState != GS_PLAY) return;
    Roster_ResetPick();
    gNewGameFlag = 1;
    RunStay("", 0);
}

void RunLoadState() {
    // Set before the save screen opens, so that leaving it without a choice falls back to the
    // menu. If the screen raises GS_LOADREQUEST meanwhile, the state becomes GS_LOADGAME and
    // PlayTheGame comes round to this function again.
    gGameState = GS_MAIN;
    if (!gNetState.running) {
        if (SaveLoad_Run(gScreenPartyRow, 0, 0) != 0) {
            gGameState = gGameState == GS_LOADREQUEST ? GS_LOADGAME : GS_MAIN;
            return;
        }
    }
    // MainMenu_Run keeps this page loaded when it leaves for GS_LOADGAME, so it is released here,
    // once the load is going ahead.
    VX5150_ReleaseGUI(kMainMenuPage);
    Card_SetTimerActive(1);
    gGameState = GS_PLAY;
    Roster_ResetPick();
    RunStay(gSaveGameName, 1);
}

}  // namespace

void PlayTheGame() {
    DebugLog("PlayTheGame(): Begin");
    // A failed start also goes through ShutdownGame, which therefore has to accept data that was
    // loaded only part of the way.
    if (InitStuff() == -1) {
        gQuitGame = 1;
        ShutdownGame();
        return;
    }
    IdleService();
    IdleService();
    Party_Reset();
    WorldDump_Install();
    gQuitGame = gCloseRequested;  // a close request during start-up still ends the run
    gGameState = GS_INTRO;
    Card_SetTimerActive(2);
    DebugLog("PlayTheGame::Process Loop Begin");
    while (!gQuitGame) {
        switch (gGameState) {
        case GS_MAIN:
            DebugLog("PlayTheGame::GS_MAIN");
            MainMenu_Run();
            break;
        case GS_NETGAME:
            NewGame_DeleteArchive();
            NetFrontEnd_Run();
            break;
        case GS_NEWGAME:
            NewGame_DeleteArchive();
            gGameState = GS_PARTY;
            break;
        case GS_PARTY: {
            // Stays -1 when no creation screen is due, which leads back to the menu.
            // NewGame_DeleteArchive raises the flag and it is dropped after one use, so each new
            // game opens the screen once.
            int result = -1;
            if (gCharCreateInProgress) {
                result = CharCreate_Run(0, 0);
                gCharCreateInProgress = 0;
            }
            if (result == -1) {
                gGameState = GS_MAIN;
            } else {
                Roster_LoadHero(result);
                // Whether a hero was really loaded is read from gPendingCount, not from a return
                // value. With nobody waiting there is no party to play.
                gGameState = gPendingCount > 0 ? GS_PLAY : GS_MAIN;
            }
            break;
        }
        case GS_PLAY:
            RunPlayState();
            break;
        case GS_LOADGAME:
            RunLoadState();
            break;
        case GS_CREDITS:
            DebugLog("PlayTheGame::GS_CREDITS");
            Options_Run(0, 0);  // from the main menu, never in game
            gGameState = GS_MAIN;
            break;
        case GS_INTRO:
            DebugLog("PlayTheGame::GS_INTRO");
            Cursor_Show(0);
            VX5150_HandleIntro(1, MOVIE_LOGO_A);
            VX5150_HandleIntro(1, MOVIE_LOGO_B);
            VX5150_HandleIntro(1, MOVIE_OPENING);
            gGameState = GS_MAIN;
            break;
        case GS_ROSTER:
            // The state is not changed here, so the loop calls this again for as long as
            // gGameState stays GS_ROSTER.
            Roster_ShowFlagged();
            break;
        case GS_EXIT:
            DebugLog("PlayTheGame::GS_EXIT");
            gQuitGame = 1;
            break;
        default:
            gGameState = GS_MAIN;  // no screen belongs to this value
            break;
        }
    }
    DebugLog("PlayTheGame::Process Loop Exit");
    IdleService();
    if (gMusicOn) Music_Stop(1);
    IdleService();
    ShutdownGame();
}

namespace {
bool s_menuShown = false;  // MainMenu_Shown
}  // namespace

int MainMenu_Shown() { return s_menuShown ? 1 : 0; }

void MainMenu_SetButtons(int list) { gMenuButtons = list == 2 ? kNetList : kMainList; }

// Draws one frame of the menu and registers a click field for each button as it goes, so the
// fields always match the list on screen. The caller must empty the old fields first.
// `highlighted` is a row counted from 0, and -1 lights none.
void MainMenu_Draw(int highlighted) {
    GUI_SetHorzAnchor(0);
    Card_Clear(kClearAll, 0, 0, gScreenWidth, gScreenHeight, 0, 0, 0, 0.0f);
    QRTZ_GUI_DrawAreaId(kMainMenuPage, kAreaMenuBackdrop, 0, 0);
    GUIText_Draw(kMenuTextFont, kMenuNotice, 640 - GUIText_Width(kMenuTextFont, kMenuNotice) / 2, 1016, 0xFFFFFF);
    GUIText_Draw(kMenuTextFont, kMenuVersion, 1264 - GUIText_Width(kMenuTextFont, kMenuVersion), 1016, 0xFFFFFF);
    const GUIArea& title = gGUIAreas[kAreaMenuTitle];
    // The title is centred on x 640 and its bottom edge is held at 1002, whatever the size of the
    // area.
    QRTZ_GUI_DrawAreaId(kMenuButtonPage, kAreaMenuTitle, 640 - title.width / 2, 1002 - title.height);
    QRTZ_GUI_DrawAreaId(kMenuButtonPage, kAreaMenuPanel, kMenuPanelX, kMenuPanelY);
    for (int i = 0; i < gMenuButtons.count; ++i) {
        const bool lit = i == highlighted;
        QRTZ_GUI_DrawAreaId(kMenuButtonPage, (lit ? kAreaMenuButtonLit : kAreaMenuButton) + i, kMenuPanelX,
                            kMenuPanelY);
        char label[kMenuLabelBytes];
        std::snprintf(label, sizeof label, "%s", SysString_Text(gMenuButtons.ids[i]));
        Str_TitleCase(label);
        const int font = lit ? kMenuLabelFontLit : kMenuLabelFont;
        // Labels are centred on x 609 + 31 = 640. Row 2 has rowY 44 + 2 x 56 = 156, which puts its
        // text at y 470 and its click field at x 557, y 442. Fields are 52 high with a step of 56,
        // so 4 units between rows belong to no button.
        const int rowY = kButtonY + kButtonStep * i;
        GUIText_Draw(font, label, 609 + kButtonX - GUIText_Width(font, label) / 2, 314 + rowY, 0xFFFFFF);
        Mouse_AddField(gMenuButtons.ids[i], kMenuPanelX + kButtonX, kMenuPanelY + rowY, kButtonW, kButtonH);
    }
}

void MainMenu_Run() {
    // Each visit to the menu starts without a session, a party or waiting picks, so nothing from
    // the last game can leak into the next choice.
    CloseOpenSession();
    InitPlayers();
    gNetState.running = 0;
    gNetState.isHost = 0;
    gNetState.connectionType = -1;
    gPendingCount = 0;
    gPartyCount = 0;
    gNetState.netSave = 0;

    VX5150_LoadGUIPage(kMainMenuPage);
    Cursor_Hide();
    IdleService();
    // Puts the pointer below the middle by 200 units of a 1024-high screen, scaled and rounded. A
    // height of 1024 gives 512 + 200 = 712, and 768 gives 384 + 150 = 534.
    int cursorY = gScreenHeight / 2 + static_cast<int>(std::floor(gScreenHeight / 1024.0 * 200.0 + 0.5));
    Cursor_SetPosition(gScreenWidth / 2, cursorY, true);
    Cursor_Set(MPNTR_PNTR);
    Card_SetTimerActive(1);
    Cursor_Show(1);
    IdleService();
    MainMenu_SetButtons(0);
    gMenuIdleMs = 0;
    int highlighted = -1;

    // A close request ends the menu as the exit button would.
    while (gGameState == GS_MAIN && !gQuitGame) {
        Card_BeginFrame();
        IdleService();
        // The order matters: the old fields are cleared, MainMenu_Draw adds the current ones, and
        // only then does Mouse_Update test the pointer against them. The row found now is lit in
        // the next frame, because this one is already drawn.
        Mouse_ClearFields();
        MainMenu_Draw(highlighted);
        s_menuShown = true;
        int r = Mouse_Update(2);
        Input_UpdateFrame(2);
        highlighted = -1;
        bool playExtraMovie = false;
        if (r > 0) {
            int id = MouseButton_Id(r);  // the clicked field's button id
            gMenuIdleMs = 0;
            switch (id) {
            case BTN_MULTIPLAYER: MainMenu_SetButtons(2); break;
            case BTN_OPTIONS: gGameState = GS_CREDITS; break;
            case BTN_EXIT: gGameState = GS_EXIT; break;
            case BTN_NEWGAME: gGameState = GS_NEWGAME; break;
            case BTN_LOADGAME: gGameState = GS_LOADGAME; break;
            case BTN_BACK: MainMenu_SetButtons(0); break;
            case BTN_MOVIE: playExtraMovie = true; break;
            default:
                if (id >= BTN_NET_KIND_0 && id <= BTN_NET_KIND_2) {
                    // The ids 6, 7 and 8 become connection types 0, 1 and 2. MainMenu_Run resets
                    // the type to -1 on entry, so a value from an earlier visit does not linger.
                    gNetState.connectionType = id - BTN_NET_KIND_0;
                    gGameState = GS_NETGAME;
                }
                break;
            }
        } else if (r < 0) {
            // A negative result is the field under the pointer without a click, counted from 1: -1
            // lights row 0 and -3 lights row 2. This relies on the fields being added in row
            // order.
            highlighted = -r - 1;
        }
        if (gD3DActive) Card_EndFrame();
        plat::StartupMark_Write();
        // The choice was only noted in the switch, so that the movie starts after the frame has
        // been ended and not in the middle of it.
        if (playExtraMovie) {
            s_menuShown = false;
            gMovieInterrupted = 0;
            PlayMovie(MOVIE_EXTRA);
            gMovieInterrupted = 0;
            gMenuIdleMs = 0;
        } else {
            gMenuIdleMs += gFrameMs;
            // Frame times add up to the limit, and the movies start only above 60000 ms. A click
            // or a finished movie restarts the count, but merely moving the pointer over a button
            // does not.
            if (gMenuIdleMs > kAttractAfterMs) {
                s_menuShown = false;
                gMovieInterrupted = 0;
                Cursor_Show(0);
                VX5150_HandleIntro(1, MOVIE_ATTRACT);
                // Interrupting one movie also skips the ones after it. The flag is cleared before
                // the first, so an old interruption cannot cut the sequence short, and again at
                // the end.
                if (!gMovieInterrupted) VX5150_HandleIntro(1, MOVIE_OPENING);
                if (!gMovieInterrupted) VX5150_HandleIntro(1, MOVIE_STORY);
                Cursor_Show(1);
                gMovieInterrupted = 0;
                gMenuIdleMs = 0;
            }
        }
    }
    s_menuShown = false;
    // The page stays loaded on the way to the load state, and RunLoadState releases it there.
    if (gGameState != GS_LOADGAME) VX5150_ReleaseGUI(kMainMenuPage);
}

// A work file and the ".new" a replacing write cut short may have left beside it.
void DeleteWorkFile(const char* name) {
    DeleteIfPresent(name);
    DeleteIfPresent((std::string(name) + ".new").c_str());
}

// Removes the world file, two .LST and .NFO pairs (Z4SEG00 and Z4SEG01), the 64 .GAM files from
// Z4SEG00 to Z4SEG63, and the map mask files. Files that do not exist are skipped. A nonzero
// `flag` also resets the roster pick and both save counters, as a new game needs.
void DeleteWorkFiles(int flag) {
    char name[32];
    DeleteWorkFile("Z4WORLD.DAT");
    for (int n = 0; n < 2; ++n) {
        std::snprintf(name, sizeof name, "Z4SEG%02d.LST", n);
        DeleteWorkFile(name);
        std::snprintf(name, sizeof name, "Z4SEG%02d.NFO", n);
        DeleteWorkFile(name);
    }
    for (int n = 0; n < kWorkSegments; ++n) {
        std::snprintf(name, sizeof name, "Z4SEG%02d.GAM", n);
        DeleteWorkFile(name);
    }
    GameMap_DeleteMaskFiles();
    if (flag) {
        Roster_ResetPick();
        gSaveCounters[0] = gSaveCounters[1] = 0;
    }
}

void NewGame_DeleteArchive() {
    // The shared message buffer is borrowed to hold the file name, so any message still in it is
    // lost.
    std::snprintf(gMessageBuffer, sizeof gMessageBuffer, "%s", "Z4ARCHIV.DAT");
    DeleteIfPresent(gMessageBuffer);
    gScreenPartyRow = 0;
    gPendingCount = 0;
    for (int i = 0; i < kMaxPartyRows; ++i) gPendingFlags[i] = gPendingRows[i] = 0;
    Roster_ClearStatuses();
    DeleteWorkFiles(1);
    Spoke_ResetNumbers();
    gCharCreateInProgress = 1;  // every new game opens the creation screen, not only the first
}

// Copies waiting heroes into the party. Hero i is stored at the record its row names, while the
// party list keeps the picking order: rows {2, 0} put hero 0 in gPCData[2], hero 1 in gPCData[0],
// and make gPartyList start 2, 0.
void Party_AddCreatedPCs() {
    int count = gPendingCount < 0 ? 0 : (gPendingCount > kMaxPartyRows ? kMaxPartyRows : gPendingCount);
    gPartyCount = count;
    for (int i = 0; i < count; ++i) {
        int row = gPendingRows[i];
        if (row < 0 || row >= kMaxPartyRows) continue;  // a damaged pick never writes outside the party
        gPartyList[i] = row;
        gPartyRosterSlot[i] = gPendingFlags[i];
        gPartyMemberWords[i][0] = gPartyMemberWords[i][1] = 0;
        std::memcpy(&gPCData[row], &gPendingHeroes[i], sizeof(PCRecord));
    }
    // The picks are used up here. Calling this again without new ones would set gPartyCount to 0
    // and so empty the party.
    gPendingCount = 0;
    for (int i = 0; i < kMaxPartyRows; ++i) gPendingFlags[i] = gPendingRows[i] = 0;
}

// Clears the party and the picks in memory only and touches no files. PlayTheGame calls it once,
// after the game data has loaded and before the first state runs.
void Party_Reset() {
    gPendingCount = 0;
    for (int i = 0; i < kMaxPartyRows; ++i) {
        gPendingFlags[i] = gPendingRows[i] = 0;
        gPartyList[i] = 0;
        gPartyRosterSlot[i] = 0;
        gPartyMemberWords[i][0] = gPartyMemberWords[i][1] = 0;
        gPCUsedObject[i] = 0;
    }
    gPartyCount = 0;
    gPartyWords[0] = gPartyWords[1] = 0;
    PCOrder_Clear(-2);
    Roster_StartupCheck();
    Mount_ResetAll();
}

// Runs the connection screen and turns its result into the next state. The state is set to GS_MAIN
// beforehand, so an error (-1, reported to the player) or a result other than 1 or 2 returns to
// the menu. A result of 1 makes this machine the host, and 2 does not.
void NetFrontEnd_Run() {
    CloseOpenSession();
    gNetState.netSave = 0;
    gGameState = GS_MAIN;
    int result = gNetworkConnectionPage.FirstLoop();
    if (result == -1) {
        std::snprintf(gMessageBuffer, sizeof gMessageBuffer, "%s", "Error Initializing Network!");
        ShowStatusMessage(gMessageBuffer, 1);
    } else if (result == 1 || result == 2) {
        gNetState.sessionKind = result;
        gNetState.running = 1;
        gNetState.isHost = result == 1 ? 1 : 0;
        // netSave was cleared before the screen ran, so a nonzero value was set during it and
        // sends the session to the load state instead of a new game.
        gGameState = gNetState.netSave ? GS_LOADGAME : GS_PLAY;
    }
    gNetState.sessionEnded = 0;
    gNetState.hostSilence = 0;
}
