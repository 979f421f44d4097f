// Moving BSP entities, ridden objects, missiles, attachments and object tweaks.
#include <cstring>

#include "characters/item_def.h"
#include "creatures/monster_data.h"
#include "creatures/monster_update.h"
#include "net/creature_messages.h"
#include "net/creature_stream_messages.h"
#include "net/effect_messages.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/object_stream_messages.h"
#include "objects/bone_emitters.h"
#include "objects/effects.h"
#include "objects/fire_swords.h"
#include "objects/missiles.h"
#include "objects/entity_sweep.h"
#include "objects/gobj.h"
#include "objects/object_attach.h"
#include "objects/object_effects.h"
#include "objects/object_emitters.h"
#include "objects/object_grid.h"
#include "objects/script_object_services.h"
#include "render/model_manager.h"
#include "script/entity_moves.h"
#include "script/prop_fades.h"
#include "shell/byte_io.h"
#include "shell/control_pc.h"
#include "world/bsp.h"
#include "world/nav_points.h"

namespace {

// Applies object changes on each machine in the session: moving map pieces with what they carry,
// ridden objects, missiles, attachments and small object tweaks. Senders build a message in
// gNetMsgBuffer and broadcast it; ride and tweak messages also pass through the sender's own
// handler. Handlers check indices, rows and coordinates, then change gTerrObj or Monster entries.
// An object that moves is taken out of the object list before its position changes and is put back
// afterwards, and emitters are moved separately because they hold their own position.
constexpr float kEmitterLift = 64.0f;      // an object emitter sits this far above the base
constexpr float kRideProbeDepth = 128.0f;  // how far below the controlled PC a ridden object is sought
constexpr uint16_t kNavBlocked = 0x1;

// The kind decides how ProcMsg_OBJTWID reads a and b: on or off in a, an emitter's preset and
// texture, or the two parts of an angle. These numbers travel in messages, so both ends must agree
// on them.
enum ObjTwidKind {
    TWID_VISIBLE_OR_EMITTER = 1,
    TWID_NO_RADIUS = 2,
    TWID_MARK = 3,
    TWID_ADD_EMITTER = 4,
    TWID_OPEN = 5,
    TWID_FADE_IN = 6,
    TWID_FADE_OUT = 7,
    TWID_PICKABLE = 8,
    TWID_TURN = 9,
    TWID_CREATURE_EMITTER = 10,
    TWID_MARK_HIDDEN = 11,
};

// Reads the header's parameter, bytes 4 to 7. Its meaning depends on the message: a world object
// index for some, a creature row for others.
int32_t Param(const uint8_t* msg) {
    ByteReader r(msg + 4, 4);
    return r.i32();
}

// The world object at `index`, refused when the index is outside the table; null when no
// object is there.
GOBJ* WorldObject(int32_t index, const char* what) {
    if (index < 0 || index >= MAX_WORLDOBJECTS) {
        NetMsg_Refuse("%s: object index %d refused", what, index);
        return nullptr;
    }
    return gTerrObj[index];
}

// The object leaves the list while its base still holds the old position and rejoins it under the
// new one; the world grid link is renewed in between. The point is not tested here, so callers
// check it first.
void MoveObjectBase(GOBJ* obj, const float* point) {
    OLIST_Unlink(obj);
    std::memcpy(obj->base, point, sizeof obj->base);
    GOBJ_SetPosition(obj, obj->base);
    RelinkTerrObject(gWorldGrid, obj, obj->base, obj->angles);
    ADDOLIST(obj, obj->base);
}

// The steering goal is copied after the creature is placed, so it equals the new position and the
// creature does not head back to an older goal. The heading loses its fraction: 89.7 becomes 89.
void MoveCreature(int row, const float* point) {
    MonsterData& m = Monster[row];
    NetStream_PlaceCreature(row, point);
    std::memcpy(m.steerGoal, m.position, sizeof m.steerGoal);
    m.netHeading = static_cast<int16_t>(m.angles[1]);
}

// Overwrites obj->emitter without releasing what was there, so callers first make sure it is
// negative, meaning none. A base height of 100 puts the emitter at 164.
void AddEmitter(GOBJ* obj, int preset, int texture, float scale) {
    const float point[3] = {obj->base[0], obj->base[1] + kEmitterLift, obj->base[2]};
    static const float kUp[3] = {0, 1, 0};
    obj->emitter = CreateObjectEmitter(preset, point, kUp, texture, -1, -1, scale, 1);
}

// Bits may combine several flags, which are then set or cleared together; the others keep their
// state.
void SetFlag(GOBJ* obj, uint32_t bits, bool on) {
    if (on)
        obj->flags |= bits;
    else
        obj->flags &= ~bits;
}

}  // namespace

