#include "net/msg_dispatch.h"

#include "net/msg_types.h"
#include "net/net_state.h"

namespace {

ProcMsgHandler sHandlers[kNetMsgTypeCount] = {};
int32_t sSender = 0;
bool sDispatching = false;

}  // namespace

void ProcMsg_Dispatch(int32_t sender, int32_t type, const uint8_t* msg) {
    gNetState.hostSilence = 0;
    if (type < 1 || type >= kNetMsgTypeCount) return;
    ProcMsgHandler fn = sHandlers[type];
    if (!fn) return;
    const int32_t prevSender = sSender;
    const bool prevDispatching = sDispatching;
    sSender = sender;
    sDispatching = true;
    fn(msg);
    sSender = prevSender;
    sDispatching = prevDispatching;
}

bool ProcMsg_HasHandler(int32_t type) {
    return type >= 0 && type < kNetMsgTypeCount && sHandlers[type] != nullptr;
}

ProcMsgHandler ProcMsg_SetHandlerForTest(int32_t type, ProcMsgHandler fn) {
    if (type < 0 || type >= kNetMsgTypeCount) return nullptr;
    ProcMsgHandler prev = sHandlers[type];
    sHandlers[type] = fn;
    return prev;
}

int32_t ProcMsg_Sender() { return sDispatching ? sSender : gNetState.localPlayerId; }
