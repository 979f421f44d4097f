// A hostile joiner on loopback: it joins a host that runs the real session pump, receive gate
// and dispatcher over a small world, then sends thousands of random and mutated messages from
// a fixed seed (wrong sizes, host-only types, handshake messages, other players' rows, counts
// and texts at and past their limits). The host must not fail, must log what it drops, must
// let no message reach a handler that the gate's table forbids from a joiner, must leave the
// other player's hero and the session's table alone, and must still handle a sound message
// sent after the barrage.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "characters/pc_record.h"
#include "creatures/creature_appearance.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "net/front_end_services.h"
#include "net/front_end_status.h"
#include "net/msg_dispatch.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "net/qo_peer.h"
#include "net/session_events.h"
#include "net/session_join.h"
#include "objects/object_grid.h"
#include "render/string_files.h"
#include "shell/byte_io.h"
#include "tests/net/loopback_session.h"
#include "tests/net/net_msg_build.h"
#include "tests/net/standing_creature.h"
#include "tests/objects/world_objects_fixture.h"
#include "tests/support/test_ports.h"
#include "tests/support/wait_until.h"
#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"
#include "world/terrain_map.h"

namespace {

constexpr uint32_t kSeed = 20261216;
constexpr int kMessages = 4000;
constexpr int kHostRow = 0, kJoinerRow = 1;
constexpr int kCreatures = 3;
constexpr float kBlock = 131072.0f;
const float kViewer[3] = {8.5f * kBlock, 0.0f, 11.5f * kBlock};

// ---- What the host's handlers were handed ----

struct Spy {
    ProcMsgHandler real[kNetMsgTypeCount] = {};
    int received = 0;         // messages from the joiner that reached a handler
    int forbidden = 0;        // ... of which the table forbids from a joiner to the host
    std::string firstForbidden;
    const PCRecord* hostHero = nullptr;  // the host's hero as it was before the barrage
    std::string firstHeroChange;         // the first message that changed it
};
Spy sSpy;

bool JoinerMaySend(const NetGateRule& rule) {
    return rule.from == NetGateFrom::JoinersToHost || rule.from == NetGateFrom::Any ||
           rule.from == NetGateFrom::AnyToHostHostToJoiner;
}

void SpyHandler(const uint8_t* msg) {
    const int32_t type = ProcMsg_CurrentType();
    if (ProcMsg_IsReceived()) {
        ++sSpy.received;
        const NetGateRule& rule = NetMsg_GateRule(type);
        int32_t param;
        std::memcpy(&param, msg + 4, 4);
        if (!JoinerMaySend(rule) || (rule.paramIsSender && param != ProcMsg_Sender())) {
            if (sSpy.forbidden++ == 0) sSpy.firstForbidden = "type " + std::to_string(type);
        }
    }
    if (type > 0 && type < kNetMsgTypeCount && sSpy.real[type]) sSpy.real[type](msg);
    if (ProcMsg_IsReceived() && sSpy.hostHero && sSpy.firstHeroChange.empty() &&
        std::memcmp(&gPCData[kHostRow], sSpy.hostHero, sizeof(PCRecord)) != 0) {
        int32_t param;
        std::memcpy(&param, msg + 4, 4);
        sSpy.firstHeroChange = "type " + std::to_string(type) + " parameter " + std::to_string(param);
    }
}

void SpyOnEveryHandler() {
    for (int type = 1; type < kNetMsgTypeCount; ++type)
        if (ProcMsg_HasHandler(type)) sSpy.real[type] = ProcMsg_SetHandlerForTest(type, SpyHandler);
}

// ---- The barrage ----

class Barrage {
public:
    Barrage(int32_t joinerId, int32_t hostId) : m_joinerId(joinerId), m_hostId(hostId), m_rng(kSeed) {
        for (int type = 1; type < kNetMsgTypeCount; ++type)
            if (NetMsg_GateRule(type).handled) m_handled.push_back(type);
    }

    // The next message: its transport type and bytes.
    std::pair<int32_t, std::vector<uint8_t>> Next() {
        switch (Pick(8)) {
            case 0:
                return Noise();
            case 1:
                return Handshake();
            default:
                return Shaped();
        }
    }

private:
    uint32_t Pick(uint32_t n) { return static_cast<uint32_t>(m_rng() % n); }

