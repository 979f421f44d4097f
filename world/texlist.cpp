// The shared texture list of a spoke and the ".twd" archive reader. Pieces that carry the
// same texture share one slot; each slot remembers which pieces use it.
#include "world/texlist.h"

#include <cstdio>
#include <cstring>

#include "render/card_bsp_services.h"
#include "render/card_device.h"
#include "render/card_state.h"
#include "render/model_texture.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/spoke_state.h"
#include "shell/str_helpers.h"
#include "world/bsp_local.h"
#include "world/world_memory.h"

Texlist gTexlist;
// For each slot, bit i of the low 24 says that the piece with BSP index i uses it. TEXLIST_INUSE
// marks a live texture and TEXLIST_EXISTS a slot whose memory was made, so a slot can exist
// without being in use.
int32_t gTexlistFlags[MAX_TEXLIST];
float gLODRange0 = 1.0f, gLODRange1 = 0.4f, gLODRange2 = 0.2f;
int32_t gTexlistMatches = 0;
// Sum of the bytes allocated since the last reset; FreeLevels takes nothing off. The total below
// is cleared only by Terrain_FreeBuffers.
int64_t gTexlistBytes = 0;
int64_t gTexlistTotalBytes = 0;

namespace {

constexpr float kLODBase = 1.5f;
constexpr int kStagingSize = 512;

// One scratch texture with sides of 512, so every size that ValidSize accepts fits. Archive pixels
// are converted here before it is known whether they need a slot.
TexlistTexture* s_staging = nullptr;
// Levels stored by the archive each slot was filled from (level 3 exists only with four).
int s_slotLevels[MAX_TEXLIST];
// Chooses the user bit that Texlist_FindTextureSlot sets, so it must be set before the first
// lookup for a piece.
int s_currentUser = 0;  // BSP index of the piece being loaded

bool ValidSize(int32_t w, int32_t h) { return w == h && (w == 512 || w == 256 || w == 128); }

// Each level halves the side: a 256 texture has 65536 pixels at level 0 and 32 * 32 = 1024 at
// level 3.
int32_t LevelPixels(int size, int level) { return (size >> level) * (size >> level); }

void AllocLevels(TexlistTexture* t, int size) {
    for (int i = 0; i < TEXLIST_LEVELS; ++i) {
        t->pixels[i] = static_cast<uint16_t*>(Z4Calloc(LevelPixels(size, i), sizeof(uint16_t)));
        gTexlistBytes += LevelPixels(size, i) * 2;
        gTexlistTotalBytes += LevelPixels(size, i) * 2;
    }
}

void FreeLevels(TexlistTexture* t) {
    for (uint16_t*& p : t->pixels) FreeBlockAndClear(p);
}

uint16_t ToCardPixel(uint16_t p) {
    int r = (p >> 8) & 0xF8, g = (p >> 3) & 0xFC, b = (p & 0x1F) << 3;
    AdjustTextureColour(&r, &g, &b);
    // Any other format is packed as 5-5-5 with the top bit clear: 248, 252, 248 becomes 0xFFFF
    // here and 0x7FFF below.
    if (gCardPixelFormat == 0x565) return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
    return static_cast<uint16_t>(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3));
}

// Walks an archive once without touching the list: false when it is cut short, or with
// `badSize` set when a texture has a size the list does not hold.
bool ArchiveComplete(ByteReader r, int* count, int* levels, bool* badSize) {
    // The first word is either the mark, with the count after it, or the count itself. The reader
    // is a copy, so the caller's position does not move.
    int32_t first = r.i32();
    *levels = 1;
    if (first == TWD_MIPMARK) {
        *levels = TEXLIST_LEVELS;
        first = r.i32();
    }
    *count = first;
    if (!r.ok() || first < 0) return false;
    for (int i = 0; i < first; ++i) {
        r.skip(TWD_NAME_BYTES);
        int32_t w = r.i32(), h = r.i32();
        // Tested before the size, so a file that ends here counts as cut short and not as holding
        // a bad size.
        if (!r.ok()) return false;
        if (!ValidSize(w, h)) {
            *badSize = true;
            return false;
        }
        for (int level = 0; level < *levels; ++level)
            if (!r.skip(static_cast<size_t>(LevelPixels(w, level)) * 2)) return false;
    }
    return true;
}

