// The order, give and mount messages: senders and handlers.
#include "net/order_messages.h"

#include "characters/mounts.h"
#include "characters/pc_inventory.h"
#include "characters/pc_orders.h"
#include "characters/pc_record.h"
#include "characters/spoke_character_services.h"
#include "creatures/creature_actions.h"
#include "creatures/monster_data.h"
#include "net/creature_messages.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "net/net_state.h"
#include "net/pc_action_request.h"
#include "objects/gobj.h"
#include "objects/object_ext.h"
#include "objects/object_grid.h"
#include "shell/byte_io.h"
#include "shell/level_services.h"

namespace {

constexpr int kGiveHandMode = 13;  // the hero holds an item out to give it

// Decides which order kinds a received message may carry. A new kind must be added here too, or
// ProcMsg_PCORDERS refuses it on the receiving machine.
bool OrderKindKnown(int kind) {
    switch (kind) {
        case PCORDER_NONE:
        case PCORDER_TAKE:
        case PCORDER_INSPECT:
        case PCORDER_SWITCH:
        case PCORDER_GIVE:
        case PCORDER_GOTO:
        case PCORDER_SMASH:
        case PCORDER_FOUNTAIN:
            return true;
        default:
            return false;
    }
}

bool SlotInInventory(int32_t slot) { return slot >= 0 && slot < kInventorySlots; }

// A mount word of a received message: -1 or below `limit`.
bool MountWordValid(int32_t v, int limit) { return v >= -1 && v < limit; }

// Checks a received mount record before it may enter gMounts: -1 stands for no mount or an empty
// rider place, any other row must lie in the monster table, and the place count runs from 0 to
// kMountRiderPlaces.
bool MountRecValid(const MountRec& rec) {
    if (rec.mountRow != -1 && !Monster_RowInTable(rec.mountRow)) return false;
    if (rec.places < 0 || rec.places > kMountRiderPlaces) return false;
    for (int16_t rider : rec.riders)
        if (rider != -1 && !Monster_RowInTable(rider)) return false;
    return true;
}

}  // namespace

// --- Orders ---------------------------------------------------------------------------------

void NetMsg_PCORDERS(int row) {
    if (!gNetState.running || row < 0 || row >= kPartySize) return;
    // A changed order plans the hero's path afresh.
    Monster[row].planTimer = 0;
    const PCOrder& o = gPCOrders[row];
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_pcorders, row);
    w.i16(o.kind);
    w.i16(o.waiting);
    w.i32(o.slot);
    w.i32(o.target);
    w.bytes(o.carried, sizeof o.carried);
    const int32_t size = NetMsg_Finish(w);
    // One finished message serves both sends below. A joiner whose hero belongs to the host sends
    // once, since the second test leaves out an owner already reached as host; the host sends
    // nothing for its own hero.
    const int32_t host = NetMsg_HostPlayerId(), owner = gPCData[row].owner;
    if (Net_IsJoiner()) NetMsg_SendGuaranteed(host, Z4sys_pcorders, gNetMsgBuffer, size);
    if (owner != 0 && owner != gNetState.localPlayerId && !(Net_IsJoiner() && owner == host))
        NetMsg_SendGuaranteed(owner, Z4sys_pcorders, gNetMsgBuffer, size);
}

void ProcMsg_PCORDERS(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgPCOrdersSize - 4);
    const int row = NetMsg_PartyRow(r.i32(), "ProcMsg_PCORDERS");
    if (row < 0 || !NetMsg_CheckSenderSpeaksForRow(row, "ProcMsg_PCORDERS")) return;
    // The order is gathered in a local copy, so a refused message leaves the stored order and the
    // plan timer untouched.
    PCOrder o{};
    o.kind = r.i16();
    o.waiting = r.i16();
    o.slot = r.i32();
    o.target = r.i32();
    r.bytes(o.carried, sizeof o.carried);
    // The slot is checked only for a give order; for the other kinds any slot value is stored as
    // received.
    if (!OrderKindKnown(o.kind) || (o.kind == PCORDER_GIVE && !SlotInInventory(o.slot))) {
        NetMsg_Refuse("ProcMsg_PCORDERS: order %d slot %d refused", o.kind, o.slot);
        return;
    }
    gPCOrders[row] = o;
    Monster[row].planTimer = 0;
}

