// The condition slots of a creature row: apply, adjust, remove and count down, with the
// start visual and the undo of each type.
#include "creatures/conditions.h"

#include <cstring>

#include "characters/spell_table.h"
#include "creatures/burning.h"
#include "creatures/cast_emitter.h"
#include "creatures/combat_events.h"
#include "creatures/combat_visuals.h"
#include "creatures/status_local.h"
#include "net/effect_messages.h"
#include "net/script_messages.h"
#include "objects/bone_emitters.h"
#include "objects/bone_emitters.h"
#include "objects/effects.h"
#include "objects/fire_swords.h"
#include "objects/missiles.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"

using namespace status_local;

// Keeps a creature's lasting conditions as type and value pairs in a fixed set of slots, mirrored
// by a bit mask of the held types. Applying a new type fills a free or evicted slot, sets its bit
// and starts its visual; removal runs the matching undo before the slot is freed. The frame update
// subtracts elapsed time, removes what has expired and revives emitters that have stopped. Freeing
// a single slot sends nothing by itself, so the callers send the creature state once their changes
// are done.
const char* const AttachPointNames[kAttachPointNames] = {
    "HandRBase",        "HandLBase",  "ShieldBase02", "ShieldBase01",   "SheathBase01",   "HolsterBase",
    "RifleBase01",      "EmitBase",   "NostrilBaseA", "NostrilBaseB",   "HelmBase",       "ShoulderRightBase",
    "ShoulderLeftBase", "BreathBase", "ShieldRBase",  "ShieldLBase",    "ShoulderRBase",  "ShoulderLBase",
    "UARBase",          "UALBase",    "GemBase",      "Bip01 R Hand01", "Bip01 R Hand02", "HelmBase",
    "Bip01 Spine2",     "Head2",      "Bip01 R Hand", "EyeBaseA",
};

namespace {

constexpr int kPointHandR = 0, kPointHandL = 1, kPointHelm = 10, kPointSpine = 24;
constexpr float kEffectHeight = 1280.0f;  // where a condition's effect is launched above the row
constexpr int kEmitterEndEvent = ZEMEV_EMITTEREND;
constexpr int kConditionEmitterKey = 0;
constexpr int kConditionStartSound = 17;
constexpr int kConditionLoopCue = 18;

struct ConditionFade {
    uint32_t flag;
    uint8_t limit;
};

// Packs a point number into the effect flag word: point 24 becomes 0x40000018.
int32_t At(int point) { return kEffectAtAttachPoint | point; }

// The bone-emitter visual of a weapon enchantment: any queued end and running emitter go.
void StartConditionVisual(int row, int preset, int t0, int t1, int t2) {
    // All weapon enchantments share one emitter key, so a row shows one of them at a time. A
    // queued end for that key is dropped first, or it could stop the emitter started below.
    ZEMEvent_RemoveEvents(row, kEmitterEndEvent, kConditionEmitterKey);
    NetMsg_BONEEMITEND(row, kConditionEmitterKey);
    const int32_t textures[3] = {t0, t1, t2};
    StartCastEmitter(row, preset, kConditionEmitterKey, textures, kConditionStartSound, kConditionLoopCue, 0, 0.0f);
}

// Fills `fade` only when it returns true, so callers must not read it otherwise.
bool FadeOf(int type, ConditionFade* fade) {
    switch (type) {
        case COND_SNEAK:
            *fade = {MONF_SNEAK, 160};
            return true;
        case COND_FADE_A:
            *fade = {MONF_CONDITION_A, 124};
            return true;
        case COND_FADE_B:
            *fade = {MONF_CONDITION_B, 192};
            return true;
        default:
            return false;
    }
}

// Must name the same types as StartVisualOf. A type listed here alone would start no emitter, and
// the frame update would try again each frame.
bool HasEmitterVisual(int type) {
    return type == COND_ENCHANT_D || type == COND_ENCHANT_E || type == COND_ENCHANT_C || type == COND_ENCHANT_A ||
           type == COND_ENCHANT_B;
}

void StartVisualOf(int row, int type) {
    switch (type) {
        case COND_ENCHANT_D:
            StartConditionVisualD(row);
            break;
        case COND_ENCHANT_E:
            StartConditionVisualE(row);
            break;
        case COND_ENCHANT_C:
            StartConditionVisualC(row);
            break;
        case COND_ENCHANT_A:
            StartConditionVisualA(row);
            break;
        case COND_ENCHANT_B:
            StartConditionVisualB(row);
            break;
        default:
            break;
    }
}

// A walking row drops its movement state, so that the new walking speed takes hold.
void ResetWalk(int row) {
    MonsterData& m = Monster[row];
    if (m.bodyState == BODY_MOVING) m.moveState = -1;
}

void StartCondition(int row, int type, int32_t value) {
    MonsterData& m = Monster[row];
    ConditionFade fade;
    // The fading types and the emitter types each return early, so the effect table below serves
    // the remaining types.
    if (FadeOf(type, &fade)) {
        m.flags |= fade.flag;
        SetMonsterTint(row, 1, m.tintLevel, fade.limit, 0);
        return;
    }
    if (HasEmitterVisual(type)) {
        StartVisualOf(row, type);
        return;
    }
    // {type, effect, attachment point}; -2 marks the shield point.
    static constexpr int kEffects[][3] = {
        {3, 77, kPointHandR}, {3, 77, kPointHandL},  {6, 45, kPointSpine},  {7, 6, kPointSpine},
        {8, 15, kPointHelm},  {9, 50, kPointSpine},  {14, 49, kPointSpine}, {16, 44, kPointSpine},
        {19, 17, kPointHelm}, {24, 48, kPointSpine}, {25, 46, kPointSpine}, {26, 47, kPointSpine},
        {27, 37, -2},         {28, 40, -2},          {28, 38, -2},          {29, 38, -2},
    };
    if (type == COND_SLOW || type == COND_MOVE_RESET) ResetWalk(row);
    if (type == COND_FLAME_AURA || type == COND_REFLECT) StartConditionFlames(row, value, type);
    // The loop runs on after a match because a type may have several rows: type 3 launches effect
    // 77 once for each hand.
    for (const auto& e : kEffects) {
        if (e[0] != type) continue;
        // The shield point depends on the creature, so the -2 marker is resolved at launch rather
        // than stored in the table.
        const int point = e[2] == -2 ? GetShieldAttachPoint(row) : e[2];
        LaunchMonsterEffect(row, e[1], At(point));
    }
}

// Reverses what StartCondition left in the row: the fade flag and tint, the emitter, or the
// walking speed. Other types have nothing to undo here, so a new type with a lasting change in
// StartCondition needs its counterpart here.
void UndoCondition(int row, int type) {
    MonsterData& m = Monster[row];
    ConditionFade fade;
    if (FadeOf(type, &fade)) {
        m.flags &= ~fade.flag;
        SetMonsterTint(row, -1, m.tintLevel, 0, 0);
    } else if (HasEmitterVisual(type)) {
        ZEMEvent_RemoveEvents(row, kEmitterEndEvent, kConditionEmitterKey);
        // The key is shared, so this also ends the emitter of another enchantment still held.
        // UpdateMonsterConditions starts that one again once it finds no active emitter.
        NetMsg_BONEEMITEND(row, kConditionEmitterKey);
    } else if (type == COND_SLOW || type == COND_MOVE_RESET) {
        ResetWalk(row);
    }
}

}  // namespace

