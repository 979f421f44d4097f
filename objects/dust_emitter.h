// The dust-puff emitter preset.
#pragma once

// Starts a dust puff at `position` (world units); kind 1 or 2 picks the puff texture.
void StartDustEmitter(const float* position, int kind, float scale);
