// The PC pack and the monster stream: the host's records of its creature rows, and a joiner
// placing them.
#include "net/creature_stream_messages.h"

#include <cmath>
#include <cstring>

#include "characters/pc_orders.h"
#include "characters/pc_record.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/monster_move.h"
#include "creatures/random_encounters.h"
#include "net/creature_messages.h"
#include "net/creature_state.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/object_stream_messages.h"
#include "net/stream_record.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "script/npc_dialog_rec.h"
#include "shell/byte_io.h"
#include "shell/control_pc.h"
#include "shell/frame_clock.h"

namespace {

// Records are written and read field by field, so these sums tie the size constants to the field
// widths: 6 + 24 + 4 + 8 + 8 = 50 for a PC record. A field added to a sum stops the build until
// the constant follows.
static_assert(2 + 2 + 2 + 12 + 12 + 4 + 4 * 2 + 4 + 4 == kPCPackRecordSize, "PC pack record");
static_assert(4 * 6 == kPCPackHeaderSize, "type, count, seconds, hold-off, scale, state");
static_assert(2 + 2 + 12 + 4 + 3 * 2 + 1 + 1 == kMonsterStreamRecordSize, "monster stream record");

// Compared as a whole word. A word built from a row uses bits 0 to 14 only, so it can't be
// mistaken for this value.
constexpr uint16_t kNoTarget = 0x8000;
constexpr uint16_t kTargetRowBits = 0x1FFF;
constexpr uint16_t kTargetEngaged = 0x2000;
constexpr uint16_t kTargetFaces = 0x4000;
constexpr uint8_t kNoNpcRecord = 255;
constexpr int8_t kLastExitMode = 2;     // talk states an NPC record knows: 0 talking on, 1 end, 2 end and fade
constexpr float kSwimPitchLimit = 248.0f;

// Records gather here until the pack is sent. The number in use is gNetState.pcPackCount; bytes
// beyond that many records are left over from earlier packs.
uint8_t sPCPack[kPCPackHeaderSize + kPCPackRecords * kPCPackRecordSize];
uint8_t sMonsterStream[kNetMsgHeaderSize + kMotionStreamRecords * kMonsterStreamRecordSize];

// Completes and sends a gathered stream. Type and count are written last, as the count is final
// only now; header fields beyond these 8 bytes must already be in place. The length covers just
// the used records: three PC records make 24 + 3 * 50 = 174 bytes.
void SendStream(uint8_t* message, int32_t type, int32_t& count, int32_t recordSize, int32_t headerSize, int32_t cap) {
    if (count > 0 && count <= cap && Net_IsNetworkHost() && Net_HasPeers()) {
        RecordWriter head(message, kNetMsgHeaderSize);
        head.i32(type);
        head.i32(count);
        NetMsg_SendNonGuaranteed(0, type, message, headerSize + count * recordSize);
    }
    // Reset even when nothing was sent, so that old motion isn't carried into the next stream on a
    // machine without peers.
    count = 0;
}

// Packs target row and two flags into 16 bits: row 37, engaged and faced, gives 0x25 + 0x2000 +
// 0x4000 = 0x6025. A target row outside the table, such as -1, becomes kNoTarget and drops both
// flags.
uint16_t TargetWord(const MonsterData& m) {
    if (!Monster_RowInTable(m.targetRow)) return kNoTarget;
    uint16_t word = static_cast<uint16_t>(m.targetRow) & kTargetRowBits;
    if (m.engaged) word |= kTargetEngaged;
    if (m.flags & MONF_FACES_TARGET) word |= kTargetFaces;
    return word;
}

// A received point and angles, checked before anything is taken.
bool PlacementSound(const float* position, const float* angles, const char* what) {
    // The angles are looked at only when the point passed, so one bad record logs one refusal
    // here.
    return NetMsg_CheckPoint(position, what) && NetMsg_CheckAngles(angles, what);
}

}  // namespace

bool NetStream_CreaturesApply() {
    if (!Net_LocalInWorld() || gNetState.syncFlag || gNetState.transferLock) return false;
    const int slot = Multi_GetPlayerIndex(gNetState.localPlayerId);
    // A player without a slot has no load mark and counts as loaded; testing the slot first also
    // keeps a negative index away from the table.
    return slot < 0 || gNetPlayerTable.segmentLoad[slot] == 0;
}

