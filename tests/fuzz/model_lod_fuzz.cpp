// The ".LOD" side file of a model, read against the demo humanoid's model file.
#include "platform/model/model.h"
#include "render/model_manager.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({"grn_model/GZEM_basemodel.LOD"});
    fuzz::WriteInput("grn_model/GZEM_basemodel.LOD", data, size);
    // A constant expression, so the captureless lambdas can use it, and the load and the unload
    // name the same table entry.
    constexpr int kIndex = 1;
    return fuzz::RunInput(
        [] {
            ModelInfo_SetModel(kIndex, "GZEM_basemodel.gr2", 1.0f);
            ModelInfo* info = &ModelInfoTable[kIndex];
            // The LOD reader is given only the table entry, so the entry's name, file and file
            // info are filled in first.
            info->file = ZEMGranny_ReadFile("grn_model/GZEM_basemodel.gr2");
            if (!info->file) return;
            info->fileInfo = plat::GetModelFileInfo(info->file);
            ZEMGranny_ReadLodFile(info);
        },
        [] { UnloadGrannyModel(kIndex); });
}
