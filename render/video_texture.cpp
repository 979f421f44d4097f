// Video textures: creation in the card's slot formats, exact and resampled copies,
// masks and grey icons; the shared model texture cache.
#include "render/video_texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "render/card_device.h"
#include "render/card_state.h"
#include "render/image_load.h"
#include "shell/debug_log.h"
#include "shell/status_message.h"

using namespace plat;

// Turns in-memory images into card textures held in VideoTexture records, and keeps a linked list
// of model textures loaded by name. Creation of a record's texture funnels into CC_CreateTexture;
// the fill routines then lock level 0, write rows by pitch, and unlock. Resampled copies take
// their source columns and rows from CC_ResampleIndices. An animation's frame textures must exist
// before they can be packed into an array sheet or a strip, which the frames then share through
// one reference. Cache entries are shared by reference count, and a count of zero does not remove
// an entry.
const char* gCacheTexModelName = "";
void (*gCacheTexClassify)(CacheTex* entry) = nullptr;

namespace {

// Newest entry first. An entry is linked before its texture is loaded, so a failed load has to
// unlink it again.
CacheTex* s_cacheHead = nullptr;
// Changes only together with the list, in CacheTex_New and CacheTex_Destroy; entries whose
// refCount has dropped to 0 are still counted.
int s_cacheCount = 0;

// Locks level 0 for writing; null on failure.
uint8_t* LockTexture(VideoTexture* record, int* pitch) {
    LockedRect lock;
    // The record and texture tests come first because the lock is called through them. Each
    // non-null result needs a matching UnlockTexture.
    if (!record || !record->texture || record->texture->LockRect(0, &lock, nullptr, 0) != GFX_OK) return nullptr;
    *pitch = lock.pitch;
    return static_cast<uint8_t*>(lock.bits);
}

void UnlockTexture(VideoTexture* record) { record->texture->UnlockRect(0); }

// Nearest-neighbour copy of a w x h image of `Pixel` into the whole locked texture.
template <typename Pixel, typename Convert>
void Resample(const Pixel* image, int w, int h, uint8_t* bits, int pitch, int tw, int th, Convert convert) {
    // One source index per texel column and per texel row, worked out once so that the inner loop
    // is only a lookup and a conversion.
    int* cols = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(tw)));
    int* rows = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(th)));
    CC_ResampleIndices(w, tw, cols);
    CC_ResampleIndices(h, th, rows);
    for (int i = 0; i < th; ++i) {
        // The texel type is whatever `convert` returns, so that return type must match the
        // texture's bytes per texel. Rows advance by pitch, in bytes, because a locked row can be
        // longer than its texels.
        auto* out = reinterpret_cast<decltype(convert(Pixel{}))*>(bits + static_cast<size_t>(i) * static_cast<size_t>(pitch));
        const Pixel* in = image + static_cast<size_t>(rows[i]) * static_cast<size_t>(w);
        for (int j = 0; j < tw; ++j) out[j] = convert(in[cols[j]]);
    }
    std::free(cols);
    std::free(rows);
}

void ZeroRows(uint8_t* bits, int pitch, int rows) { std::memset(bits, 0, static_cast<size_t>(pitch) * static_cast<size_t>(rows)); }

// Smallest power of two of at least 2 holding n.
int PowerAtLeast(int n) {
    // Starting at 2 makes 2 the smallest answer: 1 gives 2, 5 gives 8, and 64 stays 64.
    int p = 2;
    while (p < n) p <<= 1;
    return p;
}

// The class of a mask texture side: below 16 gives 8, then powers of two up to 512.
int MaskSideClass(int n) {
    if (n < 16) return 8;
    // Rounds down, unlike PowerAtLeast: 100 goes 16, 32, 64 and stops because 128 exceeds it; 600
    // stops at 512.
    int p = 16;
    while (p * 2 <= n && p < 512) p <<= 1;
    return p;
}

