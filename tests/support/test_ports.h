// Loopback ports for network tests. A process takes a block of kTestPortBlock ports of its own
// in 20000-28799: below the system's ephemeral range (32768 and up, where any connection's
// local end may lie) and below the lobby service's 28910. The block is held by an abstract
// local socket named after it, which the kernel keeps bound until the process and its forked
// children have ended, so that test programs run side by side, from any checkout, never share
// a block; the next holder of a block finds its ports free or in TIME_WAIT (every listener of
// the tests takes SO_REUSEADDR where it closes connections itself).
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

constexpr int kTestPortBase = 20000;
constexpr int kTestPortBlock = 16;   // TestPort(k) takes k from 0 to 15
constexpr int kTestPortBlocks = 550;  // up to 28799

// Takes the first free block from one the process id picks; -1 when every block is held.
inline int TestPort_TakeBlock() {
    const int first = static_cast<int>(getpid() % kTestPortBlocks);
    for (int i = 0; i < kTestPortBlocks; ++i) {
        const int block = (first + i) % kTestPortBlocks;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        sockaddr_un at{};
        at.sun_family = AF_UNIX;
        // An abstract name: a zero byte first, no file.
        const int n = std::snprintf(at.sun_path + 1, sizeof at.sun_path - 1, "vornak-test-ports-%d", block);
        const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(n));
        if (bind(fd, reinterpret_cast<sockaddr*>(&at), len) == 0) return block;  // fd stays open: the hold
        close(fd);
    }
    return -1;
}

inline uint16_t TestPort(int k) {
    static const int block = TestPort_TakeBlock();
    if (block < 0 || k < 0 || k >= kTestPortBlock) {
        std::fprintf(stderr, "TestPort(%d): %s\n", k, block < 0 ? "every block of test ports is held" : "out of the block");
        std::abort();
    }
    return static_cast<uint16_t>(kTestPortBase + block * kTestPortBlock + k);
}