int FindMonsterCondition(int row, int type) {
    if (!Monster_RowInTable(row)) return -1;
    for (int i = 0; i < kConditionSlots; ++i)
        if (Monster[row].conditions[i].type == type) return i;
    return -1;
}

// A free slot is one whose type is 0, so the ordinary search finds it.
int FindFreeConditionSlot(int row) { return FindMonsterCondition(row, 0); }

// Meaningful only when the table is full: a freed slot keeps its old value, which would still be
// compared here. The row is not checked, so the caller must have done so.
int PickConditionSlotToEvict(int row) {
    const ConditionSlot* slots = Monster[row].conditions;
    int best = 0;
    for (int i = 1; i < kConditionSlots; ++i)
        if (slots[i].value < slots[best].value) best = i;
    return best;
}

void ApplyMonsterCondition(int row, int type, int add, int32_t value) {
    if (!RowInUse(row) || Monster[row].lifeState != LIFE_ACTIVE) return;
    // The range also keeps the shift into the 32-bit mask valid, and type 0 is refused because it
    // marks a free slot.
    if (type < 1 || type >= kConditionTypes) return;
    MonsterData& m = Monster[row];
    int slot = FindMonsterCondition(row, type);
    if (slot >= 0) {
        ConditionSlot& c = m.conditions[slot];
        // With 3000 left, a value of 2000 gives 5000 when `add` is set and 2000 when it is not, so
        // a shorter new duration does replace a longer one.
        c.value = add ? c.value + value : value;
        // A renewed type does not go through StartCondition again, but flames are given a
        // duration, so they are restarted with the new total.
        if (type == COND_FLAME_AURA || type == COND_REFLECT) StartConditionFlames(row, c.value, type);
        NetMsg_PMAN(row);
        return;
    }
    slot = FindFreeConditionSlot(row);
    if (slot < 0) {
        slot = PickConditionSlotToEvict(row);
        // Removal comes before the overwrite, since the undo needs the old type, and its mask bit
        // would otherwise stay set.
        RemoveMonsterCondition(row, slot);
    }
    m.conditions[slot] = {static_cast<int16_t>(type), value};
    m.conditionMask |= 1u << type;
    StartCondition(row, type, value);
    NetMsg_PMAN(row);
}

