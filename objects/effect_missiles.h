// The update and draw handlers of the flying and connecting spell visuals (sprite missiles,
// bolts, seekers, the spiral, the model missile, beams, the laser and bubbles) and the
// routines every effect handler shares: camera-facing sprites, the queued creature sprites,
// the target marker, beams, movement through the world, homing, attach points, the puff
// trail and looping sounds.
#pragma once

#include <cstdint>

struct EffectRecord;
struct CardView;

// Drawing.
void DrawSpriteQuad(const float* centre, const float* frameSize, const void* frameTexture, float halfWidth,
                    float halfHeight, const CardView* view, int alpha);
void DrawEffectSprite(int textureId, const float* position, const CardView* view, float halfWidth, float halfHeight,
                      int alpha);
// Draws and empties the queued creature sprites (in the main view).
void DrawQueuedSprites();
void DrawTargetMarker(int row, CardView* view);
void DrawBeam(const CardView* view, const float* start, const float* end, float width, int red, int green, int blue,
              int alpha);

constexpr int kEffectSpriteQueue = 320;
struct EffectSprite {
    float position[3];
    int32_t texture;
    int32_t frame;
    float size;
};
struct EffectSpriteQueue {
    EffectSprite entry[kEffectSpriteQueue];
    int32_t count;
};
extern EffectSpriteQueue gEffectSpriteQueue;
// Appends a sprite for this frame; entries past the 320th are dropped.
void QueueEffectSprite(const float* position, int texture, int frame, float size);

// Movement and aiming. EFX_MoveMissile: 0 nothing, 1 a creature or object, 4 a wall.
int EFX_MoveMissile(EffectRecord* e);
int EFX_MoveStep(EffectRecord* e);
void EFX_SteerToTarget(EffectRecord* e, float threshold);
int EFX_TrackEndpoints(EffectRecord* e);
void EFX_GetBonePosition(int32_t creatureTag, int32_t code, float* position, float* angles);
void EFX_GetAttachPoint(int32_t creatureTag, int32_t code, float* position, float* angles);
float EFX_YawTo(const float* from, const float* to);
float EFX_PitchTo(const float* from, const float* to);
void EFX_SetSound(EffectRecord* e, int cue, int emitterKind, int emitterIndex, const float* point);
// The matrix of the attach point most recently asked through EFX_GetBonePosition.
extern float gEFXLastBoneMatrix[9];

// The puff trail of a record.
void EFXTrail_Start(EffectRecord* e, int kind, const float* point, const float* direction);
void EFXTrail_Emit(EffectRecord* e, const float* point, const float* direction);
void EFXTrail_Update(EffectRecord* e);
void EFXTrail_Draw(EffectRecord* e, const CardView* view);

// Bubble groups.
void Bubbles_Clear();
int Bubbles_Start(EffectRecord* e, const float* point);
void Bubbles_Spawn(int group, int bubble, const float* point);

// Handlers.
void EFX_UpdateMissile(EffectRecord* e);
void EFX_DrawMissile(EffectRecord* e, const CardView* view);
void EFX_UpdateBolt(EffectRecord* e);
void EFX_DrawBolt(EffectRecord* e, const CardView* view);
void EFX_UpdateSeeker(EffectRecord* e);
void EFX_UpdateGroundSeeker(EffectRecord* e);
void EFX_UpdateSpiral(EffectRecord* e);
void EFX_DrawSpiral(EffectRecord* e, const CardView* view);
void EFX_UpdateModelMissile(EffectRecord* e);
void EFX_DrawModelMissile(EffectRecord* e, const CardView* view);
void EFX_UpdateBeam(EffectRecord* e);
void EFX_DrawBeamEffect(EffectRecord* e, const CardView* view);
void EFX_UpdateLaser(EffectRecord* e);
void EFX_DrawLaser(EffectRecord* e, const CardView* view);
void EFX_UpdateBubbles(EffectRecord* e);
void EFX_DrawBubbles(EffectRecord* e, const CardView* view);
void EFX_DrawNothing(EffectRecord* e, const CardView* view);
