// State shared by the positional sound files.
#pragma once

#include "shell/audio.h"
#include "shell/sfx_cache.h"

// One emitter record per cache entry and instance slot.
extern SoundEmitter gSoundEmitters[kSfxEntries][kSfxInstances];

// The listener back at the origin facing +z, playback at the base rate.
void Listener_Reset();
