// The deferred object draw queues: late attachment models, object emitters and effect
// sprites, each a fixed array drawn in one pass.
#include "render/object_draw_queue.h"

#include <cstring>

#include "objects/gobj.h"
#include "objects/object_effects.h"
#include "objects/object_emitters.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/object_draw.h"
#include "render/object_draw_local.h"
#include "render/view.h"

namespace {
// Collects draw work that has to wait until later in the frame: callers append to fixed arrays,
// and each flush walks its array in insertion order and then sets the count back to zero. The
// counts alone decide which entries are live, so old entries are overwritten rather than cleared.
// A full queue behaves differently by kind: a sprite is dropped, an emitter is drawn at once, and
// a late model is refused with false so that the caller can react. Objects are held by pointer, so
// they must outlive the flush or the clear.
EffectSpriteEntry s_sprites[kEffectSpriteQueue];
int s_spriteCount = 0;
GOBJ* s_emitters[kEmitterQueue];
int s_emitterCount = 0;
LateModelEntry s_late[kLateModelQueue];
int s_lateCount = 0;
}  // namespace

void ClearObjectDrawQueues() {
    s_spriteCount = 0;
    s_emitterCount = 0;
    s_lateCount = 0;
    gObjectModelsDrawn = 0;
}

void EffectSprite_Add(int texture, const float* position, float size, int alpha) {
    if (s_spriteCount >= kEffectSpriteQueue - 1) return;
    EffectSpriteEntry& e = s_sprites[s_spriteCount++];
    e.texture = texture;
    // The coordinates are copied, so the caller's array may be reused before the flush.
    std::memcpy(e.position, position, sizeof e.position);
    e.size = size;
    e.alpha = alpha;
}

void FlushEffectSpriteQueue() {
    for (int i = 0; i < s_spriteCount; ++i) {
        const EffectSpriteEntry& e = s_sprites[i];
        DrawEffectSprite(e.texture, e.position, &gMainView, e.size, e.size, e.alpha);
    }
    s_spriteCount = 0;
}

void ObjectDraw_QueueEmitter(GOBJ* obj, const CardView* view) {
    if (s_emitterCount >= kEmitterQueue) {
        // This fallback uses the caller's view, while queued emitters are drawn with gMainView.
        DrawObjectEmitter(obj->emitter, view);
        return;
    }
    s_emitters[s_emitterCount++] = obj;
}

void FlushObjectEmitterQueue() {
    for (int i = 0; i < s_emitterCount; ++i) DrawObjectEmitter(s_emitters[i]->emitter, &gMainView);
    s_emitterCount = 0;
}

bool ObjectDraw_QueueLateModel(GOBJ* attachment, GOBJ* owner, const float* position, int mirror) {
    if (s_lateCount >= kLateModelQueue) return false;
    LateModelEntry& e = s_late[s_lateCount++];
    e.attachment = attachment;
    e.owner = owner;
    std::memcpy(e.position, position, sizeof e.position);
    e.mirror = mirror;
    return true;
}

void FlushObjectModelQueue() {
    for (int i = 0; i < s_lateCount; ++i) {
        const LateModelEntry& e = s_late[i];
        ZEMModel* am = e.attachment->model;
        ZEMModel* owner = e.owner->model;
        // Models are looked up at flush time, not when queued, so either may be null by now.
        // Skipping before any global is set leaves nothing to undo.
        if (!am || !owner) continue;
        gModelMirror = e.mirror;
        ObjectModel_Light(e.owner);
        am->shadowMode = owner->shadowMode;
        std::memcpy(am->groundRef, owner->groundRef, sizeof am->groundRef);
        ObjectDraw_ItemAdjust(e.attachment);
        gModelAttachDraw = 1;
        // The mesh-cull switch is saved and put back, because the caller may already have it set.
        const int32_t noCull = gModelNoMeshCull;
        gModelNoMeshCull = 1;
        DrawZEMModel(am);
        gModelNoMeshCull = noCull;
        gModelAttachDraw = 0;
        ObjectModel_ResetShading();
    }
    s_lateCount = 0;
    // The mirror flag is set per entry and not undone inside the loop, so one reset here keeps the
    // last entry's value from reaching later models.
    gModelMirror = 0;
}
