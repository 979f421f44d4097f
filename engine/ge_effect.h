// The engine's effects: the abstract effect, the texture settings every effect hands its
// caller, and the view an update reads (a millisecond clock and the camera).
#pragma once

#include <cstdint>

#include "engine/ge_math.h"

namespace plat {
class GfxDevice;
}

constexpr int kEffectTextureSlots = 4;       // texture slots of one effect
constexpr int kEffectTextureNameSize = 256;  // texture file name, terminator included

// One texture slot: the slot number chooses the caller's blend mode; the geometry of slot
// i is drawn with the texture named here.
struct EffectTextureSlot {
    int32_t slot;
    char name[kEffectTextureNameSize];
};

// The settings handed across the effect bridge: the callers walk the first `count` slots.
struct EffectSettings {
    EffectTextureSlot slots[kEffectTextureSlots];
    int32_t count;
};
static_assert(sizeof(EffectTextureSlot) == 260);
static_assert(sizeof(EffectSettings) == 1044);

// What an update reads: the clock in milliseconds (advanced by the bridge only) and the
// camera (rows 0 to 2 its axes, row 3 its position). The projection values are kept for
// the view; no effect reads them.
struct GeEffectView {
    uint32_t clock = 0;
    CGfxAxis camera;
    float fieldOfView = 0.0f;
    float extra[2] = {0.0f, 0.0f};
    float screenWidth = 0.0f, screenHeight = 0.0f;
};

class CGeEffectBase {
public:
    uint32_t done = 0;
    EffectSettings settings = {};

    CGeEffectBase();
    virtual ~CGeEffectBase();
    CGeEffectBase(const CGeEffectBase&) = delete;
    CGeEffectBase& operator=(const CGeEffectBase&) = delete;

    // Takes a parameter record of the given type (null: nothing).
    virtual void SetParams(int32_t type, const void* record) = 0;
    // Advances the effect to the view's clock and rebuilds its geometry.
    virtual void Update(const GeEffectView& view) = 0;
    // The triangles of geometry `which` as a list of whole vertices (see CDxFVFArray::
    // GetTriangleList); with a null buffer only the sizes are reported.
    virtual int32_t GetTriangleGeometry(int32_t which, uint32_t* buffer, uint32_t* outWords, uint32_t* outStride,
                                        uint32_t* outFormat) = 0;
    // Draws through the device itself; the base draws nothing.
    virtual void Render(plat::GfxDevice* device, int32_t which) {}
    virtual EffectSettings* GetSettings() { return &settings; }
    virtual uint32_t IsDone() { return done; }
};

// Effects alive in this process (for leak checks).
int32_t GeEffect_LiveCount();
