/*
 * Keeps the heroes' inventory slots and gold in step between the machines of a game and lets items
 * be dropped into the world. The senders check their arguments and build a message in the shared
 * buffer, which goes to one player, to every machine including this one, or as a request. The
 * handlers read the words in the order they were written, settle first whether the sender may
 * change that hero, then check slot, item and amounts before they touch gPCData. A message with
 * bad values is refused with a note, while one that merely arrives too late for its slot is
 * dropped silently.
 */
#include "net/inventory_messages.h"

#include <cstring>

#include "characters/item_def.h"
#include "characters/pc_equipment.h"
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "characters/pc_stats.h"
#include "creatures/creature_appearance.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "net/creature_messages.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_owner_check.h"
#include "net/net_state.h"
#include "objects/object_attach.h"
#include "objects/world_items.h"
#include "shell/byte_io.h"

namespace {

constexpr int kDropSpread = 512;
// Attachment keys a worn shield or a worn class-16 item hangs from.
constexpr int kShieldKeyModel1 = 3;
constexpr int kShieldKeyOther = 15;
constexpr int kClass16Key = 1;

// Slots in messages come from other machines, so each handler here tests them with this before it
// indexes an inventory.
bool SlotInInventory(int32_t slot) { return slot >= 0 && slot < kInventorySlots; }
bool ItemIdOrEmpty(int32_t itemId) { return itemId == 0 || Item_IdInTable(itemId); }

// The party row of a received hero message whose sender may change that hero; -1 when the
// row or the sender is refused.
int HeroRow(int32_t row, const char* what) {
    // The row is checked first because the sender check needs a valid one. Callers return on -1
    // before they use the row as an index.
    const int r = NetMsg_PartyRow(row, what);
    return r >= 0 && NetMsg_CheckSenderSpeaksForRow(r, what) ? r : -1;
}

// Sends a built message to one player: only in a network game and never to this machine.
void SendToPlayer(int32_t playerId, int32_t type, const ByteWriter& w) {
    // A message for this machine is dropped, not handled locally, so the caller must already have
    // made the change in its own record.
    if (!gNetState.running || playerId == gNetState.localPlayerId) return;
    NetMsg_SendGuaranteed(playerId, type, gNetMsgBuffer, NetMsg_Finish(w));
}

// Takes the look of an equipped item of `itemClass` off the hero's body.
void TakeOffLook(int row, const PCRecord& pc, const ItemDef& def) {
    const bool visible = (def.flags & ITEM_VISIBLE) != 0;
    switch (def.itemClass) {
        case ITEMCLASS_ARMOUR:
        case ITEMCLASS_WEAPON:
            // Armour and weapons have the hero's whole look rebuilt from the row, so the slot must
            // already be emptied when this runs. Shields and class-16 items are only detached, and
            // only when their definition is visible.
            SetPCEquipmentVisuals(row);
            break;
        case ITEMCLASS_SHIELD:
            if (visible) DetachItem(row, pc.modelKind == 1 ? kShieldKeyModel1 : kShieldKeyOther, 1);
            break;
        case ITEMCLASS_USABLE16:
            if (visible) DetachItem(row, kClass16Key, 1);
            break;
        default:
            break;
    }
}

}  // namespace

// --- One slot ----------------------------------------------------------------------------------

void NetMsg_PCITEM(int32_t playerId, int row, int slot, const ItemInstance& instance) {
    if (row < 0 || row >= kPartySize) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_pcitem, row);
    w.i32(slot);
    w.bytes(&instance, sizeof instance);
    SendToPlayer(playerId, Z4sys_pcitem, w);
}

