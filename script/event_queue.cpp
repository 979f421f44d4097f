// The queue of waiting event commands and the entity sounds of the moves.
#include "shell/sound_table.h"
#include "script/event_queue.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "creatures/monster_data.h"
#include "characters/party_roster.h"
#include "shell/frame_clock.h"
#include "net/script_messages.h"
#include "objects/gobj.h"
#include "script/entity_moves.h"
#include "script/event_code.h"
#include "script/scene_local.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/script_shell_services.h"
#include "shell/spoke_state.h"
#include "shell/status_message.h"
#include "world/bsp.h"
#include "world/nav_points.h"

// Keeps the waiting commands of event code in a fixed array linked as a doubly linked list, and
// advances them by one frame per ProcessEvQueue call. An entry stores the code offset, trigger
// number and activator; the instruction and its operands are read again from the code and the
// trigger's parameters each time. A finished command goes through QEventDone, which unlinks the
// entry and runs the code from its resume offset, and that run may queue new commands. Moves keep
// their state in the parameter block: P[31] the reversal after a block, P[30] whether the start
// sound was handled, P[28] and P[29] the sound and its handle.
QEvent gQEvent[MAX_QEVENTS];
int16_t gQEventNext[MAX_QEVENTS];
int16_t gQEventPrev[MAX_QEVENTS];
// Head and tail are -1 together when the queue is empty; -1 also ends the link chains, since 0 is
// a valid slot.
int32_t qEventHEAD = -1;
int32_t qEventTAIL = -1;

const EntitySoundKind gEntitySoundKind[kEntitySoundKinds] = {
    {0, 0}, {402, 403}, {404, 405}, {406, 407}, {408, 409}, {119, 412},
};

