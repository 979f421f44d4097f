// The creature-state message and the removal of a world object, sent by the event code and
// the creature and object code alike.
#include "net/script_messages.h"

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "net/creature_state.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_owner_check.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/script_object_services.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/status_message.h"

void NetMsg_DELTERRO(int index) {
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_delterro, index);
    NetMsg_LocalThenBroadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_DELTERRO(const uint8_t* msg) {
    // The sender's own half runs wherever it is sent from (spoke entry included).
    if (ProcMsg_IsReceived() && !Net_LocalInWorld()) return;
    ByteReader r(msg + 4, 4);
    const int32_t index = r.i32();
    if (index < 0 || index >= MAX_WORLDOBJECTS) {
        NetMsg_Refuse("ProcMsg_DELTERRO: object %d refused", index);
        return;
    }
    DestroyTerrObject(index);
}

void NetMsg_PMAN(int row) {
    if (!Monster_RowInTable(row)) return;
    if (!Monster[row].inUse) {
        ShowStatusMessage("ZORN4: ERROR - NetMsg_PMAN Monster==NULL", 0);  // shown, not waited on: the world runs
        return;
    }
    if (!gNetState.running || !Net_HasPeers()) return;
    // The world's creatures change on the host alone; a joiner speaks for its heroes only.
    if (row >= kPartySize && Net_IsJoiner()) return;
    CreatureStateRecord rec;
    NetMsg_PackCreatureState(&rec, row);
    DebugLog("NetMsg_PMAN: row %d hp %d", row, Monster[row].hitPoints);
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_pman, row);
    w.bytes(rec.bytes, sizeof rec.bytes);
    NetMsg_Broadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_PMAN(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_PMAN";
    ByteReader r(msg + 4, kMsgPManSize - 4);
    const int32_t row = r.i32();
    if (!NetMsg_CheckRowInUse(row, kWhat)) return;
    // A hero's state is taken only from its owner or the host, a creature's from the host.
    if (!NetMsg_CheckSenderSpeaksForCreature(row, kWhat)) return;
    CreatureStateRecord rec;
    r.bytes(rec.bytes, sizeof rec.bytes);
    if (!NetMsg_UnpackCreatureState(row, rec)) {
        NetMsg_Refuse("%s: state of row %d refused", kWhat, row);
        return;
    }
    DebugLog("ProcMsg_PMAN: row %d hp %d", row, Monster[row].hitPoints);
}
