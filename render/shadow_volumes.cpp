// Stencil shadow volume buffers.
#include "render/shadow_volumes.h"

#include "render/card_device.h"

namespace {
plat::GfxBuffer* s_indices = nullptr;
plat::GfxBuffer* s_vertices = nullptr;
int32_t s_indexCapacity = 0;
int32_t s_vertexCapacity = 0;
constexpr uint32_t kShadowVertexBytes = 12;  // position only
}  // namespace

int32_t Shadow_IndexCapacity() { return s_indexCapacity; }
int32_t Shadow_VertexCapacity() { return s_vertexCapacity; }

void Shadow_ReserveIndices(int32_t count) {
    plat::GfxDevice* d = Card_Device();
    if (!d || count <= s_indexCapacity) return;
    if (s_indices) s_indices->Release();
    s_indices = nullptr;
    if (d->CreateIndexBuffer(static_cast<uint32_t>(count) * 2, plat::USAGE_DYNAMIC | plat::USAGE_WRITEONLY,
                             plat::FMT_INDEX16, plat::POOL_DEFAULT, &s_indices) == plat::GFX_OK)
        s_indexCapacity = count;
}

void Shadow_ReserveVertices(int32_t count) {
    plat::GfxDevice* d = Card_Device();
    if (!d || count <= s_vertexCapacity) return;
    if (s_vertices) s_vertices->Release();
    s_vertices = nullptr;
    if (d->CreateVertexBuffer(static_cast<uint32_t>(count) * kShadowVertexBytes, plat::USAGE_DYNAMIC | plat::USAGE_WRITEONLY,
                              plat::FVF_XYZ, plat::POOL_DEFAULT, &s_vertices) == plat::GFX_OK)
        s_vertexCapacity = count;
}

void Shadow_ReleaseBuffers() {
    if (s_indices) s_indices->Release();
    if (s_vertices) s_vertices->Release();
    s_indices = nullptr;
    s_vertices = nullptr;
    s_indexCapacity = s_vertexCapacity = 0;
}
