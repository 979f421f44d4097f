#include "net/msg_gate.h"

#include <cstring>

#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "net/net_stats.h"
#include "net/qo_peer.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"

namespace {

// The host's player id as this machine knows it: its own id on the host; on a joiner the id the
// transport learnt when it joined, or the host's entry of the player table without a transport.
int32_t GateHostId() {
    if (gNetState.isHost) return gNetState.localPlayerId;
    const int32_t transportHost = static_cast<int32_t>(qoPeer_GetHostPlayerId());
    return transportHost != 0 ? transportHost : gNetPlayerTable.playerId[0];
}

int32_t ReadI32(const uint8_t* msg, int32_t size, int32_t offset) {
    ByteReader r(msg, static_cast<size_t>(size));
    r.seek(static_cast<size_t>(offset));
    return r.i32();
}

int16_t ReadI16(const uint8_t* msg, int32_t size, int32_t offset) {
    ByteReader r(msg, static_cast<size_t>(size));
    r.seek(static_cast<size_t>(offset));
    return r.i16();
}

// Bytes of an animation record with `tag`, or 0 for a tag that is no animation record.
int32_t AnimationRecordSize(int32_t tag) {
    switch (tag) {
        case Z4sys_endpartanim:
        case Z4sys_endpartloopan:
            return 10;
        case Z4sys_actionanim:
            return 16;
        case Z4sys_baseanim:
        case Z4sys_propanim:
            return 12;
        default:
            return 0;
    }
}

// Walks the records after the header to the last byte; they must end exactly there and number
// as many as the parameter word says.
bool WalkRecords(const NetGateRule& rule, const uint8_t* msg, int32_t size) {
    if (size < rule.size || size - rule.size > rule.cap) return false;
    int32_t pos = rule.size;
    int32_t records = 0;
    while (pos < size) {
        const int32_t left = size - pos;
        if (rule.walk == NetGateWalk::Animations) {
            const int32_t bytes = left >= 4 ? AnimationRecordSize(ReadI32(msg, size, pos)) : 0;
            if (bytes == 0 || bytes > left) return false;
            pos += bytes;
        } else {
            if (left < 12) return false;
            const int32_t data = ReadI32(msg, size, pos + 4);
            if (data < 0 || data > left - 12) return false;
            pos += 12 + data;
        }
        ++records;
    }
    return records == ReadI32(msg, size, 4);
}

bool CountedFits(const NetGateRule& rule, const uint8_t* msg, int32_t size) {
    if (size < rule.size) return false;
    int32_t count = 0;
    switch (rule.countAt) {
        case NetGateCount::Param:
            count = ReadI32(msg, size, 4);
            break;
        case NetGateCount::ParamHigh:
            count = ReadI16(msg, size, 6);
            break;
        case NetGateCount::Body:
            if (size < rule.field + 4) return false;
            count = ReadI32(msg, size, rule.field);
            break;
    }
    if (count < 0 || count > rule.cap) return false;
    return static_cast<int64_t>(size) == rule.size + static_cast<int64_t>(count) * rule.record;
}

// A text from `field` to the end: its first NUL is the last byte and it holds at most `cap`
// characters. An empty text may be padded with zeros to the type's least size.
bool TextFits(const NetGateRule& rule, const uint8_t* msg, int32_t size) {
    if (size < rule.size || size - rule.field - 1 > rule.cap) return false;
    const void* nul = std::memchr(msg + rule.field, 0, static_cast<size_t>(size - rule.field));
    if (nul == msg + size - 1) return true;
    if (nul != msg + rule.field || size != rule.size) return false;
    for (int32_t i = rule.field; i < size; ++i)
        if (msg[i] != 0) return false;
    return true;
}

bool TextFieldsEnd(const NetGateRule& rule, const uint8_t* msg) {
    for (const NetGateTextField& f : rule.texts)
        for (int32_t i = 0; i < f.count; ++i)
            if (!std::memchr(msg + f.offset + i * f.width, 0, f.width)) return false;
    return true;
}

bool SizeFits(const NetGateRule& rule, const uint8_t* msg, int32_t size) {
    switch (rule.sizeKind) {
        case NetGateSize::None:
            return false;
        case NetGateSize::TypeWord:
            return size == 4;
        case NetGateSize::Fixed:
            if (size != rule.size) return false;
            return rule.lengthWord < 0 || ReadI32(msg, size, rule.lengthWord) == rule.lengthValue;
        case NetGateSize::FlagPick: {
            if (size < rule.field + 4) return false;
            const int32_t flag = ReadI32(msg, size, rule.field);
            return (flag == 0 && size == rule.size) || (flag == 1 && size == rule.size2);
        }
        case NetGateSize::PcRecord: {
            // Length word, full flag, owner id, then the record's first `length` bytes.
            const int32_t recordAt = rule.field + 12;
            if (size < recordAt) return false;
            const int32_t length = ReadI32(msg, size, rule.field);
            const int32_t full = ReadI32(msg, size, rule.field + 4);
            if (full == 0) return size == rule.size && length == rule.size - recordAt;
            return full == 1 && size == rule.size2 && length == rule.size2 - recordAt;
        }
        case NetGateSize::MountRow: {
            if (size < rule.field + 2) return false;
            return size == (ReadI16(msg, size, rule.field) == -1 ? rule.size : rule.size2);
        }
        case NetGateSize::Counted:
            return CountedFits(rule, msg, size);
        case NetGateSize::Walked:
            return WalkRecords(rule, msg, size);
        case NetGateSize::Text:
            return TextFits(rule, msg, size);
    }
    return false;
}

// Whether `sender` may send a message of class `from` to this machine.
bool SideAllows(NetGateFrom from, bool host, bool fromHost) {
    switch (from) {
        case NetGateFrom::Nobody:
            return false;
        case NetGateFrom::HostToJoiners:
            return !host && fromHost;
        case NetGateFrom::JoinersToHost:
            return host && !fromHost;
        case NetGateFrom::Any:
            return true;
        case NetGateFrom::AnyToHostHostToJoiner:
            return host ? !fromHost : fromHost;
    }
    return false;
}

// Which refusals were logged: a bit per type (and one for every type outside the table) for
// each of a few peers; once the peers are used up, further peers share the last entry.
constexpr int kLoggedPeers = 16;
constexpr int kLoggedTypes = kNetMsgTypeCount + 1;
struct RefusalsLogged {
    int32_t peer;
    bool used;
    uint64_t types[(kLoggedTypes + 63) / 64];
};
RefusalsLogged sLogged[kLoggedPeers];

// True the first time a refusal of `type` from `peer` is seen.
bool FirstRefusal(int32_t peer, int32_t type) {
    RefusalsLogged* entry = &sLogged[kLoggedPeers - 1];
    for (RefusalsLogged& e : sLogged) {
        if (e.used && e.peer == peer) {
            entry = &e;
            break;
        }
        if (!e.used) {
            e = RefusalsLogged{peer, true, {}};
            entry = &e;
            break;
        }
    }
    const int bit = type >= 0 && type < kNetMsgTypeCount ? type : kNetMsgTypeCount;
    uint64_t& word = entry->types[bit / 64];
    const uint64_t mask = uint64_t{1} << (bit % 64);
    if (word & mask) return false;
    word |= mask;
    return true;
}

}  // namespace

