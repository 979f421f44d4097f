// The decisions of the monster AI (single player or host): targeting and path planning,
// steering with the movement state machine, the collision move and the combat decision.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "characters/mounts.h"
#include "creatures/creature_anims.h"
#include "creatures/creature_sight.h"
#include "creatures/creature_targets.h"
#include "creatures/creature_turning.h"
#include "creatures/damage.h"
#include "creatures/melee_hit.h"
#include "creatures/monster_ai.h"
#include "creatures/monster_ai_local.h"
#include "creatures/monster_move.h"
#include "creatures/monster_path.h"
#include "creatures/monster_records.h"
#include "creatures/monster_turn.h"
#include "creatures/monster_update.h"
#include "creatures/npc_greeting.h"
#include "net/net_message.h"
#include "net/object_stream_messages.h"
#include "objects/creature_placement.h"
#include "objects/gobj.h"
#include "objects/object_ext.h"
#include "objects/object_motion.h"
#include "render/model_manager.h"
#include "script/active_npcs.h"
#include "script/npc_dialog_rec.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "world/bsp.h"
#include "world/world_trace.h"

using namespace monster_ai;

namespace {

// Makes one update's decisions for a creature and carries out its move. Decide is the entry: it
// finds the mover, which is the row itself or the mount it rides, then runs targeting, flight,
// goal height and either a step or an arrival, and after the collision move handles blocking and
// combat. Throughout, m is the row that decides and holds target, facing flags and attacks, while
// M is the mover and holds position, movement state, path and plan timer. The steps change
// M.position directly, and MoveObject then resolves that change against the start saved at the
// top.
constexpr float kArrived = 32.0f;           // a goal this near is reached
constexpr float kManeuverNear = 384.0f;     // maneuvers are chosen between these distances
constexpr float kManeuverFar = 1280.0f;     //   to the steering goal
constexpr float kCueRange = 16000.0f;       // sound cues play for targets nearer than this
constexpr int32_t kWalkStopDelay = 250;     // ms a creature keeps walking after it arrived
constexpr int32_t kManeuverCooldown = 500;  // ms between two maneuvers
constexpr int32_t kRestStill = 5000;        // plan delay of a creature that stands still
constexpr int32_t kRestAtWater = 2000;      // plan delay of a walker stopped at the shore
constexpr uint16_t kLiqVertical = 0x200;    // vertical steering allowed this frame
constexpr uint16_t kLiqSteep = 0x80;        // steep descent this frame

// A row without a record reads as having no record flags, so tests of a single flag come out false
// for it.
uint32_t RecFlags(const MonsterData& m) { return m.rec ? m.rec->data.recordFlags : 0; }

void CentreOf(const MonsterData& m, float* out) { std::memcpy(out, m.obj->centre, 3 * sizeof(float)); }

// The animation code a movement state starts, -1 for none.
int StateAnimCode(int state) {
    switch (state) {
        case MOVE_WALK:
            return 1;
        case MOVE_RUN:
            return 2;
        case MOVE_FLY:
            return 88;
        case MOVE_SIDESTEP_A:
            return 3;
        case MOVE_SIDESTEP_B:
            return 4;
        case MOVE_BACK_OFF:
            return 5;
        case MOVE_AIRBORNE:
            return 6;
        case MOVE_LANDING:
            return 8;
        case MOVE_COMBAT_WALK:
            return 63;
        case 18:
            return 62;
        default:
            return -1;
    }
}

// Distance to the steering goal below which a creature whose record forbids running still changes
// from the plain walk to the combat walk.
int CombatWalkThreshold(int kind) {
    switch (kind) {
        case 8:
        case 16:
        case 25:
        case 35:
        case 36:
        case 40:
        case 44:
        case 63:
        case 69:
        case 72:
        case 73:
        case 74:
        case 79:
        case 83:
            return 8192;
        default:
            return 4096;
    }
}

// Plays cue `cue` of the row's sound record when it is ready and the row has reason to make a
// sound (ambient, or a target nearer than 16000); `draw` plays it only on one draw in five.
// Restarts the cue whenever it was ready and the reason held.
void MaybeCue(int row, int cue, bool draw) {
    const MonsterData& m = Monster[row];
    // The cooldown sits in the sound record, not in the row, so creatures that share a record also
    // share the wait between two sounds.
    if (!m.rec || !m.rec->sound || m.rec->sound->cues[cue].cooldown > 0) return;
    const bool reason = (m.flags & MONF_AMBIENT) || (LiveTarget(m) != -1 && m.targetDistance < kCueRange);
    if (!reason) return;
    // A lost draw still restarts the cooldown below, so the chance of one in five applies once per
    // cooldown and not once per frame.
    if (!draw || Rand_Below(5) == 3) PlayMonsterSound(row, cue);
    ResetMonsterSoundCue(row, cue);
}

// Steps 32 and 33: the mover of the row and the start of its move.
int TakeMover(int row) {
    // A rider steers by lending its decisions to the mount: target, maneuver and destination are
    // copied over before each move, and the mount's row is returned as the mover. Without a usable
    // mount the row moves itself.
    MonsterData& m = Monster[row];
    const int mount = m.riddenMount;
    if (mount == -1 || !RowInUse(mount) || !Monster[mount].obj) return row;
    MonsterData& M = Monster[mount];
    M.liquidFlags &= static_cast<uint16_t>(~kLiqVertical);
    M.targetRow = m.targetRow;
    M.engaged = m.engaged;
    M.targetDistance = m.targetDistance;
    M.maneuverBits = m.maneuverBits;
    std::memcpy(M.destination, m.destination, sizeof M.destination);
    // The rider's destination is meant for the rider's centre, so it is shifted to the height of
    // the mount's centre: half heights of 1000 and 700 add 300.
    if (m.obj) M.destination[1] += M.obj->halfHeight - m.obj->halfHeight;
    return mount;
}

// Step 35: targeting, then destinations and the path when the plan timer ran out.
void Target(int row, int mover) {
    MonsterData& m = Monster[row];
    MonsterData& M = Monster[mover];
    // A mover that can't move gets its own centre as goal. The distance is then zero, and Decide
    // takes the arrival branch; the old target and plan stay untouched.
    if (!CanMonsterMove(mover)) {
        CentreOf(M, M.steerGoal);
        return;
    }
    const int before = m.targetRow;
    // Status 11 holds the master's row plus one, so values from 1 to kPartyRows mean a party
    // member and 0 means no master.
    const int32_t master = m.statuses[11].value;
    // With status 5 set, each update tosses a coin between a fresh choice of target and the usual
    // targeting, so the target can change often.
    if (m.statuses[5].value != 0) {
        if (Rand_Below(2) != 0)
            ChooseMonsterTarget(row, 10240);
        else
            UpdateMonsterTargeting(row);
    } else if (master > 0 && master <= kPartyRows) {
        ChooseMonsterTarget(row, 10240);
    } else {
        UpdateMonsterTargeting(row);
    }
    // A changed target makes the old path useless, so planning runs in this same update. Otherwise
    // it runs once a second, or sooner when Walk, Arrive or a blocked move has cleared the timer.
    if (m.targetRow != before) M.planTimer = 0;
    if (M.planTimer <= 0) {
        M.planTimer = 1000;
        // The destination is chosen by the row that decides, but the path is planned for the
        // mover, whose body has to fit along it.
        ChooseMonsterDestination(row);
        PlanMonsterPath(mover, row, m.targetRow);
    }
}

// Step 37: a flier takes off or lands on a 15-second tick.
void TakeOffOrLand(int row, int mover, int* headChange) {
    MonsterData& M = Monster[mover];
    if (!CanMonsterAct(row) || !(M.flags & MONF_CAN_FLY) || !M.rec || M.rec->data.flightChance <= 0 ||
        !gCreatureTick15s)
        return;
    const int chance = M.rec->data.flightChance;
    bool changed = false;
    if (M.liquidFlags & LIQF_FLYING) {
        // The draw is 0 to 99. With a flight chance of 30 a flier tries to land on 31 to 99, and a
        // creature on the ground takes off on 0 to 29.
        if (static_cast<int>(Rand_Below(100)) > chance) {
            float floor[3] = {M.position[0], M.position[1], M.position[2]};
            DropPointToFloor(gWorldGrid, floor, 0);
            // Landing is allowed only near the ground: with a model height of 1536 the flier must
            // be less than 2560 above the floor.
            if (M.position[1] - floor[1] < static_cast<float>(ModelHeight(M) + 1024)) {
                StopMonsterFlying(mover);
                changed = true;
            }
        }
    } else if (static_cast<int>(Rand_Below(100)) < chance) {
        StartMonsterFlying(mover);
        changed = true;
    }
    // A walkStop of -1 makes Arrive stop the walk at once, and the 0x20 reaches StopMonsterWalking
    // as its force argument, so a creature already standing also restarts its idle animation. If
    // the mover walks on instead, Walk overwrites walkStop.
    if (changed) {
        *headChange |= 0x20;
        M.walkStop = -1;
    }
}

// Step 38: the goal's height by movement mode.
void GoalHeight(const MonsterData& m, MonsterData& M, int mode, float* goal) {
    // A walker's goal is put level with its own centre, so the distance measured afterwards is
    // purely horizontal and a height difference can't keep it from arriving.
    if (mode == 0) {
        goal[1] = M.obj->centre[1];
    } else if (mode == 1) {
        // A flier aims one model height plus its half height above the floor, or at the liquid
        // surface if that is higher, but never below the planned height. With the floor at 0, a
        // model height of 1536 and a half height of 700, the goal lies at 2236.
        const float stored = goal[1];
        DropPointToFloor(gWorldGrid, goal, 0);
        goal[1] += static_cast<float>(ModelHeight(M)) + M.obj->halfHeight;
        float surface = 0;
        if (GetLiquidAtPoint(goal, &surface) != 0 && goal[1] < surface) goal[1] = surface;
        if (goal[1] < stored) goal[1] = stored;
        // Without a target, or when it has to keep its height, a flier may sink toward the goal
        // but not climb above its present centre.
        if ((LiveTarget(m) == -1 || (M.flags & (MONF_NONCOMBAT | MONF_KEEPS_HEIGHT))) && goal[1] > M.obj->centre[1])
            goal[1] = M.obj->centre[1];
        M.liquidFlags |= kLiqVertical;
    } else if (LiveTarget(m) != -1) {
        M.liquidFlags |= kLiqVertical;
    }
}

// Step 41: a walker keeps to its element. True when the goal breaks the rule.
bool BreaksWaterRule(const MonsterData& M, const float* goal) {
    const uint32_t flags = RecFlags(M);
    // Amphibious creatures and rows without a record may go anywhere. Of the others, aquatic ones
    // need liquid at the goal's floor and the rest need it dry.
    if (!M.rec || (flags & MONREC_AMPHIBIOUS)) return false;
    float floor[3] = {goal[0], goal[1], goal[2]};
    DropPointToFloor(gWorldGrid, floor, M.obj->halfHeight);
    float surface = 0;
    const bool wet = GetLiquidAtPoint(floor, &surface) != 0;
    return (flags & MONREC_AQUATIC) ? !wet : wet;
}

// Step 44: a side-step or back-off when the way to the goal turns away from the target.
void ChooseManeuver(int row, MonsterData& M, int mode, float d, const float* goal) {
    const int target = LiveTarget(Monster[row]);
    // Maneuvers are for walkers on the ground with a live target and a goal between 384 and 1280
    // away. One that is running or cooling down is never replaced.
    if (M.maneuverBits || M.maneuverCooldown > 0 || (M.obj->motionState & MOTION_AIRBORNE) || mode != 0 ||
        d <= kManeuverNear || d >= kManeuverFar || target == -1 || (M.flags & MONF_NONCOMBAT) || !Monster[target].obj)
        return;
    const int toGoal = static_cast<int>(HeadingTo(M.obj->centre, goal));
    const int toTarget = static_cast<int>(HeadingTo(M.obj->centre, Monster[target].obj->centre));
    const int diff = AngleDiff(toGoal, toTarget);
    if (std::abs(diff) <= 128) return;
    // The angle between the way to the goal and the way to the target picks the maneuver: 200
    // gives side-step B, -200 side-step A, and 450 on either side a back-off. Up to 128 the
    // creature simply walks on.
    if (diff > 128 && diff <= 384)
        M.maneuverBits = MANEUVER_SIDESTEP_B;
    else if (diff < -128 && diff >= -384)
        M.maneuverBits = MANEUVER_SIDESTEP_A;
    else
        M.maneuverBits = MANEUVER_BACK_OFF;
    M.maneuverCooldown = kManeuverCooldown;
    StartMonsterManeuver(row, target);
}

// Step 45: the movement state machine of a walking mover.
void ChooseMoveState(int row, int mover, float d) {
    // The state is built in layers, and a later layer overrides an earlier one: air and landing
    // first, then walk or combat walk, run, flight and last the maneuvers. A creature in the air
    // or landing skips the layers after the first.
    MonsterData& m = Monster[row];
    MonsterData& M = Monster[mover];
    // Entering the moving state resets moveState to none, so whatever state is chosen below counts
    // as a change and starts its animation.
    if (M.bodyState == BODY_NORMAL || M.bodyState == BODY_RESTING) {
        M.bodyState = BODY_MOVING;
        M.moveState = MOVE_NONE;
    }
    if (M.bodyState != BODY_MOVING) return;
    const int target = LiveTarget(m);
    const int old = M.moveState;
    bool mustRun = (M.flags & (MONF_RUNS | MONF_FLEEING)) != 0;
    // A follower with no target runs once its master is 6144 or more away, and otherwise moves at
    // its normal pace.
    if (!mustRun && (M.flags & (MONF_FOLLOWS | MONF_COMPANION)) && target == -1) {
        const int master = M.statuses[11].value - 1;
        mustRun =
            RowInUse(master) && Monster[master].obj && Distance3(Monster[master].obj->centre, M.obj->centre) >= 6144.0f;
    }
    uint16_t& motion = M.obj->motionState;
    // Landing lasts a single pass: the next one treats the creature as standing and picks a
    // walking state again.
    int state = old == MOVE_LANDING ? MOVE_STAND : old;
    motion &= static_cast<uint16_t>(~MOTION_RUNNING);
    if (motion & MOTION_LANDED) {
        // The landed bit is used up here, so one touchdown gives one landing state.
        motion &= static_cast<uint16_t>(~MOTION_LANDED);
        if (old == MOVE_AIRBORNE) state = MOVE_LANDING;
    } else if (motion & MOTION_AIRBORNE) {
        state = MOVE_AIRBORNE;
        motion |= MOTION_RUNNING;
    } else if ((state == MOVE_WALK || state == MOVE_RUN) && !M.maneuverBits && M.jumpCooldown <= 0 &&
               !(M.flags & (MONF_NONCOMBAT | MONF_KEEPS_POST)) && target != -1 && M.targetDistance > 2048 &&
               M.targetDistance < 6000) {
        // A jump is drawn for while the target is between 2048 and 6000 away. The cooldown starts
        // whether or not the draw succeeds, so there is at most one draw in 250 ms; a jump chance
        // of 10 succeeds on draws 0 to 9.
        const int chance = M.rec ? M.rec->data.jumpChance : 0;
        if (static_cast<int>(Rand_Below(100)) < chance) motion |= MOTION_JUMP_REQUEST | MOTION_RUNNING;
        M.jumpCooldown = 250;
    }
    if (state != MOVE_AIRBORNE && state != MOVE_LANDING) {
        if (state == MOVE_RUN) {
            // Running starts at a distance of 4096 and ends at 1536, and the noRun wait blocks a
            // new start for 4 seconds. The gap keeps a creature from flipping between both states:
            // a run begun at 4500 goes on at 2000 and drops to a walk at 1500.
            if (!mustRun && (target == -1 || M.targetDistance <= 1536)) {
                state = MOVE_WALK;
                M.noRun = 4000;
            }
        } else {
            state = MOVE_WALK;
            // A calm creature keeps the plain walk: one without a target, a peaceful NPC whose
            // target is a party member, a noncombatant, or one busy with an attack, a spell or a
            // bash.
            const bool calm = (PeacefulNPC(m) && target != -1 && target < kPartyRows) || target == -1 ||
                              (M.flags & MONF_NONCOMBAT) || M.actionState == ACTION_ATTACKING ||
                              M.actionState == ACTION_CASTING || M.actionState == ACTION_BASHING;
            if (!calm && (!(RecFlags(M) & MONREC_NO_RUN) || d < static_cast<float>(CombatWalkThreshold(m.modelKind))))
                state = MOVE_COMBAT_WALK;
        }
        if (!(RecFlags(M) & MONREC_NO_RUN)) {
            // Creatures flagged to run or fleeing ignore the noRun wait and clear it, but a record
            // that forbids running rules out even this.
            if (M.flags & (MONF_RUNS | MONF_FLEEING)) {
                state = MOVE_RUN;
                M.noRun = 0;
            } else if (M.noRun == 0 && !(M.flags & MONF_KEEPS_POST) &&
                       (mustRun || (target != -1 && M.targetDistance >= 4096))) {
                state = MOVE_RUN;
            }
        }
        if ((M.liquidFlags & LIQF_FLYING) && (M.flags & MONF_CAN_FLY)) state = MOVE_FLY;
        if (M.maneuverBits & MANEUVER_BACK_OFF)
            state = MOVE_BACK_OFF;
        else if (M.maneuverBits & MANEUVER_SIDESTEP_A)
            state = MOVE_SIDESTEP_A;
        else if (M.maneuverBits & MANEUVER_SIDESTEP_B)
            state = MOVE_SIDESTEP_B;
    }
    M.moveState = static_cast<int16_t>(state);
    // The animation starts only on a change of state; restarting it on each frame would hold it at
    // its first pose.
    if (state != old && StateAnimCode(state) != -1) SetMonsterStateAnim(mover, StateAnimCode(state), 1, 1.0f);
}

// Step 47: the heading the mover turns to; sets the facing flag when it is the target's.
float ChooseHeading(int row, const MonsterData& M, int mode, float d, const float* goal) {
    // The heading is where the creature looks, not always where it goes, since Walk moves along
    // the offset to the goal. During a maneuver, or within 1280 of the goal, a fighting walker
    // therefore faces its target while it moves another way.
    MonsterData& m = Monster[row];
    const int target = LiveTarget(m);
    const bool canFace = target != -1 && !(M.flags & MONF_NONCOMBAT) && Monster[target].obj;
    const auto faceTarget = [&]() {
        m.flags |= MONF_FACES_TARGET;
        return HeadingTo(M.obj->centre, Monster[target].obj->centre);
    };
    // A maneuver with no target left to face keeps the present heading, so the body doesn't swing
    // round toward the maneuver point.
    if (M.maneuverBits) return canFace ? faceTarget() : M.angles[1];
    if (mode == 0 && d <= kManeuverFar && canFace) return faceTarget();
    if ((RecFlags(m) & MONREC_HUNTER) && M.rec && M.rec->data.walkSpeed == 0 && canFace) return faceTarget();
    return HeadingTo(M.obj->centre, goal);
}

// Steps 43 to 51: one walking step toward the goal. True when the mover turned.
bool Walk(int row, int mover, int mode, float d, float* goal, const float* start) {
    MonsterData& m = Monster[row];
    MonsterData& M = Monster[mover];
    // Each step renews the delay that Arrive counts down, so a short stop between two goals
    // doesn't break the walking animation.
    M.walkStop = kWalkStopDelay;
    if (mode != 0) M.liquidFlags |= kLiqVertical;
    ChooseManeuver(row, M, mode, d, goal);
    if (m.obj && m.obj->model) ChooseMoveState(row, mover, d);
    if (M.bodyState == BODY_MOVING) MaybeCue(row, 0, false);
    const float heading = ChooseHeading(row, M, mode, d, goal);
    bool turned = false;
    // A goal straight above or below gives no usable heading. The mover doesn't turn here, and the
    // false result lets FaceAfterMove turn it instead.
    if (std::fabs(goal[0] - M.obj->centre[0]) <= 1.0f && std::fabs(goal[2] - M.obj->centre[2]) <= 1.0f) {
        m.flags &= ~MONF_FACES_TARGET;
    } else {
        TurnMonsterToward(mover, heading);
        turned = true;
    }
    float speed = M.walkSpeed;
    if (M.conditionMask & 0x100) speed *= 0.5f;
    // Frame time makes the pace independent of the frame rate: 0.05 s at speed 100 with factor 1
    // gives 0.05 * 100 * 28 = 140 units. The step is then capped at the distance left, so the goal
    // is never overshot.
    float step = gFrameSec * speed * MonsterMoveStateFactor(M.moveState, m.modelKind) * 28.0f;
    if (step > d) step = d;
    // When this step ends within 32 of the goal, the next update plans at once, and the creature
    // needn't halt at each point of its path.
    if (d - step < kArrived) M.planTimer = 0;
    float offset[3] = {goal[0] - M.obj->centre[0], goal[1] - M.obj->centre[1], goal[2] - M.obj->centre[2]};
    // Walkers move level; changes of ground height are left to the collision move.
    if (!(M.liquidFlags & (LIQF_FLYING | kLiqVertical))) offset[1] = 0;
    if (Vec3_Length(offset) > 0) {
        Vec3_Normalize(offset);
        Vec3_Scale(offset, step);
        Vec3_Add(M.position, offset);
    }
    // The ledge test needs the position already stepped and the heading already turned. If it
    // changes the position, the offset is taken again from the real move, since the steepness test
    // below reads it.
    if (mode == 0 && !(M.liquidFlags & LIQF_FEET) &&
        AvoidMonsterLedge(mover, start, M.position, step, static_cast<int>(M.angles[1])))
        Vec3_SubOut(M.position, start, offset);
    // Steep means that the drop is larger than either horizontal part: an offset of (30, -50, 40)
    // sets the bit, (30, -35, 40) doesn't.
    if (-offset[1] > std::fabs(offset[0]) && -offset[1] > std::fabs(offset[2])) M.liquidFlags |= kLiqSteep;
    return turned;
}

// Steps 52 and 53: the mover stands at its goal.
void Arrive(int mover, int32_t rest, int headChange) {
    MonsterData& M = Monster[mover];
    if (Net_IsNetworkHost() && (M.flags & MONF_FRAME_MARK)) return;
    uint16_t& motion = M.obj->motionState;
    if (M.bodyState == BODY_MOVING) {
        // A creature that reaches its goal during a jump gets its landing here, because
        // ChooseMoveState runs only while walking. While it is airborne and hasn't touched down,
        // nothing changes yet.
        if (M.moveState != MOVE_LANDING && (M.moveState == MOVE_AIRBORNE || (motion & MOTION_LANDED)) &&
            !((motion & MOTION_AIRBORNE) && !(motion & MOTION_LANDED))) {
            motion &= static_cast<uint16_t>(~MOTION_LANDED);
            M.moveState = MOVE_LANDING;
            if (M.actionState == ACTION_FREE) SetMonsterStateAnim(mover, 8, 1, 1.0f);
        }
        // The rest is set again on each pass until the walk ends, so it runs from the last of
        // them. A rest of 0 means a new plan in the next update.
        M.planTimer = rest;
    }
    if (M.walkStop != 0) {
        // A negative value stops at once, otherwise the delay runs out first: at 50 ms a frame the
        // 250 ms end on the fifth standing frame. At 0 the walk has already been stopped and
        // nothing is repeated.
        if (M.walkStop < 0 || M.walkStop <= gFrameMs) {
            M.walkStop = 0;
            StopMonsterWalking(mover, headChange, 1);
        } else {
            M.walkStop -= gFrameMs;
        }
    }
}

// Step 54: a creature that did not turn while walking faces its target, or an NPC its
// pending facing.
void FaceAfterMove(int row, int mover, bool arrived) {
    MonsterData& m = Monster[row];
    MonsterData& M = Monster[mover];
    const int target = LiveTarget(m);
    const bool still = M.bodyState != BODY_MOVING || arrived;
    if ((still || M.maneuverBits) && target != -1 && !(M.flags & MONF_NONCOMBAT)) {
        m.flags |= MONF_FACES_TARGET;
        TurnMonsterTowardRow(mover, target);
        return;
    }
    if (!still || m.npcNumber == 0 || !m.npc || !(PeacefulNPC(m) || target == -1)) return;
    const int facing = m.npc->faceHeading;
    if (facing == -1) return;
    // The pending heading is dropped only when the NPC is within 1 unit of it, so a turn that
    // takes several frames is carried through.
    if (TurnMonsterToward(row, static_cast<float>(facing)) > 0 &&
        std::fabs(m.angles[1] - static_cast<float>(facing)) <= 1.0f)
        m.npc->faceHeading = -1;
}

// Step 55: a hovering flier keeps its height over the floor.
void Hover(const MonsterData& m, MonsterData& M, int mode, const float* start) {
    // Fliers with a target take their height from the goal instead, unless they are flagged to
    // keep it. Statuses 0, 3, 12 and 13 switch hovering off.
    if (mode != 1 || (LiveTarget(m) != -1 && !(M.flags & MONF_KEEPS_HEIGHT)) || m.statuses[0].value ||
        m.statuses[3].value || m.statuses[12].value || m.statuses[13].value)
        return;
    float floor[3] = {start[0], start[1], start[2]};
    DropPointToFloor(gWorldGrid, floor, 0);
    TraceCreatureSegment(M.obj, start, floor);
    const float modelHeight = static_cast<float>(ModelHeight(M));
    const float hover = floor[1] + modelHeight;
    float& y = M.position[1];
    if (y < hover) {
        y += 2048.0f * gFrameSec;
        // A flier that is far too low is lifted at once to half its hover height, and the rest is
        // gradual. With a model height of 1536 over a floor at 0, one at 500 first rises to 602 in
        // a 50 ms frame and is then set to 768.
        const float least = hover - static_cast<float>(static_cast<int>(modelHeight) / 2);
        if (y < least) y = least;
        if (y > hover) y = hover;
    } else if (M.walkSpeed <= 0 && y > hover) {
        y -= 1024.0f * gFrameSec;
        if (y < hover) y = hover;
    }
}

// Step 63: the combat decision.
void CombatDecision(int row, int mover) {
    MonsterData& m = Monster[row];
    const int target = LiveTarget(m);
    if (target == -1) return;
    if (PeacefulNPC(m) && target < kPartyRows) {
        // The target is dropped before the noReply test, so a peaceful NPC that won't answer this
        // party member leaves without a target. Otherwise it is set again right away.
        SetMonsterTarget(row, -1, 0);
        m.flags &= ~MONF_MUST_FACE;
        if (m.npc->noReply[target] != 0) return;
        SetMonsterTarget(row, target, 1);
        if (CanMonsterMove(mover) && m.obj && Monster[target].obj) {
            // Each radius counts as at least 512, and the sum never falls below 2560: radii of 300
            // and 400 give 1536, raised to 2560, while 1500 and 1200 give 3212. Beyond this reach
            // the NPC has to face its target.
            float reach = std::fmax(m.obj->radius, 512.0f) + std::fmax(Monster[target].obj->radius, 512.0f) + 512.0f;
            if (m.liquidFlags & LIQF_FLYING) reach += 1024.0f;
            if (reach < 2560.0f) reach = 2560.0f;
            if (!InDistance(row, target, reach)) m.flags |= MONF_MUST_FACE;
        }
        if (m.obj && Monster[target].obj &&
            Distance3(m.obj->centre, Monster[target].obj->centre) < static_cast<float>(m.npc->greetRadius) &&
            m.npc->greetBlock[target] == 0 && CanNPCGreetPC(row, target))
            NPC_AddListener(row, target);
        return;
    }
    bool mayAttack = true;
    // With status 1 running, only one update in twenty may lead to an attack; the others go to the
    // maneuver choice.
    if (m.statuses[1].value > 0 && Rand_Below(20) != 0) mayAttack = false;
    if (CanMonsterAct(row) && mayAttack) {
        // An unseen target ends the step with neither an attack nor a maneuver. A target seen but
        // not faced only asks for a turn, and the attack waits for a later update.
        if (!CanMonsterSee(row, target)) return;
        if (IsMonsterFacing(row, target, 192))
            MonsterTakeTurn(row);
        else
            m.flags |= MONF_MUST_FACE;
    } else {
        ChooseMonsterManeuver(row);
    }
}

}  // namespace

