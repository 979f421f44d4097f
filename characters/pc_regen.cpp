/*
 * Turns frame time into whole points of health and mana, countdown steps, cooldown time and weapon
 * charges, keeping unspent time in accumulators so that the gain does not depend on the frame
 * rate. PC_RegenTick handles one hero's mana, countdowns and item timers, on the world authority
 * or the owner's machine. Party_RegenTick runs on the authority alone, heals the party and sends
 * changed hit points in batches. Creature state in Monster is worked on first and then copied to
 * the hero record, so the two stay in step.
 */
#include "characters/pc_regen.h"

#include <algorithm>
#include <cstdint>

#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "characters/pc_traits.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "net/script_messages.h"
#include "shell/frame_clock.h"

// While nonzero it stops hit-point regeneration and cuts mana regeneration to a fifth. This code
// only reads it.
int32_t gPCCombatTimer[kPartySize];
// Seconds gathered per hero but not yet paid out as hit points.
float gPCHitPointAccum[kPartySize];

namespace {
constexpr int32_t kSendPeriodMs = 1000;
constexpr int kStatusPoison = 6;
constexpr int kStatusNoRegen = 9;
constexpr int kAttrRegen = 4;        // the attribute that drives hit-point regeneration
constexpr int kPCStatHitPoints = 5;  // PCSTAT kind: hit points
constexpr float kRestingFactor = 5.0f;

// Mana.
constexpr int kAttrMana = 1;  // the attribute that drives mana regeneration
constexpr float kManaRatePerPoint = 0.2f;
constexpr float kCombatFactor = 0.2f;
constexpr int kTraitManaA = 34, kTraitManaB = 8;   // x1.1
constexpr int kTraitManaC = 37, kTraitManaD = 36;  // x1.05
constexpr int kSkillMana = 24;                     // +5% a level
// Countdowns A and B: one step per period of play.
constexpr int64_t kHourMs = 3'600'000;
constexpr int kSkillCountdownA = 35;
constexpr int kSkillCountdownB = 23;
// Item timers.
constexpr int kLastTimedSlot = 339;  // spell items end here; reagents and tools keep their timers
constexpr int kChargeSelf = 4;       // chargeMode of a self-recharging item
constexpr int kUseRuleTimed = 2;
constexpr int kSpellFightOnly = 145;  // its item's cooldown waits while the hero sneaks
constexpr int kFastRechargeItem = 938;
constexpr int kSkillFastRecharge = 45;          // +10% recharge speed a level for that item
constexpr int kMaxChargesPerFrame = 1'000'000;  // bounds a recharge clock that came from a record
constexpr int kCarriedRulesItems = 10;          // carried items the rules look at

int32_t gRegenClockMs = 0;
// Stays set across frames until the next send, so several small gains become one message with the
// latest value.
bool gRegenChanged[kPartySize];

// One member's regeneration; true when its hit points changed.
bool RegenMember(int row) {
    MonsterData& m = Monster[row];
    PCRecord& pc = gPCData[row];
    float& accum = gPCHitPointAccum[row];
    int attr = pc.attributes[kAttrRegen][0];
    // Status 6 blocks regeneration only above zero, status 9 at any nonzero value. Dropping the
    // gathered time means a hero starts from nothing once the block ends.
    if (m.hitPoints >= m.maxHitPoints || attr <= 0 || m.statuses[kStatusPoison].value > 0 ||
        m.statuses[kStatusNoRegen].value != 0) {
        accum = 0.0f;
        return false;
    }
    accum += gFrameSec;
    // Points per second: level 1 with attribute 14 gives 1.5. After 0.7 seconds that is 1.05, so
    // one point is paid and about 0.03 seconds stay in the accumulator.
    float rate = static_cast<float>(pc.level + attr) * 0.1f;
    if (m.bodyState == BODY_RESTING) rate *= kRestingFactor;
    // Fighting or casting also throws away the time gathered so far, not just this frame's share.
    if (gPCCombatTimer[row] != 0 || m.spellRecoveryLeft > 0 || m.castHoldLeft > 0) rate = accum = 0.0f;
    // Zero means no change rather than no regeneration; 150 means one and a half times the rate.
    if (pc.regenPercent != 0) rate *= static_cast<float>(pc.regenPercent) * 0.01f;
    int n = static_cast<int>(rate * accum);
    // Also guards the division below, since a rate of zero always leaves here.
    if (n <= 0) return false;
    accum -= static_cast<float>(n) / rate;
    int hp = m.hitPoints + n;
    if (hp > m.maxHitPoints) hp = m.maxHitPoints;
    m.hitPoints = static_cast<int16_t>(hp);
    pc.hitPoints = m.hitPoints;
    return true;
}

bool SelfRecharging(const ItemDef& def) { return def.itemClass == ITEMCLASS_WEAPON && def.chargeMode == kChargeSelf; }

// Adds `seconds` to the recharge clock of a self-recharging weapon and turns whole periods
// into charges, up to the definition's amount.
void Recharge(ItemInstance& inst, const ItemDef& def, float seconds) {
    inst.rechargeTime += seconds;
    // A period of zero would divide by zero, so such an item gains no charges.
    if (def.rechargePeriod == 0.0f) return;
    const float periods = inst.rechargeTime / def.rechargePeriod;
    // Written as a negation so that a NaN clock also leaves here.
    if (!(periods >= 1.0f)) return;
    // The bound is tested before the cast because converting a float too large for int is
    // undefined.
    const int n = periods < static_cast<float>(kMaxChargesPerFrame) ? static_cast<int>(periods) : kMaxChargesPerFrame;
    inst.rechargeTime -= static_cast<float>(n) * def.rechargePeriod;
    // The sum is made in 64 bits so it cannot overflow before it is capped. A full weapon still
    // spends its periods, so it stores no charges for later.
    inst.count = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(inst.count) + n, def.amount));
}

