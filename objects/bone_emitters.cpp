/*
 * Keeps a fixed table of particle emitters that ride on creatures' bones or weapon blades, with a
 * flickering light, an optional glow sprite and a sound. Starting one claims a slot and creates
 * its object emitter; the update moves it with its owner and adds the light, and the draw pass
 * steps and draws the particles. Stopping just pauses the emitter: the slot is freed by a later
 * update, once the particles are gone or the owner has lost its model. InitBoneEmitters sets the
 * handles to -1, the value that release takes as nothing to free.
 */
#include "objects/bone_emitters.h"

#include <algorithm>
#include <cstring>

#include "creatures/monster_data.h"
#include "objects/creature_attach_points.h"
#include "objects/effects_frame.h"
#include "objects/gobj.h"
#include "objects/object_effects.h"
#include "objects/object_emitters.h"
#include "render/light_grid.h"
#include "render/view.h"
#include "shell/audio.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "shell/sound_table.h"
#include "shell/world_to_screen.h"
#include "world/bsp.h"

BoneEmitter gBoneEmitters[kMaxBoneEmitters];

namespace {

int R(uint32_t n) { return static_cast<int>(Rand_Below(n)); }

bool OwnerHasModel(int row) {
    return Monster_RowInTable(row) && Monster[row].inUse && Monster[row].obj && Monster[row].obj->model;
}

int FindFreeBoneEmitter() {
    for (int i = 0; i < kMaxBoneEmitters; ++i)
        if (!(gBoneEmitters[i].flags & BONEEMIT_INUSE)) return i;
    return -1;
}

// A key of -1 matches whatever the row carries, so one call can stop or query a creature's whole
// set.
bool Matches(const BoneEmitter& e, int row, int32_t key) {
    return (e.flags & BONEEMIT_INUSE) && e.row == row && (key == -1 || e.key == key);
}

// With no item the key is a bone; with an item it picks the hand, 1 for the left. If the owner has
// no model the old position stays, which is why StartBoneEmitter fills in a fallback first.
void BoneEmitter_UpdatePoint(BoneEmitter& e) {
    if (!OwnerHasModel(e.row)) return;
    if (e.itemId == 0) {
        float matrix[9];
        GetCreatureBoneTransform(e.row, e.key, e.position, matrix);
        return;
    }
    float base[3];
    if (e.key == 1)
        GetWeaponBladePointsLeft(e.row, e.itemId, -128.0f, base, e.position);
    else
        GetWeaponBladePoints(e.row, e.itemId, -128.0f, base, e.position);
}

// A flickering light in the emitter's colour, added every frame while the point is on screen.
void BoneEmitter_AddLight(const float* point, const CardView* view, int preset) {
    int x = 0, y = 0;
    if (WorldToScreen(view, point, &x, &y) != 0) return;
    // A point that lies in neither a BSP piece nor a terrain piece gets no light.
    if (FindBSPAtPoint(point) < 0 && FindTerrainPieceAtPoint(gWorldGrid, point) < 0) return;
    int red = 0, green = 0, blue = 0;
    switch (preset) {
        case 50:
            red = green = R(92) + 92;
            blue = 255;
            break;
        case 57:
            red = 32;
            green = R(92) + 92;
            blue = R(32) + 64;
            break;
        case 58:
            red = R(92) + 92;
            // Green stays 32 to 63 below red. Red is at least 92, so green cannot drop under 29
            // and the packed colour needs no clamping.
            green = red - R(32) - 32;
            blue = 50;
            break;
        case 59:
            red = green = R(92) + 92;
            blue = 50;
            break;
        case 85:
            red = R(64) + 160;
            green = 32;
            blue = 255;
            break;
        default:
            red = R(92) + 92;
            green = red - R(32);
            blue = 50;
            break;
    }
    const float radius = static_cast<float>((R(16) + 92) * 16);
    const float intensity = static_cast<float>((R(8) + 16) * 16);
    // Packed as red, green, blue from the high byte down: 100, 60, 50 gives 0x643C32. A channel
    // above 255 would spill into its neighbour.
    AddTempLight(point, red * 65536 + green * 256 + blue, radius, intensity, 0);
}

void UpdateBoneEmitter(int slot, const CardView* view) {
    BoneEmitter& e = gBoneEmitters[slot];
    if (!OwnerHasModel(e.row)) {
        ReleaseBoneEmitter(slot);
        return;
    }
    if (e.flags & BONEEMIT_STOPPING) {
        // The slot is held until the last particles have died, so a stopped effect fades out
        // instead of vanishing.
        if (!IsObjectEmitterAlive(e.handle)) {
            ReleaseBoneEmitter(slot);
            return;
        }
        // Falls by 384 a second, so the glow goes from 255 to 0 in about two thirds of a second. A
        // frame of 1/60 second takes off 6.4, leaving 248 after truncation.
        e.alpha = std::max(0, static_cast<int>(static_cast<float>(e.alpha) - gFrameSec * 384.0f));
    }
    if (e.handle < 0) return;
    BoneEmitter_UpdatePoint(e);
    MoveObjectEmitter(e.handle, e.position);
    if (view) BoneEmitter_AddLight(e.position, view, e.preset);
}

// The glow sprite of the presets that have one, or -1.
int GlowTexture(int preset) {
    switch (preset) {
        case 50:
            return 114;
        case 57:
            return 116;
        case 58:
            return 110;
        case 59:
            return 115;
        case 85:
            return 126;
        default:
            return -1;
    }
}

float DistanceSquared(const float* a, const float* b) {
    float d = 0.0f;
    for (int k = 0; k < 3; ++k) d += (a[k] - b[k]) * (a[k] - b[k]);
    return d;
}

}  // namespace

