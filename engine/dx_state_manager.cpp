/*
 * Filters state changes so that the device is told only about real differences. Each manager holds
 * a list of defaults and a list of deltas, the states whose recorded value was set away from the
 * default; a state without a delta is taken to be at its default on the device. Single sets and
 * whole lists both run through the same step, which updates the deltas and decides whether a
 * device call is needed. This works only if the defaults match the device at the start and other
 * code does not change these states directly.
 */
#include "engine/dx_state_manager.h"

#include "engine/ge_engine_context.h"
#include "engine/ge_log.h"
#include "platform/gfx/gfx.h"

namespace {

// Looked up on every call, since the context or its device may be absent; the managers then return
// before touching their lists, which keeps the deltas in step with what was sent.
plat::GfxDevice* CurrentDevice() { return g_GeEngineContext ? g_GeEngineContext->device : nullptr; }

// The default of `state`; false for a state the table has no entry for (such a state is
// left alone: there is nothing to compare it with).
bool DefaultOf(const CGePairArray& defaults, uint32_t state, uint32_t* value) {
    // The state number is used directly as the index, which relies on DxDefaults_Set keeping entry
    // n for state n.
    if (state >= defaults.count) return false;
    *value = defaults[state].value;
    return true;
}

// Brings the delta list up to (state, value); true when the device must be told. Forced, a
// value equal to the default is kept in the list like any other.
bool DeltaStep(CGePairArray* deltas, uint32_t defaultValue, uint32_t state, uint32_t value, bool force) {
    // Example with default 1: setting 3 appends a delta and reports true, setting 3 again reports
    // false, and setting 1 removes the delta and reports true, because the device still holds 3.
    const int32_t i = deltas->Find(state);
    if (!force && value == defaultValue) {
        // No delta means that the device already has the default.
        if (i < 0) return false;
        deltas->RemoveAt(static_cast<uint32_t>(i));
        return true;
    }
    if (i < 0) {
        const GePair pair{value, state};
        deltas->Append(1, &pair);
        return true;
    }
    // Applies to forced calls too: force does not resend a value that the list already records.
    if ((*deltas)[static_cast<uint32_t>(i)].value == value) return false;
    (*deltas)[static_cast<uint32_t>(i)].value = value;
    return true;
}

// Puts back to its default every delta for which keep(state) is false. Returns how many.
template <typename Keep, typename Call>
int32_t RestoreDeltas(CGePairArray* deltas, const CGePairArray& defaults, Keep keep, Call call) {
    // The index advances only past kept pairs, because a removal shortens the list and puts an
    // unvisited pair at the same place.
    int32_t calls = 0;
    uint32_t i = 0;
    while (i < deltas->count) {
        const uint32_t state = (*deltas)[i].key;
        uint32_t defaultValue = 0;
        if (keep(state) || !DefaultOf(defaults, state, &defaultValue)) {
            ++i;
            continue;
        }
        call(state, defaultValue);
        deltas->RemoveAt(i);  // the next pair moved into place i
        ++calls;
    }
    return calls;
}

// A failed call is only logged; nothing is returned, so the callers count it like any other.
void SetTextureStageLogged(plat::GfxDevice* device, uint32_t stage, uint32_t state, uint32_t value) {
    const plat::Result result =
        device->SetTextureStageState(static_cast<int>(stage), static_cast<plat::TextureStageState>(state), value);
    if (plat::Gfx_Failed(result))
        g_GeLog.Printf("ERROR: TSM (%d %d)", static_cast<int>(state), static_cast<int>(value));
}

}  // namespace

// Fills every gap up to `state` with value 0 so that index and state number stay equal. Setting
// state 7 in an empty list creates entries 0 to 7, and states 0 to 6 then count as having the
// default 0.
void DxDefaults_Set(CGePairArray* defaults, uint32_t state, uint32_t value) {
    while (defaults->count <= state) {
        const GePair pair{0, defaults->count};
        defaults->Append(1, &pair);
    }
    (*defaults)[state] = GePair{value, state};
}

