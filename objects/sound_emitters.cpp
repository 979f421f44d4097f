// The positions of missiles and world objects for the sounds placed on them. The effect
// records answer in objects/effect_list.cpp.
#include "objects/sound_emitters.h"

#include <cstring>

#include "objects/gobj.h"
#include "objects/missiles.h"

bool Missile_SoundPosition(int index, float out[3]) {
    if (index < 0 || index >= kMaxMissiles) return false;
    const Missile& m = gMissiles[index];
    if (!m.active || !m.object) return false;
    std::memcpy(out, m.object->base, 3 * sizeof(float));
    return true;
}

bool TerrObj_SoundPosition(int index, float out[3]) {
    if (index < 0 || index >= MAX_WORLDOBJECTS || !gTerrObj[index]) return false;
    std::memcpy(out, gTerrObj[index]->base, 3 * sizeof(float));
    return true;
}