void MakeStaging() {
    if (s_staging) return;
    s_staging = static_cast<TexlistTexture*>(Z4Calloc(1, sizeof(TexlistTexture)));
    s_staging->width = s_staging->height = kStagingSize;
    for (int i = 0; i < TEXLIST_LEVELS; ++i)
        s_staging->pixels[i] = static_cast<uint16_t*>(Z4Calloc(LevelPixels(kStagingSize, i), sizeof(uint16_t)));
}

}  // namespace

void Terrain_InitBuffers() {
    // This only forgets the slot pointers. Textures still held must go through Texlist_FreeAll
    // first, or their memory is lost.
    std::memset(&gTexlist, 0, sizeof gTexlist);
    std::memset(gTexlistFlags, 0, sizeof gTexlistFlags);
    std::memset(s_slotLevels, 0, sizeof s_slotLevels);
    MakeStaging();
    gTexlistMatches = gTexlistBytes = 0;
}

void Terrain_FreeBuffers() {
    Texlist_FreeAll();
    if (s_staging) {
        FreeLevels(s_staging);
        FreeBlockAndClear(s_staging);
    }
    gTexlistTotalBytes = 0;
}

int Texlist_MatchPixels(const uint16_t* a, const uint16_t* b, int count) {
    return std::memcmp(a, b, static_cast<size_t>(count) * 2) == 0 ? 1 : 0;
}

// Shares an in-use slot with the same size and pixels, or else claims the first slot not in use.
// Both ways the current piece's user bit is set. When *found is 0 the caller still has to fill in
// the name, the pixels and s_slotLevels.
int Texlist_FindTextureSlot(int* found, const uint16_t* pixels, int size, int level) {
    *found = 0;
    // Level 3 is compared only where both sides store it; otherwise the full level 0.
    for (int s = 0; s < gTexlist.made && s < MAX_TEXLIST; ++s) {
        const TexlistTexture* t = gTexlist.slots[s];
        if (!(gTexlistFlags[s] & TEXLIST_INUSE) || !t || t->width != size || t->height != size) continue;
        // With four levels on both sides the smallest one stands for the whole texture: for a size
        // of 256 that compares 1024 pixels, not 65536.
        int cmpLevel = (level == 3 && s_slotLevels[s] == TEXLIST_LEVELS) ? 3 : 0;
        if (level == 3 && cmpLevel == 0) continue;  // the level-0 pixels are not staged for a compare here
        if (Texlist_MatchPixels(t->pixels[cmpLevel], pixels, LevelPixels(size, cmpLevel))) {
            ++gTexlistMatches;
            *found = 1;
            gTexlistFlags[s] |= 1 << s_currentUser;
            return s;
        }
    }
    // Taking the lowest unused slot means a new one is made only when all made slots are in use.
    // Made slots therefore run from 0 without gaps, and loops can stop at gTexlist.made.
    int slot = -1;
    for (int s = 0; s < MAX_TEXLIST; ++s)
        if (!(gTexlistFlags[s] & TEXLIST_INUSE)) {
            slot = s;
            break;
        }
    if (slot < 0) FatalError("Texlist_FindTextureSlot FULL: texid==-1");
    TexlistTexture* t = gTexlist.slots[slot];
    // Textures are square, so the width decides alone. A released slot of the right size keeps its
    // buffers and is simply overwritten.
    if (t && t->width != size) {
        // A released slot made for another size gets buffers of the new size.
        FreeLevels(t);
        AllocLevels(t, size);
        t->width = t->height = size;
    }
    if (!t) {
        t = static_cast<TexlistTexture*>(Z4Calloc(1, sizeof(TexlistTexture)));
        t->width = t->height = size;
        AllocLevels(t, size);
        gTexlistBytes += static_cast<int64_t>(sizeof(TexlistTexture));
        gTexlist.slots[slot] = t;
        gTexlistFlags[slot] |= TEXLIST_EXISTS;
        ++gTexlist.made;
    }
    gTexlistFlags[slot] |= TEXLIST_INUSE | (1 << s_currentUser);
    return slot;
}

