// The dust puff of model animation cues.
#pragma once

#include <cstdint>

// Starts a dust puff at `position` (world units): kind 1 road dust, kind 2 smoke; other kinds
// start nothing. Returns the emitter id, 0 when none was started.
int32_t StartDustEmitter(const float* position, int kind, float scale);
