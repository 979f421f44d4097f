// Least forms until the saved-games work (the save screen, the camp request, the game data).
#include "screens/screen_services.h"

PortraitLight gPortraitLight = {};

int32_t gSaveCounters[2] = {0, 0};
int32_t gCharViewCache[240];

int SaveLoad_Run(int partyRow, int saveFlag, int mode) { return 1; }
void LoadGMDATA() {}

int32_t gCampRequest = 0;
int32_t gPCCampWord[8];
