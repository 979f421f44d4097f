// Drawing the water: the device set-up shared by the BSP surfaces and the terrain water,
// the waves of the fixed-function path, the surfaces seen by the BSP drawing, and the
// terrain water quads with the sky's tint.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/card_state.h"
#include "render/model_draw.h"
#include "render/model_lights.h"
#include "render/model_manager.h"
#include "render/model_shaders.h"
#include "render/video_texture.h"
#include "render/view.h"
#include "render/water_fx.h"
#include "render/world_cache.h"
#include "world/bsp.h"
#include "world/bsp_draw.h"
#include "world/foliage_buffers.h"
#include "world/sky.h"
#include "world/terrain_draw.h"
#include "world/terrain_map.h"
#include "world/water_surface.h"

using namespace plat;

namespace {

// Draws the water in two passes that share Water_BeginDraw and Water_EndDraw, which must be called
// as a pair. Water_MarkFaceSeen flags BSP surfaces, and DrawWaterSurfaces later draws the flagged
// ones with their lightmaps. Sky_DrawTerrainWaterQuad tints terrain quads and hands them on, and
// DrawTerrainWater draws what gTerrWaterList holds in batches and empties it. With water shaders
// on, the set-up comes from Water_Render; otherwise fixed texture stages are used and
// WaterSurface_UpdateVertices moves the waves on the CPU.
constexpr float kWaveAmplitude = 0.5f;
constexpr float kWaveScale = 64.0f;  // world units per unit of wave height
constexpr float kNormalStep = 1024.0f;
constexpr float kForwardShift = 0.01f;
constexpr float kCoordShift = 1.5f;
constexpr int kTerrainBatch = kWaterVertexCount;  // vertices of one terrain water batch
static_assert(kTerrainBatch <= kFoliageQuadVertices, "a batch is drawn with the shared quad indices");
constexpr uint32_t kTerrainAlpha = 0xF0000000u;  // fixed-function terrain water opacity
constexpr float kWaterLight[3] = {108.0f, 162.0f, 135.0f};

void Normalise(float* v) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0)
        for (int k = 0; k < 3; ++k) v[k] /= l;
}

// Relies on a default Matrix4 being the identity; the translation sits in the fourth row.
Matrix4 Translation(const float* p) {
    Matrix4 m;
    m.m[3][0] = p[0];
    m.m[3][1] = p[1];
    m.m[3][2] = p[2];
    return m;
}

void StageState(GfxDevice* d, int stage, TextureStageState state, uint32_t value) {
    if (stage == 0)
        Card_SetMirroredStage0(state, value);
    else
        d->SetTextureStageState(stage, state, value);
}

// Draws one surface between Water_BeginDraw and Water_EndDraw. Unseen surfaces and those without
// buffers are skipped.
void WaterSurface_Draw(BSPMap* map, WaterSurface* s) {
    GfxDevice* d = Card_Device();
    if (!d || !s->seen || !s->indexBuffer) return;
    const Matrix4 world = Translation(s->centre);
    float sAxis[3], tAxis[3];
    BSP_PlaneLightmapAxes(map, s->face->planeIndex, sAxis, tAxis);
    BSPFaceLightmap* lm = map->faceLightmaps ? &map->faceLightmaps[s->faceIndex] : nullptr;
    if (lm && lm->dynMask != 0) {
        const float axes[6] = {sAxis[0], sAxis[1], sAxis[2], tAxis[0], tAxis[1], tAxis[2]};
        // Runs before the lightmap texture is fetched, so that the fetch comes after the lights
        // are added.
        BSP_AddDynamicLightsToFace(map, s->faceIndex, axes);
    }
    VideoTexture* light = lm && lm->texels ? Card_GetFaceLightmap(lm) : nullptr;
    // Null is still bound below, so a surface without a lightmap doesn't inherit the previous
    // one's.
    GfxTexture* lightTexture = light ? light->texture : nullptr;
    if (gWaterMeshShaders && gWaterShadersOn) {
        d->SetTexture(2, lightTexture);
        const float eye[4] = {gMainView.position[0], gMainView.position[1], gMainView.position[2], 1.0f};
        Water_SetShaderConstants(world, eye);
        d->SetStreamSource(0, s->vertexBuffer, 0, kWaterShaderVertexBytes);
    } else {
        // Rewrites the whole vertex buffer for each draw; the view matrix from element 6 serves as
        // the forward axis.
        WaterSurface_UpdateVertices(s, gMainView.position, &gMainView.matrix[6]);
        d->SetTexture(1, lightTexture);
        d->SetTransform(TS_WORLD, world);
        d->SetStreamSource(0, s->vertexBuffer, 0, kWaterFixedVertexBytes);
    }
    d->SetIndices(s->indexBuffer);
    Card_SetMirroredState(RS_CULLMODE, CULL_NONE);
    d->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, static_cast<uint32_t>(s->vertexCount), 0,
                            static_cast<uint32_t>(s->triangleCount));
    if (!gWaterMeshShaders || !gWaterShadersOn) DisableZEMModelLights();
}

}  // namespace

