/*
 * Shares device textures by name, with one counted record per name, letter case ignored. A load
 * either adds a hold to an existing record or creates the texture from its file. Releasing the
 * last hold takes the texture off the device's stages, frees it and erases the record. The map is
 * keyed by id, so only lookups by name scan the records.
 */
#include "engine/dx_texture_library.h"

#include <strings.h>

#include "engine/ge_engine_context.h"
#include "platform/gfx/gfx.h"

CGeTextureLibrary* g_GeTextureLibrary = nullptr;

namespace {

plat::GfxDevice* ContextDevice() { return g_GeEngineContext ? g_GeEngineContext->device : nullptr; }

void FreeTexture(GeTextureRecord* record) {
    if (record->texture) record->texture->Release();
    record->texture = nullptr;
}

}  // namespace

CDxTextureLibrary::~CDxTextureLibrary() {
    for (auto& [id, record] : m_records) FreeTexture(record.get());
}

// The name scan comes first, so a hit needs no device and ignores mipLevels: the texture keeps the
// chain it was created with. Loading "Wall.tga" and then "WALL.TGA" gives one record with holds 2,
// which takes two releases to free.
GeTextureRecord* CDxTextureLibrary::LoadByName(const char* name, uint32_t, uint32_t, bool mipLevels) {
    if (!name || !*name) return nullptr;
    for (auto& [id, record] : m_records) {
        if (strcasecmp(record->name.Text(), name) == 0) {
            ++record->holds;
            return record.get();
        }
    }
    plat::GfxDevice* device = ContextDevice();
    if (!device) return nullptr;
    plat::GfxTexture* texture = nullptr;
    if (plat::Gfx_CreateTextureFromFile(device, name, mipLevels ? 0 : 1, plat::FMT_A8R8G8B8, plat::POOL_MANAGED,
                                        &texture) != plat::GFX_OK)
        return nullptr;
    auto record = std::make_unique<GeTextureRecord>();
    record->name.Assign(name);
    record->id = m_nextId++;
    record->texture = texture;
    record->holds = 1;
    // Taken before the move empties `record`; it stays valid because the map owns the same heap
    // object.
    GeTextureRecord* made = record.get();
    m_records[made->id] = std::move(record);
    return made;
}

GeTextureRecord* CDxTextureLibrary::FindById(uint32_t id, uint32_t) {
    auto it = m_records.find(id);
    return it == m_records.end() ? nullptr : it->second.get();
}

void CDxTextureLibrary::ReleaseById(uint32_t id, uint32_t) {
    auto it = m_records.find(id);
    if (it == m_records.end()) return;
    if (--it->second->holds > 0) return;
    // Stages that show this texture are cleared before the record gives up its reference, so none
    // stays bound to it.
    if (plat::GfxDevice* device = ContextDevice()) {
        for (int s = 0; s < plat::kGfxStages; ++s)
            if (device->textures[s] == it->second->texture) device->SetTexture(s, nullptr);
    }
    FreeTexture(it->second.get());
    m_records.erase(it);
}

void CDxTextureLibrary::UnbindTextures() {
    plat::GfxDevice* device = ContextDevice();
    if (!device) return;
    for (int s = 0; s < plat::kGfxStages; ++s) device->SetTexture(s, nullptr);
}

void CDxTextureLibrary::SetOnStage(GeTextureRecord* record, uint32_t stage, uint32_t) {
    plat::GfxDevice* device = ContextDevice();
    if (!device || stage >= static_cast<uint32_t>(plat::kGfxStages)) return;
    device->SetTexture(static_cast<int>(stage), record ? record->texture : nullptr);
}
