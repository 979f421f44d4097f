#include "screens/segment_files.h"

void WorldDat_Read() {}
void WorldDat_Write() {}
int SaveGame_Load(const char* name) { return 1; }
int SaveGame_LoadHost(const char* name) { return 1; }
void GameMap_Load(int spoke) {}
void GameMap_Free() {}
