// The fight operation: who may swing, with which weapon, which attack, its animation and
// the events that resolve its blows and play its swings; and the throw of a weapon.
#include "creatures/fight.h"

#include <algorithm>
#include <cmath>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/pc_traits.h"
#include "creatures/cast_emitter.h"
#include "creatures/combat_events.h"
#include "creatures/combat_services.h"
#include "creatures/combat_sounds.h"
#include "creatures/conditions.h"
#include "creatures/creature_actions.h"
#include "creatures/creature_anims.h"
#include "creatures/creature_appearance.h"
#include "creatures/creature_search.h"
#include "creatures/creature_targets.h"
#include "creatures/creature_upkeep.h"
#include "creatures/damage.h"
#include "creatures/fight_local.h"
#include "creatures/melee_hit.h"
#include "creatures/monster_data.h"
#include "creatures/statuses.h"
#include "net/effect_messages.h"
#include "net/fight_messages.h"
#include "net/player_table_messages.h"
#include "objects/bone_emitters.h"
#include "objects/fire_swords.h"
#include "objects/gobj.h"
#include "objects/model_trace.h"
#include "objects/object_attach.h"
#include "shell/status_message.h"
#include "world/bsp.h"
#include "world/world_trace.h"

namespace {

// Turns an order to attack into queued events: nothing is hit at once, the blows, sweeps and
// sounds are timed to fall in step with the animation. An attack first settles weapon and target,
// and may pass over to the staff, bow or throw operation. It then fills one plan with times and
// sounds, scales it by the attacker's speed and queues what it holds. Chains of attacks live in
// the creature's comboCode, which is read to choose this attack and rewritten for the next. Heroes
// and monsters share the path but differ in targets, recovery and combos.
constexpr float kPCSearchReach = 51200.0f;
constexpr int kGlowSound = 17;  // the start sound of a weapon's or claw's glow
constexpr float kTrailStart = 0.1f;  // seconds into a hero's swing when its weapon trail starts

bool InUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }
bool IsParty(int row) { return row >= 0 && row < kPartyRows; }
bool In(int v, std::initializer_list<int> list) {
    for (int x : list)
        if (x == v) return true;
    return false;
}

// The humanoid monster kinds and the weapon style each fights with (-1: not humanoid).
int HumanoidStyle(int kind) {
    if (In(kind, {62,  78,  81,  84,  98,  100, 102, 108, 110, 112, 113, 116, 117,
                  123, 129, 130, 132, 135, 137, 138, 139, 142, 143, 158, 161}))
        return 1;
    if (In(kind, {71, 82, 133})) return 5;
    if (In(kind, {80, 94, 107, 109, 118, 144})) return 2;
    if (In(kind, {101, 114, 134})) return 3;
    if (In(kind, {136, 140, 141})) return 6;
    return -1;
}

// The weapon a swing uses: slot and item.
struct Weapon {
    int set = 0;
    int slot = -1;
    int itemId = 0;
    const ItemInstance* inst = nullptr;
};

const ItemInstance* CarriedOrInventory(int row, int slot) {
    if (IsParty(row)) return slot < 0 ? nullptr : PC_Slot(gPCData[row], slot);
    return slot >= 0 && slot < kCarriedItems ? &Monster[row].items[slot] : nullptr;
}

// A monster's second set lies in hand 2, not 1. Read it only after the choice of weapon, which can
// change the slots.
Weapon WeaponOfSet(int row, int set) {
    Weapon w;
    w.set = set;
    w.slot = IsParty(row) ? gPCData[row].weaponSlots[set] : Monster[row].weaponHands[set == 1 ? 2 : 0];
    w.inst = CarriedOrInventory(row, w.slot);
    w.itemId = w.inst ? w.inst->itemId : 0;
    return w;
}

