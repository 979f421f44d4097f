// The sender patterns in the three roles, through the send capture and handler probes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <span>
#include <string>

#include "creatures/monster_data.h"
#include "net/creature_messages.h"
#include "net/effect_messages.h"
#include "net/msg_dispatch.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/player_table_messages.h"
#include "net/qo_peer.h"
#include "net_roles.h"
#include "tests/net/net_msg_build.h"
#include "objects/gobj.h"
#include "shell/byte_io.h"
#include "tests/support/msg_probe.h"
#include "tests/support/test_ports.h"
#include "tests/support/wait_until.h"

namespace {

using namespace nettest;

constexpr int kRow = 9;
// This index also feeds the tag set in MakeWorld. The RIDEOBJ case names its object by tag and not
// by index, so both must stay derived from this one constant.
constexpr int kObject = 5;

// Gives the senders the monster row and the object their arguments point at. Tests that use it
// call it after choosing the role, and again after each change of role, so it has to be
// repeatable: the object is made only when its slot is empty, while the in-use flag and the tag
// are simply set again.
void MakeWorld() {
    Monster[kRow].inUse = 1;
    if (!gTerrObj[kObject]) gTerrObj[kObject] = GOBJ_New();  // one object, kept for the process
    gTerrObj[kObject]->tag = OBJTAG_PROP + kObject;
}

// One table row: a sender call with fixed arguments and what it should produce. The call is a
// plain function pointer, so the lambdas in the tables cannot capture; that is why their arguments
// are namespace-scope constants or globals read when the call runs.
struct SenderCase {
    const char* name;
    int32_t type;
    // Length of the whole message, header included, since it is compared with the full captured
    // byte count. Senders with a variable part carry the length for their particular arguments:
    // MOVENT passes no trailing data and so expects the bare header size, and NETCHAT expects 12
    // for the text "abc".
    int32_t size;
    void (*send)();
};

const float kPoint[3] = {100, 200, 300};
const int32_t kWords[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};

// Senders that only a host with someone to tell sends anything from.
const SenderCase kHostBroadcasts[] = {
    {"NEWMONS", Z4sys_newmons, kMsgNewMonsSize, [] { NetMsg_NEWMONS(kRow); }},
    {"MONREMAKE", Z4sys_monremake, kMsgMonRemakeSize, [] { NetMsg_MONREMAKE(kRow); }},
    {"MONEQUIP", Z4sys_monequip, kMsgMonEquipSize, [] { NetMsg_MONEQUIP(kRow, 5, 1); }},
    {"MONGOBJFLAGS", Z4sys_mongobjflags, kMsgMonGobjFlagsSize, [] { NetMsg_MONGOBJFLAGS(kRow, 0, 1); }},
    {"MONVANREM", Z4sys_monvanrem, kMsgMonVanRemSize, [] { NetMsg_MONVANREM(kRow); }},
    {"MONCLEAR", Z4sys_monclear, kMsgMonClearSize, [] { NetMsg_MONCLEAR(kRow); }},
    {"MONXLATE", Z4sys_monxlate, kMsgMonXlateSize, [] { NetMsg_MONXLATE(kRow); }},
    {"MONFADE", Z4sys_monfade, kMsgMonFadeSize, [] { NetMsg_MONFADE(kRow); }},
    {"MONONFIRE", Z4sys_mononfire, kMsgMonOnFireSize, [] { NetMsg_MONONFIRE(kRow); }},
    {"MONONICE", Z4sys_mononice, kMsgMonOnIceSize, [] { NetMsg_MONONICE(kRow); }},
    {"VULNERABLE", Z4sys_vulnerable, kMsgVulnerableSize, [] { NetMsg_VULNERABLE(kRow, 1); }},
    {"MOVENT", Z4sys_movent, kMsgMoventHeaderSize, [] { NetMsg_MOVENT(0, 1, 5.0f, 0, 0, nullptr); }},
    {"NEWMISSILE", Z4sys_newmissile, kMsgNewMissileSize, [] { NetMsg_NEWMISSILE(kObject, 1); }},
    {"MSLATTACH", Z4sys_mslattach, kMsgMslAttachSize, [] { NetMsg_MSLATTACH(kObject, kRow, 3); }},
    {"NEWATTACH", Z4sys_newattach, kMsgNewAttachSize, [] { NetMsg_NEWATTACH(kRow, 10, 2); }},
    {"ID", Z4sys_id, kMsgIdSize, [] { NetMsg_ID(); }},
    {"ALL_PLAYERS_R", Z4sys_all_players_r, kMsgAllPlayersReadySize, [] { NetMsg_ALL_PLAYERS_R(0); }},
    {"MULTIOPS", Z4sys_multiops, kMsgMultiOpsSize, [] { NetMsg_MULTIOPS(0, 1, -1); }},
};

// Senders that apply their change here and then tell everyone.
const SenderCase kLocalThenBroadcast[] = {
    {"SFX", Z4sys_sfx, kMsgSfxSize, [] { NetMsg_SFX(12, 1, kRow, kPoint); }},
    {"PLAYSFX2D", Z4sys_sfx, kMsgSfxSize, [] { NetMsg_PLAYSFX2D(12); }},
    {"EFX", Z4sys_efx, kMsgEfxSize, [] { NetMsg_EFX(4, kPoint, kWords, kPoint, 1, 2, 3, 4, 5); }},
    {"FIRESWORD", Z4sys_firesword, kMsgFireSwordSize, [] { NetMsg_FIRESWORD(kRow, kWords); }},
    {"SWTRAILSTART", Z4sys_swtrailstart, kMsgSwTrailStartSize, [] { NetMsg_SWTRAILSTART(kRow, 1, 2, 3); }},
    {"SWTRAILEND", Z4sys_swtrailend, kMsgSwTrailEndSize, [] { NetMsg_SWTRAILEND(kRow, 1); }},
    {"BONEEMITSTART", Z4sys_boneemitstart, kMsgBoneEmitStartSize,
     [] { NetMsg_BONEEMITSTART(kRow, 1, 2, kWords, 3, 4); }},
    {"BONEEMITEND", Z4sys_boneemitend, kMsgBoneEmitEndSize, [] { NetMsg_BONEEMITEND(kRow, -1); }},
    {"OBJTWID", Z4sys_objtwid, kMsgObjTwidSize, [] { NetMsg_OBJTWID(kObject, 2, 0, 0); }},
    {"NETCHAT", Z4sys_netchat, 12, [] { NetMsg_NETCHAT(gNetState.localPlayerId, 0, "abc"); }},
};

// Local, then broadcast, but only where the world's authority is.
const SenderCase kAuthorityLocalThenBroadcast[] = {
    {"GAMESTATUS", Z4sys_gamestatus, kMsgGameStatusSize, [] { NetMsg_GAMESTATUS(7, 1); }},
    {"RIDEOBJ", Z4sys_rideobj, kMsgRideObjSize, [] { NetMsg_RIDEOBJ(OBJTAG_PROP + kObject, kPoint); }},
};

// Runs one sender with a probe on its type: how often the type's handler ran here.
size_t HandledHere(const SenderCase& c) {
    // The probe has to exist before the send and still be alive when its count is read. It goes
    // away on return, but the captured sends stay, so callers can inspect them afterwards.
    vxtest::MsgProbe probe(c.type, 8);
    // Clearing first means that whatever the capture holds after this call came from this one
    // sender, which lets callers test for exactly zero or one message.
    NetSend_ClearCaptured();
    c.send();
    return probe.seen().size();
}

TEST(MsgPatterns, SinglePlayerAppliesLocallyAndSendsNothing) {
    SinglePlayer();
    MakeWorld();
    for (const SenderCase& c : kHostBroadcasts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HandledHere(c), 0u);
        EXPECT_TRUE(NetSend_Captured().empty());
    }
    // The two tables differ in length and therefore in type; wrapping both as spans gives the loop
    // a single element type. Without a network the authority check makes no difference, so both
    // tables share the same expectations.
    for (std::span<const SenderCase> table : {std::span<const SenderCase>(kLocalThenBroadcast),
                                              std::span<const SenderCase>(kAuthorityLocalThenBroadcast)}) {
        for (const SenderCase& c : table) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(HandledHere(c), 1u);
            EXPECT_TRUE(NetSend_Captured().empty());
        }
    }
    // The missile stream and the moon-bridge request of a single player leave no message.
    NetMsg_MISSILESTREAM(kObject);
    // The capture was last cleared by the final HandledHere call and found empty after it, so a
    // message here could only come from the missile stream call.
    EXPECT_TRUE(NetSend_Captured().empty());
}

