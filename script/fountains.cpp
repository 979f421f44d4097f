/*
 * Keeps the spoke's fountains and applies one random effect when a creature drinks.
 * Fountains_Create refills the list through Fountain_Make, so gSpokeNumber must be set first.
 * Fountain_Use then matches an object tag to an entry and hands its index to Fountain_ApplyEffect,
 * which rolls an amount, picks an effect bit and changes the Monster row. Party rows also have a
 * gPCData record, and the changes to hit points, mana, cured statuses and life state made here are
 * written to both.
 */
#include "script/fountains.h"

#include <algorithm>

#include "characters/pc_record.h"
#include "creatures/attack_defence.h"
#include "creatures/conditions.h"
#include "creatures/hit_reactions.h"
#include "creatures/monster_data.h"
#include "creatures/statuses.h"
#include "net/effect_messages.h"
#include "net/script_messages.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/player_object_services.h"
#include "objects/world_items.h"
#include "shell/entry.h"
#include "shell/random.h"
#include "shell/spoke.h"

Fountain gFountains[MAX_FOUNTAINS];
int32_t gFountainCount = 0;

namespace {

constexpr int kFountainSides = 6;  // an effect's amount: power dice of 6 sides + power
constexpr int kSoundHeal = 52;
constexpr int kSoundCondition = 55;
constexpr int kConditionFountain = 13;
constexpr int32_t kConditionTime = 60000;
constexpr int32_t kSleepTime = 3600000;
constexpr int kStunAnim = 143;
constexpr int kSleepAnim = 157;
constexpr int kPoisonDamageType = 3;

struct BuiltInFountain {
    int spoke, worldTag, mask, power;
};
constexpr BuiltInFountain kBuiltInFountains[] = {
    {47, 100059, 0x8, 3},
    {47, 100014, 0x8, 3},
    {47, 100018, 0x800, 3},
    {47, 100263, 0x800, 3},
};

// Effect bits that send the creature's state to the peers, and those that drop its stuck missiles.
constexpr uint32_t kSendsState = 0x6DF;   // 0-4, 6, 7, 9, 10
constexpr uint32_t kDropsMissiles = 0xF;  // 0-3

void PlayOnRow(int row, int sound) {
    const float zero[3] = {0, 0, 0};
    NetMsg_SFX(sound, 1, row, zero);
}

// Power 0 heals fully. Otherwise 30 points plus 12 with a maximum of 35 gives 35. The second max
// keeps hit points already above the maximum, so a drink never lowers them.
void Heal(int row, int amount, int power) {
    MonsterData& m = Monster[row];
    const int raised = power == 0 ? m.maxHitPoints : std::min<int>(m.hitPoints + amount, m.maxHitPoints);
    m.hitPoints = static_cast<int16_t>(std::max<int>(m.hitPoints, raised));
    if (row < kPartySize) gPCData[row].hitPoints = m.hitPoints;
}

// Clears the poison timer along with the statuses, in the creature and, for a party row, in its
// saved record too.
void Cure(int row) {
    MonsterData& m = Monster[row];
    for (int s : {STATUS_4, STATUS_POISON, STATUS_CHOKING}) m.statuses[s].value = 0;
    m.poisonTimer = 0;
    if (row >= kPartySize) return;
    PCRecord& pc = gPCData[row];
    for (int s : {STATUS_4, STATUS_POISON, STATUS_CHOKING}) pc.statuses[s] = 0;
    pc.poisonTimer = 0;
}

}  // namespace

void Fountain_Make(int worldTag, int mask, int power) {
    if (gFountainCount >= MAX_FOUNTAINS) FatalError("Fountain_Make:: MAX_FOUNTAINS EXCEEDED!");
    gFountains[gFountainCount++] = Fountain{worldTag, mask, static_cast<int16_t>(power), {}};
}

