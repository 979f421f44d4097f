// The top-level game-state loop, the main menu and new-game preparation.
#pragma once

#include <cstdint>

enum GameState : int32_t {
    GS_MAIN = 0,
    GS_NETGAME = 1,
    GS_NEWGAME = 2,
    GS_PARTY = 3,
    GS_PLAY = 4,
    GS_LOADGAME = 9,
    GS_LOADREQUEST = 10,
    GS_LEAVEGAME = 11,
    GS_GAMEEND = 14,
    GS_HOSTQUIT = 15,
    GS_CREDITS = 16,
    GS_INTRO = 17,
    GS_ROSTER = 18,  // the roster screen of fallen heroes
    GS_EXIT = 99,
};

extern int32_t gGameState;
extern int32_t gScreenPartyRow;      // the party row handed to the game screens

constexpr int kMainMenuButtons = 6;
constexpr int kNetMenuButtons = 4;
struct MenuButtonList {
    int count;
    int ids[kMainMenuButtons];
};
extern MenuButtonList gMenuButtons;  // the list the main menu shows
extern int32_t gMenuIdleMs;          // time since the last click in the main menu

// Runs the game from the game-data start-up to the exit state.
void PlayTheGame();
void MainMenu_Run();
// 1 while the main menu shows its buttons and waits for a choice (not while its movies play),
// else 0.
int MainMenu_Shown();
void MainMenu_Draw(int highlighted);
// 2 selects the multiplayer list, any other value the main list.
void MainMenu_SetButtons(int list);
void NewGame_DeleteArchive();
void DeleteWorkFiles(int flag);
void Party_AddCreatedPCs();
void Party_Reset();
void NetFrontEnd_Run();
