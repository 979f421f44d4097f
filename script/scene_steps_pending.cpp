// Empty steps until their owners' work lands (see scene_steps_pending.h).
#include "script/scene_steps_pending.h"

void Moonbridges_Update() {}
void SceneAreaLocks_Reset() {}