// Runs a countdown of the record down by one per whole period its accumulator gathers; the
// period is an hour of play divided by `perHour`.
struct Countdown {
    int32_t value, accum;
};
// At 20 steps per hour a period is 180,000 ms: with 179,600 gathered, half a second makes 180,100,
// which is one step with 100 ms left over. The lower bounds of 1 keep both divisions valid, and
// the value stops at 0.
Countdown CountDownByPeriod(Countdown c, int64_t perHour, float seconds) {
    const int64_t period = std::max<int64_t>(kHourMs / std::max<int64_t>(perHour, 1), 1);
    int64_t gathered = static_cast<int64_t>(c.accum) + static_cast<int64_t>(seconds * 1000.0f);
    const int64_t steps = gathered / period;
    gathered -= steps * period;
    return {static_cast<int32_t>(std::max<int64_t>(c.value - steps, 0)), static_cast<int32_t>(gathered)};
}

void RegenMana(int row, float dt) {
    MonsterData& m = Monster[row];
    PCRecord& pc = gPCData[row];
    // Unlike hit points, mana keeps flowing during a fight at a reduced rate, but casting or
    // recovering resets the gathered time.
    if (m.lifeState != LIFE_ACTIVE || m.spellRecoveryLeft > 0 || m.castHoldLeft > 0) {
        m.manaRegen = 0.0f;
        return;
    }
    m.manaRegen += dt;
    float rate = static_cast<float>(pc.level + pc.attributes[kAttrMana][0]) * kManaRatePerPoint;
    if (m.bodyState == BODY_RESTING) rate *= kRestingFactor;
    if (gPCCombatTimer[row] != 0) rate *= kCombatFactor;
    // Either trait of a pair gives the bonus once; holding both does not double it. One from each
    // pair multiplies to 1.155.
    if (PC_TestTraitAlive(row, kTraitManaA) || PC_TestTraitAlive(row, kTraitManaB)) rate *= 1.1f;
    if (PC_TestTraitAlive(row, kTraitManaC) || PC_TestTraitAlive(row, kTraitManaD)) rate *= 1.05f;
    const int skill = pc.skills[kSkillMana].level;
    if (skill > 0) rate *= 1.0f + 0.05f * static_cast<float>(skill);
    // Level 1 with attribute 12 makes 2.6 points a second, so 0.5 seconds yields 1 point and
    // leaves about 0.115 seconds.
    const int n = static_cast<int>(rate * m.manaRegen);
    if (n > 0) {
        m.manaRegen -= static_cast<float>(n) / rate;
        m.mana = static_cast<int16_t>(std::min(m.mana + n, static_cast<int>(m.maxMana)));
    }
    // Copied even when no point was gained, so the record also picks up mana changed elsewhere.
    pc.mana = m.mana;
}

