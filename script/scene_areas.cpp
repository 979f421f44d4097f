// Least form until the scene work builds the area table: no area takes a creature.
#include "script/scene_areas.h"

int SceneArea_CheckCreature(int) { return 0; }
