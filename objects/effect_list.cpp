// The effect list: starting an effect by type, the 32 slots, freeing and start-up.
#include <cstring>

#include "creatures/monster_data.h"
#include "objects/creature_attach_points.h"
#include "objects/effect_factory.h"
#include "objects/effect_handlers.h"
#include "objects/effects.h"
#include "objects/gobj.h"
#include "objects/sound_emitters.h"
#include "objects/spoke_object_services.h"
#include "objects/storm_spells.h"
#include "render/model_manager.h"
#include "shell/debug_log.h"
#include "shell/frame_clock.h"
#include "shell/status_message.h"
#include "world/sky.h"
#include "world/stars.h"
#include "world/world_memory.h"

// Starts effects, keeps the live ones in a fixed array of slots and frees them. SPELLEFF_Start
// refuses retired or out-of-range types, passes storm and ribbon types to their own code, and
// gives the rest a slot and a record from EFFECT_CREATE. The type's group then decides where the
// effect starts and which end its attach code belongs to. Handlers can use Effect_RunDownLife to
// end a record in two steps, and EFFECT_FREE releases what a record owns but leaves clearing the
// slot to its caller.
EffectRecord* gEffectSlots[EFFECTS_MAX];
int32_t EffectTick100;
int32_t gEffectClockMs;
int32_t gEffectLightBudget = 4;
int32_t gEffectBspLights;

namespace {

// The ten numbers of a storm or ribbon type's parameter row (p4 is an integer).
struct StormRow {
    int type;
    float p1, p2, p3;
    int32_t p4;
    float p5, p6, p7, p8, p9, p10;
};

// A type listed here takes no slot and gets no EffectRecord from SPELLEFF_Start. Lookup is by
// exact type, so types with equal numbers, such as 22 and 33, still need a row each.
constexpr StormRow kStormRows[] = {
    {22, 0.035f, 96, 2048, 80, 1024, 20, -64, 16384, 1.5f, 1024},
    {33, 0.035f, 96, 2048, 80, 1024, 20, -64, 16384, 1.5f, 1024},
    {24, 0.05f, 96, 2048, 128, 1024, 2.1f, -128, 4096, 1.5f, 1024},
    {25, 0.025f, 128, 4096, 255, 640, 3.0f, 0, 3072, 0.5f, 1024},
    {35, 0.025f, 128, 4096, 255, 640, 3.0f, 0, 3072, 0.5f, 1024},
    {31, 0.025f, 128, 8192, 255, 640, 2.5f, 0, 8192, 0.5f, 1024},
    {41, 0.015f, 128, 6048, 255, 640, 2.5f, 0, 6144, 0.5f, 1024},
    {67, 0.05f, 96, 2048, 128, 1024, 1.2f, -128, 2048, 1.5f, 1024},
    {69, 0.025f, 128, 4096, 255, 640, 2.5f, 0, 8192, 0.5f, 1024},
    {90, 0.025f, 128, 12840, 255, 640, 1.3f, 0, 12288, 0.5f, 1024},
    {91, 0.025f, 128, 8192, 255, 640, 2.5f, 0, 6144, 0.5f, 1024},
    {94, 0.025f, 128, 4096, 255, 640, 3.0f, 0, 7168, 0.5f, 1024},
    {124, 0.025f, 128, 4096, 255, 640, 2.0f, 0, 5120, 0.5f, 1024},
    {134, 0.05f, 96, 2560, 128, 1280, 1.75f, -128, 5120, 1.25f, 1024},
    {135, 0.05f, 128, 3072, 255, 1024, 1.0f, -1024, 3072, 0.35f, 3072},
    {136, 0.025f, 128, 4096, 255, 640, 3.0f, 0, 8192, 0.5f, 1024},
};

const StormRow* FindStormRow(int type) {
    for (const StormRow& r : kStormRows)
        if (r.type == type) return &r;
    return nullptr;
}

// These numbers lie inside the valid range but are refused. The bounds are inclusive: 78 still
// starts, 79 to 87 do not.
bool IsRetired(int type) {
    return type == 19 || (type >= 56 && type <= 59) || type == 66 || (type >= 79 && type <= 87) || type == 119;
}

// What SPELLEFF_Start stores after creating the record.
enum class Group { AuraRing, Aimed, Beam, Bubbles, Other };

bool InRanges(int type, std::initializer_list<std::pair<int, int>> ranges) {
    for (const auto& [lo, hi] : ranges)
        if (type >= lo && type <= hi) return true;
    return false;
}

// Types in no list fall to Other, which keeps the given start point and drops the attach code. The
// lists are separate from the factory's handler rows, so a new type may need an entry in both.
Group GroupOf(int type) {
    if (InRanges(type, {{1, 18}, {30, 30}, {37, 40}, {44, 55}, {70, 78}})) return Group::AuraRing;
    if (InRanges(type, {{21, 21},
                        {23, 23},
                        {32, 32},
                        {36, 36},
                        {42, 42},
                        {99, 99},
                        {111, 111},
                        {115, 115},
                        {117, 117},
                        {126, 126}}))
        return Group::Aimed;
    if (InRanges(type, {{88, 89}, {92, 93}, {105, 105}, {137, 137}})) return Group::Beam;
    if (type == 43) return Group::Bubbles;
    return Group::Other;
}

// The creature row an owner tag names when that creature is in use, else -1.
int OwnerRowInUse(int32_t tag) {
    // The row is tested before it is used as an index, since a tag that names no creature gives a
    // negative one.
    const int row = ObjTag_ToRow(tag);
    return row >= 0 && Monster[row].inUse ? row : -1;
}

// The hand or weapon the aimed and beam types start from.
void MoveStartToLaunchPoint(float* start, int32_t ownerTag, int32_t attachCode) {
    // This test must come first: -1 has every bit set and would otherwise pass as an attach point.
    if (attachCode == -1) return;
    const int row = OwnerRowInUse(ownerTag);
    if (row < 0) return;
    // The flag bits pick the kind of launch point and the low 16 bits its number. If both flags
    // are set, the attach point wins.
    if (attachCode & EFX_ATTACH_POINT) {
        float angles[3];
        EFX_GetBonePosition(ownerTag, attachCode & 0xFFFF, start, angles);
    } else if (attachCode & EFX_ATTACH_WEAPON) {
        float base[3], tip[3];
        // Only a result of 0 moves the start to the tip; otherwise the caller's start point
        // stands.
        if (GetWeaponBladePoints(row, attachCode & 0xFFFF, -100.0f, base, tip) == 0)
            std::memcpy(start, tip, sizeof tip);
    }
}

// Warnings raised inside the frame are logged once per type (numbers outside the table share
// one) and never wait for Enter.
bool s_refusedWarned[kEffectTypeCount + 1];

void WarnRefused(int type) {
    const int key = type >= 0 && type < kEffectTypeCount ? type : kEffectTypeCount;
    if (s_refusedWarned[key]) return;
    s_refusedWarned[key] = true;
    DebugLog("SPELLEFF_Start: type %d refused", type);
    ShowStatusMessage("WARNING: SPELLEFF ON REMOVED EFFECT - PRESS [ENTER]", 0);
}

// EFFECT_FREE gets a copy of the pointer, so the slot must be cleared here or it would keep
// pointing at freed memory. Empty slots need no test, as EFFECT_FREE ignores null.
void FreeAllRecords() {
    for (EffectRecord*& e : gEffectSlots) {
        EFFECT_FREE(e);
        e = nullptr;
    }
}

}  // namespace

