// The effect texture cache: load on demand, first-loaded-first-evicted over a byte budget.
#include "objects/efx_cache.h"

#include "objects/efx_groups.h"

#include <cstdio>
#include <cstring>

#include "platform/sys/files.h"
#include "render/card_device.h"
#include "render/image_load.h"
#include "render/video_texture.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/status_message.h"

// Turns a texture id into a file name, loads that file on the first request and keeps the result
// in s_EFXCache until it is evicted or flushed. InitSPELL_EFXLIST has to run first, because it
// measures the sizes and fills the ring with the -1 marks that EFXCACHE_AddToRing insists on.
// After that, EFXCACHE_GetItemData writes newly loaded ids at the head of the ring while
// EFXCACHE_Trim frees from its tail. The size measured at start-up is both added on loading and
// subtracted on eviction, which keeps the used count in balance.
EFXCache s_EFXCache;

namespace {

constexpr int kFileNameBytes = 64;

// File stems by id; null for the ids without a texture.
const char* FileStem(int id) {
    static const char* const kLow[] = {
        nullptr,
        "ground_circ_blue",
        "ground_circ_gold",
        "force_sphereblue",
        "blastnovaA",
        "blastnovaB",
        "icenova",
        "firenova",
        "icecrys",
        "iceball",
        "icegas",
        "iceshard",
        "lightning",
        "locustA",
        "locustB",
        "locustC",
        "ground_circ_green",
        "ground_circ_orange",
        "ground_circ_purple",
        "ground_circ_red",
        "BlackLA",
        "BlackLB",
        "BlackLC",
        "rockchunk",
        "rockshard",
    };
    // Entry 0 belongs to id 91, so the fallback id 106 is entry 15, "torchglow".
    static const char* const kHigh[] = {
        "pcshadowglow", "fbolt",      "shadghostglow", "gbolt",     "ebolt",          "p_gas",      "p_shocker",
        "p_standard",   "1explo",     "gasexplo",      "newbeam",   "bloodspot",      "eshieldred", "eshieldpurple",
        "eshieldass",   "torchglow",  "bstar",         "ystar",     "smoke",          "fire",       "fireglow",
        "swordtrail",   "bloodmummy", "blueglow",      "abolt",     "bbolt",          "cbolt",      "yellowglow",
        "ostar",        "rstar",      "dbolt",         "swordglow", "fireswordtrail", "dksmoke",    "horntx",
        "shadglow",     "grnsmoke",   "shadsmoke",     "roaddust",  "bloodrock",      "nstar",      "gstar",
        "redsmoke",     "yelsmoke",   "greenglow",     "bubble",    "mist",           "vapor",      "redgemglow",
        "ghostglow",
    };
    // The counts must match the id ranges tested below, 0..24 and 91..140, or a lookup would read
    // past the end of a table.
    static_assert(sizeof kLow / sizeof kLow[0] == 25 && sizeof kHigh / sizeof kHigh[0] == 50);
    if (id >= 0 && id <= 24) return kLow[id];
    if (id == 30) return "painsting";
    if (id == 31) return "spark";
    if (id >= 91 && id <= 140) return kHigh[id - 91];
    return nullptr;
}

// Decides both the file extension and the loader, so a new id of this format has to be added here
// only.
bool Is4444(int id) { return id == 100 || (id >= 103 && id <= 105); }
float LoadScale(int id) { return id == 99 || id == 100 ? 0.25f : 1.0f; }

bool ValidId(int id) { return id >= 0 && id < kEfxTextures; }

// Puts the read position back, so that the header read in EFXCACHE_MeasureItem still starts at
// byte 0.
int32_t File_GetLength(FILE* f) {
    const long at = std::ftell(f);
    std::fseek(f, 0, SEEK_END);
    const long length = std::ftell(f);
    std::fseek(f, at, SEEK_SET);
    return static_cast<int32_t>(length);
}

}  // namespace