TEST(MsgPatterns, HostBroadcastsSendOneMessageOfItsSizeToAll) {
    Host();
    MakeWorld();
    for (const SenderCase& c : kHostBroadcasts) {
        SCOPED_TRACE(c.name);
        // A host broadcast does not run its own handler on the host. One that did would show as 1
        // here.
        EXPECT_EQ(HandledHere(c), 0u);
        // Fatal on purpose: the next line indexes the first message, which must exist.
        ASSERT_EQ(NetSend_Captured().size(), 1u);
        const NetSentMessage& m = NetSend_Captured()[0];
        // Destination 0 addresses everyone; a message for one player carries that player's id
        // instead.
        EXPECT_EQ(m.dest, 0);
        EXPECT_EQ(m.type, c.type);
        EXPECT_TRUE(m.guaranteed);
        EXPECT_EQ(static_cast<int32_t>(m.bytes.size()), c.size);
        int32_t type;
        // Copied out because the byte buffer promises no alignment for a 32-bit read.
        std::memcpy(&type, m.bytes.data(), 4);
        EXPECT_EQ(type, c.type) << "the header's type is the transport's";
    }
}

TEST(MsgPatterns, LocalThenBroadcastAppliesOnceAndSendsOnce) {
    for (bool host : {true, false}) {
        SCOPED_TRACE(host ? "host" : "joiner");
        TwoPlayers(host);
        MakeWorld();
        for (const SenderCase& c : kLocalThenBroadcast) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(HandledHere(c), 1u);
            ASSERT_EQ(NetSend_Captured().size(), 1u);
            EXPECT_EQ(NetSend_Captured()[0].dest, 0);
            EXPECT_EQ(NetSend_Captured()[0].type, c.type);
            EXPECT_EQ(static_cast<int32_t>(NetSend_Captured()[0].bytes.size()), c.size);
        }
        for (const SenderCase& c : kAuthorityLocalThenBroadcast) {
            SCOPED_TRACE(c.name);
            // On a joiner these senders do nothing at all: neither the local half nor the send
            // happens. On the host they behave like the table above, with one handler run and one
            // message.
            EXPECT_EQ(HandledHere(c), host ? 1u : 0u);
            EXPECT_EQ(NetSend_Captured().size(), host ? 1u : 0u);
        }
        // A joiner sends no host broadcast.
        if (!host) {
            for (const SenderCase& c : kHostBroadcasts) {
                SCOPED_TRACE(c.name);
                EXPECT_EQ(HandledHere(c), 0u);
                EXPECT_TRUE(NetSend_Captured().empty());
            }
        }
    }
}

