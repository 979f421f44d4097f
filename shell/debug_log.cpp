/*
 * Appends formatted lines to the log file and wraps malloc and calloc so that a failed request
 * goes to FatalError. Both allocators take the same path: a zero size returns null at once, then
 * the request is added to gAllocTally, and only then is it tried.
 */
#include "shell/debug_log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "shell/entry.h"

namespace {
constexpr const char* kLogFileName = "debug.log";
constexpr size_t kLogLineBytes = 1024;  // one formatted line with its terminating zero
bool s_failNextAlloc = false;
bool s_quiet = false;

// The tally stops at its largest value: a long session allocates far more than 2 GB in all.
void AddToTally(int64_t bytes) {
    // Summed in 64 bits before the cap: 2147483000 plus 1000 is stored as 2147483647 instead of
    // overflowing.
    if (bytes > 0) gAllocTally = static_cast<int32_t>(std::min<int64_t>(gAllocTally + bytes, INT32_MAX));
}

bool TakeInjectedFailure() {
    bool fail = s_failNextAlloc;
    s_failNextAlloc = false;
    return fail;
}
}  // namespace

int32_t gAllocTally = 0;

void DebugLog_Clear() {
    if (FILE* f = std::fopen(kLogFileName, "w")) std::fclose(f);
}

void DebugLog(const char* format, ...) {
    char line[kLogLineBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (s_quiet) return;
    FILE* f = std::fopen(kLogFileName, "a");
    if (!f) return;
    std::fprintf(f, "%s\n", line);
    std::fclose(f);
}

void DebugLog_SetQuiet(bool quiet) { s_quiet = quiet; }

// Resets the tally only; no block is freed.
void Z4ClearAlloc() { gAllocTally = 0; }

void Z4Alloc_FailNextForTest() { s_failNextAlloc = true; }

void* Z4Malloc(int32_t size) {
    if (size == 0) return nullptr;
    AddToTally(size);
    // The size test comes first, so a negative request does not use up an injected failure.
    void* block = (size < 0 || TakeInjectedFailure()) ? nullptr : std::malloc(static_cast<size_t>(size));
    if (!block) {
        char message[256];
        std::snprintf(message, sizeof message, "ZORN4: MALLOC ERROR (Size=%d Bytes)", size);
        FatalError(message);
    }
    return block;
}

void* Z4Calloc(int32_t count, int32_t size) {
    // Multiplied in 64 bits: 65536 x 65536 cut to 32 bits would be 0 and pass for an empty
    // request.
    int64_t product = static_cast<int64_t>(count) * size;
    if (product == 0) return nullptr;
    AddToTally(product);
    void* block = (count < 0 || size < 0 || TakeInjectedFailure())
                      ? nullptr
                      : std::calloc(static_cast<size_t>(count), static_cast<size_t>(size));
    if (!block) {
        char message[256];
        std::snprintf(message, sizeof message, "ZORN4: CALLOC ERROR (Size=%d Bytes)", static_cast<int32_t>(product));
        FatalError(message);
    }
    return block;
}
