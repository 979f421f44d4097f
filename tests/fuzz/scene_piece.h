// The scene targets: the scene of spoke 0 loaded with one of its files replaced by the input.
#pragma once

#include <string>

#include "script/scene.h"
#include "shell/spoke.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

inline int RunSceneFile(const char* file, const uint8_t* data, size_t size) {
    const std::string name = std::string("SCENEDATA/") + file;
    Start({name});
    WriteInput(name.c_str(), data, size);
    return RunInput(
        [] {
            gSpokeNumber = 0;
            Scene_Load();
        },
        [] { Scene_Free(); });
}

}  // namespace fuzz