const char* NetMsg_GateResultName(NetGateResult result) {
    switch (result) {
        case NetGateResult::Pass:
            return "pass";
        case NetGateResult::BadType:
            return "type out of range";
        case NetGateResult::NoHandler:
            return "no handler";
        case NetGateResult::TypeMismatch:
            return "type word differs from the transport's";
        case NetGateResult::BadSize:
            return "size breaks the type's layout";
        case NetGateResult::UnknownSender:
            return "sender not in the player table";
        case NetGateResult::WrongSide:
            return "not accepted from this sender on this machine";
        case NetGateResult::ParamNotSender:
            return "parameter names another player";
    }
    return "?";
}

NetGateResult NetMsg_GateCheck(int32_t transportSender, int32_t transportType, const uint8_t* msg, int32_t size) {
    if (transportType < 1 || transportType >= kNetMsgTypeCount) return NetGateResult::BadType;
    const NetGateRule& rule = NetMsg_GateRule(transportType);
    if (!rule.handled || !ProcMsg_HasHandler(transportType)) return NetGateResult::NoHandler;
    if (!msg || size < 4 || size > kNetGateMaxMessage) return NetGateResult::BadSize;
    if (ReadI32(msg, size, 0) != transportType) return NetGateResult::TypeMismatch;
    if (!SizeFits(rule, msg, size) || !TextFieldsEnd(rule, msg)) return NetGateResult::BadSize;

    const bool host = gNetState.isHost != 0;
    const int32_t hostId = GateHostId();
    const bool fromHost = transportSender != 0 && transportSender == hostId;
    const bool known = transportSender != 0 && (Multi_GetPlayerIndex(transportSender) >= 0 || (!host && fromHost));
    if (!known) return NetGateResult::UnknownSender;
    if (!SideAllows(rule.from, host, fromHost)) return NetGateResult::WrongSide;
    if (rule.paramIsSender && ReadI32(msg, size, 4) != transportSender) return NetGateResult::ParamNotSender;
    return NetGateResult::Pass;
}

bool NetMsg_IsHostSender(int32_t transportSender) { return transportSender != 0 && transportSender == GateHostId(); }

void NetMsg_Receive(int32_t transportSender, int32_t transportType, const uint8_t* msg, int32_t size) {
    if (NetMsg_IsHostSender(transportSender)) gNetState.hostSilence = 0;
    const NetGateResult result = NetMsg_GateCheck(transportSender, transportType, msg, size);
    NetStats_Received(transportSender, result != NetGateResult::Pass);
    if (result != NetGateResult::Pass) {
        if (FirstRefusal(transportSender, transportType))
            DebugLog("NET: dropped message type %d (%d bytes) from player 0x%x: %s", transportType, size,
                     static_cast<unsigned>(transportSender), NetMsg_GateResultName(result));
        return;
    }
    ProcMsg_Dispatch(transportSender, transportType, msg);
}

void NetMsg_GateResetLog() {
    for (RefusalsLogged& e : sLogged) e = RefusalsLogged{};
}
