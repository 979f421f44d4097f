// Background sound of the world: three channels of random ambient sounds near the camera
// chosen by spoke, zone and time of day, and one looping sound carried by the controlled
// character (slow motion). Sounds are sound-table numbers.
#pragma once

#include <cstdint>

constexpr int kAmbientChannels = 3;
constexpr int kLoopSoundSlowMotion = 15;

struct AmbientChannel {
    int32_t timer;     // ms until the channel is due
    int32_t sound;     // sound number, -1 for none
    int32_t instance;
};
extern AmbientChannel gAmbientChannel[kAmbientChannels];
extern int32_t gLoopSound;          // sound number, -1 for none
extern int32_t gLoopSoundInstance;  // -1 when nothing plays

void LoopSound_Set(int sound);
void LoopSound_Stop();
void WeatherLoop_Update();
// 1 when the instance has finished (or never played), 0 while it plays.
int Sound_IsFinished(int entry, int instance);
// Plays the sound at a random point on the positive side of the camera; the instance.
int AmbientSound_PlayNear(int sound, int n);
// Once per frame from the world render, for the controlled creature row.
void Ambient_Update(int row);
void IndoorAmbient_Update();
