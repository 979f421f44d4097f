// Conditions: the sixteen lasting condition slots of a creature row and the mask bit of each
// held type. Applying a condition starts its visual, removing one runs its undo, and the
// per-frame update counts the timed ones down. Host or single player; every change sends the
// creature state (NetMsg_PMAN).
#pragma once

#include <cstdint>

constexpr int kConditionTypes = 32;  // types 1..31 (a bit each in the 32-bit mask); 0 marks a free slot
// Condition types whose meaning the rules read.
enum : int {
    COND_ENCHANT_D = 1,
    COND_SNEAK = 2,  // never counts down
    COND_HIT_3 = 3,
    COND_ENCHANT_E = 4,
    COND_HIT_5 = 5,
    COND_MAGIC_SHIELD = 6,
    COND_SLOW = 7,
    COND_8 = 8,
    COND_ARMOUR_UP = 9,
    COND_ARMOUR_DOWN = 10,
    COND_ENCHANT_C = 11,
    COND_FLAME_AURA = 12,
    COND_FIRE_PROOF = 13,
    COND_REFLECT = 15,
    COND_RESIST_FLOOR = 16,
    COND_FADE_A = 17,
    COND_FADE_B = 18,
    COND_HOLD = 19,
    COND_ENCHANT_A = 21,
    COND_ENCHANT_B = 22,
    COND_INVULNERABLE = 23,
    COND_GUARD_2 = 27,
    COND_GUARD_3 = 28,
    COND_GUARD_4 = 29,
    COND_MOVE_RESET = 30,
};

// The attachment points of creature models, by number; an effect flag word 0x40000000 | n
// asks the effect system to attach an effect to point n.
constexpr int kAttachPointNames = 28;
extern const char* const AttachPointNames[kAttachPointNames];
constexpr int32_t kEffectAtAttachPoint = 0x40000000;

int FindMonsterCondition(int row, int type);
int FindFreeConditionSlot(int row);
// The slot with the smallest value; the earlier slot wins a tie.
int PickConditionSlotToEvict(int row);
// Adds `type` for `value` (or adds to a held one when `add` is set); a full table evicts the
// slot with the smallest value, running its undo. Nothing for rows not in use or not alive.
void ApplyMonsterCondition(int row, int type, int add, int32_t value);
// -1 when the row lacks the type; else sets (or, with `subtract`, lowers, not below 0) its
// value. Row -1 returns 0.
int AdjustMonsterCondition(int row, int type, int subtract, int32_t value);
// Runs the undo of the slot's type and frees the slot.
void RemoveMonsterCondition(int row, int slot);
// Removes every slot holding `type`; returns how many there were.
int RemoveMonsterConditionType(int row, int type);
// Host or single player: removes every condition (the magic-shield points stay).
void RemoveAllMonsterConditions(int row);
// Per frame for every row in use: counts the timed conditions down by gFrameMs (a value at
// or below the frame time expires), drops a spent magic shield and restarts lost visuals.
void UpdateMonsterConditions(int row);

// A condition given by an attack, with the attacker's bookkeeping (PC-hit mask, the victim
// engages and targets a monster attacker).
void ApplyConditionByAttack(int row, int attacker, int type, int32_t duration);
// A condition for a rolled number of seconds (`dice` = count, sides, bonus) to the creatures
// within `outer` of `centre`, less towards the edge past `inner`, through their resistance.
void ApplyConditionBlastArea(int attacker, int reactionTarget, const float* centre, float outer, float inner, int type,
                             const int32_t* dice, int damageType, int flags);
constexpr int32_t kAuraFireSwordMs = 20000;
// An aura of `kind` on the caster's side within `radius`: healing (90), armour (111),
// slowness (113), guard (114) or burning weapons (117, for kAuraFireSwordMs whatever the
// amount). No fall-off, no resistance.
void ApplyAuraArea(int caster, const float* centre, float radius, int amount, int kind);

// A visual effect on the row, attached by `flags` (kEffectAtAttachPoint | point).
void LaunchMonsterEffect(int row, int effect, int32_t flags);
// The bone-emitter visuals of the weapon enchantments.
void StartConditionVisualA(int row);
void StartConditionVisualB(int row);
void StartConditionVisualC(int row);
void StartConditionVisualD(int row);
void StartConditionVisualE(int row);
// The harmless flames of condition 12 (fire kind 131) or 15 (fire kind 119).
void StartConditionFlames(int row, int32_t duration, int conditionType);
