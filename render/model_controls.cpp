// Animation controls of an instance in three layers: the base animation with one queued
// behind it, and two part layers over it. A new start on a layer eases the previous
// control out; at most two fading controls of a kind are kept.
#include <algorithm>
#include <cstring>

#include "render/model_collision.h"
#include "render/model_local.h"
#include "shell/debug_log.h"

namespace {

// Starts, blends and frees the animation controls of a model instance, then samples them into
// poses. A start checks the animation, syncs the clock, trims old fading controls, finds a free
// table entry, eases out the control it replaces, and records the new one there. The per-entry
// arrays share one index, and four slot fields name the entries that are current; an entry in use
// that none of them names is fading. Posing runs sample before deform, because deforming reads the
// world pose that sampling builds, and both drop the collision vertices cached for the instance.
constexpr int kFadingKept = 2;  // fading controls kept per kind when trimming

// The controls are played on this part's instance, so the start functions refuse to run when it is
// null.
plat::ModelInstance* FirstPart(ZEMModel* inst) {
    return inst->partCount > 0 && inst->parts ? inst->parts[0].instance : nullptr;
}

// Brings the controls' clocks to the model clock before they are read or changed.
void SyncClock(ZEMModel* inst) {
    if (plat::ModelInstance* mi = FirstPart(inst)) plat::SetModelClock(mi, gModelClock);
}

// An anim value of -1 marks a free entry. The range test lets callers pass a slot field that is
// -1.
bool InUse(const ZEMModel* inst, int c) { return c >= 0 && c < kZEMControls && inst->anim[c] != -1; }

int FreeSlot(const ZEMModel* inst) {
    for (int c = 0; c < kZEMControls; ++c)
        if (inst->anim[c] == -1) return c;
    return -1;
}

// Slot fields that are -1 match nothing here, since callers pass real table indices.
bool IsCurrent(const ZEMModel* inst, int c) {
    return c == inst->baseSlot || c == inst->queuedSlot || c == inst->layer1Slot || c == inst->layer2Slot;
}

// Frees the oldest fading controls of a kind beyond the two newest. Start clocks 3, 1 and 7 free
// the one from 1; on equal clocks the lower index goes first. Current controls are not counted, so
// they cannot be trimmed.
void Trim(ZEMModel* inst, int kind) {
    int fading[kZEMControls];
    int n = 0;
    for (int c = 0; c < kZEMControls; ++c)
        if (InUse(inst, c) && inst->kind[c] == kind && !IsCurrent(inst, c)) fading[n++] = c;
    if (n <= kFadingKept) return;
    std::stable_sort(fading, fading + n, [&](int a, int b) { return inst->startClock[a] < inst->startClock[b]; });
    for (int i = 0; i < n - kFadingKept; ++i) ZEMModel_FreeControlSlot(inst, fading[i]);
}

// Eases a control out from its current multiplier over `seconds` and completes it then.
void EaseOut(plat::ModelControl* ctrl, float seconds) {
    // Read before the ease flags change, so the fade begins at the strength the control has now:
    // one that is halfway in fades from 0.5, not from 1, and does not jump.
    float m = std::min(plat::GetControlEaseCurveMultiplier(ctrl), 1.0f);
    plat::SetControlEaseIn(ctrl, false);
    plat::SetControlEaseOut(ctrl, true);
    plat::SetControlEaseOutCurve(ctrl, gModelClock, gModelClock + seconds, m, 0.01f, 0.0f, 0.0f);
    plat::CompleteControlAt(ctrl, gModelClock + seconds);
}

// Takes the entry by setting its anim value. Callers do this after the control exists, so a failed
// start leaves the entry free. Clearing the follow-up, tag and cues keeps the previous user's
// state from leaking into the new animation.
void Claim(ZEMModel* inst, int c, int slot, int16_t kind, plat::ModelControl* ctrl) {
    inst->control[c] = ctrl;
    inst->anim[c] = static_cast<int16_t>(slot);
    inst->kind[c] = kind;
    inst->startClock[c] = gModelClock;
    inst->followUp[c] = 0;
    inst->tag[c] = 0;
    inst->lastRawClock[c] = 0;
    for (ZEMCue& cue : inst->cues[c]) cue.flags = 0;
}

// Common start of a part-layer animation.
int StartPartLayer(ZEMModel* inst, int slot, int loopCount, float ease, float speed, int16_t kind) {
    if (!CheckZEMModelAnimation(inst, slot) || !FirstPart(inst)) return -1;
    SyncClock(inst);
    const int16_t otherKind = kind == ZEMCTRL_LAYER1 ? ZEMCTRL_LAYER2 : ZEMCTRL_LAYER1;
    int16_t& layerSlot = kind == ZEMCTRL_LAYER1 ? inst->layer1Slot : inst->layer2Slot;
    Trim(inst, kind);
    // Copied now because layerSlot is overwritten at the end; from then on this control counts as
    // fading and can be trimmed.
    int prev = InUse(inst, layerSlot) ? layerSlot : -1;
    int c = FreeSlot(inst);
    if (c < 0) {
        // A full table takes room from the fading controls of the other kinds, in an order that
        // depends on the layer. If that frees nothing the start fails before the running animation
        // has been touched.
        if (kind == ZEMCTRL_LAYER1) {
            Trim(inst, otherKind);
            Trim(inst, ZEMCTRL_BASE);
        } else {
            Trim(inst, ZEMCTRL_BASE);
            Trim(inst, otherKind);
        }
        c = FreeSlot(inst);
        if (c < 0) return -1;
    }
    if (prev >= 0) {
        if (kind == ZEMCTRL_LAYER1)
            EndZEMModelPartAnimation(inst, prev, ease > 0 ? ease : 0);
        else
            EndZEMModelPartAnimation2(inst, prev, ease > 0 ? ease : 0);
        inst->followUp[prev] = 0;
    }
    ModelInfo* info = GranModelIndex(inst);
    plat::ModelControl* ctrl = plat::PlayControlledAnimation(gModelClock, info->anim[slot], FirstPart(inst));
    if (!ctrl) {
        ZEMModel_Show("SetZEMModelPartAnimation: AddAnimation Failure %d", slot);
        return -1;
    }
    plat::SetControlSpeed(ctrl, speed * inst->speed);
    plat::SetControlLoopCount(ctrl, std::max(loopCount, 0));
    // Layer 1 outweighs layer 2, and both outweigh the base, which plays at weight 1.
    plat::SetControlWeight(ctrl, kind == ZEMCTRL_LAYER1 ? 100.0f : 50.0f);
    if (ease > 0) {
        plat::SetControlEaseIn(ctrl, true);
        plat::SetControlEaseOut(ctrl, false);
        plat::SetControlEaseInCurve(ctrl, gModelClock, gModelClock + ease, 0.0f, 0.0f, 0.01f, 1.0f);
    }
    // A layer 1 animation with an end fades itself out. Started at clock 10 with 2 seconds left,
    // it fades from 11.5 to 12 and completes there. The time left is read after speed and loop
    // count are set, as it depends on both.
    if (loopCount != 0 && kind == ZEMCTRL_LAYER1) {
        float end = plat::GetControlDurationLeft(ctrl) + gModelClock;
        plat::SetControlEaseOut(ctrl, true);
        plat::SetControlEaseOutCurve(ctrl, end - 0.5f, end, 1.0f, 0.01f, 0.0f, 0.0f);
        plat::CompleteControlAt(ctrl, end);
    }
    Claim(inst, c, slot, kind, ctrl);
    layerSlot = static_cast<int16_t>(c);
    return c;
}

}  // namespace

