// What a test starts ends with the test. A process forked by a test (a game, the lobby
// server) would otherwise outlive a test program that dies, by a crash or its runner's time
// limit, and go on listening on the ports of the block the test held, which the next taker of
// the block finds free (the block's hold, tests/support/test_ports.h, is not inherited across
// exec).
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace vxtest {

// Called in a child right after fork(), before exec: the kernel kills the child when the
// thread that forked it ends (the test's own thread, which outlives what it starts), and the
// tie holds across exec. `parent` is the forking process's id, taken before the fork: a parent
// that died before the tie was made is no longer the child's parent, and the child must then
// end at once (false).
inline bool EndWithParent(pid_t parent) {
    return prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == parent;
}

}  // namespace vxtest
