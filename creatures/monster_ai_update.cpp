// The per-frame update of a monster or NPC row: the upkeep every machine runs, the glide of a
// client toward the host's position, and the hand-over to the decisions.
#include <cmath>
#include <cstring>

#include "characters/party_roster.h"
#include "characters/pc_regen.h"
#include "creatures/attack_defence.h"
#include "creatures/burning.h"
#include "creatures/combat_sounds.h"
#include "creatures/conditions.h"
#include "creatures/creature_poison.h"
#include "creatures/creature_turning.h"
#include "creatures/creature_upkeep.h"
#include "creatures/damage.h"
#include "creatures/hit_reactions.h"
#include "creatures/monster_ai.h"
#include "creatures/monster_ai_local.h"
#include "creatures/monster_records.h"
#include "creatures/monster_update.h"
#include "creatures/spawning.h"
#include "creatures/statuses.h"
#include "net/combat_messages.h"
#include "net/net_state.h"
#include "objects/bone_emitters.h"
#include "objects/effects.h"
#include "objects/fire_swords.h"
#include "objects/gobj.h"
#include "objects/missiles.h"
#include "objects/object_attach.h"
#include "objects/object_grid.h"
#include "objects/world_items.h"
#include "render/modal_frame.h"
#include "script/npc_dialog_rec.h"
#include "shell/control_pc.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/level_services.h"
#include "shell/random.h"

namespace monster_ai {

// Runs the frame of a creature row from UpdateMonsterAI. Upkeep comes first on each machine:
// despawning, fleeing, timers, conditions and the visual state. A client then glides toward the
// host's values and is done, while the machine with authority goes on to timed states, statuses,
// poison, crushing and breath and finally calls Decide. The order matters, because timers counted
// here are read by the decisions later in the same frame, and because several steps may free the
// row, after which it must not be touched.
constexpr int32_t kModalWorldMode = 2;       // the AI mode word of a modal screen drawing the world
constexpr uint32_t kNpcGoesOnInModal = 0x2;   // NPC record flag: the NPC acts on behind a modal screen

int ModelHeight(const MonsterData& m) { return m.rec ? m.rec->data.modelHeight : 1536; }

bool PeacefulNPC(const MonsterData& m) { return m.npcNumber != 0 && m.npc && m.npc->hostileTo == -1; }

}  // namespace monster_ai

using namespace monster_ai;

namespace {

constexpr float kEscapeDistance = 8192.0f;  // a fleeing creature escapes beyond this from the party
constexpr float kManeuverReached = 64.0f;   // a maneuver point this near ends the maneuver
constexpr uint32_t kCrushInterval = 500;    // ms between two crush damages

const float* CentreOf(const MonsterData& m) { return m.obj ? m.obj->centre : m.position; }

// Step 5: a fleeing creature with no party member in use within 8192 escapes.
void CheckFleeEscape(int row) {
    MonsterData& m = Monster[row];
    // Only monsters and NPC 157 can escape this way, and not while status 1 is set. If no party
    // member is in use at all, the loop finds nobody near and the creature escapes as well.
    if (!(m.flags & MONF_FLEEING) || m.statuses[1].value != 0 || (m.npcNumber != 0 && m.npcNumber != 157)) return;
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        const int pc = gPartyList[i];
        if (RowInUse(pc) && Distance3(CentreOf(Monster[pc]), CentreOf(m)) < kEscapeDistance) return;
    }
    if (!(m.flags & MONF_INACTIVE)) {
        FadeOutMonster(row);
        m.flags |= MONF_REMOVING;
    }
}

