/*
 * Keeps a fixed table of timed blade effects, at most one per creature row, and draws each as a
 * wide beam with flickering bolts along the weapon. Starting an effect fills a slot and its sound;
 * the per-frame update counts the time down and fetches the blade's end points, and drawing uses
 * those points. Update therefore comes before draw in a frame. Each slot has a ring of recent
 * bolts that is aged and refilled while drawing, so drawing twice in a frame would make them fade
 * faster. Every way of ending an effect goes through ReleaseFireSword, which also stops its sound.
 */
#include "objects/fire_swords.h"

#include <cmath>
#include <cstring>

#include "creatures/monster_data.h"
#include "objects/creature_attach_points.h"
#include "objects/effect_missiles.h"
#include "objects/effects_frame.h"
#include "objects/efx_cache.h"
#include "objects/gobj.h"
#include "render/card_state.h"
#include "render/frustum.h"
#include "render/image_load.h"
#include "render/video_texture.h"
#include "render/view.h"
#include "shell/audio.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "shell/sound_table.h"

FireSwordEffect gFireSwords[kMaxFireSwords];

namespace {

constexpr int kLooks = 3;
// Both tables are indexed by the effect's kind, and LookTexture turns a kind outside them into
// null.
constexpr int kBoltTexture[kLooks] = {95, 30, 115};
constexpr int kBeamTexture[kLooks] = {122, 139, 106};
constexpr float kBeamHalfWidth = 160.0f;
constexpr int32_t kBoltMs = 100;

int R(uint32_t n) { return static_cast<int>(Rand_Below(n)); }

// Null also covers a texture without frames, so callers can use frame 0 or a random frame of any
// result.
AnimTex* LookTexture(const int* table, int kind) {
    if (kind < 0 || kind >= kLooks) return nullptr;
    AnimTex* t = EFXCACHE_GetItemData(table[kind]);
    return t && t->count > 0 ? t : nullptr;
}

int FindFreeFireSword() {
    for (int i = 0; i < kMaxFireSwords; ++i)
        if (!(gFireSwords[i].flags & FIRESWORD_INUSE)) return i;
    return -1;
}

void UpdateFireSword(int index) {
    FireSwordEffect& f = gFireSwords[index];
    const bool owner =
        Monster_RowInTable(f.row) && Monster[f.row].inUse && Monster[f.row].obj && Monster[f.row].obj->model;
    // The effect ends early when its bolt texture, its creature, the creature's model or the item
    // id is gone.
    if (!LookTexture(kBoltTexture, f.kind) || !owner || f.itemId == 0) {
        ReleaseFireSword(index);
        return;
    }
    // Releasing at or below the frame time keeps the subtraction below from going negative.
    if (f.timeLeftMs <= gFrameMs) {
        f.timeLeftMs = 0;
        ReleaseFireSword(index);
        return;
    }
    f.timeLeftMs -= gFrameMs;
    gCardMultisampleHoldOff = 1;
    // A result other than 0 leaves the previous blade points in place, so the effect holds its
    // last position for that frame.
    if (GetWeaponBladePoints(f.row, f.itemId, 32.0f, f.bladeBase, f.bladeTip) == 0)
        Vec3_SubOut(f.bladeTip, f.bladeBase, f.blade);
}

// One random frame of the bolt texture as a camera-facing sprite at a world point.
void DrawBoltSprite(AnimTex* bolt, const float* point, float halfSize, const CardView* view, int alpha) {
    float centre[3];
    Card_WorldToCamera(view, point, centre);
    const int f = R(static_cast<uint32_t>(bolt->count));
    const float size[2] = {static_cast<float>(bolt->frames[f].width), static_cast<float>(bolt->frames[f].height)};
    DrawSpriteQuad(centre, size, &bolt->textures[f], halfSize, halfSize, view, alpha);
}

// The history of bolts, oldest first, fading over their 100 ms.
void DrawBoltHistory(FireSwordEffect& f, AnimTex* bolt, const CardView* view) {
    for (int i = 0; i < kFireSwordBolts; ++i) {
        // ringIndex is the slot about to be written, so the one after it is the oldest. The last
        // step reaches ringIndex itself, which DrawNewBolt emptied a frame earlier.
        const int b = (f.ringIndex + i + 1) % kFireSwordBolts;
        if (!f.boltActive[b]) continue;
        if (f.boltMs[b] <= gFrameMs) {
            f.boltMs[b] = 0;
            f.boltActive[b] = 0;
            continue;
        }
        f.boltMs[b] -= gFrameMs;
        // The divisor is the bolt lifetime and must change together with kBoltMs. A bolt of alpha
        // 255 with 60 ms left is drawn at 153.
        const int alpha = f.boltMs[b] * f.boltAlpha[b] / 100;
        Card_SetTextureAlpha(alpha);
        for (int p = 0; p < f.boltCount[b]; ++p)
            DrawBoltSprite(bolt, f.boltPoints[b][p], f.boltSizes[b][p], view, alpha);
    }
}

// A new jagged bolt along the blade, drawn at once; its first 32 points are kept.
void DrawNewBolt(FireSwordEffect& f, AnimTex* bolt, const CardView* view) {
    const float length = Vec3_Length(f.blade);
    // There are always at least two points, so the division below holds even for a blade of length
    // 0. A length of 640 gives 12 points about 53 apart.
    const int n = static_cast<int>(length / 64.0f + 2.0f);
    const float step = length / static_cast<float>(n);
    float dir[3] = {f.blade[0], f.blade[1], f.blade[2]};
    Vec3_NormalizeSafe(dir);
    const int b = f.ringIndex;
    const int next = (b + 1) % kFireSwordBolts;
    // Clearing the following slot now keeps the oldest bolt from being drawn in the next frame,
    // when that slot is overwritten.
    f.boltActive[next] = 0;
    f.boltMs[next] = 0;
    f.boltActive[b] = 1;
    f.boltCount[b] = 0;
    f.boltMs[b] = kBoltMs;
    f.boltAlpha[b] = 255;
    Card_SetBlendMode(3, 255);
    Card_SetTextureAlpha(255);
    for (int j = 0; j < n; ++j) {
        float distance = static_cast<float>(j) * step;
        if (j == n - 1)
            distance -= step * 0.25f;
        else if (j > 0)
            distance += static_cast<float>(R(static_cast<uint32_t>(step / 2.0f))) - step * 0.25f;
        float point[3];
        for (int k = 0; k < 3; ++k) point[k] = f.bladeBase[k] + dir[k] * distance;
        // The bolt tapers over its last two points, and the next line varies each size from 0.75
        // to 1.24 times.
        float size = j == n - 1 ? 96.0f : (j == n - 2 ? 112.0f : 128.0f);
        size *= 1.0f + static_cast<float>(R(50) - 25) * 0.01f;
        // Points past the limit are drawn this once but leave no trail.
        if (f.boltCount[b] < kFireSwordBoltPoints) {
            std::memcpy(f.boltPoints[b][f.boltCount[b]], point, sizeof point);
            f.boltSizes[b][f.boltCount[b]] = size;
            ++f.boltCount[b];
        }
        DrawBoltSprite(bolt, point, size, view, 255);
    }
}

void DrawFireSword(int index, const CardView* view) {
    FireSwordEffect& f = gFireSwords[index];
    if (!(f.flags & FIRESWORD_INUSE)) return;
    AnimTex* bolt = LookTexture(kBoltTexture, f.kind);
    // This return comes before any card state changes, so fog and translucency stay balanced.
    if (!bolt) return;
    Card_EnableFog(0);
    Card_SetBlendMode(3, 255);
    Card_BeginTranslucent();
    if (AnimTex* beam = LookTexture(kBeamTexture, f.kind)) {
        float from[3], to[3];
        for (int k = 0; k < 3; ++k) {
            // The beam reaches half a blade beyond both ends, twice the blade's length in total.
            from[k] = f.bladeBase[k] - f.blade[k] / 2.0f;
            to[k] = f.bladeTip[k] + f.blade[k] / 2.0f;
        }
        DrawFacingBeam(&beam->frames[0], &beam->textures[0], view, from, to, kBeamHalfWidth);
    }
    // The old bolts are drawn in mode 2, and DrawNewBolt then sets mode 3 for itself, so the order
    // of these calls matters.
    Card_SetBlendMode(2, 255);
    DrawBoltHistory(f, bolt, view);
    DrawNewBolt(f, bolt, view);
    f.ringIndex = (f.ringIndex + 1) % kFireSwordBolts;
    Card_EndTranslucent();
    Card_EnableFog(1);
}

}  // namespace

