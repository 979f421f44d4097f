// The game-data start-up and shut-down, the paths file, the player-slot reset and the
// resident interface art and GUI pages.
#pragma once

#include <cstdint>

struct Bmp16;

constexpr int kSaveNameBytes = 260;
extern char gSaveGameName[kSaveNameBytes];

// The resident interface art, loaded by InitStuff and freed by ShutdownGame.
struct ResidentArt {
    Bmp16* invScroll[3];   // up, down, skull
    Bmp16* tabButtons[2];  // silver, gold
    Bmp16* scrollBar;
    Bmp16* talkScroll[3];  // up, down, skull
    Bmp16* hSlider[3];     // left, right, skull
    Bmp16* redX[4];        // glow, class, button, button glow
    Bmp16* camp;
};
extern ResidentArt gResidentArt;

// Loads everything that lives for the whole run; 0, or -1 when the game cannot start.
int InitStuff();
void ShutdownGame();
// Resets the session's player table to single player (local player id 1 in slot 0).
void InitPlayers();
void Spoke_ResetNumbers();
// Loads the resident GUI pages (0..11, 13..24, 26..29), the grey icons and preview buffers.
// With `onFirstUse` only the page the main menu draws its buttons from is read at once; every
// other resident page is read when it is first drawn (GUIPage_LoadOnFirstUse), so start-up
// reaches the menu without reading the art of the screens it has not opened yet.
void LoadCardAssets(bool onFirstUse = false);
// Releases them again and sweeps every page entry, freeing what a screen left loaded.
void QRTZ_ReleaseCardAssets();