void NetStream_PlaceCreature(int row, const float* position) {
    MonsterData& m = Monster[row];
    // The object leaves its grid list before the position changes and is linked again afterwards,
    // so it is never in two lists. A row without an object still takes the position.
    if (m.obj) OLIST_Unlink(m.obj);
    std::memcpy(m.position, position, sizeof m.position);
    if (m.obj) {
        ADDOLIST(m.obj, m.position);
        GOBJ_SetPosition(m.obj, m.position);
    }
    SyncMonsterObject(row);
}

bool NetStream_CheckStates(int16_t body, int16_t action, int16_t move, const char* what) {
    const char* wrong = NetMsg_CheckStateWords(body, action, move);
    if (!wrong) return true;
    NetMsg_Refuse("%s: %s refused", what, wrong);
    return false;
}

// --- PC pack -------------------------------------------------------------------------------

void NetMsg_ADDPCPACK(int row) {
    if (!Net_IsNetworkHost() || !Monster_RowInTable(row) || !Monster[row].inUse) return;
    // The flush function is passed along so that a full pack can go out first; the index returned
    // is where this record belongs.
    const int32_t at = Stream_NextRecord(gNetState.pcPackCount, kPCPackRecords, NetMsg_PCPACK);
    const MonsterData& m = Monster[row];
    // Record 2, for example, starts at byte 24 + 2 * 50 = 124.
    RecordWriter w(sPCPack + kPCPackHeaderSize + at * kPCPackRecordSize, kPCPackRecordSize);
    w.i16(static_cast<int16_t>(row));
    w.u16(m.liquidFlags);
    w.u16(m.obj ? m.obj->motionState : 0);
    w.f32x3(m.position);
    w.f32x3(m.angles);
    // gPCSwimPitch is indexed by party row only, so a mount sends 0 and the record keeps its fixed
    // size.
    w.f32(row < kPartyRows ? gPCSwimPitch[row] : 0.0f);
    for (int16_t v : {m.bodyState, m.actionState, m.moveState, m.actionSubState}) w.i16(v);
    w.i32(m.bodyTimer);
    w.i32(m.actionTimer);
}

void NetMsg_PCPACK() {
    if (gNetState.pcPackCount > 0) {
        // Starts at byte 8, behind the type and count that SendStream fills in. These values are
        // read at sending time, not when the records were queued.
        RecordWriter w(sPCPack + kNetMsgHeaderSize, kPCPackHeaderSize - kNetMsgHeaderSize);
        w.i32(static_cast<int32_t>(gWorldClock.seconds));
        w.i32(gEncounterHoldOff);
        w.f32(gTimeScale);
        w.i32(gSlowMotionState);
    }
    SendStream(sPCPack, Z4sys_pcpack, gNetState.pcPackCount, kPCPackRecordSize, kPCPackHeaderSize, kPCPackRecords);
}

