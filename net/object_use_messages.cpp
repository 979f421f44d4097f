/*
 * Takes a party row's use of a world object to the machine that decides it and brings the outcome
 * back. A sender sets gPCBusy for the row and passes its message to NetMsg_Request; the handler
 * checks the row and its sender, carries out the use and sends the row's owner the action state
 * that resulted; the answer handler stores that state and clears gPCBusy. Inspect, smash, switch
 * and pick-up share one handler and one answer reader, while fountains have a shorter pair of
 * their own. The messages are built in gNetMsgBuffer, so each is finished and handed over before
 * the next is begun.
 */
#include "net/object_use_messages.h"

#include <cstdio>

#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "characters/spoke_character_services.h"
#include "creatures/creature_actions.h"
#include "creatures/monster_data.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/scene_traps.h"
#include "script/fountains.h"
#include "script/switch_rules.h"
#include "shell/byte_io.h"
#include "shell/level_services.h"

PCTrapPrompt gPCTrapPrompt[8];

namespace {
constexpr int kHandModeTrap = 11;

// The four action-state words an answer carries.
void WriteActionState(ByteWriter& w, const MonsterData& m) {
    // The sequence of these words is the wire format: ReadActionState must take them back in the
    // same order, 8 bytes in total.
    for (int16_t v : {m.bodyState, m.actionState, m.moveState, m.actionSubState}) w.i16(v);
}
void ReadActionState(ByteReader& r, MonsterData& m) {
    m.bodyState = r.i16();
    m.actionState = r.i16();
    m.moveState = r.i16();
    m.actionSubState = r.i16();
}

void SendUse(int32_t type, int row, int32_t object) {
    if (row < 0 || row >= kPartySize) return;
    // Set before the request goes out, because in single player the answer is handled before the
    // call returns and clears the flag; setting it afterwards would leave the row busy.
    gPCBusy[row] = 1;
    ByteWriter w;
    NetMsg_Begin(w, type, row);
    w.i32(object);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

// The kind picks the plain action that follows when no trap takes the use, and the layout of the
// answer.
enum class UseKind { kInspect, kSmash, kPickUp, kSwitch };

// The switch answer carries the switch result first; the common part starts here.
constexpr int kSwitchAckTail = 60;

const char* UseName(UseKind kind) {
    switch (kind) {
        case UseKind::kSmash:
            return "SMASH";
        case UseKind::kPickUp:
            return "REQITEM";
        case UseKind::kSwitch:
            return "HITSW";
        default:
            return "INSPECT";
    }
}

// A switch reference names a BSP entity or carries the BSP bit: no trap record applies.
bool IsSwitchReference(int32_t object) {
    return (static_cast<uint32_t>(object) & kSwitchRefEntity) || (object & OBJTAG_BSP);
}

// The host's half: the object is used through its trap record; the answer goes to the owner.
// A pick-up answers with the body timer first; a switch use with the switch's result first.
void HandleUse(const uint8_t* msg, int32_t answer, UseKind kind) {
    ByteReader r(msg + 4, kind == UseKind::kPickUp ? 12 : 8);
    const int32_t row = r.i32(), object = r.i32();  // a pick-up's third word is not needed here
    if (row < 0 || row >= kPartySize || !Monster[row].inUse) {
        NetMsg_Refuse("ProcMsg_%s: row %d refused", UseName(kind), row);
        return;
    }
    char what[32];
    std::snprintf(what, sizeof what, "ProcMsg_%s", UseName(kind));
    if (!NetMsg_CheckSenderOwnsRow(row, what)) return;
    // A result of -1 means no trap took the use, so the kind's plain action follows; an inspect
    // has none and just reports the -1.
    int switchResult = -1, level = 0, gaveUp = 0, result = -1;
    if (kind == UseKind::kSwitch && IsSwitchReference(object)) {
        switchResult = Switch_Use(row, object, 0);
    } else {
        result = UseTrappedObject(row, object, 1, &switchResult, &level, &gaveUp);
        if (result == -1 && kind == UseKind::kSwitch) switchResult = Switch_Use(row, object, 0);
    }
    if (result == -1 && kind == UseKind::kSmash) BashObject(row, object);
    // Only the low 16 bits of the tag are passed on, so the class bits above them are dropped.
    if (result == -1 && kind == UseKind::kPickUp) PickUpItemObject(row, object & 0xFFFF);
    // Read after the use, so the answer carries the state and timers the action left behind.
    const MonsterData& m = Monster[row];
    const bool bodyFirst = kind == UseKind::kPickUp;
    ByteWriter w;
    NetMsg_Begin(w, answer, row);
    if (kind == UseKind::kSwitch) {
        w.i32(switchResult);
        // Type, row and switch result fill 12 bytes, so 48 zero bytes bring the common part to
        // byte 60; its 28 bytes then end the message at 88, kMsgHitSwAckSize.
        w.zeros(kSwitchAckTail - 12);
    }
    WriteActionState(w, m);
    w.i32(bodyFirst ? m.bodyTimer : m.actionTimer);
    w.i32(bodyFirst ? m.actionTimer : m.bodyTimer);
    w.i32(object);
    w.i32(level);
    w.i16(static_cast<int16_t>(result));
    w.i16(static_cast<int16_t>(gaveUp));
    NetMsg_ToOwner(gPCData[row].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

// The owner's half of every object-use answer; its common part starts at byte `tail`.
void HandleUseAck(const uint8_t* msg, int tail, bool bodyFirst, const char* what) {
    ByteReader head(msg + 4, 4);
    const int32_t row = head.i32();
    if (row < 0 || row >= kPartySize) {
        NetMsg_Refuse("%s: row %d refused", what, row);
        return;
    }
    // The common part is 28 bytes (36 less type and row) wherever it starts, so one length serves
    // both tail 8 and tail 60.
    ByteReader r(msg + tail, kMsgInspectAckSize - 8);
    MonsterData& m = Monster[row];
    ReadActionState(r, m);
    const int32_t first = r.i32(), second = r.i32();
    // The order must mirror the one HandleUse wrote for this answer type; a mismatch would
    // exchange the two timers without any error.
    m.bodyTimer = bodyFirst ? first : second;
    m.actionTimer = bodyFirst ? second : first;
    const int32_t object = r.i32(), level = r.i32();
    const int16_t result = r.i16(), jam = r.i16();
    // Zero or above names a trap kind and opens the prompt; -1 leaves the hand mode and any
    // earlier prompt as they were.
    if (result >= 0) {
        PC_SetHandMode(row, kHandModeTrap, object, 0);
        gPCTrapPrompt[row] = {1, result, level, jam, object};
    }
    gPCBusy[row] = 0;
}
}  // namespace

void NetMsg_INSPECT(int row, int32_t tag) { SendUse(Z4sys_inspect, row, tag); }

void NetMsg_SMASH(int row, int32_t tag) { SendUse(Z4sys_smash, row, tag); }

void NetMsg_HITSW(int row, int32_t tag) { SendUse(Z4sys_hitsw, row, tag); }

void ProcMsg_HITSW(const uint8_t* msg) {
    if (Net_IsJoiner()) return;  // the host's decision
    HandleUse(msg, Z4sys_hitswack, UseKind::kSwitch);
}

void ProcMsg_HITSWACK(const uint8_t* msg) { HandleUseAck(msg, kSwitchAckTail, false, "ProcMsg_HITSWACK"); }

void ProcMsg_INSPECT(const uint8_t* msg) { HandleUse(msg, Z4sys_inspectack, UseKind::kInspect); }
void ProcMsg_SMASH(const uint8_t* msg) { HandleUse(msg, Z4sys_smashack, UseKind::kSmash); }

void ProcMsg_INSPECTACK(const uint8_t* msg) { HandleUseAck(msg, 8, false, "ProcMsg_INSPECTACK"); }

void NetMsg_REQITEM(int row, int32_t tag, int value) {
    if (row < 0 || row >= kPartySize) return;
    // A plain world object index (a walked-to order names one) or an item's tag.
    const int index =
        ObjTag_Class(tag) == OBJCLASS_NOTYPE && tag >= 0 && tag < MAX_WORLDOBJECTS - 1 ? tag : ObjTag_ToWorldIndex(tag);
    // The index serves only this check, and the tag is sent as given. Leaving before the busy flag
    // is set keeps the row from waiting for an answer to a request that was never sent.
    if (index < 0 || !gTerrObj[index]) return;  // nothing there to pick up: not sent
    gPCBusy[row] = 1;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_reqitem, row);
    w.i32(tag);
    w.i32(value);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_REQITEM(const uint8_t* msg) {
    if (Net_IsJoiner()) return;  // the host's decision
    HandleUse(msg, Z4sys_reqitemack, UseKind::kPickUp);
}

void ProcMsg_REQITEMACK(const uint8_t* msg) { HandleUseAck(msg, 8, true, "ProcMsg_REQITEMACK"); }

// --- Fountains ------------------------------------------------------------------------------

void NetMsg_FOUNTAIN(int row, int32_t tag) {
    if (row < 0 || row >= kPartySize) return;
    gPCUsedObject[row] = 1;
    SendUse(Z4sys_fountain, row, tag);
}

void ProcMsg_FOUNTAIN(const uint8_t* msg) {
    if (Net_IsJoiner()) return;  // the host's decision
    ByteReader r(msg + 4, kMsgFountainSize - 4);
    const int32_t row = r.i32(), object = r.i32();
    if (row < 0 || row >= kPartySize || !Monster[row].inUse) {
        NetMsg_Refuse("ProcMsg_FOUNTAIN: row %d refused", row);
        return;
    }
    if (!NetMsg_CheckSenderOwnsRow(row, "ProcMsg_FOUNTAIN")) return;
    // The host marks its own copy of the row as well, since the sender's mark was made on the
    // sender's machine.
    gPCUsedObject[row] = 1;
    Fountain_Use(row, object);
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_fountainack, row);
    WriteActionState(w, Monster[row]);
    NetMsg_ToOwner(gPCData[row].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_FOUNTAINACK(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgFountainAckSize - 4);
    const int32_t row = r.i32();
    if (row < 0 || row >= kPartySize) {
        NetMsg_Refuse("ProcMsg_FOUNTAINACK: row %d refused", row);
        return;
    }
    // This answer has no timers and no trap result, so only the four state words change and the
    // hand mode stays.
    ReadActionState(r, Monster[row]);
    gPCBusy[row] = 0;
    gPCUsedObject[row] = 1;
}
