// The engine's texture library: textures by name, each with a nonzero id, counted by the
// stages and materials that hold it. Render properties, the shader manager and the gizmo
// reach it through g_GeTextureLibrary and do nothing while that is null (the host creates
// it). Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/ge_string.h"

namespace plat {
class GfxDevice;
class GfxTexture;
}  // namespace plat

constexpr uint32_t kGeTextureStages = 8;  // stages a material describes and a library binds

struct GeTextureRecord {
    CGeString name;
    uint32_t id = 0;                      // nonzero
    plat::GfxTexture* texture = nullptr;  // owned by the record
    int32_t holds = 0;                    // loads not yet released
};

class CGeTextureLibrary {
public:
    virtual ~CGeTextureLibrary() = default;
    // The record of the texture named `name`, loaded on first use (with its mip chain when
    // `mipLevels`); each call takes one hold. Null when it cannot be loaded.
    virtual GeTextureRecord* LoadByName(const char* name, uint32_t reserved0, uint32_t reserved1, bool mipLevels) = 0;
    // The record with this id, or null. Takes no hold.
    virtual GeTextureRecord* FindById(uint32_t id, uint32_t reserved) = 0;
    // Gives one hold back; the texture is freed when none is left.
    virtual void ReleaseById(uint32_t id, uint32_t reserved) = 0;
    // Takes every texture off the device's stages.
    virtual void UnbindTextures() = 0;
    // Puts the record's texture (null: none) on a device stage.
    virtual void SetOnStage(GeTextureRecord* record, uint32_t stage, uint32_t reserved) = 0;
};

extern CGeTextureLibrary* g_GeTextureLibrary;

// A library over the engine context's device: files through the graphics layer's image
// loader (A8R8G8B8, managed pool), names compared without regard to case.
class CDxTextureLibrary : public CGeTextureLibrary {
public:
    CDxTextureLibrary() = default;
    ~CDxTextureLibrary() override;
    GeTextureRecord* LoadByName(const char* name, uint32_t reserved0, uint32_t reserved1, bool mipLevels) override;
    GeTextureRecord* FindById(uint32_t id, uint32_t reserved) override;
    void ReleaseById(uint32_t id, uint32_t reserved) override;
    void UnbindTextures() override;
    void SetOnStage(GeTextureRecord* record, uint32_t stage, uint32_t reserved) override;
    size_t Count() const { return m_records.size(); }

private:
    std::map<uint32_t, std::unique_ptr<GeTextureRecord>> m_records;  // by id
    uint32_t m_nextId = 1;
};