// Bows, thrown weapons and staffs hand over to their operations; true when one did.
bool HandOver(int row, const Weapon& w) {
    const ItemDef& d = Item_Def(w.itemId);
    if (d.subtype == 3) {
        // A hero whose skill 25 is below the staff's level swings it instead: level 5 needs skill
        // 5. Level 0 asks for nothing, and monsters are not tested.
        if (IsParty(row) && d.toolLevel != 0 && d.toolLevel > gPCData[row].skills[25].level) return false;
        const bool charged = w.inst && w.inst->count > 0;
        const bool needsNone = d.chargeMode == 0;
        // A staff fires with charges left, when its mode needs none, or without flag 0x20000; an
        // empty one that has the flag is swung.
        if (charged || needsNone || !(d.flags & 0x20000)) {
            FireStaff(row, w.set, d.chargeLabel);
            return true;
        }
        return false;
    }
    if (d.subtype == 2) {
        ShootBow(row, w.set);
        return true;
    }
    if (d.subtype == 1) {
        ThrowMonsterWeapon(row, w.set);
        return true;
    }
    return false;
}

// The preferred target of a PC: its own target unless that cannot be fought.
int PCPreferredTarget(int row) {
    const int t = Monster[row].targetRow;
    if (t < kPartyRows || !InUse(t)) return -1;
    const MonsterData& m = Monster[t];
    if ((m.flags & MONF_INACTIVE) || (m.lifeState != LIFE_ACTIVE && m.lifeState != LIFE_DOWNED)) return -1;
    return t;
}

// The PC's attack by weapon style and movement.
int PCAttack(const MonsterData& m, int style) {
    int attack = style == 6 ? 47 : 21;
    if (m.bodyState != BODY_MOVING) return attack;
    switch (m.moveState) {
        case 1:
        case 2:
        case 17:
        case 18:
        case 20:
            return style == 6 ? 47 : 21;
        case 5:
        case 24:
            return style == 6 ? 55 : 27;
        case 6:
        case 25:
            return style == 6 ? 51 : 27;
        case 7:
        case 26:
            return 1;
        case 8:
            return style == 6 ? 59 : 1;
        default:
            return attack;
    }
}

// A known code replaces the attack; 0 and unknown codes keep it. Code 61 leads to 22, 62 to 23,
// and 63 to 26 for styles 1, 3 and 4 but to 24 for the rest.
int ContinueCombo(int attack, int combo, int style) {
    switch (combo) {
        case 31:
            return 48;
        case 32:
            return 49;
        case 33:
        case 34:
            return 43;
        case 41:
            return 52;
        case 42:
            return 53;
        case 43:
        case 44:
            return 44;
        case 51:
            return 56;
        case 52:
            return 57;
        case 53:
        case 54:
            return 45;
        case 61:
            return 22;
        case 62:
            return 23;
        case 63:
            return In(style, {1, 3, 4}) ? 26 : 24;
        case 64:
            return 26;
        case 71:
            return 28;
        case 72:
            return 29;
        case 73:
            return In(style, {1, 3, 4, 5}) ? 32 : 30;
        case 74:
            return 32;
        default:
            return attack;
    }
}

// A PC's finisher offer and the chains its style cuts.
void PCComboBookkeeping(MonsterData& m, int attack, int style, int combo, int skillLevel) {
    if (combo != 0) {
        m.comboCode = 0;
    } else if (skillLevel > 4) {
        if (attack >= 21 && attack <= 25) {
            m.finisherCode = 64;
            m.finisherWindow = style == 2 ? 700 : (style == 5 ? 1000 : 400);
        } else if (attack >= 27 && attack <= 31) {
            m.finisherCode = 74;
            m.finisherWindow = In(style, {3, 4, 5}) ? 800 : 400;
        } else if (attack >= 47 && attack <= 50) {
            m.finisherCode = 34, m.finisherWindow = 800;
        } else if (attack >= 51 && attack <= 54) {
            m.finisherCode = 44, m.finisherWindow = 1200;
        } else if (attack >= 55 && attack <= 58) {
            m.finisherCode = 54, m.finisherWindow = 1200;
        }
    }
    const int code = m.comboCode;
    // These codes lead to closing attacks. Erasing them keeps a plain follow-up from getting
    // there; the way left is the finisher offer, passed in as `combo`.
    bool cut = In(code, {33, 34, 43, 44, 53, 54, 74, 64});
    if (style == 0 && (code == 62 || code == 72)) cut = true;
    if (code == 63 && In(style, {1, 3, 4})) cut = true;
    if (code == 73 && In(style, {1, 3, 4, 5})) cut = true;
    if (cut) m.comboCode = 0;
}

