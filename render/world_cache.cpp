// The world texture cache and the lightmap cache: fixed pools of card textures made at
// spoke load, claimed by the BSP drawing as faces come into view.
#include "render/world_cache.h"

#include <cstring>

#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/video_texture.h"
#include "shell/debug_log.h"
#include "world/bsp.h"
#include "world/texlist.h"

using namespace plat;

// Lends a fixed stock of card textures to lightmaps and face textures, reusing slots instead of
// creating textures while drawing. Slot and owner point at each other; taking a slot first cuts
// the old owner's link, so that owner uploads again on its next request. Lightmap slots carry the
// frame stamp of their last use and come from a free list of old ones, with a round-robin
// fallback. World slots are grouped by texture size and go round-robin within their class. An
// owner's record must outlive its link, since detaching reads it.
LightmapCacheSlot gLightmapCache[kLightmapCacheSlots];
WorldCacheSlot gWorldCache[kWorldCacheSlotsMax];
namespace {
constexpr WorldCacheLayout kStartLayout = WorldCache_LayoutOf(0);
}
WorldCacheLayout gWorldCacheLayout = kStartLayout;
// 0 while no cache exists, otherwise the mode plus 1, so that mode 0 can be told from none.
int32_t gWorldCacheMode = 0;
int32_t gWorldCacheFrame = 2;
int32_t gLightmapAgeLimit = 1;
int32_t gLightmapCursor = 0;
int32_t gWorldCacheCursor[kWorldCacheClasses] = {kStartLayout.first[0], kStartLayout.first[1], kStartLayout.first[2]};
LightmapFreeList gLightmapFreeList;

namespace {

constexpr int32_t kFirstFrameStamp = 2;  // stamp of a new cache: slots stamped 0 count as old at once

LightmapCacheSlot* LightmapSlotOf(const BSPFaceLightmap* lightmap) {
    return static_cast<LightmapCacheSlot*>(lightmap->cacheSlot);
}

WorldCacheSlot* WorldSlotOf(const TexlistTexture* texture) { return static_cast<WorldCacheSlot*>(texture->cacheSlot); }

void ReleaseTexture(VideoTexture*& texture) {
    CC_FreeVideoTexture(texture);
    texture = nullptr;
}

// The owner's link goes only when it still names this slot: a record whose link was
// reset by its loader may already hold another slot.
void DetachLightmapOwner(LightmapCacheSlot& slot) {
    if (slot.owner && slot.owner->cacheSlot == &slot) slot.owner->cacheSlot = nullptr;
    slot.owner = nullptr;
}

void DetachWorldOwner(WorldCacheSlot& slot) {
    if (slot.owner && slot.owner->cacheSlot == &slot) slot.owner->cacheSlot = nullptr;
    slot.owner = nullptr;
}

// Copies `rows` rows of `width` 16-bit texels into level 0 of a texture, honouring the pitch.
bool Upload(VideoTexture* record, const uint16_t* texels, int width, int rows) {
    if (!record || !record->texture || !texels) return false;
    LockedRect lock;
    // The lock gives up the old contents, and a lightmap smaller than the slot fills just the
    // top-left corner.
    if (record->texture->LockRect(0, &lock, nullptr, LOCK_DISCARD) != GFX_OK) return false;
    auto* bits = static_cast<uint8_t*>(lock.bits);
    const size_t rowBytes = static_cast<size_t>(width) * sizeof(uint16_t);
    for (int y = 0; y < rows; ++y)
        std::memcpy(bits + static_cast<size_t>(y) * static_cast<size_t>(lock.pitch),
                    texels + static_cast<size_t>(y) * static_cast<size_t>(width), rowBytes);
    record->texture->UnlockRect(0);
    return true;
}

// The next lightmap slot at the round-robin cursor that has a texture; -1 when none has.
int NextRoundRobinSlot() {
    // Looks at each slot at most once, so a cache without textures ends the search. Stamps are
    // ignored: a slot used in the current frame can be taken.
    for (int tries = 0; tries < kLightmapCacheSlots; ++tries) {
        const int i = gLightmapCursor;
        gLightmapCursor = (gLightmapCursor + 1) % kLightmapCacheSlots;
        if (gLightmapCache[i].texture) return i;
    }
    return -1;
}

// Size class of a texture record, -1 when its size is not cached.
int ClassOf(const TexlistTexture* texture) {
    for (int c = 0; c < kWorldCacheClasses; ++c)
        if (texture->width == kWorldCacheClassSide[c] && texture->height == kWorldCacheClassSide[c]) return c;
    return -1;
}

// The next world slot of a class with its textures; -1 when the class has none.
int NextWorldSlot(int cls) {
    const int first = gWorldCacheLayout.first[cls], end = gWorldCacheLayout.end[cls];
    for (int tries = 0; tries < end - first; ++tries) {
        int i = gWorldCacheCursor[cls];
        if (i < first || i >= end) i = first;
        gWorldCacheCursor[cls] = i + 1 < end ? i + 1 : first;
        // Testing level 0 is enough, because creation releases all levels of a slot when one is
        // missing.
        if (gWorldCache[i].levels[0]) return i;
    }
    return -1;
}

}  // namespace

