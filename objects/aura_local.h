// Shared by the storm, lightning, aura, ring and burst handlers.
#pragma once

#include <cstdint>

struct AnimTex;
struct CardView;
struct MonsterData;

// The creature a tag names when its row is in use, else null.
const MonsterData* EFX_CreatureInUse(int32_t tag);
// `point` moved `pull` units toward `eye`, into `out`.
void EFX_PullToward(const float* point, const float* eye, float pull, float* out);
// Frame count of effect texture `id` (loading it), 0 when it cannot be had.
int EFX_TextureFrames(int id);
// Frame `frame` (mod its count) of a texture as a camera-facing sprite at camera-space
// `centre`; nothing for a null or empty texture.
void EFX_DrawTextureFrame(const AnimTex* texture, int frame, const float* centre, float halfWidth, float halfHeight,
                          const CardView* view, int alpha);
