// Shared by the storm files: the type groups and the routines they call among themselves.
#pragma once

#include "objects/storm_spells.h"

// Ribbon types (22, 33) as against storm types.
bool StormSpell_IsRibbon(int type);
// Keeps the start and end points (and a storm's sweep axis) of a record on its owner and target.
int StormSpell_TrackEndpoints(StormSpell* storm);  // the target row or -1