// Releases the control and makes its entry free again; a call on a free entry does nothing.
// Freeing the base promotes the queued control to base, or leaves no base when nothing is queued.
// Any other current slot is simply cleared, and a fading control touches none of them.
void ZEMModel_FreeControlSlot(ZEMModel* inst, int c) {
    if (!InUse(inst, c)) return;
    plat::FreeControl(inst->control[c]);
    inst->control[c] = nullptr;
    if (c == inst->baseSlot) {
        inst->baseSlot = inst->queuedSlot;
        inst->queuedSlot = -1;
    } else if (c == inst->queuedSlot) {
        inst->queuedSlot = -1;
    } else if (c == inst->layer1Slot) {
        inst->layer1Slot = -1;
    } else if (c == inst->layer2Slot) {
        inst->layer2Slot = -1;
    }
    inst->anim[c] = -1;
    inst->kind[c] = -1;
    inst->startClock[c] = 0;
    inst->followUp[c] = 0;
    inst->lastRawClock[c] = 0;
    for (ZEMCue& cue : inst->cues[c]) cue.flags = 0;
}

// Gives 1 when the model index is in range and the slot is both flagged as loaded and has an
// animation. Other cases are logged, except a null instance, which returns 0 quietly.
int CheckZEMModelAnimation(const ZEMModel* inst, int slot) {
    if (!inst) return 0;
    const ModelInfo* info =
        inst->modelIndex >= 1 && inst->modelIndex <= kModelInfoLast ? &ModelInfoTable[inst->modelIndex] : nullptr;
    if (info && slot >= 0 && slot < kModelAnimSlots && (info->animFlags[slot] & ANIMF_LOADED) && info->anim[slot])
        return 1;
    DebugLog("SETZEMANIM ERROR: ANIMNUM# %d NOT LOADED FOR MODELIDX:%d", slot, inst->modelIndex);
    return 0;
}

