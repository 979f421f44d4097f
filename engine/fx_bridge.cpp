/*
 * Maps small integer indices to effect objects and forwards calls to them. Setting the frame view
 * writes the shared clock and camera, an update passes that view to one effect, and the geometry
 * call then reads what the update built, so a frame sets the view before it updates its effects.
 * Removal only empties the slot and pushes the index and object on a free stack; the add that pops
 * the entry deletes the object.
 */
#include "engine/fx_bridge.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "engine/ge_lightning_fx.h"
#include "engine/ge_string.h"

namespace {

constexpr uint32_t kEffectTableGrow = 32;  // grow step of the effect list and the free stack

// A freed index and the effect object that still waits to be deleted.
struct FreeEffect {
    int32_t index;
    CGeEffectBase* effect;
};

void ZeroFill(FreeEffect* first, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) first[i] = FreeEffect{0, nullptr};
}

struct EffectTable {
    CGeArray<CGeEffectBase*> effects{kEffectTableGrow};
    CGeArray<FreeEffect> freeStack{kEffectTableGrow};
    EffectTable() { freeStack.fillNew = ZeroFill; }
};

// Built on first use and never torn down: the effects live until the process ends.
// g_EffectTable and g_EffectView.
EffectTable& EffectTableRef() {
    static EffectTable& table = *new EffectTable();
    return table;
}
GeEffectView& EffectViewRef() {
    static GeEffectView& view = *new GeEffectView();
    return view;
}

// Slots of removed effects hold null, so they give the same result as an index out of range. The
// sign is tested before the cast, which would turn -1 into a huge unsigned value.
CGeEffectBase* Lookup(int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= EffectTableRef().effects.count) return nullptr;
    return EffectTableRef().effects[static_cast<uint32_t>(index)];
}

}  // namespace

int32_t cpp_fx_AddEffect(int32_t flag, int32_t type, const void* record) {
    if (flag != 0) return -1;
    // The new object is made before the free stack is popped, so a failed allocation leaves the
    // stack as it was.
    CGeEffectBase* effect = new (std::nothrow) CGeLightningFx();
    if (!effect) return -1;
    int32_t index;
    CGeArray<FreeEffect>& freeStack = EffectTableRef().freeStack;
    // After removing 1 and then 2 the stack holds 1, 2, so the next two adds return 2 and then 1.
    if (freeStack.count != 0) {
        const uint32_t top = freeStack.count - 1;
        FreeEffect reused = freeStack[top];
        freeStack.RemoveRange(static_cast<int32_t>(top), static_cast<int32_t>(top));
        delete reused.effect;
        index = reused.index;
    } else {
        CGeEffectBase* empty = nullptr;
        index = static_cast<int32_t>(EffectTableRef().effects.Append(1, &empty));
    }
    EffectTableRef().effects[static_cast<uint32_t>(index)] = effect;
    effect->SetParams(type, record);
    return index;
}

void cpp_fx_SetEffectParams(int32_t index, int32_t type, const void* record) {
    if (CGeEffectBase* effect = Lookup(index)) effect->SetParams(type, record);
}

void cpp_fx_SetFrameView(float frameSeconds, const float position[3], const float axis2[3], const float axis1[3],
                         const float axis0[3], float fieldOfView, float extra0, float extra1, float screenWidth,
                         float screenHeight) {
    if (!position || !axis2 || !axis1 || !axis0) return;
    GeEffectView& view = EffectViewRef();
    view.camera.SetRow(2, CGeVector3{axis2[0], axis2[1], axis2[2]});
    view.camera.SetRow(1, CGeVector3{axis1[0], axis1[1], axis1[2]});
    view.camera.SetRow(0, CGeVector3{axis0[0], axis0[1], axis0[2]});
    view.camera.SetRow(3, CGeVector3{position[0], position[1], position[2]});
    // Only whole milliseconds count; a value no clock step can be (NaN, huge) moves nothing.
    const float ms = frameSeconds * 1000.0f;
    // The range test keeps the cast to int32_t defined. A step of 0.0167 s is 16.7 ms and adds 16,
    // so sixty of them add 960, not 1002. A negative step wraps in the unsigned sum and moves the
    // clock back.
    if (std::isfinite(ms) && std::fabs(ms) < 2147483647.0f)
        view.clock += static_cast<uint32_t>(static_cast<int32_t>(ms));
    view.fieldOfView = fieldOfView;
    view.extra[0] = extra0;
    view.extra[1] = extra1;
    view.screenWidth = screenWidth;
    view.screenHeight = screenHeight;
}

EffectSettings* cpp_fx_GetEffectInfo(int32_t index) {
    CGeEffectBase* effect = Lookup(index);
    return effect ? effect->GetSettings() : nullptr;
}

void cpp_fx_UpdateEffect(int32_t index) {
    if (CGeEffectBase* effect = Lookup(index)) effect->Update(EffectViewRef());
}

int32_t cpp_fx_GetTriangleGeometryFVF(int32_t index, int32_t which, uint32_t* buffer, uint32_t* outWords,
                                      uint32_t* outStride, uint32_t* outFormat, uint32_t capacityWords) {
    if (!outWords || !outStride || !outFormat) {
        std::fputs("Invalid arguments to function cpp_fx_GetTriangleGeometryFVF()\n", stderr);
        return 0;
    }
    CGeEffectBase* effect = Lookup(index);
    if (!effect) {
        *outWords = 0;
        return 0;
    }
    // A first pass without a buffer gets the size. If the list needs 54 words and the capacity is
    // 48, nothing is written and *outWords is left at 54, so the caller knows what size to bring.
    if (buffer && capacityWords != kFxUnboundedBuffer) {
        effect->GetTriangleGeometry(which, nullptr, outWords, outStride, outFormat);
        if (*outWords > capacityWords) return 0;
    }
    return effect->GetTriangleGeometry(which, buffer, outWords, outStride, outFormat);
}

int32_t cpp_fx_IsEffectDone(int32_t index) {
    CGeEffectBase* effect = Lookup(index);
    return effect ? static_cast<int32_t>(effect->IsDone()) : 1;
}

void cpp_fx_RemoveEffect(int32_t index) {
    CGeEffectBase* effect = Lookup(index);
    if (!effect) return;
    // The stack entry keeps the object reachable once its slot is null. A second removal of the
    // same index finds that null and returns, so an index is not stacked twice.
    FreeEffect entry{index, effect};
    EffectTableRef().freeStack.Append(1, &entry);
    EffectTableRef().effects[static_cast<uint32_t>(index)] = nullptr;
}

const GeEffectView& cpp_fx_View() { return EffectViewRef(); }
