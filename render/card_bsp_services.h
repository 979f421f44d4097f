// Card-layer services the BSP pieces call: texture colour settings, the static lights of a
// piece, and the texture and lightmap caches.
#pragma once

struct BSPMap;
struct TexlistTexture;
struct ZEMModel;
struct GOBJ;

// Texture colour settings applied by AdjustTextureColour.
extern float gTexSaturation;  // 1.0 = unchanged
extern float gTexContrast;    // 1.0 = unchanged
extern float gTexBrightness;  // 0 = unchanged

// Applies brightness, contrast and saturation to one 0..255 colour, each step clamped.
void AdjustTextureColour(int* r, int* g, int* b);

// Static lights of a piece from its ".lgt" / ".rgb" / ".int" files; none without ".lgt".
void Card_LoadLights(BSPMap* map);
void Card_FreeLights(BSPMap* map);
// Forget every uploaded lightmap / world texture so that they are uploaded again.
void Card_FlushLightmapCache();
void Card_FlushWorldCache();
// Clears the cache link of a texture list slot.
void Card_DetachFaceCacheSlot(TexlistTexture* texture);

// Model instances: placement and the world box of a posed model, and release.
void SetZEMModelPlacement(ZEMModel* model, const float* position, const float* angles);
void UpdateObjectModelBounds(GOBJ* obj);
void FreeZEMModelInstance(ZEMModel* model);
