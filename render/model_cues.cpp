// Per-frame control upkeep with the timed cues that play sounds and dust puffs, the
// creature kinds' sound-cue table, and the suspend and resume of animations around a
// device reset.
#include <cstring>

#include "creatures/monster_data.h"
#include "objects/dust_emitter.h"
#include "objects/gobj.h"
#include "render/model_local.h"
#include "shell/random.h"
#include "shell/sound_table.h"

// Advances an instance's animation controls to the model clock and, slot by slot, either retires a
// completed control or fires the cues whose time has come, as a sound, a dust puff or both. Cues
// reach a slot through AddZEMModelAnimCue, directly or from an entry of the per-kind table below,
// whose frame numbers AddModelSoundCues turns into milliseconds. A second pair of functions
// records the base animations of creatures and props, frees their controls and later starts those
// animations again. The suspend must come first, as it fills the list that the resume walks.
ModelSoundCue gModelSoundCues[kSoundCueKinds][kSoundCueEntries];

namespace {

constexpr int kRecentSoundsUsed = 9;         // entries searched; the tenth is scratch
constexpr double kRecentSoundSeconds = 0.2;  // a cue sound is not repeated within this time
constexpr int kEmitCreature = 1;             // sound emitter kinds
constexpr int kEmitWorldObject = 10;
constexpr float kObjectSoundRange = 24576.0f;

bool SoundVaries(int sound) { return (sound >= 370 && sound <= 391) || (sound >= 608 && sound <= 613); }

bool RecentlyPlayed(const ZEMModel* inst, int sound) {
    for (int i = 0; i < inst->recentSoundCount; ++i)
        if (inst->recentSounds[i].sound == sound) return true;
    return false;
}

// Marks the cue fired on every path, even when nothing is played, so CuePass does not try it again
// until the animation loops. For a creature, a sound still in the recent list uses up the whole
// cue, its dust puff included.
void FireCue(ZEMModel* inst, ZEMCue* cue) {
    int32_t owner = inst->ownerTag;
    int row = owner & 0xFFFF;
    if (owner & OBJTAG_MONSTER) {
        if ((cue->flags & CUEF_SOUND) && RecentlyPlayed(inst, cue->sound)) {
            cue->flags |= CUEF_FIRED;
            return;
        }
        if (cue->flags & CUEF_SOUND) {
            // With nine entries held, the write lands in the tenth and the count stays at nine, so
            // that sound is not found by later searches.
            inst->recentSounds[inst->recentSoundCount] = {cue->sound, gModelClock + kRecentSoundSeconds};
            if (inst->recentSoundCount < kRecentSoundsUsed) ++inst->recentSoundCount;
            int sound = cue->sound;
            // Half the time a varying sound plays two numbers higher, for example 372 in place of
            // 370. The recent list keeps the cue's own number, so the repeat check works whichever
            // one was heard.
            if (SoundVaries(sound) && Rand_Below(2) == 1) sound += 2;
            const float zero[3] = {0, 0, 0};
            SFX_PlayIndex(sound, kEmitCreature, row, zero);
        }
        if ((cue->flags & CUEF_EXTRA) && Monster_RowInTable(row) && (cue->extra == 1 || cue->extra == 2))
            StartDustEmitter(Monster[row].position, cue->extra, cue->extra == 1 ? 1.0f : 2.0f);
    } else if ((owner & (OBJTAG_ITEM | OBJTAG_PROP)) && (cue->flags & CUEF_SOUND)) {
        if (row < MAX_WORLDOBJECTS && gTerrObj[row]) {
            const float offset[3] = {0, gTerrObj[row]->halfHeight, kObjectSoundRange};
            SFX_PlayIndex(cue->sound, kEmitWorldObject, row, offset);
        }
    }
    cue->flags |= CUEF_FIRED;
}

void CuePass(ZEMModel* inst, int c) {
    float raw = plat::GetControlRawLocalClock(inst->control[c]);
    // A clock that went backwards means the animation wrapped, which arms the fired cues again.
    // Going from 0.9 to 0.1 seconds clears a cue at 500 ms, which then waits until the clock
    // reaches 0.5.
    bool looped = raw < inst->lastRawClock[c];
    inst->lastRawClock[c] = raw;
    float now = raw * 1000.0f;
    int kept = 0;
    for (int i = 0; i < inst->recentSoundCount; ++i)
        if (inst->recentSounds[i].expiry > gModelClock) inst->recentSounds[kept++] = inst->recentSounds[i];
    inst->recentSoundCount = static_cast<int16_t>(kept);
    for (ZEMCue& cue : inst->cues[c]) {
        if (!cue.flags) continue;
        if (looped) cue.flags &= static_cast<int16_t>(~CUEF_FIRED);
        if (now >= cue.time && !(cue.flags & CUEF_FIRED)) FireCue(inst, &cue);
    }
}

// Objects whose animations were suspended.
constexpr int kSuspendedMax = MAX_MONSTER + MAX_WORLDOBJECTS;
// Sized for the limits of both loops in SuspendZEMModelAnimations together. The pointers are plain
// ones, so the objects must outlive the time between suspend and resume.
GOBJ* s_suspended[kSuspendedMax];
int s_suspendedCount = 0;

void Suspend(GOBJ* obj, bool worldObject) {
    ZEMModel* m = obj->model;
    int16_t slot = m->baseSlot >= 0 ? m->anim[m->baseSlot] : -1;
    if (worldObject && slot == 103) slot = 100;
    if (worldObject && slot == 101) slot = 102;
    obj->savedAnim = slot;
    FreeZEMModelControls(m);
    if (s_suspendedCount < kSuspendedMax) s_suspended[s_suspendedCount++] = obj;
}

}  // namespace

