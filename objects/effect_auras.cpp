// Effect models that sit on a creature: auras held by a condition or a status, the gripping
// vines, and the short radiance flare.

#include <algorithm>

#include "creatures/creature_anims.h"
#include "creatures/monster_data.h"
#include "objects/aura_local.h"
#include "objects/effect_factory.h"
#include "objects/effect_missiles.h"
#include "objects/effects.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "render/model_manager.h"
#include "render/view.h"
#include "shell/frame_clock.h"

namespace {

constexpr int32_t kHeldMs = 10000;  // a held effect's life, renewed every frame
constexpr int32_t kFadeMs = 2000;   // the fade-out at the end
constexpr int kVinesModel = 22;
constexpr float kVinesScale = 0.01953125f;  // vines scale per unit of body radius
constexpr float kRadianceFadeMs = 500.0f;
constexpr int32_t kRadianceSpellMs = 1000;  // the radiance's spell is due from here
constexpr float kRadiancePull = 320.0f;

// What keeps an aura type alive on its creature: a status index (at least 1) or condition
// bits; neither means it is never held.
struct AuraHold {
    int type;
    int status;     // -1 none
    uint32_t bits;  // 0 none
};
// Each type is held by either a status or condition bits. Status 0 is a valid index, which is why
// -1 marks a type without one.
constexpr AuraHold kAuraHolds[] = {
    {6, -1, 0x80},       {10, 2, 0},           {11, 3, 0},           {12, 0, 0},        {13, 6, 0},
    {14, 15, 0},         {15, -1, 0x100},      {16, 1, 0},           {17, -1, 0x80000}, {18, 8, 0},
    {37, -1, 0x8000000}, {38, -1, 0x20000000}, {40, -1, 0x10000000}, {44, -1, 0x10000}, {45, -1, 0x40},
    {46, -1, 0x2000000}, {47, -1, 0x4000000},  {48, -1, 0x1000000},  {49, -1, 0x4000},  {77, -1, 0x8},
};

bool AuraHeld(int type, const MonsterData& m) {
    for (const AuraHold& h : kAuraHolds) {
        if (h.type != type) continue;
        // A status decides alone; the condition bits are looked at only for entries without one.
        if (h.status >= 0) return m.statuses[h.status].value >= 1;
        return (m.conditionMask & h.bits) != 0;
    }
    return false;
}

bool IsShield(int type) { return type >= 37 && type <= 40; }
bool IsSphere(int type) { return type >= 44 && type <= 49; }

// Renews or cuts the life of a held effect, runs it down and ends it at 0.
void RunLife(EffectRecord* e, bool held) {
    // While held, the life is reset each frame and never runs low. Once released it is cut to
    // 2000, so the fade starts at once instead of after the rest of the 10000.
    if (held)
        e->lifeMs = kHeldMs;
    else if (e->lifeMs > kFadeMs)
        e->lifeMs = kFadeMs;
    e->lifeMs -= gFrameMs;
    // Phase 1 is acted on in the next update, which sets state 2.
    if (e->lifeMs <= 0) e->phase = 1;
}

int AuraFade(const EffectRecord* e) {
    // Rises from 0 at 2000 ms left to 255 at the end; 1000 ms left gives 255 - 127.5, cut to 127.
    int fade = e->lifeMs > kFadeMs ? 0 : static_cast<int>(255.0f - e->lifeMs * 255.0f * 0.0005f);
    if (e->type == 6) fade = 128 + (255 - 128) * fade / 255;  // this aura stays half faded
    return std::clamp(fade, 0, 255);
}

int VinesFade(const EffectRecord* e) {
    // The same slope as for auras, since 0.1275 is 255 / 2000.
    const int fade = e->lifeMs > kFadeMs ? 0 : static_cast<int>(255.0f - e->lifeMs * 0.1275f);
    return std::clamp(fade, 0, 255);
}

int RadianceFade(const EffectRecord* e) {
    // Runs over the last 500 ms: 250 ms left gives 127.
    const int fade = e->lifeMs > kRadianceFadeMs ? 0 : static_cast<int>(255.0f - e->lifeMs * 255.0f * 0.002f);
    return std::clamp(fade, 0, 255);
}

// Models are shared by every effect of their number: each effect puts its own fade and
// placement on the object just before it is drawn.
void SetFade(EFXModel* model, int fade) {
    if (model && model->object && model->object->model) model->object->model->fadeA = static_cast<int16_t>(fade);
}

void PlaceModel(EFXModel* model, const float* position, const float* angles) {
    // The model must have an object; the draw routines check this before they call.
    GOBJ* o = model->object;
    for (int i = 0; i < 3; ++i) {
        o->base[i] = position[i];
        o->angles[i] = angles[i];
    }
    GOBJ_SetPosition(o, position);
    GOBJ_SetMatrixFromAngles(o);
}

}  // namespace

