// The animation pack: queueing the records, sending them, and replaying a received pack.
#include "net/anim_pack_messages.h"

#include <cmath>

#include "creatures/creature_anims.h"
#include "creatures/monster_data.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "net/net_state.h"
#include "net/stream_record.h"
#include "objects/gobj.h"
#include "shell/byte_io.h"

namespace {

static_assert(4 + 2 + 4 == kAnimEndPartSize, "tag, row, seconds");
static_assert(4 + 2 + 2 + 4 + 4 == kAnimActionSize, "tag, row, action, extra, speed");
static_assert(4 + 2 + 2 + 4 == kAnimBaseSize, "tag, row, state, speed");
static_assert(4 + 2 + 2 + 4 == kAnimPropSize, "tag, object, code, speed");

uint8_t sPack[kNetMsgHeaderSize + kAnimPackBytes];

// Room for a record of `size` bytes at the end of the pack, sending the pack first when the
// record would bring it to kAnimPackBytes; null outside a network game.
uint8_t* Reserve(int32_t size) {
    if (!gNetState.running) return nullptr;
    if (gNetState.animPackBytes < 0 || gNetState.animPackBytes >= kAnimPackBytes) gNetState.animPackBytes = 0;
    if (gNetState.animPackBytes + size >= kAnimPackBytes) NetMsg_ANIMPACK();
    uint8_t* at = sPack + kNetMsgHeaderSize + gNetState.animPackBytes;
    gNetState.animPackBytes += size;
    ++gNetState.animPackCount;
    return at;
}

// Whether this machine speaks for creature row `row`'s animations: a joiner only for heroes,
// the host and a single player for every row.
bool SpeaksFor(int row) { return row < kPartyRows || !Net_IsJoiner(); }

void AddRowSeconds(int32_t tag, int row, float seconds) {
    if (!SpeaksFor(row)) return;
    uint8_t* at = Reserve(kAnimEndPartSize);
    if (!at) return;
    RecordWriter w(at, kAnimEndPartSize);
    w.i32(tag);
    w.i16(static_cast<int16_t>(row));
    w.f32(seconds);
}

void AddCoded(int32_t tag, int index, int code, float speed) {
    uint8_t* at = Reserve(kAnimBaseSize);
    if (!at) return;
    RecordWriter w(at, kAnimBaseSize);
    w.i32(tag);
    w.i16(static_cast<int16_t>(index));
    w.i16(static_cast<int16_t>(code));
    w.f32(speed);
}

// The creature row a received record names, when its animation may start here: in the table
// (else refused), in use (else skipped quietly), and sent by the host or, for a hero, by the
// hero's owner (else refused).
bool RowTakes(int row) {
    if (!Monster_RowInTable(row)) {
        NetMsg_Refuse("ProcMsg_ANIMPACK: creature row %d refused", row);
        return false;
    }
    if (!Monster[row].inUse) return false;
    return NetMsg_CheckSenderSpeaksForCreature(row, "ProcMsg_ANIMPACK");
}

bool Finite(float a, float b = 0.0f) {
    if (std::isfinite(a) && std::isfinite(b)) return true;
    NetMsg_Refuse("ProcMsg_ANIMPACK: value not finite refused");
    return false;
}

}  // namespace

void NetMsg_ADDENDPARTANIM(int row, float seconds) { AddRowSeconds(Z4sys_endpartanim, row, seconds); }
void NetMsg_ADDENDPARTLOOPAN(int row, float seconds) { AddRowSeconds(Z4sys_endpartloopan, row, seconds); }

void NetMsg_ADDACTIONANIM(int row, int action, float extra, float speed) {
    if (!SpeaksFor(row)) return;
    uint8_t* at = Reserve(kAnimActionSize);
    if (!at) return;
    RecordWriter w(at, kAnimActionSize);
    w.i32(Z4sys_actionanim);
    w.i16(static_cast<int16_t>(row));
    w.i16(static_cast<int16_t>(action));
    w.f32(extra);
    w.f32(speed);
}

void NetMsg_ADDBASEANIM(int row, int state, float speed) {
    if (SpeaksFor(row)) AddCoded(Z4sys_baseanim, row, state, speed);
}
void NetMsg_ADDPROPANIM(int objectIndex, int code, float speed) { AddCoded(Z4sys_propanim, objectIndex, code, speed); }

void NetMsg_ANIMPACK() {
    const int32_t bytes = gNetState.animPackBytes;
    if (gNetState.running && Net_HasPeers() && gNetState.animPackCount > 0 && bytes > 0 && bytes < kAnimPackBytes) {
        RecordWriter head(sPack, kNetMsgHeaderSize);
        head.i32(Z4sys_animpack);
        head.i32(gNetState.animPackCount);
        NetMsg_SendGuaranteed(0, Z4sys_animpack, sPack, kNetMsgHeaderSize + bytes);
    }
    gNetState.animPackCount = 0;
    gNetState.animPackBytes = 0;
}

void ProcMsg_ANIMPACK(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    ByteReader head(msg + 4, 4);
    const int32_t count = head.i32();
    // The records lie within the bytes the gate lets through; a short read ends the walk.
    ByteReader r(msg + kNetMsgHeaderSize, kAnimPackBytes - 1);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t tag = r.i32();
        switch (tag) {
            case Z4sys_endpartanim:
            case Z4sys_endpartloopan: {
                const int row = r.i16();
                const float seconds = r.f32();
                if (!r.ok() || !RowTakes(row) || !Finite(seconds)) break;
                if (tag == Z4sys_endpartanim)
                    EndMonsterPartAnimA(row, 0, seconds);
                else
                    EndMonsterPartAnimB(row, 0, seconds);
                break;
            }
            case Z4sys_actionanim: {
                const int row = r.i16(), action = r.i16();
                const float extra = r.f32(), speed = r.f32();
                if (r.ok() && RowTakes(row) && Finite(extra, speed)) SetMonsterActionAnim(row, action, extra, 0, speed);
                break;
            }
            case Z4sys_baseanim: {
                const int row = r.i16(), state = r.i16();
                const float speed = r.f32();
                if (r.ok() && RowTakes(row) && Finite(speed)) SetMonsterStateAnim(row, state, 0, speed);
                break;
            }
            case Z4sys_propanim: {
                const int index = r.i16(), code = r.i16();
                const float speed = r.f32();
                if (!r.ok()) break;
                if (index < 0 || index >= MAX_WORLDOBJECTS) {
                    NetMsg_Refuse("ProcMsg_ANIMPACK: object index %d refused", index);
                    break;
                }
                if (gTerrObj[index] && Finite(speed)) SetPropAnim(index, code, 0, speed);
                break;
            }
            default:
                return;  // an unknown record: its length is unknown, so nothing after it can be read
        }
        if (!r.ok()) return;
    }
}