// Sizes the texture from the image and scale, creates it, then fills it by nearest-neighbour
// sampling. `wide` chooses both the texture format and how frame->pixels is read, so it must agree
// with the frame's real pixel width. On failure the record is back at its defaults and holds no
// texture.
int AnimFrameTexture(const AnimFrame* frame, VideoTexture* record, float scale, bool wide) {
    int size[2];
    Card_TextureSizeFor(frame->width, frame->height, size, scale);
    if (!CC_CreateTexture(record, size[0], size[1], wide ? FMT_A8R8G8B8 : FMT_A4R4G4B4, 0)) {
        *record = VideoTexture{};
        return 0;
    }
    // Texture size over image size: a 100-pixel-wide frame put into 64 texels gets 0.64.
    record->uScale = static_cast<float>(size[0]) / static_cast<float>(frame->width);
    record->vScale = static_cast<float>(size[1]) / static_cast<float>(frame->height);
    record->kind = kVideoTextureAnimFrame;
    int pitch = 0;
    uint8_t* bits = LockTexture(record, &pitch);
    if (!bits) {
        // The texture must be released before the record is reset, or the only pointer to it would
        // be lost.
        CC_ReleaseVideoTexture(record);
        *record = VideoTexture{};
        return 0;
    }
    // Resample writes every texel afterwards; the clear also covers any bytes between the last
    // texel and the pitch.
    ZeroRows(bits, pitch, size[1]);
    if (wide)
        Resample(reinterpret_cast<const uint32_t*>(frame->pixels), frame->width, frame->height, bits, pitch, size[0],
                 size[1], [](uint32_t p) { return p; });
    else
        Resample(reinterpret_cast<const uint16_t*>(frame->pixels), frame->width, frame->height, bits, pitch, size[0],
                 size[1], [](uint16_t p) { return p; });
    UnlockTexture(record);
    return 1;
}

void CreateAnimTextures(AnimTex* anim, float scale, bool wide) {
    anim->textures = static_cast<VideoTexture*>(Z4Calloc(anim->count, sizeof(VideoTexture)));
    for (int i = 0; i < anim->count; ++i) {
        // The default record has uScale and vScale of 1, which zeroed memory would not give.
        anim->textures[i] = VideoTexture{};
        // The result is not needed here: a failed frame keeps a default record with a null
        // texture, the other frames are still made, and FramesAlike later refuses to pack the set.
        AnimFrameTexture(&anim->frames[i], &anim->textures[i], scale, wide);
    }
}

// Copies level 0 of `from` into layer `layer` of `sheet` (same size and format).
// Two or more frame textures of one level, one size and one format.
bool FramesAlike(const AnimTex* anim) {
    if (!anim || !anim->textures || anim->count < 2) return false;
    const GfxTexture* first = anim->textures[0].texture;
    // Starts at 0, not 1, so that a null first texture is caught by the `!t` test before `first`
    // is dereferenced.
    for (int i = 0; i < anim->count; ++i) {
        const GfxTexture* t = anim->textures[i].texture;
        if (!t || t->levelCount() != 1 || t->width() != first->width() || t->height() != first->height() ||
            t->format() != first->format())
            return false;
    }
    return true;
}

// Copies a frame texture into a strip with its first row at `top`: its last row goes just
// above it and its first row just below it.
bool CopyIntoStrip(GfxTexture* from, GfxTexture* strip, int top) {
    LockedRect src, dst;
    if (from->LockRect(0, &src, nullptr, LOCK_READONLY) != GFX_OK) return false;
    if (strip->LockRect(0, &dst, nullptr, 0) != GFX_OK) {
        // The source is already locked here, so this early exit has to unlock it.
        from->UnlockRect(0);
        return false;
    }
    const int h = from->height();
    // Only the texel bytes are copied, since the two textures may have different pitches.
    const size_t row = static_cast<size_t>(from->width()) * static_cast<size_t>(Gfx_FormatBytes(from->format()));
    // Runs one row past the frame at each end, so the strip needs a free row at top - 1 and at top
    // + h.
    for (int y = -1; y <= h; ++y) {
        // Adding h keeps the operand of % from going negative. With h = 4, y = -1 reads row 3 and
        // y = 4 reads row 0.
        const int source = (y + h) % h;
        std::memcpy(static_cast<uint8_t*>(dst.bits) + static_cast<size_t>(top + y) * static_cast<size_t>(dst.pitch),
                    static_cast<const uint8_t*>(src.bits) + static_cast<size_t>(source) * static_cast<size_t>(src.pitch),
                    row);
    }
    strip->UnlockRect(0);
    from->UnlockRect(0);
    return true;
}

