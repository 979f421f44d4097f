// The per-level and per-stay words the loader and the stay reset, and the view settings the
// loader stores.
#include "render/view.h"
#include "shell/camera.h"
#include "shell/hud_state.h"
#include "shell/level_services.h"
#include "shell/player_move.h"
#include "shell/player_targets.h"
#include "shell/world_to_screen.h"

CardView* gFollowedView = nullptr;
float gViewFogDistance = 0.0f;
int32_t gViewFogOverride = 0;

// Keeps only the pointer, so the view must stay alive while it is followed.
void View_SetFollowedView(CardView* view) { gFollowedView = view; }

void View_SetFogDistance(float distance) {
    gViewFogDistance = distance;
    // Cleared on every call, also when a zone sets its own distance through SetViewCells, so an
    // override has to be flagged after this call.
    gViewFogOverride = 0;
}

void Level_ResetWords() {
    gHud.usedBarTimer = 0;
    gCombatMusicDelayMs = 0;
    gCameraHeightTimer = 0;
    gCameraYawLag = 0.0f;
    gCameraZoomStep = 0;
    // Slot 0 is a real slot, hence -1 for no selection.
    gSoftTarget = -1;
    gHud.useSlot = -1;
    gHud.usedBarSlot = -1;
    gAimedTag = 0;
    gMouseOverTag = 0;
    gHud.chatRequest = 0;
    gHud.frameRequest = 0;
    gHud.automapRequest = 0;
}

void Level_ResetStayCounters() {
    gHudOpenCardCount = 0;
    gHud.openTabCount = 0;
}