// Four terms of 1 - cos, each 0 to 2, with weights that sum to 1 after the amplitude, so the
// result is never negative. At x = z = 0 and t = pi it is 0.4 + 0.6 + 0.1 + 0.8 = 1.9. It depends
// on world position only, so surfaces that meet at a point move together there.
float Water_WaveHeight(float x, float z, float t) {
    const float a = kWaveAmplitude, s = x + z;
    return (1 - std::cos(0.001f * x + 0.0025f * z + t)) * 0.4f * a +
           (1 - std::cos(0.0025f * x + 0.001f * z + t)) * 0.6f * a + (1 - std::cos(0.005f * s + 2.5f * t)) * 0.2f * a +
           (1 - std::cos(0.001f * s + t)) * 0.8f * a;
}

void WaterSurface_UpdateVertices(WaterSurface* s, const float* camera, const float* forward) {
    // The two world axes the texture runs along: x and z on a level face, else y with the other.
    static const int kAxes[3][2] = {{0, 2}, {1, 2}, {0, 1}};
    const int a0 = kAxes[s->axis][0], a1 = kAxes[s->axis][1];
    const float base0 = std::trunc(s->mins[a0] / kWaterTexRepeat) * kWaterTexRepeat;
    const float base1 = std::trunc(s->mins[a1] / kWaterTexRepeat) * kWaterTexRepeat;
    // The texture shifts against the camera: at 4096 along the axis this is 0.75. The jump at each
    // multiple of 16384 is one whole repeat.
    const float u0 = 1.0f - std::fmod(camera[a0], kWaterTexRepeat) / kWaterTexRepeat;
    const float v0 = 1.0f - std::fmod(camera[a1], kWaterTexRepeat) / kWaterTexRepeat;
    const float t = gModelClock;
    const size_t n = std::min(s->vertices.size(), s->restHeights.size());
    for (size_t i = 0; i < n; ++i) {
        WaterVertex& v = s->vertices[i];
        const float wx = v.p[0] + s->centre[0], wz = v.p[2] + s->centre[2];
        // Read before p[1] is overwritten, so this is the height left by the previous update, or
        // the rest height the first time.
        const float wy = v.p[1] + s->centre[1];
        // Starts from the rest height each time, so waves never add up over frames. A wave height
        // of 1.9 lifts the vertex by 121.6 units.
        v.p[1] = Water_WaveHeight(wx, wz, t) * kWaveScale + s->restHeights[i];
        auto h = [&](float dx, float dz) { return Water_WaveHeight(wx + dx, wz + dz, t); };
        const float D = kNormalStep;
        // The three samples at +D in x minus the three at -D; nz does the same along z.
        const float nx = h(D, D) - h(-D, -D) - (h(-D, D) - h(D, -D)) + h(D, 0) - h(-D, 0);
        const float nz = h(D, D) - h(-D, -D) + h(0, D) - h(0, -D) + h(-D, D) - h(D, -D);
        // Two strengths of the same slope: n1 tilts strongly and sets the shading, n2 barely tilts
        // and nudges the texture. For nx = 4 and nz = 0, n1 is (0.8, 0.6, 0) while n2 leans only
        // about 0.05.
        float n1[3] = {nx, 3.0f, nz}, n2[3] = {nx, 80.0f, nz};
        Normalise(n1);
        Normalise(n2);
        float toEye[3] = {camera[0] - wx, camera[1] - wy, camera[2] - wz};
        Normalise(toEye);
        const float dot = std::fabs(n1[0] * toEye[0] + n1[1] * toEye[1] + n1[2] * toEye[2]);
        // Facing the wave (dot 1) gives grey 91 and alpha 255, a grazing view grey 255 and alpha
        // 240. The multiplication below copies the grey into red, green and blue.
        const uint32_t grey = static_cast<uint32_t>(static_cast<int>(255.0f - 164.0f * dot)) & 0xFFu;
        const uint32_t alpha = static_cast<uint32_t>(static_cast<int>(240.0f + 15.0f * dot)) & 0xFFu;
        v.colour = alpha << 24 | grey * 0x010101u;
        const float w[3] = {wx, wy, wz};
        v.u = (w[a0] - base0) / kWaterTexRepeat + forward[a0] * kForwardShift + n2[a0] + u0 + kCoordShift;
        v.v = (w[a1] - base1) / kWaterTexRepeat + forward[a1] * kForwardShift + n2[a1] + v0 + kCoordShift;
    }
    void* data = nullptr;
    if (!s->vertexBuffer || s->vertexBuffer->Lock(0, 0, &data, 0) != GFX_OK) return;
    auto* out = static_cast<uint8_t*>(data);
    // Never writes past the buffer, even if it holds fewer vertices of this size than the mesh
    // has.
    const size_t room = s->vertexBuffer->length() / kWaterFixedVertexBytes;
    for (size_t i = 0; i < n && i < room; ++i, out += kWaterFixedVertexBytes) {
        const WaterVertex& v = s->vertices[i];
        std::memcpy(out, v.p, 12);
        std::memcpy(out + 12, &v.colour, 4);
        std::memcpy(out + 16, &v.u, 16);
    }
    s->vertexBuffer->Unlock();
}

