// Pools and hazards, and the missiles event code launches.
#include "script/event_effects.h"

#include <cmath>
#include <cstring>

#include "characters/spell_table.h"
#include "creatures/burning.h"
#include "creatures/damage.h"
#include "creatures/monster_data.h"
#include "creatures/statuses.h"
#include "net/effect_messages.h"
#include "net/script_messages.h"
#include "objects/effects.h"
#include "objects/gobj.h"
#include "shell/debug_log.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "world/bsp.h"

// Applies the timed pool and hazard effects to PCs and launches scripted missiles. A call for a PC
// sets a mark in that row's EventPoolState, runs down the matching timer, and when the timer is
// due scales a dice roll by distance and applies it according to the kind's type.
// EventPools_FrameStep reads and clears those marks before the frame's rules set them again, which
// is how leaving a pool or hazard is noticed. The timers belong to the PC and not to the kind, so
// two pools touching one PC in the same frame both run down the same timer.
const EventEffectKind PoolKind[kPoolKinds] = {
    {0, 0, 0, 0, 0, 5000},   // revive and heal
    {1, 4, 4, 1, 0, 3000},   // damage
    {6, 6, 6, 2, 15, 2000},  // poison and blast
};
// Read as count, sides, base, type, poison, period: the poison row rolls 3 dice of 3 plus 3, so 6
// to 12 before fading. The fire row's dice are not rolled, because type 4 uses kFireDamage
// instead.
const EventEffectKind HazardKind[kHazardKinds] = {
    {1, 3, 0, 0, 0, 500},   // blast
    {3, 2, 0, 2, 0, 500},   // unscaled blast
    {1, 3, 0, 1, 0, 500},   // heal
    {3, 3, 3, 0, 0, 500},   // blast
    {3, 3, 3, 3, 15, 250},  // poison and blast
    {8, 8, 32, 4, 0, 250},  // fixed damage and fire
};

EventPoolState gEventPoolState[kPartySize];
int32_t gEventMissileSourceTag;

namespace {

constexpr int kHealSound = 10;
constexpr int kPoolHurtSound = 55;
constexpr int kHazardBlastSound = 11;
// With this mode the sound call gets a creature row and a zero point; with kSoundAtPoint it gets
// row -1 and a real point.
constexpr int kSoundAtCreature = 1;
constexpr int kSoundAtPoint = 4;
constexpr int kBlastRadius = 2048;
constexpr int kBlastEffect = 110;
constexpr int kPoisonSecondType = 5;
constexpr int kNoDamageCondition = 13;
constexpr int kFireKind = 126;
constexpr int kFireDamage = 32;
constexpr int kPitSpoke = 45;  // the spoke whose fire pit sends the dead back to its entry
// Relative to the origin of BSP piece 1, so it must be added to that origin before use as a world
// point.
constexpr float kPitReturn[3] = {27392.0f, 256.0f, -19712.0f};

// The range test comes first because the row also indexes gEventPoolState and gPCData, which hold
// PC rows.
bool PCInUse(int row) { return row >= 0 && row < kPartySize && Monster[row].inUse; }

void CentreOf(int row, float* out) {
    const MonsterData& m = Monster[row];
    if (m.obj)
        std::memcpy(out, m.obj->centre, 3 * sizeof(float));
    else
        std::memcpy(out, m.position, 3 * sizeof(float));
}

// 1 inside the radius (or without one), falling to 0 at twice the radius.
float EffectFactor(const float* at, float radius, const float* centre) {
    // No radius means no fading, and this also keeps the division below away from zero.
    if (radius <= 0.0f) return 1.0f;
    const float d = std::sqrt((at[0] - centre[0]) * (at[0] - centre[0]) + (at[1] - centre[1]) * (at[1] - centre[1]) +
                              (at[2] - centre[2]) * (at[2] - centre[2]));
    if (d <= radius) return 1.0f;
    // With radius 400, a distance of 600 gives 1 - 200/400 = 0.5 and 800 gives 0. Farther away the
    // result is negative, so callers must treat anything at or below 0 as out of reach.
    return 1.0f - (d - radius) / radius;
}

// Runs down the timer; true when it ran out and was reloaded with `period`.
bool TimerDue(int32_t* timer, int32_t period) {
    // A timer of 0 is due at once, which is what makes a fresh hazard hit immediately. The reload
    // drops any overshoot, so the real interval is the period rounded up to whole frames.
    if (*timer > gFrameMs) {
        *timer -= gFrameMs;
        return false;
    }
    *timer = period;
    return true;
}

int Roll(const EventEffectKind& k) { return RollDice(k.count, k.sides, k.base); }
// Truncates toward zero: 5 at factor 0.15 is 0.75 and becomes 0, which is why callers test for a
// result above 0.
int Scaled(int amount, float factor) { return static_cast<int>(static_cast<float>(amount) * factor); }

void HealSound(int row) {
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    NetMsg_SFX(kHealSound, kSoundAtCreature, row, zero);
}

void Blast(int row, int amount, const float* at, int sound, int damageType, int flags) {
    DamageMonsterByBlast(row, amount, -1, at, kBlastRadius, kBlastRadius, sound, damageType, flags, kBlastEffect, 0);
}

void Poison(int row, int strength, float factor) {
    const int poison = Scaled(strength, factor);
    if (poison > 0) PoisonMonster(row, row, poison, kPoisonSecondType);
}

}  // namespace