bool Effect_IsStormType(int type) { return FindStormRow(type) != nullptr; }

// SPELLEFF_Start depends on this check before it uses the type as an index into gEffectSpeed.
bool Effect_TypeSupported(int type) { return type >= kEffectTypeMin && type <= kEffectTypeMax && !IsRetired(type); }

int EFX_FindFreeSlot() {
    for (int i = 0; i < EFFECTS_MAX; ++i)
        if (!gEffectSlots[i]) return i;
    return -1;
}

// Returns the slot of the new record, or -1. A -1 is not always a failure: storm and ribbon types
// return it after being started, as they have no slot.
int SPELLEFF_Start(void* /*context*/, int type, const float* start, const float* /*orientation*/, const float* target,
                   int32_t ownerTag, int32_t targetTag, int32_t spellId, int32_t flagsWord, int32_t attachCode) {
    // Tag 0 stands for no creature throughout the records; ClearEffectTargets writes the same
    // value.
    if (ownerTag == -1) ownerTag = 0;
    if (targetTag == -1) targetTag = 0;
    if (!Effect_TypeSupported(type)) {
        WarnRefused(type);
        return -1;
    }
    if (const StormRow* r = FindStormRow(type)) {
        if (type == 22 || type == 33)
            StormSpell_StartRibbon(type, start, target, r->p1, r->p2, r->p3, r->p4, r->p5, r->p6, r->p7, r->p8, r->p9,
                                   r->p10, spellId, ownerTag, targetTag, type, attachCode, 1);
        else
            StormSpell_Start(type, start, target, r->p1, r->p2, r->p3, r->p4, r->p5, r->p6, r->p7, r->p8, r->p9, r->p10,
                             spellId, ownerTag, targetTag, type, attachCode);
        return -1;
    }
    // Looked up before anything is allocated. With all slots taken the effect is dropped, and no
    // running one is replaced.
    const int slot = EFX_FindFreeSlot();
    if (slot < 0) return -1;

    const Group group = GroupOf(type);
    float from[3] = {start[0], start[1], start[2]};
    // The launch point must be settled before EFFECT_CREATE, which derives direction and distance
    // from it. The change is made to a local copy, leaving the caller's start untouched.
    if (group == Group::Aimed || group == Group::Beam) MoveStartToLaunchPoint(from, ownerTag, attachCode);
    // Type 20 takes only its height from the owner; the other two coordinates stay as given.
    if (type == 20) {
        const int row = OwnerRowInUse(ownerTag);
        if (row >= 0) from[1] = Monster[row].position[1];
    }
    EffectRecord* e = EFFECT_CREATE(type, from, target, gEffectSpeed[type], attachCode, flagsWord);
    gEffectSlots[slot] = e;
    const int32_t attach = attachCode == -1 ? 0 : attachCode;
    e->ownerTag = ownerTag;
    e->targetTag = targetTag;
    e->spellId = spellId;
    // The attach code goes to the target side for auras and rings, and to the owner side for aimed
    // and beam types. Fields a group does not set stay 0 from the zeroed record, including slot
    // for auras, beams and bubbles.
    switch (group) {
        case Group::AuraRing:
            e->ownerAttach = 0;
            e->targetAttach = attach;
            break;
        case Group::Aimed:
            e->slot = slot;
            e->ownerAttach = attach;
            e->targetAttach = 0;
            break;
        case Group::Beam:
            e->ownerAttach = attach;
            e->targetAttach = 0;
            break;
        case Group::Bubbles:
            // The meaning of count depends on the type: here it is the result of Bubbles_Start,
            // while lightning keeps its buffer size in words there.
            e->count = Bubbles_Start(e, target);
            break;
        case Group::Other:
            e->slot = slot;
            e->ownerAttach = 0;
            e->targetAttach = 0;
            break;
    }
    return slot;
}