// Steps 6 to 13: casting timers, pools, attachments, animation, the row's own timers, blocking
// and the end of a maneuver.
void CountTimers(int row, bool authority) {
    MonsterData& m = Monster[row];
    const int32_t t = gFrameMs;
    // CountDown is true only in the call in which the timer runs out, so the hurt cooldown is set
    // once per cast. It is counted down further below in the same pass: at 50 ms a frame, 150 of
    // the 200 are left afterwards.
    if (m.castHoldLeft > 0 && CountDown(m.castHoldLeft, t)) {
        m.holdMark = 0;
        m.hurtCooldown = 200;
    }
    CountDown(m.spellRecoveryLeft, t);
    CountDown(m.schoolPools[5], t);
    if (FindFireSword(row) == -1) m.fireSword = -1;
    Creature_RechargeItems(row, gFrameSec);
    if (authority && gCreatureTick15s && m.rec) {
        // Six counters: the five school pools and the spell cooldown after them.
        for (int i = 0; i < 6; ++i) {
            const int cap = m.rec->data.schoolPools[i];
            const int v = m.schoolPools[i] + 1;
            m.schoolPools[i] = static_cast<int16_t>(v > cap ? cap : v);
        }
    }
    DropExpiredAttachments(row);
    UpdateMonsterAnimation(row);
    CountDown(m.hurtCooldown, t);
    CountDown(m.holdStill, t);
    CountDown(m.maneuverCooldown, t);
    CountDown(m.blockingTime, t);
    const bool fled = CountDown(m.fleeTime, t);
    CountDown(m.noRun, t);
    CountDown(m.jumpCooldown, t);
    // When the flight time runs out the creature turns to fight again: it loses the fleeing and
    // noncombat flags and gets a new target.
    if (fled) {
        m.flags &= ~(MONF_FLEEING | MONF_NONCOMBAT);
        SetMonsterTarget(row, PickSpawnPC(0), 1);
    }
    if (!authority) return;
    if (m.actionState == ACTION_BLOCKING) {
        // A block and a maneuver exclude each other: while the blocking time runs, any maneuver is
        // cancelled.
        if (m.blockingTime == 0)
            StopMonsterBlocking(row);
        else
            m.maneuverBits = 0;
    }
    if (m.maneuverBits && m.obj) {
        // The point takes the creature's own height, so only horizontal distance counts toward
        // reaching it.
        const float point[3] = {m.maneuverPoint[0], m.obj->centre[1], m.maneuverPoint[2]};
        if (Distance3(point, m.obj->centre) < kManeuverReached) {
            if (m.maneuverBits & MANEUVER_BACK_OFF) {
                // After a back-off the creature stands for what is left of the cooldown, but at
                // least 500 ms: 300 left gives 500, 800 stays 800. A side-step ends without a
                // pause.
                m.holdStill = m.maneuverCooldown > 500 ? m.maneuverCooldown : 500;
                m.maneuverCooldown = 0;
                m.maneuverBits = 0;
            } else if (m.maneuverBits & (MANEUVER_SIDESTEP_A | MANEUVER_SIDESTEP_B)) {
                m.maneuverCooldown = 0;
                m.maneuverBits = 0;
            }
        }
    }
}

// Step 15: the attack combo's window.
void UpdateCombo(int row) {
    MonsterData& m = Monster[row];
    // Nothing happens until the delay runs out, and then the combo is decided once.
    if (!m.comboCode || !CountDown(m.comboDelay, gFrameMs)) return;
    const int32_t window = m.comboWindow;
    m.comboWindow = 0;
    if (window <= gFrameMs) {
        m.comboCode = 0;
        return;
    }
    // Two draws follow each other. Normally the combo goes on in two cases of three; with
    // condition bit 0x100 it must first pass one in four, which leaves one in six.
    if ((m.conditionMask & 0x100) && Rand_Below(4) != 0) {
        m.comboCode = 0;
        return;
    }
    if (Rand_Below(3) == 0) {
        m.comboCode = 0;
        return;
    }
    // Freeing the action lets the creature strike again at once. The combo code stays set and
    // marks the combo as still running.
    if (m.actionState == ACTION_FREE || m.actionState == ACTION_ATTACKING) {
        if (m.bodyState == BODY_STUNNED || m.bodyState == BODY_RESTING) m.bodyState = BODY_NORMAL;
        m.actionState = ACTION_FREE;
        m.actionSubState = 0;
        m.actionTimer = 0;
    }
}

// Moves by a positive step without passing the goal: from 10 toward 0 by 4 gives 6, from 3 gives
// exactly 0.
float Toward(float value, float goal, float step) {
    if (value < goal) return value + step < goal ? value + step : goal;
    return value - step > goal ? value - step : goal;
}

