// The files the spoke loader and the stay use: the savegame and the world state file
// (screens/savegame_file.h), the segment state file (screens/segment_state_file.h), and the
// automap's load and free, least forms until the head-up display work.
#pragma once

#include <cstdint>
#include <cstdio>

#include "screens/savegame_file.h"
#include "screens/segment_state_file.h"
void GameMap_Load(int spoke);
void GameMap_Free();