void QueueSweep(int row, int target, int reach, int a, int b, float spread, float time, int flags, int itemId,
                int attack, int slot) {
    // The list is a global, so a copy is taken and the loop keeps this sweep's targets whatever
    // happens to it meanwhile.
    ListSweepTargets(row, static_cast<float>(reach), a, b, spread);
    const SweepTargetList list = gSweepTargets;
    for (int i = 0; i < list.count; ++i) {
        const int t = list.row[i];
        // A hero's sweep spares the other party members unless PvP is on or the member is the
        // chosen target.
        if (IsParty(row) && IsParty(t) && gPvpMode <= 0 && t != target) continue;
        // The item sits in the low 16 bits and the flags above them: item 192 with flags 2 is sent
        // as 131264. Each target's weight is added to the time, so the sweep reaches them one
        // after another.
        ZEMEvent_AddEvent(row, t, ZEMEV_MELEEHIT, itemId + (flags << 16), time + list.weight[i], 0, attack, slot);
    }
}

// The element glow of a weapon on hand `key`.
void StartElementGlow(int row, int itemId, int key, float stopTime) {
    const ItemDef& d = Item_Def(itemId);
    int effect = 95, second = -1;
    switch (d.hitElement) {
        case 57:
            effect = 116;
            break;
        case 58:
            effect = itemId == 192 ? 95 : 110;
            break;
        case 74:
            effect = 9, second = 10;
            break;
        case 85:
            effect = 126;
            break;
        default:
            break;
    }
    const int32_t textures[3] = {second, -1, -1};
    StartCastEmitter(row, effect, key, textures, kGlowSound, -1, itemId, stopTime);
}

// Monsters pass on the flag alone, and so does level 0. A hero may be up to three levels short but
// needs at least one: level 5 takes skill 2, level 2 still takes skill 1.
bool MeetsElement(int row, const ItemDef& d) {
    if (!(d.flags & 0x10000)) return false;
    if (d.toolLevel == 0 || !IsParty(row)) return true;
    const int level = gPCData[row].skills[25].level;
    return level > 0 && level >= d.toolLevel - 3;
}

int SwishSound() { return Rand_Below(2) ? 494 : 493; }

}  // namespace

