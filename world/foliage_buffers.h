// Foliage: the leaf cards of tree models and the drawing of ground sprite groups, the two
// wind animators that sway them, the small vertex and index buffers of leaves and shared
// quads, and two services of the model system (tree leaf data, per-frame draw counters).
#pragma once

#include <cstdint>

namespace plat {
class GfxBuffer;
class GfxDevice;
}  // namespace plat

struct CardView;
struct GOBJ;
struct ModelInfo;
struct ModelTexture;
struct ZEMModel;

// ---- Buffers ------------------------------------------------------------------------------

constexpr int kFoliageQuadVertices = 4096;                         // the card's batch limit of vertices
constexpr int kFoliageQuadIndices = kFoliageQuadVertices * 3 / 2;  // quad i: 4i, 4i+1, 4i+2, 4i+3, 4i+2, 4i+1

// Creates the leaf quad (32-byte vertices) with its four strip indices, the coloured quad
// (28-byte vertices) and the shared quad index buffer; called by the model system's start-up.
void Foliage_CreateBuffers();
void Foliage_ReleaseBuffers();
// The shared quad index buffer of the current device, made on first use when the model
// system has not made it (null without a device).
plat::GfxBuffer* Foliage_QuadIndices(plat::GfxDevice* d);

// ---- Wind ---------------------------------------------------------------------------------

// One wind set: a random-walk phase that drives the amplitude and the sway speed, and the
// sway phase the drawing reads (all angles in 1024ths of a turn).
struct FoliageWind {
    float phase;
    float amplitude;
    float swaySpeed;
    float swayPhase;
};
extern FoliageWind gGrassWind;
extern FoliageWind gLeafWind;

// Advance the sets by the frame time; once per terrain frame, leaves first.
void Foliage_UpdateGrassWind();
void Foliage_UpdateLeafWind();

// ---- Shared tests -------------------------------------------------------------------------

// 1 unless the sphere lies wholly outside one of the view's planes (in camera space, near
// plane at depth 8, far plane at the far distance).
int Foliage_SphereInView(const float* point, const CardView* view, float radius);
// 0 (opaque) up to 0.66 of the far distance, rising to 255 at 0.85 of it.
int Foliage_DistanceFade(const float* point, const CardView* view);

// ---- Sprite groups ------------------------------------------------------------------------

// Gathers one queued group's visible sprites into the frame's sprite batch (post-draw pass).
void DrawSpriteGroup(CardView* view, GOBJ* group);
// Draws and empties the sprite batch: one draw per kind image for the opaque sprites and one
// for the fading ones. The post-draw pass calls it after its last group.
void SpriteGroup_FlushBatch();

struct SpriteDrawStats {
    int32_t sprites;  // sprites drawn this frame
    int32_t faded;    // of them, partly faded
    int32_t draws;    // draw calls of the sprite batches
};
extern SpriteDrawStats gSpriteDrawStats;

// ---- Tree leaves --------------------------------------------------------------------------

// The leaf specification of a tree model (the model record's foliage data).
struct FoliageData {
    ModelTexture* leaf;    // the "LeafBase" bones' texture
    ModelTexture* second;  // the "BLeafBase" bones' texture, or null (those bones are ignored)
    float leafSize;
    float secondSize;
    float referenceScale;  // the instance scale the sizes are given for
};

// Gives a freshly read model record its leaf specification when the foliage table names its
// file and the file carries the named leaf texture; otherwise leaves it without.
void Foliage_SetupModel(ModelInfo* info);
// Draws the leaf cards of one model part at its leaf bones, from the part's pose (model
// drawing, between its own alpha-mode changes). Cards of one texture go in one draw.
void DrawTreeLeaves(ZEMModel* instance, int part, void* foliage);

// Zeroes the per-frame draw marks of every mesh of every loaded model record; before each
// sorted object pass.
void ResetModelDrawCounts();