void ProcMsg_PCITEM(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_PCITEM";
    ByteReader r(msg + 4, kMsgPCItemSize - 4);
    const int row = HeroRow(r.i32(), kWhat);
    if (row < 0) return;
    const int32_t slot = r.i32();
    ItemInstance inst;
    r.bytes(&inst, sizeof inst);
    // Item 0 empties the slot, and its count is then not looked at. For a real item a negative
    // count refuses the whole message, and the slot stays as it was.
    if (!SlotInInventory(slot) || !ItemIdOrEmpty(inst.itemId) || (inst.itemId != 0 && inst.count < 0)) {
        NetMsg_Refuse("%s: slot %d item %d refused", kWhat, slot, inst.itemId);
        return;
    }
    PCRecord& pc = gPCData[row];
    pc.inventory[slot] = inst;
    PCInv_MarkChanged(&pc);
}

// --- Emptying a slot ----------------------------------------------------------------------------

void NetMsg_ZEROINVITEM(int row, int slot) {
    if (row < 0 || row >= kPartySize || !SlotInInventory(slot)) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_zeroinvitem, row);
    w.i32(slot);
    NetMsg_LocalThenBroadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_ZEROINVITEM(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_ZEROINVITEM";
    ByteReader r(msg + 4, kMsgZeroInvItemSize - 4);
    const int row = HeroRow(r.i32(), kWhat);
    if (row < 0) return;
    const int32_t slot = r.i32();
    if (!SlotInInventory(slot)) {
        NetMsg_Refuse("%s: slot %d refused", kWhat, slot);
        return;
    }
    PCRecord& pc = gPCData[row];
    ItemInstance& inst = pc.inventory[slot];
    // The id is kept because the slot is cleared below, while the item's definition is still
    // needed at the end to take its look off.
    const int itemId = inst.itemId;
    const bool known = Item_IdInTable(itemId);
    const bool equipped = known && (inst.flags & INST_EQUIPPED) != 0;
    if (equipped && Item_Def(itemId).itemClass == ITEMCLASS_SHIELD) pc.shieldArmour = 0;

    // An id of 0 is what marks the slot empty; the remaining fields keep their old values. The
    // weapon slots are updated only after this, so that they are worked out without the item.
    inst.itemId = 0;
    inst.flags &= static_cast<uint16_t>(~INST_EQUIPPED);
    PC_UpdateWeaponSlots(&pc);
    PCInv_MarkChanged(&pc);
    // The three slot-reference lists: 4 entries, the 2 after them, then 12.
    for (int i = 0; i < 4; ++i)
        if (pc.slotRefs[i] == slot) pc.slotRefs[i] = -1;
    // A reference left behind would point at whatever item is put into this slot next. -1 stands
    // for no slot, since 0 is a valid one.
    if (pc.shieldSlot == slot) pc.shieldSlot = -1;
    if (pc.slotRef811 == slot) pc.slotRef811 = -1;
    for (int i = 0; i < 12; ++i)
        if (pc.slotRefs813[i] == slot) pc.slotRefs813[i] = -1;

    // Every machine empties the slot, but the stats and the look are redone only for an equipped
    // item of a hero in use, and only on the host, on the owner's machine or outside a network
    // game.
    const bool speaksForHero = !gNetState.running || gNetState.isHost || pc.owner == gNetState.localPlayerId;
    if (!Net_LocalInWorld() || !equipped || !Monster[row].inUse || !speaksForHero) return;
    PC_RecalcStats(&pc);
    LoadPCAttributes(row);
    // Copied after PC_RecalcStats, so that the creature row gets the armour without the removed
    // item.
    Monster[row].combatValues[2] = pc.armourTotal;
    Monster[row].combatValues[3] = pc.shieldArmour;
    TakeOffLook(row, pc, Item_Def(itemId));
}

// --- A slot's condition, count or identification -------------------------------------------------

void NetMsg_ITEMUP(int32_t playerId, int row, int slot, int kind, int value) {
    if (row < 0 || row >= kPartySize || !SlotInInventory(slot)) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_itemup, row);
    w.i32(slot);
    // The id now in the slot travels along so that the receiver can tell whether its slot still
    // holds the same item.
    w.i32(gPCData[row].inventory[slot].itemId);
    w.i32(kind);
    w.i32(value);
    SendToPlayer(playerId, Z4sys_itemup, w);
}