    // A word a handler may take for an index: small, a party row, a limit, or anything.
    int32_t Word() {
        static constexpr int32_t kEdges[] = {0, 1, 2, 7, 8, 9, -1, -2, 239, 240, 241, 255, 256, 584, 585,
                                             1023, 1024, 4095, 65535, 65536, 0x7FFFFFFF, INT32_MIN};
        switch (Pick(4)) {
            case 0:
                return static_cast<int32_t>(Pick(16));
            case 1:
                return kEdges[Pick(sizeof kEdges / sizeof kEdges[0])];
            case 2:
                return Pick(2) ? m_hostId : m_joinerId;
            default:
                return static_cast<int32_t>(m_rng());
        }
    }

    int32_t Param() {
        switch (Pick(5)) {
            case 0:
                return m_joinerId;
            case 1:
                return m_hostId;  // speaking for the host
            case 2:
                return kHostRow;  // the host's hero
            default:
                return Word();
        }
    }

    void FillWords(std::vector<uint8_t>& bytes, size_t from) {
        for (size_t at = from; at + 4 <= bytes.size(); at += 4) {
            const int32_t w = Pick(3) ? Word() : static_cast<int32_t>(m_rng());
            std::memcpy(bytes.data() + at, &w, 4);
        }
        for (size_t at = bytes.size() & ~size_t{3}; at < bytes.size(); ++at) bytes[at] = static_cast<uint8_t>(m_rng());
    }

    static void Put(std::vector<uint8_t>& bytes, size_t at, int32_t v) {
        if (at + 4 <= bytes.size()) std::memcpy(bytes.data() + at, &v, 4);
    }
    static void Put16(std::vector<uint8_t>& bytes, size_t at, int16_t v) {
        if (at + 2 <= bytes.size()) std::memcpy(bytes.data() + at, &v, 2);
    }

    // Random bytes of a random size, the type word mostly right.
    std::pair<int32_t, std::vector<uint8_t>> Noise() {
        int32_t type = Pick(10) ? static_cast<int32_t>(Pick(kNetMsgTypeCount + 12)) : Word();
        std::vector<uint8_t> bytes(Pick(6) ? Pick(64) : Pick(4096));
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(m_rng());
        if (Pick(5)) Put(bytes, 0, type);
        return {type, bytes};
    }

    // A front-end handshake message, which only the host may send (1012, 1014) or which only
    // the host takes (1013), with any payload.
    std::pair<int32_t, std::vector<uint8_t>> Handshake() {
        const int32_t type = kHandshakeAdmitted + static_cast<int32_t>(Pick(3));
        std::vector<uint8_t> bytes(Pick(200));
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(m_rng());
        return {type, bytes};
    }

    // A message of a handled type laid out as its gate row says (so many reach a handler),
    // with its words drawn from the edges; now and then a byte too many or too few.
    std::pair<int32_t, std::vector<uint8_t>> Shaped() {
        const int32_t type = m_handled[Pick(static_cast<uint32_t>(m_handled.size()))];
        const NetGateRule& rule = NetMsg_GateRule(type);
        int32_t size = rule.size;
        int32_t count = 0;
        switch (rule.sizeKind) {
            case NetGateSize::TypeWord:
                size = 4;
                break;
            case NetGateSize::FlagPick:
            case NetGateSize::PcRecord:
            case NetGateSize::MountRow:
                if (Pick(2)) size = rule.size2;
                break;
            case NetGateSize::Counted:
                count = static_cast<int32_t>(Pick(static_cast<uint32_t>(std::min(rule.cap, 6) + 1)));
                if (Pick(8) == 0) count = rule.cap;
                size = rule.size + count * rule.record;
                break;
            case NetGateSize::Walked:
                size = rule.size + static_cast<int32_t>(Pick(64));
                break;
            case NetGateSize::Text:
                size = rule.size + static_cast<int32_t>(Pick(static_cast<uint32_t>(std::min(rule.cap, 40) + 1)));
                break;
            default:
                break;
        }
        if (Pick(6) == 0) size += static_cast<int32_t>(Pick(9)) - 4;
        if (size < 0) size = 0;
        size = std::min(size, kNetGateMaxMessage);
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        FillWords(bytes, 0);
        Put(bytes, 0, type);
        Put(bytes, 4, rule.paramIsSender && Pick(4) ? m_joinerId : Param());
        const size_t field = static_cast<size_t>(rule.field);
        switch (rule.sizeKind) {
            case NetGateSize::FlagPick:
                Put(bytes, field, size == rule.size2 ? 1 : 0);
                break;
            case NetGateSize::PcRecord:
                Put(bytes, field, size == rule.size2 ? 47806 : 22206);
                Put(bytes, field + 4, size == rule.size2 ? 1 : 0);
                break;
            case NetGateSize::MountRow:
                Put16(bytes, field, size == rule.size ? int16_t{-1} : static_cast<int16_t>(Word()));
                break;
            case NetGateSize::Counted:
                if (rule.countAt == NetGateCount::Param) Put(bytes, 4, count);
                if (rule.countAt == NetGateCount::Body) Put(bytes, field, count);
                if (rule.countAt == NetGateCount::ParamHigh) Put16(bytes, 6, static_cast<int16_t>(count));
                break;
            case NetGateSize::Text:
                if (!bytes.empty()) bytes.back() = 0;
                for (size_t at = field; at + 1 < bytes.size(); ++at)
                    if (bytes[at] == 0) bytes[at] = static_cast<uint8_t>('%' + Pick(2) * ('s' - '%'));
                break;
            default:
                break;
        }
        for (const NetGateTextField& t : rule.texts)
            for (int i = 0; i < t.count; ++i) {
                const size_t end = static_cast<size_t>(t.offset) + static_cast<size_t>(t.width) * (i + 1) - 1;
                if (end < bytes.size()) bytes[end] = 0;
            }
        return {type, bytes};
    }

