// The world-state streams of a host with 7 joiners on loopback: the party of 8 and a crowd of
// 232 monsters hunting and fighting it on the demo terrain for 60 simulated seconds of 16 ms
// frames (bench/bench_creature_world.h). The host is the game's own network engine; the
// joiners are transport-level peers in this process that join the session and count every
// message they receive. The host's player table holds the 7 joiners' ids directly, in the
// world (the session's admission and world-entry messages are not exchanged here).
//
// Counters: bytes per second to each joiner by message family (transport header included;
// the mean over the joiners, and the least and most total of one joiner), and the host's
// time per frame: the whole frame (creature update, event queue and the tick's flushes)
// as host and, with the same seed, in single player; their difference is the message layer's
// share; flush_us is the tick's three flushes alone; stream_replay_us the PC pack, the monster
// stream and the flushes built and sent again on the last frame's world, alone, as the
// creature update's 62 ms tick sends them (thread processor time throughout).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_creature_world.h"
#include "characters/pc_record.h"
#include "creatures/combat_events.h"
#include "creatures/monster_update.h"
#include "net/anim_pack_messages.h"
#include "net/creature_stream_messages.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/object_stream_messages.h"
#include "net/qdp_transport.h"
#include "net/qo_peer.h"

namespace {

constexpr int kJoiners = 7;
constexpr int kSeconds = 60;
constexpr int kFrameMs = 16;
constexpr int kFrames = kSeconds * 1000 / kFrameMs;

const char* Family(int32_t type) {
    switch (type) {
        case Z4sys_mdpack:
            return "monster_stream";
        case Z4sys_pcpack:
            return "pc_pack";
        case Z4sys_animpack:
            return "anim_pack";
        case Z4sys_objstream:
            return "object_stream";
        case Z4sys_pushpack:
            return "push_pack";
        default:
            return "other";
    }
}

struct Joiner {
    std::unique_ptr<CQDPPeer> peer = std::make_unique<CQDPPeer>();
    uint32_t id = 0;
    std::map<std::string, double> bytes;  // by family, transport header included
};

struct Session {
    std::vector<Joiner> joiners = std::vector<Joiner>(kJoiners);
    uint32_t hostId = 0;
    bool ok = false;

    Session() {
        const uint16_t port = static_cast<uint16_t>(30000 + (getpid() + 7) % 20000);
        if (qoPeer_HostSession("bench VX5150 1.60K", "bench host", "qerb", port, false) != 0) return;
        hostId = qoPeer_GetLocalPlayerId();
        for (int i = 0; i < kJoiners; ++i) {
            CQDPPeer& p = *joiners[i].peer;
            p.Initialize();
            p.SetRemotePort(port);
            p.EnumHosts("127.0.0.1");
            std::vector<QDPGuid> guids;
            for (int n = 0; n < 2000000 && p.GetHostList(nullptr, &guids, nullptr) == 0; ++n) std::this_thread::yield();
            p.CancelEnumHosts();
            if (guids.empty()) return;
            uint8_t join[8] = {};
            const std::string name = "joiner " + std::to_string(i + 1);
            if (p.Connect(name.c_str(), guids[0], "qerb", sizeof join, join) != 0) return;
            joiners[i].id = p.OwnPlayerId();
        }
        ok = true;
    }
    ~Session() {
        for (Joiner& j : joiners) j.peer->Close();
        qoPeer_Close();
    }

    // The session as the game's player table sees it: the host in slot 0, the joiners after it,
    // everyone in the world.
    void Enter() const {
        gNetState = NetState{};
        gNetPlayerTable = NetPlayerTable{};
        gNetState.running = 1;
        gNetState.isHost = 1;
        gNetState.localPlayerId = static_cast<int32_t>(hostId);
        gNetState.location = PLOC_WORLD;
        gNetPlayerTable.playerId[0] = static_cast<int32_t>(hostId);
        for (int i = 0; i < kJoiners; ++i) gNetPlayerTable.playerId[i + 1] = static_cast<int32_t>(joiners[i].id);
        for (int32_t& l : gNetPlayerTable.location) l = PLOC_WORLD;
        for (int row = 0; row < kPartyRows; ++row) gPCData[row].owner = static_cast<int32_t>(hostId);
    }