void ProcMsg_PCPACK(const uint8_t* msg) {
    if (!NetStream_CreaturesApply()) return;
    ByteReader head(msg + 4, kPCPackHeaderSize - 4);
    const int32_t count = head.i32();
    const uint32_t seconds = head.u32();
    const int32_t holdOff = head.i32();
    const float scale = head.f32();
    const int32_t slowState = head.i32();
    // Must come before the record reader is built: a negative count cast to size_t would turn into
    // a huge length.
    if (count < 0 || count > kPCPackRecords) {
        NetMsg_Refuse("ProcMsg_PCPACK: record count %d refused", count);
        return;
    }
    // Written as a negated range so that a NaN scale fails too; every comparison with NaN is
    // false.
    if (!(scale >= kSlowMotionFloor && scale <= 1.0f) || slowState < -1 || slowState > 1) {
        NetMsg_Refuse("ProcMsg_PCPACK: slow motion %g, %d refused", static_cast<double>(scale), slowState);
        return;
    }
    // The world values are taken as soon as the header has passed, so a bad record further down
    // costs only itself.
    gWorldClock.seconds = seconds;
    gWorldClock.remainder = 0;
    WorldTime_Advance(0);
    gEncounterHoldOff = holdOff;
    gTimeScale = scale;
    gSlowMotionState = slowState;

    const int own = gControlPC;
    // The range test guards the order lookup and the Monster access in the next line, as
    // gControlPC may name no party row. With an order pending, ownMount stays -1 and the mount
    // follows the host in full.
    const bool ownIdle = own >= 0 && own < kPartyRows && !PCOrder_Pending(own);
    const int ownMount = ownIdle && Monster[own].inUse ? Monster[own].riddenMount : -1;
    ByteReader r(msg + kPCPackHeaderSize, static_cast<size_t>(count) * kPCPackRecordSize);
    for (int32_t i = 0; i < count; ++i) {
        // The record is read to its end before any test, so each continue below leaves the reader
        // at the start of the next record.
        const int row = r.i16();
        const uint16_t frameFlags = r.u16(), motion = r.u16();
        float position[3], angles[3];
        for (float& v : position) v = r.f32();
        for (float& v : angles) v = r.f32();
        const float pitch = r.f32();
        int16_t states[4];
        for (int16_t& v : states) v = r.i16();
        const int32_t bodyTimer = r.i32(), actionTimer = r.i32();
        if (!Monster_RowInTable(row)) {
            NetMsg_Refuse("ProcMsg_PCPACK: creature row %d refused", row);
            continue;
        }
        MonsterData& m = Monster[row];
        // A row not in use is dropped without a log line; a bad placement or state is logged by
        // its own check.
        if (!m.inUse || !PlacementSound(position, angles, "ProcMsg_PCPACK") ||
            !NetStream_CheckStates(states[0], states[1], states[2], "ProcMsg_PCPACK"))
            continue;
        // Tested for party rows only, since a mount's pitch is never stored. NaN fails here as
        // well.
        if (row < kPartyRows && !(pitch >= 0.0f && pitch <= kSwimPitchLimit)) {
            NetMsg_Refuse("ProcMsg_PCPACK: swim pitch of row %d refused", row);
            continue;
        }
        // The steered hero keeps its own position and pitch even while an order is pending.
        if (row != own) {
            NetStream_PlaceCreature(row, position);
            if (row < kPartyRows) gPCSwimPitch[row] = pitch;
        }
        m.bodyTimer = bodyTimer;
        m.actionTimer = actionTimer;
        // The hero this machine steers, and the mount it rides, keep their own orientation and
        // states while the player moves them.
        if ((row == own && ownIdle) || (row >= kPartyRows && row == ownMount)) continue;
        // If this machine steers row 2, that row gets here only with an order pending and then
        // takes angles and states but no position. The matrix is updated after the angles are in
        // place.
        std::memcpy(m.angles, angles, sizeof m.angles);
        UpdateMonsterMatrix(row);
        m.bodyState = states[0];
        m.actionState = states[1];
        m.moveState = states[2];
        m.actionSubState = states[3];
        if (m.obj) m.obj->motionState = motion;
        m.liquidFlags = frameFlags;
        m.flags |= MONF_FRAME_MARK;
    }
}

// --- Monster stream ------------------------------------------------------------------------

void NetMsg_ADDMONSTERSTREAM(int row) {
    if (row >= 0 && row < kPartyRows) {
        NetMsg_Warn("NetMsg_ADDMONSTERSTREAM: PC Monster in MONSTERSTREAM!");
        return;
    }
    // There is no host test here: on a machine that isn't hosting, records still gather and
    // SendStream discards them. A negative row passes the party test above and ends here silently.
    if (!Monster_RowInTable(row)) return;
    const int32_t at = Stream_NextRecord(gNetState.monStreamCount, kMotionStreamRecords, NetMsg_MONSTERSTREAM);
    const MonsterData& m = Monster[row];
    RecordWriter w(sMonsterStream + kNetMsgHeaderSize + at * kMonsterStreamRecordSize, kMonsterStreamRecordSize);
    w.i16(static_cast<int16_t>(row));
    w.u16(TargetWord(m));
    w.f32x3(m.position);
    // Only the heading travels; the receiver fills the other two angles with 0 for its check.
    w.f32(m.angles[1]);
    for (int16_t v : {m.bodyState, m.actionState, m.moveState}) w.i16(v);
    w.u8(m.npc ? static_cast<uint8_t>(m.npc->exitMode) : kNoNpcRecord);
    w.u8(0);
}

