/*
 * Carries world-item, prop, mover and weapon changes between machines as fixed-layout messages. A
 * sender reads the live object, creature or hero tables, writes the fields in order and broadcasts
 * them; the matching handler reads the same order, checks the values before using them as table
 * indices, then changes its own tables. Object indices are shared by the machines, so a new or
 * detached item must land at exactly the sent index. Object extensions travel as raw structs
 * behind a flag and are stored last, after the object itself is in place.
 */
#include "net/item_messages.h"

#include <cstring>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "creatures/combat_services.h"
#include "objects/object_defs.h"
#include "creatures/monster_data.h"
#include "net/creature_messages.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/object_attach.h"
#include "objects/object_ext.h"
#include "objects/object_grid.h"
#include "objects/object_load.h"
#include "objects/world_items.h"
#include "shell/byte_io.h"
#include "world/bsp.h"

namespace {

// Highest index accepted from a message; it is also the bound for the riders of a mover.
constexpr int kLastIndex = MAX_WORLDOBJECTS - 2;  // 4095 is never handed out

// Index 0 passes: in a mover's rider list it stands for an empty place, so a rider check must let
// it through.
bool IndexInTable(int32_t index) { return index >= 0 && index <= kLastIndex; }

// The object count the host sends with a new object: past the object's index.
bool CountFits(int32_t count, int32_t index) { return count > index && count <= MAX_WORLDOBJECTS - 1; }

// Writes world object `index`'s extension flag (and, after `between`, the extension).
void WriteExtension(ByteWriter& w, int index, const ByteWriter* between) {
    // The flag is the last header word in a detach message, but in a new-item message the mark
    // follows it. `between` carries that word, so the extension still starts right after the fixed
    // part: at byte 48 for a new item, 60 for a detached one.
    const ObjectExt* ext = gTerrObjExt[index];
    w.i32(ext ? 1 : 0);
    if (between) w.bytes(between->data().data(), between->data().size());
    if (ext) w.bytes(ext, sizeof *ext);
}

// Stores the sent extension of world object `index` (or none).
void StoreExtension(int index, const ObjectExt* sent) {
    // The extension the index holds at this moment goes first, so the table never keeps a freed
    // pointer and a message without an extension leaves null.
    FreeIfSet(gTerrObjExt[index]);
    gTerrObjExt[index] = nullptr;
    if (!sent) return;
    ObjectExt* ext = NewObjectExt(index, sent->kind);
    std::memcpy(ext, sent, sizeof *ext);
    // The copy overwrote the whole struct, owner included; the owner must name the object that
    // holds the extension here.
    ext->owner = index;
    gTerrObjExt[index] = ext;
}

// Reads the optional extension at `at` of a message whose flag is `flag`: true with `out`
// filled (or null) when it is sound.
bool ReadExtension(const uint8_t* msg, int32_t at, int32_t flag, ObjectExt* ext, const ObjectExt** out,
                   const char* what) {
    *out = nullptr;
    // A flag other than 1 means no extension and is not an error: the result is true with `*out`
    // null. False is returned only for an extension that was sent and failed its check.
    if (flag != 1) return true;
    ByteReader r(msg + at, sizeof *ext);
    r.bytes(ext, sizeof *ext);
    // The kind must be checked before StoreExtension hands it to NewObjectExt. `*out` points into
    // the caller's `ext`, so that local has to outlive the store.
    if (!NetMsg_CheckObjectExt(*ext, what)) return false;
    *out = ext;
    return true;
}

// Item records count from 1 and gNumItems itself is valid, unlike prop records, which count from
// 0.
bool ItemRecordInTable(int32_t record) { return record >= 1 && record <= gNumItems; }

// The weapon-set words of a hero (weapon slots 0 and 2) and of a monster (hands 0 and 2).
bool HeroWeaponSlot(int32_t s) { return s == -1 || (s >= 0 && s < kInventorySlots + kNaturalWeapons); }
// -1 means no slot. A hero's range is wider than his inventory, because the natural weapons are
// numbered directly after the last inventory slot.
bool MonsterWeaponSlot(int32_t s) { return s >= -1 && s < kCarriedItems; }

// Both words are widened to 32 bits with their sign, so -1 arrives as -1. Type, row, item and two
// words make the 20 bytes of kMsgSwapWeapSize.
void SendWeapon(int32_t type, int row, int itemId, int16_t first, int16_t second) {
    ByteWriter w;
    NetMsg_Begin(w, type, row);
    w.i32(itemId);
    w.i32(first);
    w.i32(second);
    NetMsg_Broadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

// The row, weapon and two words of a weapon message, checked; -1 when refused.
int ReadWeapon(const uint8_t* msg, bool hero, int32_t* itemId, int16_t* first, int16_t* second, const char* what) {
    if (!Net_LocalInWorld()) return -1;
    ByteReader r(msg + 4, kMsgSwapWeapSize - 4);
    const int32_t row = r.i32();
    *itemId = r.i32();
    const int32_t a = r.i32(), b = r.i32();
    // The party-row check comes first because the sender check looks up that row's owner. A
    // monster row skips both and only has to be in use.
    if (hero && (NetMsg_PartyRow(row, what) < 0 || !NetMsg_CheckSenderSpeaksForRow(row, what))) return -1;
    if (!NetMsg_CheckRowInUse(row, what)) return -1;
    const bool slotsFit = hero ? HeroWeaponSlot(a) && HeroWeaponSlot(b) : MonsterWeaponSlot(a) && MonsterWeaponSlot(b);
    // Item 0 is accepted as an empty hand; another id must be in the item table. The range test
    // also has to precede the narrowing to 16 bits below, where a large value could wrap into a
    // valid slot.
    if (!slotsFit || (*itemId != 0 && !Item_IdInTable(*itemId))) {
        NetMsg_Refuse("%s: weapon %d slots %d/%d refused", what, *itemId, a, b);
        return -1;
    }
    *first = static_cast<int16_t>(a);
    *second = static_cast<int16_t>(b);
    return row;
}

}  // namespace

// Decides whether a received extension may enter the table. The kind selects which union member is
// read, and an unknown kind is refused by the default case.
bool NetMsg_CheckObjectExt(const ObjectExt& ext, const char* what) {
    bool sound = false;
    switch (ext.kind) {
        case OBJEXT_MOVER:
            sound = true;
            for (int i = 0; i < kObjectExtRiders; ++i) {
                const int32_t rider = ext.mover.riders[i];
                const float offset[3] = {ext.mover.riderOffset[i][0], ext.mover.riderOffset[i][1],
                                         ext.mover.riderOffset[i][2]};
                // One bad rider or offset refuses the whole extension; once `sound` is false the
                // later riders are no longer tested.
                sound = sound && IndexInTable(rider) && NetMsg_CheckFinite(offset, 3, what);
            }
            break;
        case OBJEXT_ITEM: {
            const int16_t id = ext.item.itemId;
            const int32_t count = ext.item.count;
            sound = (id == 0 || Item_IdInTable(id)) && count >= 0;
            break;
        }
        case OBJEXT_CREATURE: {
            const float offset[3] = {ext.creature.offset[0], ext.creature.offset[1], ext.creature.offset[2]};
            sound = Monster_RowInTable(ext.creature.row) && NetMsg_CheckFinite(offset, 3, what);
            break;
        }
        default:
            break;
    }
    if (!sound) NetMsg_Refuse("%s: object extension of kind %d refused", what, ext.kind);
    return sound;
}

// --- New world items ----------------------------------------------------------------------------

void NetMsg_NEWITEM(int objectIndex, int mark) {
    // The object must already stand in the table, since its place, angles and record are read from
    // there and not passed in.
    if (!NetMsg_HostBroadcasts() || !IndexInTable(objectIndex) || !gTerrObj[objectIndex]) return;
    const GOBJ* o = gTerrObj[objectIndex];
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_newitem, gTerrObjCount);
    w.i32(objectIndex);
    w.i32(gTerrObjRecNo[objectIndex]);
    for (float v : o->base) w.f32(v);
    for (float v : o->angles) w.f32(v);
    ByteWriter value;
    value.i32(mark);
    WriteExtension(w, objectIndex, &value);
    NetMsg_Broadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_NEWITEM(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_NEWITEM";
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg + 4, kMsgNewItemSize - 4);
    // The declarators are evaluated from left to right, so these reads follow the order of the
    // message: count, index, record.
    const int32_t count = r.i32(), index = r.i32(), record = r.i32();
    float base[3], angles[3];
    for (float& v : base) v = r.f32();
    for (float& v : angles) v = r.f32();
    const int32_t flag = r.i32(), mark = r.i32();
    // The count must lie past the index: object 10 needs a count from 11 to 4095. A smaller count
    // would leave the new object outside the range in use.
    if (!IndexInTable(index) || !CountFits(count, index) || !ItemRecordInTable(record)) {
        NetMsg_Refuse("%s: object %d of %d, record %d refused", kWhat, index, count, record);
        return;
    }
    ObjectExt ext;
    const ObjectExt* sent = nullptr;
    if (!NetMsg_CheckPoint(base, kWhat) || !NetMsg_CheckAngles(angles, kWhat) ||
        !ReadExtension(msg, kMsgNewItemSize, flag, &ext, &sent, kWhat))
        return;
    // An object this machine still keeps at the host's index is gone on the host.
    DestroyTerrObject(index);
    // A failed load returns before the count and extension are touched; the old object at the
    // index is already gone by then.
    if (LoadItemObject(index, record, base, angles, 0) < 0 || !gTerrObj[index]) return;
    if (mark) gTerrObj[index]->flags |= GOBJF_MARKED;
    gTerrObjCount = count;
    StoreExtension(index, sent);
}