void EFXCACHE_GetFileName(int id, char* out) {
    out[0] = '\0';
    // This id has a folder of its own and no stem in the tables, so it is answered before the
    // lookup.
    if (id == 141) {
        std::snprintf(out, kFileNameBytes, "efxgfx_VX5150/targetpointer.al8");
        return;
    }
    const char* stem = ValidId(id) ? FileStem(id) : nullptr;
    if (!stem) return;
    std::snprintf(out, kFileNameBytes, "efxgfx/%s.%s", stem, Is4444(id) ? "al4" : "al8");
}

namespace {

// Effect textures pack their frames into a strip (an array sheet when no strip can be had), so
// that the sprites of one texture draw together whatever their frames.
AnimTex* PackFrames(AnimTex* data) {
    if (!AnimTex_CreateStrip(data)) AnimTex_CreateSheet(data);
    return data;
}

}  // namespace

AnimTex* EFXCACHE_LoadAlpha4444(const char* name, float scale) {
    return PackFrames(gD3DActive ? AnimTex_Load_Alpha4444(name, scale) : nullptr);
}

AnimTex* EFXCACHE_LoadAlpha8888(const char* name, float scale) {
    return PackFrames(gD3DActive ? AnimTex_Load_Alpha8888(name, scale) : nullptr);
}

// Reads only the header and never decodes the frames. The unit depends on gD3DActive at the time
// of the call: texture bytes with the device active, otherwise the file length or one byte per
// pixel.
int32_t EFXCACHE_MeasureItem(int id) {
    char name[kFileNameBytes];
    EFXCACHE_GetFileName(ValidId(id) ? id : 0, name);
    if (!ValidId(id) || !name[0]) return 0;
    FILE* f = plat::OpenFile(name, "rb");
    if (!f) return 0;
    const int32_t length = File_GetLength(f);
    uint8_t header[16] = {};
    const size_t got = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    // Tag, frame count and two 16-bit sides take 4 + 4 + 2 + 2 = 12 bytes. The layout with 32-bit
    // sides needs all 16, which is checked once the tag is known.
    if (got < 12) return 0;
    ByteReader r(header, static_cast<int32_t>(got));
    char tag[5] = {};
    for (int i = 0; i < 4; ++i) tag[i] = static_cast<char>(r.u8());
    const int32_t frames = r.i32();
    const bool packed = std::strcmp(tag, " TNC") == 0;
    int32_t width, height;
    if (packed) {
        width = r.u16();
        height = r.u16();
    } else {
        if (got < 16) return 0;
        width = r.i32();
        height = r.i32();
    }
    const bool known = packed || !std::strcmp(tag, " 4LA") || !std::strcmp(tag, " 8LA") || !std::strcmp(tag, " TNA");
    // Header values that no loader would accept count for nothing.
    if (!known || frames < 0 || frames > kAnimTexMaxFrames || width < 0 || width > kImageMaxSide || height < 0 ||
        height > kImageMaxSide)
        return 0;
    // Two bytes are counted per texel whatever the format. Eight frames that come out at 64 by 64
    // count 2 * 8 * 64 * 64 = 65536 bytes, so 64 such textures fill the budget exactly.
    if (gD3DActive) {
        int size[2];
        Card_TextureSizeFor(width, height, size, 1.0f);
        return 2 * frames * size[0] * size[1];
    }
    return packed ? length : frames * width * height;
}

// Overwrites the data pointers without freeing them, so textures that are already loaded need
// EFXCACHE_Flush first.
void InitSPELL_EFXLIST() {
    for (int id = 0; id < kEfxTextures; ++id) {
        s_EFXCache.ring[id] = -1;
        s_EFXCache.items[id] = EFXCacheItem{0, EFXCACHE_MeasureItem(id), nullptr};
    }
    s_EFXCache.used = 0;
    s_EFXCache.head = 0;
    s_EFXCache.tail = 0;
    s_EFXCache.budget = EFXCACHE_BUDGET;
}