// --- Moving BSP entities -------------------------------------------------------------------

void NetMsg_MOVENT(int piece, int entity, float pose, int navIndex, int navBlocked, const GOBJ* movedChain) {
    if (!NetMsg_HostBroadcasts()) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_movent, piece);
    w.i32(entity);
    w.f32(pose);
    w.i32(navIndex);
    w.i32(navBlocked);
    // The number of records is known only after the chain has been walked, so a 0 holds its place
    // and is patched below.
    const size_t countAt = w.size();
    w.i32(0);
    int32_t count = 0;
    // A chain longer than kMoventMaxRecords is cut there; the objects beyond it are not in the
    // message.
    for (const GOBJ* obj = movedChain; obj && count < kMoventMaxRecords; obj = obj->movedNext, ++count) {
        w.i32(obj->tag);
        for (float v : obj->base) w.f32(v);
        // These 12 zero bytes fill the record to 28: a 4-byte tag, a 12-byte base and this gap.
        // The handler skips the same 12, and both must change together.
        w.zeros(12);
    }
    w.patchU32(countAt, static_cast<uint32_t>(count));
    NetMsg_Broadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_MOVENT(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg + 4, kMsgMoventHeaderSize - 4);
    const int32_t piece = r.i32(), entity = r.i32();
    const float pose = r.f32();
    const int32_t navIndex = r.i32(), navBlocked = r.i32(), count = r.i32();
    // The piece indexes BSPMapTable and the count sizes the record reader, so both are bounded
    // before either is used.
    if (piece < 0 || piece >= MAX_BSP_PIECES || count < 0 || count > kMoventMaxRecords ||
        !NetMsg_CheckFinite(&pose, 1, "ProcMsg_MOVENT")) {
        NetMsg_Refuse("ProcMsg_MOVENT: piece %d or count %d refused", piece, count);
        return;
    }
    // The piece moves before the records are read, so the positions sent have the last word on
    // where its objects end up.
    MOVEENTITY(piece, entity, pose, 1, 3, nullptr);
    BSPMap* map = BSPMapTable[piece].map;
    // An index of 0 or less names no point here, so nav point 0 is not changed by this message.
    // Only the blocked bit is altered; the point's other flags stay.
    if (navIndex > 0 && map && navIndex < map->numNavPoints) {
        uint16_t& flags = map->navPoints[navIndex].flags;
        flags = navBlocked ? (flags | kNavBlocked) : (flags & ~kNavBlocked);
    }
    ByteReader records(msg + kMsgMoventHeaderSize, static_cast<size_t>(count) * kMsgMoventRecordSize);
    for (int i = 0; i < count; ++i) {
        const int32_t tag = records.i32();
        float point[3];
        for (float& v : point) v = records.f32();
        records.skip(12);
        // The record has been read to its end by now, so skipping a bad one leaves the reader at
        // the start of the next.
        if (!NetMsg_CheckPoint(point, "ProcMsg_MOVENT")) continue;
        // Creatures and world objects come in the same chain, and the tag's class tells them
        // apart. A creature row no longer in use is passed over.
        if (ObjTag_Class(tag) == OBJCLASS_MONSTER) {
            const int row = ObjTag_ToRow(tag);
            if (row >= 0 && Monster[row].inUse) MoveCreature(row, point);
            continue;
        }
        const int index = ObjTag_ToWorldIndex(tag);
        if (index >= 0 && gTerrObj[index]) MoveObjectBase(gTerrObj[index], point);
    }
}

