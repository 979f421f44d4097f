// Least forms of the renderer services the model manager calls whose own parts come later:
// the translucent queue, the stencil shadows' per-mesh records and the shared model texture
// cache. Each notes its call in the service-call record.
#pragma once

#include "render/video_texture.h"  // the shared model texture cache

#include <cstdint>

#include "platform/gfx/gfx.h"
#include "render/model_shaders.h"  // ModelShaders_Load

struct ZEMModel;
struct ModelInfo;
struct ZEMShadowRec;
struct GOBJ;

void Translucent_Init();
void Shadow_Init();
// Builds the shadow record of one mesh; null when none is made.
ZEMShadowRec* Shadow_BuildMesh(ZEMModel* instance, ModelInfo* info, int part, int mesh, int flags);
void Shadow_FreeMesh(ZEMShadowRec* shadow);

