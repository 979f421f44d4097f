// The model manager over the demo tree's models: the card, the trig tables, the demo model
// files written into the working folder and every demo kind named in the model-info table.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/frame_lights.h"
#include "render/model_manager.h"
#include "render/model_texture.h"
#include "render/object_draw_queue.h"
#include "render/view.h"
#include "shell/game_math.h"
#include "tests/render/card_fixture.h"
#include "tests/support/demo_models.h"
#include "tools/kit/model_files.h"

namespace cardtest {

inline void OpenModelManager(Backend backend, int w = 640, int h = 480) {
    ASSERT_TRUE(OpenCard(backend, w, h));
    TrigTables();
    std::string error;
    ASSERT_TRUE(vxtest::WriteDemoModels(".", &error)) << error;
    ASSERT_EQ(ZEMGranny_Init(), 0);
    for (const kit::DemoModelKind& k : kit::DemoModelKinds()) {
        ModelInfo_SetModel(k.index, k.file.c_str(), 1.0f);
        for (const auto& [slot, file] : k.animations) SetZEMModelAnimInfo(&ModelInfoTable[k.index], slot, file.c_str());
    }
}

// OpenModelManager with the main view over the whole w x h screen, no model lights, empty draw
// queues and the set-up frames run. Call through ASSERT_NO_FATAL_FAILURE.
inline void OpenModelView(int w, int h) {
    ASSERT_NO_FATAL_FAILURE(OpenModelManager(Backend::Gl, w, h));
    Card_InitView(&gMainView, nullptr, nullptr, w, h, 0, 0);
    Card_ViewSetZoom(&gMainView, gMainView.zoom);
    gModelLightCount = 0;
    ClearObjectDrawQueues();
    SettleFrames();
}

// Texel (x, y) of a record's texture as a little-endian value of its size.
inline uint32_t Texel(const ModelTexture* entry, int x, int y) {
    plat::GfxSurface* s = entry->texture->levelSurface(0);
    int bytes = plat::Gfx_FormatBytes(s->format());
    const uint8_t* p = s->bits() + static_cast<ptrdiff_t>(y) * s->pitch() + x * bytes;
    uint32_t v = 0;
    for (int k = 0; k < bytes; ++k) v |= static_cast<uint32_t>(p[k]) << (8 * k);
    return v;
}

// The texture record of a model-info index with that name, or null.
inline ModelTexture* RecordTexture(int index, const char* name) {
    ModelInfo& info = ModelInfoTable[index];
    for (int t = 0; t < info.textureCount; ++t)
        if (std::strcmp(info.textures[t].name, name) == 0) return &info.textures[t];
    return nullptr;
}

}  // namespace cardtest
