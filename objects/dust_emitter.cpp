/*
 * Picks one of two textures by dust kind for a single shared particle preset, and returns 0 for
 * other kinds before an emitter is created.
 */
#include "objects/dust_emitter.h"

#include "objects/particles.h"

namespace {
constexpr int kDustPreset = 65;
constexpr int kRoadDustTexture = 129;
constexpr int kSmokeTexture = 109;
}  // namespace

int32_t StartDustEmitter(const float* position, int kind, float scale) {
    if (kind != 1 && kind != 2) return 0;
    static const float kNoDirection[3] = {0.0f, 0.0f, 0.0f};
    return CreateEmitter(kDustPreset, position, kNoDirection, kind == 1 ? kRoadDustTexture : kSmokeTexture, -1, -1,
                         scale, 0);
}