// Step 20: the vertical model offset of a sunk or wading creature.
void UpdateModelOffset(MonsterData& m) {
    if (!m.obj) return;
    float& offset = m.modelOffset[1];
    if (m.flags & MONF_SUNK) {
        m.obj->visible = 1;
        offset = Toward(offset, 0.0f, static_cast<float>(gFrameMs) * 0.768f);
        // Toward returns the goal itself on arrival, so comparing with exactly 0 is reliable. At
        // 0.768 per ms an offset of -768 is gone after one second.
        if (offset == 0.0f) m.flags &= ~MONF_SUNK;
    }
    const float step = static_cast<float>(gFrameMs) * 1.536f;
    if (m.obj->flags & GOBJF_IN_LIQUID)
        offset = Toward(offset, -m.height / 2, step);
    else if (!(m.flags & MONF_SUNK))
        offset = Toward(offset, 0.0f, step);
}

// Step 21: a client glides toward the position and heading last received from the host.
void GlideOnClient(int row) {
    MonsterData& m = Monster[row];
    // The same speed formula as in Walk, so the copy on the client keeps pace with the host.
    float speed = m.walkSpeed * MonsterMoveStateFactor(m.moveState, m.modelKind);
    if (m.conditionMask & 0x100) speed *= 0.5f;
    float step = gFrameSec * speed * 28.0f;
    float offset[3] = {m.steerGoal[0] - m.position[0], m.steerGoal[1] - m.position[1], m.steerGoal[2] - m.position[2]};
    const float d = Vec3_Length(offset);
    // The first update jumps the whole way, so creatures don't slide in from their old places.
    // Later steps are capped at the distance left.
    step = gFirstCreatureUpdate ? d : (step < d ? step : d);
    // The object leaves the object list before its position changes and is entered again at the
    // new one.
    if (m.obj) REMOLIST(m.obj, m.obj->base);
    if (d > 0) {
        Vec3_Scale(offset, step / d);
        Vec3_Add(m.position, offset);
    }
    if (m.obj) {
        ADDOLIST(m.obj, m.position);
        GOBJ_SetPosition(m.obj, m.position);
    }
    if (gFirstCreatureUpdate) {
        m.angles[1] = m.netHeading;
        UpdateMonsterMatrix(row);
        return;
    }
    const int pc = gControlPC;
    // A creature facing this machine's own PC turns by the PC's local position; otherwise the
    // heading received from the host is used.
    if (m.targetRow == pc && RowInUse(pc) && (m.flags & MONF_FACES_TARGET) && m.obj && Monster[pc].obj)
        TurnMonsterToward(row, HeadingTo(m.obj->centre, Monster[pc].obj->centre));
    else
        TurnMonsterToward(row, m.netHeading);
}

// Step 22: while a modal screen of single player draws the world, only the NPC the
// controlled PC talks to, or an NPC whose record says so, goes on; every other creature stands.
bool PausedByModalFrame(int row) {
    if (gNetState.running || gModalFrameMode == 0) return false;
    if (gModalFrameMode != kModalWorldMode) return true;
    const int pc = gControlPC;
    if (pc < 0 || pc >= kLevelPartyRows || gPCActionMode[pc] != ACTMODE_TALKING) return true;
    const MonsterData& m = Monster[row];
    if (gPCActionSubject[pc] == row) return false;
    return !(m.npcNumber != 0 && m.npc && (m.npc->bflags & kNpcGoesOnInModal));
}

// Steps 23 and 24: the body and action timers end their states.
void EndTimedStates(MonsterData& m, bool authority) {
    const int32_t t = gFrameMs;
    // The test for the stunned state also releases a stunned row whose timer is already 0, which
    // CountDown alone would not report.
    if (m.bodyTimer > 0 || m.bodyState == BODY_STUNNED) {
        CountDown(m.bodyTimer, t);
        if (m.bodyTimer == 0 && m.lifeState == LIFE_ACTIVE && m.actionState != ACTION_BLOCKING) {
            m.bodyState = IdleValue(m);
            m.moveState = MOVE_STAND;
        }
    }
    if (!authority) return;
    if (m.actionTimer > 0 || m.actionState == ACTION_STUNNED) {
        // Condition bit 0x100 halves the passing time: at 50 ms a frame only 25 are taken off, so
        // an action of 1000 ms lasts two seconds.
        CountDown(m.actionTimer, (m.conditionMask & 0x100) ? t / 2 : t);
        if (m.actionTimer == 0 && m.lifeState == LIFE_ACTIVE && m.actionState != ACTION_BLOCKING) {
            m.actionState = IdleValue(m);
            m.actionSubState = 0;
        }
    }
}