int SetZEMModelBaseAnimation(ZEMModel* inst, int slot, int loopCount, float ease, float speed) {
    if (!CheckZEMModelAnimation(inst, slot) || !FirstPart(inst)) return -1;
    SyncClock(inst);
    Trim(inst, ZEMCTRL_BASE);
    int prev = InUse(inst, inst->baseSlot) ? inst->baseSlot : -1;
    int c = FreeSlot(inst);
    if (c < 0) {
        Trim(inst, ZEMCTRL_LAYER2);
        Trim(inst, ZEMCTRL_LAYER1);
        c = FreeSlot(inst);
        if (c < 0) return -1;
    }
    // The queued animation was timed to follow the old base, so it is dropped when the base is
    // replaced.
    if (inst->queuedSlot >= 0) ZEMModel_FreeControlSlot(inst, inst->queuedSlot);
    if (prev >= 0) {
        EaseOut(inst->control[prev], ease > 0 ? ease : 0);
        inst->followUp[prev] = 0;
    }
    ModelInfo* info = GranModelIndex(inst);
    plat::ModelControl* ctrl = plat::PlayControlledAnimation(gModelClock, info->anim[slot], FirstPart(inst));
    if (!ctrl) {
        ZEMModel_Show("SetZEMModelBaseAnimation: AddAnimation Failure %d", slot);
        return -1;
    }
    plat::SetControlSpeed(ctrl, speed * inst->speed);
    plat::SetControlLoopCount(ctrl, loopCount);
    plat::SetControlWeight(ctrl, 1.0f);
    if (ease > 0)
        plat::EaseControlIn(ctrl, ease, false);
    else
        plat::EaseControlIn(ctrl, 0, true);
    // With an end, the fade covers the last ease seconds: clock 10, 3 seconds left and ease 0.5
    // fade from 12.5 to 13. With loopCount 0 no end is set, and the base runs until something
    // replaces or frees it.
    if (loopCount != 0) {
        float end = plat::GetControlDurationLeft(ctrl) + gModelClock;
        plat::SetControlEaseOut(ctrl, true);
        plat::SetControlEaseOutCurve(ctrl, end - ease, end, 1.0f, 1.0f, 0.0f, 0.0f);
        plat::CompleteControlAt(ctrl, end);
    }
    Claim(inst, c, slot, ZEMCTRL_BASE, ctrl);
    inst->baseSlot = static_cast<int16_t>(c);
    inst->queuedSlot = -1;
    return c;
}

// Schedules an animation to take over as the current base runs out, so it needs a base in use and
// returns -1 without one. The base control itself is not changed, and an animation already queued
// is replaced.
int AppendZEMModelBaseAnimation(ZEMModel* inst, int slot, int loopCount, float ease, float speed) {
    if (!CheckZEMModelAnimation(inst, slot) || !FirstPart(inst)) return -1;
    if (!InUse(inst, inst->baseSlot)) return -1;
    SyncClock(inst);
    int c = FreeSlot(inst);
    if (c < 0) {
        Trim(inst, ZEMCTRL_LAYER2);
        Trim(inst, ZEMCTRL_LAYER1);
        Trim(inst, ZEMCTRL_BASE);
        c = FreeSlot(inst);
        if (c < 0) return -1;
    }
    if (inst->queuedSlot >= 0) ZEMModel_FreeControlSlot(inst, inst->queuedSlot);
    float left = plat::GetControlDurationLeft(inst->control[inst->baseSlot]);
    // Keeps the start from falling before the current clock: with 0.2 seconds left an ease of 0.5
    // shrinks to 0.2 and the animation starts at once.
    if (ease > left) ease = left;
    ModelInfo* info = GranModelIndex(inst);
    plat::ModelControl* ctrl =
        plat::PlayControlledAnimation(gModelClock + left - ease, info->anim[slot], FirstPart(inst));
    if (!ctrl) {
        ZEMModel_Show("AppendZEMModelBaseAnimation: AddAnimation Failure %d", slot);
        return -1;
    }
    float v = gModelClock + left;
    plat::SetControlSpeed(ctrl, speed * inst->speed);
    plat::SetControlLoopCount(ctrl, std::max(loopCount, 0));
    plat::SetControlWeight(ctrl, 1.0f);
    plat::SetControlEaseIn(ctrl, true);
    // Rises over the last ease seconds of the base, mirroring the fade a finite base gets when
    // both use the same ease. At clock 10 with 3 seconds left and ease 0.5 it starts at 12.5 and
    // is full at 13.
    plat::SetControlEaseInCurve(ctrl, v - ease, v, 0.0f, 0.0f, 1.0f, 1.0f);
    Claim(inst, c, slot, ZEMCTRL_BASE, ctrl);
    inst->queuedSlot = static_cast<int16_t>(c);
    return c;
}

