// Bone emitters: particle emitters pinned to a creature's attach point or to the tip of its
// weapon's blade, each with an optional sound that follows the creature, a flickering light
// and, for a few presets, a glow sprite. Started and stopped by creature row and key.
#pragma once

#include <cstdint>

constexpr int kMaxBoneEmitters = 32;     // bone emitters alive at once
constexpr int kBoneEmitterTextures = 3;  // textures an emitter may draw its particles with

enum : int16_t {
    BONEEMIT_INUSE = 0x1,
    BONEEMIT_STOPPING = 0x2,  // no new particles; released when the last one is gone
};

struct BoneEmitter {
    int32_t row;     // creature row of the owner
    int32_t preset;  // emitter preset
    int32_t key;     // attach code (or bone | ATTACH_BONE); for blades 1 is the left hand
    int32_t itemId;  // 0: on the attach point; else the weapon whose blade tip it follows
    int16_t handle;  // object emitter, -1 for none
    int16_t flags;
    int32_t soundIndex;   // sound table row
    int32_t soundHandle;  // playing instance, -1 for none
    float position[3];    // world point this frame
    int32_t alpha;        // glow alpha: 255, fading to 0 while stopping
};
extern BoneEmitter gBoneEmitters[kMaxBoneEmitters];

// Replaces the row's emitters of `key` by a new one of `preset` with up to three textures
// (-1 none) and a sound table row (-1 none). Nothing happens when every slot is in use.
void StartBoneEmitter(int row, int32_t preset, int32_t key, const int32_t* textures, int32_t sound, int32_t itemId);
// 1 when the row has a running (not stopping) emitter of `key` (-1: of any key), else 0.
int IsBoneEmitterActive(int row, int32_t key);
// Stops the row's emitters of `key` (-1: every key): they emit no more and are released once
// their particles are gone.
void StopBoneEmitters(int row, int32_t key);
void ReleaseBoneEmitter(int slot);

// Per frame, in the effect view: follow the bones, add the lights (update); glows and
// particles far to near (draw, which also advances the particles).
void UpdateBoneEmitters();
void DrawBoneEmitters();
void InitBoneEmitters();
void FreeBoneEmitters();
