/*
 * Keeps a fixed pool of trails, each a ring of blade positions, and draws them as fading strips.
 * Starting a trail claims a free pool entry, points the weapon at it and records a first pair;
 * later calls add pairs while the weapon still holds the pointer. Stopping only detaches the
 * weapon and marks the entry as ending, so the strip fades by itself. Drawing also does the ageing
 * and frees entries, so it must run once per frame for the pool to empty.
 */
#include "objects/weapon_trails.h"

#include <cstring>

#include "objects/creature_attach_points.h"
#include "objects/effects_frame.h"
#include "objects/efx_cache.h"
#include "objects/fire_swords.h"
#include "objects/gobj.h"
#include "render/card_state.h"
#include "render/frustum.h"
#include "render/image_load.h"
#include "render/video_texture.h"
#include "render/view.h"
#include "shell/frame_clock.h"

WeaponTrail gWeaponTrails[kMaxWeaponTrails];

namespace {


int FindFreeWeaponTrail() {
    for (int i = 0; i < kMaxWeaponTrails; ++i)
        if (!(gWeaponTrails[i].flags & TRAIL_INUSE)) return i;
    return -1;
}

// The item whose blade a weapon object shows: an attached item's record number, else 0 (the
// default blade).
int TrailItem(const GOBJ* weapon) {
    return (weapon->tag & OBJTAG_ATTACH) && weapon->kindCode == 4 ? weapon->tag & 0xFFFF : 0;
}

void DrawTrailQuad(const CardView* view, const float* prevBase, const float* prevTip, const float* base,
                   const float* tip, const AnimFrame* frame, VideoTexture* texture) {
    const float w = static_cast<float>(frame->width - 1), h = static_cast<float>(frame->height - 1);
    const float* world[4] = {prevTip, tip, base, prevBase};
    const float uv[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    DrawEffectWorldQuad(view, world, uv, texture);
}

}  // namespace

void StartWeaponTrail(GOBJ* weapon, GOBJ* wielder, int texture, int alpha) {
    if (!weapon) return;
    // The old trail is detached first, so it keeps fading in its own entry while the weapon gets
    // another.
    if (weapon->trail) StopWeaponTrail(weapon);
    const int index = FindFreeWeaponTrail();
    if (index < 0) return;
    WeaponTrail& t = gWeaponTrails[index];
    t.flags = TRAIL_INUSE;
    t.writeIndex = 0;
    t.texture = texture;
    t.alpha = alpha;
    t.visibleMask = 0;
    weapon->trail = &t;
    AddWeaponTrailPoint(weapon, wielder);
}

void AddWeaponTrailPoint(GOBJ* weapon, GOBJ* wielder) {
    WeaponTrail* t = weapon ? weapon->trail : nullptr;
    if (!t) return;
    // DrawWeaponTrails frees an entry without knowing which weapon points at it, so the leftover
    // pointer is dropped here.
    if (!(t->flags & TRAIL_INUSE)) {
        weapon->trail = nullptr;
        return;
    }
    if ((t->flags & TRAIL_ENDING) || !wielder) return;
    const int row = ObjTag_ToRow(wielder->tag);
    if (row < 0) return;
    // A wielder without a posed body gives no blade: the point is skipped rather than kept
    // undefined.
    float base[3], tip[3];
    if (GetWeaponBladePoints(row, TrailItem(weapon), 0.0f, base, tip) != 0) return;
    const int i = t->writeIndex;
    // After slot 31 comes slot 0, so a full ring overwrites its oldest pair.
    t->writeIndex = (i + 1) % kTrailPoints;
    t->visibleMask |= 1u << i;
    t->timers[i] = kTrailPointMs;
    std::memcpy(t->basePoints[i], base, sizeof base);
    std::memcpy(t->tipPoints[i], tip, sizeof tip);
}

void StopWeaponTrail(GOBJ* obj) {
    if (!obj) return;
    // The entry stays in use until its pairs have faded; clearing it here would make the strip
    // disappear at once.
    if (obj->trail && (obj->trail->flags & TRAIL_INUSE)) obj->trail->flags |= TRAIL_ENDING;
    obj->trail = nullptr;
}

void DrawWeaponTrails() {
    const CardView* view = gEffectView;
    Card_EnableFog(0);
    Card_SetBlendMode(2, 255);
    Card_BeginTranslucent();
    int lastAlpha = 255, lastTexture = -1;
    AnimTex* texture = nullptr;
    for (WeaponTrail& t : gWeaponTrails) {
        if (!(t.flags & TRAIL_INUSE)) continue;
        const float* prevBase = nullptr;
        const float* prevTip = nullptr;
        for (int i = 0; i < kTrailPoints; ++i) {
            // Starts at the slot to be written next, which is the oldest, so neighbours are joined
            // in recording order: with writeIndex 5 the walk is 5 to 31, then 0 to 4.
            const int b = (t.writeIndex + i) % kTrailPoints;
            if (!(t.visibleMask & (1u << b))) continue;
            // Ageing does not depend on the view, so trails still expire and free their entries
            // when there is none to draw in.
            if (t.timers[b] > gFrameMs) {
                t.timers[b] -= gFrameMs;
            } else {
                t.timers[b] = 0;
                t.visibleMask &= ~(1u << b);
            }
            if (prevBase && view) {
                // The newer pair of a segment sets its alpha: a trail alpha of 200 with 75 ms left
                // gives 200 * 75 / 150 = 100.
                const int alpha = t.alpha * t.timers[b] / kTrailPointMs;
                if (alpha != lastAlpha) Card_SetTextureAlpha(alpha), lastAlpha = alpha;
                if (t.texture != lastTexture) {
                    texture = EFXCACHE_GetItemData(t.texture);
                    lastTexture = t.texture;
                }
                if (texture && texture->count > 0)
                    DrawTrailQuad(view, prevBase, prevTip, t.basePoints[b], t.tipPoints[b], &texture->frames[0],
                                  &texture->textures[0]);
            }
            // A pair that expired in this pass still serves as the starting edge of the next
            // segment.
            prevBase = t.basePoints[b];
            prevTip = t.tipPoints[b];
        }
        // An empty mask frees the entry whether or not the trail was marked as ending.
        if (t.visibleMask == 0) t.flags = 0;
    }
    Card_EndTranslucent();
    Card_EnableFog(1);
}
