// A frame of 5,000 pre-transformed triangles drawn in small batches, the way BSP faces
// reach the card: one fan per face, a texture change every few dozen faces. Reports
// triangles per second and how many backend draws the layer issued for the game's draws.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench/bench_card.h"
#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/card_state.h"

namespace {

constexpr int kTriangles = 5000;
constexpr int kFacesPerTexture = 40;  // consecutive faces sharing a texture
constexpr int kTextures = 8;

void BM_FrameOfSmallFaceBatches(benchmark::State& state) {
    const int trianglesPerFace = static_cast<int>(state.range(0));
    if (!benchcard::OpenOffscreenCard()) {
        state.SkipWithError("no offscreen display");
        return;
    }
    plat::GfxDevice* d = Card_Device();
    std::vector<plat::GfxTexture*> textures;
    for (int i = 0; i < kTextures; ++i) {
        plat::GfxTexture* t = nullptr;
        d->CreateTexture(64, 64, 1, 0, plat::FMT_R5G6B5, plat::POOL_MANAGED, &t);
        textures.push_back(t);
    }
    // Faces as fans of (triangles + 2) vertices spread over the screen, with depth.
    const int faces = kTriangles / trianglesPerFace;
    std::vector<CardVertex> verts;
    for (int f = 0; f < faces; ++f) {
        float cx = static_cast<float>((f * 37) % 1200 + 40), cy = static_cast<float>((f * 53) % 960 + 32);
        float rhw = 1.0f / static_cast<float>(16 + f % 400);
        for (int v = 0; v < trianglesPerFace + 2; ++v) {
            float a = static_cast<float>(v) * 6.2831853f / static_cast<float>(trianglesPerFace + 2);
            verts.push_back(CardVertex{cx + 20 * std::cos(a), cy + 20 * std::sin(a), rhw, rhw, 0xFFFFFFFFu,
                                       Fog_VertexSpecular(rhw), 0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
    }
    auto frame = [&] {
        d->ResetStats();
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 0, 0.0f);
        Card_SetWorldStates();
        Card_SetLightmapBlend(0);
        d->SetFVF(kFvfCardVertex);
        for (int f = 0; f < faces; ++f) {
            Card_BindStage0(textures[static_cast<size_t>((f / kFacesPerTexture) % kTextures)]);
            d->DrawPrimitiveUP(plat::PT_TRIANGLEFAN, static_cast<uint32_t>(trianglesPerFace),
                               &verts[static_cast<size_t>(f * (trianglesPerFace + 2))], sizeof(CardVertex));
        }
        Card_EndFrame();
    };
    // Warm-up: programs are built and the start-up canvas copies are done.
    for (int i = 0; i < 3; ++i) frame();
    uint64_t drawCalls = 0, backendDraws = 0, frames = 0;
    for (auto _ : state) {
        frame();
        drawCalls += d->stats().drawCalls;
        backendDraws += d->stats().backendDraws;
        ++frames;
    }
    for (plat::GfxTexture* t : textures) t->Release();
    state.counters["triangles_per_s"] = benchmark::Counter(static_cast<double>(faces * trianglesPerFace),
                                                           benchmark::Counter::kIsIterationInvariantRate);
    state.counters["draws_per_frame"] = static_cast<double>(drawCalls) / static_cast<double>(frames);
    state.counters["gl_draws_per_frame"] = static_cast<double>(backendDraws) / static_cast<double>(frames);
}
BENCHMARK(BM_FrameOfSmallFaceBatches)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