// The caller doesn't say which piece the face belongs to, so every piece is tried and the face's
// address picks the right one. The mark lasts until the surfaces are rebuilt or freed.
void Water_MarkFaceSeen(const BSPFace* face, int faceIndex) {
    for (int m = 0; m < gWaterMapCount; ++m) {
        if (!gWaterSurfaces || !gWaterSurfaces[m] || gWaterFaceCount[m] <= faceIndex || faceIndex < 0) continue;
        WaterSurface* s = gWaterSurfaces[m][faceIndex];
        if (s && s->face == face) {
            s->seen = 1;
            gWaterAnySeen = 1;
        }
    }
}

// Ends the model shader before setting any water state. For terrain on the fixed path the vertex
// format is left to the caller.
void Water_BeginDraw(int terrain) {
    ModelShader_End();
    ZEMGranny_SetViewTransform();
    if (gWaterShadersOn) {
        Water_Render(terrain, gModelClock);
        return;
    }
    GfxDevice* d = Card_Device();
    if (!d) return;
    Card_BindStage0(gWaterSurfaceTexture);
    Card_SetMirroredState(RS_CULLMODE, CULL_NONE);
    Card_SetMirroredState(RS_LIGHTING, 0);
    Card_SetMirroredState(RS_SPECULARENABLE, 0);
    // Nearer depths are greater here, as the world's GREATEREQUAL restored in Water_EndDraw shows;
    // the strict test rejects water at equal depth.
    Card_SetMirroredState(RS_ZFUNC, CMP_GREATER);
    Card_SetMirroredState(RS_ZWRITEENABLE, 1);
    Card_SetMirroredState(RS_FOGENABLE, 1);
    Card_SetMirroredState(RS_ALPHABLENDENABLE, 1);
    Card_SetMirroredState(RS_SRCBLEND, BLEND_SRCALPHA);
    Card_SetMirroredState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    Card_SetMirroredState(RS_ALPHATESTENABLE, 0);
    StageState(d, 0, TSS_COLOROP, TOP_MODULATE);
    StageState(d, 0, TSS_COLORARG1, TA_TEXTURE);
    StageState(d, 0, TSS_COLORARG2, terrain ? TA_DIFFUSE : TA_CURRENT);
    // Opacity comes from the vertex colour alone, not from the texture's alpha.
    StageState(d, 0, TSS_ALPHAOP, TOP_SELECTARG1);
    StageState(d, 0, TSS_ALPHAARG1, terrain ? TA_DIFFUSE : TA_CURRENT);
    d->SetTextureStageState(0, TSS_TEXCOORDINDEX, 0);
    if (terrain) {
        // Terrain water has no lightmap, so the second stage stays off.
        StageState(d, 1, TSS_COLOROP, TOP_DISABLE);
        StageState(d, 1, TSS_ALPHAOP, TOP_DISABLE);
        return;
    }
    // Multiplies by the lightmap, read with the second coordinate set, and passes the alpha
    // through.
    StageState(d, 1, TSS_COLOROP, TOP_MODULATE);
    StageState(d, 1, TSS_COLORARG1, TA_TEXTURE);
    StageState(d, 1, TSS_COLORARG2, TA_CURRENT);
    StageState(d, 1, TSS_ALPHAOP, TOP_SELECTARG1);
    StageState(d, 1, TSS_ALPHAARG1, TA_CURRENT);
    StageState(d, 1, TSS_TEXCOORDINDEX, 1);
    d->SetFVF(FVF_XYZ | FVF_DIFFUSE | FVF_TEX2);
}