// Must run once before the entries of an archive are remapped, since a mark left from an earlier
// load would block Texlist_RemapTexInfo.
void Texlist_ClearTexInfoMarks(BSPMap* map) {
    for (int i = 0; i < map->numTexInfo; ++i) map->texInfo[i].mark = 0;
}

// Replaces an archive entry number with its slot number in the same bits. The mark stops a second
// change: if entry 0 went to slot 5, the pass for entry 5 would otherwise take that 5 for its own
// and move it again.
void Texlist_RemapTexInfo(BSPMap* map, int entry, int slot) {
    for (int i = 0; i < map->numTexInfo; ++i) {
        BSPTexInfo& t = map->texInfo[i];
        if (t.flags < 0 || (t.flags & (TEXINFO_SPECIAL | TEXINFO_WATER)) || t.mark) continue;
        if ((t.flags & TEXINFO_TEXMASK) != entry) continue;
        t.flags = (t.flags & ~TEXINFO_TEXMASK) | slot;
        t.mark = 1;
    }
}

// Gives 1 only when the list was attached to the map. The archive is checked to its end before the
// shared list is touched, so a file that is cut short leaves the slots of other pieces as they
// were.
int Texlist_LoadTWD(BSPMap* map) {
    if (map->texList) return 0;
    char path[BSP_NAME_BYTES];
    int32_t size = 0;
    uint8_t* data = BSP_ReadSideFile(map->name, ".twd", &size, path);
    if (!data) return 0;
    int count = 0, levels = 1;
    bool badSize = false;
    if (!ArchiveComplete(ByteReader(data, static_cast<size_t>(size)), &count, &levels, &badSize)) {
        FreeBlock(data);  // before the fatal error too: nothing is held when the program ends
        if (badSize) {
            char message[BSP_NAME_BYTES + 64];
            std::snprintf(message, sizeof message, "Invalid Texture Size in WADFILE %s", path);
            FatalError(message);
        }
        DebugLog("TEXLIST: %s is cut short", path);
        return 0;
    }
    MakeStaging();
    s_currentUser = (map->bspIndex >= 0 && map->bspIndex < 24) ? map->bspIndex : 0;
    ByteReader r(data, static_cast<size_t>(size));
    // Moves past the header again: after the mark one more word, the count, has to be skipped.
    if (r.i32() == TWD_MIPMARK) r.i32();
    Texlist_ClearTexInfoMarks(map);
    int matches = 0, sizes[3] = {0, 0, 0};
    for (int i = 0; i < count; ++i) {
        r.bytes(s_staging->name, TWD_NAME_BYTES);
        s_staging->name[TWD_NAME_BYTES - 1] = 0;
        int32_t w = r.i32();
        // The height is skipped, because ArchiveComplete has already required it to equal the
        // width.
        r.i32();
        ++sizes[w == 512 ? 0 : w == 256 ? 1 : 2];
        for (int level = 0; level < levels; ++level) {
            uint16_t* dst = s_staging->pixels[level];
            // Converted before the lookup, because the slots hold converted pixels and are
            // compared byte for byte.
            for (int32_t p = 0; p < LevelPixels(w, level); ++p) dst[p] = ToCardPixel(r.u16());
        }
        int compareLevel = levels == TEXLIST_LEVELS ? 3 : 0;
        int found = 0;
        int slot = Texlist_FindTextureSlot(&found, s_staging->pixels[compareLevel], w, compareLevel);
        Texlist_RemapTexInfo(map, i, slot);
        // On a match the slot keeps its own name and pixels, and only the map's texture infos now
        // lead to it.
        if (found) {
            ++matches;
            continue;
        }
        TexlistTexture* t = gTexlist.slots[slot];
        std::memcpy(t->name, s_staging->name, TWD_NAME_BYTES);
        t->width = t->height = w;
        std::memset(t->cardWords, 0, sizeof t->cardWords);
        t->cacheSlot = nullptr;
        for (int level = 0; level < levels; ++level)
            std::memcpy(t->pixels[level], s_staging->pixels[level], static_cast<size_t>(LevelPixels(w, level)) * 2);
        // Later lookups read this to decide whether level 3 of the slot can be compared.
        s_slotLevels[slot] = levels;
    }
    FreeBlock(data);
    // Marks the map as holding user bits: a second load stops at the first test, and
    // Texlist_ReleaseMap does nothing without it.
    map->texList = &gTexlist;
    map->mipLevels = levels == TEXLIST_LEVELS ? 1 : 0;
    DebugLog("TEXLIST: %s match:%d tex512:%d tex256:%d tex128:%d", map->name, matches, sizes[0], sizes[1], sizes[2]);
    return 1;
}

