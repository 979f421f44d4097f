// The steal and fire-gun requests and their answers: handlers and answer senders.
#include "net/steal_firegun_messages.h"

#include "characters/pc_record.h"
#include "characters/spoke_character_services.h"
#include "creatures/monster_data.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "net/pc_action_request.h"
#include "shell/byte_io.h"

namespace {

// The answers' common part: the action state, then the action pool.
void WriteAnswer(ByteWriter& w, int32_t type, int row) {
    // The row is the first field after the header. ReadAnswer takes the fields in this same order,
    // so the two must change together.
    NetMsg_Begin(w, type, row);
    PCAnswer_WriteActionState(w, row);
    w.i16(Monster[row].mana);
}

// The owner's half of both answers; returns the row, or -1 (refused).
int ReadAnswer(ByteReader& r, const char* what) {
    const int row = NetMsg_PartyRow(r.i32(), what);
    // A refused row leaves everything untouched, including its busy mark; callers must then read
    // no further.
    if (row < 0) return -1;
    PCAnswer_ReadActionState(r, row);
    Monster[row].mana = r.i16();
    // The pool is kept in both the creature record and the character record, so both take the
    // host's value.
    gPCData[row].mana = Monster[row].mana;
    gPCBusy[row] = 0;
    return row;
}

}  // namespace

void ProcMsg_STEAL(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgStealSize - 4);
    const int row = NetMsg_OwnedPartyRow(r.i32(), "ProcMsg_STEAL");
    if (row < 0) return;
    PCRequest_Store(row, PCREQ_STEAL, 0, r.i32(), 0);
}

void NetMsg_STEALACK(int row) {
    // Guards the table accesses below and in WriteAnswer, which use the row unchecked.
    if (row < 0 || row >= kPartySize) return;
    ByteWriter w;
    WriteAnswer(w, Z4sys_stealack, row);
    // They fill the place that spellRecoveryLeft has in the fire-gun answer, so both answers are
    // 30 bytes long.
    w.zeros(4);  // the answer's last four bytes carry nothing
    NetMsg_ToOwner(gPCData[row].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_STEALACK(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgStealAckSize - 4);
    const int row = ReadAnswer(r, "ProcMsg_STEALACK");
    if (row >= 0) gPCUsedObject[row] = 1;
}

void ProcMsg_FIREGUN(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgFireGunSize - 4);
    const int row = NetMsg_OwnedPartyRow(r.i32(), "ProcMsg_FIREGUN");
    if (row < 0) return;
    // Must be read before the aim, which follows it in the message and is taken from the same
    // reader.
    const int32_t value = r.i32();
    PCRequest_ReadAim(r, row);
    // Hands the row's present target back in, so storing the request doesn't change it.
    PCRequest_Store(row, PCREQ_STAFF, 0, gPCActionRequests[row].target, value);
}

void NetMsg_FIREGUNACK(int row) {
    if (row < 0 || row >= kPartySize) return;
    ByteWriter w;
    WriteAnswer(w, Z4sys_firegunack, row);
    w.i32(Monster[row].spellRecoveryLeft);
    NetMsg_ToOwner(gPCData[row].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_FIREGUNACK(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgFireGunAckSize - 4);
    const int row = ReadAnswer(r, "ProcMsg_FIREGUNACK");
    // The value follows the common part, so it can be read only after ReadAnswer has moved the
    // reader past that.
    if (row >= 0) Monster[row].spellRecoveryLeft = r.i32();
}