// --- Ridden objects ------------------------------------------------------------------------

void NetMsg_RIDEOBJ(int32_t tag, const float* move) {
    if (!Net_HasWorldAuthority()) return;
    // The low 16 bits of the tag are the object's index: tag 0x2000A gives 10. With no object
    // there the base goes out as zeros, which keeps the message size fixed.
    const int index = tag & 0xFFFF;
    const GOBJ* obj = index < MAX_WORLDOBJECTS ? gTerrObj[index] : nullptr;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_rideobj, tag);
    for (int i = 0; i < 3; ++i) w.f32(obj ? obj->base[i] : 0.0f);
    for (int i = 0; i < 3; ++i) w.f32(move[i]);
    NetMsg_LocalThenBroadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_RIDEOBJ(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg + 4, kMsgRideObjSize - 4);
    const int32_t tag = r.i32();
    float base[3], move[3];
    for (float& v : base) v = r.f32();
    for (float& v : move) v = r.f32();
    GOBJ* ridden = WorldObject(tag & 0xFFFF, "ProcMsg_RIDEOBJ");
    if (!ridden) {
        NetMsg_Warn("ZORN4: RIDEOBJ TERROBJ == NULL");
        return;
    }
    if (!NetMsg_CheckPoint(base, "ProcMsg_RIDEOBJ") || !NetMsg_CheckFinite(move, 3, "ProcMsg_RIDEOBJ")) return;
    // The base was read from the host's own object, so only joiners have to take it over.
    if (Net_IsJoiner()) {
        MoveObjectBase(ridden, base);
        // The emitter does not follow its object by itself and has to be moved to the same lift
        // above the new base.
        if (ridden->emitter >= 0) {
            const float above[3] = {ridden->base[0], ridden->base[1] + kEmitterLift, ridden->base[2]};
            MoveObjectEmitter(ridden->emitter, above);
        }
    }
    // From here on the message concerns the one PC this machine controls, which is carried along
    // if it stands on the ridden object.
    if (!Monster_RowInTable(gControlPC)) return;
    MonsterData& pc = Monster[gControlPC];
    if (!pc.inUse || !pc.obj) return;
    GOBJ_SetPosition(pc.obj, pc.position);
    float start[3];
    std::memcpy(start, pc.obj->centre, sizeof start);
    // Lowering the centre makes the end point of a downward sweep from start: a centre at height
    // 200 is swept to 72. If the first thing hit is not the ridden object, the PC is not riding
    // it. GOBJ_SetPosition undoes the lowering on each way out.
    pc.obj->centre[1] -= kRideProbeDepth;
    if (MoveEntityVsEntities(pc.obj, start, 0, SWEEP_VERTICAL) != ridden->tag) {
        GOBJ_SetPosition(pc.obj, pc.position);
        return;
    }
    float moved[3];
    for (int i = 0; i < 3; ++i) moved[i] = pc.position[i] + move[i];
    // Tested before the PC leaves the object list, so a target outside the grid costs it neither
    // its place nor its link.
    if (!OLIST_PointInGrid(moved)) {
        GOBJ_SetPosition(pc.obj, pc.position);
        return;
    }
    OLIST_Unlink(pc.obj);
    std::memcpy(pc.position, moved, sizeof pc.position);
    ADDOLIST(pc.obj, pc.position);
    GOBJ_SetPosition(pc.obj, pc.position);
    SyncMonsterObject(gControlPC);
}

// --- Missiles and attachments --------------------------------------------------------------

