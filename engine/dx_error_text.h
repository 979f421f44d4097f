// Names of result codes, and the engine-log line written for a failed device or session
// call.
#pragma once

#include <cstdint>

// The symbolic name of a result: the graphics device's results ("D3DERR_INVALIDCALL"),
// the session results ("DPNERR_SESSIONFULL") and the common COM codes ("E_OUTOFMEMORY").
// A static text, never freed; "Unknown" for a code it does not know.
const char* DxErrorText(int32_t result);

// Writes one engine-log line describing a failed call; nothing when result is 0 (any
// other result, success codes included, is written). A null text counts as "". Forms:
// no file "%s Err(%s)"; line < 0 "%s Err(%s) (File:%s)"; else "%s Err(%s) (File:%s,%d)".
void DxTraceError(int32_t result, const char* text, const char* file, int32_t line);