// `combo` other than 0 overrides the stored chain code. A hero may swing without a target, while a
// monster without one gives up before its state changes.
void OPFIGHT(int row, int target, int combo) {
    if (row < 0 || !Monster_RowInTable(row) || !CanMonsterAct(row) || IsChoking(row)) return;
    MonsterData& m = Monster[row];
    // Read once here and put into every blow queued below, so a later change of the creature's
    // flags doesn't alter this attack.
    const int flag8 = (m.flags & MONF_SNEAK) ? HITF_SNEAK : 0;
    // Bit n of the mask stands for condition type n: 0x40000 is type 18 and 0x4 is type 2.
    // Attacking ends both.
    if (m.conditionMask & 0x40000) RemoveMonsterConditionType(row, 18);
    if (m.conditionMask & 0x4) RemoveMonsterConditionType(row, 2);
    int cry = static_cast<int>(Rand_Below(2));
    m.extraDelay = 0;
    const bool pc = IsParty(row);

    // The weapon.
    Weapon w;
    if (pc) {
        // The weapon depends on the target found, so the search comes first. Without a target the
        // first weapon is selected and the swing goes into the air.
        target = FindHitTarget(row, PCPreferredTarget(row), kPCSearchReach);
        int set = 0;
        if (target >= 0)
            set = PCChooseWeaponSet(row, target);
        else
            PCSelectWeapon(row, gPCData[row].weaponSlots[0]);
        w = WeaponOfSet(row, set);
        if (HandOver(row, w)) return;
    } else {
        int set = 0;
        const Weapon second = WeaponOfSet(row, 1);
        // One time in three, and never in the middle of a chain, a monster takes its second
        // weapon, provided the check finds it usable on the target.
        if (m.comboCode == 0 && second.itemId != 0 && Rand_Below(3) == 0 &&
            MonsterWeaponUsableOn(row, target, second.slot) == 0)
            set = 1;
        if (m.modelKind == 16 && m.obj && (m.obj->motionState & 0x2)) set = 0;
        if (set != 1) {
            // The choice may put another weapon into the hand. A chain begun with the old one is
            // then dropped.
            const int16_t before = m.weaponHands[0];
            MonsterChooseWeaponSet(row, target);
            if (m.weaponHands[0] != before) m.comboCode = 0;
        }
        w = WeaponOfSet(row, set);
        if (HandOver(row, w)) return;
        if (m.modelKind == 40) DetachItem(row, 26, 1);
        // The target is tested against the reach of the weapon finally chosen, which is why this
        // follows the weapon choice.
        target = FindHitTarget(row, target, static_cast<float>(Item_Def(w.itemId).reach));
        if (target < 0) return;
    }
    const ItemDef& weapon = Item_Def(w.itemId);

    // Commitment.
    AttackPlan p;
    int soundA = PickSwingSoundId(row), soundB = -1;
    // Tries for a second sound that differs from the first. The limit of 16 ends the loop for a
    // creature with a single sound.
    if (soundA != -1)
        for (int tries = 0; tries < 16 && (soundB == -1 || soundB == soundA); ++tries) soundB = PickSwingSoundId(row);
    m.actionState = ACTION_ATTACKING;
    m.actionSubState = static_cast<int16_t>(w.set);
    // Trait 29 cuts a hero's recovery by a fifth for weapons of skill 6, so 1000 becomes 800, and
    // no recovery falls below 200. These are lower bounds; the animation may lengthen them below.
    if (pc) {
        int recovery = GetPCActionTime(row, 0);
        if (weapon.requiredSkill == 6 && PC_TestTraitAlive(row, 29))
            recovery = static_cast<int>(std::lround(recovery * 0.8));
        m.actionTimer = std::max(200, recovery);
    } else {
        m.actionTimer = m.bonusTotals[4] + m.actionDelay + 500;
    }
    if (FindFireSword(row) != -1) soundA = SwishSound(), soundB = SwishSound();

    // The attack.
    float speed = 1.0f;
    int style = -1;
    int attack;
    const int humanoid = pc ? -1 : HumanoidStyle(m.modelKind);
    if (pc) {
        style = gPCWeaponStyle[row];
        // Each level adds two percent: level 10 gives 1.2, and style 3 brings that down to 0.96.
        speed = 1.0f + 0.02f * gPCData[row].level;
        if (style == 3) speed *= 0.8f;
        attack = PCAttack(m, style);
    } else if (humanoid >= 0) {
        style = humanoid;
        cry = 1;
        if (style == 6) {
            if (m.obj && (m.obj->motionState & 0x2)) {
                m.comboCode = 0;
                attack = 59;
            } else {
                // The two rolls give attack 47 half the time and 55 and 51 a quarter each.
                attack = Rand_Below(2) == 1 ? 47 : (Rand_Below(2) == 1 ? 55 : 51);
            }
        } else {
            attack = Rand_Below(2) == 1 ? 21 : 27;
        }
    } else {
        // MonsterAttack fills the plan itself. As style stays -1, the humanoid combo and timing
        // step is passed over.
        attack = MonsterAttack(row, target, combo != 0 ? combo : m.comboCode, w.itemId, p);
    }
    if (style >= 0) {
        attack = ContinueCombo(attack, combo != 0 ? combo : m.comboCode, style);
        HumanoidTiming(p, attack, style);
    }
    if (pc) ScheduleSwingTrail(row, 0, FindFireSword(row), kTrailStart, p.hit);
    if (p.cry >= 0) cry = p.cry;
    // In the plan -2 keeps the sound picked above, while -1 silences it. A negative cry likewise
    // keeps the earlier roll.
    if (p.soundA != -2) soundA = p.soundA;
    if (p.soundB != -2) soundB = p.soundB;

    // Glows of claws and element weapons.
    const bool claw = weapon.attackFlags & 0x8;
    const int kind = m.modelKind;
    if (!pc && claw && In(kind, {10, 12, 13})) {
        soundA = 470 + static_cast<int>(Rand_Below(4)), soundB = 470 + static_cast<int>(Rand_Below(4));
        // These kinds attack in two calls. The first only lights the claws and spends an action;
        // the next finds the glow active, strikes, and lets it go out after 0.7 seconds.
        if (!IsBoneEmitterActive(row, 0)) {
            const int32_t none[3] = {-1, -1, -1};
            StartCastEmitter(row, 95, 0, none, kGlowSound, -1, w.itemId, 0.0f);
            m.actionState = ACTION_ATTACKING;
            m.actionSubState = static_cast<int16_t>(w.set);
            m.actionTimer = m.actionDelay + 500;
            return;
        }
        // An end already queued is removed first, so that it can't put the glow out before this
        // strike.
        ZEMEvent_RemoveEvents(row, ZEMEV_EMITTEREND, 0);
        ZEMEvent_AddEvent(row, -1, ZEMEV_EMITTEREND, 0, 0.7f, 0, 0, 0);
        cry = static_cast<int>(Rand_Below(2));
    }
    // Starts as a copy of the main weapon, so a second blow without an off-hand item is dealt with
    // the main one.
    Weapon offHand = w;
    if (MeetsElement(row, weapon)) {
        soundA = SwishSound(), soundB = SwishSound();
        // A glow that is already burning is not started again, except for an explicit combo step.
        if (!IsBoneEmitterActive(row, 0) || combo != 0) {
            const float zero[3] = {0, 0, 0};
            NetMsg_SFX(17, 1, row, zero);
            StartElementGlow(row, w.itemId, 0, p.hit + p.glow[0]);
        }
    }
    if (pc && w.set == 0 && (p.offHandSecond || p.offHandSweep2)) {
        const Weapon o = WeaponOfSet(row, 1);
        if (o.itemId != 0) {
            offHand = o;
            if ((p.second > 0 || p.offHandSweep2) && MeetsElement(row, Item_Def(o.itemId)))
                StartElementGlow(row, o.itemId, 1, p.second + p.glow[1]);
        }
    }

    // Haste and time scale.
    if (m.conditionMask & 0x80) speed *= 1.35f;
    // The same speed goes to the animation, so blows and sounds stay in step with it: a hit at 0.6
    // comes at 0.5 with speed 1.2. Times of 0 stay 0 and still mean that there is no such blow.
    for (float* t : {&p.hit, &p.swing, &p.second, &p.secondSwing, &p.sweepTime, &p.sweepSpread, &p.sweep2Time,
                     &p.sweep2Spread, &p.thirdSwing})
        *t /= speed;
    if (p.comboDelay >= 0) p.comboDelay = static_cast<int>(std::lround(p.comboDelay / speed));
    if (p.comboDelay >= 0) m.comboDelay = p.comboDelay;
    if (p.comboWindow >= 0) m.comboWindow = p.comboWindow;
    // The old code has been used by now. Clearing it here means that an attack without a successor
    // ends the chain.
    m.comboCode = 0;

    // The animation and the next step of the chain.
    int nextCombo = -1;
    const int code = ActionCodeOf(attack, kind, p, &nextCombo);
    if (code < 0) {
        ShowStatusMessage("DEBUG: OPFIGHT() NO ANIMATION FOR ATTACK");  // logged, never waits
    } else {
        SetMonsterActionAnim(row, code, 0, 1, speed);
    }
    if (nextCombo >= 0) m.comboCode = static_cast<int16_t>(nextCombo);
    if (p.hold > 0) SetMonsterHitStun(row, p.hold / speed);
    if (pc) {
        const int skill = weapon.requiredSkill;
        const int level = skill >= 0 && skill <= 56 ? gPCData[row].skills[skill].level : 0;
        PCComboBookkeeping(m, attack, style, combo, level);
    }
    // Taken after the animation has started, so that bodyTimer counts: the creature is busy for
    // the longest of its recovery, its animation and its combo delay.
    m.actionTimer = std::max({m.actionTimer, m.bodyTimer, m.comboDelay});
    if (cry) PlayMonsterSound(row, 4);

    // The events.
    const int reach = weapon.reach;
    // The first blow of a pair is marked as such, and the second one carries its own flag.
    const int firstFlags = (p.second > 0 ? HITF_DOUBLE_FIRST : 0) | flag8;
    // Sweep mode 1 replaces the single blow, mode 2 comes on top of it, and other modes have no
    // first sweep.
    if (p.sweepMode != 1)
        ZEMEvent_AddEvent(row, target, ZEMEV_MELEEHIT, w.itemId + (firstFlags << 16), p.hit, 0, attack, w.slot);
    if (p.sweepMode == 1 || p.sweepMode == 2)
        QueueSweep(row, target, reach, p.sweepA, p.sweepB, p.sweepSpread, p.sweepTime, HITF_SWEEP | flag8, w.itemId,
                   attack, w.slot);
    if (p.second > 0)
        ZEMEvent_AddEvent(row, target, ZEMEV_MELEEHIT, offHand.itemId + ((HITF_SECOND | flag8) << 16), p.second, 0,
                          attack, offHand.slot);
    if (p.sweep2)
        QueueSweep(row, target, reach, p.sweep2A, p.sweep2B, p.sweep2Spread, p.sweep2Time,
                   HITF_SWEEP | HITF_SECOND | flag8, offHand.itemId, attack, offHand.slot);
    // Without a first sound the swing is silent altogether; the second and third are queued only
    // inside this test.
    if (soundA != -1) {
        ZEMEvent_AddEvent(row, soundA, ZEMEV_SOUND, 1, p.swing, 0, 0, 0);
        if ((p.second > 0 || p.sweepMode == 2 || p.sweep2) && soundB != -1)
            ZEMEvent_AddEvent(row, soundB, ZEMEV_SOUND, 1, p.secondSwing, 0, 0, 0);
        if (p.thirdSwing > 0) {
            const int s = Rand_Below(2) == 0 ? soundB : soundA;
            if (s != -1) ZEMEvent_AddEvent(row, s, ZEMEV_SOUND, 1, p.thirdSwing, 0, 0, 0);
        }
    }
}