// Takes level 0 of `from`. The layer must have the same size and format, which AnimTex_CreateSheet
// ensures through FramesAlike and by creating the sheet from the first frame.
bool CopyIntoLayer(GfxTexture* from, GfxTexture* sheet, int layer) {
    LockedRect src, dst;
    if (from->LockRect(0, &src, nullptr, LOCK_READONLY) != GFX_OK) return false;
    if (sheet->LockLayerRect(layer, &dst, nullptr, 0) != GFX_OK) {
        from->UnlockRect(0);
        return false;
    }
    const size_t row = static_cast<size_t>(from->width()) * static_cast<size_t>(Gfx_FormatBytes(from->format()));
    for (int y = 0; y < from->height(); ++y)
        std::memcpy(static_cast<uint8_t*>(dst.bits) + static_cast<size_t>(y) * static_cast<size_t>(dst.pitch),
                    static_cast<const uint8_t*>(src.bits) + static_cast<size_t>(y) * static_cast<size_t>(src.pitch),
                    row);
    sheet->UnlockLayerRect(layer);
    from->UnlockRect(0);
    return true;
}

// Copies an image into a new A8R8G8B8 texture of w x h (the image at the top-left).
VideoTexture* NewCopy(const Bmp8888* image, int w, int h) {
    // w and h must be at least the image's width and height, because the copy below writes whole
    // image rows without clipping.
    auto* record = static_cast<VideoTexture*>(Z4Calloc(1, sizeof(VideoTexture)));
    *record = VideoTexture{};
    if (!CC_CreateTexture(record, w, h, FMT_A8R8G8B8, 0)) {
        // No texture exists yet, so only the record is freed; after a failed lock below, the
        // texture has to go as well.
        std::free(record);
        return nullptr;
    }
    int pitch = 0;
    uint8_t* bits = LockTexture(record, &pitch);
    if (!bits) {
        DebugLog("CreateARGB8888()::LOCK TEXTURE SURFACE FAILURE!");
        CC_FreeVideoTexture(record);
        return nullptr;
    }
    // Leaves the texels to the right of and below a smaller image at zero, alpha included.
    ZeroRows(bits, pitch, h);
    for (int y = 0; y < image->height; ++y)
        std::memcpy(bits + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                    image->pixels + static_cast<size_t>(y) * static_cast<size_t>(image->width),
                    static_cast<size_t>(image->width) * 4);
    UnlockTexture(record);
    return record;
}

}  // namespace

// Writes to the record only on success, and then only texture, width and height. The texture
// pointer is overwritten without a release, so the record should not hold a texture on entry. The
// texture has a single level.
int CC_CreateTexture(VideoTexture* record, int w, int h, Format format, int defaultPool) {
    GfxDevice* d = Card_Device();
    if (!record || !d || w <= 0 || h <= 0) return 0;
    GfxTexture* t = nullptr;
    if (d->CreateTexture(w, h, 1, 0, format, defaultPool ? POOL_DEFAULT : POOL_MANAGED, &t) != GFX_OK || !t) return 0;
    record->texture = t;
    record->width = w;
    record->height = h;
    Card_CheckVideoMemory();
    return 1;
}

int CC_CreateSlotTexture(VideoTexture* record, int w, int h, int slot, int defaultPool) {
    // kCardTexOther is itself a valid slot, hence the inclusive upper bound. The card state must
    // exist because the slot's format is read from it.
    if (!API.card || slot < 0 || slot > kCardTexOther) return 0;
    return CC_CreateTexture(record, w, h, static_cast<Format>(API.card->texFormats[slot].format), defaultPool);
}

VideoTexture* CC_NewVideoTexture(int w, int h, int slot, int defaultPool) {
    auto* record = static_cast<VideoTexture*>(Z4Calloc(1, sizeof(VideoTexture)));
    *record = VideoTexture{};
    if (!CC_CreateSlotTexture(record, w, h, slot, defaultPool)) {
        std::free(record);
        return nullptr;
    }
    return record;
}

VideoTexture* CC_CreateVideoTexture(int w, int h) {
    VideoTexture* record = CC_NewVideoTexture(w, h, kCardTexOther, 0);
    if (!record) DebugLog("CC_CreateVideoTexture ERROR");
    return record;
}

static VideoTexture* NewFixed(int w, int h, Format format) {
    auto* record = static_cast<VideoTexture*>(Z4Calloc(1, sizeof(VideoTexture)));
    *record = VideoTexture{};
    if (!CC_CreateTexture(record, w, h, format, 0)) {
        std::free(record);
        return nullptr;
    }
    return record;
}

