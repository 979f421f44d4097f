#include "screens/screen_services.h"

PortraitLight gPortraitLight = {};

int32_t gSaveCounters[2] = {0, 0};

void GameMap_DeleteMaskFiles() {}
void GameMap_ResetAreas() {}
int SaveLoad_Run(int partyRow, int saveFlag, int mode) { return 1; }
void Options_Run(int inGame, int flag) {}
void LoadGMDATA() {}
