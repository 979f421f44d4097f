// One frame of an effect texture drawn as a flat quad (the ground rings).
#include "objects/efx_cache.h"

#include "render/card_device.h"
#include "render/card_state.h"
#include "render/frustum.h"
#include "render/image_load.h"
#include "render/video_texture.h"
#include "render/view.h"
#include "shell/game_math.h"

// Builds a four-cornered polygon around the given centre, turns it by the angles, moves it into
// camera space and hands it to the clipper with one frame of the texture. Nothing is drawn without
// an active device, a view or a texture that has frames.
void DrawEffectQuad(const AnimTex* texture, const float* position, const float* angles, int frame, const CardView* view,
                    float halfWidth, float halfDepth, int alpha, float pull) {
    if (!gD3DActive || !texture || texture->count <= 0 || !view) return;
    // The second modulo brings negative frames into range: with 8 frames, -1 becomes 7 and 9
    // becomes 1.
    const int f = ((frame % texture->count) + texture->count) % texture->count;
    const float w = static_cast<float>(texture->frames[f].width - 1);
    const float h = static_cast<float>(texture->frames[f].height - 1);
    float centre[3] = {position[0], position[1], position[2]};
    if (pull != 0.0f) {
        float toCamera[3] = {view->position[0] - centre[0], view->position[1] - centre[1],
                             view->position[2] - centre[2]};
        Vec3_NormalizeSafe(toCamera);
        for (int i = 0; i < 3; ++i) centre[i] += toCamera[i] * pull;
    }
    float orientation[9];
    Mat3_FromAngles(orientation, angles);
    // Each row is x, y, z, u, v, with u and v in texels up to width - 1 and height - 1. The
    // corners run around the edge, so that they form one outline.
    const float corners[4][5] = {{-halfWidth, 0, halfDepth, 0, 0},
                                 {halfWidth, 0, halfDepth, w, 0},
                                 {halfWidth, 0, -halfDepth, w, h},
                                 {-halfWidth, 0, -halfDepth, 0, h}};
    ClipVertex quad[4];
    for (int i = 0; i < 4; ++i) {
        float turned[3], world[3], camera[3];
        ASM_ROTATE_VEC(corners[i], turned, orientation);
        for (int k = 0; k < 3; ++k) world[k] = turned[k] + centre[k];
        Card_WorldToCamera(view, world, camera);
        quad[i] = ClipVertex{camera[0], camera[1], camera[2], corners[i][3], corners[i][4]};
    }
    Card_SetTextureAlpha(alpha);
    ClipDrawPolygon(quad, 4, view, CLIP_INSIDE_FAR, &texture->textures[f]);
}