void EFX_UpdateAura(EffectRecord* e) {
    if (!e->model) return;
    if (e->phase == 1) e->state = 2;
    if (e->phase >= 1) return;
    bool held = false;
    // If the creature is gone, `held` stays false and the aura fades out at its last position.
    if (const MonsterData* m = EFX_CreatureInUse(e->targetTag)) {
        float angles[3] = {0.0f, 0.0f, 0.0f};
        EFX_GetAttachPoint(e->targetTag, e->targetAttach, e->position, angles);
        // Most auras stand upright and turn with the creature. Shields take the attach point's
        // full angles instead.
        e->direction[0] = 0.0f;
        e->direction[1] = m->angles[1];
        e->direction[2] = 0.0f;
        if (IsShield(e->type))
            for (int i = 0; i < 3; ++i) e->direction[i] = angles[i];
        if (IsSphere(e->type)) {
            // Spheres ignore the attach point's height and sit a fixed distance above the
            // creature's position.
            for (int i = 0; i < 3; ++i) e->position[i] = m->position[i];
            e->position[1] += 180.0f;
        }
        held = AuraHeld(e->type, *m) && m->lifeState < 3;
    }
    RunLife(e, held);
    SetFade(e->model, AuraFade(e));
}

void EFX_DrawAura(EffectRecord* e, const CardView* view) {
    if (!e->model || !e->model->object) return;
    SetFade(e->model, AuraFade(e));
    PlaceModel(e->model, e->position, e->direction);
    int boneMatrix = 0;
    if (IsShield(e->type)) {
        if (const MonsterData* m = EFX_CreatureInUse(e->targetTag)) {
            // The body is placed first so that the attach point read next matches where the
            // creature stands when drawn, not where it stood at the update.
            if (m->obj) PlaceObjectModel(m->obj);
            float angles[3];
            EFX_GetAttachPoint(e->targetTag, e->targetAttach, e->position, angles);
            GOBJ_SetPosition(e->model->object, e->position);
            for (int i = 0; i < 3; ++i) e->model->object->base[i] = e->position[i];
            boneMatrix = 1;
        }
    }
    EFXModel_Draw(e->model->object, view, e->scale, boneMatrix);
}

// Uses `distance` as a stage: -1 not started, 0 gripping, 1 letting go. Each change of stage
// starts its animation once.
void EFX_UpdateVines(EffectRecord* e) {
    if (e->distance == -1.0f && !e->model) e->model = EFXModel_Create(kVinesModel);
    if (!e->model) return;
    if (e->phase == 1) {
        e->state = 2;
        EFXModel_Free(e->model);
        // With `distance` no longer -1, a later update returns at the model check instead of
        // creating a new model.
        e->model = nullptr;
        return;
    }
    if (e->phase > 1) return;
    ZEMModel* instance = e->model->object ? e->model->object->model : nullptr;
    if (e->distance == -1.0f) {
        e->distance = 0.0f;
        if (instance) SetModelPropAnim(instance, 19, 1.0f);
    }
    bool held = false;
    if (const MonsterData* m = EFX_CreatureInUse(e->targetTag)) {
        float angles[3];
        EFX_GetAttachPoint(e->targetTag, e->targetAttach, e->position, angles);
        e->direction[0] = 0.0f;
        e->direction[1] = m->angles[1];
        e->direction[2] = 0.0f;
        // Fits the vines to the body: a radius of 128 gives a scale of 2.5.
        if (m->obj) e->scale = m->obj->radius * kVinesScale;
        // Replaces the attach point's height, so the vines start a little below the creature's
        // position.
        e->position[1] = m->position[1] - 64.0f;
        held = m->statuses[13].value != 0 && m->lifeState < 3;
    }
    // Also taken when the creature is gone, so the release animation plays during the fade.
    if (!held && e->distance == 0.0f) {
        e->distance = 1.0f;
        if (instance) SetModelPropAnim(instance, 21, 1.0f);
    }
    RunLife(e, held);
    SetFade(e->model, VinesFade(e));
}

void EFX_DrawVines(EffectRecord* e, const CardView* view) {
    if (!e->model || !e->model->object) return;
    PlaceModel(e->model, e->position, e->direction);
    EFXModel_Draw(e->model->object, view, e->scale, 0);
}

// Nothing renews this effect: its life runs down whatever happens to the creature, and it only
// follows the creature while the row is in use.
void EFX_UpdateRadiance(EffectRecord* e) {
    if (!e->model) return;
    if (e->phase == 1) e->state = 2;
    if (e->phase >= 1) return;
    if (const MonsterData* m = EFX_CreatureInUse(e->targetTag)) {
        for (int i = 0; i < 3; ++i) e->position[i] = m->position[i];
        e->direction[0] = 0.0f;
        e->direction[1] = m->angles[1];
        e->direction[2] = 0.0f;
    }
    e->lifeMs -= gFrameMs;
    // Comes before the end of life, so the spell is due while the flare is still visible.
    if (e->lifeMs <= kRadianceSpellMs) e->state = 1;
    if (e->lifeMs <= 0) e->phase = 1;
    SetFade(e->model, RadianceFade(e));
}

void EFX_DrawRadiance(EffectRecord* e, const CardView* view) {
    if (!e->model || !e->model->object) return;
    float at[3];
    // The shifted point is local; writing it back to e->position would move the flare closer with
    // every draw.
    EFX_PullToward(e->position, view->position, kRadiancePull, at);
    SetFade(e->model, RadianceFade(e));
    PlaceModel(e->model, at, e->direction);
    EFXModel_Draw(e->model->object, view, e->scale, 0);
}
