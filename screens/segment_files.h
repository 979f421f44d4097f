// The files the spoke loader and the stay use: the savegame and the world state file
// (screens/savegame_file.h) and the segment state file (screens/segment_state_file.h).
#pragma once

#include "screens/savegame_file.h"
#include "screens/segment_state_file.h"