VideoTexture* CC_CreateARGB8888Texture(int w, int h) { return NewFixed(w, h, FMT_A8R8G8B8); }
VideoTexture* CC_CreateWorldTexture(int w, int h) { return NewFixed(w, h, FMT_R5G6B5); }

VideoTexture* CreateARGB8888(const Bmp8888* image) {
    if (!image) return nullptr;
    return NewCopy(image, image->width, image->height);
}

// Pads rather than scales: a 100x30 image sits unscaled in the top-left corner of a 128x32
// texture. uScale and vScale stay 1, so the record does not tell how much of the texture the image
// covers.
VideoTexture* CC_CreateARGB8888_SizeCorrect(const Bmp8888* image) {
    if (!image) return nullptr;
    int w = PowerAtLeast(image->width), h = PowerAtLeast(image->height);
    VideoTexture* record = NewCopy(image, w, h);
    if (!record) {
        std::snprintf(gMessageBuffer, sizeof gMessageBuffer,
                      "CC_CreateARGB8888_SizeCorrect CREATE TEXTURE %dx%d FAILURE FOR BITMAP SIZE: %dx%d", w, h,
                      image->width, image->height);
        ShowStatusMessage(gMessageBuffer, 1);
    }
    return record;
}

// The frame's pixels are read as 16-bit values and stored unconverted in an A4R4G4B4 texture; the
// 32-bit variant does the same with A8R8G8B8.
int CC_CreateAnimFrameTexture16(const AnimFrame* frame, VideoTexture* record, float scale) {
    return AnimFrameTexture(frame, record, scale, false);
}
int CC_CreateAnimFrameTexture32(const AnimFrame* frame, VideoTexture* record, float scale) {
    return AnimFrameTexture(frame, record, scale, true);
}
void AnimTex_CreateTextures16(AnimTex* anim, float scale) { CreateAnimTextures(anim, scale, false); }
void AnimTex_CreateTextures32(AnimTex* anim, float scale) { CreateAnimTextures(anim, scale, true); }

VideoTexture* CC_CreateBMP16MaskTexture(const Bmp16* image, uint16_t key, float scale) {
    if (!image) return nullptr;
    // The scaled side is truncated and then rounded down to a class: 100 pixels at 0.5 give 50, so
    // a side of 32.
    int w = MaskSideClass(static_cast<int>(static_cast<float>(image->width) * scale));
    int h = MaskSideClass(static_cast<int>(static_cast<float>(image->height) * scale));
    VideoTexture* record = NewFixed(w, h, FMT_A1R5G5B5);
    if (!record) return nullptr;
    record->uScale = static_cast<float>(w) / static_cast<float>(image->width);
    record->vScale = static_cast<float>(h) / static_cast<float>(image->height);
    int pitch = 0;
    uint8_t* bits = LockTexture(record, &pitch);
    if (!bits) return record;
    ZeroRows(bits, pitch, h);
    const bool is565 = gPixelFormat == 0x565;
    Resample(image->pixels, image->width, image->height, bits, pitch, w, h, [key, is565](uint16_t p) {
        // Compared before any conversion, so `key` must be in the image's own pixel format.
        // Matching pixels become 0, fully transparent; the others get the alpha bit below.
        if (p == key) return static_cast<uint16_t>(0);
        // 565 to 555: blue stays in place, while red and green move down one bit and green loses
        // its lowest bit. Pure green 0x07E0 becomes 0x03E0, and 0x83E0 once the alpha bit is set.
        if (is565) p = static_cast<uint16_t>((p & 0x1F) | ((p >> 1) & 0x7FE0));
        return static_cast<uint16_t>(p | 0x8000);
    });
    UnlockTexture(record);
    return record;
}

void CC_CopyBMP8888ToVideoTexture(const Bmp8888* image, VideoTexture* record) {
    int pitch = 0;
    uint8_t* bits = image ? LockTexture(record, &pitch) : nullptr;
    if (!bits) return;
    // Stretches or shrinks the image to the record's full size. Texels are written as 32-bit
    // values, so the record needs a 32-bit format. Its uScale and vScale are left alone.
    Resample(image->pixels, image->width, image->height, bits, pitch, record->width, record->height,
             [](uint32_t p) { return p; });
    UnlockTexture(record);
}

