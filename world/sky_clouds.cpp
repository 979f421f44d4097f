// The sky view, the cloud and moon textures, the drifting cloud layer, the moon and the sky
// colours. Clouds and moon are quads in the sky view, clipped and projected like terrain
// triangles and drawn as screen-space fans.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/card_state.h"
#include "render/image_load.h"
#include "render/screen.h"
#include "render/video_texture.h"
#include "render/world_poly.h"
#include "shell/camera.h"
#include "shell/environment.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "shell/view_projection.h"
#include "world/sky.h"
#include "world/terrain_draw.h"
#include "world/terrain_map.h"

// Turns the moon and the clouds into textured quads. A sprite's corners go into s_quad, are given
// outcodes and leave as two triangles, either gathered in s_fan or cut by the terrain clipper.
// Sky_Load must run first, and loads textures before clouds because cloud sizes come from the
// loaded frames. In a frame Sky_Draw refreshes the view, then the moon is drawn, then the clouds,
// which drift as they are drawn. Moon and clouds share gSkyCloudColour as vertex colour, so
// whichever draws next has to set it again.
SkyCloud gSkyClouds[SKY_CLOUD_COUNT];
int32_t gSkyCloudCount = 0;
int16_t gSkyCloudOrder[SKY_CLOUD_COUNT];
AnimTex* gSkyCloudTex[2] = {nullptr, nullptr};
AnimTex* gSkyMoonTex = nullptr;
float gSkyCloudColour[3] = {255.0f, 255.0f, 255.0f};
float gSkyWaterTint[3] = {255.0f, 255.0f, 255.0f};
float gSkyMoonPos[3] = {0.0f, 0.0f, 0.0f};
CardView gSkyView;

