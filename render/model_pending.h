// The renderer services the model manager calls from its start-up, loading and unloading:
// the shared model texture cache, the model shaders, the translucent queue and the stencil
// shadows' per-mesh records.
#pragma once

#include "render/model_shaders.h"      // ModelShaders_Load
#include "render/shadow_volumes.h"     // Shadow_Init, Shadow_BuildMesh, Shadow_FreeMesh
#include "render/translucent_queue.h"  // Translucent_Init
#include "render/video_texture.h"      // the shared model texture cache