namespace {

// An entity id is piece * 100000 + entity, so 300012 is entity 12 of piece 3.
constexpr int kEntityIdsPerPiece = 100000;
// A step is frame ms * speed / 35: speed 4 in a 70 ms frame moves 8 units.
constexpr float kScriptTimeBase = 35.0f;      // ms per step unit of the move speeds
constexpr float kEntitySoundRange = 24576.0f;
constexpr int kSpecialMoverSpoke = 50;


// The operand word k of the waiting instruction at `offset` (checked when it was queued;
// checked again here because the code can change under a saved queue).
int OperandWord(int32_t offset, int k) {
    // Operands start behind the command word and the count, 4 bytes in, so operand 3 lies at
    // offset + 10.
    if (!EventCode_InRange(offset + 4 + 2 * k, 2)) return -1;
    int w = static_cast<int16_t>(EventCode_U16(offset + 4 + 2 * k));
    return (w >= 0 && w < kEventParams) ? w : -1;
}

int32_t* ParamsOf(const QEvent& e) {
    // Trigger numbers start at 1. The block is looked up from the number on each use, so an entry
    // holds no pointer that could go stale.
    if (e.trigger < 1 || e.trigger > gNumTriggers || !gTrigRec) return nullptr;
    return gTrigRec[e.trigger].params;
}

// The waiting command at an entry's offset; fatal when it is not one.
int WaitingCommand(const QEvent& e) {
    if (!EventCode_InRange(e.offset, 4) || !(EventCode_U16(e.offset) & kEventWaitFlag)) FatalError("ZORN4: ERROR - Non-Queue Event in Queue");
    return EventCode_U16(e.offset) & 0x7FFF;
}

// The entity id the entry moves (P of its first operand), or -1 for a wait or a bad entry.
bool EntityOf(const QEvent& e, int32_t* id) {
    int cmd = WaitingCommand(e);
    // On false, id is left unwritten, so callers must test the result before using it.
    if (!EventCmd_IsMove(cmd)) return false;
    int w = OperandWord(e.offset, 0);
    int32_t* P = ParamsOf(e);
    if (w < 0 || !P) return false;
    *id = P[w];
    return true;
}

// Operand values of a queued instruction; false (entry dropped) when they cannot be read.
bool ReadOperands(const QEvent& e, int count, int32_t* P, int32_t* v, int* w) {
    for (int k = 0; k < count; ++k) {
        // w keeps the parameter number and v a copy of its value; a command that must change a
        // parameter writes through P[w[k]].
        w[k] = OperandWord(e.offset, k);
        if (w[k] < 0) return false;
        v[k] = P[w[k]];
    }
    return true;
}

void SetNavBlocked(int piece, int navId, int blocked, int* navIndex) {
    *navIndex = 0;
    // navIndex stays 0 unless a point was really changed, and callers send that 0 as no nav point.
    // The caller must have checked that the piece is loaded.
    if (navId <= 0 || navId >= MAX_NAV_LOOKUP) return;
    BSPMap* map = BSPMapTable[piece].map;
    int index = GetNavPntIdx(map, navId);
    if (index <= 0 || index >= map->numNavPoints) return;
    uint16_t& flags = map->navPoints[index].flags;
    flags = blocked ? (flags | 1u) : (flags & ~1u);
    *navIndex = index;
}

int32_t Step(int piece, int entity, float step, int mode, float* pose) {
    // Set afresh before the move, so the flag of an earlier special mover does not leak into this
    // one.
    gSpecialMoverFlag = (gSpokeNumber == kSpecialMoverSpoke && piece == 1 && entity >= 36 && entity <= 41) ? 1 : 0;
    return MOVEENTITY(piece, entity, step, 1, mode, pose);
}

// Results of one frame of a queued command.
enum class QRun { Pending, Done, Bad };

// Commands 5, 6, 35 and 36.
QRun RunDoor(int index, const QEvent& e, int cmd, int32_t* P) {
    bool pair = cmd == 35 || cmd == 36;
    int32_t v[5];
    int w[5];
    if (!ReadOperands(e, pair ? 5 : 4, P, v, w)) return QRun::Bad;
    int32_t id = v[0];
    int piece = id / kEntityIdsPerPiece, entity = id % kEntityIdsPerPiece;
    // The second entity is moved in the first one's piece; the piece part of its own id is
    // dropped.
    int entityB = pair ? v[1] % kEntityIdsPerPiece : -1;
    float speed = static_cast<float>(pair ? v[2] : v[1]);
    int navId = pair ? v[3] : v[2];
    int kind = pair ? v[4] : v[3];
    if (piece < 0 || piece >= MAX_BSP_PIECES || !BSPMapTable[piece].map) return QRun::Pending;  // wait for the piece
    bool opening = (cmd == 5 || cmd == 35);
    // P[31] = 0: toward the commanded end; 1: back after a block.
    int mode = (opening == (P[31] == 0)) ? 1 : 0;
    float pose = 0.0f;
    float step = static_cast<float>(gFrameMs) * speed / kScriptTimeBase;
    int32_t result = Step(piece, entity, step, mode, &pose);
    // Copied at once, because moving the second entity of a pair overwrites the global.
    bool blocked = gEntityBlocked != 0;
    bool atEnd = (mode == 1) ? (result & kMoveOpenEnd) != 0 : (result & kMoveClosedEnd) != 0;
    EntitySound_Update(piece, entity, kind, 0, P);
    int navIndex = 0, navFlag = 0;
    if (atEnd) {
        // Reaching the open end unblocks the nav point and reaching the closed end blocks it, so
        // paths follow the state of the door.
        navFlag = mode == 1 ? 0 : 1;
        SetNavBlocked(piece, navId, navFlag, &navIndex);
        if (!navIndex) navFlag = 0;
    }
    NetMsg_MOVENT(piece, entity, pose, navIndex, navFlag, gPushedList);
    // The second entity holds still while the first is blocked, so the pair stays together. Its
    // message carries no nav point, as the first one's already did.
    if (pair && (atEnd || !blocked)) {
        float poseB = 0.0f;
        Step(piece, entityB, step, mode, &poseB);
        if (!atEnd && gEntityBlocked) blocked = true;
        NetMsg_MOVENT(piece, entityB, poseB, 0, 0, gPushedList);
    }
    if (atEnd) {
        EntitySound_Update(piece, entity, kind, 1, P);
        if (P[31] == 0) {
            // Resumes the code behind the command. The slot may hold a new entry afterwards, so e
            // must not be used past this call.
            QEventDone(index, e.offset);
            return QRun::Done;
        }
        // The door has backed off fully after a block: it stays queued and starts again toward the
        // commanded end on the next frame.
        P[31] = P[30] = 0;
        return QRun::Pending;
    }
    if (blocked) {
        // A block turns the move round, and a block on the way back turns it round once more.
        // Clearing P[30] lets the start sound play for the new direction.
        if (P[31] == 0) {
            P[31] = 1;
            P[30] = 0;
        } else {
            P[31] = P[30] = 0;
        }
    }
    return QRun::Pending;
}

QRun RunStepMove(int index, const QEvent& e, int32_t* P) {
    int32_t v[7];
    int w[7];
    if (!ReadOperands(e, 7, P, v, w)) return QRun::Bad;
    int piece = v[0] / kEntityIdsPerPiece, entity = v[0] % kEntityIdsPerPiece;
    if (piece < 0 || piece >= MAX_BSP_PIECES || !BSPMapTable[piece].map) return QRun::Pending;
    // Counter and direction are parameters, so they outlive the queue entry and the next run of
    // the command carries on from them.
    int32_t& counter = P[w[4]];
    int32_t& direction = P[w[5]];
    int mode = direction == 0 ? 1 : 0;
    float pose = 0.0f;
    int32_t result = Step(piece, entity, static_cast<float>(gFrameMs) * v[1] / kScriptTimeBase, mode, &pose);
    bool atEnd = mode == 1 ? (result & kMoveOpenEnd) != 0 : (result & kMoveClosedEnd) != 0;
    EntitySound_Update(piece, entity, v[6], 0, P);
    int navIndex = 0, navFlag = 0;
    if (atEnd) {
        counter = 0;
        // At an end the direction is turned, so the next use of the command heads the other way.
        direction = mode == 1 ? 1 : 0;
        navFlag = mode == 1 ? 0 : 1;
        SetNavBlocked(piece, v[2], navFlag, &navIndex);
        if (!navIndex) navFlag = 0;
        NetMsg_MOVENT(piece, entity, pose, navIndex, navFlag, gPushedList);
        EntitySound_Update(piece, entity, v[6], 1, P);
        QEventDone(index, e.offset);
        return QRun::Done;
    }
    bool blocked = gEntityBlocked != 0;
    // Adds the raw speed per frame, independent of frame time: with speed 10 and a limit of 100
    // the command finishes on its tenth frame unless an end comes first.
    counter += v[1];
    NetMsg_MOVENT(piece, entity, pose, 0, 0, gPushedList);
    // A stop on the limit lies between the ends: the direction is kept and no stop sound plays.
    if (counter >= v[3]) {
        counter = 0;
        QEventDone(index, e.offset);
        return QRun::Done;
    }
    if (blocked) {
        direction = mode == 1 ? 1 : 0;
        P[30] = 0;
    }
    return QRun::Pending;
}

QRun RunCycle(int index, const QEvent& e, int32_t* P) {
    int32_t v[5];
    int w[5];
    if (!ReadOperands(e, 5, P, v, w)) return QRun::Bad;
    uint8_t on = 0;
    // The switch is read before the piece is checked, so switching off ends the cycle even while
    // the piece is not loaded. A switch that cannot be read counts as off.
    if (!SwitchState_Get(v[2], &on) || !on) {
        QEventDone(index, e.offset);
        return QRun::Done;
    }
    int piece = v[0] / kEntityIdsPerPiece, entity = v[0] % kEntityIdsPerPiece;
    if (piece < 0 || piece >= MAX_BSP_PIECES || !BSPMapTable[piece].map) return QRun::Pending;
    int mode = v[3] == 0 ? 1 : 0;
    float pose = 0.0f;
    int32_t result = Step(piece, entity, static_cast<float>(gFrameMs) * v[1] / kScriptTimeBase, mode, &pose);
    EntitySound_Update(piece, entity, v[4], 0, P);
    // A result of -1 has all bits set and would pass either end test, so it is excluded first. The
    // pose sent below is that of the step, not the one written into reset.
    if (result != -1 && (mode == 1 ? (result & kMoveOpenEnd) : (result & kMoveClosedEnd))) {
        float reset = 0.0f;
        MOVEENTITY(piece, entity, 0.0f, 1, 3, &reset);
    }
    NetMsg_MOVENT(piece, entity, pose, 0, 0, gPushedList);
    return QRun::Pending;
}

QRun RunWait(int index, QEvent& e, int32_t* P) {
    // The duration is read on the entry's first frame; later changes to the parameter do not
    // affect a running wait.
    if (!e.started) {
        int w = OperandWord(e.offset, 0);
        if (w < 0) return QRun::Bad;
        e.started = 1;
        e.timer = P[w];
    }
    // A wait of 100 ms with 40 ms frames counts 100, 60, 20 and finishes on the third frame; a
    // wait of 0 finishes on its first.
    if (e.timer > gFrameMs) {
        e.timer -= gFrameMs;
        return QRun::Pending;
    }
    QEventDone(index, e.offset);
    return QRun::Done;
}

// Drops an entry that can no longer run (its trigger or operands are gone).
void Drop(int index, const char* why) {
    DebugLog("EVENT QUEUE: entry %d at offset %d dropped: %s", index, gQEvent[index].offset, why);
    // Unlinks without resuming, so the code behind the command does not run.
    QEvent_Unlink(index);
}

}  // namespace