namespace {

constexpr float kCloudDrift = 16.0f;     // sky units per second along +z
constexpr float kCloudSpread = 6144.0f;  // clouds start over x and z -3072..3072
constexpr float kCloudLow = 1024.0f;     // heights 1024..2048
constexpr float kCloudSize = 2048.0f;    // a 256-texel frame spans 2048 units
constexpr float kCloudBend = 128.0f;     // a 256-texel frame bends 128 units at the edges
constexpr float kCloudFullAlpha = 48.0f;
constexpr float kCloudClearFrom = 1536.0f;
constexpr int kCloudBlendMode = 2;
constexpr float kMoonRadius = 16384.0f;
constexpr int kMoonFrame = 4;
constexpr float kMoonScale = 6.0f;  // half size per texel
constexpr uint32_t kDelayDraw = 57600;
const float kQuadUV[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};

// The fan being built from the quads' inside triangles.
struct SkyFan {
    VideoTexture* texture = nullptr;
    CardFanVertex v[kCardFacePolyMax];
    int count = 0;
};
SkyFan s_fan;

// The four corners of the quad being emitted, with their outcodes.
struct SkyQuad {
    float p[4][3];
    int outcode[4];
} s_quad;

VideoTexture* FrameTexture(const AnimTex* t, int frame) {
    // A missing or empty texture gives null. Otherwise the frame number wraps, so a request for
    // frame 4 of a four-frame texture yields frame 0.
    if (!t || t->count <= 0 || !t->textures) return nullptr;
    return &t->textures[frame % t->count];
}

void FrameSize(const AnimTex* t, int frame, int* w, int* h) {
    *w = *h = 0;
    if (!t || t->count <= 0 || !t->frames) return;
    *w = t->frames[frame % t->count].width;
    *h = t->frames[frame % t->count].height;
}

// Eight sky units per texel: a frame 128 texels wide makes a cloud 1024 units wide. Without a
// loaded texture both sizes become 0, so this has to run after the load and again whenever the
// kind changes.
void CloudSize(SkyCloud* c) {
    int w, h;
    FrameSize(gSkyCloudTex[c->kind & 1], 0, &w, &h);
    c->width = static_cast<int32_t>(static_cast<float>(w) * kCloudSize / 256.0f);
    c->height = static_cast<int32_t>(static_cast<float>(h) * kCloudSize / 256.0f);
}

float Spread() { return static_cast<float>(Rand_Below(static_cast<uint32_t>(kCloudSpread))) - kSkyCloudRange; }

void FlushFan() {
    if (s_fan.count > 2) Card_DrawTexturedFan(s_fan.texture, s_fan.count, s_fan.v);
    s_fan.count = 0;
}

CardFanVertex EmitVertex(int corner) {
    float s[3];
    ProjectToScreenClamped(&gSkyView, s_quad.p[corner], s);
    return CardFanVertex{s[0],
                         s[1],
                         s[2],
                         kQuadUV[corner][0],
                         kQuadUV[corner][1],
                         static_cast<int32_t>(gSkyCloudColour[0]),
                         static_cast<int32_t>(gSkyCloudColour[1]),
                         static_cast<int32_t>(gSkyCloudColour[2])};
}

// Class 1 is drawn unclipped, -1 is dropped, and anything else is clipped and drawn at once as a
// fan of its own.
void EmitTriangle(int a, int b, int c) {
    const int cls = TerrQuad_TriangleClass(s_quad.outcode, a, b, c);
    if (cls == 1) {
        // Only a new fan takes a and b. A later triangle adds just c, which is right only if it
        // shares the first corner and starts its new edge at the fan's last vertex. The order in
        // EmitQuad ensures this: (1, 0, 3) then (1, 3, 2) gives the fan 1, 0, 3, 2.
        if (s_fan.count == 0) {
            s_fan.v[s_fan.count++] = EmitVertex(a);
            s_fan.v[s_fan.count++] = EmitVertex(b);
        }
        if (s_fan.count < kCardFacePolyMax) s_fan.v[s_fan.count++] = EmitVertex(c);
        return;
    }
    // The pending fan goes out first, so the triangles keep their order and a later inside
    // triangle starts afresh with all three corners.
    FlushFan();
    if (cls == -1) return;
    TerrClipVertex in[3];
    int n = 0;
    for (int i : {a, b, c}) {
        TerrClipVertex& v = in[n++];
        std::memcpy(v.p, s_quad.p[i], sizeof v.p);
        v.u = kQuadUV[i][0];
        v.v = kQuadUV[i][1];
        v.r = gSkyCloudColour[0], v.g = gSkyCloudColour[1], v.b = gSkyCloudColour[2];
    }
    CardFanVertex fan[kCardFacePolyMax];
    n = TerrQuad_ClipAndProject(in, 3, &gSkyView, fan);
    if (n >= 3) Card_DrawTexturedFan(s_fan.texture, n, fan);
}

// The quad of s_quad with `texture`: triangles (1, 0, 3) and (1, 3, 2), a fan round corner 1.
void EmitQuad(VideoTexture* texture) {
    for (int i = 0; i < 4; ++i) s_quad.outcode[i] = TerrQuad_Outcode(s_quad.p[i], &gSkyView);
    s_fan.texture = texture;
    s_fan.count = 0;
    EmitTriangle(1, 0, 3);
    EmitTriangle(1, 3, 2);
    FlushFan();
}

void BeginSkySprites() {
    // Sprites test against depth but leave none behind, so overlapping clouds blend in drawing
    // order instead of cutting each other out.
    Card_SetZWrite(0);
    Card_EnableFog(0);
    Card_SetBlendMode(kCloudBlendMode, 255);
    Card_BeginTranslucent();
    // The sprite's texture in its vertex colour, whatever the passes before left on stage 0.
    Card_SetMirroredStage0(plat::TSS_COLOROP, plat::TOP_MODULATE);
    Card_SetMirroredStage0(plat::TSS_COLORARG1, plat::TA_TEXTURE);
    Card_SetMirroredStage0(plat::TSS_COLORARG2, plat::TA_DIFFUSE);
    Card_SetMirroredState(plat::RS_SPECULARENABLE, 0);
}

void EndSkySprites() {
    Card_SetZWrite(1);
    Card_EndTranslucent();
    Card_EnableFog(1);
}

}  // namespace

void Vec3_FromAngles(float* out, float elevation, float azimuth, float radius) {
    constexpr double kTurn = 6.283185307179586 / 1024.0;
    const double e = elevation * kTurn, a = azimuth * kTurn;
    out[0] = static_cast<float>(std::cos(e) * std::cos(a) * radius);
    out[1] = static_cast<float>(std::cos(e) * std::sin(a) * radius);
    out[2] = static_cast<float>(std::sin(e) * radius);
}

// The number drawn is dropped; the effect is that every later user of the shared generator gets a
// different place in its sequence.
void Sky_RandomDelay() { Rand_Below(kDelayDraw); }

void Sky_InitView(const CardView* view) {
    const float origin[3] = {0, 0, 0};
    Card_InitViewNoCanvas(&gSkyView, nullptr, origin, gScreenWidth, gScreenHeight, 0, 0);
    // The angles must be in place before the matrix is built from them.
    std::memcpy(gSkyView.angles, view->angles, sizeof gSkyView.angles);
    Card_ViewBuildMatrix(&gSkyView);
    gSkyView.canvas = view->canvas;
    View_SetFarDistance(&gSkyView, gViewFarDistance);
    Card_ViewSetZoom(&gSkyView, gViewZoom);
}

void Sky_UpdateView(const CardView* view) {
    gSkyView.position[0] = gSkyView.position[1] = gSkyView.position[2] = 0;
    std::memcpy(gSkyView.angles, view->angles, sizeof gSkyView.angles);
    Card_ViewBuildMatrix(&gSkyView);
}

