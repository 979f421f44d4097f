// The flat effect bridge: how the procedural game code drives engine effects. An effect is
// named by a small index into one table; freed indices are reused last in, first out, and a
// removed effect object is deleted only when its index is taken again. All effects read one
// shared view, whose clock advances only through cpp_fx_SetFrameView.
//
// Every function tolerates an index that names no effect (negative, past the table, or
// removed): it does nothing, or returns null, 0 or "done" as stated. Game thread only.
#pragma once

#include <cstdint>

#include "engine/ge_effect.h"

// No bound on the destination of cpp_fx_GetTriangleGeometryFVF.
constexpr uint32_t kFxUnboundedBuffer = 0xFFFFFFFFu;

// Creates a lightning effect and hands it the parameter record of `type` (see
// ge_lightning_fx.h). Returns its index, or -1 when flag is not 0 or no effect could be made.
int32_t cpp_fx_AddEffect(int32_t flag, int32_t type, const void* record);
void cpp_fx_SetEffectParams(int32_t index, int32_t type, const void* record);
// Sets the shared view: camera rows 2, 1 and 0 from the three axes (forward, up, right), row 3
// from the position; the clock moves on by the whole milliseconds of frameSeconds (the
// fraction is dropped). The projection values are kept; no effect reads them. A null vector
// leaves the view as it was.
void cpp_fx_SetFrameView(float frameSeconds, const float position[3], const float axis2[3], const float axis1[3],
                         const float axis0[3], float fieldOfView, float extra0, float extra1, float screenWidth,
                         float screenHeight);
// The effect's texture settings, or null.
EffectSettings* cpp_fx_GetEffectInfo(int32_t index);
// Advances the effect to the shared view's clock and rebuilds its geometry.
void cpp_fx_UpdateEffect(int32_t index);
// Triangles of ribbon `which` as a list of whole vertices of *outStride words (position,
// colour A<<24|R<<16|G<<8|B, u, v); *outWords is the words the list needs. With a null
// buffer only the sizes are reported. A buffer of fewer than *outWords words (when the
// capacity is given) receives nothing and the result is 0. Any null out pointer writes
// "Invalid arguments to function cpp_fx_GetTriangleGeometryFVF()" to standard error and
// returns 0; an index without an effect sets *outWords to 0 and returns 0.
int32_t cpp_fx_GetTriangleGeometryFVF(int32_t index, int32_t which, uint32_t* buffer, uint32_t* outWords,
                                      uint32_t* outStride, uint32_t* outFormat,
                                      uint32_t capacityWords = kFxUnboundedBuffer);
// 1 once the effect has run its time, or when the index names no effect.
int32_t cpp_fx_IsEffectDone(int32_t index);
// Frees the index (the object lives on until the index is reused).
void cpp_fx_RemoveEffect(int32_t index);

// The shared view (read-only outside the bridge).
const GeEffectView& cpp_fx_View();
