// The PC action state: a joiner's hero, as its owner moves it, taken over by the host.
#include "net/pc_action_state_messages.h"

#include <cmath>
#include <cstring>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "creatures/monster_move.h"
#include "net/creature_messages.h"
#include "net/creature_stream_messages.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "net/net_state.h"
#include "net/object_stream_messages.h"
#include "net/stream_record.h"
#include "objects/gobj.h"
#include "objects/object_ext.h"
#include "objects/object_grid.h"
#include "objects/object_motion.h"
#include "shell/byte_io.h"

namespace {

// The terms follow the order of the fields in the message and add up to 92. A new field has to go
// into this sum, the sender and the handler at the same place.
static_assert(4 + 2 + 2 + 12 + 12 + 12 + 4 + 2 + 2 + 12 + 12 + 16 == kPCActionStateSize, "on foot");
static_assert(kPCActionStateSize + 16 == kPCActionStateRiddenSize, "riding");

constexpr int32_t kStateBlock = 16;  // four int16 state words and 8 unused bytes
constexpr float kStepHeight = 768.0f;
constexpr float kSwimPitchLimit = 248.0f;

void WriteStates(RecordWriter& w, const MonsterData& m) {
    for (int16_t v : {m.bodyState, m.actionState, m.moveState, m.actionSubState}) w.i16(v);
    // Fills the block up to 16 bytes, so a mount's block starts at byte 92, right after the
    // hero's.
    w.zeros(kStateBlock - 8);
}

// Holds received state words apart from the creature until every check has passed.
struct States {
    int16_t words[4];
};

States ReadStates(ByteReader& r) {
    States s;
    for (int16_t& v : s.words) v = r.i16();
    r.skip(kStateBlock - 8);
    return s;
}

void TakeStates(MonsterData& m, const States& s) {
    m.bodyState = s.words[0];
    m.actionState = s.words[1];
    m.moveState = s.words[2];
    m.actionSubState = s.words[3];
}

bool StatesSound(const States& s) {
    return NetStream_CheckStates(s.words[0], s.words[1], s.words[2], "ProcMsg_PCAOP");
}

// The body of `row` pushes what stands between `from` and its new position: the moved items
// and props go into the object stream and carry their riders.
void PushFrom(int row, const float* from) {
    // Expects the creature to stand at its new position already and to have a body object; the
    // request supplies only the old position as the start.
    MonsterData& m = Monster[row];
    MoveRequest request{};
    std::memcpy(request.start, from, sizeof request.start);
    request.object = m.obj;
    request.stepHeight = kStepHeight;
    request.flags = MOVEREQ_BOX | MOVEREQ_PHYSICS | MOVEREQ_KEEP_CHAIN;
    // The moved chain is shared state. It is emptied first so that leftovers of an earlier move
    // are not streamed, and emptied again only after the stream and the riders have used it.
    ClearMovedChain();
    MoveObject(&request);
    NetMsg_ADDOBJSTREAMLIST(gMovedChainHead);
    MoveMovedChainRiders(gMovedChainHead);
    ClearMovedChain();
}

}  // namespace

void NetMsg_PCAOP(int row) {
    if (!Net_IsJoiner() || !Net_HasPeers() || row < 0 || row >= kPartyRows || !Monster[row].inUse) return;
    MonsterData& pc = Monster[row];
    // A ridden row that is out of range or no longer in use counts as no mount, and the hero is
    // then sent as on foot.
    const int mount = Monster_RowInTable(pc.riddenMount) && Monster[pc.riddenMount].inUse ? pc.riddenMount : -1;
    if (mount != -1) NetMsg_Warn("NetMsg_PCAOP: PC is MOUNTED!");
    MonsterData& mover = mount != -1 ? Monster[mount] : pc;
    const int32_t size = mount != -1 ? kPCActionStateRiddenSize : kPCActionStateSize;
    // Sized for the longer riding form; on foot only the first 92 bytes are filled and sent.
    uint8_t msg[kPCActionStateRiddenSize];
    RecordWriter w(msg, sizeof msg);
    w.i32(Z4sys_pcaop);
    w.i16(static_cast<int16_t>(row));
    w.i16(static_cast<int16_t>(mount));
    w.f32x3(mover.position);
    w.f32x3(mover.angles);
    w.f32x3(mover.stepOffset);
    // Cleared only after it was written above. The message is not guaranteed, so a lost one loses
    // its movement, while the absolute position in the next one still puts the body right.
    std::memset(mover.stepOffset, 0, sizeof mover.stepOffset);
    // Indexed by the hero's row even when riding, unlike the mover's fields around it.
    w.f32(gPCSwimPitch[row]);
    w.u16(mover.liquidFlags);
    w.u16(mover.obj ? mover.obj->motionState : 0);
    w.f32x3(pc.bodyPositionOffset);
    w.f32x3(pc.bodyOffsetAngles);
    WriteStates(w, pc);
    if (mount != -1) WriteStates(w, mover);
    NetMsg_SendNonGuaranteed(NetMsg_HostPlayerId(), Z4sys_pcaop, msg, size);
}