void LoadCloudTextures() {
    // The choice is made once, from the camera position at load time. Crossing the region's border
    // changes nothing until the textures are loaded again, and FreeCloudTextures must come first
    // because the pointers are overwritten here.
    const bool realm = Sky_InRealm(gMainView.position);
    gSkyCloudTex[0] = AnimTex_Load_Alpha8888(realm ? "sky/firecloud-lg.al8" : "sky/cloud-lg.al8", 1.0f);
    gSkyCloudTex[1] = AnimTex_Load_Alpha8888(realm ? "sky/firecloud-sm.al8" : "sky/cloud-sm.al8", 1.0f);
}

void FreeCloudTextures() {
    for (AnimTex*& t : gSkyCloudTex) {
        AnimTex_Free(t);
        t = nullptr;
    }
}

void Sky_LoadTextures() {
    LoadCloudTextures();
    gSkyMoonTex = AnimTex_Load_Alpha4444("sky/moon.al4", 1.0f);
}

void Sky_FreeTextures() {
    AnimTex_Free(gSkyMoonTex);
    gSkyMoonTex = nullptr;
    FreeCloudTextures();
}

void Sky_InitClouds() {
    gSkyCloudCount = SKY_CLOUD_COUNT;
    for (SkyCloud& c : gSkyClouds) {
        c.x = Spread();
        c.z = Spread();
        c.y = static_cast<float>(Rand_Below(1024)) + kCloudLow;
        c.kind = static_cast<int16_t>(Rand_Below(2));
        CloudSize(&c);
    }
    Sky_SortClouds();
}

void Sky_SortClouds() {
    // Starting again from 0, 1, 2 and so on makes the stable sort leave clouds of equal height in
    // number order, so the result does not depend on the previous order.
    for (int i = 0; i < SKY_CLOUD_COUNT; ++i) gSkyCloudOrder[i] = static_cast<int16_t>(i);
    std::stable_sort(gSkyCloudOrder, gSkyCloudOrder + SKY_CLOUD_COUNT,
                     [](int16_t a, int16_t b) { return gSkyClouds[a].y > gSkyClouds[b].y; });
}

// Brings a cloud back at the low z edge with a new place, height and kind. The order array is not
// touched, so the caller must sort afterwards.
void Sky_RespawnCloud(int cloud) {
    SkyCloud& c = gSkyClouds[cloud];
    c.x = Spread();
    c.z = -kSkyCloudRange;
    c.y = static_cast<float>(Rand_Below(1024)) + kCloudLow;
    c.kind = static_cast<int16_t>(Rand_Below(2));
    CloudSize(&c);
    // The height belongs to the kind just drawn, so CloudSize comes first. A cloud 2048 units deep
    // starts at z -5120 with its leading edge on -3072, and stays invisible until its own z nears
    // -3072.
    c.z -= static_cast<float>(c.height);
}

void Sky_Load(CardView* view) {
    Sky_InitView(view);
    Sky_LoadTextures();
    Sky_InitClouds();
}

void Sky_Free() { Sky_FreeTextures(); }

void Sky_ComputeColours() {
    const float a = Env_GetAmbientLevel(), s = 1.0f - a;
    // At ambient 1 this is 256 cut to 255 and the cloud is white. At ambient 0 it is 144, with red
    // and green 32 lower at 112, so dark clouds turn bluish.
    const float b = std::clamp(a * 112.0f + 144.0f, 32.0f, 255.0f);
    if (Sky_InRealm(gMainView.position)) {
        gSkyCloudColour[0] = 128.0f;
        gSkyCloudColour[1] = gSkyCloudColour[2] = 128.0f - 32.0f * s;
    } else {
        gSkyCloudColour[0] = gSkyCloudColour[1] = b - 32.0f * s;
        gSkyCloudColour[2] = b;
    }
    // Lifts dark colours by up to 32 without passing 255: 0 becomes 32, 112 becomes about 130, and
    // 255 stays 255.
    for (int k = 0; k < 3; ++k) gSkyWaterTint[k] = gSkyCloudColour[k] + 32.0f - 32.0f * gSkyCloudColour[k] / 255.0f;
}

// Full within 1536 units of the middle, then falling evenly to 0 at 3072; z 2304 gives 24. Farther
// out the result is negative, which the caller skips just like 0.
int Sky_CloudAlpha(float z) {
    const float d = std::fabs(z);
    if (d <= kCloudClearFrom) return static_cast<int>(kCloudFullAlpha);
    return static_cast<int>(kCloudFullAlpha - (d - kCloudClearFrom) * kCloudFullAlpha / kCloudClearFrom);
}