TEST(MsgPatterns, AHostAloneSendsNothing) {
    LoneHost();
    MakeWorld();
    for (const SenderCase& c : kHostBroadcasts) {
        SCOPED_TRACE(c.name);
        // The handler count is ignored here; the call serves to clear the capture and run the
        // sender. What matters is that being host is not enough to send when nobody else is there.
        HandledHere(c);
        EXPECT_TRUE(NetSend_Captured().empty());
    }
    for (const SenderCase& c : kLocalThenBroadcast) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HandledHere(c), 1u);
        EXPECT_TRUE(NetSend_Captured().empty());
    }
    Multi_SetPlayerLocation(PLOC_TOWN);
    EXPECT_TRUE(NetSend_Captured().empty());
}

// What one side's senders build, the other side's gate lets through.
TEST(MsgPatterns, EveryMessageBuiltPassesTheReceivingGate) {
    // Builds a message in one role, then switches this process to the opposite role and hands the
    // bytes to the gate as if they had arrived. A fatal check inside the lambda leaves only the
    // lambda, so the remaining cases still run.
    auto expectPass = [](const SenderCase& c, bool builtOnHost) {
        SCOPED_TRACE(c.name);
        TwoPlayers(builtOnHost);
        MakeWorld();
        c.send();
        // Nothing clears the capture in this lambda, so the count of one relies on TwoPlayers
        // starting with an empty capture.
        ASSERT_EQ(NetSend_Captured().size(), 1u);
        // Taken by value, because the role is changed below before the bytes are used.
        const NetSentMessage m = NetSend_Captured()[0];
        // Read before the switch, since the gate must be given the id of the machine that built
        // the message, not of the one receiving it.
        const int32_t sender = gNetState.localPlayerId;
        TwoPlayers(!builtOnHost);
        EXPECT_EQ(NetMsg_GateCheck(sender, m.type, m.bytes.data(), static_cast<int32_t>(m.bytes.size())),
                  NetGateResult::Pass);
    };
    for (const SenderCase& c : kHostBroadcasts) expectPass(c, true);
    for (const SenderCase& c : kAuthorityLocalThenBroadcast) expectPass(c, true);
    for (const SenderCase& c : kLocalThenBroadcast) {
        expectPass(c, true);
        expectPass(c, false);
    }
    const SenderCase requests[] = {
        {"MBTELEPORT", Z4sys_mbteleport, kMsgMbTeleportSize, [] { NetMsg_MBTELEPORT(3, 1, kPoint); }},
        {"PLAYER_READY", Z4sys_player_ready, kMsgPlayerReadySize, [] { NetMsg_PLAYER_READY(1); }},
        {"PLOC", Z4sys_ploc, kMsgPlocSize, [] { NetMsg_PLOC(PLOC_WORLD); }},
    };
    // Built on the joiner only. A request made on the host runs its handler there and captures
    // nothing, so the one-message check above could not hold in that direction.
    for (const SenderCase& c : requests) expectPass(c, false);
}

