// The model manager brought up over the demo tree's models on the recording card, every
// demo kind named at its index with its animation slots.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "render/model_manager.h"
#include "shell/game_math.h"
#include "tests/render/card_fixture.h"
#include "tools/kit/model_files.h"

namespace modeltest {

inline void OpenDemoModels() {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording));
    TrigTables();
    std::string error;
    ASSERT_TRUE(kit::WriteDemoModels(".", &error)) << error;
    ASSERT_EQ(ZEMGranny_Init(), 0);
    for (const kit::DemoModelKind& k : kit::DemoModelKinds()) {
        ModelInfo_SetModel(k.index, k.file.c_str(), 1.0f);
        for (const auto& [slot, file] : k.animations) SetZEMModelAnimInfo(&ModelInfoTable[k.index], slot, file.c_str());
    }
}

}  // namespace modeltest