void CC_CopyBMP16ToVideoTexture(const Bmp16* image, VideoTexture* record) {
    int pitch = 0;
    uint8_t* bits = nullptr;
    // The lock comes last in the condition, so a size mismatch leaves the texture unlocked. The
    // pixels are copied bit for bit, so the image must already be in the texture's 16-bit layout.
    if (!image || !record || image->width != record->width || image->height != record->height ||
        !(bits = LockTexture(record, &pitch))) {
        DebugLog("CC_CopyBMP16ToVideoTexture:: ERROR");
        return;
    }
    for (int y = 0; y < image->height; ++y)
        std::memcpy(bits + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                    image->pixels + static_cast<size_t>(y) * static_cast<size_t>(image->width),
                    static_cast<size_t>(image->width) * 2);
    UnlockTexture(record);
}

// Takes an unscaled area the size of the record, its top-left corner at (x, y) in the image, and
// greys all but a frame of 4 texels. x and y may be negative or reach past the image.
void CC_CopyARGB8888AreaToGreyScaleARGB8888(const Bmp8888* image, VideoTexture* record, int x, int y, float factor) {
    int pitch = 0;
    uint8_t* bits = image ? LockTexture(record, &pitch) : nullptr;
    if (!bits) {
        DebugLog("CC_CopyARGB8888AreaToGreyScaleARGB8888()::LOCK TEXTURE SURFACE FAILURE!");
        return;
    }
    const int w = record->width, h = record->height;
    for (int i = 0; i < h; ++i) {
        auto* out = reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(i) * static_cast<size_t>(pitch));
        for (int j = 0; j < w; ++j) {
            // Texels whose source lies outside the image stay clear.
            int sx = x + j, sy = y + i;
            if (sx < 0 || sy < 0 || sx >= image->width || sy >= image->height) {
                out[j] = 0;
                continue;
            }
            uint32_t p = image->pixels[static_cast<size_t>(sy) * static_cast<size_t>(image->width) + static_cast<size_t>(sx)];
            // The outer 4 texels on each side keep their colour: at a width of 64, columns 4 to 59
            // are greyed.
            if (j > 3 && j < w - 4 && i > 3 && i < h - 4) {
                int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
                int grey = static_cast<int>(static_cast<float>(r + g + b) * 0.33333334f);
                // The cast keeps only the low 8 bits, so factor times grey has to stay within 0 to
                // 255. Channels 90, 120 and 60 average 90, and a factor of 0.5 makes that 45.
                uint32_t c = static_cast<uint8_t>(static_cast<int>(factor * static_cast<float>(grey)));
                p = (p & 0xFF000000u) | c << 16 | c << 8 | c;
            }
            out[j] = p;
        }
    }
    UnlockTexture(record);
}

// Only the record's own texture is released. A linked sheet is left alone because the animation
// owns it.
void CC_ReleaseVideoTexture(VideoTexture* record) {
    if (!record) return;
    if (record->texture) record->texture->Release();
    record->texture = nullptr;
}

void CC_FreeVideoTexture(VideoTexture* record) {
    if (!record) return;
    CC_ReleaseVideoTexture(record);
    std::free(record);
}

void Card_TextureSizeFor(int w, int h, int* out, float scale) {
    int side[2] = {w, h};
    for (int i = 0; i < 2; ++i) {
        int s = side[i];
        // Tests the whole image, not the single side: if either side exceeds 32, both are scaled
        // and rounded down to a power of two, so 100x40 at scale 1 gives 64x32. Smaller images
        // ignore the scale and are rounded up, so 20x30 gives 32x32.
        if (w > 32 || h > 32) {
            s = std::clamp(static_cast<int>(std::floor(static_cast<float>(s) * scale + 0.5f)), 2, kTextureSideMax);
            int p = 2;
            while (p * 2 <= s) p <<= 1;
            out[i] = p;
        } else {
            out[i] = std::min(PowerAtLeast(std::max(s, 2)), 32);
        }
    }
    // Doubles the shorter side until the longer is at most 8 times as long: 512x16 becomes 512x32,
    // then 512x64.
    for (;;) {
        int& shorter = out[0] < out[1] ? out[0] : out[1];
        int longer = std::max(out[0], out[1]);
        if (longer / shorter <= 8) break;
        shorter *= 2;
    }
}

