// Loopback ports for network tests: each test runs in a process of its own, so ports
// derived from the process id keep parallel tests apart.
#pragma once

#include <unistd.h>

#include <cstdint>

inline uint16_t TestPort(int k) { return static_cast<uint16_t>(20000 + (getpid() % 2000) * 16 + k); }
