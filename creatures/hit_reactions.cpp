// Hit reactions: flinch and stagger, the push of a blow, stun and rest, the guard, revival,
// the goal away from another creature and the item used on contact.
#include "creatures/hit_reactions.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "characters/pc_breath.h"
#include "characters/pc_inventory.h"
#include "characters/pc_levels.h"
#include "characters/pc_record.h"
#include "creatures/combat_events.h"
#include "creatures/conditions.h"
#include "creatures/creature_anims.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/item_use.h"
#include "creatures/monster_records.h"
#include "creatures/spell_cast.h"
#include "creatures/status_local.h"
#include "creatures/statuses.h"
#include "net/character_messages.h"
#include "net/combat_messages.h"
#include "net/effect_messages.h"
#include "net/item_use_messages.h"
#include "net/net_state.h"
#include "objects/object_motion.h"
#include "render/string_files.h"
#include "shell/control_pc.h"
#include "shell/game_math.h"
#include "shell/player_move.h"
#include "world/bsp.h"
#include "world/world_collision.h"

using namespace status_local;

namespace {

constexpr uint16_t kUnshakenBody = 0x1000 | 0x8000;  // ledge grab, evading
constexpr int kSkillSteadiness = 43;                 // lowers the amount a hero reacts to
constexpr int kAnimFlinch = 138, kAnimStagger = 11, kAnimHeavyStagger = 139, kAnimKnockBack = 76;
constexpr int kAnimHeavyPC = 154, kAnimBlock = 13, kAnimRevive = 162;
constexpr int kModeHeavy = -3;
constexpr int16_t kBodyBlocking = 5;  // a monster's body while it blocks
constexpr int kBlockEndLinger = 200;  // ms before a new block
constexpr int kReviveCrystal = 122, kRevivePact = 600, kReviveItem716 = 716;
constexpr int kContactItem = 660;
constexpr int kTextAttributeLost = 5178, kTextAttributeNames = 1100;
constexpr int kReviveSpellPlain = 61, kReviveSpellItem = 63, kReviveSound = 34;
constexpr int32_t kReviveGrace = 3000;  // ms without damage after a revival

bool Unshaken(const MonsterData& m) { return m.obj && (m.obj->motionState & kUnshakenBody); }

bool LocalPC(int row) { return row == gControlPC; }

// Clears the timers a stagger, stun, rest or revival starts from.
void ClearManeuvers(MonsterData& m) {
    m.holdStill = 0;
    m.maneuverCooldown = 0;
    m.blockingTime = 0;
    m.maneuverBits = 0;
}

// Takes the longer of the running and the new time, so a weak hit never shortens a stun. Timers
// must not be zeroed after this call.
void Stagger(MonsterData& m, int32_t time) {
    m.bodyState = BODY_STUNNED;
    m.actionState = ACTION_STUNNED;
    m.moveState = 0;
    m.actionSubState = 0;
    m.bodyTimer = std::max(m.bodyTimer, time);
    m.actionTimer = std::max(m.actionTimer, time);
    ClearManeuvers(m);
}

bool Among(int v, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), v) != list.end(); }

// Any bonus but 0 also earns the stronger push formula in ReactMonsterToHit, which is all that the
// 1 of kind 41 really changes.
int AttackerBonus(int kind) {
    if (Among(kind, {8, 34, 40, 46, 51, 73, 147, 148, 151})) return 2048;
    if (Among(kind, {16, 44, 63, 149, 150})) return 1024;
    if (Among(kind, {25, 35, 36, 61, 69, 72, 74, 79, 83, 146, 152})) return 3072;
    return kind == 41 ? 1 : 0;
}

float WeightFactor(int kind) {
    if (kind == 8) return 0.5f;
    if (kind == 16) return 0.25f;
    if (Among(kind, {25, 40, 44, 73})) return 0.125f;
    if (Among(kind, {35, 36, 46, 51, 61, 63, 69, 72, 74, 79, 83, 146, 147, 148, 149, 150, 152})) return 0.0625f;
    return 1.0f;
}

// Number 744 stands firm only while it lives; once dead it can be pushed.
bool NeverPushed(const MonsterData& m) {
    if (Among(m.monsterNumber, {500, 501, 544, 552, 569, 605, 606, 740})) return true;
    if (m.monsterNumber == 744 && m.hitPoints > 0 && m.lifeState != LIFE_DEAD) return true;
    return Among(m.modelKind, {36, 61, 72, 79, 146});
}

