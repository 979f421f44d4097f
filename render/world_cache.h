// The world texture cache and the lightmap cache. BSP pieces keep their textures and
// lightmaps as 16-bit pixels in memory; only those drawn recently live on the card, in two
// fixed pools of textures made when a spoke is loaded:
// - world slots of four one-level textures (mip levels 0..3) in three size classes,
//   512, 256 and 128 texels square, each class claimed round-robin;
// - 6144 lightmap slots of 16 x 16, claimed from a free list of slots no face has drawn
//   for a while (a self-adjusting age limit), else round-robin.
// A record keeps its slot until another record claims it. Game thread only.
#pragma once

#include <cstdint>

struct VideoTexture;
struct TexlistTexture;   // the BSP texture record (world/texlist.h)
struct BSPFaceLightmap;  // the lightmap record of a BSP face (world/bsp.h)

constexpr int kLightmapCacheSlots = 6144;  // lightmap textures held on the card
constexpr int kLightmapCacheSide = 16;     // texels per side of a lightmap slot; larger lightmaps are not cached
constexpr int kWorldCacheLevels = 4;       // mip levels per world slot, each its own texture
constexpr int kWorldCacheClasses = 3;      // size classes 512, 256 and 128
constexpr int kWorldCacheSlotsMax = 142;   // world slots of the largest layout (mode 0)

struct LightmapCacheSlot {
    VideoTexture* texture;   // 16 x 16 in the opaque texture format; null when its creation failed
    BSPFaceLightmap* owner;  // the lightmap using the slot, or null
    int32_t stamp;           // frame stamp of the last draw
};

struct WorldCacheSlot {
    VideoTexture* levels[kWorldCacheLevels];  // sides s, s/2, s/4, s/8 in R5G6B5
    TexlistTexture* owner;                    // the texture record using the slot, or null
};

// Slot ranges of the size classes of one cache layout.
struct WorldCacheLayout {
    int32_t slots;
    int32_t first[kWorldCacheClasses];  // first slot of the 512, 256 and 128 classes
    int32_t end[kWorldCacheClasses];    // one past the last slot of each class
};

// Side of the textures of each size class.
constexpr int32_t kWorldCacheClassSide[kWorldCacheClasses] = {512, 256, 128};

extern LightmapCacheSlot gLightmapCache[kLightmapCacheSlots];
extern WorldCacheSlot gWorldCache[kWorldCacheSlotsMax];
extern WorldCacheLayout gWorldCacheLayout;             // layout of the cache in use
extern int32_t gWorldCacheMode;                        // 0 while no cache exists, else the created mode + 1
extern int32_t gWorldCacheFrame;                       // frame stamp; the BSP drawing advances it once a drawn frame
extern int32_t gLightmapAgeLimit;                      // frames a slot stays taken after its last draw, at least 1
extern int32_t gLightmapCursor;                        // next slot of round-robin claiming
extern int32_t gWorldCacheCursor[kWorldCacheClasses];  // next slot of each size class

// The free list of the frame: slots nobody owns or nobody drew within the age limit.
struct LightmapFreeList {
    int32_t count;
    int32_t next;  // read cursor
    int32_t slots[kLightmapCacheSlots];
};
extern LightmapFreeList gLightmapFreeList;

// Makes both caches for a layout (mode 0: 142 world slots, any other: 66). Keeps an
// existing cache of the same mode (only the frame stamp goes back to 2).
void Card_CreateWorldCache(int mode);
void Card_CreateWorldCacheTextures();
// Releases both caches and detaches every owner; nothing when no cache exists.
void Card_DestroyWorldCache();
void Card_CreateLightmapCache();
void Card_FreeLightmapCache();
// Detach every slot so that textures and lightmaps are copied again on their next draw.
// Called when BSP pieces are loaded or freed and at spoke changes.
void Card_FlushLightmapCache();
void Card_FlushWorldCache();
// Once a frame before the BSP pieces are drawn: one pass over the lightmap slots.
void Card_BuildLightmapFreeList();
// The face's lightmap on the card, claiming and filling a slot when it holds none; null for
// a lightmap above 16 x 16, without texels, or when the texture cannot be locked.
VideoTexture* Card_GetFaceLightmap(BSPFaceLightmap* lightmap);
// Gives up the lightmap's slot (its texels changed).
void Card_DetachLightmapSlot(BSPFaceLightmap* lightmap);
// Mip level 0..3 of the texture on the card, claiming a slot of its size class and copying
// all four levels when it holds none; null for sizes other than 512, 256 and 128.
VideoTexture* Card_GetFaceTexture(TexlistTexture* texture, int level);
// Frees the record's slot for others; the record's own link is left as it is.
void Card_DetachFaceCacheSlot(TexlistTexture* texture);

// Puts the three size-class cursors back at the first slot of each class.
void WorldCache_ResetCursors();
// The layout of a creation mode: mode 0 holds 18 / 92 / 32 slots of 512 / 256 / 128, any
// other mode 2 / 32 / 32.
constexpr WorldCacheLayout WorldCache_LayoutOf(int mode) {
    if (mode == 0) return WorldCacheLayout{142, {0, 18, 110}, {18, 110, 142}};
    return WorldCacheLayout{66, {0, 2, 34}, {2, 34, 66}};
}