int SetZEMModelPartAnimation(ZEMModel* inst, int slot, int loopCount, float ease, float speed) {
    return StartPartLayer(inst, slot, loopCount, ease, speed, ZEMCTRL_LAYER1);
}

int SetZEMModelPartAnimation2(ZEMModel* inst, int slot, int loopCount, float ease, float speed) {
    return StartPartLayer(inst, slot, loopCount, ease, speed, ZEMCTRL_LAYER2);
}

void EndZEMModelPartAnimation(ZEMModel* inst, int c, float seconds) {
    // The kind check makes the call do nothing when the entry is free or now belongs to another
    // layer.
    if (!inst || !InUse(inst, c) || inst->kind[c] != ZEMCTRL_LAYER1) return;
    SyncClock(inst);
    float left = plat::GetControlDurationLeft(inst->control[c]);
    if (!(left > 0)) return;
    // The fade cannot outlast the animation: 0.2 seconds left and 0.5 asked for give 0.2.
    EaseOut(inst->control[c], std::min(left, seconds));
}

void EndZEMModelPartAnimation2(ZEMModel* inst, int c, float seconds) {
    if (!inst || !InUse(inst, c) || inst->kind[c] != ZEMCTRL_LAYER2) return;
    SyncClock(inst);
    EaseOut(inst->control[c], seconds);
}

void FreeZEMModelControls(ZEMModel* inst) {
    if (!inst) return;
    // Freeing the base may move the queued control into its place, but that control keeps its
    // index, so the loop still frees it.
    for (int c = 0; c < kZEMControls; ++c) ZEMModel_FreeControlSlot(inst, c);
    inst->baseSlot = inst->queuedSlot = inst->layer1Slot = inst->layer2Slot = -1;
}

bool ZEMModel_SamplePart(ZEMModel* inst, int p, bool force) {
    ZEMModelPart& part = inst->parts[p];
    // Skips a part already sampled at this clock unless forced, as needed when controls changed
    // without the clock moving.
    if (!force && part.lastClock == gModelClock) return false;
    plat::SetModelClock(part.instance, gModelClock);
    part.lastClock = gModelClock;
    const plat::ModelSkeleton* skel = plat::GetSourceSkeleton(part.instance);
    if (!skel) return false;
    const int bones = static_cast<int>(skel->bones.size());
    // One local pose buffer is shared, so it must be turned into this part's world pose before
    // another part is sampled.
    plat::LocalPose* local = ZEMGranny_SharedLocalPose(bones);
    plat::SampleModelAnimations(part.instance, 0, bones, local);
    plat::BuildWorldPose(skel, 0, bones, local, nullptr, part.worldPose);
    // Collision vertices cached for this instance were built from the old world pose.
    ModelColl_ForgetInstance(inst);
    return true;
}

// Needs the part's world pose to be current. Meshes without a deformer or an output buffer are
// skipped.
void ZEMModel_DeformPart(ZEMModel* inst, const ModelInfo* info, int p) {
    ZEMModelPart& part = inst->parts[p];
    const float* composites = plat::GetWorldPoseComposite4x4Array(part.worldPose);
    const ZEMPartRec& rec = info->parts[p];
    for (int m = 0; m < rec.meshCount; ++m) {
        const ZEMMeshRec& mesh = rec.meshes[m];
        if (!mesh.deformer || !part.deformed || !part.deformed[m]) continue;
        plat::DeformVertices(mesh.deformer, plat::GetMeshBindingToBoneIndices(mesh.binding), composites,
                             plat::GetMeshVertexCount(mesh.mesh), mesh.mesh->vertices.data(), part.deformed[m]);
    }
    ModelColl_ForgetInstance(inst);
}

void PoseZEMModel(ZEMModel* inst, bool deform) {
    if (!inst) return;
    ModelInfo* info = GranModelIndex(inst);
    if (!info) return;
    // Stops at the smaller part count, so neither the instance's nor the model's part array is
    // overrun.
    for (int p = 0; p < inst->partCount && p < info->partCount; ++p) {
        ZEMModel_SamplePart(inst, p, true);
        if (deform) ZEMModel_DeformPart(inst, info, p);
    }
}