void NetMsg_NEWMISSILE(int objectIndex, int visible) {
    if (!NetMsg_HostBroadcasts() || objectIndex < 0 || objectIndex >= MAX_WORLDOBJECTS || !gTerrObj[objectIndex])
        return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_newmissile, objectIndex);
    w.i32(visible);
    NetMsg_Broadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_NEWMISSILE(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    const int32_t index = Param(msg);
    GOBJ* obj = WorldObject(index, "ProcMsg_NEWMISSILE");
    if (!obj) {
        // WorldObject has already logged an index outside the table. This warning is for a valid
        // index with no object, so a bad index is not reported twice.
        if (index >= 0 && index < MAX_WORLDOBJECTS) NetMsg_Warn("ZORN4: NEWMISSILE MISSILE TERROBJ == NULL");
        return;
    }
    ByteReader r(msg + 8, 4);
    const bool visible = r.i32() != 0;
    // The marked flag is set in both cases, while the resting flag and the missile bit in the tag
    // follow visible. The tag value itself changes, which matters to code that compares whole
    // tags.
    obj->flags |= GOBJF_MARKED;
    SetFlag(obj, GOBJF_RESTING, visible);
    if (visible)
        obj->tag |= OBJTAG_MISSILE;
    else
        obj->tag &= ~OBJTAG_MISSILE;
}

void NetMsg_MISSILESTREAM(int objectIndex) {
    if (!NetMsg_HostBroadcasts() || objectIndex < 0 || objectIndex >= MAX_WORLDOBJECTS) return;
    // Sends no message of its own: the object joins the object stream's queue, which ignores a
    // null entry and anything that is neither item nor prop.
    NetMsg_ADDOBJSTREAM(gTerrObj[objectIndex]);
}

void ProcMsg_MSLMOVE(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    const int32_t index = Param(msg);
    GOBJ* obj = WorldObject(index, "ProcMsg_MSLMOVE");
    if (!obj) {
        if (index >= 0 && index < MAX_WORLDOBJECTS) NetMsg_Warn("ZORN4: MSLMOVE MISSILE TERROBJ == NULL");
        return;
    }
    ByteReader r(msg + 8, kMsgMslMoveSize - 8);
    float base[3], angles[3];
    for (float& v : base) v = r.f32();
    for (float& v : angles) v = r.f32();
    // Both checks come before the unlink, so a refused message leaves the missile linked and where
    // it was.
    if (!NetMsg_CheckPoint(base, "ProcMsg_MSLMOVE") || !NetMsg_CheckAngles(angles, "ProcMsg_MSLMOVE")) return;
    OLIST_Unlink(obj);
    std::memcpy(obj->base, base, sizeof obj->base);
    std::memcpy(obj->angles, angles, sizeof obj->angles);
    // The matrix has to be rebuilt because the angles were replaced too; MoveObjectBase leaves
    // angles alone and would not do here.
    GOBJ_SetMatrixFromAngles(obj);
    ADDOLIST(obj, obj->base);
    GOBJ_SetPosition(obj, obj->base);
    RelinkTerrObject(gWorldGrid, obj, obj->base, obj->angles);
}

void NetMsg_MSLATTACH(int objectIndex, int row, int32_t key) {
    if (!NetMsg_HostBroadcasts()) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_mslattach, objectIndex);
    w.i32(row);
    w.i32(key);
    NetMsg_Broadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_MSLATTACH(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    const int32_t index = Param(msg);
    GOBJ* obj = WorldObject(index, "ProcMsg_MSLATTACH");
    if (!obj) {
        if (index >= 0 && index < MAX_WORLDOBJECTS) NetMsg_Warn("ZORN4: MSLATTACH MISSILE TERROBJ == NULL");
        return;
    }
    ByteReader r(msg + 8, 8);
    const int32_t row = r.i32(), key = r.i32();
    // The row must hold a live creature, since the missile is bound to it next.
    if (!NetMsg_CheckRowInUse(row, "ProcMsg_MSLATTACH")) return;
    StickMissileInCreature(obj, index, row, key);
}

