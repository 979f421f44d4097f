#include "tests/support/test_ports.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The ports network tests listen on lie below this machine's ephemeral range, where no
// connection's local end can take them, and a second taker, as a test program started beside
// this one, gets a block of its own while this process holds its block.
TEST(TestPorts, LieBelowTheEphemeralRangeAndApartForEachTaker) {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0, high = 0;
    ASSERT_TRUE(range >> low >> high);
    for (int k = 0; k < kTestPortBlock; ++k) EXPECT_LT(TestPort(k), low) << k;
    const int held = (TestPort(0) - kTestPortBase) / kTestPortBlock;
    const int other = TestPort_TakeBlock();
    EXPECT_GE(other, 0);
    EXPECT_NE(other, held);
}

}  // namespace
