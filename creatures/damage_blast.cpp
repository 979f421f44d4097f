// Blasts: damage to one creature or to every creature around a point, weaker towards the
// outer radius, blocked by raised shields, resisted, and followed by fire, ice, conditions
// and statuses by the blast's flags.
#include <algorithm>
#include <cstdio>

#include "creatures/attack_defence.h"
#include "creatures/attack_specials.h"
#include "creatures/burning.h"
#include "creatures/combat_sounds.h"
#include "creatures/combat_visuals.h"
#include "creatures/combat_wear.h"
#include "creatures/conditions.h"
#include "creatures/hit_reactions.h"
#include "creatures/statuses.h"
#include "creatures/combat_services.h"
#include "creatures/creature_search.h"
#include "creatures/damage.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "net/effect_messages.h"
#include "net/fight_messages.h"
#include "net/player_table_messages.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "shell/random.h"

namespace {

// Blast flag bits.
constexpr int kBlastFire = 0x1, kBlastVisual = 0x2, kBlastFreeze = 0x4, kBlastNoReact = 0x8, kBlastCondition = 0x10,
              kBlastStatus = 0x20, kBlastDrainBonus = 0x40;

// Turns a blast into separate hits. Each victim's amount falls off with distance, passes the
// shield and resistance steps, then goes through DealBlast to DamageMonster, and only a hit that
// dealt something leads to life drain and BlastExtras. One entry point handles a single known
// creature, the other searches around the centre and rolls anew for each. The damage type is first
// split into a mode, which decides on blocking, sounds and reactions, and a resistance type.
bool NoBlock(int mode) { return mode == DMODE_BLAST_POISON || mode == DMODE_BLAST_5B || mode == DMODE_BLAST_5; }
bool NoReact(int mode) {
    return NoBlock(mode) || mode == DMODE_QUIET || mode == DMODE_BLAST_NOREACT;
}
int BlockSound() { return Rand_Below(2) ? 479 : 478; }
float ObjectRadius(int row) { return Monster[row].obj ? Monster[row].obj->radius : 0.0f; }

// The mode and the resistance type of a blast's damage type.
void BlastMode(int type, bool allowNoReact, int* mode, int* resistType) {
    *mode = type;
    *resistType = type;
    // Types 3 and 5 keep their number for resistance while their mode turns negative, which is
    // what skips block, sound and reaction. Type -7 is resisted as type 5.
    if (type == -9 && allowNoReact) {
        *mode = DMODE_BLAST_NOREACT;
        *resistType = 0;
    } else if (type == 3) {
        *mode = DMODE_BLAST_POISON;
    } else if (type == 5) {
        *mode = DMODE_BLAST_5B;
    } else if (type == -7) {
        *mode = DMODE_BLAST_5;
        *resistType = 5;
    }
}

// Damage after the raised shield and the resistance: the hit, its hurt sound and armour wear.
int DealBlast(int row, int amount, int attacker, int mode, int resistType) {
    const int hurtSound = NoBlock(mode) || mode == DMODE_QUIET ? -1 : BlockSound();
    // Armour wears by the amount before DamageMonster reduces it, even if that call then deals
    // nothing.
    WearPCArmour(row, amount, resistType);
    char text[64];
    return DamageMonster(row, amount, attacker, text, hurtSound, mode, 0);
}

// The follow-ups of a blast that hurt: visual, reaction, floating text, fire, ice, extras.
void BlastExtras(int row, int attacker, int amount, int dealt, const float* centre, float outer, int mode, int flags,
                 int fireKind, bool partyNoReact) {
    if (flags & kBlastVisual) {
        const float* p = Monster[row].position;
        NetMsg_EFX(102, p, nullptr, p, 0, 0x20000000 + row, 0, 0, 0);
    }
    const bool noReact = (flags & kBlastNoReact) || partyNoReact;
    // The reaction is scaled by the amount that reached the victim, while the floating text shows
    // what was dealt after armour and level scaling.
    if (!noReact && !NoReact(mode)) ReactMonsterToHit(attacker, row, amount, centre);
    char text[32];
    std::snprintf(text, sizeof text, "%d", dealt);
    NetMsg_HITMSG(attacker, row, -1, text);
    if (flags & kBlastFire) {
        // An amount of 9 gives n = 4 and 3500; the cap of 5000 is reached at n = 10, an amount of
        // 20.
        const int n = std::max(1, amount / 2);
        SetMonsterOnFire(row, fireKind, centre, outer, 256.0f, std::min(5000, 250 * n + 2500), n, 1);
    } else if (flags & kBlastFreeze) {
        // Fire wins when both flags are set; the condition and the status below are independent of
        // either.
        FreezeMonster(row, 8000, 4);
    }
    if (flags & kBlastCondition) ApplyConditionByAttack(row, attacker, 8, 6000);
    if (flags & kBlastStatus) ApplyStatusEffect(row, attacker, 3, 2000);
}

}  // namespace

