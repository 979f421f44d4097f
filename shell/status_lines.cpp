#include "shell/status_lines.h"

#include <cstdio>

#include "shell/service_calls.h"

namespace {
constexpr int kStatusTextBytes = 80;
char s_last[kStatusTextBytes] = {};
}  // namespace

int StatusText_Add(const char* text) {
    std::snprintf(s_last, sizeof s_last, "%s", text ? text : "");
    return 1;
}

const char* StatusText_Last() { return s_last; }
void OnScreenText_Draw() { ServiceCall_Note("OnScreenText_Draw()"); }
