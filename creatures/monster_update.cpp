// The creature update driver.
#include "creatures/monster_update.h"

#include <algorithm>
#include <cstring>

#include "characters/item_def.h"
#include "characters/mounts.h"
#include "characters/pc_orders.h"
#include "characters/pc_record.h"
#include "characters/pc_regen.h"
#include "characters/spoke_character_services.h"
#include "creatures/burning.h"
#include "creatures/combat_sounds.h"
#include "creatures/conditions.h"
#include "creatures/creature_actions.h"
#include "creatures/creature_poison.h"
#include "creatures/creature_upkeep.h"
#include "creatures/damage.h"
#include "creatures/fight.h"
#include "creatures/hit_reactions.h"
#include "creatures/item_use.h"
#include "creatures/monster_ai.h"
#include "creatures/monster_data.h"
#include "creatures/npc_greeting.h"
#include "creatures/script_creature_services.h"
#include "creatures/statuses.h"
#include "net/block_messages.h"
#include "net/combat_messages.h"
#include "net/creature_stream_messages.h"
#include "net/fight_messages.h"
#include "net/item_use_messages.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/pc_action_request.h"
#include "net/steal_firegun_messages.h"
#include "net/pc_action_state_messages.h"
#include "objects/fire_swords.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/world_items.h"
#include "render/model_manager.h"
#include "shell/control_pc.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "world/bsp.h"

// Advances the creature simulation by one frame. UpdateMonsters sets the shared clocks first, then
// moves the mounts, then walks the rows in order, so the party rows run before the monsters.
// UpdatePCMonster runs a party row's timers and upkeep on every machine, but goes on to damage,
// breath and the pending request only with the world's authority. Rows and mounts are gathered for
// the network as they are updated, and the marks that last one frame are wiped after the last row.
int32_t gCreatureTick15s;
int32_t gCreatureTick150;
int32_t gCreatureSteps;
int32_t gCreatureRegenAmount;
int32_t gCreatureRegenRate = 1000000;
int32_t gFirstCreatureUpdate;
int32_t gPendingExperience[8];