// A test message of an unused type (the type only names it for the probe).
struct TestMessage {
    // Bytes 0 to 3 hold the type, 4 to 7 the parameter 77, and the last four stay zero. The test
    // below reads the 77 back at offset 4.
    uint8_t bytes[12] = {};
    TestMessage() {
        const int32_t type = Z4sys_ackno, param = 77;
        std::memcpy(bytes, &type, 4);
        std::memcpy(bytes + 4, &param, 4);
    }
};

TEST(MsgPatterns, RequestsAndOwnerSendsRunTheHandlerBeforeReturningOrGoToTheOtherMachine) {
    TestMessage t;
    // Role 0 is single player, 1 the host and 2 the joiner.
    for (int role = 0; role < 3; ++role) {
        SCOPED_TRACE(role);
        if (role == 0)
            SinglePlayer();
        else
            TwoPlayers(role == 1);
        {
            vxtest::MsgProbe probe(Z4sys_ackno, sizeof t.bytes);
            NetMsg_Request(t.bytes, sizeof t.bytes);
            if (role == 2) {
                EXPECT_TRUE(probe.seen().empty());
                ASSERT_EQ(NetSend_Captured().size(), 1u);
                EXPECT_EQ(NetSend_Captured()[0].dest, kHostId) << "a joiner asks the host";
            } else {
                // Checked straight after the call with no dispatching in between, which shows that
                // the handler ran inside NetMsg_Request itself.
                ASSERT_EQ(probe.seen().size(), 1u);
                EXPECT_EQ(probe.word(0, 4), 77);
                EXPECT_EQ(probe.sender(0), gNetState.localPlayerId);
                EXPECT_TRUE(NetSend_Captured().empty());
            }
        }
        {
            // In the joiner role the request above left one message behind, which would spoil the
            // empty check that follows.
            NetSend_ClearCaptured();
            vxtest::MsgProbe probe(Z4sys_ackno, sizeof t.bytes);
            NetMsg_ToOwner(gNetState.localPlayerId, t.bytes, sizeof t.bytes);
            EXPECT_EQ(probe.seen().size(), 1u);
            EXPECT_TRUE(NetSend_Captured().empty());
            if (role != 0) {
                const int32_t other = role == 1 ? kJoinerId : kHostId;
                NetMsg_ToOwner(other, t.bytes, sizeof t.bytes);
                // The probe's count is cumulative, so it must stay at 1 from the local call: a
                // message for the other machine's player must not run the handler here as well.
                EXPECT_EQ(probe.seen().size(), 1u);
                ASSERT_EQ(NetSend_Captured().size(), 1u);
                EXPECT_EQ(NetSend_Captured()[0].dest, other);
            }
        }
    }
}

