// Least form until the translucent queue is built: a section is drawn at once, unsorted,
// with the blended states the model drawing has set; the flush is noted.
#include "render/translucent_queue.h"

#include "render/card_device.h"
#include "shell/service_calls.h"

void Translucent_AddMeshSection(ZEMModel* model, ModelInfo* info, int part, int mesh, int group, ModelTexture* material,
                                plat::GfxBuffer* vertexBuffer, plat::GfxBuffer* indexBuffer, int vertexCount,
                                int startIndex, int primitiveCount) {
    ServiceCall_Note("Translucent_AddMeshSection(%d, %d, %d, %d)", part, mesh, group, primitiveCount);
    (void)model;
    (void)info;
    (void)material;
    (void)vertexBuffer;
    (void)indexBuffer;
    plat::GfxDevice* d = Card_Device();
    if (!d || primitiveCount <= 0) return;
    d->DrawIndexedPrimitive(plat::PT_TRIANGLELIST, 0, 0, static_cast<uint32_t>(vertexCount),
                            static_cast<uint32_t>(startIndex), static_cast<uint32_t>(primitiveCount));
}

void FlushTranslucentQueue() { ServiceCall_Note("FlushTranslucentQueue()"); }