namespace monster_ai {

void Decide(int row) {
    MonsterData& m = Monster[row];
    if (!m.obj) return;
    const int mover = TakeMover(row);
    MonsterData& M = Monster[mover];
    // Saved before anything moves the mover: the ledge test, hovering and the collision move all
    // measure from this point.
    float start[3] = {M.position[0], M.position[1], M.position[2]};
    int headChange = 0;
    UpdateMonsterLiquidFlags(mover, nullptr, &headChange);
    // Rows in another life state skip the decisions but still go through the collision move below.
    if (m.lifeState == LIFE_ACTIVE) {
        Target(row, mover);
        MaybeCue(row, 1, true);
        TakeOffOrLand(row, mover, &headChange);
        const int mode = MoveMode(M.liquidFlags);
        float goal[3] = {M.steerGoal[0], M.steerGoal[1], M.steerGoal[2]};
        GoalHeight(m, M, mode, goal);
        float d = Distance3(M.obj->centre, goal);
        int32_t rest = 0;
        // Standing still is done by claiming arrival: zero distance leads to Arrive, which uses
        // the delay as the time to the next plan. The steering goal moves to the mover's own
        // centre, so it doesn't set off again before that plan.
        const auto standStill = [&](int32_t delay) {
            d = 0;
            rest = delay;
            CentreOf(M, M.steerGoal);
        };
        if (M.walkSpeed == 0) {
            standStill(kRestStill);
            if (m.monsterNumber == 744) MaybeCue(row, 0, false);
        }
        if (M.holdStill > 0) standStill(kRestStill);
        // After an earlier standStill the distance is 0, so this test is skipped and the longer
        // rest of 5000 stays.
        if (mode != 1 && mode != 3 && d > kArrived && BreaksWaterRule(M, goal)) standStill(kRestAtWater);
        bool turned = false, arrived = false;
        if (d > kArrived) {
            turned = Walk(row, mover, mode, d, goal, start);
        } else {
            arrived = true;
            Arrive(mover, rest, headChange);
        }
        if (!turned) FaceAfterMove(row, mover, arrived);
        Hover(m, M, mode, start);
    }
    KeepMoveAboveTerrain(start, M.position);
    MoveRequest request{};
    std::memcpy(request.start, start, sizeof request.start);
    request.object = M.obj;
    // Walkers may step up obstacles of up to 768, fliers only 128, since they can rise by
    // themselves.
    request.stepHeight = (M.liquidFlags & LIQF_FLYING) ? 128.0f : 768.0f;
    request.flags = MOVEREQ_BOX | ((m.flags & MONF_MOUNT_MSG) ? 0 : MOVEREQ_PHYSICS);
    MoveObject(&request);
    if (Net_IsNetworkHost()) NetMsg_ADDOBJSTREAMLIST(gMovedChainHead);
    MoveMovedChainRiders(gMovedChainHead);
    if (m.lifeState != LIFE_ACTIVE) return;
    if (request.result & 8) M.planTimer = 0;
    const int32_t tag = request.blockTag;
    if (tag) {
        // A prop the creature is standing on is its ground and not an obstacle, so no blocked time
        // is counted for it.
        if ((tag & OBJTAG_PROP) && (M.obj->motionState & MOTION_ON_ENTITY)) {
            M.blockingTag = 0;
        } else {
            // Running into something ends the maneuver and starts its cooldown, so the creature
            // doesn't push on toward a point it can't reach.
            M.maneuverCooldown = kManeuverCooldown;
            M.maneuverBits = 0;
            ResolveMonsterBlocked(mover, tag);
            // Sharing may have given the mount a new target. It is handed back to the rider,
            // because TakeMover would overwrite it with the rider's old one in the next update.
            if ((tag & OBJTAG_MONSTER) && mover != row) SetMonsterTarget(row, M.targetRow, M.engaged);
        }
    } else {
        M.blockingTag = 0;
    }
    // Riders are brought along before the combat decision, so sight, facing and reach are judged
    // from their new positions.
    if (mover != row) MoveMountRiders(mover, M.mountIndex);
    if (m.mountIndex != -1) MoveMountRiders(row, m.mountIndex);
    CombatDecision(row, mover);
}

}  // namespace monster_ai

// Leaves other body states such as stunned or dead untouched. The idle animation starts for
// animation groups 0 and 7, and for groups 2 and 6 only during an attack, spell or bash; other
// groups play on unless a standing row is forced.
void StopMonsterWalking(int row, int force, int blend) {
    if (!RowInUse(row)) return;
    MonsterData& m = Monster[row];
    const bool moving = m.bodyState == BODY_MOVING;
    if (!moving && m.bodyState != BODY_NORMAL) return;
    if (moving) {
        m.bodyState = BODY_NORMAL;
        m.moveState = MOVE_STAND;
    }
    const int group = m.obj ? GetBaseAnimGroup(m.obj->model) : 0;
    const bool busy =
        m.actionState == ACTION_ATTACKING || m.actionState == ACTION_CASTING || m.actionState == ACTION_BASHING;
    const bool idle = group == 0 || group == 7 || ((group == 2 || group == 6) && busy);
    if (idle || (!moving && force)) SetMonsterStateAnim(row, 0, blend, 1.0f);
}
