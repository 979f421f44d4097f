// Least form of the dust-puff emitter: notes the call until the emitters are built.
#include "objects/dust_emitter.h"

#include "shell/service_calls.h"

void StartDustEmitter(const float* position, int kind, float scale) {
    ServiceCall_Note("StartDustEmitter(%.1f, %.1f, %.1f, %d, %.1f)", position[0], position[1], position[2], kind,
                     scale);
}
