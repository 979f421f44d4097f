// The debug log "debug.log" and the allocators that never return null.
#pragma once

#include <cstddef>
#include <cstdint>

// Empties "debug.log". Called once, first thing at process start.
void DebugLog_Clear();

// Formats one line (at most 1023 characters, longer output is cut) and appends it to
// "debug.log" with a newline. The file is opened and closed for every line so that the
// log is complete on disk whatever happens next. A line that cannot be written is lost.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Fuzzing hook: with `quiet` set, lines are still formatted but no longer written (a
// damaged file can log thousands of lines, and the file is reopened for each).
void DebugLog_SetQuiet(bool quiet);

// Bytes requested through Z4Malloc and Z4Calloc since the last Z4ClearAlloc; it stops at
// INT32_MAX.
extern int32_t gAllocTally;

void Z4ClearAlloc();

// Returns an uninitialised block, or null for a size of 0. Never returns null otherwise:
// an exhausted heap ends the program with "ZORN4: MALLOC ERROR (Size=%d Bytes)".
void* Z4Malloc(int32_t size);

// Returns a zero-filled block of count x size bytes, or null when the product is 0.
// An exhausted heap ends the program with "ZORN4: CALLOC ERROR (Size=%d Bytes)".
void* Z4Calloc(int32_t count, int32_t size);

// Test hook: makes the next allocation of the two routines above fail as if the heap
// were exhausted.
void Z4Alloc_FailNextForTest();