void EventPool_Apply(int kind, int row, float radius, const float* centre) {
    if (kind < 0 || kind >= kPoolKinds) {
        DebugLog("EventPool_Apply: pool kind %d unknown", kind);
        return;
    }
    if (!PCInUse(row)) return;
    EventPoolState& s = gEventPoolState[row];
    // Marked before the timer test, so that frames without an effect still count as standing in
    // the pool and FrameStep keeps the timer running.
    s.poolMark = 1;
    const EventEffectKind& k = PoolKind[kind];
    if (!TimerDue(&s.poolTimer, k.period)) return;
    MonsterData& m = Monster[row];
    float at[3];
    CentreOf(row, at);
    const float factor = EffectFactor(at, radius, centre);
    // The timer has already been reloaded here, so a PC out of reach waits a whole period for its
    // next chance.
    if (factor <= 0.0f) return;
    switch (k.type) {
        case 0:
            // Pools do not look at lifeState, which lets this case bring back a PC that is down or
            // dead. Hit points and life state are written to both the creature row and the PC
            // record to keep the two in step.
            m.hitPoints = m.maxHitPoints;
            m.lifeState = LIFE_ACTIVE;
            gPCData[row].hitPoints = gPCData[row].maxHitPoints;
            gPCData[row].lifeState = LIFE_ACTIVE;
            HealSound(row);
            break;
        case 1: {
            const int damage = Scaled(Roll(k), factor);
            if (damage > 0) DamageMonster(row, damage, -1, nullptr, kPoolHurtSound, DMODE_QUIET, 0);
            break;
        }
        case 2: {
            Poison(row, k.poison, factor);
            const int damage = Scaled(Roll(k), factor);
            if (damage > 0) Blast(row, damage, at, -1, 3, 0);
            break;
        }
        default:
            break;
    }
    NetMsg_PMAN(row);
}