// Unbinds the textures before restoring states, so no lightmap leaks into later draws. The shader
// flag must not change between begin and end.
void Water_EndDraw() {
    GfxDevice* d = Card_Device();
    if (!d) return;
    d->SetTextureStageState(1, TSS_COLOROP, TOP_DISABLE);
    d->SetTextureStageState(1, TSS_ALPHAOP, TOP_DISABLE);
    d->SetTexture(1, nullptr);
    if (gWaterShadersOn) {
        d->SetTexture(2, nullptr);
        Water_EndPass();
    }
    // Back to the world's opaque states for what follows.
    Card_BindStage0(nullptr);
    Card_SetMirroredStage0(TSS_COLOROP, TOP_MODULATE);
    Card_SetMirroredStage0(TSS_COLORARG1, TA_TEXTURE);
    Card_SetMirroredStage0(TSS_COLORARG2, TA_DIFFUSE);
    Card_SetMirroredStage0(TSS_ALPHAOP, TOP_MODULATE);
    Card_SetMirroredStage0(TSS_ALPHAARG1, TA_TEXTURE);
    Card_SetMirroredState(RS_ALPHABLENDENABLE, 0);
    Card_SetMirroredState(RS_CULLMODE, CULL_CCW);
    Card_SetMirroredState(RS_ZFUNC, CMP_GREATEREQUAL);
    d->SetTransform(TS_WORLD, Matrix4{});
}

void DrawWaterSurfaces(BSPMapSlot* pieces) {
    // gWaterAnySeen is set only through an existing surface and cleared when they are freed, so
    // past this line the tables exist.
    if (!gWaterAnySeen || !pieces || !Card_Device()) return;
    Water_BeginDraw(0);
    for (int m = 0; m < gWaterMapCount; ++m) {
        // `pieces` must be in the order given to BuildWaterSurfaces, as tables and maps are
        // matched by index.
        if (!gWaterSurfaces[m] || !pieces[m].map) continue;
        for (int f = 0; f < gWaterFaceCount[m]; ++f)
            if (WaterSurface* s = gWaterSurfaces[m][f]) WaterSurface_Draw(pieces[m].map, s);
    }
    Water_EndDraw();
}