namespace {

constexpr int32_t k15sMs = 15000;
constexpr float k150s = 150.0f;
constexpr int32_t kStepMs = 35;
constexpr int32_t kMaxSteps = 4;
constexpr int32_t kStreamMs = 62;

int32_t s_countdown15s = k15sMs;
float s_seconds150;
int32_t s_stepMs;
int32_t s_streamMs;
// Set by KeepClocks and read by StreamMonsterRow, so monster rows are gathered only in some frames
// while party rows are gathered in each one.
bool s_streamFrame;  // the stream clock passed its 62 ms this frame

// Counts a timer down by `t`: above t it loses t, otherwise it becomes 0. True when it ran out.
template <typename T>
bool CountDown(T& timer, int32_t t) {
    // A timer already at 0 returns false, so the caller sees true once, in the frame the timer
    // runs out, and can hang a one-time effect on it.
    if (timer <= 0) return false;
    if (timer > t) {
        timer = static_cast<T>(timer - t);
        return false;
    }
    timer = 0;
    return true;
}

bool Authority() { return Net_HasWorldAuthority(); }

void KeepClocks() {
    // The tick flags are lowered before each test, so they stay up for a single frame.
    gCreatureTick15s = 0;
    s_countdown15s -= gFrameMs;
    if (s_countdown15s <= 0) {
        gCreatureTick15s = 1;
        // The countdown restarts at the full 15 s and drops the overshoot, whereas the 150 s clock
        // below carries its overshoot into the next round.
        s_countdown15s = k15sMs;
    }
    gCreatureTick150 = 0;
    s_seconds150 += gFrameSec;
    if (s_seconds150 > k150s) {
        gCreatureTick150 = 1;
        s_seconds150 -= k150s;
    }
    s_stepMs += gFrameMs;
    // Time beyond four steps is dropped, not caught up later: 200 ms from a zero carry holds five
    // steps, gives 4 and leaves 25 ms for the next frame.
    gCreatureSteps = std::min(s_stepMs / kStepMs, kMaxSteps);
    s_stepMs %= kStepMs;
    s_streamMs += gFrameMs;
    // Exactly 62 ms is not yet enough. With 60 ms carried, a 17 ms frame makes 77, which opens a
    // stream frame and leaves 15.
    s_streamFrame = s_streamMs > kStreamMs;
    if (s_streamFrame) s_streamMs %= kStreamMs;
}

// Steps 1 to 5 of a request: gate, slot check, execution and the answer.
void RunRequest(int row) {
    // Runs with authority only, from UpdatePCMonster. A request that passes the gate is always
    // cleared, at the slot check or at the end; one that merely has to wait keeps its kind and
    // returns here next frame.
    PCActionRequest& r = gPCActionRequests[row];
    MonsterData& m = Monster[row];
    m.secondRow = -1;
    const bool mayAct = CanMonsterAct(row);
    if (r.kind == PCREQ_USEITEM) {
        const ItemInstance* item = PC_Slot(&gPCData[row], r.value);
        const int spell = item && item->itemId > 0 ? Item_Def(item->itemId).spellId : 0;
        const bool held = m.statuses[0].value || m.statuses[3].value || m.statuses[12].value || m.statuses[13].value;
        // Two exceptions let an item through although the row may not act: spell 91 when the row
        // is not active, and spells 85 and 97 when it is active but held by status 0, 3, 12 or 13.
        const bool anyway = item && item->itemId > 0 &&
                            ((m.lifeState != LIFE_ACTIVE && spell == 91) ||
                             (m.lifeState == LIFE_ACTIVE && held && (spell == 85 || spell == 97)));
        // An item use that may not happen now is cancelled, unlike the other kinds, which wait in
        // the branch below. A power attack passes both gates because it interrupts the current
        // action.
        if (!anyway && !mayAct) {
            r.kind = PCREQ_NONE;
            gPCRequestPending[row] = 0;
            return;
        }
    } else if (r.kind != PCREQ_POWERATTACK && !mayAct) {
        return;  // tried again next frame
    }
    // Only a spell request can fail here. The row also loses its target and its order, so it does
    // not go on with the action that was refused.
    if (CheckPCRequestSlot(row) != 0) {
        r.kind = PCREQ_NONE;
        gPCRequestPending[row] = 0;
        NetMsg_FIGHTACK(row);
        r.target = -1;
        m.targetRow = -1;
        m.engaged = 0;
        PCOrder_Clear(row);
        return;
    }
    switch (r.kind) {
        case PCREQ_FIGHT:
            m.targetRow = r.target;
            OPFIGHT(row, r.target, 0);
            NetMsg_FIGHTACK(row);
            break;
        case PCREQ_SPELL:
            m.targetRow = r.target;
            // The spell is carried out while the arguments are evaluated, so the answer already
            // holds its result.
            NetMsg_SPELLACK(row, r.value, UseMonsterItem(row, r.target, 0, r.value));
            break;
        case PCREQ_USEITEM: {
            int out[3];
            const int result = UseItemFromSlot(row, r.target, r.value, r.subCode, out);
            NetMsg_USEACK(row, r.value, result, out[2]);
            break;
        }
        case PCREQ_STEAL:
            m.targetRow = r.target;
            StealFromMonster(row, r.target);
            NetMsg_STEALACK(row);
            break;
        case PCREQ_STAFF:
            m.targetRow = r.target;
            FireStaff(row, 0, r.value);
            NetMsg_FIREGUNACK(row);
            break;
        case PCREQ_BLOCK:
            StartMonsterBlocking(row);
            NetMsg_BLOCKACK(row);
            break;
        case PCREQ_POWERATTACK: {
            // The running action is thrown away before OPFIGHT, so the blow can start from a free
            // state.
            m.actionState = ACTION_FREE;
            m.actionSubState = 0;
            m.actionTimer = 0;
            const bool free =
                !m.statuses[0].value && !m.statuses[3].value && !m.statuses[12].value && !m.statuses[13].value;
            // These three sub-codes also break the body state, for example a stun, but not while
            // one of the four holding statuses is set.
            if ((r.subCode == 32 || r.subCode == 42 || r.subCode == 52) && free) {
                m.bodyTimer = 0;
                m.bodyState = BODY_NORMAL;
            }
            m.targetRow = r.target;
            // The finisher code is set only for the duration of OPFIGHT and cleared right after,
            // so a later ordinary attack does not inherit it.
            m.finisherCode = r.value;
            OPFIGHT(row, r.target, r.value);
            m.finisherWindow = 0;
            m.finisherCode = 0;
            NetMsg_FIGHTACK(row);
            break;
        }
        default:
            break;
    }
    r.kind = PCREQ_NONE;
    gPCRequestPending[row] = 0;
    r.target = -1;
}

// The mount creature row `row` rides, once per frame: the mount's record is marked streamed.
int UnstreamedMount(int row) {
    const int mount = Monster[row].riddenMount;
    if (!Monster_RowInTable(mount) || !Monster[mount].inUse) return -1;
    const int record = Monster[mount].mountIndex;
    if (record < 0 || record >= kMaxMounts || gMounts[record].streamed) return -1;
    // The mark makes a second call for the same mount return -1, so it is sent once per frame.
    // Party rows run first, so a mount ridden by a hero goes into the hero pack.
    gMounts[record].streamed = 1;
    return mount;
}

// A party row's part of the streams: the host packs the row and its mount; a joiner tells the
// host how the hero it steers moves, while that hero has no order of its own.
void StreamPCRow(int row) {
    if (!gNetState.running) return;
    if (gNetState.isHost) {
        NetMsg_ADDPCPACK(row);
        const int mount = UnstreamedMount(row);
        if (mount != -1) NetMsg_ADDPCPACK(mount);
    } else if (row == gControlPC && !PCOrder_Pending(row)) {
        NetMsg_PCAOP(row);
    }
}

// A monster row's part: on the host in a stream frame, the row and the mount it rides.
void StreamMonsterRow(int row) {
    if (!Net_IsNetworkHost() || !s_streamFrame) return;
    NetMsg_ADDMONSTERSTREAM(row);
    // The main loop skips mount rows before it reaches the streaming call, so a mount gets into
    // the stream through its rider.
    const int mount = UnstreamedMount(row);
    if (mount != -1) NetMsg_ADDMONSTERSTREAM(mount);
}

bool RowGone(int row) {
    return row < 0 || row >= MAX_MONSTER || !Monster[row].inUse || Monster[row].lifeState >= LIFE_DEAD ||
           (Monster[row].flags & MONF_INACTIVE);
}

}  // namespace