// ---------------------------------------------------------------- render states

int32_t CDxRenderStateManager::SetState(uint32_t state, uint32_t value, bool force) {
    plat::GfxDevice* device = CurrentDevice();
    if (!device) return 0;
    // Force passes a lock, but a state without a default is still refused below.
    if (!force && IsLocked(state)) return 0;
    uint32_t defaultValue = 0;
    if (!DefaultOf(defaults, state, &defaultValue)) return 0;
    // Must come after all the refusals, since it records the value as sent; a later return would
    // leave a delta the device never received.
    if (!DeltaStep(&deltas, defaultValue, state, value, force)) return 0;
    device->SetRenderState(static_cast<plat::RenderState>(state), value);
    return 1;
}

// With `reset`, the list describes the complete wanted state: deltas it does not mention go back
// to their defaults first. Without it, the list is laid over what is already set. The result
// counts the device calls of both steps.
int32_t CDxRenderStateManager::ApplyList(const CGePairArray& list, bool reset) {
    plat::GfxDevice* device = CurrentDevice();
    if (!device) return 0;
    auto call = [device](uint32_t state, uint32_t value) {
        device->SetRenderState(static_cast<plat::RenderState>(state), value);
    };
    int32_t calls = 0;
    // Listed states are kept here so that they change at most once: a delta of 3 that the list
    // also sets to 3 costs no call, where restoring it first would cost two. Locked states keep
    // their value in both steps.
    if (reset)
        calls += RestoreDeltas(
            &deltas, defaults, [&](uint32_t state) { return IsLocked(state) || list.Find(state) >= 0; }, call);
    for (uint32_t i = 0; i < list.count; ++i) {
        const uint32_t state = list[i].key;
        uint32_t defaultValue = 0;
        if (IsLocked(state) || !DefaultOf(defaults, state, &defaultValue)) continue;
        if (!DeltaStep(&deltas, defaultValue, state, list[i].value, false)) continue;
        call(state, list[i].value);
        ++calls;
    }
    return calls;
}

// A state is entered once however often it is locked, so locks do not nest and one UnlockState
// releases it. The pair's value is unused.
void CDxRenderStateManager::LockState(uint32_t state) {
    if (IsLocked(state)) return;
    const GePair pair{0, state};
    locked.Append(1, &pair);
}

void CDxRenderStateManager::UnlockState(uint32_t state) {
    const int32_t i = locked.Find(state);
    if (i >= 0) locked.RemoveAt(static_cast<uint32_t>(i));
}

// ---------------------------------------------------------------- texture stages

CDxTextureStageManager::CDxTextureStageManager(uint32_t stages)
    : stageCount(stages), defaults(new CGePairArray[stages]), deltas(new CGePairArray[stages]) {
    // Each stage has its own pair of lists, so the same state can differ between stages.
    for (uint32_t t = 0; t < stages; ++t) {
        defaults[t].grow = kDxPairGrow;
        deltas[t].grow = kDxPairGrow;
    }
}

int32_t CDxTextureStageManager::SetState(uint32_t stage, uint32_t state, uint32_t value) {
    plat::GfxDevice* device = CurrentDevice();
    if (stage >= stageCount || !device) return 0;
    uint32_t defaultValue = 0;
    if (!DefaultOf(defaults[stage], state, &defaultValue)) return 0;
    if (!DeltaStep(&deltas[stage], defaultValue, state, value, false)) return 0;
    SetTextureStageLogged(device, stage, state, value);
    return 1;
}