void Sky_DrawTerrainWaterQuad(const CardView* view, const float corners[4][3]) {
    int codes[4];
    for (int i = 0; i < 4; ++i) codes[i] = TerrQuad_Outcode(corners[i], view);
    // The quad is dropped only when both of its triangles are classed -1.
    if (TerrQuad_TriangleClass(codes, 0, 1, 2) == -1 && TerrQuad_TriangleClass(codes, 0, 2, 3) == -1) return;
    TerrWaterVertex out[4];
    // Puts corner 0 in out[2], the vertex DrawTerrainWater takes as the quad's texture base.
    const int order[4] = {3, 2, 0, 1};
    for (int k = 0; k < 4; ++k) {
        const float* c = corners[order[k]];
        const TerrainVertex* tv =
            TerrQuad_WindowVertex(static_cast<int>(c[0] / 1024.0f), static_cast<int>(c[2] / 1024.0f));
        // Where the window has no vertex the light is 0 and the corner turns black.
        const int l = tv ? tv->light : 0;
        int rgb[3];
        for (int i = 0; i < 3; ++i)
            rgb[i] = static_cast<int>(static_cast<float>(l * static_cast<int>(kWaterLight[i]) / 255) *
                                      gSkyWaterTint[i] / 255.0f);
        out[k] = TerrWaterVertex{c[0] + gTerrOrigin[0], c[1] + gTerrOrigin[1], c[2] + gTerrOrigin[2],
                                 Card_MakeARGB(rgb[0], rgb[1], rgb[2], 255)};
    }
    TerrQuad_AddWaterQuad(out);
}

// Every way out resets gTerrWaterCount, so undrawn quads are not carried over.
void DrawTerrainWater() {
    GfxDevice* d = Card_Device();
    if (!d || gTerrWaterCount == 0 || !gWaterVertexBuffer) {
        gTerrWaterCount = 0;
        return;
    }
    Water_BeginDraw(1);
    Card_SetMirroredState(RS_CULLMODE, CULL_NONE);
    if (gWaterShadersOn) {
        const float eye[4] = {gMainView.position[0], gMainView.position[1], gMainView.position[2], 1.0f};
        Water_SetShaderConstants(Matrix4{}, eye);
    } else {
        d->SetFVF(kWaterTerrainFvf);
        d->SetTransform(TS_WORLD, Matrix4{});
    }
    GfxBuffer* indices = Foliage_QuadIndices(d);
    d->SetStreamSource(0, gWaterVertexBuffer, 0, kWaterVertexBytes);
    d->SetIndices(indices);
    // Drops an incomplete last quad, then works from the end of the list towards its start. With a
    // batch of 400, 1002 vertices would be drawn as 600-999, 200-599 and 0-199.
    int end = gTerrWaterCount - gTerrWaterCount % 4;
    while (end > 0 && indices) {
        const int batch = std::min(end, kTerrainBatch);
        const int first = end - batch;
        void* data = nullptr;
        // Each batch refills the buffer from its start. A failed lock ends the drawing but still
        // reaches Water_EndDraw.
        if (gWaterVertexBuffer->Lock(0, static_cast<uint32_t>(batch * kWaterVertexBytes), &data, 0) != GFX_OK) break;
        auto* out = static_cast<uint8_t*>(data);
        for (int q = first; q < end; q += 4) {
            const TerrWaterVertex* quad = &gTerrWaterList[q];
            // The base is a whole number of repeats, so quads with different bases still line up.
            // For x = 20480 it is 16384, and a vertex at 21504 gets 1.3125.
            const float tx = std::trunc(quad[2].x / kWaterTexRepeat) * kWaterTexRepeat;
            const float tz = std::trunc(quad[2].z / kWaterTexRepeat) * kWaterTexRepeat;
            for (int k = 0; k < 4; ++k, out += kWaterVertexBytes) {
                const TerrWaterVertex& v = quad[k];
                // The shader path keeps the queued alpha of 255; the fixed path uses 240 instead.
                const uint32_t colour = gWaterShadersOn ? v.colour : ((v.colour & 0xFFFFFFu) | kTerrainAlpha);
                const float uv[2] = {(v.x - tx) / kWaterTexRepeat + 1.0f, (v.z - tz) / kWaterTexRepeat + 1.0f};
                std::memcpy(out, &v.x, 12);
                std::memcpy(out + 12, &colour, 4);
                std::memcpy(out + 16, uv, 8);
            }
        }
        gWaterVertexBuffer->Unlock();
        d->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, static_cast<uint32_t>(batch), 0,
                                static_cast<uint32_t>(batch / 2));
        end = first;
    }
    Water_EndDraw();
    gTerrWaterCount = 0;
}
