// Drawing the emitters: camera-facing sprites in list order (or far to near for sorted
// emitters), faded out near the far distance, and the ring mode that draws each particle as a
// ring of sprites. Every emitter draws inside one translucent bracket.
#include <algorithm>
#include <cstring>

#include "objects/effect_missiles.h"
#include "objects/efx_cache.h"
#include "objects/efx_groups.h"
#include "objects/particles_local.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/image_load.h"
#include "render/light_grid.h"
#include "render/video_texture.h"
#include "render/view.h"
#include "render/world_poly.h"
#include "shell/game_math.h"
#include "shell/status_message.h"
#include "shell/view_projection.h"

ParticleSortEntry gParticleSort[MAX_SORT_BITS];
int32_t gParticleSortCount = 0;

namespace {

constexpr float kFadeStart = 0.8f;  // share of the far distance where particles start to fade
constexpr float kRingSpinScale = 200.0f;

// The card blend mode of an emitter's blend value; -1 for a value that names none.
int BlendMode(int32_t blend) {
    switch (blend) {
        case 0:
            return 3;
        case 1:
            return 1;
        case 2:
            return 8;
        default:
            return -1;
    }
}

bool Drawable(int kind) { return kind == 1 || kind == 2; }

struct EmitterTextures {
    int kind[kEmitterTextures];
    const int32_t* ids;
    const AnimTex* data[kEmitterTextures];
    const EFXGroupStrip* group;  // the slots' textures in one strip, or null
};

// Kinds are noted before the data is fetched, so a texture loaded by this draw shows from the
// next frame on.
void FetchTextures(const Emitter* e, EmitterTextures* t) {
    for (int i = 0; i < kEmitterTextures; ++i) {
        const int32_t id = e->textures[i];
        t->kind[i] = id == -1 ? -1 : EFXCACHE_GetItemKind(id);
        t->data[i] = id == -1 ? nullptr : EFXCACHE_GetItemData(id);
    }
    t->ids = e->textures;
    t->group = EFXGroup_Find(e->textures, t->data, kEmitterTextures);
}

// Frame `frame` of the texture in `slot`, from the emitter's group strip when it has one.
void DrawFrame(const CardView* view, const EmitterTextures* t, int slot, int frame, const float* centre, float size,
               int alpha) {
    const AnimTex* tex = t->data[slot];
    if (!tex || tex->count <= 0) return;
    const int at = frame % tex->count;
    const AnimFrame& f = tex->frames[at];
    const float frameSize[2] = {static_cast<float>(f.width), static_cast<float>(f.height)};
    if (t->group && tex->textures) {
        const VideoTexture grouped = EFXGroup_Frame(t->group, t->ids[slot], at);
        DrawSpriteQuad(centre, frameSize, &grouped, size, size, view, alpha);
        return;
    }
    DrawSpriteQuad(centre, frameSize, tex->textures ? &tex->textures[at] : nullptr, size, size, view, alpha);
}

struct SpriteRun {
    const CardView* view;
    const EmitterTextures* tex;
    bool lit;
    float fadeFrom, fadeSpan;
};

void DrawParticle(SpriteRun* run, const Particle* p) {
    if (!Drawable(run->tex->kind[p->texIndex])) return;
    float c[3];
    Card_WorldToCamera(run->view, p->position, c);
    int a = p->alpha;
    if (c[2] > run->fadeFrom && run->fadeSpan > 0.0f)
        a = std::min(a - static_cast<int>((c[2] - run->fadeFrom) * 255.0f / run->fadeSpan), 255);
    if (a <= 0) return;
    if (run->lit) Card_ComputeAmbientAt(p->position);
    DrawFrame(run->view, run->tex, p->texIndex, p->frame, c, p->size, a);
}

void DrawSprites(const CardView* view, Emitter* e) {
    Card_EnableFog(0);
    Card_BeginTranslucent();
    const int mode = BlendMode(e->blend);
    Card_SetBlendMode(mode < 0 ? 3 : mode, 0);
    if (e->flags & EMITF_NO_MULTISAMPLE) gCardMultisampleHoldOff = 1;
    const bool lit = (e->flags & EMITF_LIT) != 0;
    if (lit) gCardAmbientLit = 1;
    EmitterTextures tex;
    FetchTextures(e, &tex);
    if (lit) {
        GatherLightsAtPoint(e->position, 1.0f, 1.0f, 0);
        Card_RankDynamicLights();
    }
    SpriteRun run{view, &tex, lit, kFadeStart * gViewFarDistance, (1.0f - kFadeStart) * gViewFarDistance};
    EFX_BeginSpriteBatch(true);
    if (e->flags & EMITF_SORTED) {
        SortEmitterParticles(e, view->position);
        for (int i = 0; i < gParticleSortCount; ++i) DrawParticle(&run, gParticleSort[i].particle);
    } else {
        for (const Particle* p = e->particles; p; p = p->next) DrawParticle(&run, p);
    }
    EFX_EndSpriteBatch();
    Card_EndTranslucent();
    Card_EnableFog(1);
}

void DrawRings(const CardView* view, Emitter* e) {
    Card_EnableFog(0);
    Card_BeginTranslucent();
    EmitterTextures tex;
    FetchTextures(e, &tex);
    const int mode = BlendMode(e->blend);
    // Each sprite's alpha rides with the sprite, so the blend is set once.
    if (mode >= 0) Card_SetBlendMode(mode, 255);
    EFX_BeginSpriteBatch(true);
    if (e->spread > 0 && e->textureCount > 0) {
        const float step = 1024.0f / static_cast<float>(e->spread);
        for (Particle* p = e->particles; p; p = p->next) {
            float basis[9];
            BuildRingBasis(p->direction, basis);
            float angle = p->spin * p->age * kRingSpinScale;
            const float radius = std::max(static_cast<float>(e->jitterRadius) * p->age, 1.0f);
            for (int i = 0; i < e->spread; ++i, angle += step) {
                const int slot = i % e->textureCount;
                if (!Drawable(tex.kind[slot])) continue;
                float turn[9];
                Mat3_RotateZ(Mat3_Identity(turn), angle);
                float offset[3] = {turn[3] * radius, turn[4] * radius, turn[5] * radius};
                Vec3_Transform(offset, basis);
                float world[3], c[3];
                Vec3_AddOut(p->position, offset, world);
                Card_WorldToCamera(view, world, c);
                DrawFrame(view, &tex, slot, p->frame + i, c, p->size, p->alpha);
            }
        }
    }
    EFX_EndSpriteBatch();
    Card_EndTranslucent();
    Card_EnableFog(1);
}

}  // namespace

