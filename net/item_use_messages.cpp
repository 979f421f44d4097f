// The item-use and spell requests and their answers: senders and handlers.
#include "net/item_use_messages.h"

#include "characters/item_def.h"
#include "characters/pc_equipment.h"
#include "characters/pc_record.h"
#include "characters/pc_regen.h"
#include "characters/spoke_character_services.h"
#include "creatures/monster_data.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "net/net_state.h"
#include "net/pc_action_request.h"
#include "shell/audio.h"
#include "shell/byte_io.h"

namespace {

// Written by NetMsg_USEITEM; the handler passes on whatever sub-code arrives, and a cast stores 0
// instead.
constexpr int32_t kUseSubCode = 1;  // the only sub-code a use request carries
constexpr int kRefusedSound = 38;   // sound-table entry of a refused use or cast

// The party row and inventory slot a message names, or false (refused and logged).
bool PartySlot(int32_t row, int32_t slot, const char* what) {
    // Must pass before the row or slot is used as an index, so both handlers and answer senders
    // call it first.
    if (row >= 0 && row < kPartySize && slot >= 0 && slot < kInventorySlots) return true;
    NetMsg_Refuse("%s: row %d slot %d refused", what, row, slot);
    return false;
}

// A target other than -1 becomes the row's engaged target.
void TakeTarget(MonsterData& m, int32_t target) {
    // -1 leaves the current target and the engaged flag alone; it does not disengage the row. A
    // target outside the table is refused without undoing the rest of the answer, which is already
    // stored.
    if (target == -1) return;
    if (!Monster_RowInTable(target)) {
        NetMsg_Refuse("answer target %d refused", target);
        return;
    }
    m.targetRow = target;
    m.engaged = 1;
}

// The common tail of both answers: the owner may act again; a refusal sounds.
void Answered(int row, int32_t result) {
    // Cleared for every result, refusals included; otherwise a refused use would leave the row
    // busy.
    gPCBusy[row] = 0;
    if (result == -1) Sound_Play(kRefusedSound, 0);
}

}  // namespace

void NetMsg_USEITEM(int row, int target, int slot) {
    if (row < 0 || row >= kPartySize || slot < 0 || slot >= kInventorySlots) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_useitem, row);
    w.i32(target);
    w.i32(slot);
    // The slot's item goes along so that the handler can compare or take it against its own slot
    // before the request is stored.
    PCAnswer_WriteSlotItem(w, row, slot);
    w.i32(kUseSubCode);
    PCRequest_WriteAim(w, row);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_USEITEM(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgUseItemSize - 4);
    const int32_t row = r.i32(), target = r.i32(), slot = r.i32();
    // The order matters: the range test guards the owner lookup, and the slot item is read only
    // for an accepted sender. Reading it also moves the reader on to the sub-code.
    if (!PartySlot(row, slot, "ProcMsg_USEITEM") || !NetMsg_CheckSenderOwnsRow(row, "ProcMsg_USEITEM") ||
        !PCAnswer_ReadSlotItem(r, row, slot, "ProcMsg_USEITEM")) return;
    const int32_t subCode = r.i32();
    PCRequest_ReadAim(r, row);
    // Nothing is used here. The request waits in the party row until the creature update carries
    // it out.
    PCRequest_Store(row, PCREQ_USEITEM, subCode, target, slot);
}

void NetMsg_USEACK(int row, int slot, int result, int target) {
    if (!PartySlot(row, slot, "NetMsg_USEACK")) return;
    const MonsterData& m = Monster[row];
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_useack, row);
    w.i32(slot);
    w.i32(result);
    // Item and action state together take 64 bytes in both answers: 102 - 38 here, 94 - 30 in the
    // cast's answer. A change to either writer changes both message sizes.
    PCAnswer_WriteSlotItem(w, row, slot);
    PCAnswer_WriteActionState(w, row);
    w.i32(target);
    w.i32(gPCCombatTimer[row]);
    w.i32(m.castHoldLeft);
    w.i32(m.magicShield);
    w.i32(m.mana);
    // Two filler bytes complete the 102 of kMsgUseAckSize; the handler does not read them.
    w.zeros(2);
    NetMsg_ToOwner(gPCData[row].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_USEACK(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgUseAckSize - 4);
    const int32_t row = r.i32(), slot = r.i32(), result = r.i32();
    if (!PartySlot(row, slot, "ProcMsg_USEACK") || !PCAnswer_ReadSlotItem(r, row, slot, "ProcMsg_USEACK")) return;
    MonsterData& m = Monster[row];
    PCAnswer_ReadActionState(r, row);
    // Held in a local because the fields must be read in message order, while the target is
    // applied only after the state is stored.
    const int32_t target = r.i32();
    gPCCombatTimer[row] = r.i32();
    m.castHoldLeft = r.i32();
    m.magicShield = r.i32();
    // Sent as 32 bits but kept as 16. The creature row and the hero's record each hold a mana
    // value, so both are set together.
    m.mana = static_cast<int16_t>(r.i32());
    gPCData[row].mana = m.mana;
    TakeTarget(m, target);
    Answered(row, result);
}

void ProcMsg_SPELL(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgSpellSize - 4);
    const int32_t row = r.i32(), target = r.i32(), slot = r.i32();
    if (!PartySlot(row, slot, "ProcMsg_SPELL") || !NetMsg_CheckSenderOwnsRow(row, "ProcMsg_SPELL")) return;
    // No slot item and no sub-code are sent: 16 bytes of header, row, target and slot plus 24 of
    // aim make the 40 of kMsgSpellSize.
    PCRequest_ReadAim(r, row);
    PCRequest_Store(row, PCREQ_SPELL, 0, target, slot);
}

void NetMsg_SPELLACK(int row, int slot, int result) {
    if (!PartySlot(row, slot, "NetMsg_SPELLACK")) return;
    const MonsterData& m = Monster[row];
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_spellack, row);
    w.i32(slot);
    w.i32(result);
    PCAnswer_WriteSlotItem(w, row, slot);
    PCAnswer_WriteActionState(w, row);
    // The row's current target is sent, whereas a use's answer carries the target its caller
    // passes in.
    w.i32(m.targetRow);
    w.i32(gPCCombatTimer[row]);
    // Mana takes 16 bits here but 32 in the use's answer, so the two layouts cannot share a
    // reader.
    w.i16(m.mana);
    w.i32(m.spellRecoveryLeft);
    NetMsg_ToOwner(gPCData[row].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_SPELLACK(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgSpellAckSize - 4);
    const int32_t row = r.i32(), slot = r.i32(), result = r.i32();
    if (!PartySlot(row, slot, "ProcMsg_SPELLACK") || !PCAnswer_ReadSlotItem(r, row, slot, "ProcMsg_SPELLACK")) return;
    MonsterData& m = Monster[row];
    PCAnswer_ReadActionState(r, row);
    const int32_t target = r.i32();
    gPCCombatTimer[row] = r.i32();
    m.mana = r.i16();
    gPCData[row].mana = m.mana;
    m.spellRecoveryLeft = r.i32();
    // Runs after the last read, so a refused target cannot disturb the reading of the fields.
    TakeTarget(m, target);
    ActionBar_DropSlot(row, slot);
    Answered(row, result);
}