// Works like the render-state version, but on the lists of one stage and without locks. An
// out-of-range stage changes nothing and returns 0.
int32_t CDxTextureStageManager::ApplyList(uint32_t stage, const CGePairArray& list, bool reset) {
    plat::GfxDevice* device = CurrentDevice();
    if (stage >= stageCount || !device) return 0;
    auto call = [device, stage](uint32_t state, uint32_t value) { SetTextureStageLogged(device, stage, state, value); };
    int32_t calls = 0;
    if (reset)
        calls += RestoreDeltas(
            &deltas[stage], defaults[stage], [&](uint32_t state) { return list.Find(state) >= 0; }, call);
    for (uint32_t i = 0; i < list.count; ++i) {
        const uint32_t state = list[i].key;
        uint32_t defaultValue = 0;
        if (!DefaultOf(defaults[stage], state, &defaultValue)) continue;
        if (!DeltaStep(&deltas[stage], defaultValue, state, list[i].value, false)) continue;
        call(state, list[i].value);
        ++calls;
    }
    return calls;
}

// Makes the stage take its colour from the vertex diffuse. It reads the deltas first and makes its
// changes through SetState, so they are recorded and a later reset can undo them.
void CDxTextureStageManager::SelectDiffuse(uint32_t stage) {
    if (stage >= stageCount || !CurrentDevice()) return;
    const CGePairArray& delta = deltas[stage];
    // Reports only states that have a delta; false means that the state is at its default,
    // whatever that is.
    auto holds = [&delta](uint32_t state, uint32_t* value) {
        const int32_t i = delta.Find(state);
        if (i < 0) return false;
        *value = delta[static_cast<uint32_t>(i)].value;
        return true;
    };
    uint32_t value = 0;
    if (!holds(plat::TSS_COLOROP, &value) || value != plat::TOP_SELECTARG2)
        SetState(stage, plat::TSS_COLOROP, plat::TOP_SELECTARG2);
    // Unlike the operation above, the argument is changed only when a delta holds another value;
    // without a delta it stays at its default.
    if (holds(plat::TSS_COLORARG2, &value) && value != plat::TA_DIFFUSE)
        SetState(stage, plat::TSS_COLORARG2, plat::TA_DIFFUSE);
    // Alpha: a stage already selecting its second argument keeps doing so; otherwise the
    // vertex alpha is modulated with the current one.
    if (!holds(plat::TSS_ALPHAOP, &value) || value != plat::TOP_SELECTARG2)
        SetState(stage, plat::TSS_ALPHAOP, plat::TOP_MODULATE);
    if (holds(plat::TSS_ALPHAARG2, &value) && value != plat::TA_DIFFUSE)
        SetState(stage, plat::TSS_ALPHAARG2, plat::TA_DIFFUSE);
}

// ---------------------------------------------------------------- samplers

int32_t CDxSamplerStateManager::SetState(uint32_t state, uint32_t value) {
    if (!CurrentDevice()) return 0;
    uint32_t defaultValue = 0;
    if (!DefaultOf(defaults, state, &defaultValue)) return 0;
    // The pair is passed on only when the delta list changed, so ApplyPair need not compare
    // anything.
    if (!DeltaStep(&deltas, defaultValue, state, value, false)) return 0;
    ApplyPair(state, value);
    return 1;
}

void CDxSamplerStateManager::ApplyList(const CGePairArray& list, bool reset) {
    if (!CurrentDevice()) return;
    auto call = [this](uint32_t state, uint32_t value) { ApplyPair(state, value); };
    // Same order as in the other managers: unlisted deltas are restored first, then the listed
    // values are sent where they differ.
    if (reset)
        RestoreDeltas(
            &deltas, defaults, [&](uint32_t state) { return list.Find(state) >= 0; }, call);
    for (uint32_t i = 0; i < list.count; ++i) {
        const uint32_t state = list[i].key;
        uint32_t defaultValue = 0;
        if (!DefaultOf(defaults, state, &defaultValue)) continue;
        if (DeltaStep(&deltas, defaultValue, state, list[i].value, false)) call(state, list[i].value);
    }
}

// Sends one pair to the sampler this object stands for. It does not update the deltas, so calling
// it directly would leave them out of step with the device.
void CDxDeviceSamplerManager::ApplyPair(uint32_t state, uint32_t value) {
    plat::GfxDevice* device = CurrentDevice();
    if (device) device->SetSamplerState(static_cast<int>(sampler), static_cast<plat::SamplerState>(state), value);
}