// A creature that already has an effect gets its slot reused. The result is the sound handle, so
// -1 can mean a full table or an effect started without sound.
int StartFireSword(int row, int32_t kind, int32_t ms, const int32_t* combat, int32_t sound, int32_t unused,
                   int32_t itemId) {
    (void)unused;
    int index = FindFireSword(row);
    if (index >= 0)
        ReleaseFireSword(index);
    else
        index = FindFreeFireSword();
    if (index < 0) return -1;
    FireSwordEffect& f = gFireSwords[index];
    std::memset(&f, 0, sizeof f);
    f.row = row;
    f.kind = kind;
    f.timeLeftMs = ms;
    std::memcpy(f.combat, combat, sizeof f.combat);
    f.soundIndex = sound;
    f.itemId = itemId;
    f.flags = FIRESWORD_INUSE;
    f.soundHandle = -1;
    if (Monster_RowInTable(row)) {
        // Until the first update finds the blade, both ends sit at the creature's position.
        std::memcpy(f.bladeBase, Monster[row].position, sizeof f.bladeBase);
        std::memcpy(f.bladeTip, Monster[row].position, sizeof f.bladeTip);
    }
    if (sound != -1) {
        static const float kZero[3] = {0.0f, 0.0f, 0.0f};
        f.soundHandle = Sound_PlayAtKept(SFX_CacheEntry(sound), 1, EMIT_CREATURE, row, kZero);
    }
    return f.soundHandle;
}

