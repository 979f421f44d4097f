// Least forms of the renderer services the model manager calls (see model_pending.h).
#include "render/model_pending.h"

#include <strings.h>
#include <cstdio>
#include <cstring>

#include "platform/sys/files.h"
#include "render/card_device.h"
#include "render/model_manager.h"
#include "render/model_texture.h"
#include "shell/debug_log.h"
#include "shell/service_calls.h"
#include "shell/status_message.h"

const char* gCacheTexModelName = "";

namespace {
CacheTex* s_cacheHead = nullptr;
int32_t s_cacheCount = 0;
}  // namespace

void Translucent_Init() { ServiceCall_Note("Translucent_Init()"); }
void Shadow_Init() { ServiceCall_Note("Shadow_Init()"); }

ZEMShadowRec* Shadow_BuildMesh(ZEMModel* instance, ModelInfo* info, int part, int mesh, int flags) {
    ServiceCall_Note("Shadow_BuildMesh(%d, %d, %d, %d)", instance ? instance->modelIndex : -1, part, mesh, flags);
    (void)info;
    return nullptr;
}

void Shadow_FreeMesh(ZEMShadowRec* shadow) {
    if (shadow) std::memset(shadow, 0, sizeof(*shadow));
}

void ModelShaders_Load() { ServiceCall_Note("ModelShaders_Load()"); }
void Water_Init() { ServiceCall_Note("Water_Init()"); }
void Water_Shutdown() { ServiceCall_Note("Water_Shutdown()"); }
void UpdateObjectModelBounds(GOBJ* obj) { (void)obj; }

CacheTex* loadCacheTexture(const char* name) {
    if (!name || !*name) return nullptr;
    for (CacheTex* e = s_cacheHead; e; e = e->next)
        if (strcasecmp(e->name, name) == 0) {
            ++e->refCount;
            return e;
        }
    auto* e = new CacheTex{};
    e->refCount = 1;
    e->next = s_cacheHead;
    s_cacheHead = e;
    ++s_cacheCount;
    ClassifyModelTexture(name, &e->flags, &e->format, &e->tuneA, &e->tuneB);
    char file[128];
    std::snprintf(file, sizeof file, "CacheTex/%s", name);
    plat::GfxDevice* d = Card_Device();
    plat::GfxTexture* t = nullptr;
    if (d && plat::Gfx_CreateTextureFromFile(d, plat::ResolvePath(file), 0, gModelTexFormats[e->format].card,
                                             plat::POOL_MANAGED, &t) == plat::GFX_OK) {
        e->texture = t;
        std::snprintf(e->name, sizeof e->name, "%s", name);
        return e;
    }
    DebugLog("GRANNY TEXTURE CACHE CREATE SURFACE FAILURE: %s", name);
    std::snprintf(gMessageBuffer, kMessageBufferBytes, "loadCacheTexture::D3DXCreateTex Fail %s FOR MODEL: %s", file,
                  gCacheTexModelName);
    DebugLog("%s", gMessageBuffer);
    ShowStatusMessage(gMessageBuffer);
    s_cacheHead = e->next;
    --s_cacheCount;
    delete e;
    return nullptr;
}

void CacheTex_Release(CacheTex* entry) {
    for (CacheTex* e = s_cacheHead; e; e = e->next)
        if (e == entry && e->refCount > 0) --e->refCount;
}