    void Drain(bool count = true) {
        for (Joiner& j : joiners)
            while (j.peer->GameQueueCount() > 0) {
                const QDPReceiveRecord* rec = j.peer->GetNextMessage();
                if (count) j.bytes[Family(rec->header.type)] += kQDPHeaderBytes + rec->header.length;
            }
    }
    // Takes what is still on its way after the last frame.
    void DrainLate(bool count = true) {
        for (int quiet = 0; quiet < 50;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            uint32_t waiting = 0;
            for (const Joiner& j : joiners) waiting += j.peer->GameQueueCount();
            quiet = waiting ? 0 : quiet + 1;
            Drain(count);
        }
    }
};

struct Run {
    std::vector<double> frameUs, flushUs, streamUs;
};

// The streams of the last frame's world built and sent again, frame after frame, alone: every
// hero into the PC pack and, each fourth frame (a 62 ms tick of 16 ms frames), every monster
// into the monster stream, then the tick's flushes. What the joiners receive here is not
// counted.
std::vector<double> ReplayStreams(Session& session) {
    constexpr int kReplayFrames = 1000;
    std::vector<double> us;
    for (int frame = 0; frame < kReplayFrames; ++frame) {
        const double start = benchworld::ThreadMicros();
        for (int row = 0; row < kPartyRows; ++row) NetMsg_ADDPCPACK(row);
        NetMsg_PCPACK();
        if (frame % 4 == 0) {
            for (int row = kPartyRows; row < MAX_MONSTER; ++row)
                if (Monster[row].inUse) NetMsg_ADDMONSTERSTREAM(row);
            NetMsg_MONSTERSTREAM();
        }
        NetMsg_PUSHPACK();
        NetMsg_OBJSTREAM();
        NetMsg_ANIMPACK();
        us.push_back(benchworld::ThreadMicros() - start);
        session.Drain(false);
    }
    return us;
}

Run Play(Session* session) {
    benchworld::FillHunt();
    gFrameMs = kFrameMs;
    gFrameSec = kFrameMs / 1000.0f;
    if (session)
        session->Enter();
    else
        gNetState = NetState{};
    Run run;
    for (int frame = 0; frame < kFrames; ++frame) {
        const double start = benchworld::ThreadMicros();
        UpdateMonsters();
        ZEMEvent_ProcessQueue();
        const double flush = benchworld::ThreadMicros();
        if (gNetState.running) {
            NetMsg_PUSHPACK();
            NetMsg_OBJSTREAM();
            NetMsg_ANIMPACK();
        }
        const double end = benchworld::ThreadMicros();
        run.frameUs.push_back(end - start);
        run.flushUs.push_back(end - flush);
        if (session) session->Drain();
    }
    if (session) {
        session->DrainLate();
        run.streamUs = ReplayStreams(*session);
        session->DrainLate(false);
    }
    benchworld::FreeRows();
    return run;
}

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

static void BM_HostStreamsToSevenJoiners(benchmark::State& state) {
    if (const char* failure = benchworld::OpenWorld("vornak-net-stream-bench")) {
        state.SkipWithError(failure);
        return;
    }
    Session session;
    if (!session.ok) {
        state.SkipWithError("no loopback session of 8");
        return;
    }
    Run host, alone;
    for (auto _ : state) {
        host = Play(&session);
        alone = Play(nullptr);
    }
    const char* families[] = {"pc_pack", "monster_stream", "anim_pack", "object_stream", "push_pack", "other"};
    double least = 1e300, most = 0;
    for (const Joiner& j : session.joiners) {
        double total = 0;
        for (const auto& [family, bytes] : j.bytes) total += bytes / kSeconds;
        least = std::min(least, total);
        most = std::max(most, total);
    }
    std::printf("bytes per second to each joiner (mean of %d joiners; transport header included):\n", kJoiners);
    for (const char* f : families) {
        double sum = 0;
        for (const Joiner& j : session.joiners) {
            const auto it = j.bytes.find(f);
            sum += it == j.bytes.end() ? 0 : it->second / kSeconds;
        }
        state.counters[std::string(f) + "_Bps"] = sum / kJoiners;
        std::printf("  %-15s %10.0f\n", f, sum / kJoiners);
    }
    std::printf("  %-15s %10.0f .. %.0f\n", "total", least, most);
    state.counters["joiner_least_Bps"] = least;
    state.counters["joiner_most_Bps"] = most;
    state.counters["goal_Bps"] = 32 * 1024;
    state.counters["host_frame_us"] = Mean(host.frameUs);
    state.counters["host_frame_median_us"] = Median(host.frameUs);
    state.counters["alone_frame_us"] = Mean(alone.frameUs);
    state.counters["alone_frame_median_us"] = Median(alone.frameUs);
    state.counters["message_layer_us"] = Mean(host.frameUs) - Mean(alone.frameUs);
    state.counters["flush_us"] = Mean(host.flushUs);
    state.counters["stream_replay_us"] = Mean(host.streamUs);
    state.counters["stream_replay_median_us"] = Median(host.streamUs);
}
BENCHMARK(BM_HostStreamsToSevenJoiners)->Unit(benchmark::kMillisecond)->Iterations(1);