// Needs nine words: kind, time, four combat values, sound, one unused word and the item id.
int StartFireSwordWords(int row, const int32_t* words) {
    return StartFireSword(row, words[0], words[1], words + 2, words[6], words[7], words[8]);
}

int FindFireSword(int row) {
    for (int i = 0; i < kMaxFireSwords; ++i)
        if ((gFireSwords[i].flags & FIRESWORD_INUSE) && gFireSwords[i].row == row) return i;
    return -1;
}

// On false the four outputs are left untouched.
bool FireSwordValues(int row, int* toHit, int* damage, int* hitKind, int* fireKind) {
    const int index = FindFireSword(row);
    if (index < 0) return false;
    const FireSwordEffect& f = gFireSwords[index];
    *toHit = f.combat[0];
    *damage = f.combat[1];
    *hitKind = f.combat[2];
    *fireKind = f.combat[3];
    return true;
}

void StopFireSword(int row) {
    const int index = FindFireSword(row);
    if (index >= 0) ReleaseFireSword(index);
}

void ReleaseFireSword(int index) {
    if (index < 0 || index >= kMaxFireSwords) return;
    FireSwordEffect& f = gFireSwords[index];
    f.flags = 0;
    // The handle is reset afterwards, so releasing a slot twice does not stop the sound a second
    // time.
    if (f.soundHandle >= 0) Sound_Stop(SFX_CacheEntry(f.soundIndex), f.soundHandle);
    f.soundHandle = -1;
}

void UpdateFireSwords() {
    for (int i = 0; i < kMaxFireSwords; ++i)
        if (gFireSwords[i].flags & FIRESWORD_INUSE) UpdateFireSword(i);
}

void DrawFireSwords() {
    if (!gEffectView) return;
    for (int i = 0; i < kMaxFireSwords; ++i)
        if (gFireSwords[i].flags & FIRESWORD_INUSE) DrawFireSword(i, gEffectView);
}

// Clears the slots without stopping sounds, while FreeFireSwords is the one to use on running
// effects.
void InitFireSwords() {
    for (FireSwordEffect& f : gFireSwords) f.flags = 0;
}

void FreeFireSwords() {
    for (int i = 0; i < kMaxFireSwords; ++i)
        if (gFireSwords[i].flags & FIRESWORD_INUSE) ReleaseFireSword(i);
}

void DrawFacingBeam(const AnimFrame* frame, VideoTexture* texture, const CardView* view, const float* from,
                    const float* to, float halfWidth) {
    float d[3];
    Vec3_SubOut(to, from, d);
    Vec3_NormalizeSafe(d);
    float e[3];
    Vec3_SubOut(view->position, from, e);
    const float along = Vec3_Dot(e, d);
    // Taking away the part along the beam leaves the direction from the beam's line to the camera,
    // at right angles to the beam. The cross product with it gives the side that turns the strip's
    // face to the viewer.
    for (int k = 0; k < 3; ++k) e[k] -= d[k] * along;
    // The camera lies exactly on the beam's line, so there is no side to turn to it and no length
    // to normalise.
    if (e[0] == 0.0f && e[1] == 0.0f && e[2] == 0.0f) return;
    Vec3_Normalize(e);
    float side[3];
    Vec3_Cross(d, e, side);
    Vec3_Scale(side, halfWidth);
    const float w = static_cast<float>(frame->width - 1), h = static_cast<float>(frame->height - 1);
    float world[4][3];
    for (int k = 0; k < 3; ++k) {
        world[0][k] = from[k] + side[k];
        world[1][k] = to[k] + side[k];
        world[2][k] = to[k] - side[k];
        world[3][k] = from[k] - side[k];
    }
    const float* corners[4] = {world[0], world[1], world[2], world[3]};
    // Texture coordinates are in texels, not 0 to 1: the height runs along the beam and the width
    // across it, in the same corner order as world.
    const float uv[4][2] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
    DrawEffectWorldQuad(view, corners, uv, texture);
}

// Expects four corners in order around the quad, with uv in the same order. They go to camera
// space first because the clipper works there.
void DrawEffectWorldQuad(const CardView* view, const float* const* world, const float (*uv)[2], VideoTexture* texture) {
    ClipVertex corners[4];
    for (int c = 0; c < 4; ++c) {
        float cam[3];
        Card_WorldToCamera(view, world[c], cam);
        corners[c] = {cam[0], cam[1], cam[2], uv[c][0], uv[c][1]};
    }
    ClipDrawPolygon(corners, 4, view, CLIP_INSIDE_FAR, texture);
}
