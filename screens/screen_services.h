// Game screens and savegame services the game flow calls.
#pragma once

#include <cstdint>

extern int32_t gSaveCounters[2];

// Set by the character screens while they draw character models: every model is lit from
// the fixed point and casts no shadow.
struct PortraitLight {
    int32_t on;
    float position[3];
};
extern PortraitLight gPortraitLight;

// The options screen (settings and key-binding tabs) until it is closed; `flag` is the menu
// frame's network poll. Returns 1 with the in-game flag set, else -1.
int Options_Run(int inGame, int flag);
// One frame's drawing of the options screen (and its mouse fields), `litField` lit.
void Options_Draw(int tab, int inGame, int32_t litField);
// Lays the options screen's tab out (0 settings: the widgets from the configuration, kept to
// restore; 1 keys: the actions with their bound keys).
void Options_LayOutTab(int tab);
// The system string of the options screen's button `button` (0 settings, 1 keys, 2 restore
// defaults, 3 close).
int Options_ButtonCaption(int button);
// The open tab of the options screen, 0 settings or 1 keys; kept between visits.
extern int32_t gOptionsTab;
// Reads the headers of the ten savegame slots.
void LoadGMDATA();
