// Where the sounds of world objects, effects and missiles come from: the positions the
// positional sound reads each frame. Each answers false when the emitter does not exist.
#pragma once

// The effect record `index` (its first three floats).
bool Effect_SoundPosition(int index, float out[3]);
// The game object of missile `index`.
bool Missile_SoundPosition(int index, float out[3]);
// The world object gTerrObj[index].
bool TerrObj_SoundPosition(int index, float out[3]);
