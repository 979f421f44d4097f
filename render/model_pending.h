// Least forms of the renderer services the model manager calls whose own parts come later:
// the translucent queue, the stencil shadows' per-mesh records, the model shaders, the
// bump-water effect, the posed-model bounds, and the shared model texture cache. Each
// notes its call in the service-call record.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"

struct ZEMModel;
struct ModelInfo;
struct ZEMShadowRec;
struct GOBJ;

void Translucent_Init();
void Shadow_Init();
// Builds the shadow record of one mesh; null when none is made.
ZEMShadowRec* Shadow_BuildMesh(ZEMModel* instance, ModelInfo* info, int part, int mesh, int flags);
void Shadow_FreeMesh(ZEMShadowRec* shadow);
void ModelShaders_Load();
void Water_Init();
void Water_Shutdown();
// Recomputes the object's world box from its posed model.
void UpdateObjectModelBounds(GOBJ* obj);

// One shared model texture, loaded once per run from "CacheTex/" and counted.
struct CacheTex {
    char name[64];
    plat::GfxTexture* texture;
    uint16_t flags;
    int32_t format;
    int32_t tuneA, tuneB;
    int32_t refCount;
    CacheTex* next;
};
// The entry for `name` (case ignored), loaded on first use; null when it cannot be loaded.
CacheTex* loadCacheTexture(const char* name);
// Gives back one reference; the entry stays cached.
void CacheTex_Release(CacheTex* entry);
// Name of the model being loaded, for the cache's failure message.
extern const char* gCacheTexModelName;
