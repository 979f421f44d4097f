// Model textures: the card texture made for every image of a model file, the drawing
// flags its name gives it, and the colour pass; repainting textures from images at run
// time (faces, dyes) and the table of texture substitutions that instances draw with.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"
#include "platform/model/model.h"

struct ModelInfo;
struct CacheTex;
struct ZEMModel;
struct MonsterData;
struct Bmp16;
struct Bmp8888;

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

constexpr int kModelTexNameBytes = 64;   // a texture name with its terminator
constexpr int kModelNamedTextures = 82;  // texture names drawn specially without a prefix
constexpr int MAX_GRANNY_TEXSUB = 64;    // entries of the texture-substitution table

struct ModelTexture {
    char name[kModelTexNameBytes];  // file name without folders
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

// The names drawn specially without a prefix saying so, with what each adds.
struct ModelNamedTexture {
    const char* name;  // compared without its extension, in any case
    uint16_t flags;    // MATF_TWOSIDED and/or MATF_FOLIAGE
    uint8_t alpha;     // 0 none, 1 1-bit mask, 2 8-bit alpha
};
extern const ModelNamedTexture kModelNamedTextureList[kModelNamedTextures];

// Flags, class and scroll speeds from a texture's name. "SCR" names take their scroll
// speeds only from characters that are there and are digits (others count as 0).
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

// The card format a texture's texels are laid out in, as a runtime layout; false for a
// format no model texture uses.
bool ModelTexture_Layout(plat::Format format, plat::PixelFormat* out);

// ---- Repainting -----------------------------------------------------------------------------

// Repaints a texture from a 16-bit image (gPixelFormat layout) of its size, converting into
// the texture's own format. Masked textures (MATF_MASK): texels equal to `key` become
// transparent, the others opaque; other textures take the image as opaque colour.
void CopyBMP16ToGrannyTexture(const Bmp16* image, ModelTexture* entry, uint16_t key);
// Repaints the colour of a texture from a 32-bit image of its size, keeping its alpha.
void CopyBMP8888ToGrannyTexture(const Bmp8888* image, ModelTexture* entry);
// Repaints the face or eye texture of a player-character model (see the face-name rules).
void SetZEMModelFaceTexture(ZEMModel* instance, const Bmp16* image, const char* faceName);
// Repaints every texture of the model whose name starts with `prefix` (any case).
void SetZEMModelTextureByName(ZEMModel* instance, const Bmp8888* image, const char* prefix);
// A new record with its own empty card texture of the entry's size, class and flags, or
// null (with the failure lines). The caller owns it.
ModelTexture* CreateGrannyALTTexture(const ModelTexture* entry);

// ---- Texture substitutions ------------------------------------------------------------------

struct GrannyTexSub {
    char baseName[kModelTexNameBytes];  // texture names it stands in for start with this
    char subName[kModelTexNameBytes];   // the image it was made from, without folder and ".bmp"
    ModelTexture* texture;              // owned
};
extern GrannyTexSub gGrannyTexSubs[MAX_GRANNY_TEXSUB];
extern int32_t gGrannyTexSubCount;

// The entry for (baseName, substituteName): an existing one, or a new one made from
// "<folder><substituteName>.bmp" for the first texture of the instance's model whose name
// starts with baseName. -1 when the table is full, the image is missing, a name does not
// fit the table or the model has no such texture.
int CreateGrannyTexSub(ZEMModel* instance, const char* folder, const char* baseName, const char* substituteName);
// Adds a substitution from "grn_texture/monster/" to the creature's model instance.
void AddMonsterTexSub(MonsterData* row, const char* substituteName, const char* baseName);
// Appends a table entry to the instance's list: 0, or -1 (with a log line) when the list
// already holds kZEMTexSubs entries or the index is not in the table.
int ZEMModel_AddTexSub(ZEMModel* instance, int texSub);
// Forgets the table (the textures are not released).
void ClearGrannyTexSubs();
// Releases every entry's texture and empties the table.
void FreeGrannyTexSubs();
// The record to draw a material texture of the instance with: the first entry of the
// instance's list whose base name starts the texture's name, else the texture itself.
ModelTexture* ZEMGranny_SubstituteTexture(const ZEMModel* instance, ModelTexture* texture);
