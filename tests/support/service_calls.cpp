/*
 * Keeps one process-wide list of formatted lines that callers append to, read back, count by
 * prefix or clear.
 */
#include "tests/support/service_calls.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
constexpr size_t kMaxNotedCalls = 4096;  // older runs are not kept beyond this
std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}
}  // namespace

void ServiceCall_Note(const char* format, ...) {
    // A full list drops new lines and keeps the oldest, so counts stand still until
    // ServiceCall_Clear.
    if (Lines().size() >= kMaxNotedCalls) return;
    char line[256];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 255 characters and its terminating zero.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Lines().emplace_back(line);
}

const std::vector<std::string>& ServiceCall_Lines() { return Lines(); }

void ServiceCall_Clear() { Lines().clear(); }

int ServiceCall_Count(const char* prefix) {
    int n = 0;
    size_t len = std::strlen(prefix);
    for (const std::string& line : Lines())
        if (line.compare(0, len, prefix) == 0) ++n;
    return n;
}