TEST(MsgPatterns, TooLongAMessageWarnsAndIsStillSent) {
    Host();
    // Static storage keeps 64 KB off the stack and zeroes the buffer.
    static uint8_t big[NETMSG_SEND_BUFFERSIZE + 1];
    // These two sends sit on either side of the warning limit: 65535 bytes goes out silently,
    // 65536 goes out with a warning.
    NetMsg_SendGuaranteed(0, Z4sys_gterpack, big, NETMSG_SEND_BUFFERSIZE - 1);
    NetMsg_SendGuaranteed(0, Z4sys_gterpack, big, NETMSG_SEND_BUFFERSIZE);
    NetMsg_SendNonGuaranteed(kJoinerId, Z4sys_objstream, big, 8);
    ASSERT_EQ(NetSend_Captured().size(), 3u);
    EXPECT_EQ(NetSend_Captured()[1].bytes.size(), 65536u);
    EXPECT_FALSE(NetSend_Captured()[2].guaranteed) << "the streams' send";
    EXPECT_EQ(NetSend_Captured()[2].dest, kJoinerId);
    std::ifstream log("debug.log");
    std::string line, warnings;
    while (std::getline(log, line))
        if (line.find("SEND: MESSAGE TOO LONG") != std::string::npos) warnings += line + "\n";
    // The whole log is scanned, so exactly one matching line may exist in it. A warning for the
    // 65535-byte or the 8-byte send, or one left by anything run earlier, would fail this
    // comparison.
    EXPECT_EQ(warnings, "SEND: MESSAGE TOO LONG (65536 bytes)\n");
}

// A message built longer than the send buffer would go out cut, its count promising records
// it does not hold: it is not sent, no local half runs on it, and the log says so. One that
// fills the buffer exactly goes out whole.
TEST(MsgPatterns, AMessageLongerThanTheSendBufferIsNotSentAndTheLogSaysSo) {
    struct Case {
        const char* pattern;
        void (*send)(int32_t size);
    };
    const Case cases[] = {
        {"host broadcast", [](int32_t size) { NetMsg_Broadcast(gNetMsgBuffer, size); }},
        {"local, then broadcast", [](int32_t size) { NetMsg_LocalThenBroadcast(gNetMsgBuffer, size); }},
        {"request on the host", [](int32_t size) { NetMsg_Request(gNetMsgBuffer, size); }},
        {"to an owner", [](int32_t size) { NetMsg_SendGuaranteed(kJoinerId, Z4sys_gterpack, gNetMsgBuffer, size); }},
    };
    for (const Case& c : cases)
        for (const size_t bytes : {size_t{NETMSG_SEND_BUFFERSIZE}, size_t{NETMSG_SEND_BUFFERSIZE} + 1}) {
            SCOPED_TRACE(std::string(c.pattern) + " of " + std::to_string(bytes) + " bytes");
            Host();
            vxtest::MsgProbe probe(Z4sys_gterpack, 8);
            // The size in this text is the second case's 65537, so a change to the buffer size
            // means changing the text too.
            const char* const kNotSent = "SEND: MESSAGE TYPE 32 TOO LONG FOR THE SEND BUFFER (65537 bytes): NOT SENT";
            // The log accumulates, and each pattern adds the same line in its oversized case, so
            // only the difference counts. Starting from none, the third pattern goes from 2 to 3.
            const int before = LogLinesWith(kNotSent);
            ByteWriter w;
            NetMsg_Begin(w, Z4sys_gterpack, 1);
            while (w.size() < bytes) w.u8(7);
            // Finish returns the length that was built, even past the buffer's end. The send
            // functions depend on that to notice the overflow, and the expected log line quotes
            // the full 65537.
            c.send(NetMsg_Finish(w));
            const bool fits = bytes == NETMSG_SEND_BUFFERSIZE;
            // On a host a request is handled in place and never sent, local-then-broadcast does
            // both, and the other two only send. For a message that fits, the pairs of sends and
            // handler runs are therefore 1/0, 1/1, 0/1 and 1/0 in table order; for an oversized
            // one all are 0/0.
            const bool sends = std::string(c.pattern) != "request on the host";
            const bool local = std::string(c.pattern) == "local, then broadcast" || !sends;
            ASSERT_EQ(NetSend_Captured().size(), fits && sends ? 1u : 0u);
            if (fits && sends) {
                EXPECT_EQ(NetSend_Captured()[0].bytes.size(), bytes);
            }
            EXPECT_EQ(probe.seen().size(), fits && local ? 1u : 0u);
            EXPECT_EQ(LogLinesWith(kNotSent) - before, fits ? 0 : 1);
        }
}

}  // namespace