void QEvent_Reset() {
    qEventHEAD = qEventTAIL = -1;
    std::memset(gQEvent, 0, sizeof gQEvent);
    // The cleared links must become -1, because the zero left by clearing would mean slot 0.
    for (int i = 0; i < MAX_QEVENTS; ++i) gQEventNext[i] = gQEventPrev[i] = -1;
}

bool AddQEvent(int32_t offset, int32_t activator, int32_t* params) {
    // A parameter block that belongs to no trigger cannot be stored as a number, so the command is
    // refused.
    int trigger = Scene_TriggerOfParams(params);
    if (!trigger) return false;
    int index = 0;
    while (index < MAX_QEVENTS && gQEvent[index].active) ++index;
    if (index == MAX_QEVENTS) FatalError("ZORN4: ERROR - MAX_QEVENTS Exceeded");
    if (qEventHEAD == -1) {
        qEventHEAD = qEventTAIL = index;
        gQEventNext[index] = gQEventPrev[index] = -1;
    } else {
        if (qEventTAIL == -1) FatalError("ZORN4: ERROR - AddQEvent (qEventTAIL==-1)");
        // The lowest free slot is used but the entry joins at the tail, so the links and not the
        // slot numbers give the running order.
        gQEventNext[qEventTAIL] = static_cast<int16_t>(index);
        gQEventPrev[index] = static_cast<int16_t>(qEventTAIL);
        gQEventNext[index] = -1;
        qEventTAIL = index;
    }
    QEvent& e = gQEvent[index];
    // A reused slot must lose its old timer and started mark, or a new wait would carry on with
    // the old count.
    e = QEvent{};
    e.active = 1;
    e.started = 0;
    e.offset = offset;
    e.trigger = trigger;
    e.activator = static_cast<int16_t>(activator);
    return true;
}

