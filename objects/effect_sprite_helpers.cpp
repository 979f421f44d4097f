// Small routines the storm and spot effect handlers share.
#include <cmath>

#include "creatures/monster_data.h"
#include "objects/aura_local.h"
#include "objects/effect_missiles.h"
#include "objects/efx_cache.h"
#include "objects/gobj.h"
#include "render/image_load.h"
#include "render/video_texture.h"

// Gives the effect handlers creature lookup, a nudge of a point toward the viewer, frame counts
// and the drawing of one texture frame. The lookups answer null or 0 when there is nothing to
// find, and handlers must test for that.
const MonsterData* EFX_CreatureInUse(int32_t tag) {
    const int row = ObjTag_ToRow(tag);
    return row >= 0 && Monster[row].inUse ? &Monster[row] : nullptr;
}

void EFX_PullToward(const float* point, const float* eye, float pull, float* out) {
    float d[3] = {eye[0] - point[0], eye[1] - point[1], eye[2] - point[2]};
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A point at the eye has no direction to move in, so it is returned unmoved and the division
    // by zero is avoided.
    for (int i = 0; i < 3; ++i) out[i] = point[i] + (len > 0.0f ? d[i] / len * pull : 0.0f);
}

int EFX_TextureFrames(int id) {
    const AnimTex* t = EFXCACHE_GetItemData(id);
    return t ? t->count : 0;
}

void EFX_DrawTextureFrame(const AnimTex* texture, int frame, const float* centre, float halfWidth, float halfHeight,
                          const CardView* view, int alpha) {
    if (!texture || texture->count <= 0) return;
    // The remainder keeps the sign of frame, so the count is added: frame -1 of 4 gives -1, then
    // 3.
    const int f = ((frame % texture->count) + texture->count) % texture->count;
    const float size[2] = {static_cast<float>(texture->frames[f].width), static_cast<float>(texture->frames[f].height)};
    DrawSpriteQuad(centre, size, texture->textures ? &texture->textures[f] : nullptr, halfWidth, halfHeight, view,
                   alpha);
}