void EFXCACHE_AddToRing(int id) {
    if (!ValidId(id)) return;
    EFXCache& c = s_EFXCache;
    // The ring has one place per id and an id enters only on loading, so an occupied place at the
    // head means that ring and items no longer agree.
    if (c.ring[c.head] != -1) {
        std::snprintf(gMessageBuffer, sizeof gMessageBuffer, "s_EFXCache %d not -1", id);
        FatalError(gMessageBuffer);
    }
    c.ring[c.head] = id;
    c.head = (c.head + 1) % kEfxTextures;
    c.used += c.items[id].size;
}

AnimTex* EFXCACHE_GetItemData(int id) {
    if (!ValidId(id)) return nullptr;
    EFXCacheItem& item = s_EFXCache.items[id];
    if (item.flags & EFXCACHE_LOADED) return item.data;
    char name[kFileNameBytes];
    EFXCACHE_GetFileName(id, name);
    AnimTex* data = nullptr;
    if (name[0] && plat::FileExists(name)) {
        if (Is4444(id)) {
            item.flags |= EFXCACHE_ARGB4444;
            data = EFXCACHE_LoadAlpha4444(name, LoadScale(id));
        } else {
            item.flags |= EFXCACHE_ARGB8888;
            data = EFXCACHE_LoadAlpha8888(name, LoadScale(id));
        }
    }
    // The id is not marked as loaded here, so its next request tries the file again. The recursion
    // goes one level deep at most, since the fallback id itself answers null.
    if (!data) {
        DebugLog("ERROR: EFXCACHE GetItemData( %d ) == NULL", id);
        return id == kEfxFallbackTexture ? nullptr : EFXCACHE_GetItemData(kEfxFallbackTexture);
    }
    item.data = data;
    item.flags |= EFXCACHE_LOADED;
    EFXCACHE_AddToRing(id);
    return data;
}

int EFXCACHE_GetItemKind(int id) {
    if (!ValidId(id)) return -1;
    const EFXCacheItem& item = s_EFXCache.items[id];
    // The format flag is set before the load and stays after a failed one, so the loaded flag has
    // to be tested first.
    if (!(item.flags & EFXCACHE_LOADED)) return 0;
    if (item.flags & EFXCACHE_ARGB8888) return 2;
    return item.flags & EFXCACHE_ARGB4444 ? 1 : 0;
}

// Leaves the ring place and the used count alone; EFXCACHE_Trim and EFXCACHE_Flush settle those
// themselves.
void EFXCACHE_FreeItem(int id) {
    if (!ValidId(id)) return;
    EFXCacheItem& item = s_EFXCache.items[id];
    if (item.flags & EFXCACHE_LOADED) {
        if (item.flags & (EFXCACHE_ARGB4444 | EFXCACHE_ARGB8888))
            AnimTex_Free(item.data);
        else
            Anim_Free(item.data);
    }
    // A group strip keeps this texture's data pointer as well, so it must not outlive the texture.
    EFXGroup_Drop(id);
    item.data = nullptr;
    item.flags = 0;
}

// Age counts from loading, not from last use, so a texture drawn a moment ago can go too and
// pointers to it end here. With three textures of 2 MiB loaded, the first is freed, the count
// falls from 6 to 4 MiB and the loop stops, because exactly the budget is allowed.
void EFXCACHE_Trim() {
    EFXCache& c = s_EFXCache;
    if (c.used <= c.budget || c.tail == c.head) return;
    do {
        const int id = c.ring[c.tail];
        if (id != -1) {
            EFXCACHE_FreeItem(id);
            c.ring[c.tail] = -1;
            c.used -= c.items[id].size;
        }
        c.tail = (c.tail + 1) % kEfxTextures;
    } while (c.tail != c.head && c.used > c.budget);
}

// The sizes need no subtracting one by one, as the count and both ring positions restart at 0
// below.
void EFXCACHE_Flush() {
    for (int id = 0; id < kEfxTextures; ++id) {
        s_EFXCache.ring[id] = -1;
        EFXCACHE_FreeItem(id);
    }
    s_EFXCache.used = 0;
    s_EFXCache.head = 0;
    s_EFXCache.tail = 0;
}