// Accepts the -1 of a failed search and counts it as none.
int CountOf(const PCRecord& pc, int slot) { return slot >= 0 ? pc.inventory[slot].count : 0; }

// The revival item's slot by the search rules, or -1.
int FindRevivalItem(const PCRecord& pc) {
    const int pact = PC_FindEquipped(pc, kRevivePact);
    // Under this rule only an equipped item 600 will do. Otherwise the order is item 122, then an
    // equipped 600, then 716.
    if (gReviveItemRule) return CountOf(pc, pact) >= 1 ? pact : -1;
    const int crystal = PCInv_FindItem(pc, kReviveCrystal);
    if (CountOf(pc, crystal) >= 1) return crystal;
    if (CountOf(pc, pact) >= 1) return pact;
    const int other = PCInv_FindItem(pc, kReviveItem716);
    return CountOf(pc, other) >= 1 ? other : -1;
}

// A revival without an item costs a point of a drawn attribute (at most three draws).
void LoseAttributePoint(int row) {
    PCRecord& pc = gPCData[row];
    int i = 0;
    for (int pick = 0; pick < 3; ++pick) {
        i = Random(6);
        // A draw of 5 becomes 4, so attribute 5 is never the one to suffer.
        if (i == 5) i = 4;
        // A low attribute is likely to be drawn again, but the third draw stands whatever its
        // value.
        if (pick == 2 || pc.attributes[i][0] >= 2 + Random(6)) break;
    }
    // An attribute already at 1 loses nothing, and no message is sent.
    if (pc.attributes[i][0] <= 1) return;
    --pc.attributes[i][0];
    --pc.attributes[i][1];
    NetMsg_PCSTAT(row, PCSTAT_ATTRIBUTE, i);
    char text[256];
    Character_FormatText(SysString(kTextAttributeLost), pc.attributes[i][0], SysString(kTextAttributeNames + i), text,
                         sizeof text);
    NetMsg_STATMSG(row, text);
}

}  // namespace

// Turns a hit into a strength measured against full hit points, then picks the animation and the
// time it holds the creature. A hit may also lengthen a cast hold instead, or do nothing.
void PlayMonsterHurtAnim(int row, int amount, int damageMode) {
    if (!RowInUse(row)) return;
    MonsterData& m = Monster[row];
    if (Unshaken(m)) return;
    const bool party = PartyRow(row);
    if (party) {
        const int c = gPCData[row].skills[kSkillSteadiness].level;
        if (c > 0) {
            // With skill 5 an amount of 40 loses 10 and then a random part. If nothing is left,
            // the hero doesn't react.
            amount = amount - amount * c / 20 - Random(c + 2);
            if (amount < 1) return;
        }
    }
    // Keeps the divisions below from dividing by zero.
    if (m.maxHitPoints <= 0) return;
    if (m.castHoldLeft >= 1) {
        const int d = m.holdMark;
        // During a cast hold the hit lengthens the hold and causes no stagger. With 100 full hit
        // points, 10 damage gives min(50, 30) = 30 percent, so a castHold of 2000 adds 600. Each
        // mark lowers the cap by 10, so after three such hits the hold grows no more.
        const double e = std::min(amount * 100.0 / (0.2 * m.maxHitPoints), 30.0 - 10.0 * d);
        if (e > 0.0) {
            m.holdMark = d + 1;
            m.castHoldLeft += static_cast<int32_t>(e * m.castHold * 0.01);
        }
        return;
    }
    if (m.spellRecoveryLeft > 0) return;
    // Strength counts twentieths of full hit points: 25 of 200 gives 2.5, cut to 2. Less than a
    // tenth causes no reaction, not even in heavy mode.
    const int s = static_cast<int>(static_cast<double>(amount) / m.maxHitPoints * 20.0);
    if (s < 2) return;
    ZEMEvent_RemoveMonsterEvents(row);
    m.castHold = m.castHoldLeft = m.holdMark = 0;
    // Must come before the new timers are set, because ending a block zeroes both timers and frees
    // the action state.
    StopMonsterBlocking(row);
    int e = damageMode == kModeHeavy ? 5 : std::min(s, 6);
    // Such a hero still flinches, for at least 100, even from a heavy blow.
    if (party && m.bodyState == BODY_NO_REACTION) e = 0;
    if (party && e < 3) {
        // A flinch leaves the body state and movement alone, so the hero isn't stunned. Strength 2
        // gives at least 300.
        m.actionTimer = std::max(m.actionTimer, 100 * e + 100);
        SetMonsterActionAnim(row, kAnimFlinch, 0, 1, 1.0f);
        return;
    }
    // Only monsters get here with strength 2, for a time of 300. From 3 up, the table of times
    // below replaces this value.
    int32_t t = 100 * e + 100;
    int a = kAnimStagger;
    if (e >= 3) {
        const int heavy = party ? kAnimHeavyStagger : kAnimStagger;
        if (e == 3) {
            t = 600;
        } else if (e == 4 && RandomBit()) {
            // At strength 4 a random bit chooses between this short stagger and the heavy one of
            // 1300.
            t = 700;
        } else {
            t = e == 4 ? 1300 : (e == 5 ? 1400 : 1500);
            a = heavy;
        }
        m.comboCode = 0;
    }
    m.bodyState = BODY_STUNNED;
    m.actionState = ACTION_STUNNED;
    m.moveState = 0;
    m.actionSubState = 0;
    if (Among(m.modelKind, {20, 31, 155}) && e >= 2 && RandomBit()) {
        // These models may be knocked back from strength 2, with a time that replaces the one
        // chosen above.
        t = 1750;
        a = kAnimKnockBack;
    } else if (m.modelKind == 73 && e >= 4 && NextState() < 0x55560000u) {
        // The bound is about a third of the 32-bit range, so model 73 goes down on roughly one
        // strong hit in three.
        t = 4000;
        a = kAnimKnockBack;
    }
    Stagger(m, t);
    // Comes last so that it overrides whichever animation was chosen above.
    if (party && damageMode == kModeHeavy) a = kAnimHeavyPC;
    SetMonsterStateAnim(row, a, 1, 1.0f);
}

