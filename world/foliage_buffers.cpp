// The foliage buffers (leaf quad, coloured quad, shared quad indices), the tree table that
// gives tree models their leaf specification, and the per-frame draw marks of the models.
#include "world/foliage_buffers.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/model_manager.h"
#include "render/model_texture.h"
#include "world/foliage_local.h"

using namespace plat;

namespace {

// Tree models with leaf cards: the model file, the leaf textures it carries and the sizes of
// their cards at the reference instance scale.
struct TreeLeafRow {
    const char* model;
    const char* leaf;
    const char* second;  // null: one leaf texture only
    float leafSize;
    float secondSize;
    float referenceScale;
};
constexpr TreeLeafRow kTreeLeafRows[] = {
    {"PROP_TREE.gr2", "MASKLEAFOAK.png", "MASKLEAFOAKB.png", 900.0f, 700.0f, 1.0f},
};

constexpr uint32_t kColouredFvf = FVF_XYZ | FVF_DIFFUSE | FVF_SPECULAR | FVF_TEX1;

struct FoliageBuffers {
    GfxDevice* device = nullptr;
    GfxBuffer* leafQuad = nullptr;     // four 32-byte vertices
    GfxBuffer* leafIndices = nullptr;  // 0, 1, 2, 3
    GfxBuffer* colourQuad = nullptr;   // four 28-byte vertices, opaque white
    GfxBuffer* quadIndices = nullptr;  // the shared quad pattern
};
FoliageBuffers s_buffers;

template <typename T>
GfxBuffer* Filled(GfxDevice* d, bool index, const T* data, size_t count, uint32_t fvf) {
    GfxBuffer* b = nullptr;
    const auto bytes = static_cast<uint32_t>(count * sizeof(T));
    const Result r = index ? d->CreateIndexBuffer(bytes, USAGE_WRITEONLY, FMT_INDEX16, POOL_MANAGED, &b)
                           : d->CreateVertexBuffer(bytes, USAGE_WRITEONLY, fvf, POOL_MANAGED, &b);
    if (r != GFX_OK || !b) return nullptr;
    void* out = nullptr;
    if (b->Lock(0, 0, &out, 0) == GFX_OK) {
        std::memcpy(out, data, bytes);
        b->Unlock();
    }
    return b;
}

GfxBuffer* MakeQuadIndices(GfxDevice* d) { return Filled(d, true, Foliage_QuadPattern(), kFoliageQuadIndices, 0); }

void Release(GfxBuffer*& b) {
    if (b) b->Release();
    b = nullptr;
}

// Releases every buffer (a resource outlives its device safely) and forgets the device.
void ReleaseAll() {
    Release(s_buffers.leafQuad);
    Release(s_buffers.leafIndices);
    Release(s_buffers.colourQuad);
    Release(s_buffers.quadIndices);
    s_buffers.device = nullptr;
}

// The buffers of another device go before this one's are made.
void UseDevice(GfxDevice* d) {
    if (s_buffers.device == d) return;
    ReleaseAll();
    s_buffers.device = d;
}

}  // namespace

const uint16_t* Foliage_QuadPattern() {
    static const auto* pattern = [] {
        static uint16_t p[kFoliageQuadIndices];
        for (int q = 0; q < kFoliageQuadVertices / 4; ++q)
            for (int k = 0; k < 6; ++k) p[q * 6 + k] = static_cast<uint16_t>(4 * q + kFoliageQuadCorners[k]);
        return p;
    }();
    return pattern;
}

void Foliage_CreateBuffers() {
    GfxDevice* d = Card_Device();
    if (!d) return;
    UseDevice(d);
    if (s_buffers.leafQuad) return;
    PNT332Vertex leaf[4];
    struct Coloured {
        float p[3];
        uint32_t diffuse, specular;
        float uv[2];
    } coloured[4];
    static_assert(sizeof(Coloured) == 28, "coloured quad vertex");
    for (int i = 0; i < 4; ++i) {
        const FoliageQuadCorner& c = kFoliageLeafQuad[i];
        leaf[i] = PNT332Vertex{{c.x, c.y, 0.0f}, {0.0f, 0.0f, -1.0f}, {c.u, c.v}};
        coloured[i] = Coloured{{c.x, c.y, 0.0f}, 0xFFFFFFFFu, 0xFFFFFFFFu, {c.u, c.v}};
    }
    const uint16_t strip[4] = {0, 1, 2, 3};
    s_buffers.leafQuad = Filled(d, false, leaf, 4, FVF_XYZ | FVF_NORMAL | FVF_TEX1);
    s_buffers.leafIndices = Filled(d, true, strip, 4, 0);
    s_buffers.colourQuad = Filled(d, false, coloured, 4, kColouredFvf);
    if (!s_buffers.quadIndices) s_buffers.quadIndices = MakeQuadIndices(d);
}

void Foliage_ReleaseBuffers() { ReleaseAll(); }

GfxBuffer* Foliage_QuadIndices(GfxDevice* d) {
    if (!d) return nullptr;
    UseDevice(d);
    if (!s_buffers.quadIndices) s_buffers.quadIndices = MakeQuadIndices(d);
    return s_buffers.quadIndices;
}

void Foliage_SetupModel(ModelInfo* info) {
    if (!info || info->foliage) return;
    const TreeLeafRow* row = nullptr;
    for (const TreeLeafRow& r : kTreeLeafRows)
        if (strcasecmp(r.model, info->name) == 0) row = &r;
    if (!row) return;
    auto texture = [info](const char* name) -> ::ModelTexture* {
        for (int i = 0; name && i < info->textureCount; ++i)
            if (strcasecmp(info->textures[i].name, name) == 0 && info->textures[i].texture) return &info->textures[i];
        return nullptr;
    };
    ::ModelTexture* leaf = texture(row->leaf);
    if (!leaf) return;
    auto* f = static_cast<FoliageData*>(std::calloc(1, sizeof(FoliageData)));
    if (!f) return;
    *f = FoliageData{leaf, texture(row->second), row->leafSize, row->secondSize, row->referenceScale};
    info->foliage = f;
}

void ResetModelDrawCounts() {
    for (ModelInfo& info : ModelInfoTable) {
        if (!info.file || !info.parts) continue;
        for (int p = 0; p < info.partCount; ++p)
            for (int m = 0; m < info.parts[p].meshCount && info.parts[p].meshes; ++m)
                info.parts[p].meshes[m].scrolled = 0;
    }
}