void EventHazard_Apply(int kind, int row, float radius, const float* centre) {
    if (kind < 0 || kind >= kHazardKinds) {
        DebugLog("EventHazard_Apply: hazard kind %d unknown", kind);
        return;
    }
    if (!PCInUse(row)) return;
    EventPoolState& s = gEventPoolState[row];
    s.hazardMark = 1;
    const EventEffectKind& k = HazardKind[kind];
    MonsterData& m = Monster[row];
    // Types 2 and 4 also act on PCs that are neither active nor dead yet. The other types leave
    // before the timer test, so their timer stands still while the PC is down.
    const bool reachesTheDown = k.type == 2 || k.type == 4;
    if (!reachesTheDown && m.lifeState != LIFE_ACTIVE) return;
    if (!TimerDue(&s.hazardTimer, k.period)) return;
    float at[3];
    CentreOf(row, at);
    const float factor = EffectFactor(at, radius, centre);
    if (factor <= 0.0f) return;
    // A dead PC takes no further damage from types 2 and 4 but must still get past this block,
    // because the pit return below is meant for it.
    if (!(reachesTheDown && m.lifeState >= LIFE_DEAD)) {
        // The condition blocks the plain blasts of types 0 and 2; the heal, poison and fire cases
        // do not consult it.
        const bool shielded = Monster_HasCondition(m, kNoDamageCondition);
        switch (k.type) {
            case 0:
                if (!shielded) {
                    const int damage = Scaled(Roll(k), factor);
                    if (damage > 0) Blast(row, damage, at, kHazardBlastSound, 1, 1);
                }
                break;
            case 1:
                if (m.lifeState == LIFE_ACTIVE) {
                    // Added up as int and capped before narrowing to int16: 39 points with a
                    // maximum of 40 and a roll of 3 give 42, stored as 40. The heal is not faded
                    // by distance.
                    const int hp = m.hitPoints + Roll(k);
                    m.hitPoints = static_cast<int16_t>(hp > m.maxHitPoints ? m.maxHitPoints : hp);
                    gPCData[row].hitPoints = m.hitPoints;
                    HealSound(row);
                    NetMsg_PMAN(row);
                }
                break;
            case 2:
                if (!shielded) {
                    // The factor is left out here: anywhere inside twice the radius the full roll
                    // applies.
                    const int damage = Roll(k);
                    if (damage > 0) Blast(row, damage, at, kHazardBlastSound, 1, 1);
                }
                break;
            case 3: {
                Poison(row, k.poison, factor);
                const int damage = Scaled(Roll(k), factor);
                if (damage > 0) Blast(row, damage, at, -1, 5, 0);
                break;
            }
            case 4:
                DamageMonster(row, kFireDamage, -1, nullptr, -1, DMODE_HEAVY, 0);
                SetMonsterOnFire(row, kFireKind, at, 2048.0f, 512.0f, 8000, kFireDamage, -1);
                break;
            default:
                break;
        }
    }
    // lifeState is read again after the damage above, so a PC killed by this very tick is sent
    // back at once, as is one that was already dead.
    if (k.type == 4 && gSpokeNumber == kPitSpoke && m.lifeState >= LIFE_DEAD && BSPMapTable[1].map) {
        float p[3];
        for (int i = 0; i < 3; ++i) p[i] = BSPMapTable[1].map->origin[i] + kPitReturn[i];
        Creature_Teleport(row, 1, p, 1);
    }
}

void EventPools_Reset() {
    for (EventPoolState& s : gEventPoolState) s = EventPoolState{0, kPoolFirstDelay, 0, 0};
}

void EventPools_FrameStep() {
    for (EventPoolState& s : gEventPoolState) {
        // Must run before the rules of the frame: the marks seen here were left by the previous
        // frame. A second call with no rules in between would find them cleared and restart the
        // timers.
        if (!s.poolMark) s.poolTimer = kPoolFirstDelay;
        if (!s.hazardMark) s.hazardTimer = 0;
        s.poolMark = s.hazardMark = 0;
    }
}

void LaunchEventMissile(int kind, int sound, int spell, const float* from, int targetRow, const float* to, int flag) {
    float end[3] = {to[0], to[1], to[2]};
    int32_t targetTag = -1;
    if (targetRow >= 0) {
        if (!Monster_RowInTable(targetRow)) return;
        const MonsterData& t = Monster[targetRow];
        targetTag = OBJTAG_MONSTER | targetRow;
        std::memcpy(end, t.position, sizeof end);
        // Aims at three quarters of the target's height: a creature 800 high is hit 600 above its
        // position.
        end[1] += t.height * 3.0f * 0.25f;
    }
    float m[9];
    Mat3_LookAt(from, end, m);
    // Comes before the kind test, so a negative kind still plays the sound without spawning an
    // effect.
    if (sound > 0) NetMsg_SFX(sound, kSoundAtPoint, -1, end);
    if (kind < 0) return;
    int32_t words[kEffectParams];
    // The rotation's floats are copied bit for bit into the integer words, not converted.
    std::memcpy(words, m, sizeof m);
    NetMsg_EFX(kind, from, words, end, gEventMissileSourceTag, targetTag, Spell_GetIndex(spell), flag, -1);
}
