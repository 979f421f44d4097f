// The model manager over the demo tree's models: the card, the trig tables, the demo model
// files written into the working folder and every demo kind named in the model-info table.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "render/model_manager.h"
#include "shell/game_math.h"
#include "tests/render/card_fixture.h"
#include "tools/kit/model_files.h"

namespace cardtest {

inline void OpenModelManager(Backend backend, int w = 640, int h = 480) {
    ASSERT_TRUE(OpenCard(backend, w, h));
    TrigTables();
    std::string error;
    ASSERT_TRUE(kit::WriteDemoModels(".", &error)) << error;
    ASSERT_EQ(ZEMGranny_Init(), 0);
    for (const kit::DemoModelKind& k : kit::DemoModelKinds()) {
        ModelInfo_SetModel(k.index, k.file.c_str(), 1.0f);
        for (const auto& [slot, file] : k.animations) SetZEMModelAnimInfo(&ModelInfoTable[k.index], slot, file.c_str());
    }
}

}  // namespace cardtest