void NetMsg_NEWATTACH(int row, int32_t itemRecord, int32_t attachCode) {
    if (!NetMsg_HostBroadcasts()) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_newattach, row);
    w.i32(itemRecord);
    w.i32(attachCode);
    NetMsg_Broadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_NEWATTACH(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    const int32_t row = Param(msg);
    // The bound is tested first because Monster[row] is read right after; a creature without an
    // object then gets a warning, not a refusal.
    if (!Monster_RowInTable(row)) {
        NetMsg_Refuse("ProcMsg_NEWATTACH: creature row %d refused", row);
        return;
    }
    if (!Monster[row].obj) {
        NetMsg_Warn("ZORN4: NEWATTACH MONSTER GOBJ == NULL");
        return;
    }
    ByteReader r(msg + 8, 8);
    const int32_t item = r.i32(), code = r.i32();
    // Attachments need a real item record, so 0 and negative ids are refused, unlike in store
    // places.
    if (item < 1 || item > kMaxItemId) {
        NetMsg_Refuse("ProcMsg_NEWATTACH: item %d refused", item);
        return;
    }
    ZEMAttachItem(row, item, code);
}

// --- Object tweaks -------------------------------------------------------------------------

void NetMsg_OBJTWID(int objectIndex, int kind, int a, int b) {
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_objtwid, objectIndex);
    w.i32(kind);
    w.i32(a);
    w.i32(b);
    NetMsg_LocalThenBroadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_OBJTWID(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    const int32_t index = Param(msg);
    ByteReader r(msg + 8, 12);
    const int32_t kind = r.i32(), a = r.i32(), b = r.i32();
    if (kind == TWID_CREATURE_EMITTER) {
        // The parameter names a creature row here, whatever world object shares its number.
        if (!NetMsg_CheckRowInUse(index, "ProcMsg_OBJTWID")) return;
        GOBJ* body = Monster[index].obj;
        // A creature that already has an emitter keeps it. The scale is 1.5 here against 1.0 for
        // world objects.
        if (body && body->emitter < 0) AddEmitter(body, a, b, 1.5f);
        return;
    }
    GOBJ* obj = WorldObject(index, "ProcMsg_OBJTWID");
    if (!obj) return;
    switch (kind) {
        case TWID_VISIBLE_OR_EMITTER:
            // For an object with an emitter, a switches the emitter and the visible byte stays as
            // it was.
            if (obj->emitter < 0)
                obj->visible = static_cast<uint8_t>(a);
            else
                SetObjectEmitterOn(obj->emitter, a != 0);
            break;
        case TWID_NO_RADIUS:
            obj->radius = 0.0f;
            // Called after the radius is cleared, so the list takes note of 0 and not the former
            // size.
            OLIST_NoteBounds(obj);
            break;
        case TWID_MARK:
            SetFlag(obj, GOBJF_MARKED, a != 0);
            break;
        case TWID_ADD_EMITTER:
            if (obj->emitter < 0) AddEmitter(obj, a, b, 1.0f);
            break;
        case TWID_OPEN:
            obj->flags |= GOBJF_OPENED;
            OpenPropModel(index, 0);
            break;
        case TWID_FADE_IN:
            // Both fades begin at the model's current fadeA, so one can turn round midway without
            // a jump: at 100, fading in runs from 100 to 255. Fading out ends at 1, not 0.
            if (obj->model) PropFade_Start(index, 1, obj->model->fadeA, 255);
            break;
        case TWID_FADE_OUT:
            if (obj->model) PropFade_Start(index, -1, obj->model->fadeA, 1);
            break;
        case TWID_PICKABLE:
            // The value says pickable while the flag says the opposite, so a = 1 clears it and a =
            // 0 sets it.
            SetFlag(obj, GOBJF_NOPICK, a == 0);
            break;
        case TWID_TURN:
            // The angle travels as two integers, whole part in a and thousandths in b: 90 and 500
            // give 90.5. The matrix and then the model are brought up to date from it.
            obj->angles[1] = static_cast<float>(b) * 0.001f + static_cast<float>(a);
            GOBJ_SetMatrixFromAngles(obj);
            PlaceObjectModel(obj);
            break;
        case TWID_MARK_HIDDEN:
            SetFlag(obj, GOBJF_MARKED | GOBJF_NOPICK, a != 0);
            break;
        // An unknown kind is ignored without a log line.
        default:
            break;
    }
}
