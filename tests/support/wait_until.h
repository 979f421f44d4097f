// Bounded waits for tests of things that run on other threads: the condition is tested
// until it holds or a generous cap passes; no fixed sleeps.
#pragma once

#include <chrono>
#include <thread>

template <typename Condition>
bool WaitUntil(Condition condition, int capMs = 20000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(capMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}