void BuildRingBasis(const float* direction, float* basis) {
    basis[0] = direction[2];
    basis[1] = 0.0f;
    basis[2] = -direction[0];
    Vec3_Cross(direction, basis, basis + 3);
    Vec3_NormalizeSafe(basis + 3);
    std::memcpy(basis + 6, direction, 3 * sizeof(float));
}

void SortEmitterParticles(Emitter* e, const float* eye) {
    gParticleSortCount = 0;
    for (Particle* p = e->particles; p; p = p->next) {
        if (gParticleSortCount >= MAX_SORT_BITS) break;  // the rest are not drawn
        float d[3];
        Vec3_SubOut(p->position, eye, d);
        const float distance = Vec3_Dot(d, d);
        int at = 0;
        while (at < gParticleSortCount && gParticleSort[at].distance >= distance) ++at;
        std::memmove(&gParticleSort[at + 1], &gParticleSort[at],
                     static_cast<size_t>(gParticleSortCount - at) * sizeof gParticleSort[0]);
        gParticleSort[at] = {distance, p};
        if (++gParticleSortCount == MAX_SORT_BITS && !e->sortWarned) {
            // Raised inside the frame: logged once per emitter, never waiting for Enter.
            e->sortWarned = 1;
            ShowStatusMessage("WARNING: EMITTER MAX_SORT_BITS EXCEEDED", 0);
        }
    }
}

void DrawEmitter(const CardView* view, Emitter* e) {
    if (!(e->flags & EMITF_INUSE)) return;
    gCardAmbientLit = 0;
    if (e->flags & EMITF_RING)
        DrawRings(view, e);
    else
        DrawSprites(view, e);
    gCardAmbientLit = 0;
}

void DrawEmitters(const CardView* view) {
    for (Emitter& e : gEmitters)
        if (e.flags & EMITF_INUSE) DrawEmitter(view, &e);
}