void WorldCache_ResetCursors() {
    // Follows the current layout, so it must run after gWorldCacheLayout changes.
    for (int c = 0; c < kWorldCacheClasses; ++c) gWorldCacheCursor[c] = gWorldCacheLayout.first[c];
}

// ---------------------------------------------------------------- making and releasing

void Card_CreateWorldCache(int mode) {
    gWorldCacheFrame = kFirstFrameStamp;
    // The same mode keeps the textures and their owners and just restarts the frame stamp.
    if (gWorldCacheMode == mode + 1) return;
    // The old textures go first, since creation overwrites the slot pointers without releasing
    // them.
    if (gWorldCacheMode) Card_DestroyWorldCache();
    gWorldCacheLayout = WorldCache_LayoutOf(mode);
    WorldCache_ResetCursors();
    Card_CreateWorldCacheTextures();
    gWorldCacheMode = mode + 1;
}

void Card_CreateWorldCacheTextures() {
    DebugLog("BSP: CREATE WORLD CACHE BEGIN");
    Card_CreateLightmapCache();
    for (int c = 0; c < kWorldCacheClasses; ++c)
        for (int s = gWorldCacheLayout.first[c]; s < gWorldCacheLayout.end[c]; ++s) {
            WorldCacheSlot& slot = gWorldCache[s];
            for (int level = 0; level < kWorldCacheLevels; ++level) {
                const int side = kWorldCacheClassSide[c] >> level;
                slot.levels[level] = CC_CreateWorldTexture(side, side);
            }
            // A slot missing any level is never handed out.
            for (VideoTexture*& t : slot.levels)
                if (!t) {
                    for (VideoTexture*& u : slot.levels) ReleaseTexture(u);
                    break;
                }
            slot.owner = nullptr;
        }
    DebugLog("BSP: CREATE WORLD CACHE DONE");
}

void Card_DestroyWorldCache() {
    if (!gWorldCacheMode) return;
    DebugLog("BSP: DONE WORLD CACHE BEGIN");
    // Walks the whole array instead of the layout's ranges, so slots of any layout are covered.
    for (WorldCacheSlot& slot : gWorldCache) {
        DetachWorldOwner(slot);
        for (VideoTexture*& t : slot.levels) ReleaseTexture(t);
    }
    DebugLog("\tWorldCache released...");
    Card_FreeLightmapCache();
    DebugLog("\tLMapCache released...");
    gWorldCacheMode = 0;
}

void Card_CreateLightmapCache() {
    for (LightmapCacheSlot& slot : gLightmapCache)
        slot.texture = CC_NewVideoTexture(kLightmapCacheSide, kLightmapCacheSide, kCardTexOther, 0);
    Card_FlushLightmapCache();  // no owners, stamps 0, cursor and age limit back to the start
    gLightmapFreeList.count = gLightmapFreeList.next = 0;
}

void Card_FreeLightmapCache() {
    for (LightmapCacheSlot& slot : gLightmapCache) ReleaseTexture(slot.texture);
    Card_FlushLightmapCache();
    gLightmapFreeList.count = gLightmapFreeList.next = 0;
}

// ---------------------------------------------------------------- flushes

void Card_FlushLightmapCache() {
    // The textures stay; the owners are unlinked and upload again when next requested.
    for (LightmapCacheSlot& slot : gLightmapCache) {
        DetachLightmapOwner(slot);
        slot.stamp = 0;
    }
    gLightmapCursor = 0;
    gLightmapAgeLimit = 1;
}

void Card_FlushWorldCache() {
    for (WorldCacheSlot& slot : gWorldCache) DetachWorldOwner(slot);
    WorldCache_ResetCursors();
}

// ---------------------------------------------------------------- lightmaps

