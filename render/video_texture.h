// Video textures: every piece of 2D art that reaches the screen through the card (GUI
// pages, fonts, icons, animated textures, pointers) lives in a VideoTexture, made from
// the in-memory images of the image loaders. Also the shared, reference-counted cache of
// model textures loaded by name from "CacheTex/".
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"

struct Bmp16;
struct Bmp8888;
struct AnimFrame;
struct AnimTex;

struct VideoTexture {
    plat::GfxTexture* texture = nullptr;
    int32_t width = 0;   // texels
    int32_t height = 0;  // texels
    float uScale = 1.0f; // texture width / image width of a resampled image
    float vScale = 1.0f;
    int32_t kind = 0;    // kVideoTextureAnimFrame for animation frames
    // An animation frame whose animation packed its frames into one sheet: that sheet (owned
    // by the animation) and, in an array sheet, the frame's layer, in a strip (a plain texture
    // of the frames one above the other) the frame's first row; null when not packed.
    plat::GfxTexture* sheet = nullptr;
    int32_t layer = 0;
};

constexpr int32_t kVideoTextureAnimFrame = 2;
constexpr int kTextureSideMax = 512;  // largest side Card_TextureSizeFor gives

// Creation. Each returns 1/0 or a record/null, and checks video memory after success.
int CC_CreateTexture(VideoTexture* record, int w, int h, plat::Format format, int defaultPool);
int CC_CreateSlotTexture(VideoTexture* record, int w, int h, int slot, int defaultPool);
VideoTexture* CC_NewVideoTexture(int w, int h, int slot, int defaultPool);
VideoTexture* CC_CreateVideoTexture(int w, int h);
VideoTexture* CC_CreateARGB8888Texture(int w, int h);
VideoTexture* CC_CreateWorldTexture(int w, int h);
VideoTexture* CreateARGB8888(const Bmp8888* image);
VideoTexture* CC_CreateARGB8888_SizeCorrect(const Bmp8888* image);
int CC_CreateAnimFrameTexture16(const AnimFrame* frame, VideoTexture* record, float scale);
int CC_CreateAnimFrameTexture32(const AnimFrame* frame, VideoTexture* record, float scale);
void AnimTex_CreateTextures16(AnimTex* anim, float scale);
void AnimTex_CreateTextures32(AnimTex* anim, float scale);
// Packs the frame textures of an animation into one array texture, layer i holding frame
// i's texture texel for texel, and links every frame to it, so that sprites of any of its
// frames can share one draw. Returns 1 when packed; 0 (nothing changed) for fewer than two
// frames, frames of differing size or format, or a failed creation: the frames then draw
// from their own textures only. The frames keep their own textures either way.
int AnimTex_CreateSheet(AnimTex* anim);
// Packs the frame textures of an animation into one strip: a plain texture as wide as a frame
// whose frames lie one above the other, each between a row repeating its last row above it and
// one repeating its first row below it, so that filtering at a frame's top and bottom edges
// reads what wrapping in the frame's own texture reads. Frames start on whole rows of a strip
// whose height is a power of two. Returns 1 when packed; 0 (nothing changed) as
// AnimTex_CreateSheet does, or when the strip would be taller than the card allows.
int AnimTex_CreateStrip(AnimTex* anim);
// Packs the frames of `count` animations, every frame texture of one level and all of one
// width and format, into one new strip, animation after animation, framed as
// AnimTex_CreateStrip frames them; firstRows[i] takes the row where animation i begins.
// Returns the strip (the caller's reference), or null (nothing created) when they differ or
// the strip would be taller than the card allows. The animations are not linked to it.
plat::GfxTexture* AnimTex_PackStrip(const AnimTex* const* anims, int count, int32_t* firstRows);
// The first row of frame `frame` of an animation whose frames of `frameRows` rows each begin
// at row `firstRow` of a strip (a row above every frame, one below it).
constexpr int32_t AnimTex_StripRow(int32_t firstRow, int32_t frameRows, int frame) {
    return firstRow + frame * (frameRows + 2) + 1;
}
// Releases an animation's sheet or strip and unlinks its frames (null-safe).
void AnimTex_ReleaseSheet(AnimTex* anim);
VideoTexture* CC_CreateBMP16MaskTexture(const Bmp16* image, uint16_t key, float scale);

// Copies into existing textures.
void CC_CopyBMP8888ToVideoTexture(const Bmp8888* image, VideoTexture* record);
void CC_CopyBMP16ToVideoTexture(const Bmp16* image, VideoTexture* record);
void CC_CopyARGB8888AreaToGreyScaleARGB8888(const Bmp8888* image, VideoTexture* record, int x, int y, float factor);

void CC_ReleaseVideoTexture(VideoTexture* record);  // null allowed; the record stays
void CC_FreeVideoTexture(VideoTexture* record);     // releases and frees the record

// The texture size for an image of w x h at `scale`: out[0] width, out[1] height.
void Card_TextureSizeFor(int w, int h, int* out, float scale);
// Source index of texel `i` when `image` pixels are resampled into `texels` (nearest,
// float accumulation), held inside the image.
void CC_ResampleIndices(int image, int texels, int* out);

// ---------------------------------------------------------------- model texture cache
struct CacheTex {
    char name[64];
    plat::GfxTexture* texture;
    uint16_t flags;        // material words, filled by the model material classifier
    int32_t formatSlot;
    int32_t tune[2];
    int32_t refCount;
    CacheTex* next;
};
constexpr int kCacheTexNameChars = 63;

// The name of the model being loaded, for the failure message (set by the model loader).
extern const char* gCacheTexModelName;
// Fills the material words of a new entry from its name; the model manager installs it.
extern void (*gCacheTexClassify)(CacheTex* entry);

CacheTex* loadCacheTexture(const char* name);
void CacheTex_Release(CacheTex* entry);
CacheTex* CacheTex_Find(const char* name);
bool CacheTex_Contains(const CacheTex* entry);
int CacheTex_Count();
