// Guaranteed messages from a host to one joiner over loopback, through the network engine:
// messages and bytes per second, from the send call to the joiner's game queue.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>
#include <thread>
#include <vector>

#include "net/qdp_transport.h"

namespace {

// Sets up a host and a joiner in one process, then times batches of messages from one to the
// other. The host must be up before the joiner searches for it, and the joiner needs a found
// host's id to connect. Any step that fails leaves `ok` false, which the benchmark checks before
// sending.
struct Session {
    std::unique_ptr<CQDPHost> host = std::make_unique<CQDPHost>();
    std::unique_ptr<CQDPPeer> joiner = std::make_unique<CQDPPeer>();
    uint32_t joinerId = 0;
    bool ok = false;

    explicit Session(uint16_t port) {
        host->Initialize();
        host->SetOwnPlayerName("bench host");
        host->SetSessionName("bench");
        host->SetRemotePort(port);
        host->SetLocalPort(port);
        if (host->Host(nullptr, "qerb") < 0) return;
        joiner->Initialize();
        joiner->SetRemotePort(port);
        joiner->EnumHosts("127.0.0.1");
        std::vector<QDPGuid> guids;
        // Polls until a host answers, with a bounded number of tries so that a missing answer ends
        // in the empty-list return below.
        for (int i = 0; i < 2000000 && joiner->GetHostList(nullptr, &guids, nullptr) == 0; ++i) std::this_thread::yield();
        if (guids.empty()) return;
        joiner->CancelEnumHosts();
        uint8_t join[8] = {};
        ok = joiner->Connect("bench joiner", guids[0], "qerb", 8, join) == 0;
        joinerId = joiner->OwnPlayerId();
    }
};

Session& TheSession() {
    // Gives a port from 30000 to 49999, so that runs side by side seldom collide; process 45678
    // gets 35678.
    static Session session(static_cast<uint16_t>(30000 + getpid() % 20000));
    return session;
}

void BM_GuaranteedHostToJoiner(benchmark::State& state) {
    Session& s = TheSession();
    if (!s.ok) {
        state.SkipWithError("no loopback session");
        return;
    }
    const uint32_t size = static_cast<uint32_t>(state.range(0));
    constexpr int kBatch = 256;
    std::vector<uint8_t> payload(size, 0x5A);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            s.host->SendTo(s.joinerId, 100, payload.data(), size, 1, true, false, 0);
        int received = 0;
        // Waits for the whole batch without a time limit, so it relies on every message arriving.
        while (received < kBatch) {
            if (s.joiner->GameQueueCount() > 0) {
                benchmark::DoNotOptimize(s.joiner->GetNextMessage());
                ++received;
            } else {
                std::this_thread::yield();
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetBytesProcessed(state.iterations() * kBatch * static_cast<int64_t>(size));
}

}  // namespace

// Rates use wall-clock time, which includes the waits for delivery.
BENCHMARK(BM_GuaranteedHostToJoiner)->Arg(64)->Arg(4096)->UseRealTime();
