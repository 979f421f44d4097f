// Model textures: the card texture made for every image of a model file, the drawing
// flags its name gives it, and the colour pass.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"
#include "platform/model/model.h"

struct ModelInfo;
struct CacheTex;

// Material flags.
constexpr uint16_t MATF_MASK = 0x01;      // 1-bit mask: alpha-tested
constexpr uint16_t MATF_TWOSIDED = 0x02;  // drawn without culling
constexpr uint16_t MATF_OWNED = 0x04;     // made by an alternative model's record
constexpr uint16_t MATF_ALPHA = 0x08;     // 8-bit alpha: blended through the translucent queue
constexpr uint16_t MATF_FOLIAGE = 0x10;
constexpr uint16_t MATF_SORTED = 0x20;  // sorted translucent
constexpr uint16_t MATF_UNLIT = 0x40;

// Texture classes: index into the model texture formats.
constexpr int kModelTexAlpha = 0;
constexpr int kModelTexMask = 1;
constexpr int kModelTexOpaque = 2;

struct ModelTexture {
    char name[64];  // file name without folders
    plat::GfxTexture* texture;
    int32_t width, height;
    uint16_t flags;
    int32_t format;  // texture class
    int32_t scrollU, scrollV;
    plat::PixelLayout pixelFormat;
    CacheTex* cache;  // the shared cache entry this record stands for (mesh materials only)
};

// A texture class: the runtime's texel layout and the card format it stands for.
struct ModelTexFormat {
    plat::PixelFormat pixel;
    plat::Format card;
};
extern ModelTexFormat gModelTexFormats[3];

// Colour settings of AdjustTextureColour.
extern float gTexSaturation;  // 1.0 = unchanged
extern float gTexContrast;    // 1.0 = unchanged
extern float gTexBrightness;  // 0 = unchanged

// Applies brightness, contrast and saturation to one 0..255 colour, each step clamped.
void AdjustTextureColour(int* red, int* green, int* blue);

// Flags, class and scroll speeds from a texture's name.
void ClassifyModelTexture(const char* name, uint16_t* flags, int32_t* format, int32_t* scrollU, int32_t* scrollV);
// Nonzero when all three classes were found.
int SearchModelTextureFormats();
void LoadZEMGrannyModelTextures(ModelInfo* record);
void ZEMGranny_CreateCardTexture(ModelTexture* entry, const plat::ModelTexture* texture);
// The texture to draw a material of `record` with: its own record, or one from the shared
// cache (then a new record the caller owns, with `cache` set). Null without a texture.
ModelTexture* ZEMGranny_MaterialTexture(ModelInfo* record, const plat::ModelMaterial* material);
// Releases the card texture of a record (not of records that only share one).
void ZEMGranny_ReleaseTexture(ModelTexture* entry);
