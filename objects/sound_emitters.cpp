// Least form until the effect, missile and world-object tables exist: no emitter exists.
#include "objects/sound_emitters.h"

bool Effect_SoundPosition(int index, float out[3]) { return false; }
bool Missile_SoundPosition(int index, float out[3]) { return false; }
bool TerrObj_SoundPosition(int index, float out[3]) { return false; }
