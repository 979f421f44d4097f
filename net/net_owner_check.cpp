// The sender checks the handlers of hero messages share.
#include "net/net_owner_check.h"

#include "characters/pc_record.h"
#include "net/msg_dispatch.h"
#include "net/net_message.h"

namespace {

bool CheckSender(int row, const char* what, bool hostMay) {
    // The range test comes before the local-message pass, so true always means the row is within
    // 0..kPartySize-1, and gPCData is never indexed outside it.
    if (row < 0 || row >= kPartySize) {
        NetMsg_Refuse("%s: party row %d refused", what, row);
        return false;
    }
    if (!ProcMsg_IsReceived()) return true;
    const int32_t sender = ProcMsg_Sender();
    // Without the nonzero test, a sender id of 0 would match a row whose owner is 0.
    if (sender != 0 && sender == gPCData[row].owner) return true;
    if (hostMay && NetMsg_SenderIsHost()) return true;
    NetMsg_Refuse("%s: party row %d is not the sender's", what, row);
    return false;
}

}  // namespace

bool NetMsg_CheckSenderOwnsRow(int row, const char* what) { return CheckSender(row, what, false); }

bool NetMsg_CheckSenderSpeaksForRow(int row, const char* what) { return CheckSender(row, what, true); }

bool NetMsg_SenderIsHost() {
    // A message handled locally counts as the host's, on a joiner too.
    if (!ProcMsg_IsReceived()) return true;
    const int32_t sender = ProcMsg_Sender();
    return sender != 0 && sender == NetMsg_HostPlayerId();
}

// Outside the party rows only the sender is checked: row -1 from the host returns true, so the
// result does not bound the row.
bool NetMsg_CheckSenderSpeaksForCreature(int row, const char* what) {
    if (row >= 0 && row < kPartySize) return NetMsg_CheckSenderSpeaksForRow(row, what);
    if (NetMsg_SenderIsHost()) return true;
    NetMsg_Refuse("%s: creature row %d is the host's", what, row);
    return false;
}

int NetMsg_OwnedPartyRow(int32_t row, const char* what) {
    const int checked = NetMsg_PartyRow(row, what);
    if (checked < 0 || !NetMsg_CheckSenderOwnsRow(checked, what)) return -1;
    return checked;
}
