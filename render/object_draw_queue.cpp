// Least form until object model drawing is built: every call is noted.
#include "render/object_draw_queue.h"

#include "shell/service_calls.h"

void ClearObjectDrawQueues() { ServiceCall_Note("ClearObjectDrawQueues()"); }
void FlushObjectModelQueue() { ServiceCall_Note("FlushObjectModelQueue()"); }
void FlushEffectSpriteQueue() { ServiceCall_Note("FlushEffectSpriteQueue()"); }
void FlushObjectEmitterQueue() { ServiceCall_Note("FlushObjectEmitterQueue()"); }
