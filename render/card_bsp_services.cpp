// Least forms of the card-layer services the BSP pieces need until the card layer has its
// caches, static lights and model instances.
#include "render/card_bsp_services.h"

#include <algorithm>

#include "world/bsp.h"
#include "world/texlist.h"

float gTexSaturation = 1.0f;
float gTexContrast = 1.0f;
float gTexBrightness = 0.0f;

namespace {
float Clamp255(float v) { return std::clamp(v, 0.0f, 255.0f); }
}

void AdjustTextureColour(int* r, int* g, int* b) {
    if (gTexSaturation == 1.0f && gTexContrast == 1.0f && gTexBrightness == 0.0f) return;
    float c[3] = {static_cast<float>(*r), static_cast<float>(*g), static_cast<float>(*b)};
    for (float& v : c) v = Clamp255(v + gTexBrightness);
    for (float& v : c) v = Clamp255((v - 127.0f) * gTexContrast + 127.0f);
    float luma = c[0] * 0.299f + c[1] * 0.587f + c[2] * 0.114f;
    for (float& v : c) v = Clamp255(luma + (v - luma) * gTexSaturation);
    *r = static_cast<int>(c[0]);
    *g = static_cast<int>(c[1]);
    *b = static_cast<int>(c[2]);
}

void Card_LoadLights(BSPMap* map) {
    map->numStaticLights = 0;
    map->staticLights = nullptr;
}

void Card_FreeLights(BSPMap* map) {
    map->numStaticLights = 0;
    map->staticLights = nullptr;
}

void Card_FlushLightmapCache() {}
void Card_FlushWorldCache() {}

void Card_DetachFaceCacheSlot(TexlistTexture* texture) {
    if (texture) texture->cacheSlot = nullptr;
}

void SetZEMModelPlacement(ZEMModel* model, const float* position, const float* angles) {}
void UpdateObjectModelBounds(GOBJ* obj) {}
void FreeZEMModelInstance(ZEMModel* model) {}