void ProcMsg_PCAOP(const uint8_t* msg) {
    if (!Net_LocalInWorld() || gNetState.transferLock) return;
    ByteReader r(msg + 4, kPCActionStateRiddenSize - 4);
    const int row = NetMsg_OwnedPartyRow(r.i16(), "ProcMsg_PCAOP");
    if (row < 0) return;
    const PCRecord& hero = gPCData[row];
    const int slot = Multi_GetPlayerIndex(hero.owner);
    // While the owner's segment load is not 0 the state is dropped without a log line.
    if (slot >= 0 && gNetPlayerTable.segmentLoad[slot] != 0) return;
    MonsterData& pc = Monster[row];
    if (!pc.inUse) return;
    const int mount = r.i16();
    // Everything is read into locals first, so a refusal further down leaves the creature and the
    // hero untouched.
    float position[3], angles[3], movement[3], offset[3], offsetAngles[3];
    for (float& v : position) v = r.f32();
    for (float& v : angles) v = r.f32();
    for (float& v : movement) v = r.f32();
    const float pitch = r.f32();
    const uint16_t frameFlags = r.u16(), motion = r.u16();
    for (float& v : offset) v = r.f32();
    for (float& v : offsetAngles) v = r.f32();
    const States pcStates = ReadStates(r);
    // The second block exists only in a riding message; on foot these words stay 0 and are not
    // used.
    const States mountStates = mount != -1 ? ReadStates(r) : States{};

    // Everything is checked before anything is taken; each check logs its own refusal.
    if (!(pitch >= 0.0f && pitch <= kSwimPitchLimit)) {
        // The test is written as a negated range so that NaN, which fails every comparison, is
        // refused too; 0 and 248 themselves pass.
        NetMsg_Refuse("ProcMsg_PCAOP: swim pitch of party row %d refused", row);
        return;
    }
    if (!NetMsg_CheckFinite(movement, 3, "ProcMsg_PCAOP") || !NetMsg_CheckFinite(offset, 3, "ProcMsg_PCAOP") ||
        !NetMsg_CheckAngles(offsetAngles, "ProcMsg_PCAOP") || !NetMsg_CheckPoint(position, "ProcMsg_PCAOP") ||
        !NetMsg_CheckAngles(angles, "ProcMsg_PCAOP") || !StatesSound(pcStates) ||
        (mount != -1 && !StatesSound(mountStates)))
        return;
    if (mount != -1 && mount != pc.riddenMount) {
        NetMsg_Refuse("ProcMsg_PCAOP: mount %d of party row %d refused", mount, row);
        return;
    }
    // Pitch and model offsets belong to the hero itself, so they are set on its own row before the
    // code turns to the body that moves.
    gPCSwimPitch[row] = pitch;
    std::memcpy(pc.bodyPositionOffset, offset, sizeof offset);
    std::memcpy(pc.bodyOffsetAngles, offsetAngles, sizeof offsetAngles);
    if (mount != -1) NetMsg_Warn("ProcMsg_PCAOP: PC is mounted!");
    const int moved = mount != -1 ? mount : row;
    if (!Monster_RowInTable(moved) || !Monster[moved].inUse) {
        NetMsg_Warn("ZORN4: NETPCAOP PC (or MOUNT) NOT VALID!");
        return;
    }
    MonsterData& m = Monster[moved];
    // Kept before the position is overwritten, because the push needs the place the body came
    // from.
    float old[3];
    std::memcpy(old, m.position, sizeof old);
    std::memcpy(m.position, position, sizeof m.position);
    std::memcpy(m.stepOffset, movement, sizeof m.stepOffset);
    std::memcpy(m.angles, angles, sizeof m.angles);
    // Must follow the new position and angles, from which the matrix is to be brought up to date
    // before the push.
    UpdateMonsterMatrix(moved);
    m.liquidFlags = frameFlags;
    if (m.obj) {
        m.obj->motionState = motion;
        // No push when the motion state just stored has BODYM_NO_OFFSET, or when the old position
        // lies outside the object grid and so gives no usable start.
        if (!(motion & BODYM_NO_OFFSET) && OLIST_PointInGrid(old)) PushFrom(moved, old);
    }
    // The owner's position stands, wherever the push left the body.
    NetStream_PlaceCreature(moved, position);
    // The movement has been spent on this step; left in place it would still stand there for later
    // code.
    std::memset(m.stepOffset, 0, sizeof m.stepOffset);
    TakeStates(pc, pcStates);
    // On foot the moved creature is the hero, whose states were taken just above.
    if (mount == -1) return;
    // Comes after the final placement, so the riders follow the mount to the owner's position and
    // not to where the push left it.
    if (m.mountIndex != -1) MoveMountRiders(mount, m.mountIndex);
    TakeStates(m, mountStates);
}