// --- Attachments that fell off ------------------------------------------------------------------

void NetMsg_DETACHITEM(int row, int slot, int objectIndex, int code) {
    // Called after the host has turned the attachment into a world object: the place, flags and
    // record sent are those of the finished item.
    if (!NetMsg_HostBroadcasts() || !IndexInTable(objectIndex) || !gTerrObj[objectIndex]) return;
    const GOBJ* o = gTerrObj[objectIndex];
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_detachitem, gTerrObjCount);
    w.i32(row);
    w.i32(slot);
    w.i32(objectIndex);
    w.i32(gTerrObjRecNo[objectIndex]);
    for (float v : o->base) w.f32(v);
    for (float v : o->angles) w.f32(v);
    w.i32(code);
    w.u32(o->flags);
    WriteExtension(w, objectIndex, nullptr);
    NetMsg_Broadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_DETACHITEM(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_DETACHITEM";
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg + 4, kMsgDetachItemSize - 4);
    const int32_t count = r.i32(), row = r.i32();
    // The value is unused, but the read must stay: without it index, record and everything after
    // them would shift by four bytes.
    r.i32();  // the host's attachment slot: the code finds it here
    const int32_t index = r.i32(), record = r.i32();
    float base[3], angles[3];
    for (float& v : base) v = r.f32();
    for (float& v : angles) v = r.f32();
    const int32_t code = r.i32();
    const uint32_t flags = r.u32();
    const int32_t flag = r.i32();
    if (!IndexInTable(index) || !CountFits(count, index) || !ItemRecordInTable(record) || !Monster_RowInTable(row)) {
        NetMsg_Refuse("%s: row %d object %d of %d, record %d refused", kWhat, row, index, count, record);
        return;
    }
    ObjectExt ext;
    const ObjectExt* sent = nullptr;
    if (!NetMsg_CheckPoint(base, kWhat) || !NetMsg_CheckAngles(angles, kWhat) ||
        !ReadExtension(msg, kMsgDetachItemSize, flag, &ext, &sent, kWhat))
        return;
    // Taken before the early returns below, so the count follows the host even when this machine
    // has nothing to detach.
    gTerrObjCount = count;
    if (gTerrObj[index]) return;
    const int slot = FindAttachSlot(row, code);
    if (slot < 0) return;
    // The pointer is fetched while the slot still holds the object, because DetachItem takes it
    // off the creature and the same object lives on as the world item.
    GOBJ* obj = Monster[row].obj->attach[slot]->object;
    if (!obj || !(obj->tag & OBJTAG_ATTACH)) return;
    DetachItem(row, code, 0);
    AttachToItemObjectAt(obj, index);
    // The host's flags replace whatever the detaching and the conversion left in the object.
    obj->flags = flags;
    gTerrObjRecNo[index] = record;
    StoreExtension(index, sent);
    std::memcpy(obj->base, base, sizeof base);
    std::memcpy(obj->angles, angles, sizeof angles);
    // Place and angles must be copied before this: the matrix is built from the angles, and the
    // list, position and grid calls below all read obj->base.
    GOBJ_SetMatrixFromAngles(obj);
    ADDOLIST(obj, obj->base);
    GOBJ_SetPosition(obj, obj->base);
    RelinkTerrObject(gWorldGrid, obj, obj->base, obj->angles);
}