void NetMsg_MONSTERSTREAM() {
    SendStream(sMonsterStream, Z4sys_mdpack, gNetState.monStreamCount, kMonsterStreamRecordSize, kNetMsgHeaderSize,
               kMotionStreamRecords);
}

void ProcMsg_MONSTERSTREAM(const uint8_t* msg) {
    if (!NetStream_CreaturesApply()) return;
    ByteReader head(msg + 4, 4);
    const int32_t count = head.i32();
    if (count < 0 || count > kMotionStreamRecords) {
        NetMsg_Refuse("ProcMsg_MONSTERSTREAM: record count %d refused", count);
        return;
    }
    ByteReader r(msg + kNetMsgHeaderSize, static_cast<size_t>(count) * kMonsterStreamRecordSize);
    for (int32_t i = 0; i < count; ++i) {
        const int row = r.i16();
        const uint16_t target = r.u16();
        float position[3];
        for (float& v : position) v = r.f32();
        const float heading = r.f32();
        const int16_t body = r.i16(), action = r.i16(), move = r.i16();
        const uint8_t talk = r.u8();
        r.skip(1);
        if (row >= 0 && row < kPartyRows) {
            NetMsg_Warn("ProcMsg_MONSTERSTREAM: PC Monster in MONSTERSTREAM!");
            continue;
        }
        if (!Monster_RowInTable(row)) {
            NetMsg_Refuse("ProcMsg_MONSTERSTREAM: creature row %d refused", row);
            continue;
        }
        MonsterData& m = Monster[row];
        // Undoes TargetWord: 0x8000 gives -1 and 0x6025 gives row 37.
        const int targetRow = target == kNoTarget ? -1 : (target & kTargetRowBits);
        if (!m.inUse) continue;
        // Thirteen bits can name rows up to 8191, far more than the table holds.
        if (targetRow != -1 && !Monster_RowInTable(targetRow)) {
            NetMsg_Refuse("ProcMsg_MONSTERSTREAM: target row %d refused", targetRow);
            continue;
        }
        // Wrapping the heading as an angle triple lets the shared check bound it, which keeps the
        // cast to int16 below defined.
        const float angles[3] = {0.0f, heading, 0.0f};
        if (!PlacementSound(position, angles, "ProcMsg_MONSTERSTREAM") ||
            !NetStream_CheckStates(body, action, move, "ProcMsg_MONSTERSTREAM"))
            continue;
        // From here on the record is applied; all tests that can drop it as a whole are behind.
        m.targetRow = targetRow;
        m.engaged = targetRow != -1 && (target & kTargetEngaged) ? 1 : 0;
        // Without a target the faces flag stays as it was, while engaged is cleared.
        if (targetRow != -1) {
            if (target & kTargetFaces)
                m.flags |= MONF_FACES_TARGET;
            else
                m.flags &= ~MONF_FACES_TARGET;
        }
        // A row with a walk speed gets the point as its steering goal and isn't relinked in the
        // grid here; the others are moved at once.
        if (m.walkSpeed > 0.0f)
            std::memcpy(m.steerGoal, position, sizeof m.steerGoal);
        else
            NetStream_PlaceCreature(row, position);
        // The fraction is cut off: 511.9 becomes 511.
        m.netHeading = static_cast<int16_t>(heading);
        m.bodyState = body;
        m.actionState = action;
        m.moveState = move;
        if (m.npc && talk != kNoNpcRecord) {
            // The byte is read as signed, so 0 to 2 are taken and 254, being -2, is refused. A
            // refusal leaves only the talk state unchanged; the rest of the record has already
            // been applied.
            if (static_cast<int8_t>(talk) >= 0 && static_cast<int8_t>(talk) <= kLastExitMode)
                m.npc->exitMode = static_cast<int8_t>(talk);
            else
                NetMsg_Refuse("ProcMsg_MONSTERSTREAM: talk state %d refused", talk);
        }
        m.flags |= MONF_FRAME_MARK;
    }
}
