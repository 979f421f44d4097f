// The mount, camp and hand-mode requests: handlers, the mount answer and the camp lock.
#include "net/hero_action_messages.h"

#include "characters/pc_record.h"
#include "characters/spoke_character_services.h"
#include "creatures/creature_actions.h"
#include "creatures/monster_data.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "net/net_state.h"
#include "script/party_teleport.h"
#include "shell/byte_io.h"
#include "shell/level_services.h"

namespace {

bool HostOnly(const char* what) {
    if (Net_HasWorldAuthority()) return true;
    NetMsg_Refuse("%s: only the host handles it", what);
    return false;
}

}  // namespace

void ProcMsg_MOUNT(const uint8_t* msg) {
    if (!HostOnly("ProcMsg_MOUNT")) return;
    ByteReader r(msg + 4, kMsgMountSize - 4);
    const int row = NetMsg_OwnedPartyRow(r.i32(), "ProcMsg_MOUNT");
    const int32_t mount = r.i32();
    if (row < 0) return;
    gPCUsedObject[row] = 1;
    ToggleMount(row, mount);  // checks the mount row itself
    // The answer goes out whatever ToggleMount did with the mount row, because its arrival is what
    // clears gPCBusy for the hero in ProcMsg_MOUNTACK.
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_mountack, row);
    NetMsg_ToOwner(gPCData[row].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_MOUNTACK(const uint8_t* msg) {
    const int row = NetMsg_PartyRow(ByteReader(msg + 4, 4).i32(), "ProcMsg_MOUNTACK");
    if (row < 0) return;
    gPCBusy[row] = 0;
    gPCUsedObject[row] = 1;
}

void ProcMsg_CAMP(const uint8_t* msg) {
    if (!HostOnly("ProcMsg_CAMP")) return;
    ByteReader r(msg + 4, kMsgCampSize - 4);
    const int row = NetMsg_OwnedPartyRow(r.i32(), "ProcMsg_CAMP");
    const int32_t object = r.i32();
    if (row < 0 || !UsedObject_CanUse(object)) return;
    // The host sets its own request here because NetMsg_CAMPLOCK only sends; the other machines
    // reach the same two values through ProcMsg_CAMPLOCK.
    gCampRequest = kCampGranted;
    gCampRow = row;
    UsedObject_Add(object);
    NetMsg_CAMPLOCK(row, 1);
}

void NetMsg_CAMPLOCK(int row, int32_t lock) {
    if (!Net_HasPeers() || row < 0 || row >= kPartySize) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_camplock, row);
    w.i32(lock);
    NetMsg_SendGuaranteed(0, Z4sys_camplock, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_CAMPLOCK(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgCampLockSize - 4);
    constexpr const char* kWhat = "ProcMsg_CAMPLOCK";
    const int row = NetMsg_PartyRow(r.i32(), kWhat);
    const int32_t lock = r.i32();
    // Set or cleared by the row's owner or the host; an owner clears only its own row's camp.
    if (row < 0 || !NetMsg_CheckSenderSpeaksForRow(row, kWhat)) return;
    // With the camp held by row 2, the owner of row 1 cannot end it by sending a clear for row 1,
    // while the host can. A clear when no camp is set passes and leaves both values 0.
    if (!lock && gCampRequest && gCampRow != row && !NetMsg_SenderIsHost()) {
        NetMsg_Refuse("%s: the camp of party row %d is not the sender's", kWhat, gCampRow);
        return;
    }
    // Any nonzero lock counts as set. Row 0 is also a real party row, so gCampRow has a meaning
    // only while gCampRequest is nonzero.
    gCampRequest = lock ? kCampGranted : 0;
    gCampRow = lock ? row : 0;
}

void ProcMsg_SETPCMODE(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgSetPCModeSize - 4);
    const int row = NetMsg_OwnedPartyRow(r.i32(), "ProcMsg_SETPCMODE");
    // Declarators are evaluated left to right, so the words are read in message order. The same
    // reads written as arguments of one call would have no fixed order.
    const int32_t mode = r.i32(), slot = r.i32(), value = r.i32();
    if (row < 0) return;
    PC_SetHandMode(row, mode, slot, value);
}