void DamageMonsterByBlast(int row, int amount, int attacker, const float* centre, int outer, int inner, int sound,
                          int damageType, int flags, int fireKind, int fromAttacker) {
    int mode, resistType;
    BlastMode(damageType, true, &mode, &resistType);
    // Heard at the centre even when the row turns out to be gone or out of reach.
    if (sound != -1) NetMsg_SFX(sound, 4, -1, centre);
    if (!Monster_RowInTable(row) || !Monster[row].inUse) return;
    // Measured from the creature's edge plus 512, so a creature of radius 100 whose distance is
    // 612 counts as 1024 away.
    const float d = std::max(0.0f, DistanceToCreature(row, centre) - ObjectRadius(row) + 512.0f);
    if (d > static_cast<float>(outer)) return;
    if (outer - inner > 0 && d > static_cast<float>(inner)) {
        const int span = outer - inner;
        // Full damage up to the inner radius, then a straight fall to 0 at the outer one: with
        // radii 1000 and 200, 50 points at 600 become 25.
        amount = std::min(amount, amount * (span - static_cast<int>(d - static_cast<float>(inner))) / span);
    }
    // Leaving here skips the NPC notice too, unlike a blocked or fully resisted hit, which still
    // counts as an attack.
    if (amount < 1 || Monster[row].hitPoints <= 0) return;
    if (!NoBlock(mode)) {
        const bool useAttacker = fromAttacker && Monster_RowInTable(attacker) && Monster[attacker].inUse;
        // The shield is tested against the attacker's position when the caller asks for it and the
        // attacker still exists, otherwise against the centre.
        const float* origin = useAttacker ? Monster[attacker].position : centre;
        amount = BlockMeleeDamage(row, origin, amount, resistType);
        if (amount <= 0) {
            const float zero[3] = {0, 0, 0};
            NetMsg_SFX(BlockSound(), 1, row, zero);
            NotifyNPCAttacked(attacker, row);
            return;
        }
    }
    amount = ApplyDamageResistance(row, resistType, amount, -1, attacker);
    if (amount > 0) {
        const int dealt = DealBlast(row, amount, attacker, mode, resistType);
        if (dealt > 0) {
            // The heal is worked out from the amount before armour, whereas the area blast passes
            // a reduced random one.
            DrainLifeOnHit(attacker, amount, flags & kBlastDrainBonus, 2);
            const bool partyNoReact = row < kPartyRows && Monster[row].bodyState == BODY_NO_REACTION;
            BlastExtras(row, attacker, amount, dealt, centre, static_cast<float>(outer), mode, flags, fireKind,
                        partyNoReact);
        }
    }
    NotifyNPCAttacked(attacker, row);
}

