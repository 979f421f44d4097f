// Internals shared by the object drawing's files.
#pragma once

#include <cstdint>

struct CardView;
struct GOBJ;

constexpr int kEffectSpriteQueue = 256;  // entries; the last is never filled
constexpr int kEmitterQueue = 256;       // queued object emitters
constexpr int kLateModelQueue = 256;     // late attachment models

struct EffectSpriteEntry {
    int32_t texture;
    float position[3];
    float size;
    int32_t alpha;
};

struct LateModelEntry {
    GOBJ* attachment;
    GOBJ* owner;
    float position[3];
    int32_t mirror;
};

// Queues an attachment drawn after the opaque world; false when the queue is full.
bool ObjectDraw_QueueLateModel(GOBJ* attachment, GOBJ* owner, const float* position, int mirror);
// Queues an emitter; a full queue draws it at once.
void ObjectDraw_QueueEmitter(GOBJ* obj, const CardView* view);
// The item adjustments of an attachment's shading and sprites.
void ObjectDraw_ItemAdjust(GOBJ* attachment);
