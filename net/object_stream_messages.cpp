// The push pack and the object stream: queueing moved items and props, sending the queue,
// and placing the objects a received stream names.
#include "net/object_stream_messages.h"

#include <cstring>

#include "net/creature_messages.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/stream_record.h"
#include "objects/gobj.h"
#include "objects/object_emitters.h"
#include "objects/object_ext.h"
#include "objects/object_grid.h"
#include "shell/byte_io.h"
#include "world/bsp.h"

namespace {

// Gathers the motion of items and props into two queues, a guaranteed push pack and a
// non-guaranteed object stream, and applies them on arrival. Add stores an object's tag, base and
// angles, Flush sends a queue as one message and empties it, and ApplyStream moves the named
// objects. Each queue has its own message buffer, so building other messages in between does not
// disturb it.
constexpr int32_t kStreamedKinds = OBJTAG_ITEM | OBJTAG_PROP;  // only items and props travel
constexpr float kEmitterLift = 64.0f;                          // an object emitter sits this far above the base
// The bytes WriteRecord puts down: 4 + 12 + 12 = 28. The assert stops the build if the shared
// record size drifts from that.
constexpr int32_t kRecordWidths = 4 + 3 * 4 + 3 * 4;
static_assert(kRecordWidths == kMotionRecordSize, "tag, base, angles");
constexpr size_t kStreamBytes = kNetMsgHeaderSize + static_cast<size_t>(kMotionStreamRecords) * kMotionRecordSize;

// One stream: its message (header, then the records) and the tag of each queued record, so an
// object already queued is found without reading the records back.
struct MotionStream {
    int32_t type;
    bool guaranteed;
    // The queue length lives in gNetState; this member pointer names the field, so one set of
    // functions serves both streams.
    int32_t NetState::*count;
    uint8_t message[kStreamBytes];
    int32_t tags[kMotionStreamRecords];
};

MotionStream sPush{Z4sys_pushpack, true, &NetState::pushPackCount, {}, {}};
MotionStream sObjects{Z4sys_objstream, false, &NetState::objStreamCount, {}, {}};

int32_t& Count(MotionStream& s) { return gNetState.*s.count; }

// Writes record and tag at the same position, which keeps the duplicate search in Add true to the
// message. The position must be below kMotionStreamRecords.
void WriteRecord(MotionStream& s, int32_t at, const GOBJ* obj) {
    RecordWriter w(s.message + kNetMsgHeaderSize + static_cast<size_t>(at) * kMotionRecordSize, kMotionRecordSize);
    w.i32(obj->tag);
    w.f32x3(obj->base);
    w.f32x3(obj->angles);
    s.tags[at] = obj->tag;
}

void Flush(MotionStream& s) {
    int32_t& count = Count(s);
    // Only the host streams the world; a joiner's queue is emptied unsent.
    if (count > 0 && count <= kMotionStreamRecords && Net_IsNetworkHost() && Net_HasPeers()) {
        // The header is filled in only now because it carries the final count. Three records make
        // 8 + 3 * 28 = 92 bytes.
        RecordWriter head(s.message, kNetMsgHeaderSize);
        head.i32(s.type);
        head.i32(count);
        const int32_t size = kNetMsgHeaderSize + count * kMotionRecordSize;
        if (s.guaranteed)
            NetMsg_SendGuaranteed(0, s.type, s.message, size);
        else
            NetMsg_SendNonGuaranteed(0, s.type, s.message, size);
    }
    // Reset whether or not anything was sent, so a queue with no receivers starts afresh too.
    count = 0;
}

void Add(MotionStream& s, const GOBJ* obj) {
    if (!obj || !(obj->tag & kStreamedKinds)) return;
    int32_t& count = Count(s);
    // An object queued again before the flush replaces its earlier record, so only its latest
    // position is sent and it takes up one place.
    for (int32_t i = 0; i < count && i < kMotionStreamRecords; ++i) {
        if (s.tags[i] == obj->tag) {
            WriteRecord(s, i, obj);
            return;
        }
    }
    // Stream_NextRecord gets the flush as a callback so that a full queue can be sent to make room
    // for this record.
    WriteRecord(s, Stream_NextRecord(count, kMotionStreamRecords, [&s] { Flush(s); }), obj);
}

void AddList(MotionStream& s, const GOBJ* head) {
    if (!Net_HasPeers()) return;
    for (const GOBJ* obj = head; obj; obj = obj->movedNext) Add(s, obj);
}

// Callers check base and angles first. The object is unlinked before either changes and relinked
// once position and matrix are both new.
void PlaceObject(int index, GOBJ* obj, const float* base, const float* angles) {
    OLIST_Unlink(obj);
    std::memcpy(obj->base, base, sizeof obj->base);
    GOBJ_SetPosition(obj, obj->base);
    std::memcpy(obj->angles, angles, sizeof obj->angles);
    GOBJ_SetMatrixFromAngles(obj);
    RelinkTerrObject(gWorldGrid, obj, obj->base, obj->angles);
    ADDOLIST(obj, obj->base);
    if (obj->emitter >= 0) {
        const float above[3] = {obj->base[0], obj->base[1] + kEmitterLift, obj->base[2]};
        MoveObjectEmitter(obj->emitter, above);
    }
    // Riders are moved last, when the object they depend on has reached its final place.
    if (gTerrObjExt[index]) MoveMoverRiders(index);
}

void ApplyStream(const uint8_t* msg, const char* notItemOrProp, const char* what) {
    if (!Net_LocalInWorld()) return;
    ByteReader head(msg + 4, 4);
    const int32_t count = head.i32();
    if (count < 0 || count > kMotionStreamRecords) {
        NetMsg_Refuse("%s: record count %d refused", what, count);
        return;
    }
    ByteReader r(msg + kNetMsgHeaderSize, static_cast<size_t>(count) * kMotionRecordSize);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t tag = r.i32();
        float base[3], angles[3];
        for (float& v : base) v = r.f32();
        for (float& v : angles) v = r.f32();
        // The whole record is read before any test, so a skipped one leaves the reader at the next
        // and the remaining objects are still placed.
        if (!(tag & kStreamedKinds)) {
            NetMsg_Warn(notItemOrProp);
            continue;
        }
        const int index = ObjTag_ToWorldIndex(tag);
        if (index < 0) {
            NetMsg_Refuse("%s: object tag 0x%x refused", what, static_cast<uint32_t>(tag));
            continue;
        }
        GOBJ* obj = gTerrObj[index];
        if (!obj || !NetMsg_CheckPoint(base, what) || !NetMsg_CheckAngles(angles, what)) continue;
        PlaceObject(index, obj, base, angles);
    }
}

}  // namespace

void NetMsg_ADDPUSHPACK(const GOBJ* obj) { Add(sPush, obj); }
void NetMsg_ADDPUSHPACKLIST(const GOBJ* head) { AddList(sPush, head); }
void NetMsg_PUSHPACK() { Flush(sPush); }

void NetMsg_ADDOBJSTREAM(const GOBJ* obj) { Add(sObjects, obj); }
void NetMsg_ADDOBJSTREAMLIST(const GOBJ* head) { AddList(sObjects, head); }
void NetMsg_OBJSTREAM() { Flush(sObjects); }

void ProcMsg_PUSHPACK(const uint8_t* msg) {
    ApplyStream(msg, "ZORN4: PUSHYPACK OBJ != PROP or ITEM", "ProcMsg_PUSHPACK");
}

void ProcMsg_OBJSTREAM(const uint8_t* msg) {
    ApplyStream(msg, "ZORN4: OBJSTREAM OBJ != PROP or ITEM", "ProcMsg_OBJSTREAM");
}