void ResetCreatureClocks() {
    // Only the step and stream clocks restart; the 15 s and 150 s clocks run on.
    s_stepMs = s_streamMs = 0;
    s_streamFrame = false;
}

int CheckPCRequestSlot(int row) {
    const PCActionRequest& r = gPCActionRequests[row];
    if (r.kind != PCREQ_SPELL) return 0;
    // The range test has to come before the inventory is indexed.
    if (r.value < 0 || r.value >= kInventorySlots) return -1;
    return gPCData[row].inventory[r.value].itemId > 0 ? 0 : -1;
}

void AwardPendingExperience() {
    for (int row = 0; row < kPartyRows; ++row) {
        const int amount = gPendingExperience[row];
        if (!amount) continue;
        if (Monster[row].inUse && Monster[row].lifeState == LIFE_ACTIVE) {
            gPCData[row].experience += amount;
            gPCData[row].experienceTally += amount;
            NetMsg_AWARDEXP(row, amount);
        }
        // The amount is cleared even when the row is not active, so a dead hero's share is lost
        // and not paid out later.
        gPendingExperience[row] = 0;
    }
}

void UpdatePCMonster(int row) {
    MonsterData& m = Monster[row];
    const int32_t t = gFrameMs;
    // Condition bit 0x100 halves the time counted for the combo delay and the action timer, so
    // both last twice as long: a 34 ms frame counts as 17. The other timers use the full time.
    const int32_t slowed = (m.conditionMask & 0x100) ? t / 2 : t;
    CountDown(gPCUseTimer[row], t);
    if (m.castHoldLeft > 0 && CountDown(m.castHoldLeft, t)) {
        m.holdMark = 0;
        m.hurtCooldown = 200;
    }
    CountDown(m.spellRecoveryLeft, t);
    if (FindFireSword(row) == -1) m.fireSword = -1;
    PC_RegenTick(row, gFrameSec);
    DropExpiredAttachments(row);
    UpdateMonsterAnimation(row);
    CountDown(m.hurtCooldown, t);
    if (CountDown(m.fleeTime, t)) m.flags &= ~(MONF_FLEEING | MONF_NONCOMBAT);
    ValidateMonsterTarget(row);
    m.liquidFlags &= static_cast<uint16_t>(~0x200);
    UpdateMonsterConditions(row);
    if (m.tintDirection != 0 && m.obj && m.obj->model) UpdateMonsterTint(row);
    UpdateBurning(row);
    UpdateIceVisual(row);
    if (m.comboCode) {
        // The window starts to count only after the delay has run out, and the combo is forgotten
        // when both stand at 0.
        if (m.comboDelay > 0)
            CountDown(m.comboDelay, slowed);
        else
            CountDown(m.comboWindow, t);
        if (!m.comboDelay && !m.comboWindow) m.comboCode = 0;
    }
    // A stun whose timer is already 0 is released as well; without that case it would never end
    // here, since CountDown reports nothing for a timer at 0. Inactive or blocking rows keep their
    // state.
    if ((m.bodyTimer > 0 || m.bodyState == BODY_STUNNED) && (m.bodyTimer == 0 || CountDown(m.bodyTimer, t))) {
        if (m.lifeState == LIFE_ACTIVE && m.actionState != ACTION_BLOCKING) {
            m.bodyState = BODY_NORMAL;
            m.moveState = 0;
            m.currentSpeed = m.walkSpeed * 32.0f;
        }
    }
    if ((m.actionTimer > 0 || m.actionState == ACTION_STUNNED) &&
        (m.actionTimer == 0 || CountDown(m.actionTimer, slowed))) {
        if (m.lifeState == LIFE_ACTIVE && m.actionState != ACTION_BLOCKING) {
            m.actionState = ACTION_FREE;
            m.actionSubState = 0;
        }
    }
    UpdateMonsterFaceBlink(row);
    if (m.flags & MONF_FADING) {
        FadeOutMonster(row);
        // Once the fade has made the row inactive, the rest of its update is skipped.
        if (m.flags & MONF_INACTIVE) return;
        m.flags |= MONF_REMOVING;
    }
    // The model sinks in liquid down to half its height and rises twice as fast outside it, back
    // to 0. In a 10 ms frame that is 7.68 down or 15.36 up.
    if (m.obj) {
        float& offset = m.modelOffset[1];
        if (m.obj->flags & GOBJF_IN_LIQUID)
            offset = std::max(offset - t * 0.768f, -m.height / 2);
        else if (!(m.flags & MONF_SUNK))
            offset = std::min(offset + t * 1.536f, 0.0f);
    }
    CountDown(m.planTimer, t);
    // The timer is unsigned, so it is compared before subtracting; otherwise it would wrap to a
    // huge value.
    m.crushTimer = m.crushTimer > static_cast<uint32_t>(t) ? m.crushTimer - static_cast<uint32_t>(t) : 0;
    UpdateMonsterStatusTimers(row);
    // Holding statuses end with the action timer. Status 12 stays on the dead, and the message
    // goes out only when one of them really had a value, not in every idle frame.
    if (m.actionTimer == 0) {
        bool cleared = false;
        for (int s : {0, 3, 13, 12}) {
            if (s == 12 && m.lifeState >= LIFE_DEAD) continue;
            cleared |= m.statuses[s].value != 0;
            SetMonsterStatus(row, s, 0);
        }
        if (cleared && Net_IsNetworkHost()) NetMsg_AFFLI(row);
    }
    PCOrder_Execute(row);
    UpdateMonsterLiquidFlags(row);
    // Joiners stop here: poison, crushing, breath, requests and greetings are decided by the
    // authority.
    if (!Authority()) return;
    if (m.flags & MONF_INVULNERABLE) {
        m.air = m.maxAir;
    } else {
        UpdateMonsterPoison(row);
        if ((m.flags & MONF_CRUSH_PENDING) && m.crushTimer == 0) {
            const int damage = (m.flags & MONF_SEVERE_CRUSH) ? RollDice(3, 6, 12) : RollDice(1, 5, 1);
            // The flags are cleared and the timer restarted before the damage, so a crush flagged
            // again at once waits for the 500 ms to count down.
            m.flags &= ~(MONF_CRUSH_PENDING | MONF_SEVERE_CRUSH);
            m.crushTimer = 500;
            DamageMonster(row, damage, -1, nullptr, PickHurtSoundId(damage), -1, 0);
        }
    }
    UpdateMonsterBreath(row, gCreatureRegenAmount);
    // This comes after the timers, so an action that ended this frame no longer holds back a
    // waiting request.
    if (gPCActionRequests[row].kind != PCREQ_NONE) RunRequest(row);
    // Done after the request, so a target that it has just set or killed is checked too.
    if (m.targetRow != -1 && RowGone(m.targetRow)) {
        m.targetRow = -1;
        m.engaged = 0;
    }
    if (!PCOrder_Pending(row) && m.lifeState == LIFE_ACTIVE) {
        GreetApproachingPC(row);
        WakeMonstersInRadius(row);
    }
}

