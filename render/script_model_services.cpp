/*
 * Holds one table of bone positions by name, filled by the test setter and read by the look-up,
 * which ignores its model argument.
 */
#include "render/script_model_services.h"

#include <array>
#include <map>
#include <string>

namespace {
std::map<std::string, std::array<float, 3>>& Bones() {
    static std::map<std::string, std::array<float, 3>> bones;
    return bones;
}
}  // namespace

int GetZEMModelBonePositionByName(ZEMModel* model, const char* bone, float* position, float* matrix) {
    auto it = Bones().find(bone);
    if (it == Bones().end()) return 0;
    for (int k = 0; k < 3; ++k) position[k] = it->second[k];
    // Entries 0, 4 and 8 are the diagonal of the 3 x 3 matrix.
    if (matrix)
        for (int k = 0; k < 9; ++k) matrix[k] = (k % 4 == 0) ? 1.0f : 0.0f;
    return 1;
}

void ModelBones_SetForTest(const char* bone, const float* p) { Bones()[bone] = {p[0], p[1], p[2]}; }
