// A prop's floor grid ".PTH", read against the demo bridge placed at the origin.
#include "render/height_grid.h"
#include "render/model_collision.h"
#include "render/model_manager.h"
#include "shell/game_math.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int kBridge = 173;  // the demo bridge's model number
constexpr const char* kPath = "PathMap/M00001Y0000S000100.PTH";

// Called once, from a static initialiser, so the placed bridge outlives the input that first
// needed it and later runs read their grids against the same model. A failure to set up aborts the
// process, since it says nothing about the input.
ZEMModel* Bridge() {
    fuzz::OpenRecordingCard();
    TrigTables();
    if (ZEMGranny_Init() != 0) std::abort();
    ModelInfo_SetModel(kBridge, "PROP_BRIDGE.gr2", 1.0f);
    ZEMModel* m = LoadGrannyModel(kBridge, 0, ZEMLOAD_NOANIM | ZEMLOAD_NOSHADOW);
    if (!m) std::abort();
    const float position[3] = {0, 0, 0}, angles[3] = {0, 0, 0};
    SetZEMModelPlacement(m, position, angles);
    ComputeZEMModelBounds(m, nullptr, nullptr);
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({kPath});
    static ZEMModel* bridge = Bridge();
    fuzz::WriteInput(kPath, data, size);
    // Static so that both captureless lambdas can reach it. Clearing it after the free means a
    // later load that ends before its assignment leaves null here, not the freed grid.
    static ModelHeightGrid* grid = nullptr;
    return fuzz::RunInput([] { grid = ModelHeightGrid_Load(kPath, nullptr, bridge, 1.0f); },
                          [] {
                              ModelHeightGrid_Free(grid);
                              grid = nullptr;
                          });
}