// --- Props and movers ---------------------------------------------------------------------------

void ProcMsg_NEWPROP(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_NEWPROP";
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg + 4, kMsgNewPropSize - 4);
    const int32_t index = r.i32(), record = r.i32();
    float base[3], angles[3];
    for (float& v : base) v = r.f32();
    for (float& v : angles) v = r.f32();
    // Record 0 is a valid prop, so the range is 0 to MAX_PROPS - 1.
    if (!IndexInTable(index) || record < 0 || record >= MAX_PROPS) {
        NetMsg_Refuse("%s: object %d record %d refused", kWhat, index, record);
        return;
    }
    if (!NetMsg_CheckPoint(base, kWhat) || !NetMsg_CheckAngles(angles, kWhat)) return;
    if (gTerrObj[index]) {
        NetMsg_Warn("ZORN4: $NET -> NEWPROP gTerrObj[] != NULL");
        DestroyTerrObject(index);  // loaded over: the old object leaves every list first
    }
    LoadPropObject(index, record, base, angles, 0);
}

void ProcMsg_DELOEXT(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_DELOEXT";
    // The world test applies only to a message that came over the net; a call made on this machine
    // goes through regardless.
    if (ProcMsg_IsReceived() && !Net_LocalInWorld()) return;
    ByteReader r(msg + 4, kMsgDelOExtSize - 4);
    const int32_t mover = r.i32(), rider = r.i32();
    // Rider 0 is refused because 0 marks an empty place: clearing it would change nothing.
    if (!IndexInTable(mover) || rider <= 0 || rider > kLastIndex) {
        NetMsg_Refuse("%s: mover %d rider %d refused", kWhat, mover, rider);
        return;
    }
    ObjectExt* ext = gTerrObjExt[mover];
    if (!ext || ext->kind != OBJEXT_MOVER) return;
    bool anyLeft = false;
    // The loop visits every place even after a match, since `anyLeft` needs them all. With riders
    // 7, 0, 9, dropping 7 leaves 0, 0, 9 and keeps the extension; dropping 9 next leaves only
    // zeros and frees it.
    for (int32_t& r2 : ext->mover.riders) {
        if (r2 == rider) r2 = 0;
        anyLeft = anyLeft || r2 != 0;
    }
    if (!anyLeft) {
        FreeIfSet(ext);
        gTerrObjExt[mover] = nullptr;
    }
}

