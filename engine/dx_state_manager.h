// Device state managers: each remembers, per state, only how the value it last set differs
// from a known default (its delta list). A caller hands over the states it wants; states it
// does not name can be put back to their defaults, and the device is called only for values
// that really change. The managers live in the engine context and reach the device through
// it; without a context or device every operation does nothing and returns 0.
//
// States are the graphics layer's state numbers; pairs are (key = state, value). Lists are
// searched linearly: they hold only changed states. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/ge_string.h"

constexpr uint32_t kDxPairGrow = 8;  // grow step of the managers' pair lists

// Sets every entry of a defaults table indexed by state: entry s holds (s, value), entries
// between the old end and s are added as (state, 0). Used by the context's host.
void DxDefaults_Set(CGePairArray* defaults, uint32_t state, uint32_t value);

class CDxRenderStateManager {
public:
    CGePairArray defaults{kDxPairGrow};
    CGePairArray deltas{kDxPairGrow};
    CGePairArray locked{kDxPairGrow};  // states a plain SetState leaves alone

    // 1 when the device was called, else 0. A locked state is set only when forced; forced,
    // the pair is kept even at its default value.
    int32_t SetState(uint32_t state, uint32_t value, bool force);
    // With reset, every unlocked delta not named in `list` goes back to its default first;
    // then every unlocked pair of `list` is set. Returns the number of device calls.
    int32_t ApplyList(const CGePairArray& list, bool reset);
    void LockState(uint32_t state);
    void UnlockState(uint32_t state);
    bool IsLocked(uint32_t state) const { return locked.Find(state) >= 0; }
};

class CDxTextureStageManager {
public:
    uint32_t stageCount = 0;
    std::unique_ptr<CGePairArray[]> defaults;  // one table per stage
    std::unique_ptr<CGePairArray[]> deltas;    // one list per stage

    explicit CDxTextureStageManager(uint32_t stages = 0);
    // 1 when the device was called, else 0 (also for a stage at or past the stage count).
    // A failed device call is logged "ERROR: TSM (%d %d)" and still counts.
    int32_t SetState(uint32_t stage, uint32_t state, uint32_t value);
    // Like the render-state version, without locks. Returns the number of device calls.
    int32_t ApplyList(uint32_t stage, const CGePairArray& list, bool reset);
    // Colour and alpha from the vertex diffuse colour on this stage.
    void SelectDiffuse(uint32_t stage);
};

class CDxSamplerStateManager {
public:
    CGePairArray defaults{kDxPairGrow};
    CGePairArray deltas{kDxPairGrow};

    virtual ~CDxSamplerStateManager() = default;
    // Hands one (state, value) pair to this manager's sampler on the device.
    virtual void ApplyPair(uint32_t state, uint32_t value) = 0;

    // 1 when the device was called, else 0.
    int32_t SetState(uint32_t state, uint32_t value);
    // Like the render-state version, without locks; nothing is counted.
    void ApplyList(const CGePairArray& list, bool reset);
};

// The sampler manager of one device sampler.
class CDxDeviceSamplerManager : public CDxSamplerStateManager {
public:
    uint32_t sampler = 0;
    void ApplyPair(uint32_t state, uint32_t value) override;
};