void QEvent_Unlink(int index) {
    if (index < 0 || index >= MAX_QEVENTS) return;
    // The entry must be linked. A free slot has -1 on both sides, which reads here as the sole
    // entry and would empty the whole queue.
    int next = gQEventNext[index], prev = gQEventPrev[index];
    if (next == -1) qEventTAIL = prev;
    if (prev == -1)
        qEventHEAD = next;
    else
        gQEventNext[prev] = static_cast<int16_t>(next);
    if (next != -1) gQEventPrev[next] = static_cast<int16_t>(prev);
    gQEventNext[index] = gQEventPrev[index] = -1;
    gQEvent[index].active = 0;
}

void PurgeQEvent(int32_t entityId) {
    for (int i = qEventHEAD, guard = 0; i != -1 && guard < MAX_QEVENTS; ++guard) {
        // Taken before a possible unlink, which sets the entry's own links to -1. The guard bounds
        // the walk should the links ever form a ring.
        int next = gQEventNext[i];
        if (!gQEvent[i].active) {
            ShowStatusMessage("ZORN4:(PurgeQEvent) Non-Active QEvent in Queue");
        } else {
            int32_t id;
            // Compares the first operand's entity only. A purged move is not resumed.
            if (EntityOf(gQEvent[i], &id) && id == entityId) QEvent_Unlink(i);
        }
        i = next;
    }
}

int CheckQEvent(int32_t entityId) {
    for (int i = qEventHEAD, guard = 0; i != -1 && guard < MAX_QEVENTS; ++guard) {
        if (!gQEvent[i].active) {
            ShowStatusMessage("ZORN4:(CheckQEvent) Non-Active QEvent in Queue");
        } else {
            int32_t id;
            // The result is 0 when a move of this entity is waiting and 1 when none is, so 1 means
            // free.
            if (EntityOf(gQEvent[i], &id) && id == entityId) return 0;
        }
        i = gQEventNext[i];
    }
    return 1;
}

int32_t QEvent_ResumeOffset(int32_t offset) {
    if (!EventCode_InRange(offset, 4)) return -1;
    int n = static_cast<int16_t>(EventCode_U16(offset + 2));
    // The resume offset follows the operands: an instruction at 100 with 4 operands has it at 100
    // + 4 + 8 = 112.
    int32_t at = offset + 4 + 2 * n;
    if (n < 0 || !EventCode_InRange(at, 4)) return -1;
    return EventCode_I32(at);
}

void QEventDone(int index, int32_t offset) {
    if (index < 0 || index >= MAX_QEVENTS) return;
    int32_t resume = QEvent_ResumeOffset(offset);
    if (!gQEvent[index].active) ShowStatusMessage("ZORN4:(QEventDone<PRE) Non-Active QEvent in Queue");
    // Activator and parameters are read before the unlink, and the unlink comes before the run,
    // because the resumed code may queue a command into this same slot.
    int activator = gQEvent[index].activator;
    int32_t* P = ParamsOf(gQEvent[index]);
    QEvent_Unlink(index);
    // A resume offset outside the code is caught by the run's own fetch check.
    if (P) RunEventCode(resume, activator, P);
}

