// The deferred object draw queues: models, effect sprites and object emitters, flushed once a frame.
#pragma once

void ClearObjectDrawQueues();
void FlushObjectModelQueue();
void FlushEffectSpriteQueue();
void FlushObjectEmitterQueue();
