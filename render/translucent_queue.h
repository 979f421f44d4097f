// The translucent draw queue: blended model sections drawn after the opaque world.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"

struct ZEMModel;
struct ModelInfo;
struct ModelTexture;

// Queues one blended section of a mesh; the stream, indices, transforms and states of the
// model drawing are current when it is called.
void Translucent_AddMeshSection(ZEMModel* model, ModelInfo* info, int part, int mesh, int group, ModelTexture* material,
                                plat::GfxBuffer* vertexBuffer, plat::GfxBuffer* indexBuffer, int vertexCount,
                                int startIndex, int primitiveCount);
void FlushTranslucentQueue();
