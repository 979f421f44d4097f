/*
 * Keeps one action request and one aim per party row, and moves these and the row's creature state
 * in and out of message bytes. PCRequest_Store checks a request and overwrites the row's earlier
 * one; PCRequest_ClearAll resets them. One row number indexes both Monster and gPCData, so it
 * names a creature and its hero record. The write and read functions pair up field by field with
 * no tags in the stream, so both sides must change together.
 */
#include "net/pc_action_request.h"

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "net/net_message.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"

PCActionRequest gPCActionRequests[kPCRequestRows] = {
    {-1, 0, -1, 0}, {-1, 0, -1, 0}, {-1, 0, -1, 0}, {-1, 0, -1, 0},
    {-1, 0, -1, 0}, {-1, 0, -1, 0}, {-1, 0, -1, 0}, {-1, 0, -1, 0},
};
int32_t gPCRequestPending[kPCRequestRows];
int32_t gPCUseTimer[kPCRequestRows];
float gPCAimAngles[kPCRequestRows][3];
float gPCAimOffset[kPCRequestRows][3];

bool PCRequest_Store(int row, int kind, int subCode, int target, int value) {
    const bool slotKind = kind == PCREQ_SPELL || kind == PCREQ_USEITEM || kind == PCREQ_STAFF;
    if (row < 0 || row >= kPCRequestRows || kind < PCREQ_FIGHT || kind > PCREQ_POWERATTACK ||
        (slotKind && (value < 0 || value >= kInventorySlots))) {
        DebugLog("PCRequest_Store: request %d of row %d refused (value %d)", kind, row, value);
        return false;
    }
    // The range test comes first so that Monster is not indexed out of bounds. A bad target does
    // not refuse the request, it only leaves it without one.
    if (target < 0 || target >= MAX_MONSTER || !Monster[target].inUse) target = -1;
    if (kind == PCREQ_BLOCK) target = -1;
    gPCActionRequests[row] = {static_cast<int16_t>(kind), static_cast<int16_t>(subCode), target, value};
    // Uses the target as corrected above: a fight request with target -5 stores -1 here too. The
    // other kinds leave the row's target as it was.
    if (kind == PCREQ_FIGHT || kind == PCREQ_SPELL || kind == PCREQ_POWERATTACK) Monster[row].targetRow = target;
    return true;
}

void PCRequest_WriteAim(ByteWriter& w, int row) {
    for (float v : gPCAimOffset[row]) w.f32(v);
    for (float v : gPCAimAngles[row]) w.f32(v);
}

void PCRequest_ReadAim(ByteReader& r, int row) {
    for (float& v : gPCAimOffset[row]) v = r.f32();
    for (float& v : gPCAimAngles[row]) v = r.f32();
}

void PCAnswer_WriteActionState(ByteWriter& w, int row) {
    const MonsterData& m = Monster[row];
    w.i16(m.bodyState);
    w.i16(m.actionState);
    w.i16(m.moveState);
    w.i16(m.actionSubState);
    w.i32(m.bodyTimer);
    w.i32(m.actionTimer);
}

void PCAnswer_ReadActionState(ByteReader& r, int row) {
    MonsterData& m = Monster[row];
    m.bodyState = r.i16();
    m.actionState = r.i16();
    m.moveState = r.i16();
    m.actionSubState = r.i16();
    m.bodyTimer = r.i32();
    m.actionTimer = r.i32();
}

void PCAnswer_WriteCombatHead(ByteWriter& w, int row) {
    const MonsterData& m = Monster[row];
    PCAnswer_WriteActionState(w, row);
    w.i16(m.combatWord);
    w.i16(m.mana);
    w.i32(m.spellRecoveryLeft);
    w.u16(m.maneuverBits);
}

void PCAnswer_ReadCombatHead(ByteReader& r, int row, bool poolWord) {
    MonsterData& m = Monster[row];
    PCAnswer_ReadActionState(r, row);
    m.combatWord = r.i16();
    m.mana = r.i16();
    // Mana stands in both the creature and the hero record, so both are set to keep them equal.
    gPCData[row].mana = m.mana;
    // Read even when it is dropped; otherwise maneuverBits would be taken from the first two bytes
    // of this word.
    const int32_t pool = r.i32();
    if (poolWord) m.spellRecoveryLeft = pool;
    m.maneuverBits = r.u16();
}

void PCAnswer_WriteSlotItem(ByteWriter& w, int row, int slot) {
    const ItemInstance* item = PC_Slot(gPCData[row], slot);
    // A null slot goes out as a zeroed item, which keeps the message length fixed and reads back
    // as an empty slot.
    const ItemInstance none{};
    w.bytes(item ? item : &none, sizeof(ItemInstance));
}

bool PCAnswer_ReadSlotItem(ByteReader& r, int row, int slot, const char* what) {
    ItemInstance instance;
    r.bytes(&instance, sizeof instance);
    // Item id 0 means an empty slot and passes without a table lookup.
    if (instance.itemId != 0 && !Item_IdInTable(instance.itemId)) {
        NetMsg_Refuse("%s: item %d refused", what, instance.itemId);
        return false;
    }
    gPCData[row].inventory[slot] = instance;
    return true;
}

void PCAnswer_SendSlot(int32_t type, int row, int slot) {
    ByteWriter w;
    NetMsg_Begin(w, type, row);
    w.i32(slot);
    PCAnswer_WriteSlotItem(w, row, slot);
    NetMsg_ToOwner(gPCData[row].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

void PCRequest_ClearAll() {
    for (int row = 0; row < kPCRequestRows; ++row) {
        gPCActionRequests[row] = {PCREQ_NONE, 0, -1, 0};
        gPCRequestPending[row] = 0;
    }
}
