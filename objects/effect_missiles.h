// The update and draw handlers of the flying and connecting spell visuals (sprite missiles,
// bolts, seekers, the spiral, the model missile, beams, the laser and bubbles; declared with
// the other handlers) and the routines every effect handler shares: camera-facing sprites,
// the queued creature sprites, the target marker, beams, movement through the world, homing,
// attach points, the puff trail and looping sounds.
#pragma once

#include <cstdint>

#include "objects/effect_handlers.h"

// Drawing.
// A camera-facing textured quad around a camera-space centre; `frameSize` is the frame's
// texel width and height, `frameTexture` the frame's card texture.
// Outside a sprite batch each quad is one draw.
void DrawSpriteQuad(const float* centre, const float* frameSize, const void* frameTexture, float halfWidth,
                    float halfHeight, const CardView* view, int alpha);
// A sprite batch: between these, DrawSpriteQuad gathers consecutive sprites of one texture
// into one draw, in the order given, and sets the texture and its alpha only when they change.
// With `frameSheets`, the frames of an effect texture packed into a sheet count as one
// texture, so sprites of any of its frames share the draw. A sheet costs the software
// rasteriser more per pixel than a frame's own texture: batches of sprites that cover much of
// the screen (the emitters) are cheaper without it. The outermost begin decides.
// The caller keeps the render states unchanged inside (the ambient colour may change);
// batches nest, the outermost end draws what is left.
void EFX_BeginSpriteBatch(bool frameSheets = false);
void EFX_EndSpriteBatch();

// Counts since start: sprites gathered (left after clipping) and their draw calls.
struct EffectSpriteStats {
    int64_t sprites;
    int64_t draws;
};
extern EffectSpriteStats gEffectSpriteStats;
// Frame `frame` (wrapped) of effect texture `texture` as a sprite at a world point, inside
// the caller's translucent bracket.
void DrawEffectFrame(int texture, int frame, const float* world, const CardView* view, float halfWidth,
                     float halfHeight, int alpha);
// A textured beam of lit segments between two points.
void DrawBeam(const CardView* view, const float* start, const float* end, float width, int red, int green, int blue,
              int alpha);

// A flat untextured quad along the segment a..b, `side` wide each way, in an opaque colour.
void DrawFlatQuad(const CardView* view, const float* a, const float* b, const float* side, int red, int green,
                  int blue);

// Movement and aiming. EFX_MoveMissile: 0 nothing, 1 a creature or object, 4 a wall.
int EFX_MoveMissile(EffectRecord* e);
// Nonzero when a wall shortened `step`.
int EFX_MoveStep(EffectRecord* e);
// Turns the direction toward the target creature while it stays inside the cone of
// `threshold` (cosine; -1 stands for 0.9) around the start direction.
void EFX_SteerToTarget(EffectRecord* e, float threshold);
// Moves a connecting effect's ends onto its owner and target; the target row or -1.
int EFX_TrackEndpoints(EffectRecord* e);
void EFX_GetAttachPoint(int32_t creatureTag, int32_t code, float* position, float* angles);
float EFX_YawTo(const float* from, const float* to);
float EFX_PitchTo(const float* from, const float* to);

// The puff trail of a record.
void EFXTrail_Start(EffectRecord* e, int kind, const float* point, const float* direction);
void EFXTrail_Emit(EffectRecord* e, const float* point, const float* direction);
void EFXTrail_Update(EffectRecord* e);
void EFXTrail_Draw(EffectRecord* e, const CardView* view);

// Bubble groups.
void Bubbles_Spawn(int group, int bubble, const float* point);
