// Transport-level peers for tests over a loopback session: a joiner that finds the session at
// 127.0.0.1 and, when asked, joins it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "net/qdp_transport.h"
#include "tests/support/wait_until.h"

namespace nettest {

// A transport host named "Host" serving `sessionName` on `port` with the password "qerb",
// host migration off and `joinTest` as its join test.
inline std::unique_ptr<CQDPHost> StartLoopbackHost(uint16_t port, const char* sessionName, QDPJoinCallback joinTest) {
    auto host = std::make_unique<CQDPHost>();
    EXPECT_EQ(host->Initialize(), 0);
    host->SetOwnPlayerName("Host");
    host->SetSessionName(sessionName);
    host->SetRemotePort(port);
    host->SetLocalPort(port);
    host->SetHostMigration(false);
    host->SetJoinCallback(joinTest);
    EXPECT_EQ(host->Host(nullptr, "qerb"), 0);
    return host;
}

// A peer that has found the session on `port` at 127.0.0.1 and knows its instance.
inline std::unique_ptr<CQDPPeer> FindLoopbackSession(uint16_t port, QDPGuid* instance) {
    auto p = std::make_unique<CQDPPeer>();
    EXPECT_EQ(p->Initialize(), 0);
    p->SetRemotePort(port);
    EXPECT_EQ(p->EnumHosts("127.0.0.1"), 0);
    std::vector<QDPGuid> guids;
    EXPECT_TRUE(WaitUntil([&] { return p->GetHostList(nullptr, &guids, nullptr) > 0; }));
    if (!guids.empty()) *instance = guids[0];
    p->CancelEnumHosts();
    return p;
}

// A peer that found the session on `port` and joined it with the password "qerb" and
// `record`; the join's result goes to `result`.
inline std::unique_ptr<CQDPPeer> JoinLoopbackSession(uint16_t port, const char* name,
                                                     const std::vector<uint8_t>& record, int32_t* result = nullptr) {
    QDPGuid instance;
    auto p = FindLoopbackSession(port, &instance);
    const int32_t r = instance.IsZero() ? QDP_E_FAIL
                                        : p->Connect(name, instance, "qerb", static_cast<uint32_t>(record.size()),
                                                     record.data());
    if (result) *result = r;
    return p;
}

}  // namespace nettest