void ProcMsg_ITEMUP(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_ITEMUP";
    ByteReader r(msg + 4, kMsgItemUpSize - 4);
    const int row = HeroRow(r.i32(), kWhat);
    if (row < 0) return;
    const int32_t slot = r.i32(), itemId = r.i32(), kind = r.i32(), value = r.i32();
    if (!SlotInInventory(slot) || kind < ITEMUP_IDENTIFY || kind > ITEMUP_COUNT ||
        (kind == ITEMUP_COUNT && value < 0)) {
        NetMsg_Refuse("%s: slot %d kind %d value %d refused", kWhat, slot, kind, value);
        return;
    }
    PCRecord& pc = gPCData[row];
    ItemInstance& inst = pc.inventory[slot];
    // If item 40 was meant for slot 7 but the slot now holds item 52, the update would change the
    // wrong item. The table check also keeps Item_Def below to known ids.
    if (!Item_IdInTable(itemId) || inst.itemId != itemId) return;  // the slot moved on: ignored
    switch (kind) {
        case ITEMUP_IDENTIFY:
            // Goes by item id, not by slot, and makes no use of `value`.
            PCInv_IdentifyItem(&pc, itemId);
            break;
        case ITEMUP_CONDITION:
            if (Item_Def(itemId).conditionMax != 0) inst.condition = value;
            break;
        case ITEMUP_COUNT:
            inst.count = value;
            break;
    }
    PC_RecalcStats(&pc);
}

// --- Dropping into the world --------------------------------------------------------------------

void NetMsg_DROPITEM(int itemId, const float* position, const ItemInstance* instance) {
    if (!Item_IdInTable(itemId) || !position) return;
    // Money with an instance must hold at least 1 to be dropped; without an instance this test
    // does not apply.
    if (Item_Def(itemId).itemClass == ITEMCLASS_MONEY && instance && instance->count < 1) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_dropitem, itemId);
    for (int i = 0; i < 3; ++i) w.f32(position[i]);
    // This word tells the receiver whether instance bytes follow; ProcMsg_DROPITEM reads them only
    // when it is 1.
    w.i32(instance ? 1 : 0);
    if (instance) w.bytes(instance, sizeof *instance);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_DROPITEM(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_DROPITEM";
    // Only the machine with world authority places the item. A drop received from another machine
    // also needs the local player in the world, while one handled locally does not.
    if (!Net_HasWorldAuthority() || (ProcMsg_IsReceived() && !Net_LocalInWorld())) return;
    ByteReader r(msg + 4, kMsgDropItemSize - 4 + sizeof(ItemInstance));
    const int32_t itemId = r.i32();
    float point[3];
    for (float& v : point) v = r.f32();
    const int32_t hasInstance = r.i32();
    ItemInstance inst{};
    if (hasInstance == 1) r.bytes(&inst, sizeof inst);
    if (!Item_IdInTable(itemId) || (hasInstance == 1 && inst.count < 0)) {
        NetMsg_Refuse("%s: item %d refused", kWhat, itemId);
        return;
    }
    if (!NetMsg_CheckPoint(point, kWhat)) return;
    // The id of the message, already checked, replaces the one inside the instance, so the two
    // cannot differ in the dropped item.
    inst.itemId = static_cast<int16_t>(itemId);
    DropItemAt(itemId, point, kDropSpread, hasInstance == 1 ? &inst : nullptr);
}

// --- Gold ---------------------------------------------------------------------------------------