// Returns 1 when an action was started, which for kind 40 may be only taking the weapon up, and 0
// when nothing was done. The weapon leaves the hand through a queued event, not here.
int ThrowMonsterWeapon(int row, int weaponSet) {
    if (!Monster_RowInTable(row) || !CanMonsterAct(row) || IsChoking(row)) return 0;
    MonsterData& m = Monster[row];
    const bool pc = IsParty(row);
    const int kind = m.modelKind;
    // The outer maximum keeps a negative bonus from shortening a monster's throw below 1166: a
    // bonus of -200 with a delay of 100 would give 1066.
    int recovery = pc ? GetPCActionTime(row, 1) + 600 : std::max(1166, m.bonusTotals[4] + m.actionDelay + 1166);
    // The place on the body where the weapon hangs. The attach, detach and throw events below must
    // all use the same key.
    const int key = kind == 40 ? 26 : (kind == 77 ? 1 : (kind == 61 ? 7 : 0));
    const Weapon w = WeaponOfSet(row, weaponSet);
    if (w.itemId == 0) return 0;
    int target = -1;
    if (pc) {
        if (w.slot < 0 || w.slot > 404) return 0;
        // A hero throws even when no target is found. A monster needs its current target and a
        // free line to it.
        target = FindMeleeTarget(row, static_cast<float>(Item_Def(w.itemId).reach), 0);
        if (target >= 0) {
            m.targetRow = target;
            m.engaged = 1;
        }
    } else {
        target = m.targetRow;
        if (ThrowLineClear(row, target, 384.0f) != 0) return 0;
    }
    m.extraDelay = 0;
    // A weapon not yet in the hand is hung by an event, after removing what hangs there and what
    // was queued for that key; otherwise two attachments would compete.
    if (!IsItemAttached(row, w.itemId, key)) {
        DetachItem(row, key, 1);
        ZEMEvent_RemoveEvents(row, ZEMEV_ATTACH, key);
        ZEMEvent_AddEvent(row, -1, ZEMEV_ATTACH, w.itemId, kind == 79 ? 0.43f : (kind == 40 ? 0.5f : 0.01f), 0, key, 0);
        // Kind 40 spends this whole call on taking the weapon up and throws on a later one, when
        // the test above finds it attached.
        if (kind == 40) {
            SetMonsterActionAnim(row, 56, 0, 1, 1.0f);
            m.actionState = ACTION_ATTACKING;
            m.actionSubState = 0;
            m.actionTimer = std::max(600, m.bodyTimer);
            return 1;
        }
    }
    // Hangs the next copy after the throw. The times lie behind the release times below, 2.75
    // against 1.73 for kind 61 and 1.0 against at most 0.63 for the others. Kinds 40 and 79 take
    // theirs up at the next throw.
    if (kind != 40 && kind != 79)
        ZEMEvent_AddEvent(row, -1, ZEMEV_ATTACH, w.itemId, kind == 61 ? 2.75f : 1.0f, 0, key, 0);
    m.actionState = ACTION_ATTACKING;
    m.actionSubState = 0;
    m.actionTimer = recovery;
    int code = 60, sound = 483;
    if (pc && Rand_Below(2) == 0) code = 56, sound = 484;
    if (!pc && kind == 40) sound = CombatSoundTable[112 + static_cast<int>(Rand_Below(4))];
    SetMonsterActionAnim(row, code, 0, 1, 1.0f);
    m.actionTimer = std::max(m.actionTimer, m.bodyTimer);
    // Release and sound times fit each body's throwing animation; the sound comes 0.05 to 0.1
    // seconds before the weapon leaves the hand.
    float release = 0.6f, at = 0.5f;
    if (pc)
        release = 0.43f, at = 0.38f;
    else if (kind == 22)
        release = 0.525f, at = 0.425f;
    else if (kind == 38 || kind == 57)
        release = 0.63f, at = 0.53f;
    else if (kind == 40)
        release = 0.8f, at = 0.7f;
    else if (kind == 61) {
        release = 1.73f, at = 1.67f;
        SetMonsterHitStun(row, 3.0f);
    } else if (kind == 79)
        release = 1.36f, at = 1.3f;
    else if (In(kind, {77, 78, 80, 81, 82, 100, 109, 114, 133, 134, 135, 136, 140, 141, 142, 143, 144}))
        release = 0.43f, at = 0.38f;
    ZEMEvent_AddEvent(row, target, ZEMEV_THROW, 1, release, 16384, key, 0);
    ZEMEvent_AddEvent(row, sound, ZEMEV_SOUND, 1, at, 0, 0, 0);
    return 1;
}

