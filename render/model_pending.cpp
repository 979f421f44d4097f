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


namespace {
}  // namespace

void Translucent_Init() { ServiceCall_Note("Translucent_Init()"); }
void Shadow_Init() { ServiceCall_Note("Shadow_Init()"); }

ZEMShadowRec* Shadow_BuildMesh(ZEMModel* instance, ModelInfo* info, int part, int mesh, int flags) {
    ServiceCall_Note("Shadow_BuildMesh(%d, %d, %d, %d)", instance ? instance->modelIndex : -1, part, mesh, flags);
    (void)info;
    return nullptr;
}

// Zeroes the record, which is the state of a mesh that casts no shadow; null is accepted.
void Shadow_FreeMesh(ZEMShadowRec* shadow) {
    if (shadow) std::memset(shadow, 0, sizeof(*shadow));
}
