// Large allocations on transparent huge pages. Start-up touches tens of megabytes of fresh
// memory (frame buffers, texture storage, decoded pictures), and one page fault per 4 KB is
// most of its kernel time. The C library puts its large blocks on huge pages when its
// "glibc.malloc.hugetlb" tunable asks, but reads the tunable only when a process starts.
#pragma once

#include <string>

namespace plat {

// The GLIBC_TUNABLES value to start again with, or an empty string to go on as we are:
// `current` is the variable's value (null when unset), `optOut` VORNAK_HUGE_PAGES's (null when
// unset; "0" keeps the process as it is), `thpMode` the first line of the kernel's
// transparent_hugepage/enabled. Only the kernel's "madvise" mode needs asking; with "always"
// every large block already gets huge pages, with "never" none can.
std::string HugePagesTunables(const char* current, const char* optOut, const std::string& thpMode);

// Starts the process again, once, with the allocator's tunable set when HugePagesTunables asks
// for it (not under the sanitizers, whose allocator ignores it). Called first in main; returns
// when nothing needs doing or the new start fails.
void StartOnHugePages(char** argv);

}  // namespace plat