void Sky_UpdateMoonPosition() {
    float m =
        static_cast<float>(gWorldClock.hour * 60 + gWorldClock.minute) + static_cast<float>(gWorldClock.second) / 60.0f;
    // Counts minutes from midnight, negative before it, so 18:00 becomes -360.
    if (m >= 720.0f) m -= 1440.0f;
    // Midnight gives 256, a quarter turn, which puts the moon straight up along y; 18:00 gives 16
    // and 06:00 gives 496, both near the horizon. A day covers 960 of the 1024 steps, and the jump
    // over the remaining 64 falls at noon, from 736 to 800, when the moon is far below.
    float angle = std::fmod(m * 160.0f / 240.0f + 256.0f, 1024.0f);
    // fmod keeps the sign of its input: noon gives -224, which becomes 800.
    if (angle < 0) angle += 1024.0f;
    Vec3_FromAngles(gSkyMoonPos, 0, angle, kMoonRadius);
}

void Sky_DrawMoon() {
    // Comes before the early return, so gSkyMoonPos follows the clock even when no moon is drawn.
    Sky_UpdateMoonPosition();
    if (gCameraSkyHidden || Sky_InRealm(gMainView.position)) return;
    gSkyCloudColour[0] = gSkyCloudColour[1] = gSkyCloudColour[2] = 255.0f;
    BeginSkySprites();
    int w, h;
    FrameSize(gSkyMoonTex, kMoonFrame, &w, &h);
    const float hw = static_cast<float>(w) * kMoonScale, hh = static_cast<float>(h) * kMoonScale;
    const float* right = &gSkyView.matrix[0];
    const float* up = &gSkyView.matrix[3];
    const float sign[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    // Offsets along the view's right and up axes keep the quad facing the camera wherever the moon
    // stands.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            s_quad.p[i][k] = gSkyMoonPos[k] + sign[i][0] * hw * right[k] + sign[i][1] * hh * up[k];
    EmitQuad(FrameTexture(gSkyMoonTex, kMoonFrame));
    EndSkySprites();
}

void Sky_DrawClouds() {
    Sky_DrawMoon();
    BeginSkySprites();
    // Has to follow the moon, which left the shared colour white. It also runs while the sky is
    // hidden, so the water tint stays current.
    Sky_ComputeColours();
    float bend[2];
    for (int k = 0; k < 2; ++k) {
        int w, h;
        FrameSize(gSkyCloudTex[k], 0, &w, &h);
        bend[k] = static_cast<float>(h) * kCloudBend / 256.0f;
    }
    for (int i = 0; i < gSkyCloudCount && i < SKY_CLOUD_COUNT; ++i) {
        // Highest first means the farthest layer is blended before the lower ones that cover it
        // from below.
        SkyCloud& c = gSkyClouds[gSkyCloudOrder[i]];
        // Moves the cloud before any skip, so hidden or fully faded clouds keep drifting. At 16
        // units a second the way from -3072 to 3072 takes 384 seconds.
        c.z += gFrameSec * kCloudDrift;
        if (gCameraSkyHidden) continue;
        const int alpha = Sky_CloudAlpha(c.z);
        if (alpha <= 0) continue;
        const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
        const float corners[4][3] = {
            {c.x, c.y, c.z}, {c.x + w, c.y, c.z}, {c.x + w, c.y, c.z + h}, {c.x, c.y, c.z + h}};
        std::memcpy(s_quad.p, corners, sizeof corners);
        const float b = bend[c.kind & 1];
        // Bends the outer edge down towards the horizon: corners 0 and 1 for negative z, 2 and 3
        // for positive. With a bend of 128, a cloud at z -1536 has its outer edge 64 units lower.
        if (c.z < 0) {
            s_quad.p[0][1] -= -c.z / kSkyCloudRange * b;
            s_quad.p[1][1] -= -c.z / kSkyCloudRange * b;
        } else if (c.z > 0) {
            s_quad.p[2][1] = c.y - c.z / kSkyCloudRange * b;
            s_quad.p[3][1] = c.y - c.z / kSkyCloudRange * b;
        }
        Card_SetTextureAlpha(alpha);
        EmitQuad(FrameTexture(gSkyCloudTex[c.kind & 1], 0));
    }
    EndSkySprites();
    // Respawning waits until the drawing loop is done, because sorting inside it would reorder
    // gSkyCloudOrder under the loop and could skip or repeat clouds. Drift leaves heights alone,
    // so a sort is needed only after a respawn.
    bool moved = false;
    for (int i = 0; i < gSkyCloudCount && i < SKY_CLOUD_COUNT; ++i)
        if (gSkyClouds[i].z >= kSkyCloudRange) {
            Sky_RespawnCloud(i);
            moved = true;
        }
    if (moved) Sky_SortClouds();
}

void Sky_Draw(CardView* view) {
    Sky_UpdateView(view);
    // The planes are taken from gSkyView, so they must follow the update of its angles and matrix.
    View_ComputeFrustumPlanesWide(&gSkyView);
    Card_SetWorldStates();
    Sky_DrawClouds();
}
