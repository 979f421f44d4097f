// The receive gate: every game message a peer sends passes one check before any handler sees
// it. A row per message type says how big the message must be, which machines may send it to
// which, and whether its parameter word is the sender's own id; a message that breaks its row
// is dropped and logged once per peer and type, so a peer cannot crash or steer a handler
// through a malformed message. The handlers still check every index they use.
#pragma once

#include <cstdint>

// Largest game message the transport carries (header included).
constexpr int32_t kNetGateMaxMessage = 65536;

// How the size of a message of one type is decided.
enum class NetGateSize : uint8_t {
    None,      // never a valid message (type 0, unhandled types, animation record tags)
    Fixed,     // exactly `size` bytes
    TypeWord,  // exactly 4 bytes: the type word alone, no parameter
    FlagPick,  // an int32 0/1 flag at `field`: `size` when 0, `size2` when 1
    PcRecord,  // the party-record message: a length word at `field` (22,206 or 47,806) picks
               // `size` or `size2`, and the full flag after it agrees (0 or 1)
    MountRow,  // an int16 mount row at `field`: `size` when -1 (not riding), else `size2`
    Counted,   // `size` header bytes, then `count` records of `record` bytes, count <= `cap`
    Walked,    // `size` header bytes, then records walked to the end (see NetGateWalk)
    Text,      // a NUL-terminated text at `field`, its first NUL the last byte, at most `cap`
               // characters; the message is at least `size` bytes
};

// Where a counted message keeps its record count.
enum class NetGateCount : uint8_t {
    Param,      // the parameter word
    Body,       // an int32 at `field`
    ParamHigh,  // the upper int16 of the parameter word (offset 6)
};

// The record kinds of walked messages.
enum class NetGateWalk : uint8_t {
    None,
    Objects,     // {int32 index, int32 n, int32 tag index, n bytes}; count in the parameter
    Creatures,   // {int32 row, int32 n, int32 active index, n bytes}; count in the parameter
    Animations,  // tagged records (tags 177..181, 10 to 16 bytes); count in the parameter
};

// Which machines send a type to which.
enum class NetGateFrom : uint8_t {
    Nobody,                 // no machine sends it; refused on every side
    HostToJoiners,          // accepted only on a joiner, only from the host
    JoinersToHost,          // accepted only on the host, only from a joiner
    Any,                    // any machine to any other
    AnyToHostHostToJoiner,  // joiners send it to the host, the host to joiners
};

// A fixed-width text field inside a body: `count` fields of `width` bytes from `offset`,
// each holding its terminating NUL.
struct NetGateTextField {
    uint16_t offset;
    uint16_t width;
    uint8_t count;
};

struct NetGateRule {
    bool handled = false;  // the type has a handler in the game
    NetGateSize sizeKind = NetGateSize::None;
    NetGateFrom from = NetGateFrom::Nobody;
    bool paramIsSender = false;  // the parameter word must be the transport's sender id
    int32_t size = 0;            // see NetGateSize
    int32_t size2 = 0;
    int32_t field = 0;   // offset of the deciding field (flag, length, row, count, text)
    int32_t record = 0;  // Counted: bytes per record
    int32_t cap = 0;     // Counted: most records; Walked: most bytes; Text: most chars
    NetGateCount countAt = NetGateCount::Param;
    NetGateWalk walk = NetGateWalk::None;
    int32_t lengthWord = -1;  // Fixed: offset of a length word that must equal `lengthValue`
    int32_t lengthValue = 0;
    NetGateTextField texts[2] = {};
};

// The row of `type` (net/msg_gate_rules.cpp holds the 245 rows, one per type 0..244); types
// outside 0..244 get an empty row, never valid.
const NetGateRule& NetMsg_GateRule(int32_t type);

enum class NetGateResult : uint8_t {
    Pass,
    BadType,         // outside 1..244
    NoHandler,       // no handler takes the type
    TypeMismatch,    // the message's first word is not the transport's type
    BadSize,         // the size, a count, a record walk or a text breaks the type's rule
    UnknownSender,   // the sender is not a player of the session
    WrongSide,       // the type's sender class forbids it from this sender on this machine
    ParamNotSender,  // the parameter names another player than the sender
};

// Short text of a result for log lines.
const char* NetMsg_GateResultName(NetGateResult result);

// Checks one received message against its type's row and the session's player table.
// `transportSender` is the id the transport stamped; `transportType` the type it carried.
// Reads at most `size` bytes of `msg`; never calls a handler. Cost: a table look-up, plus one
// pass over the records or text of the variable-size types.
NetGateResult NetMsg_GateCheck(int32_t transportSender, int32_t transportType, const uint8_t* msg, int32_t size);

// The session pump's entry for every received game message: clears host silence when the host
// sent it (refused or not: it proves the host alive; another joiner's message proves nothing
// about the host), runs the gate, and hands a passing message to ProcMsg_Dispatch.
// A refused message is logged once per peer and type and goes nowhere else.
void NetMsg_Receive(int32_t transportSender, int32_t transportType, const uint8_t* msg, int32_t size);

// True when `transportSender` is the session's host (on a joiner, the id its transport learnt
// on joining, else slot 0 of the table; on the host, its own id).
bool NetMsg_IsHostSender(int32_t transportSender);

// Forgets which refusals were logged (a new session logs afresh).
void NetMsg_GateResetLog();