int AdjustMonsterCondition(int row, int type, int subtract, int32_t value) {
    if (row == -1) return 0;
    // Returns 0 without a change for an inactive row as well, so 0 does not prove that a value was
    // altered.
    if (!RowActive(row)) return 0;
    const int slot = FindMonsterCondition(row, type);
    if (slot < 0) return -1;
    ConditionSlot& c = Monster[row].conditions[slot];
    c.value = subtract ? c.value - value : value;
    // A value of 0 does not free the slot here; the next UpdateMonsterConditions removes it with
    // the usual undo, except for COND_SNEAK, which that update skips.
    if (c.value < 0) c.value = 0;
    NetMsg_PMAN(row);
    return 0;
}

void RemoveMonsterCondition(int row, int slot) {
    if (!Monster_RowInTable(row) || slot < 0 || slot >= kConditionSlots) return;
    MonsterData& m = Monster[row];
    const int type = m.conditions[slot].type;
    if (type > 0 && type < kConditionTypes) {
        UndoCondition(row, type);
        // Clearing the bit is right because a type occupies at most one slot, a rule
        // ApplyMonsterCondition keeps by reusing the slot of a held type.
        m.conditionMask &= ~(1u << type);
    }
    m.conditions[slot].type = 0;
}

int RemoveMonsterConditionType(int row, int type) {
    // Type 0 must be refused, or the loop would match the free slots and count them as removed.
    if (!Monster_RowInTable(row) || type < 1) return 0;
    int removed = 0;
    for (int i = 0; i < kConditionSlots; ++i) {
        if (Monster[row].conditions[i].type != type) continue;
        RemoveMonsterCondition(row, i);
        ++removed;
    }
    if (removed) NetMsg_PMAN(row);
    return removed;
}

void RemoveAllMonsterConditions(int row) {
    if (Net_IsJoiner() || !Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    bool any = false;
    for (int i = 0; i < kConditionSlots; ++i) {
        if (m.conditions[i].type == 0) continue;
        RemoveMonsterCondition(row, i);
        any = true;
    }
    // Clears the whole mask, so no bit can outlive the slots whatever they held.
    m.conditionMask = 0;
    if (any) NetMsg_PMAN(row);
}

void UpdateMonsterConditions(int row) {
    if (Net_IsJoiner() || !Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    bool removed = false;
    for (int i = 0; i < kConditionSlots; ++i) {
        ConditionSlot& c = m.conditions[i];
        if (c.type == 0 || c.type == COND_SNEAK) continue;
        // Testing before subtracting keeps the remaining value positive. With a 16 ms frame, a
        // value of 16 expires now and a value of 17 goes on with 1.
        if (c.value <= gFrameMs) {
            RemoveMonsterCondition(row, i);
            removed = true;
            continue;
        }
        c.value -= gFrameMs;
        // The shield ends as soon as its points are gone, even with time left on the condition.
        if (c.type == COND_MAGIC_SHIELD && m.magicShield <= 0) {
            RemoveMonsterCondition(row, i);
            removed = true;
        } else if (HasEmitterVisual(c.type) && !IsBoneEmitterActive(row, kConditionEmitterKey)) {
            StartVisualOf(row, c.type);
        }
    }
    // The countdown alone sends nothing; one message covers all removals of the frame.
    if (removed) NetMsg_PMAN(row);
}

void LaunchMonsterEffect(int row, int effect, int32_t flags) {
    if (!RowInUse(row)) return;
    const float* p = Monster[row].position;
    const float at[3] = {p[0], p[1] + kEffectHeight, p[2]};
    float m[9];
    Mat3_LookAt(at, at, m);
    int32_t words[kEffectParams];
    // The effect parameters are integer words, so the matrix is copied as raw float bits; a plain
    // assignment would convert the values and lose the fractions.
    std::memcpy(words, m, sizeof m);
    NetMsg_EFX(effect, at, words, at, 0, CreatureTag(row), Spell_GetIndex(-1), 1, flags);
}

// Each enchantment is an emitter preset with up to three textures, and -1 fills the unused places.
// Starting one ends whichever is running on the row, as they share a key.
void StartConditionVisualA(int row) { StartConditionVisual(row, 74, 9, 10, 11); }
void StartConditionVisualB(int row) { StartConditionVisual(row, 58, 110, 106, -1); }
void StartConditionVisualC(int row) { StartConditionVisual(row, 85, 126, -1, -1); }
void StartConditionVisualD(int row) { StartConditionVisual(row, 50, 95, -1, -1); }
void StartConditionVisualE(int row) { StartConditionVisual(row, 60, 30, -1, -1); }

void StartConditionFlames(int row, int32_t duration, int conditionType) {
    if (!RowInUse(row)) return;
    const MonsterData& m = Monster[row];
    const GOBJ* o = m.obj;
    // Without a model object the flames are placed at the row's own position with radius 0. With
    // one they use its base, and a radius of 100 gives a spread of 65.
    const float* at = o ? o->base : m.position;
    const float radius = o ? o->radius : 0.0f;
    SetMonsterOnFire(row, conditionType == COND_REFLECT ? 119 : 131, at, 0.65f * radius, 256.0f, duration, 0, -1);
}