// Step 28: crush damage from a door, lift or platform.
void ApplyCrush(int row) {
    MonsterData& m = Monster[row];
    // Crush damage is dealt at most once per 500 ms. Until then the pending flag stays set, so the
    // hit is delayed and not lost.
    if (!(m.flags & MONF_CRUSH_PENDING) || m.crushTimer != 0) return;
    int damage = (m.flags & MONF_SEVERE_CRUSH) ? RollCombatDice(3, 6, 12) : RollCombatDice(1, 5, 1);
    if (m.flags & MONF_AMBIENT) damage = 1000;
    m.flags &= ~(MONF_CRUSH_PENDING | MONF_SEVERE_CRUSH);
    m.crushTimer = kCrushInterval;
    char text[128] = {};
    DamageMonster(row, damage, -1, text, PickHurtSoundId(damage), -1, 0);
}

}  // namespace

void UpdateMonsterAI(int row, int /*steps*/) {
    if (row < kPartyRows || !RowInUse(row)) return;
    MonsterData& m = Monster[row];
    const bool authority = Net_HasWorldAuthority();
    CheckMonsterDespawn(row);
    // The despawn check may have freed the row, and nothing below may use it then.
    if (!m.inUse) return;
    if (m.modelKind == 37 && m.targetRow == -1) SetMonsterTarget(row, PickSpawnPC(0), 1);
    if (m.modelKind == 40 && m.actionState != ACTION_ATTACKING) DetachItem(row, 26, 1);
    // The facing flag is built anew on each frame by the decisions. A client doesn't clear it,
    // because GlideOnClient reads it.
    if (authority) m.flags &= ~MONF_FACES_TARGET;
    CheckFleeEscape(row);
    CountTimers(row, authority);
    ValidateMonsterTarget(row);
    const int32_t regen = gCreatureRegenAmount;
    m.liquidFlags &= static_cast<uint16_t>(~0x200);
    UpdateMonsterConditions(row);
    if (m.tintDirection != 0 && m.obj && m.obj->model) UpdateMonsterTint(row);
    if (authority) UpdateCombo(row);
    UpdateBurning(row);
    UpdateIceVisual(row);
    UpdateMonsterFaceBlink(row);
    if (authority && (m.liquidFlags & 0x400)) SpinMonster(row);
    if (m.bodyState == BODY_DEAD) UpdateMonsterCorpse(row);
    if (m.flags & MONF_FADING) {
        FadeOutMonster(row);
        if (!m.inUse || (m.flags & MONF_INACTIVE)) return;
        m.flags |= MONF_REMOVING;
    }
    UpdateModelOffset(m);
    if (!authority) {
        GlideOnClient(row);
        return;
    }
    // A paused creature has already had its upkeep, but its plan, body, action and status timers
    // stand still until the modal screen closes.
    if (PausedByModalFrame(row)) return;
    EndTimedStates(m, authority);
    CountDown(m.planTimer, gFrameMs);
    for (int cue = 0; cue < 3; ++cue) TickMonsterSoundCue(row, cue);
    UpdateMonsterStatusTimers(row);
    // Statuses 0, 3, 13 and 12 last as long as the action timer. They are cleared together and
    // reported in one message, and only if at least one was set; a dead row keeps status 12.
    if (m.actionTimer == 0) {
        bool cleared = false;
        for (int s : {0, 3, 13, 12}) {
            if (s == 12 && m.lifeState >= LIFE_DEAD) continue;
            cleared |= m.statuses[s].value != 0;
            if (m.statuses[s].value != 0) SetMonsterStatus(row, s, 0);
        }
        if (cleared) NetMsg_AFFLI(row);
    }
    // The timer is unsigned, so it is compared first: taking 50 from 16 would wrap to a huge wait.
    m.crushTimer = m.crushTimer > static_cast<uint32_t>(gFrameMs) ? m.crushTimer - static_cast<uint32_t>(gFrameMs) : 0;
    if (m.flags & MONF_INVULNERABLE) {
        m.air = m.maxAir;
    } else {
        UpdateMonsterPoison(row);
        ApplyCrush(row);
        // Poison or crushing may have killed the creature and freed its row.
        if (!m.inUse) return;
    }
    if (IsMonsterPaused(row)) return;
    UpdateMonsterBreath(row, regen);
    // A row with a mount index decides nothing itself; when ridden, it is moved by its rider's
    // Decide through TakeMover.
    if (m.mountIndex != -1) return;
    Decide(row);
}