// --- Giving ---------------------------------------------------------------------------------

void NetMsg_GIVEITEM(int row, int target, int slot) {
    if (row < 0 || row >= kPartySize || !SlotInInventory(slot)) return;
    // Must come before the request: the answer can arrive inside the call and clear the flag
    // again.
    gPCBusy[row] = 1;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_giveitem, row);
    w.i32(target);
    w.i32(slot);
    // The item itself travels with the request, because the host stores it into its own copy of
    // the slot before giving it away.
    PCAnswer_WriteSlotItem(w, row, slot);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_GIVEITEM(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_GIVEITEM";
    if (!Net_HasWorldAuthority()) {
        NetMsg_Refuse("%s: not the host", kWhat);
        return;
    }
    // Every field is read before the answer is built (in single player over this message).
    ByteReader r(msg + 4, kMsgGiveItemSize - 4);
    const int row = NetMsg_OwnedPartyRow(r.i32(), kWhat);
    const int32_t target = r.i32(), slot = r.i32();
    if (row < 0) return;
    if (!SlotInInventory(slot) || !Monster_RowInTable(target)) {
        NetMsg_Refuse("%s: target %d slot %d refused", kWhat, target, slot);
        return;
    }
    if (!PCAnswer_ReadSlotItem(r, row, slot, kWhat)) return;
    // Names the slot in use before the give runs; ProcMsg_GIVEACK resets it to -1 on the owner's
    // side once the slot is empty.
    Monster[row].actionSlot = slot;
    GiveItemToMonster(row, target, slot);
    // Sent after the hand-over, so the owner receives the slot as the give left it: empty if the
    // item went, still filled if it did not.
    PCAnswer_SendSlot(Z4sys_giveack, row, slot);
}

void ProcMsg_GIVEACK(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgGiveAckSize - 4);
    const int row = NetMsg_PartyRow(r.i32(), "ProcMsg_GIVEACK");
    const int32_t slot = r.i32();
    if (row < 0) return;
    if (!SlotInInventory(slot)) {
        NetMsg_Refuse("ProcMsg_GIVEACK: slot %d refused", slot);
        return;
    }
    if (!PCAnswer_ReadSlotItem(r, row, slot, "ProcMsg_GIVEACK")) return;
    // The slot now holds the host's version. Only an emptied slot ends the give, and only while
    // the hero is still in give mode; a hero who has since changed mode keeps the new one.
    if (gPCActionMode[row] == kGiveHandMode && gPCData[row].inventory[slot].itemId == 0) {
        PCInv_MarkChanged(&gPCData[row]);
        Monster[row].actionSlot = -1;
        PC_SetHandMode(row, ACTMODE_STANCE, -1, 0);
    }
    // Reached whether or not the item was taken, so a give that failed on the host still frees the
    // hero.
    gPCBusy[row] = 0;
}

// --- Mounting -------------------------------------------------------------------------------