// Pushes a creature straight away from its attacker or, without a valid attacker row, away from
// origin. Strength grows with the damage and shrinks with the model's weight factor.
void ReactMonsterToHit(int attacker, int row, int amount, const float* origin) {
    if (row < 0 || !RowInUse(row)) return;
    MonsterData& m = Monster[row];
    if (Unshaken(m) || NeverPushed(m)) return;
    const float* from = origin;
    int bonus = 0;
    if (attacker < 0 || !Monster_RowInTable(attacker)) {
        static const float kZero[3] = {0, 0, 0};
        // A missing or all-zero origin gives no direction to push in, so nothing happens.
        if (!origin || Vec3_Equal(origin, kZero)) return;
        // Being below kPartyRows, -1 also selects the full push.
        attacker = -1;
    } else {
        const MonsterData& a = Monster[attacker];
        if (attacker >= kPartyRows && a.rec && (a.rec->data.recordFlags & MONREC_NO_PUSH)) return;
        from = a.position;
        bonus = AttackerBonus(a.modelKind);
    }
    const bool full = attacker < kPartyRows || bonus != 0;
    // A hit's amount can come from a peer: the push is worked out wide so no amount overflows it.
    const int64_t push = 128 * static_cast<int64_t>(amount);
    // An amount of 10 gives 1280 + 3072 = 4352 in full, else 1280 + 1536 = 2816. The limit of 5120
    // is reached at 16 or 28. The bonus is added outside that limit.
    const float f = full ? static_cast<float>(bonus + std::min<int64_t>(5120, push + 3072))
                         : static_cast<float>(std::min<int64_t>(5120, push + 1536));
    float dir[3];
    Vec3_SubOut(m.position, from, dir);
    Vec3_NormalizeSafe(dir);
    Vec3_Scale(dir, f);
    // Only force carries the weight factor; dir keeps the length f.
    const float force = f * WeightFactor(m.modelKind);
    // A hero owned by another player is pushed through a message, not changed here.
    if (NetGame() && PartyRow(row) && gPCData[row].owner != gNetState.localPlayerId)
        NetMsg_BLASTPC(row, dir, force);
    else
        ApplyCreatureImpulse(row, dir, force);
}

