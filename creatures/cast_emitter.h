// The hand visual of a cast: a bone emitter on one hand key of a creature, with its start
// sound and looping sound cue, ended by a timed event after its duration.
#pragma once

#include <cstdint>

// Starts the emitter unless one already runs on `key`; with `seconds` above 0 its end is
// (re)queued for then. `textures` holds three ids (-1 none); sounds of -1 are none.
void StartCastEmitter(int row, int preset, int key, const int32_t* textures, int startSound, int loopCue, int value,
                      float seconds);