namespace {

// A joiner's request goes through the peer API to the host, whose dispatcher applies it for
// the sender the transport stamped.
TEST(MsgPatterns, ARequestTravelsOverTheTransportToTheHostsHandler) {
    const uint16_t port = TestPort(0);
    CQDPHost host;
    ASSERT_EQ(host.Initialize(), 0);
    host.SetOwnPlayerName("Host");
    host.SetSessionName("Session VX5150 1.60K");
    host.SetRemotePort(port);
    host.SetLocalPort(port);
    ASSERT_EQ(host.Host(nullptr, "qerb"), 0);
    qoPeer_SetPort(port);
    ASSERT_EQ(qoPeer_InitPeer(), 0);
    qoPeer_EnumAvailableHost("127.0.0.1", 0);
    std::vector<QDPGuid> guids;
    // Discovery takes time, so each pass refreshes the list and reads it again. Waiting for
    // exactly one entry also makes the use of guids[0] below valid.
    ASSERT_TRUE(WaitUntil([&] {
        qoPeer_UpdateHostList();
        return qoPeer_GetHostList(nullptr, &guids, nullptr) == 1;
    }));
    uint8_t join[8] = {};
    ASSERT_TRUE(qoPeer_Connect("Joiner", "qerb", guids[0], 8, join));

    // This process is the joiner; its table holds the host in slot 0.
    Joiner();
    // With the capture off, sends go through the real transport. The ids are set after Joiner() so
    // that those the transport assigned replace the ones from the role setup.
    NetSend_StopCapture();
    gNetState.localPlayerId = static_cast<int32_t>(qoPeer_GetLocalPlayerId());
    gNetPlayerTable.playerId[0] = static_cast<int32_t>(qoPeer_GetHostPlayerId());
    gNetPlayerTable.playerId[1] = gNetState.localPlayerId;
    NetMsg_PLAYER_READY(1);
    // Delivery is asynchronous, so the test waits for the host's queue before taking the record.
    ASSERT_TRUE(WaitUntil([&] { return host.GameQueueCount() == 1; }));
    QDPReceiveRecord* r = host.GetNextMessage();
    ASSERT_EQ(r->header.type, Z4sys_player_ready);
    EXPECT_EQ(r->header.length, kMsgPlayerReadySize);

    // The same tables now stand for the host's.
    gNetState.isHost = 1;
    // The player table is left as it is; only the role and the local id change, so slot 0 is now
    // this machine and slot 1 the remote joiner.
    gNetState.localPlayerId = gNetPlayerTable.playerId[0];
    // The sender comes from the received record's header, not from the payload. Slot 1 becomes
    // ready only if that id matches the joiner's id stored in the table earlier.
    ProcMsg_Dispatch(r->header.sender, r->header.type, r->payload);
    EXPECT_EQ(gNetPlayerTable.ready[1], 1);
    EXPECT_EQ(qoPeer_Close(), 0);
}

}  // namespace
