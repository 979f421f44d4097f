// The deferred object draw queues, flushed once a frame by the world render order: late
// attachment models, object particle emitters and effect sprites.
#pragma once

struct CardView;

// Empties all three queues (start of a frame).
void ClearObjectDrawQueues();
// Draws the late attachment models with their owners' lights and shadows.
void FlushObjectModelQueue();
// Draws every queued sprite with the main view.
void FlushEffectSpriteQueue();
// Draws every queued object emitter with the main view.
void FlushObjectEmitterQueue();
// Queues an effect sprite; a full queue drops it.
void EffectSprite_Add(int texture, const float* position, float size, int alpha);