void CC_ResampleIndices(int image, int texels, int* out) {
    // Stretching 2 pixels to 4 texels steps by 0.5 and rounds to 0, 1, 1, 2; the cap at image - 1
    // turns the last into 1. Without it the final texels could read past the image.
    const float step = static_cast<float>(image) / static_cast<float>(texels);
    float at = 0.0f;
    for (int i = 0; i < texels; ++i, at += step)
        out[i] = std::min(static_cast<int>(std::floor(at + 0.5f)), image - 1);
}

// ---------------------------------------------------------------- model texture cache

CacheTex* CacheTex_Find(const char* name) {
    // Names match without regard to case, so two spellings of one name share an entry.
    for (CacheTex* e = s_cacheHead; e; e = e->next)
        if (strcasecmp(e->name, name) == 0) return e;
    return nullptr;
}

// Compares addresses only and never reads through `entry`, so a pointer that is no longer in the
// list simply gives false.
bool CacheTex_Contains(const CacheTex* entry) {
    for (CacheTex* e = s_cacheHead; e; e = e->next)
        if (e == entry) return true;
    return false;
}

int CacheTex_Count() { return s_cacheCount; }

static CacheTex* CacheTex_New() {
    auto* e = static_cast<CacheTex*>(Z4Calloc(1, sizeof(CacheTex)));
    // The first reference belongs to the caller that asked for the texture.
    e->refCount = 1;
    e->next = s_cacheHead;
    s_cacheHead = e;
    ++s_cacheCount;
    return e;
}

static void CacheTex_Destroy(CacheTex* entry) {
    // Walks the links rather than the entries, so the head and a middle entry are unlinked in the
    // same way.
    for (CacheTex** link = &s_cacheHead; *link; link = &(*link)->next) {
        if (*link != entry) continue;
        *link = entry->next;
        --s_cacheCount;
        break;
    }
    // The entry's memory is not freed here; the caller does that afterwards.
    if (entry->texture) entry->texture->Release();
    entry->texture = nullptr;
}

CacheTex* loadCacheTexture(const char* name) {
    if (!name || !*name) return nullptr;
    if (CacheTex* e = CacheTex_Find(name)) {
        // A hit adds a reference without touching the file, even for an entry whose count had
        // fallen to 0.
        ++e->refCount;
        return e;
    }
    CacheTex* e = CacheTex_New();
    std::snprintf(e->name, sizeof e->name, "%s", name);  // the classifier reads the name
    // Has to run before formatSlot is read below, since a slot set by the classifier decides the
    // texture's format.
    if (gCacheTexClassify) gCacheTexClassify(e);
    char path[128];
    std::snprintf(path, sizeof path, "CacheTex/%s", name);
    GfxDevice* d = Card_Device();
    // Keeps the index inside the slot range whatever value the entry holds.
    int slot = std::clamp(e->formatSlot, 0, kCardTexOther);
    Format format = API.card ? static_cast<Format>(API.card->texFormats[slot].format) : FMT_A8R8G8B8;
    GfxTexture* t = nullptr;
    // Names that do not fit the entry are refused like a missing file.
    bool fits = std::strlen(name) <= kCacheTexNameChars;
    if (fits && d && Gfx_CreateTextureFromFile(d, path, 0, format, POOL_MANAGED, &t) == GFX_OK && t) {
        e->texture = t;
        // Stores the requested name again, so later lookups find the entry even if the classifier
        // altered that field.
        std::snprintf(e->name, sizeof e->name, "%s", name);
        return e;
    }
    DebugLog("GRANNY TEXTURE CACHE CREATE SURFACE FAILURE: %s", name);
    std::snprintf(gMessageBuffer, sizeof gMessageBuffer, "loadCacheTexture::D3DXCreateTex Fail %s FOR MODEL: %s", path,
                  gCacheTexModelName ? gCacheTexModelName : "");
    DebugLog("%s", gMessageBuffer);
    ShowStatusMessage(gMessageBuffer, 1);
    // Unlink first, then free; the other order would leave the list pointing at freed memory.
    CacheTex_Destroy(e);
    std::free(e);
    return nullptr;
}

// Only lowers the count. The entry and its texture stay in the list, where a later
// loadCacheTexture can pick them up again. Null and unlisted pointers are ignored.
void CacheTex_Release(CacheTex* entry) {
    if (entry && CacheTex_Contains(entry)) --entry->refCount;
}