void StartBoneEmitter(int row, int32_t preset, int32_t key, const int32_t* textures, int32_t sound, int32_t itemId) {
    // Restarting an effect replaces the earlier one on the same row and key, even one still
    // fading. The second key test keeps a key of -1 from acting as a wildcard and releasing the
    // creature's other emitters.
    for (int i = 0; i < kMaxBoneEmitters; ++i)
        if (Matches(gBoneEmitters[i], row, key) && gBoneEmitters[i].key == key) ReleaseBoneEmitter(i);
    const int slot = FindFreeBoneEmitter();
    if (slot < 0) return;
    BoneEmitter& e = gBoneEmitters[slot];
    e.flags = BONEEMIT_INUSE;
    e.row = row;
    e.preset = preset;
    e.key = key;
    e.itemId = itemId;
    e.alpha = 255;
    e.soundIndex = sound;
    e.handle = -1;
    e.soundHandle = -1;
    // Where the bone cannot be had, the emitter starts at its creature.
    std::memset(e.position, 0, sizeof e.position);
    if (Monster_RowInTable(row)) std::memcpy(e.position, Monster[row].position, sizeof e.position);
    // Must come before CreateObjectEmitter, which takes its starting position from here.
    BoneEmitter_UpdatePoint(e);
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    e.handle = CreateObjectEmitter(preset, e.position, kUp, textures[0], textures[1], textures[2], 1.0f, 1);
    if (sound != -1) {
        static const float kZero[3] = {0.0f, 0.0f, 0.0f};
        e.soundHandle = Sound_PlayAtKept(SFX_CacheEntry(sound), 1, EMIT_CREATURE, row, kZero);
    }
}

int IsBoneEmitterActive(int row, int32_t key) {
    for (const BoneEmitter& e : gBoneEmitters)
        if (Matches(e, row, key) && !(e.flags & BONEEMIT_STOPPING)) return 1;
    return 0;
}

void StopBoneEmitters(int row, int32_t key) {
    for (BoneEmitter& e : gBoneEmitters) {
        if (!Matches(e, row, key)) continue;
        PauseObjectEmitter(e.handle);
        // The sound is not touched here; it plays on until ReleaseBoneEmitter stops it.
        e.flags |= BONEEMIT_STOPPING;
    }
}

void ReleaseBoneEmitter(int slot) {
    if (slot < 0 || slot >= kMaxBoneEmitters) return;
    BoneEmitter& e = gBoneEmitters[slot];
    e.flags = 0;
    if (e.handle != -1) ReleaseObjectEmitter(&e.handle);
    e.handle = -1;
    if (e.soundHandle >= 0) Sound_Stop(SFX_CacheEntry(e.soundIndex), e.soundHandle);
    e.soundHandle = -1;
}

void UpdateBoneEmitters() {
    for (int i = 0; i < kMaxBoneEmitters; ++i)
        if (gBoneEmitters[i].flags & BONEEMIT_INUSE) UpdateBoneEmitter(i, gEffectView);
}

void DrawBoneEmitters() {
    const CardView* view = gEffectView;
    if (!view) return;
    int order[kMaxBoneEmitters];
    int count = 0;
    for (int i = 0; i < kMaxBoneEmitters; ++i)
        if (gBoneEmitters[i].flags & BONEEMIT_INUSE) order[count++] = i;
    // Farthest first, so nearer transparent effects blend over those behind them; equal distances
    // keep slot order.
    std::stable_sort(order, order + count, [view](int a, int b) {
        return DistanceSquared(gBoneEmitters[a].position, view->position) >
               DistanceSquared(gBoneEmitters[b].position, view->position);
    });
    for (int n = 0; n < count; ++n) {
        BoneEmitter& e = gBoneEmitters[order[n]];
        const int glow = GlowTexture(e.preset);
        // The glow fades by shrinking, as its sprite is drawn at a constant 255: alpha 255 gives a
        // size of 440, alpha 1 about 1.7, and alpha 0 draws nothing.
        const float size = static_cast<float>(e.alpha) * 440.0f / 255.0f;
        if (glow >= 0 && size > 1.0f) DrawEffectSprite(glow, e.position, view, size, size, 255);
        if (e.handle < 0) continue;
        // The particles are stepped in the draw pass, so without a view they stand still.
        UpdateObjectEmitter(e.handle);
        DrawObjectEmitter(e.handle, view);
    }
}

// Forgets the slots without releasing anything, so emitters still running must go through
// FreeBoneEmitters first.
void InitBoneEmitters() {
    for (BoneEmitter& e : gBoneEmitters) {
        e.flags = 0;
        e.handle = -1;
        e.soundHandle = -1;
    }
}

void FreeBoneEmitters() {
    for (int i = 0; i < kMaxBoneEmitters; ++i)
        if (gBoneEmitters[i].flags & BONEEMIT_INUSE) ReleaseBoneEmitter(i);
}
