#include "shell/hud_state.h"

int32_t gHudOpenCardCount = 0;
int32_t gBlockTarget = 0;
int32_t gHudCombatModeChoice = 0;

void HUD_ClosePages() { gHudOpenCardCount = 0; }
void HUD_ResetPointerWords() {}
