// Least form until the missile and world-object tables exist: no emitter exists. The effect
// records answer in objects/effect_list.cpp.
#include "objects/sound_emitters.h"

bool Missile_SoundPosition(int index, float out[3]) { return false; }
bool TerrObj_SoundPosition(int index, float out[3]) { return false; }
