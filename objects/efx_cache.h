// The effect texture cache: the 142 numbered animated textures of "efxgfx/" that every
// sprite of the effect system is drawn from. A texture loads on first request and stays
// while the bytes counted for the loaded ones stay under a 4 MiB budget; over it, the
// textures loaded longest ago go first. Callers ask by number each time they draw and never
// keep the pointer past the frame.
#pragma once

#include <cstdint>

struct AnimTex;
struct CardView;

constexpr int kEfxTextures = 142;                     // effect texture ids 0..141
constexpr int32_t EFXCACHE_BUDGET = 4 * 1024 * 1024;  // bytes counted for loaded textures
constexpr int kEfxFallbackTexture = 106;              // stands in for any texture that fails to load

constexpr int32_t EFXCACHE_LOADED = 0x1;
constexpr int32_t EFXCACHE_ARGB4444 = 0x2;
constexpr int32_t EFXCACHE_ARGB8888 = 0x4;

struct EFXCacheItem {
    int32_t flags;  // EFXCACHE_*
    int32_t size;   // bytes the texture counts for, measured once at start-up
    AnimTex* data;  // loaded texture or null
};

struct EFXCache {
    EFXCacheItem items[kEfxTextures];
    int32_t ring[kEfxTextures];  // ids in load order, -1 for an empty place
    int32_t head;                // next place to write
    int32_t tail;                // next place to evict
    int32_t used;                // bytes counted for the loaded textures
    int32_t budget;
};
extern EFXCache s_EFXCache;

// Start-up: measures every texture file once and empties the cache.
void InitSPELL_EFXLIST();
// The texture of `id`, loading it on first use; a failed load logs and answers texture 106
// (null when 106 itself fails, or for an id outside 0..141).
AnimTex* EFXCACHE_GetItemData(int id);
// -1 for an id outside 0..141, 0 while not loaded, 2 loaded ARGB8888, 1 loaded ARGB4444.
int EFXCACHE_GetItemKind(int id);
// Per frame: evicts the first-loaded textures until the count is back under the budget.
void EFXCACHE_Trim();
// Frees every texture (spoke left, shut-down); sizes and budget stay.
void EFXCACHE_Flush();
void EFXCACHE_FreeItem(int id);
void EFXCACHE_AddToRing(int id);
// Bytes the texture of `id` counts for, read from its file header; 0 without a usable file.
int32_t EFXCACHE_MeasureItem(int id);
// The file of `id` ("efxgfx/....al8"), "" for the ids without one; `out` holds 64 bytes.
void EFXCACHE_GetFileName(int id, char* out);
AnimTex* EFXCACHE_LoadAlpha4444(const char* name, float scale);
AnimTex* EFXCACHE_LoadAlpha8888(const char* name, float scale);

// One frame (frame mod count) of `texture` as a flat quad in the x-z plane of the orientation
// built from `angles` (1024ths of a turn), centred at `position` (pulled toward the camera by
// `pull` units when nonzero). Nothing for a null texture.
void DrawEffectQuad(const AnimTex* texture, const float* position, const float* angles, int frame, const CardView* view,
                    float halfWidth, float halfDepth, int alpha, float pull);