// --- Weapons ------------------------------------------------------------------------------------

void NetMsg_SWAPWEAP(int row, int itemId) {
    // Any machine with peers may send this, not just the host; the receiver checks that the sender
    // speaks for the row.
    if (row < 0 || row >= kPartySize || !gNetState.running || !Net_HasPeers()) return;
    const PCRecord& pc = gPCData[row];
    // The slot words are read from the hero's record at this moment, so the caller must have
    // updated them before sending.
    SendWeapon(Z4sys_swapweap, row, itemId, pc.weaponSlots[0], pc.weaponSlots[2]);
}

void NetMsg_MONSWAPWEAP(int row, int itemId) {
    if (!NetMsg_HostBroadcasts() || !Monster_RowInTable(row)) return;
    const MonsterData& m = Monster[row];
    SendWeapon(Z4sys_monswapweap, row, itemId, m.weaponHands[0], m.weaponHands[2]);
}

void ProcMsg_SWAPWEAP(const uint8_t* msg) {
    int32_t itemId;
    int16_t first, second;
    const int row = ReadWeapon(msg, true, &itemId, &first, &second, "ProcMsg_SWAPWEAP");
    if (row < 0) return;
    // Words 0 and 2 are stored before the weapon is shown; the others are not part of the message
    // and stay as they are. The party row also serves as the creature row.
    gPCData[row].weaponSlots[0] = first;
    gPCData[row].weaponSlots[2] = second;
    AttachMonsterWeapon(row, itemId);
}

void ProcMsg_MONSWAPWEAP(const uint8_t* msg) {
    int32_t itemId;
    int16_t first, second;
    const int row = ReadWeapon(msg, false, &itemId, &first, &second, "ProcMsg_MONSWAPWEAP");
    // A refused message has changed nothing yet: ReadWeapon fills only locals.
    if (row < 0) return;
    Monster[row].weaponHands[0] = first;
    Monster[row].weaponHands[2] = second;
    AttachMonsterWeapon(row, itemId);
}