void StunMonster(int row, int32_t time, int stateAnim) {
    if (!RowInUse(row)) return;
    MonsterData& m = Monster[row];
    if (Unshaken(m) || m.lifeState != LIFE_ACTIVE) return;
    ZEMEvent_RemoveMonsterEvents(row);
    // Done before Stagger, since ending a block would wipe the stun's timers and state.
    StopMonsterBlocking(row);
    Stagger(m, time);
    SetMonsterStateAnim(row, PartyRow(row) ? stateAnim : 0, 1, 1.0f);
}

// Unlike a stun, rest isn't refused by body motion or life state, and it sets only the action
// timer.
void SetMonsterRestState(int row, int32_t time, int stateAnim) {
    if (!RowInUse(row)) return;
    MonsterData& m = Monster[row];
    ZEMEvent_RemoveMonsterEvents(row);
    StopMonsterBlocking(row);
    m.bodyState = BODY_RESTING;
    m.actionState = ACTION_FREE;
    m.moveState = 0;
    m.actionSubState = 0;
    m.actionTimer = std::max(m.actionTimer, time);
    ClearManeuvers(m);
    SetMonsterStateAnim(row, stateAnim, 1, 1.0f);
}

void StartMonsterBlocking(int row) {
    if (row < 0 || !RowInUse(row)) return;
    MonsterData& m = Monster[row];
    // A second call while blocking must stop here, or it would overwrite the blocking movement
    // state with 0.
    if (m.actionState == ACTION_BLOCKING || m.actionState == ACTION_STUNNED || m.lifeState != LIFE_ACTIVE) return;
    const int16_t moving = m.moveState;
    m.hurtCooldown = 0;
    m.holdMark = 0;
    // StopMonsterBlocking looks for this value to put a monster back to normal. A hero's body
    // state stays, which the moving test below relies on.
    if (!PartyRow(row)) m.bodyState = kBodyBlocking;
    m.moveState = 0;
    m.actionState = ACTION_BLOCKING;
    m.actionSubState = 0;
    m.blockingTime = 1000 + Random(1000);
    int anim = kAnimBlock;
    if (PartyRow(row) && m.bodyState == BODY_MOVING) {
        // {movement state before, blocking movement state, animation}
        static constexpr int kOnTheMove[][3] = {{7, 16, 44}, {1, 27, 62}, {2, 27, 62}, {5, 28, 42}, {6, 29, 43}};
        // A hero moving in state 7 blocks in state 16 with animation 44. A state not in the table
        // blocks standing, with movement 0.
        for (const auto& w : kOnTheMove) {
            if (w[0] != moving) continue;
            m.moveState = static_cast<int16_t>(w[1]);
            anim = w[2];
        }
    }
    SetMonsterStateAnim(row, anim, 1, 1.0f);
}

void StopMonsterBlocking(int row) {
    if (row < 0 || !RowInUse(row)) return;
    // The local hero's input is restored even if no block was running.
    if (LocalPC(row)) Move_RestoreInput();
    MonsterData& m = Monster[row];
    if (m.actionState != ACTION_BLOCKING) return;
    // Saved before the reset, as it tells below whether the block was made on the move.
    const int16_t moving = m.moveState;
    if (m.bodyState == kBodyBlocking) m.bodyState = BODY_NORMAL;
    m.actionState = ACTION_FREE;
    m.moveState = 0;
    m.actionSubState = 0;
    m.bodyTimer = 0;
    m.actionTimer = 0;
    m.blockingTime = kBlockEndLinger;
    // These are the blocking movement states set by StartMonsterBlocking. The hero returns to
    // moving with state 0, not the state from before the block, and no animation is started here.
    if (moving == 16 || (moving >= 27 && moving <= 29)) {
        m.bodyState = BODY_MOVING;
        m.moveState = 0;
    } else {
        SetMonsterStateAnim(row, 0, 1, 1.0f);
    }
    // A hero who isn't the local one has the end of the block sent to the owner; a joiner's own
    // hero reports it to the host. The host's own hero sends nothing.
    if (!PartyRow(row)) return;
    if (!LocalPC(row))
        NetMsg_BLOCKEND(gPCData[row].owner, row);
    else if (Net_IsJoiner())
        NetMsg_BLOCKEND(NetMsg_HostPlayerId(), row);
}