void ProcessEvQueue() {
    int16_t next[MAX_QEVENTS];
    // Walks a copy of the links, since finished commands unlink themselves during the pass.
    // Entries appended by resumed code are not in the copy's chain and wait for the next call.
    std::memcpy(next, gQEventNext, sizeof next);
    for (int i = qEventHEAD, guard = 0; i != -1 && guard < MAX_QEVENTS; ++guard) {
        QEvent& e = gQEvent[i];
        if (!e.active) {
            ShowStatusMessage("ZORN4:(ProcessEvQueue) Non-Active QEvent in Queue");
            return;
        }
        int cmd = WaitingCommand(e);
        // The waiting bit alone is not enough: the command number must also be one of the waiting
        // commands.
        if (!EventCmd_IsWaiting(cmd)) {
            char text[64];
            std::snprintf(text, sizeof text, "ZORN4: QEVENT CMD ERROR (%d)", cmd);
            FatalError(text);
        }
        int32_t* P = ParamsOf(e);
        if (!P) {
            Drop(i, "its trigger is not loaded");
        } else {
            QRun run;
            if (cmd == EVC_WAIT)
                run = RunWait(i, e, P);
            else if (cmd == EVC_STEPMOVE)
                run = RunStepMove(i, e, P);
            else if (cmd == EVC_CYCLE)
                run = RunCycle(i, e, P);
            else
                run = RunDoor(i, e, cmd, P);
            // Bad is returned before anything is unlinked, so the entry is still in the list;
            // after Done it is already gone and must not be touched.
            if (run == QRun::Bad) Drop(i, "an operand word selects no parameter");
        }
        int n = next[i];
        // The following entry was removed during this pass, for example by a purge in resumed
        // code. The pass ends here and what is still linked runs on the next call.
        if (n != -1 && !gQEvent[n].active) {
            if (e.active && gQEventNext[i] == n) ShowStatusMessage("ZORN4:(ProcEvQueue) Non-Active nextN STILL LINKED!");
            return;
        }
        i = n;
    }
}

void EntitySound_Update(int piece, int entity, int kind, int phase, int32_t* P) {
    if (kind < 0 || kind >= kEntitySoundKinds) return;
    const EntitySoundKind& k = gEntitySoundKind[kind];
    if (phase == 0) {
        // Phase 0 comes on every frame of a move, so P[30] makes the start sound play once. The
        // handle stays -1 when nothing was started.
        if (P[30] == 0) {
            P[29] = -1;
            if (kind != 0 && k.start != 0) {
                P[28] = k.start;
                P[29] = EntitySound_PlayAt(piece, entity, k.start);
            }
            P[30] = 1;
        }
        return;
    }
    if (kind != 0 && k.stop != 0) {
        // P[28] still names the start sound here, so it must be stopped before the stop sound
        // replaces it.
        if (P[29] != -1) EntitySound_Stop(P[28], P[29]);
        P[28] = k.stop;
        P[29] = EntitySound_PlayAt(piece, entity, k.stop);
    }
    // Lets the next move with this parameter block play its start sound again.
    P[30] = 0;
}

int32_t EntitySound_PlayAt(int piece, int entity, int sound) {
    float centre[3];
    BSPEntity_GetCentre(piece, entity, centre);
    // The listener is the controlled character's body; without one the sound plays.
    int row = gControlPC;
    if (Monster_RowInTable(row) && Monster[row].obj) {
        const float* c = Monster[row].obj->centre;
        float dx = c[0] - centre[0], dy = c[1] - centre[1], dz = c[2] - centre[2];
        // Beyond the range nothing is started, and -1 tells the caller there is no handle to stop.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > kEntitySoundRange) return -1;
    }
    const float offset[3] = {0.0f, 0.0f, 0.0f};
    return Sound_PlayAt(SFX_RowEntry(sound), 0, 11, piece * kEntityIdsPerPiece + entity, offset);
}

void EntitySound_Stop(int sound, int32_t handle) { Sound_Stop(SFX_CacheEntry(sound), handle); }

void EntitySound_Preload(int kind) {
    if (kind < 1 || kind >= kEntitySoundKinds) return;
    if (gEntitySoundKind[kind].start > 0) SFX_LoadIndex(gEntitySoundKind[kind].start);
    if (gEntitySoundKind[kind].stop > 0) SFX_LoadIndex(gEntitySoundKind[kind].stop);
}