void DamageMonstersInBlast(int attacker, int reactionTarget, const float* centre, float outer, float inner, int count,
                           int sides, int bonus, int sideFilter, int damageType, int sound, int flags, int fireKind) {
    int mode, resistType;
    BlastMode(damageType, false, &mode, &resistType);
    if (sound != -1) NetMsg_SFX(sound, 4, -1, centre);
    // Heroes are spared from a hero's blast unless player combat is on, and from that of a
    // creature whose status 11 is 1 to 8.
    const bool partyAttacker = attacker >= 0 && attacker < kPartyRows;
    const bool sidesWithParty = Monster_RowInTable(attacker) && Monster[attacker].statuses[11].value >= 1 &&
                                Monster[attacker].statuses[11].value <= 8;
    // The list lives in the rows' links, which a hit's reactions may search anew: copy it.
    int rows[MAX_MONSTER];
    float edges[MAX_MONSTER];
    int listed = 0;
    // The search reaches 2048 further than the blast because the creature's radius is subtracted
    // afterwards; a large body may be touched while its listed distance lies outside.
    for (int r = ListMonstersInRadius(centre, outer + 2048.0f); r >= 0 && listed < MAX_MONSTER;
         r = Monster[r].radiusLink) {
        rows[listed] = r;
        edges[listed++] = Monster[r].radiusDistance;
    }
    for (int i = 0; i < listed; ++i) {
        const int row = rows[i];
        if (row == attacker) continue;
        if (row < kPartyRows && ((partyAttacker && gPvpMode <= 0) || sidesWithParty)) continue;
        MonsterData& m = Monster[row];
        if (!m.inUse) continue;
        if (sideFilter == 1 || sideFilter == 2) {
            // Type 3 or 6 is hit under filter 2 but not under filter 1. Rows without a record are
            // passed over by both.
            const int cls = m.rec ? m.rec->data.creatureType : -1;
            const bool wide = cls == 2 || cls == 3 || cls == 4 || cls == 6 || cls == 7;
            const bool narrow = cls == 2 || cls == 4 || cls == 7;
            if (!m.rec || (sideFilter == 2 ? !wide : !narrow)) continue;
        }
        // Rolled inside the loop, so each victim gets its own dice.
        int amount = RollDice(count, sides, bonus);
        const float edge = std::max(0.0f, edges[i] - ObjectRadius(row));
        // With radii 1000 and 200, 50 points at an edge distance of 600 become 25; at 1100 the
        // result is -6 and the row is skipped below.
        if (outer - inner > 0 && edge > inner)
            amount = std::min(amount, static_cast<int>((outer - inner - (edge - inner)) * amount / (outer - inner)));
        if (amount <= 0 || m.hitPoints <= 0) continue;
        if (!NoBlock(mode)) {
            amount = BlockMeleeDamage(row, centre, amount, resistType);
            if (amount > 0) amount = ApplyDamageResistance(row, resistType, amount, -1, attacker);
        }
        if (amount <= 0) {
            // NPC 52's fire still sets NPC 50 alight when shield or resistance left no damage.
            if (m.npcNumber == 50 && Monster_RowInTable(attacker) && Monster[attacker].npcNumber == 52 &&
                (flags & kBlastFire))
                SetMonsterOnFire(row, fireKind, centre, outer, 256.0f, 3000, 0, -1);
            continue;
        }
        const int dealt = DealBlast(row, amount, attacker, mode, resistType);
        if (dealt <= 0) continue;
        // An amount of 20 passes 10 to 20 on to the life drain.
        const int drain = amount / 2 + static_cast<int>(amount / 2 > 0 ? Rand_Below(amount / 2) : 0) +
                          static_cast<int>(Rand_Below(2));
        DrainLifeOnHit(attacker, drain, flags & kBlastDrainBonus, 2);
        const bool partyNoReact = row < kPartyRows && m.bodyState == BODY_NO_REACTION;
        BlastExtras(row, attacker, amount, dealt, centre, outer, mode, flags, fireKind, partyNoReact);
    }
    // Only the named target is notified, once and whether or not it was hit; other NPCs caught in
    // the blast are not notified from here.
    NotifyNPCAttacked(attacker, reactionTarget);
}