// Runs on the host or in a single game only. A slot of -1 searches for an item and -2 means none;
// another slot is used as given unless gReviveItemRule forces a search. Returns the item's slot,
// or -1 for a revival without one or a refusal.
int RevivePC(int row, int slot) {
    if (Net_IsJoiner() || !PartyRow(row) || !RowInUse(row)) return -1;
    PCRecord& pc = gPCData[row];
    if (slot == -1)
        slot = FindRevivalItem(pc);
    else if (slot != -2 && gReviveItemRule)
        slot = FindRevivalItem(pc);
    MonsterData& m = Monster[row];
    // A living hero is left unchanged, but the slot found is still reported.
    if (m.lifeState == LIFE_ACTIVE) return slot >= 0 ? slot : -1;
    pc.experienceTally = 0;
    NetMsg_PCSTAT(row, PCSTAT_TALLY, 0);
    const bool withItem = slot >= 0;
    if (!withItem) LoseAttributePoint(row);
    // Hit points, mana and life state are kept both in the Monster row and in the hero's record,
    // so both are written together.
    m.hitPoints = m.maxHitPoints;
    m.mana = m.maxMana;
    pc.hitPoints = pc.maxHitPoints;
    pc.mana = pc.maxMana;
    m.lifeState = pc.lifeState = LIFE_ACTIVE;
    m.bodyState = BODY_STUNNED;
    m.actionState = ACTION_STUNNED;
    m.moveState = 0;
    m.actionSubState = 0;
    // Assigned outright, so a longer stun from before the death doesn't last on.
    m.bodyTimer = m.actionTimer = 1000;
    ClearManeuvers(m);
    SetMonsterStateAnim(row, kAnimRevive, 1, 1.0f);
    for (int i = 0; i < kMonsterStatuses; ++i) {
        m.statuses[i].value = 0;
        pc.statuses[i] = 0;
    }
    pc.poisonTimer = 0;
    Creature_RefillAir(row);
    m.animSpeed[0] = m.animSpeed[1] = 1.0f;
    ApplyMonsterCondition(row, COND_INVULNERABLE, 0, kReviveGrace);
    CastSpellAt(row, row, withItem ? kReviveSpellItem : kReviveSpellPlain, kNoSpellRow, 0, 0, -1, -1, 0);
    static const float kNoOffset[3] = {0, 0, 0};
    NetMsg_SFX(kReviveSound, 1, row, kNoOffset);
    return withItem ? slot : -1;
}

// With bit 1 the goal lies above and around the other creature, otherwise it is measured from the
// creature's own place. Both use the creature's own heading.
void SetMoveAwayGoal(int row, int other, float distance, int flags) {
    if (!RowInUse(row) || !RowInUse(other) || !Monster[row].obj || !Monster[other].obj) return;
    MonsterData& m = Monster[row];
    const GOBJ* self = m.obj;
    const GOBJ* them = Monster[other].obj;
    float goal[3];
    if (flags & 1) {
        // The top eight random bits give a turn of -128 to 127, so the goal varies between calls.
        const float turn = static_cast<float>(static_cast<int>(NextState() >> 24) - 128);
        PointAtHeading(them->base, goal, m.angles[1], distance, turn);
        // Sets the goal 512 above the other's top: a halfHeight of 1000 puts it 2512 over its
        // base.
        goal[1] = them->base[1] + 2.0f * them->halfHeight + 512.0f;
    } else {
        PointAtHeading(self->base, goal, m.angles[1], distance, 512.0f);
        goal[1] = them->base[1];
    }
    // Clips before the copy below, so destination receives the clipped goal.
    if (gWorldGrid) BSP_ClipMoveModels(gWorldGrid, self->base, goal, 0, 0);
    for (int i = 0; i < 3; ++i) m.destination[i] = goal[i];
    m.planTimer = 0;
}

int PCUseItemOnContact(int row, int target) {
    if (!PartyRow(row)) return 0;
    MonsterData& m = Monster[row];
    // The contact is cleared before the search, so the hero is free again even when the item is
    // missing.
    m.contactTarget = -1;
    m.actionState = ACTION_FREE;
    m.actionSubState = 0;
    m.actionTimer = 0;
    const int slot = PCInv_FindItem(gPCData[row], kContactItem);
    // Only a missing item gives -1; a row outside the party returns 0, just like success.
    if (slot < 0) return -1;
    NetMsg_USEITEM(row, target, slot);
    return 0;
}
