/*
 * Copies four torch-light words from a message into the global table for one party row, once the
 * row and its sender have been checked.
 */
#include "net/torch_light_messages.h"

#include "characters/pc_record.h"
#include "net/msg_dispatch.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "shell/byte_io.h"

static_assert(kPartySize == 8, "a torch-light row per party row");

int32_t gPCTorchLight[8][kTorchLightWords] = {};

void ProcMsg_TORCHLIGHT(const uint8_t* msg) {
    constexpr const char* kWhat = "ProcMsg_TORCHLIGHT";
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg + 4, kMsgTorchLightSize - 4);
    const int row = NetMsg_PartyRow(r.i32(), kWhat);
    if (row < 0 || !NetMsg_CheckSenderSpeaksForRow(row, kWhat)) return;
    // Nothing is written before both checks pass.
    for (int32_t& word : gPCTorchLight[row]) word = r.i32();
}