void Card_BuildLightmapFreeList() {
    // Compared unsigned: while the stamp is younger than the age limit every slot is free.
    const uint32_t oldest = static_cast<uint32_t>(gWorldCacheFrame) - static_cast<uint32_t>(gLightmapAgeLimit);
    LightmapFreeList& list = gLightmapFreeList;
    list.count = list.next = 0;
    for (int i = 0; i < kLightmapCacheSlots; ++i) {
        const LightmapCacheSlot& slot = gLightmapCache[i];
        if (!slot.texture) continue;
        if (!slot.owner || static_cast<uint32_t>(slot.stamp) < oldest) list.slots[list.count++] = i;
    }
    int32_t limit = gLightmapAgeLimit;
    // Adapts the limit for the next build: with more than a quarter of the slots free, lightmaps
    // are kept one frame longer; otherwise the limit halves, as 5 to 2, but not below 1.
    if (list.count > kLightmapCacheSlots / 4)
        ++limit;
    else
        limit /= 2;
    gLightmapAgeLimit = limit < 1 ? 1 : limit;
}

VideoTexture* Card_GetFaceLightmap(BSPFaceLightmap* lightmap) {
    if (!lightmap) return nullptr;
    if (LightmapCacheSlot* held = LightmapSlotOf(lightmap)) {
        // A hit renews the stamp, so the slot's age counts from this frame again.
        held->stamp = gWorldCacheFrame;
        return held->texture;
    }
    if (lightmap->width > kLightmapCacheSide || lightmap->height > kLightmapCacheSide) return nullptr;
    if (!lightmap->texels || lightmap->width <= 0 || lightmap->height <= 0) return nullptr;
    int i = -1;
    LightmapFreeList& list = gLightmapFreeList;
    // next moves forward through the list, so an entry is handed out at most once until the list
    // is rebuilt.
    while (i < 0 && list.next < list.count) {
        const int candidate = list.slots[list.next++];
        if (gLightmapCache[candidate].texture) i = candidate;
    }
    if (i < 0) {
        // The list ran out, so the next build starts from the shortest age and can free more
        // slots; for now the round-robin may take a slot still in use.
        gLightmapAgeLimit = 1;
        i = NextRoundRobinSlot();
        if (i < 0) return nullptr;
    }
    LightmapCacheSlot& slot = gLightmapCache[i];
    // Cut before the new owner is written, or the old lightmap would keep pointing at a slot that
    // shows another picture.
    DetachLightmapOwner(slot);
    slot.owner = lightmap;
    slot.stamp = gWorldCacheFrame;
    lightmap->cacheSlot = &slot;
    if (!Upload(slot.texture, lightmap->texels, lightmap->width, lightmap->height)) return nullptr;
    return slot.texture;
}

void Card_DetachLightmapSlot(BSPFaceLightmap* lightmap) {
    if (!lightmap) return;
    if (LightmapCacheSlot* held = LightmapSlotOf(lightmap)) {
        // The slot may have passed to another lightmap, whose claim must stay.
        if (held->owner == lightmap) held->owner = nullptr;
        lightmap->cacheSlot = nullptr;
    }
}

// ---------------------------------------------------------------- world textures

VideoTexture* Card_GetFaceTexture(TexlistTexture* texture, int level) {
    if (!texture || level < 0 || level >= kWorldCacheLevels) return nullptr;
    // World slots have no age stamp, so a hit does not protect them from the round-robin.
    if (WorldCacheSlot* held = WorldSlotOf(texture)) return held->levels[level];
    const int cls = ClassOf(texture);
    if (cls < 0) return nullptr;
    const int i = NextWorldSlot(cls);
    if (i < 0) return nullptr;
    WorldCacheSlot& slot = gWorldCache[i];
    DetachWorldOwner(slot);
    slot.owner = texture;
    texture->cacheSlot = &slot;
    // All levels are filled at the first claim, because later hits return any level without
    // uploading.
    for (int l = 0; l < kWorldCacheLevels; ++l) {
        const int side = texture->width >> l;
        Upload(slot.levels[l], texture->pixels[l], side, side);
    }
    return slot.levels[level];
}

// Has to run before the record's memory is freed, since the next claim or flush of the slot reads
// owner->cacheSlot. The owner test leaves a slot alone that has since gone to another texture.
void Card_DetachFaceCacheSlot(TexlistTexture* texture) {
    if (!texture) return;
    if (WorldCacheSlot* held = WorldSlotOf(texture))
        if (held->owner == texture) held->owner = nullptr;
}