void Fountains_Create() {
    gFountainCount = 0;
    for (const BuiltInFountain& f : kBuiltInFountains)
        if (f.spoke == gSpokeNumber) Fountain_Make(f.worldTag, f.mask, f.power);
}

// The first entry whose world tag resolves to `objectTag` settles the call, so a second entry for
// the same object is never reached.
int Fountain_Use(int row, int32_t objectTag) {
    if (!Monster_RowInTable(row) || !CanMonsterAct(row)) return -1;
    for (int i = 0; i < gFountainCount; ++i) {
        const int tagIndex = WorldTagToIndex(gFountains[i].worldTag);
        // A world tag that resolves to no index is skipped before gOBJTag is read with it.
        if (tagIndex < 0 || gOBJTag[tagIndex] != objectTag) continue;
        const int index = ObjTag_IsProp(objectTag) ? ObjTag_ToWorldIndex(objectTag) : -1;
        if (index >= 0 && gTerrObj[index] && (PropRec_Flags(gTerrObjRecNo[index]) & PROPF_FOUNTAIN))
            Fountain_ApplyEffect(row, i);
        return 0;
    }
    return -1;
}

void Fountain_ApplyEffect(int row, int index) {
    if (!Monster_RowInTable(row) || index < 0 || index >= gFountainCount) return;
    MonsterData& m = Monster[row];
    if (!m.inUse || m.lifeState != LIFE_ACTIVE) return;
    const Fountain& f = gFountains[index];
    int bits[kFountainEffects], count = 0;
    // Collects the set bits so that each has an equal chance: mask 0x800 leaves only bit 11, and
    // 0x8 only bit 3. Bits above 11 are ignored.
    for (int b = 0; b < kFountainEffects; ++b)
        if (f.mask & (1 << b)) bits[count++] = b;
    // An empty mask must leave before the random pick, which needs at least one choice.
    if (count == 0) return;
    // Power 3 means three six-sided dice plus 3, from 6 to 21. It is rolled before the effect is
    // known, also for effects that do not use it.
    const int amount = RollCombatDice(f.power, kFountainSides, f.power);
    const int bit = bits[Rand_Below(static_cast<uint32_t>(count))];
    switch (bit) {
        case 0:
            m.mana = static_cast<int16_t>(std::max(0, m.mana - amount));
            if (row < kPartySize) gPCData[row].mana = m.mana;
            break;
        case 1:
            Heal(row, amount, f.power);
            PlayOnRow(row, kSoundHeal);
            break;
        case 2:
            Cure(row);
            PlayOnRow(row, kSoundHeal);
            break;
        case 3:
            Heal(row, amount, f.power);
            Cure(row);
            PlayOnRow(row, kSoundHeal);
            break;
        case 4:
            // When the poison does not take, nothing has changed, so the state message below is
            // skipped.
            if (!PoisonMonster(row, -1, f.power, kPoisonDamageType)) return;
            break;
        case 6:
            // Keeps the longer of the old and new knockdown; an amount of 10 gives 10000.
            m.statuses[STATUS_KNOCKDOWN].value = std::max(m.statuses[STATUS_KNOCKDOWN].value, amount * 1000);
            StunMonster(row, amount * 1000, kStunAnim);
            break;
        case 7:
            // The life state is set before the stun and copied to the party record, so both agree
            // when the state is sent.
            m.lifeState = LIFE_DOWNED;
            if (row < kPartySize) gPCData[row].lifeState = LIFE_DOWNED;
            StunMonster(row, kSleepTime, kSleepAnim);
            break;
        case 11:
            ApplyMonsterCondition(row, kConditionFountain, 0, kConditionTime);
            PlayOnRow(row, kSoundCondition);
            break;
        default:  // 5 and 8 give nothing; 9 and 10 only send the state
            break;
    }
    // Comes after the switch so that the message carries the changed values.
    if (kSendsState & (1u << bit)) NetMsg_PMAN(row);
    if (kDropsMissiles & (1u << bit)) DropAllAttachedItems(row);
}
