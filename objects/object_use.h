// Using and breaking open props: the opened model and animation, the opening effect and
// sound, the treasure a container spills, and the small operations that start object
// emitters, play sounds on objects and launch spell visuals. Host or single player.
#pragma once

#include <cstdint>

// Rows of {effect type, sound} selected by a prop record's opening effect.
struct PropOpenEffect {
    int16_t effect;
    int16_t sound;
};
constexpr int kPropOpenEffects = 3;
extern const PropOpenEffect gPropOpenEffects[kPropOpenEffects];

void LaunchEffectAndSound(int effect, int sound, int spell, const float* from, int32_t targetTag, const float* to);
void PlayObjectSound(int index, int sound);
void StartObjectEmitter(int index, int preset, int texture, int announce);
void StartCreatureEmitter(int row, int preset, int texture, int announce);
void MoveCreatureEmitter(int row);
void StopCreatureEmitter(int row);
void OpenPropModel(int index, int announce);
void RestoreOpenedProp(int index);
void PlayPropOpenAnim(int index);
void PlayObjectAnimByTag(int worldTag, int code, float speed);
// The bash road: opens the container once and spills table `table`.
void UseContainerObject(int row, int32_t tag, int table);
// The use and trap road: opens the container and throws table `table`'s items to its sides.
void OpenContainerObject(int row, int32_t tag, int table, int magicLevel);
void LaunchSpellMissile(int effect, int sound, const float* from, const float* to);
void LaunchSpellAtCreature(int effect, int sound, int spell, const float* from, int32_t ownerTag, int row);