void UpdateMonsters() {
    KeepClocks();
    gCreatureRegenAmount = 0;
    if (Authority()) {
        AwardPendingExperience();
        // At the starting rate of 1000000 this gives 100 per millisecond, or 1600 for a 16 ms
        // frame.
        gCreatureRegenAmount = static_cast<int32_t>(gCreatureRegenRate * 0.0001 * gFrameMs);
    }
    gNetState.pcPackCount = gNetState.monStreamCount = 0;
    for (MountRec& mount : gMounts) mount.streamed = 0;
    const int count = std::min<int>(gMonsterCount, MAX_MONSTER);
    // Mounts move before everyone else, so their riders work with this frame's mount state.
    for (int row = 0; row < count; ++row)
        if (Monster[row].inUse && Monster[row].mountIndex != -1) UpdateMonsterAI(row, gCreatureSteps);
    for (int row = 0; row < count; ++row) {
        MonsterData& m = Monster[row];
        if (!m.inUse) continue;
        if (row < kPartyRows) {
            UpdatePCMonster(row);
            StreamPCRow(row);
            continue;
        }
        // The heroes are all packed: their pack leaves before the monsters move.
        if (gNetState.running && gNetState.pcPackCount > 0) NetMsg_PCPACK();
        if (m.mountIndex != -1 || m.bodyState == BODY_SKIP_UPDATE) continue;
        if (m.bodyState == BODY_DORMANT) {
            UpdateMonsterAnimation(row);
            CheckMonsterDespawn(row);
        } else {
            UpdateMonsterAI(row, gCreatureSteps);
        }
        // The update may have freed the row, so its use is tested again before it is streamed.
        if (m.inUse) StreamMonsterRow(row);
    }
    for (int row = 0; row < count; ++row) {
        MonsterData& m = Monster[row];
        // Bit 0x2000 is handed over to 0x4000 before it is cleared, so the next frame can still
        // tell that it was set.
        if (m.liquidFlags & 0x2000) m.liquidFlags |= 0x4000;
        m.liquidFlags &= static_cast<uint16_t>(~(0x2000 | LIQF_FRAME_BITS));
        m.flags &= ~MONF_FRAME_MARK;
    }
    for (MountRec& mount : gMounts) mount.busy = 0;
    if (Authority()) DismissDepartedListeners();
    if (gNetState.running) {
        // Sent again after the loop, because the heroes' pack would otherwise stay behind when no
        // monster row follows them.
        NetMsg_PCPACK();
        NetMsg_MONSTERSTREAM();
    }
    gFirstCreatureUpdate = 0;
}