    int32_t m_joinerId, m_hostId;
    std::mt19937 m_rng;
    std::vector<int32_t> m_handled;
};

// ---- The host's world ----

void LoadHostWorld() {
    vxtest::PrepareWorldObjects();
    vxtest::LoadFlatSpoke(vxtest::FlatTerrain(), kViewer);
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4STRING.DAT", kit::StringFileBytes(kit::DemoSystemStrings()), &error));
    SysString_Free();
    LoadSTRINGS();
    // The two heroes stand in the world with a creature's body (the hero models' textures are
    // not part of this world).
    for (int row : {kHostRow, kJoinerRow}) {
        const MonRec* rec = FindMonRec(1);
        CreateMonsterModel(row, rec ? rec->data.modelKind : 0);
        Monster[row].inUse = 1;
        Monster[row].lifeState = LIFE_ACTIVE;
        Monster[row].hitPoints = Monster[row].maxHitPoints = 30;
        std::copy(kViewer, kViewer + 3, Monster[row].position);
        if (Monster[row].obj) {
            std::memcpy(Monster[row].obj->base, kViewer, sizeof kViewer);
            ADDOLIST(Monster[row].obj, kViewer);
        }
        std::memset(&gPCData[row], 0, sizeof(PCRecord));
        std::snprintf(gPCData[row].name, sizeof gPCData[row].name, "%s", row == kHostRow ? "Warden" : "Rover");
        gPCData[row].gold = 500;
    }
    static constexpr int kMonsters[kCreatures] = {1, 2, 3};
    for (int i = 0; i < kCreatures; ++i) {
        const int row = kPartyRows + i;
        const float at[3] = {kViewer[0] + 400.0f * (i + 1), 0.0f, kViewer[2] + 300.0f};
        const float angles[3] = {0.0f, 90.0f * i, 0.0f};
        nettest::PlaceStandingCreature(row, kMonsters[i], at, angles);
    }
    gMonsterCount = kPartyRows + kCreatures;
}

std::vector<uint8_t> OwnJoinRecord() {
    const JoinUserData d = Multi_MakeJoinUserData();
    ByteWriter w;
    w.u32(d.magic);
    w.i32(d.version);
    return w.data();
}

bool ChatLineSeen(const std::string& line) {
    for (const std::string& l : gSessionChatLines)
        if (l == line) return true;
    return false;
}

}  // namespace