// Returns 0 for a free line and -1 for a blocked one or an unusable row. Both ends lie at three
// quarters of the body's height, so a height of 2000 aims 1500 above the position. The world is
// traced first, then the models.
int ThrowLineClear(int row, int target, float radius) {
    if (target < 0 || !InUse(target) || !Monster_RowInTable(row)) return -1;
    const MonsterData& a = Monster[row];
    const MonsterData& t = Monster[target];
    const float start[3] = {a.position[0], a.position[1] + 0.75f * a.height, a.position[2]};
    const float goal[3] = {t.position[0], t.position[1] + 0.75f * t.height, t.position[2]};
    float end[3] = {goal[0], goal[1], goal[2]};
    if (gWorldGrid && (TraceWorld(gWorldGrid, start, end, 0, 0, 0) & TRACE_STOPPED)) return -1;
    // The world trace takes its end point as a changeable argument, so the model trace starts from
    // a fresh copy of the goal.
    float end2[3] = {goal[0], goal[1], goal[2]};
    const int32_t hit = TraceObjectModels(0x20000000 + row, start, end2, radius, 0);
    // Creatures are reported as 0x20000000 plus their row, and 0 means that nothing was hit.
    // Meeting the target or any party row first also counts as clear; another body in between
    // blocks the throw.
    if (hit == 0 || hit == 0x20000000 + target) return 0;
    if (hit >= 0x20000000 && hit < 0x20000000 + kPartyRows) return 0;
    return -1;
}