void NetMsg_DOMOUNT(int rider, int mount, int mountIndex) {
    if (!NetMsg_HostBroadcasts() || !Monster_RowInTable(rider) || !Monster_RowInTable(mount)) return;
    const MonsterData& r = Monster[rider];
    const MonsterData& m = Monster[mount];
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_domount, rider);
    w.i32(mount);
    w.i32(r.riddenMount);
    // The mount's own index and the mountIndex argument are sent separately: the first is stored
    // in the mount's row, the second says which record the following bytes belong to.
    w.i32(m.mountIndex);
    w.i32(mountIndex);
    if (mountIndex >= 0 && mountIndex < kMaxMounts) {
        const MountRec& rec = gMounts[mountIndex];
        w.i16(rec.mountRow);
        w.i8(rec.places);
        w.u8(rec.streamed);
        w.u8(rec.busy);
        w.u8(rec.reserved);
        for (int16_t v : rec.riders) w.i16(v);
    } else {
        // Without a record its place is filled with zeros, so the heights and everything after
        // them stay at the same offsets. The size must match the fields written one by one above.
        w.zeros(sizeof(MountRec));
    }
    w.f32(r.height);
    w.f32(m.height);
    w.u8((r.flags & MONF_MOUNT_MSG) ? 1 : 0);
    w.u8((r.flags & MONF_SEATED_RIDER) ? 1 : 0);
    for (int16_t v : {r.bodyState, r.actionState, r.moveState, r.actionSubState}) w.i16(v);
    for (float v : r.position) w.f32(v);
    NetMsg_Broadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_DOMOUNT(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_DOMOUNT";
    if (!Net_LocalInWorld()) return;
    ByteReader in(msg + 4, kMsgDoMountSize - 4);
    const int rider = in.i32(), mount = in.i32();
    const int32_t ridden = in.i32(), mountWord = in.i32(), index = in.i32();
    MountRec rec{};
    rec.mountRow = in.i16();
    rec.places = in.i8();
    rec.streamed = in.u8();
    rec.busy = in.u8();
    rec.reserved = in.u8();
    for (int16_t& v : rec.riders) v = in.i16();
    float heights[2] = {in.f32(), in.f32()};
    const uint8_t mountMsg = in.u8(), seated = in.u8();
    int16_t state[4];
    for (int16_t& v : state) v = in.i16();
    float position[3];
    for (float& v : position) v = in.f32();
    // Every check here and in the next test comes before the first write, so a refused message
    // changes neither creature nor the mount table.
    if (!NetMsg_CheckRowInUse(rider, kWhat) || !NetMsg_CheckRowInUse(mount, kWhat) ||
        !NetMsg_CheckFinite(heights, 2, kWhat) || !NetMsg_CheckPoint(position, kWhat))
        return;
    // The words may be -1 for none. The record is checked only when the index names one, since
    // otherwise its bytes are just filler.
    if (!MountWordValid(ridden, MAX_MONSTER) || !MountWordValid(mountWord, kMaxMounts) ||
        !MountWordValid(index, kMaxMounts) || (index >= 0 && !MountRecValid(rec))) {
        NetMsg_Refuse("%s: mount words %d %d record %d refused", kWhat, ridden, mountWord, index);
        return;
    }
    MonsterData& r = Monster[rider];
    MonsterData& m = Monster[mount];
    r.riddenMount = static_cast<int16_t>(ridden);
    m.mountIndex = static_cast<int16_t>(mountWord);
    // With index -1 the mount table is left alone; only the words in the two creature rows change.
    if (index >= 0) gMounts[index] = rec;
    // Just the two seat bits follow the message; the rider's other flags keep their local values.
    r.flags = mountMsg ? (r.flags | MONF_MOUNT_MSG) : (r.flags & ~MONF_MOUNT_MSG);
    r.flags = seated ? (r.flags | MONF_SEATED_RIDER) : (r.flags & ~MONF_SEATED_RIDER);
    r.height = heights[0];
    m.height = heights[1];
    r.bodyState = state[0];
    r.actionState = state[1];
    r.moveState = state[2];
    r.actionSubState = state[3];
    for (int i = 0; i < 3; ++i) r.position[i] = position[i];
    if (r.obj) {
        // The object leaves its old list before it is added at the new position, and its own
        // position is set last. A rider without an object has only its table row updated.
        OLIST_Unlink(r.obj);
        ADDOLIST(r.obj, r.position);
        GOBJ_SetPosition(r.obj, r.position);
    }
}

// --- Movers ---------------------------------------------------------------------------------

void NetMsg_DELOEXT(int mover, int object) {
    if (!Net_HasWorldAuthority()) return;  // a joiner leaves movers to the host
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_deloext, mover);
    w.i32(object);
    // Nothing is changed in this function itself: the local half of this call applies the removal
    // here, and the same message then goes to the peers.
    NetMsg_LocalThenBroadcast(gNetMsgBuffer, NetMsg_Finish(w));
}
