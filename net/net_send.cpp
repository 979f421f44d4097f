// The two send operations over the peer API, the capture seam, and the sender patterns.
#include <cstdio>
#include <cstring>

#include "net/msg_dispatch.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/net_stats.h"
#include "net/qo_peer.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/frame_clock.h"
#include "shell/status_message.h"

// Builds outgoing messages in one shared buffer and hands them to the peer layer. A sender calls
// NetMsg_Begin, writes its fields and calls NetMsg_Finish, which fills gNetMsgBuffer and returns
// the size for one of the sender patterns. The patterns choose between running the message's
// handler here and sending it; what is sent ends in Multi_SendGuaranteed or
// Multi_SendNonGuaranteed. While capture is on, those two store messages in a list instead of
// passing them to the peer. The next NetMsg_Finish overwrites the buffer.
uint8_t gNetMsgBuffer[NETMSG_SEND_BUFFERSIZE];

namespace {

constexpr int32_t kGameMessagePriority = 1;

bool sCapturing = false;
std::vector<NetSentMessage> sCaptured;

// Copies the bytes, since the caller's buffer is reused for later messages, and returns 0 in place
// of the peer's result.
int32_t Capture(int32_t dest, int32_t type, const void* data, int32_t size, bool guaranteed) {
    NetSentMessage m{dest, type, guaranteed, {}};
    if (data && size > 0) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        m.bytes.assign(p, p + size);
    }
    sCaptured.push_back(std::move(m));
    return 0;
}

// Only warns; the callers send anyway. A message that exactly fills the buffer passes
// NetMsg_Finish and still warns here.
void WarnIfTooLong(int32_t size) {
    if (size < NETMSG_SEND_BUFFERSIZE) return;
    char text[64];
    std::snprintf(text, sizeof text, "SEND: MESSAGE TOO LONG (%d bytes)", size);
    ShowStatusMessage(text);
}

// The type is the first word NetMsg_Begin wrote; memcpy reads it at any alignment.
int32_t TypeOf(const void* msg) {
    int32_t type;
    std::memcpy(&type, msg, sizeof type);
    return type;
}

}  // namespace

void NetSend_StartCapture() {
    sCapturing = true;
    sCaptured.clear();
}
// The captured list stays readable until it is cleared or a new capture starts.
void NetSend_StopCapture() { sCapturing = false; }
const std::vector<NetSentMessage>& NetSend_Captured() { return sCaptured; }
void NetSend_ClearCaptured() { sCaptured.clear(); }

int32_t Multi_SendGuaranteed(int32_t dest, int32_t type, const void* data, int32_t size, int32_t priority,
                             bool synchronous) {
    // Counted before the capture test, so captured messages enter the statistics too.
    NetStats_Sent(dest);
    if (sCapturing) return Capture(dest, type, data, size, true);
    return qoPeer_SendGuaranteed(static_cast<uint32_t>(dest), type, data, static_cast<uint32_t>(size), priority,
                                 synchronous, 0);
}

int32_t Multi_SendNonGuaranteed(int32_t dest, int32_t type, const void* data, int32_t size, int32_t priority,
                                bool synchronous) {
    NetStats_Sent(dest);
    if (sCapturing) return Capture(dest, type, data, size, false);
    // Twice the frame time: 33 gives 66. A frame time of 0 or less gives 0, so no negative value
    // turns into a huge unsigned one.
    const uint32_t timeout = gFrameMs > 0 ? static_cast<uint32_t>(gFrameMs) * 2 : 0;
    return qoPeer_SendNonGuaranteed(static_cast<uint32_t>(dest), type, data, static_cast<uint32_t>(size), priority,
                                    synchronous, timeout);
}

int32_t NetMsg_SendGuaranteed(int32_t dest, int32_t type, const void* msg, int32_t size) {
    if (size <= 0) return -1;  // nothing built (a message too long for the buffer)
    WarnIfTooLong(size);
    return Multi_SendGuaranteed(dest, type, msg, size, kGameMessagePriority, false);
}

int32_t NetMsg_SendNonGuaranteed(int32_t dest, int32_t type, const void* msg, int32_t size) {
    if (size <= 0) return -1;
    WarnIfTooLong(size);
    return Multi_SendNonGuaranteed(dest, type, msg, size, kGameMessagePriority, false);
}

bool NetMsg_HostBroadcasts() { return Net_IsNetworkHost() && Net_HasPeers(); }

void NetMsg_Broadcast(const void* msg, int32_t size) { NetMsg_SendGuaranteed(0, TypeOf(msg), msg, size); }

// `size` matters only on a joiner; elsewhere the local handler gets just the type and the bytes.
void NetMsg_Request(const void* msg, int32_t size) {
    if (Net_IsJoiner()) {
        NetMsg_SendGuaranteed(NetMsg_HostPlayerId(), TypeOf(msg), msg, size);
        return;
    }
    ProcMsg_RunLocal(TypeOf(msg), static_cast<const uint8_t*>(msg));
}

void NetMsg_LocalThenBroadcast(const void* msg, int32_t size, int32_t dest) {
    // The handler runs here first, and also when there are no peers to send to.
    ProcMsg_RunLocal(TypeOf(msg), static_cast<const uint8_t*>(msg));
    if (Net_HasPeers()) NetMsg_SendGuaranteed(dest, TypeOf(msg), msg, size);
}

void NetMsg_ToOwner(int32_t owner, const void* msg, int32_t size) {
    // With no network game running, the message is handled here whatever `owner` says.
    if (!gNetState.running || owner == gNetState.localPlayerId) {
        ProcMsg_RunLocal(TypeOf(msg), static_cast<const uint8_t*>(msg));
        return;
    }
    NetMsg_SendGuaranteed(owner, TypeOf(msg), msg, size);
}

// These two words are the 8-byte header; handlers that need `param` read it at offset 4.
void NetMsg_Begin(ByteWriter& w, int32_t type, int32_t param) {
    w.i32(type);
    w.i32(param);
}

int32_t NetMsg_Finish(const ByteWriter& w) {
    if (w.size() > sizeof gNetMsgBuffer) {
        // A cut message would carry a count its records do not fill: none is sent, and the
        // buffer holds no type a local handler would run.
        int32_t type = 0;
        if (w.size() >= sizeof type) std::memcpy(&type, w.data().data(), sizeof type);
        DebugLog("SEND: MESSAGE TYPE %d TOO LONG FOR THE SEND BUFFER (%zu bytes): NOT SENT", type, w.size());
        // Clearing the header makes TypeOf give 0, which matters to patterns that run the buffer
        // locally without looking at the size.
        std::memset(gNetMsgBuffer, 0, kNetMsgHeaderSize);
        return 0;
    }
    std::memcpy(gNetMsgBuffer, w.data().data(), w.size());
    return static_cast<int32_t>(w.size());
}