void UpdateZEMModelControls(ZEMModel* inst) {
    if (!inst || inst->partCount < 1) return;
    plat::SetModelClock(inst->parts[0].instance, gModelClock);
    for (int c = 0; c < kZEMControls; ++c) {
        if (inst->anim[c] == -1) continue;
        if (plat::ControlIsComplete(inst->control[c])) {
            if (inst->followUp[c]) inst->lastFollowUp = inst->followUp[c];
            // When both values are set, the tag replaces the follow-up written just above.
            if (inst->tag[c]) inst->lastFollowUp = inst->tag[c];  // the completion notice
            ZEMModel_FreeControlSlot(inst, c);
        } else if (inst->cues[c][0].flags) {
            CuePass(inst, c);
        }
    }
    plat::FreeCompletedModelControls(inst->parts[0].instance);
}

void AddZEMModelAnimCue(ZEMModel* inst, int c, float timeMs, int sound, int extra, float value) {
    if (!inst || c < 0 || c >= kZEMControls) return;
    // Takes the first free entry. With all of them in use the cue is dropped, and a call with
    // neither sound nor extra leaves the entry's flags at zero, so it still counts as free.
    for (ZEMCue& cue : inst->cues[c]) {
        if (cue.flags) continue;
        if (sound) cue.flags |= CUEF_SOUND, cue.sound = static_cast<int16_t>(sound);
        if (extra) cue.flags |= CUEF_EXTRA, cue.extra = static_cast<int16_t>(extra);
        cue.time = timeMs;
        cue.value = value;
        return;
    }
}

void ClearAllModelSoundCues() { std::memset(gModelSoundCues, 0, sizeof gModelSoundCues); }

void ClearModelSoundCues(int kind) {
    if (kind < 0 || kind >= kSoundCueKinds) return;
    std::memset(gModelSoundCues[kind], 0, sizeof gModelSoundCues[kind]);
}

void SetModelSoundCueAnim(int kind, int entry, int cycle, int sound0, int extra0, int frame0) {
    if (kind < 0 || kind >= kSoundCueKinds || entry < 0 || entry >= kSoundCueEntries) return;
    ModelSoundCue& e = gModelSoundCues[kind][entry];
    e = ModelSoundCue{};
    e.cycle = cycle;
    e.sound[0] = static_cast<int16_t>(sound0);
    e.extra[0] = static_cast<int16_t>(extra0);
    e.frame[0] = static_cast<int16_t>(frame0);
}

void AddModelSoundCues(ZEMModel* inst, int c, const ModelSoundCue* entry) {
    if (!entry || entry->cycle == 0) return;
    // Frames run at 30 a second: a cycle of 45 becomes 1500 ms, and a cue on frame 15 is due at
    // 500 ms.
    const float cycleMs = static_cast<float>(entry->cycle) * 1000.0f / 30.0f;
    for (int k = 0; k < kZEMCues; ++k)
        if (entry->sound[k] || entry->extra[k])
            AddZEMModelAnimCue(inst, c, static_cast<float>(entry->frame[k]) * 1000.0f / 30.0f, entry->sound[k],
                               entry->extra[k], cycleMs);
}

void SuspendZEMModelAnimations() {
    s_suspendedCount = 0;
    for (int row = 0; row < gMonsterCount && row < MAX_MONSTER; ++row)
        if (Monster[row].inUse && Monster[row].obj && Monster[row].obj->model) Suspend(Monster[row].obj, false);
    for (int i = 0; i < gTerrObjCount && i < MAX_WORLDOBJECTS; ++i)
        if (gTerrObj[i] && (gTerrObj[i]->tag & OBJTAG_PROP) && gTerrObj[i]->model) Suspend(gTerrObj[i], true);
}

void ResumeZEMModelAnimations() {
    for (int i = 0; i < s_suspendedCount; ++i) {
        GOBJ* obj = s_suspended[i];
        // A saved number of -1 means there was no base animation, so nothing is started.
        if (obj->savedAnim >= 0 && obj->model) SetZEMModelBaseAnimation(obj->model, obj->savedAnim, 0, 0.0f, 1.0f);
    }
    s_suspendedCount = 0;
}
