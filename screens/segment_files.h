// The world state file and savegames, as the spoke loader and the stay use them. Least forms
// until the saved-games work; the segment state file is screens/segment_state_file.h.
#pragma once

#include <cstdint>
#include <cstdio>

#include "screens/segment_state_file.h"

void WorldDat_Read();
void WorldDat_Write();
// Nonzero when the savegame cannot be loaded.
int SaveGame_Load(const char* name);
int SaveGame_LoadHost(const char* name);
void GameMap_Load(int spoke);
void GameMap_Free();