void NetMsg_PCGOLD(int row, int amount) {
    if (row < 0 || row >= kPartySize) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_pcgold, row);
    w.i32(amount);
    // The amount is a change, not a total, so each machine must apply it exactly once; this
    // machine does so through the same handler.
    NetMsg_LocalThenBroadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_PCGOLD(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_PCGOLD";
    ByteReader r(msg + 4, kMsgPCGoldSize - 4);
    const int row = HeroRow(r.i32(), kWhat);
    if (row < 0) return;
    const int32_t amount = r.i32();
    PCRecord& pc = gPCData[row];
    // With 2147483000 in the purse, a gain of 1000 is refused because INT32_MAX - 1000 is only
    // 2147482647, while a gain of 600 passes. INT32_MIN has no positive counterpart to spend.
    const int32_t gold = pc.gold;
    // A change the purse cannot hold (the size of the smallest amount, or a sum past the
    // largest) is refused rather than wrapped.
    if (amount == INT32_MIN || (amount > 0 && gold > INT32_MAX - amount)) {
        NetMsg_Refuse("%s: change %d refused", kWhat, amount);
        return;
    }
    if (amount <= 0)
        PC_SpendGold(&pc, -amount);
    else
        PC_AddGold(&pc, amount);
}

void ProcMsg_PCMONEY(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_PCMONEY";
    ByteReader r(msg + 4, kMsgPCMoneySize - 4);
    const int row = HeroRow(r.i32(), kWhat);
    if (row < 0) return;
    const int32_t gold = r.i32();
    if (gold < 0) {
        NetMsg_Refuse("%s: gold %d refused", kWhat, gold);
        return;
    }
    // Replaces the total instead of adding to it, so a repeated message leaves the same gold.
    gPCData[row].gold = gold;
}

// --- The host's corrections ---------------------------------------------------------------------

void ProcMsg_DEPRUNE(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_DEPRUNE";
    ByteReader r(msg + 4, kMsgDePruneSize - 4);
    const int row = HeroRow(r.i32(), kWhat);
    if (row < 0) return;
    PCRecord& pc = gPCData[row];
    // In a network game only the owner's machine takes the correction; the others leave their copy
    // of the hero alone.
    if (gNetState.running && pc.owner != gNetState.localPlayerId) return;
    const int32_t count = r.i32();
    int32_t slots[kDePrunePairs], values[kDePrunePairs];
    // All slots come first and then all values, each list at its full length whatever `count`
    // says, so both must be read whole to stay in step with the message.
    for (int32_t& s : slots) s = r.i32();
    for (int32_t& v : values) v = r.i32();
    if (count < 0 || count > kDePrunePairs) {
        NetMsg_Refuse("%s: %d pairs refused", kWhat, count);
        return;
    }
    for (int i = 0; i < count; ++i) {
        // A pair that does not fit is skipped on its own and the remaining pairs still apply.
        if (!SlotInInventory(slots[i])) continue;
        ItemInstance& inst = pc.inventory[slots[i]];
        if (!Item_IdInTable(inst.itemId) || Item_Def(inst.itemId).itemClass != ITEMCLASS_CHARGED) continue;
        if (values[i] < 0) {
            NetMsg_Refuse("%s: count %d refused", kWhat, values[i]);
            continue;
        }
        inst.count = values[i];
    }
}

void ProcMsg_I2ITEM(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_I2ITEM";
    ByteReader r(msg + 4, kMsgI2ItemSize - 4);
    const int row = HeroRow(r.i32(), kWhat);
    if (row < 0) return;
    const int32_t slot = r.i32(), expected = r.i32(), itemId = r.i32(), count = r.i32();
    // -1 means there is no slot to change, so it ends quietly here before the range check would
    // refuse it.
    if (slot == -1) return;
    if (!SlotInInventory(slot) || !Item_IdInTable(itemId) || count < 0) {
        NetMsg_Refuse("%s: slot %d item %d count %d refused", kWhat, slot, itemId, count);
        return;
    }
    ItemInstance& inst = gPCData[row].inventory[slot];
    // Once the item has been exchanged for a different one, a repeated message no longer finds the
    // expected id and does nothing.
    if (inst.itemId == 0 || inst.itemId != expected) return;  // the slot moved on: ignored
    Item_MakeInstance(&inst, itemId, ITEMAMOUNT_DEFINED);
    // Set after Item_MakeInstance, so that the sent count stands whatever amount the new instance
    // was given.
    inst.count = count;
}
