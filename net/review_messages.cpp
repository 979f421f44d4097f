/*
 * Carries a party row's screen mode between machines: NetMsg_REVIEW stores the mode locally and
 * sends the request, and ProcMsg_REVIEW applies a received one. Entering and leaving are answered
 * to the row's owner with REVIEW_ENTERED and REVIEW_PLAY. Those two answers trigger no reply,
 * which ends the exchange.
 */
#include "net/review_messages.h"

#include "characters/pc_record.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "screens/modal_run.h"
#include "shell/byte_io.h"

void NetMsg_REVIEW(int32_t dest, int row, int32_t request) {
    if (row < 0 || row >= kPartySize) return;
    gPCScreenMode[row] = static_cast<uint8_t>(request & 0xFF);
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_review, row);
    w.i32(request);
    NetMsg_ToOwner(dest, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_REVIEW(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgReviewSize - 4);
    const int row = NetMsg_PartyRow(r.i32(), "ProcMsg_REVIEW");
    // Both tests come before any write, so a refused message leaves gPCScreenMode unchanged.
    if (row < 0 || !NetMsg_CheckSenderSpeaksForRow(row, "ProcMsg_REVIEW")) return;
    switch (r.i32()) {
        case REVIEW_PLAY:
            gPCScreenMode[row] = kScreenModeGame;
            break;
        case REVIEW_ENTER:
            gPCScreenMode[row] = kScreenModeModal;
            NetMsg_REVIEW(gPCData[row].owner, row, REVIEW_ENTERED);
            break;
        case REVIEW_ENTERED:
            gPCScreenMode[row] = kScreenModeModal;
            break;
        case REVIEW_LEAVE:
            gPCScreenMode[row] = kScreenModeGame;
            NetMsg_REVIEW(gPCData[row].owner, row, REVIEW_PLAY);
            break;
        default:
            break;
    }
}