int AnimTex_CreateSheet(AnimTex* anim) {
    GfxDevice* d = Card_Device();
    if (!d || !FramesAlike(anim)) return 0;
    const GfxTexture* first = anim->textures[0].texture;
    GfxTexture* sheet = nullptr;
    if (d->CreateTextureArray(first->width(), first->height(), anim->count, first->format(), POOL_MANAGED, &sheet) !=
            GFX_OK ||
        !sheet)
        return 0;
    // Every layer is copied before any frame is linked, so a failure here can drop the sheet and
    // leave the animation as it was.
    for (int i = 0; i < anim->count; ++i)
        if (!CopyIntoLayer(anim->textures[i].texture, sheet, i)) {
            sheet->Release();
            return 0;
        }
    for (int i = 0; i < anim->count; ++i) {
        // All frames store the same pointer, but the sheet has one reference in total, which
        // AnimTex_ReleaseSheet gives back once.
        anim->textures[i].sheet = sheet;
        anim->textures[i].layer = i;
    }
    Card_CheckVideoMemory();
    return 1;
}

GfxTexture* AnimTex_PackStrip(const AnimTex* const* anims, int count, int32_t* firstRows) {
    GfxDevice* d = Card_Device();
    if (!d || count <= 0) return nullptr;
    const GfxTexture* first = nullptr;
    int rows = 0;
    for (int a = 0; a < count; ++a) {
        const AnimTex* anim = anims[a];
        if (!anim || !anim->textures || anim->count <= 0) return nullptr;
        // Written while the checks are still running, so after a null return firstRows may be
        // partly filled.
        firstRows[a] = rows;
        for (int i = 0; i < anim->count; ++i) {
            const GfxTexture* t = anim->textures[i].texture;
            if (!first) first = t;
            // Width and format must agree across all animations, height only within one animation.
            // Testing `t` first also covers a null `first` and a null frame 0.
            if (!t || t->levelCount() != 1 || t->width() != first->width() || t->format() != first->format() ||
                t->height() != anim->textures[0].texture->height())
                return nullptr;
        }
        // Each frame takes its own rows plus two repeated ones. Four frames of 32 rows and then
        // three of 16 need 136 + 54 = 190 rows, so the second animation begins at 136 and the
        // strip is 256 high.
        rows += anim->count * (anim->textures[0].texture->height() + 2);
    }
    int height = 1;
    while (height < rows) height <<= 1;
    Caps caps;
    GfxTexture* strip = nullptr;
    if (d->GetDeviceCaps(&caps) != GFX_OK || height > caps.maxTextureHeight ||
        d->CreateTexture(first->width(), height, 1, 0, first->format(), POOL_MANAGED, &strip) != GFX_OK || !strip)
        return nullptr;
    for (int a = 0; a < count; ++a)
        for (int i = 0; i < anims[a]->count; ++i) {
            GfxTexture* t = anims[a]->textures[i].texture;
            // In that example, frame 1 of the second animation starts at row 136 + 18 + 1 = 155,
            // with its repeated rows at 154 and 171.
            if (!CopyIntoStrip(t, strip, AnimTex_StripRow(firstRows[a], t->height(), i))) {
                strip->Release();
                return nullptr;
            }
        }
    Card_CheckVideoMemory();
    return strip;
}

int AnimTex_CreateStrip(AnimTex* anim) {
    if (!anim || anim->count < 2) return 0;
    int32_t firstRow = 0;
    GfxTexture* strip = AnimTex_PackStrip(&anim, 1, &firstRow);
    if (!strip) return 0;
    for (int i = 0; i < anim->count; ++i) {
        anim->textures[i].sheet = strip;
        // For a strip, `layer` holds the frame's first row, not an index: frames of 32 rows get 1,
        // 35 and 69.
        anim->textures[i].layer = AnimTex_StripRow(firstRow, anim->textures[i].texture->height(), i);
    }
    return 1;
}

void AnimTex_ReleaseSheet(AnimTex* anim) {
    // Frame 0 stands for them all, since packing links every frame or none. Once unlinked, a
    // second call returns here.
    if (!anim || !anim->textures || anim->count <= 0 || !anim->textures[0].sheet) return;
    anim->textures[0].sheet->Release();
    for (int i = 0; i < anim->count; ++i) {
        anim->textures[i].sheet = nullptr;
        anim->textures[i].layer = 0;
    }
}