// The sound and the visuals are released through the record, so its own block goes last. A caller
// that holds the record in a slot must clear that slot.
void EFFECT_FREE(EffectRecord* e) {
    if (!e) return;
    if (e->object) GOBJ_Free(e->object);
    if (e->soundCue != -1) EFX_SetSound(e, -1, 0, 0, nullptr);
    Effect_FreeOwnedVisuals(e);
    FreeBlock(e);
}

// Drops the pointers without freeing, so anything still live must be released first with DoneEFX.
void InitEffects() {
    Bubbles_Clear();
    for (EFXModel*& m : gEffectModels) m = nullptr;
    for (EffectRecord*& e : gEffectSlots) e = nullptr;
    ClearStormSpells();
}

void EffectsSky_Init() {
    ClearSkyGlobals();
    Sky_RandomDelay();
    Stars_Init();
}

// Frees the records only; shared models, their loaded files and storm spells stay until DoneEFX.
void FreeEffects() { FreeAllRecords(); }

// Effects of the creature keep running but lose their link to it, so they cannot follow another
// creature that later takes the same row. Owner and target are tested separately because one
// record may name the creature as both.
void ClearEffectTargets(int row) {
    const int32_t tag = OBJTAG_MONSTER + row;
    for (EffectRecord* e : gEffectSlots) {
        if (!e) continue;
        if (e->ownerTag == tag) e->ownerTag = 0;
        if (e->targetTag == tag) e->targetTag = 0;
    }
}

// Works from users to resources: records point at the shared models, and the models are instances
// of the loaded files, so each layer goes before the one it rests on.
void DoneEFX() {
    ClearStormSpells();
    FreeAllRecords();
    for (EFXModel*& m : gEffectModels) {
        EFXModel_Free(m);
        m = nullptr;
    }
    for (int n = 0; n < ZEMGRANNY_MAX_EFXMODELS; ++n) {
        // Only records marked as set up are unloaded; n = 3 is model-info record 1995. Clearing
        // the mark keeps a second call from unloading it again.
        if (!gEffectModelInfoSet[n]) continue;
        DebugLog("DoneEFX() UNLOAD GRANNY MODEL[%d]", ZEMGRANNY_EFXMODEL_BASE + n);
        UnloadGrannyModel(ZEMGRANNY_EFXMODEL_BASE + n);
        gEffectModelInfoSet[n] = 0;
    }
    Bubbles_Clear();
}

// Ending takes two calls: one sets the ending phase when time runs out, the next marks the record
// done. A life of 2000 ms at 16 ms a frame reaches 0 on call 125 and is done on call 126.
void Effect_RunDownLife(EffectRecord* e) {
    if (e->phase >= EFX_PHASE_ENDING) {
        if (e->phase == EFX_PHASE_ENDING) e->state = EFX_STATE_DONE;
        return;
    }
    // A negative life means no time limit, so it must be caught before the subtraction.
    if (e->lifeMs < 0) return;
    e->lifeMs -= gFrameMs;
    if (e->lifeMs <= 0) {
        e->lifeMs = 0;
        e->phase = EFX_PHASE_ENDING;
    }
}

// The index is a slot number. On false, out is left unwritten.
bool Effect_SoundPosition(int index, float out[3]) {
    if (index < 0 || index >= EFFECTS_MAX || !gEffectSlots[index]) return false;
    std::memcpy(out, gEffectSlots[index]->position, 3 * sizeof(float));
    return true;
}

// Counts occupied slots, so a finished record counts until it is freed, and storm spells are not
// included.
int Effect_CountActive() {
    int n = 0;
    for (const EffectRecord* e : gEffectSlots) n += e != nullptr;
    return n;
}
