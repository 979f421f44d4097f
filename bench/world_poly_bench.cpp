// Frames of the demo building's faces drawn through the world texture cache and the
// lightmap cache, seen from above: the two-pass path (one draw a triangle a pass) and the
// multitexture path (one draw a face). Reports faces per second and draws per frame; a
// flushed variant copies every texture and lightmap again each frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_card.h"
#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/card_state.h"
#include "render/world_cache.h"
#include "render/world_poly.h"
#include "tools/kit/bsp_writer.h"
#include "world/bsp.h"
#include "world/texlist.h"

namespace {

// Turns the faces of a loaded BSP map into a fixed list of screen-space polygons, then draws that
// list over and over, so the projection stays outside the timing. LoadDemoBuilding supplies the
// map, ProjectFaces builds the list, and DrawFrames, shared by three of the benchmarks, draws it
// with two flags that choose the path and the flushing. The offscreen card has to open before the
// card caches are used, and the shared gWorldCacheFrame steps once after each frame or free list
// pass.
struct Face {
    CardFacePoly poly;
    // Texture and lightmap coordinates per corner, indexed like poly.v; entries from poly.count on
    // stay zero.
    float base[kCardFacePolyMax][2];
    float light[kCardFacePolyMax][2];
    TexlistTexture* texture;
    BSPFaceLightmap* lightmap;
};

// The demo building written to a scratch folder and loaded as piece 1 of a building spoke.
BSPMap* LoadDemoBuilding() {
    static bool here = false;
    if (!here) {
        std::string dir = (std::filesystem::temp_directory_path() / "vornak-bench-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so it needs the string's own writable
        // buffer. The process stays in the new folder, and the flag lets later benchmarks reuse
        // it.
        if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) return nullptr;
        here = true;
    }
    return benchcard::DemoBuildingHere();
}

// A surface edge is a signed index: zero or above takes the edge's first vertex, below zero takes
// the second vertex of the negated index, which walks the edge backwards. Entry -7, for example,
// gives edges[7].v[1].
const float* FaceVertex(const BSPMap* map, const BSPFace& face, int i) {
    const int32_t e = map->surfEdges[face.firstSurfEdge + i];
    const int v = e >= 0 ? map->edges[e].v[0] : map->edges[-e].v[1];
    return map->vertexes[v].point;
}

// Every face projected straight down onto the screen (x and z across, height as depth).
std::vector<Face> ProjectFaces(const BSPMap* map) {
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (int v = 0; v < map->numVertexes; ++v)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], map->vertexes[v].point[k]);
            hi[k] = std::max(hi[k], map->vertexes[v].point[k]);
        }
    // One scale for both axes keeps the plan's proportions, and the + 1 avoids a division by zero
    // on a flat extent. Extents of 1199 by 1919 give min(1.0, 0.5), so 0.5.
    const float scale = std::min(1200.0f / (hi[0] - lo[0] + 1), 960.0f / (hi[2] - lo[2] + 1));
    std::vector<Face> faces;
    for (int f = 0; f < map->numFaces; ++f) {
        const BSPFace& face = map->faces[f];
        // More corners would overrun the fixed arrays in Face, and fewer than three enclose no
        // area.
        if (face.numSurfEdges < 3 || face.numSurfEdges > kCardFacePolyMax) continue;
        Face out{};
        const BSPTexInfo& info = map->texInfo[face.texInfo];
        out.texture = gTexlist.slots[info.flags & TEXINFO_TEXMASK];
        out.lightmap = &map->faceLightmaps[f];
        out.poly.count = face.numSurfEdges;
        for (int i = 0; i < face.numSurfEdges; ++i) {
            const float* p = FaceVertex(map, face, i);
            // Depth grows downwards: the highest vertex gets 8 and one 100 units lower gets 108.
            out.poly.v[i] =
                CardFacePolyVertex{20 + (p[0] - lo[0]) * scale, 32 + (p[2] - lo[2]) * scale, 8 + (hi[1] - p[1]), 0, 1};
            const float s = p[0] * info.vecs[0][0] + p[1] * info.vecs[0][1] + p[2] * info.vecs[0][2] + info.vecs[0][3];
            const float t = p[0] * info.vecs[1][0] + p[1] * info.vecs[1][1] + p[2] * info.vecs[1][2] + info.vecs[1][3];
            out.base[i][0] = s / 128.0f;
            out.base[i][1] = t / 128.0f;
            // The lightmap coordinates come from the corner number, not from the map's texture
            // axes. Corners 0 to 3 get (0, 0), (w, 0), (0, h) and (w, h), each over 16, and then
            // the cycle repeats.
            out.light[i][0] = (static_cast<float>(i % 2) * static_cast<float>(out.lightmap->width)) / 16.0f;
            out.light[i][1] = (static_cast<float>(i / 2 % 2) * static_cast<float>(out.lightmap->height)) / 16.0f;
        }
        faces.push_back(out);
    }
    return faces;
}