void Texlist_ReleaseMap(BSPMap* map) {
    if (!map || !map->texList) return;
    int user = (map->bspIndex >= 0 && map->bspIndex < 24) ? map->bspIndex : 0;
    for (int s = 0; s < gTexlist.made && s < MAX_TEXLIST; ++s) {
        if (!(gTexlistFlags[s] & TEXLIST_INUSE)) continue;
        // Other pieces keep the slot alive: with bits 2 and 5 set, releasing piece 2 leaves bit 5
        // and the texture stays. Once no user bit and none of the top four bits remain, the slot
        // may be claimed again, with its buffers still allocated.
        gTexlistFlags[s] &= ~(1 << user);
        if (!(gTexlistFlags[s] & (TEXLIST_USERS | static_cast<int32_t>(0xF0000000u))))
            gTexlistFlags[s] &= ~TEXLIST_INUSE;
    }
    map->texList = nullptr;
}

void Texlist_FreeAll() {
    for (int s = 0; s < MAX_TEXLIST; ++s) {
        TexlistTexture* t = gTexlist.slots[s];
        if (!t) continue;
        FreeLevels(t);
        // Has to come before FreeBlock, while t still points to a live texture.
        if (gD3DActive) Card_DetachFaceCacheSlot(t);
        FreeBlock(t);
    }
    std::memset(&gTexlist, 0, sizeof gTexlist);
    std::memset(gTexlistFlags, 0, sizeof gTexlistFlags);
    std::memset(s_slotLevels, 0, sizeof s_slotLevels);
    // Pieces must not keep pointing at the emptied list. With texList null, Texlist_LoadTWD can
    // load their archives again.
    for (int i = 0; i < gBSPCount && i < MAX_BSP_PIECES; ++i)
        if (BSPMapTable[i].map) {
            BSPMapTable[i].map->texList = nullptr;
            BSPMapTable[i].map->mipLevels = 0;
        }
    gTexlistMatches = gTexlistBytes = 0;
}

void SetLODRanges() {
    // With a base of 1.5 the limits become 1.5, 0.6 and 0.3.
    gLODRange0 = kLODBase;
    gLODRange1 = kLODBase * 0.4f;
    gLODRange2 = kLODBase * 0.2f;
}

int Texlist_MipLevel(float value) {
    // Larger values pick finer levels, and a value equal to a limit gets the finer one. With
    // limits of 1.5, 0.6 and 0.3, a value of 0.7 gives level 1.
    int level = value >= gLODRange0 ? 0 : value >= gLODRange1 ? 1 : value >= gLODRange2 ? 2 : 3;
    int detail = gTextureDetail;
    // Detail 1 only rules out level 0, while detail 2 goes one level coarser, up to 3: the 0.7
    // above stays at 1 with the first and becomes 2 with the second.
    if (detail == 1 && level == 0) level = 1;
    if (detail == 2 && level < 3) ++level;
    return level;
}
