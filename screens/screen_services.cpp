// Least forms until the saved-games work (the game data) and the
// head-up display work (the automap): the automap update is noted.
#include "screens/screen_services.h"

#include "shell/service_calls.h"

PortraitLight gPortraitLight = {};

int32_t gSaveCounters[2] = {0, 0};
int32_t gCharViewCache[240];

void GameMap_DeleteMaskFiles() {}
void GameMap_ResetAreas() {}

// Least form until the head-up display work draws the automap: the call is noted.
void GameMap_Update(int row, const float* position, int x, int y, int w, int h, float zoom, int flag) {
    ServiceCall_Note("GameMap_Update(%d, %d, %d, %d, %d)", row, x, y, w, h);
}