void DrawFrames(benchmark::State& state, bool multitexture, bool flush) {
    if (!benchcard::OpenOffscreenCard()) {
        state.SkipWithError("no offscreen display");
        return;
    }
    BSPMap* map = LoadDemoBuilding();
    if (!map) {
        state.SkipWithError("demo building not loaded");
        return;
    }
    std::vector<Face> faces = ProjectFaces(map);
    plat::GfxDevice* d = Card_Device();
    auto frame = [&] {
        d->ResetStats();
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 0, 0.0f);
        Card_SetWorldStates();
        Card_SetLightmapBlend(1);
        if (flush) {
            Card_FlushLightmapCache();
            Card_FlushWorldCache();
        }
        Card_BuildLightmapFreeList();
        if (multitexture) Card_BeginMultiTexture();
        for (Face& f : faces) {
            CardFacePoly poly = f.poly;  // the triangulation rewrites the edge flags
            if (multitexture)
                Card_DrawTexturedLightmapPoly(&poly, f.base, f.light, f.texture, 0, f.lightmap);
            else
                Card_DrawLightmapPoly(&poly, f.base, f.light, f.texture, 0, f.lightmap);
        }
        if (multitexture) Card_EndMultiTexture();
        Card_EndFrame();
        ++gWorldCacheFrame;
    };
    // Three untimed frames fill the caches first, so the unflushed runs measure the steady state.
    for (int i = 0; i < 3; ++i) frame();
    uint64_t drawCalls = 0, frames = 0;
    for (auto _ : state) {
        frame();
        drawCalls += d->stats().drawCalls;
        ++frames;
    }
    state.counters["faces"] = static_cast<double>(faces.size());
    // The invariant rate multiplies by the iteration count and divides by the elapsed time: 500
    // faces over 100 iterations in 0.5 s report 100000 per second.
    state.counters["faces_per_s"] =
        benchmark::Counter(static_cast<double>(faces.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["draws_per_frame"] = static_cast<double>(drawCalls) / static_cast<double>(frames);
}

void BM_DemoBuildingTwoPass(benchmark::State& state) { DrawFrames(state, false, false); }
void BM_DemoBuildingMultitexture(benchmark::State& state) { DrawFrames(state, true, false); }
void BM_DemoBuildingMultitextureFlushed(benchmark::State& state) { DrawFrames(state, true, true); }
BENCHMARK(BM_DemoBuildingTwoPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DemoBuildingMultitexture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DemoBuildingMultitextureFlushed)->Unit(benchmark::kMillisecond)->UseRealTime();

// The once-a-frame pass over the 6144 lightmap slots.
void BM_LightmapFreeList(benchmark::State& state) {
    if (!benchcard::OpenOffscreenCard()) {
        state.SkipWithError("no offscreen display");
        return;
    }
    Card_CreateWorldCache(0);
    for (auto _ : state) {
        Card_BuildLightmapFreeList();
        ++gWorldCacheFrame;
        benchmark::DoNotOptimize(gLightmapFreeList.count);
    }
}
BENCHMARK(BM_LightmapFreeList);

}  // namespace
