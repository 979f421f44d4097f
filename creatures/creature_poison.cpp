// Poison ticks and the fade-out of a creature leaving the world.
#include "creatures/creature_poison.h"

#include <cstdint>

#include "characters/pc_record.h"
#include "creatures/attack_defence.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/damage.h"
#include "creatures/monster_data.h"
#include "creatures/monster_update.h"
#include "creatures/statuses.h"
#include "net/combat_messages.h"
#include "net/net_state.h"
#include "net/script_messages.h"
#include "shell/frame_clock.h"
#include "shell/random.h"

int32_t gPoisonInterval[kPoisonStrengths];

namespace {
constexpr int kStatusPoison = 6;
constexpr int kPoisonDamageType = 3;
constexpr int kFadeTarget = 255;
constexpr int kFadeMs = 500;
constexpr int kPoisonDeath = 1000000;

// Party rows keep a second copy of their hit points in gPCData; both must change together.
void SetHitPoints(int row, int16_t hp) {
    Monster[row].hitPoints = hp;
    if (row < kPartyRows) gPCData[row].hitPoints = hp;
}
}  // namespace

void InitPoisonIntervals() {
    gPoisonInterval[0] = 60000;
    // Each step is 0.6 of the one before: 60000, 36000, 21600 and so on, so entry i belongs to
    // strength i + 1.
    for (int i = 1; i < kPoisonStrengths; ++i)
        gPoisonInterval[i] = static_cast<int32_t>(static_cast<float>(gPoisonInterval[i - 1]) * 0.6f);
}

void UpdateMonsterPoison(int row) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    const int32_t strength = m.statuses[kStatusPoison].value;
    if (strength <= 0 || m.lifeState != LIFE_ACTIVE) return;
    // Caps the strength for the roll and the table index only; the status itself keeps its full
    // value.
    const int32_t used = strength < kPoisonStrengths ? strength : kPoisonStrengths;
    int32_t resistance = m.resistances[kPoisonDamageType];
    if (row < kPartyRows) resistance += GetPCResistBonus(&gPCData[row], kPoisonDamageType);
    // On the creature tick, resistance may wear the poison down by one. Strength 1 rolls below
    // 200, so resistance 50 succeeds one time in four; strength 3 rolls below 400, one in eight.
    if (gCreatureTick150 && static_cast<int32_t>(Rand_Below(static_cast<uint32_t>(100 * (used + 1)))) < resistance) {
        SetMonsterStatus(row, kStatusPoison, strength - 1);
        NetMsg_AFFLI(row);
    }
    // The timer counts down as an unsigned value; a time past it has run out.
    const uint32_t timer = static_cast<uint32_t>(m.poisonTimer);
    const uint32_t step = static_cast<uint32_t>(gFrameMs);
    if (timer > step) {
        m.poisonTimer = static_cast<int32_t>(timer - step);
        return;
    }
    // Resistance lengthens the interval; a creature weak to poison ticks at the plain one.
    const uint32_t interval = static_cast<uint32_t>(gPoisonInterval[used - 1]);
    const uint32_t lengthen = resistance > 0 ? static_cast<uint32_t>(resistance) : 0u;
    // Each 50 points of resistance add one more full interval: at strength 1, resistance 25 gives
    // 60000 + 30000 = 90000 ms.
    m.poisonTimer = static_cast<int32_t>(interval + interval * lengthen / 50u);
    if (row < kPartyRows) gPCData[row].poisonTimer = m.poisonTimer;
    if (m.hitPoints > 1) {
        SetHitPoints(row, static_cast<int16_t>(m.hitPoints - 1));
        NetMsg_PMAN(row);
        return;
    }
    // The last point is not taken here: the row is held at 1 and a huge poison hit goes through
    // DamageMonster, which handles the death.
    SetHitPoints(row, 1);
    char text[256] = "";
    DamageMonster(row, kPoisonDeath, -1, text, -1, DMODE_BLAST_POISON, 0);
}

// The first call clears two statuses and starts the tint; later calls wait for it to end.
// DeactivateMonster then swaps the fading flag for the inactive one, so further calls return at
// once.
void FadeOutMonster(int row) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    if (m.flags & MONF_INACTIVE) return;
    if (!(m.flags & MONF_FADING)) {
        SetMonsterStatus(row, 12, 0);
        SetMonsterStatus(row, 13, 0);
        if (gNetState.running && gNetState.isHost) NetMsg_AFFLI(row);
        m.flags |= MONF_FADING;
        SetMonsterTint(row, 1, m.tintLevel, kFadeTarget, kFadeMs);
    }
    if (m.tintDirection != 0) return;
    // Party rows stay faded but are not deactivated here.
    if (Net_HasWorldAuthority() && row >= kPartyRows) DeactivateMonster(row);
}
