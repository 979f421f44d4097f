// Error names for result codes, and the trace line the engine writes for a failed call.
#pragma once

#include <cstdint>

// The symbolic name of a result ("DPNERR_SESSIONFULL"); a static text, "Unknown" for a
// code it does not know.
const char* DxErrorText(int32_t result);

// Writes one engine-log line for a failed call; nothing when result is 0.
// Forms: "%s Err(%s)" (no file), "%s Err(%s) (File:%s)" (line < 0), "%s Err(%s) (File:%s,%d)".
void DxTraceError(int32_t result, const char* text, const char* file, int32_t line);