TEST(HostilePeer, TheHostSurvivesABarrageDropsWhatTheTableForbidsAndGoesOn) {
    LoadHostWorld();
    if (HasFatalFailure()) return;
    Multi_ResetNetState();
    const uint16_t port = TestPort(0);
    gNetPort = port;
    std::snprintf(gNetSessionName, sizeof gNetSessionName, "Hostile test %s", kSessionVersionString);
    std::snprintf(gNetPlayerName, sizeof gNetPlayerName, "Warden's player");
    ASSERT_TRUE(gNetworkConnectionPage.HostSession());
    gNetState.running = 1;
    Multi_CheckForMessages();
    const int32_t hostId = gNetState.localPlayerId;
    ASSERT_NE(hostId, 0);

    // The hostile joiner joins as any joiner does.
    int32_t joined = -1;
    auto joiner = nettest::JoinLoopbackSession(port, "Rover's player", OwnJoinRecord(), &joined);
    ASSERT_EQ(joined, 0);
    const int32_t joinerId = static_cast<int32_t>(joiner->OwnPlayerId());
    ASSERT_TRUE(WaitUntil([&] {
        Multi_CheckForMessages();
        return Multi_GetPlayerIndex(joinerId) == 1;
    }));
    for (int p = 0; p < kMaxNetPlayers; ++p) gNetPlayerTable.location[p] = gNetPlayerTable.playerId[p] ? PLOC_WORLD : 0;
    gPCData[kHostRow].owner = hostId;
    gPCData[kJoinerRow].owner = joinerId;
    const PCRecord hostHero = gPCData[kHostRow];
    const NetPlayerTable table = gNetPlayerTable;
    sSpy.hostHero = &hostHero;
    SpyOnEveryHandler();
    gFrontEndActive = 1;  // the chat list takes lines while the front end runs
    FrontEnd_ClearSessionChat();

    // The barrage, in batches the host takes as they come; then one sound chat line.
    Barrage barrage(joinerId, hostId);
    const auto start = std::chrono::steady_clock::now();
    size_t bytesSent = 0;
    for (int n = 0; n < kMessages; ++n) {
        auto [type, bytes] = barrage.Next();
        if (bytes.empty()) bytes.push_back(0);  // the transport sends nothing for 0 bytes
        bytesSent += bytes.size();
        ASSERT_GE(joiner->SendTo(static_cast<uint32_t>(hostId), type, bytes.data(), static_cast<uint32_t>(bytes.size()),
                                 1, true, false, 0),
                  0);
        if (n % 200 == 199) Multi_CheckForMessages();
        while (joiner->GameQueueCount() > 0) joiner->GetNextMessage();  // what the host answered
    }
    const std::string hello = "Rover's player: still here after the storm";
    nettest::MsgBuilder chat(Z4sys_netchat, joinerId);
    const char text[] = "still here after the storm";
    std::vector<uint8_t> chatBytes = chat.bytes();
    chatBytes.insert(chatBytes.end(), text, text + sizeof text);
    ASSERT_GE(joiner->SendTo(static_cast<uint32_t>(hostId), Z4sys_netchat, chatBytes.data(),
                             static_cast<uint32_t>(chatBytes.size()), 1, true, false, 0),
              0);
    ASSERT_TRUE(WaitUntil(
        [&] {
            Multi_CheckForMessages();
            return ChatLineSeen(hello);
        },
        120000))
        << "the sound message after the barrage was not handled";
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("seconds", std::to_string(seconds));
    RecordProperty("bytes", std::to_string(bytesSent));
    RecordProperty("handled", std::to_string(sSpy.received));

    // Some of the barrage reached handlers; none of it against the table.
    EXPECT_GT(sSpy.received, 0);
    EXPECT_EQ(sSpy.forbidden, 0) << "first: " << sSpy.firstForbidden;
    // The drops are logged, once per sender and type.
    EXPECT_GT(nettest::LogLinesWith("NET: dropped message type"), 10);
    EXPECT_GT(nettest::LogLinesWith("NET: dropped handshake message"), 0);
    EXPECT_EQ(nettest::LogLinesWith("PLAYER REJECT RECEIVED"), 0);
    // The session goes on, as it was: the host's hero and the table are untouched.
    EXPECT_EQ(gNetState.isHost, 1);
    EXPECT_EQ(gNetState.running, 1);
    EXPECT_EQ(gNetState.sessionEnded, 0);
    EXPECT_EQ(gNetState.localPlayerId, hostId);
    EXPECT_EQ(std::memcmp(gNetPlayerTable.playerId, table.playerId, sizeof table.playerId), 0);
    EXPECT_EQ(std::memcmp(gNetPlayerTable.name, table.name, sizeof table.name), 0);
    EXPECT_EQ(std::memcmp(&gPCData[kHostRow], &hostHero, sizeof(PCRecord)), 0)
        << "the host's hero was changed by another player's message: " << sSpy.firstHeroChange;
    EXPECT_EQ(gPCData[kHostRow].owner, hostId);
    EXPECT_EQ(gPCData[kJoinerRow].owner, joinerId);

    for (int type = 1; type < kNetMsgTypeCount; ++type)
        if (sSpy.real[type]) ProcMsg_SetHandlerForTest(type, sSpy.real[type]);
    joiner.reset();
    qoPeer_Close();
    Terrain_Free();
}
