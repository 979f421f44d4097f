// Waitable objects for worker threads: manual-reset events and directory change
// notifications, and a wait on several of them at once. Backed by eventfd, inotify and poll.
#pragma once

#include <cstdint>

namespace plat {

using WaitHandle = int;              // -1: none
constexpr int kWaitMaxHandles = 64;  // handles one wait can take

// A manual-reset event: signalled from Event_Set until Event_Reset. -1 on failure.
WaitHandle Event_Create();
void Event_Set(WaitHandle event);
void Event_Reset(WaitHandle event);
void Event_Close(WaitHandle event);

// Signalled when a file directly in `directory` (not in its subfolders) is written, created,
// moved in or has its times changed. -1 when the folder cannot be watched.
WaitHandle DirChange_Open(const char* directory);
// Takes the pending notifications, so the handle waits for the next change.
void DirChange_Rearm(WaitHandle change);
void DirChange_Close(WaitHandle change);

// Waits until one of the handles is signalled: returns the index of the first signalled
// one, -1 on a failure (bad handle, more than kWaitMaxHandles) and -2 on the time-out
// (timeoutMs < 0 waits without one).
int WaitForAny(const WaitHandle* handles, int count, int timeoutMs);

}  // namespace plat