// Cooldowns of the usable items and the recharge of self-recharging items in the hero's
// slots 0..339.
void TickItemTimers(int row, float dt) {
    PCRecord& pc = gPCData[row];
    const int32_t ms = static_cast<int32_t>(dt * 1000.0f);
    const bool sneaking = (Monster[row].flags & MONF_SNEAK) != 0;
    for (int slot = 0; slot <= kLastTimedSlot; ++slot) {
        ItemInstance& inst = pc.inventory[slot];
        if (inst.itemId == 0) continue;
        const ItemDef& def = Item_Def(inst.itemId);
        switch (def.itemClass) {
            case ITEMCLASS_SPELL0:
            case ITEMCLASS_POTION:
            case ITEMCLASS_SCROLL:
            case ITEMCLASS_CRYSTAL:
            case ITEMCLASS_SPELL2:
            case ITEMCLASS_SPELL3:
            case ITEMCLASS_SPELL4:
                // Leaves the switch for the timer code below, whereas the `continue` in the
                // default case skips to the next slot.
                break;
            default:
                if (def.useRule != kUseRuleTimed && !SelfRecharging(def)) continue;
        }
        const bool held = def.itemClass == ITEMCLASS_SPELL4 && def.spellId == kSpellFightOnly && sneaking;
        // Comparing before subtracting keeps the cooldown from going below zero.
        if (!held) inst.cooldownLeft = inst.cooldownLeft > ms ? inst.cooldownLeft - ms : 0;
        // Self-recharging weapons, and the timed items that recharge the same way.
        if (def.chargeMode != kChargeSelf) continue;
        float seconds = dt;
        if (inst.itemId == kFastRechargeItem)
            seconds += dt * static_cast<float>(pc.skills[kSkillFastRecharge].level) * 0.1f;
        Recharge(inst, def, seconds);
    }
}
}  // namespace

void PC_RegenTick(int row, float frameSeconds) {
    if (row < 0 || row >= kPartySize || !Monster[row].inUse) return;
    PCRecord& pc = gPCData[row];
    // On a machine without authority, only the local player's own heroes are advanced.
    if (!Net_HasWorldAuthority() && pc.owner != gNetState.localPlayerId) return;
    RegenMana(row, frameSeconds);
    // Without the skill this countdown stands still. Level 2 gives 20 steps an hour.
    if (pc.countdownA > 0 && pc.skills[kSkillCountdownA].level > 0) {
        const Countdown c = CountDownByPeriod({pc.countdownA, pc.countdownAAccum},
                                              int64_t{pc.skills[kSkillCountdownA].level} * 10, frameSeconds);
        pc.countdownA = c.value;
        pc.countdownAAccum = c.accum;
    }
    // Runs even at skill level 0, at 5 steps an hour or one per 12 minutes; level 1 doubles that.
    // Widening to 64 bits comes before the arithmetic so a large level cannot overflow.
    if (pc.countdownB > 0) {
        const Countdown c = CountDownByPeriod({pc.countdownB, pc.countdownBAccum},
                                              (int64_t{pc.skills[kSkillCountdownB].level} + 1) * 5, frameSeconds);
        pc.countdownB = c.value;
        pc.countdownBAccum = c.accum;
    }
    TickItemTimers(row, frameSeconds);
}

void Creature_RechargeItems(int row, float frameSeconds) {
    if (!Net_HasWorldAuthority() || !Monster_RowInTable(row)) return;
    for (int i = 0; i < kCarriedRulesItems; ++i) {
        ItemInstance& inst = Monster[row].items[i];
        // Carried items that are not equipped gain no charge, and cooldowns are not touched here.
        if (inst.itemId == 0 || !(inst.flags & INST_EQUIPPED)) continue;
        const ItemDef& def = Item_Def(inst.itemId);
        if (SelfRecharging(def)) Recharge(inst, def, frameSeconds);
    }
}

void Party_RegenTick() {
    if (!Net_HasWorldAuthority()) return;
    bool sendFrame = false;
    gRegenClockMs += gFrameMs;
    if (gRegenClockMs > kSendPeriodMs) {
        gRegenClockMs = 0;
        sendFrame = true;
    }
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        int row = gPartyList[i];
        // The row is range-checked before it indexes any table.
        if (row < 0 || row >= kPartySize || !Monster[row].inUse || gPCData[row].lifeState != LIFE_ACTIVE) continue;
        Monster[row].ackWord = 0;
        gPCData[row].ackWord = 0;
        if (RegenMember(row)) gRegenChanged[row] = true;
    }
    // Without a network game the changed marks are kept, not cleared.
    if (!sendFrame || !gNetState.running) return;
    // Goes over all eight rows rather than the party list, so a hero that left the list after
    // healing still has its value sent.
    for (int row = 0; row < kPartySize; ++row)
        if (gRegenChanged[row]) {
            gRegenChanged[row] = false;
            NetMsg_PCSTAT(row, kPCStatHitPoints, Monster[row].hitPoints);
        }
}
