// The translucent draw queue: buckets and their order, the full pool, the flush, the shared
// dynamic buffer, and pixels of blended quads drawn after the opaque world, farthest first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/model_draw.h"
#include "render/model_lights.h"
#include "render/model_manager.h"
#include "render/model_texture.h"
#include "render/translucent_queue.h"
#include "render/view.h"
#include "tests/render/model_fixture.h"
#include "tools/kit/datakit.h"
#include "tools/kit/glb_writer.h"

using namespace cardtest;

namespace {

constexpr int kW = 640, kH = 480;
constexpr int kBody = 1;

// A quad of 800 x 800 units facing the camera (both windings, so one of them is drawn)
// with a one-colour texture; kind `index`, placed at depth z.
ZEMModel* LoadQuad(int index, const std::string& texture, const uint8_t* rgba, float z) {
    kit::GlbScene scene;
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), rgba, rgba + 4);
    scene.images.push_back({texture, kit::PngBytes(4, 4, pixels), ""});
    scene.materials.push_back({texture, 0});
    kit::GlbMesh mesh;
    mesh.name = "QUAD";
    const float corners[4][2] = {{-400, -400}, {400, -400}, {400, 400}, {-400, 400}};
    for (const auto& c : corners) {
        mesh.positions.insert(mesh.positions.end(), {c[0], 0, c[1]});
        mesh.normals.insert(mesh.normals.end(), {0, 1, 0});
        mesh.uvs.insert(mesh.uvs.end(), {0.5f, 0.5f});
    }
    mesh.primitives = {{0, {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}}};
    scene.meshes = {mesh};
    kit::GlbNode root;
    root.name = "QUAD" + std::to_string(index);
    root.mesh = 0;
    scene.nodes.push_back(root);
    std::string error;
    const std::string file = "QUAD" + std::to_string(index) + ".gr2";
    EXPECT_TRUE(kit::WriteFileBytes(".", "grn_model/" + file, kit::GlbBytes(scene), &error)) << error;
    ModelInfo_SetModel(index, file.c_str(), 1.0f);
    ZEMModel* m = LoadGrannyModel(index, 0, ZEMLOAD_NOANIM | ZEMLOAD_NOSHADOW);
    if (!m) return nullptr;
    const float pos[3] = {0, 0, z}, angles[3] = {0, 0, 0};
    SetZEMModelPlacement(m, pos, angles);
    return m;
}

void OpenQueue(Backend backend, const std::string& caps = "vs=0.0,ps=0.0") {
    plat::Gfx_SetCapsOverridesForTest(caps);
    OpenModelManager(backend, kW, kH);
    Card_InitView(&gMainView, nullptr, nullptr, kW, kH, 0, 0);
    Card_ViewSetZoom(&gMainView, gMainView.zoom);
    gModelLightCount = 0;
    gModelNoFog = 1;
}

// Queues one section of a quad model with its key at camera depth `key`; the start index
// tells the sections apart.
void QueueAt(ZEMModel* quad, float key, int startIndex) {
    const float pos[3] = {0, 0, key}, angles[3] = {0, 0, 0};
    SetZEMModelPlacement(quad, pos, angles);
    ModelInfo* info = GranModelIndex(quad);
    ZEMMeshRec& mesh = info->parts[0].meshes[0];
    Translucent_AddMeshSection(quad, info, 0, 0, 0, mesh.materials[0], mesh.vertexBuffer, mesh.indexBuffer, 4,
                               startIndex, 1);
}

std::vector<TranslucentEntry> Bucket(int b) {
    TranslucentEntry e[kTranslucentRecords];
    return std::vector<TranslucentEntry>(e, e + Translucent_BucketEntries(b, e, kTranslucentRecords));
}

int Draws() {
    int n = 0;
    for (const std::string& l : plat::Gfx_RecordedCalls()) n += l.rfind("DrawIndexedPrimitive", 0) == 0;
    return n;
}

const uint8_t kGreenHalf[4] = {0, 255, 0, 128};

}  // namespace

TEST(TranslucentQueue, KeysChooseTheirBuckets) {
    struct Case {
        float key;
        int bucket;
    };
    for (const Case c : {Case{100, 0}, Case{2000, 1}, Case{5000, 4}, Case{200000, 127}, Case{-50, 0}, Case{1024, 1},
                         Case{131071, 127}})
        EXPECT_EQ(Translucent_Bucket(c.key), c.bucket) << c.key;
}

TEST(TranslucentQueue, ABucketRunsFromTheFarthestAndEqualKeysKeepTheirOrder) {
    OpenQueue(Backend::Recording);
    ZEMModel* quad = LoadQuad(1000, "ALPHGLASS.png", kGreenHalf, 0);
    ASSERT_NE(quad, nullptr);
    // Keys 5, 3, 7, 4 and a second 5 (start index 4): bucket 0 holds 7, 5, 5', 4, 3.
    const float keys[5] = {5, 3, 7, 4, 5};
    for (int i = 0; i < 5; ++i) QueueAt(quad, keys[i], i);
    const std::vector<TranslucentEntry> b = Bucket(0);
    ASSERT_EQ(b.size(), 5u);
    const float wantKeys[5] = {7, 5, 5, 4, 3};
    const int wantStarts[5] = {2, 0, 4, 3, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(b[static_cast<size_t>(i)].key, wantKeys[i]) << i;
        EXPECT_EQ(b[static_cast<size_t>(i)].startIndex, wantStarts[i]) << i;
    }
    // Drawing takes the heads in that order, and the highest bucket first.
    QueueAt(quad, 5000, 9);
    Card_BeginFrame();
    Translucent_DrawRecord(-1);
    EXPECT_TRUE(Bucket(4).empty());
    Translucent_DrawRecord(0);
    EXPECT_EQ(Bucket(0).front().startIndex, 0);
    FlushTranslucentQueue();
    EXPECT_EQ(Translucent_QueuedCount(), 0);
    Card_EndFrame();
    FreeZEMModelInstance(quad);
}

TEST(TranslucentQueue, A257thSectionDrawsTheFarthestAtOnceAndKeepsTheModelState) {
    OpenQueue(Backend::Recording);
    ZEMModel* quad = LoadQuad(1000, "ALPHGLASS.png", kGreenHalf, 0);
    ASSERT_NE(quad, nullptr);
    Card_BeginFrame();
    for (int i = 0; i < kTranslucentRecords; ++i) QueueAt(quad, 1000.0f + static_cast<float>(i) * 10, i % 10);
    EXPECT_EQ(Translucent_QueuedCount(), kTranslucentRecords);
    // The model drawing's state before the next section: its transform, lights and tuning.
    plat::GfxDevice* d = plat::Gfx_CurrentDevice();
    const float pos[3] = {300, 0, 900}, angles[3] = {0, 0, 0};
    SetZEMModelPlacement(quad, pos, angles);
    SetZEMModelWorldTransform(quad, nullptr);
    plat::Matrix4 world;
    d->GetTransform(plat::TS_WORLD, &world);
    gModelLightCount = 2;
    gModelShaderHighlight = 0.1f;
    plat::Gfx_ClearRecordedCalls();
    ModelInfo* info = GranModelIndex(quad);
    ZEMMeshRec& mesh = info->parts[0].meshes[0];
    Translucent_AddMeshSection(quad, info, 0, 0, 0, mesh.materials[0], mesh.vertexBuffer, mesh.indexBuffer, 4, 0, 1);
    EXPECT_EQ(Draws(), 1) << "the farthest section is drawn at once";
    EXPECT_EQ(Translucent_QueuedCount(), kTranslucentRecords);
    const std::vector<TranslucentEntry> far = Bucket(Translucent_Bucket(1000.0f + 255 * 10));
    ASSERT_FALSE(far.empty());
    EXPECT_FLOAT_EQ(far.front().key, 1000.0f + 254 * 10) << "the farthest is gone";
    plat::Matrix4 after;
    d->GetTransform(plat::TS_WORLD, &after);
    EXPECT_EQ(0, std::memcmp(&world, &after, sizeof world)) << "the model's own transform is back";
    EXPECT_EQ(gModelLightCount, 2);
    EXPECT_FLOAT_EQ(gModelShaderHighlight, 0.1f);
    gModelShaderHighlight = kModelShaderHighlight;
    gModelLightCount = 0;
    FlushTranslucentQueue();
    Card_EndFrame();
    FreeZEMModelInstance(quad);
}

TEST(TranslucentQueue, AnEmptyFlushDrawsNothingAndLeavesDepthWritesOff) {
    OpenQueue(Backend::Recording);
    Card_BeginFrame();
    plat::Gfx_ClearRecordedCalls();
    FlushTranslucentQueue();
    EXPECT_EQ(Draws(), 0);
    EXPECT_EQ(gCardState.zWriteEnable, 0u);
    EXPECT_EQ(gCardState.lighting, 0u) << "the model drawing states are ended";
    EXPECT_EQ(gCardState.alphaBlendEnable, 0u);
    Card_EndFrame();
}

TEST(TranslucentQueue, DeformedVerticesAreCopiedOnlyWhenTheSharedBufferLacksThem) {
    OpenQueue(Backend::Recording);
    ZEMModel* body = LoadGrannyModel(kBody, 0, 0);
    ZEMModel* quad = LoadQuad(1000, "ALPHGLASS.png", kGreenHalf, 500);
    ASSERT_TRUE(body && quad);
    const float pos[3] = {0, -120, 500}, angles[3] = {0, 512, 0};
    SetZEMModelPlacement(body, pos, angles);
    gModelClock = 0.3f;
    Card_BeginFrame();
    DrawZEMModel(body);  // deforms the body and makes the shared buffer
    ASSERT_NE(gModelDynamicVB, nullptr);
    ModelInfo* info = GranModelIndex(body);
    ZEMMeshRec& mesh = info->parts[0].meshes[0];
    ASSERT_NE(mesh.deformer, nullptr);
    const int vertices = GetMeshVertexCount(mesh.mesh);
    auto queueBody = [&](int start) {
        Translucent_AddMeshSection(body, info, 0, 0, 0, mesh.materials[0], gModelDynamicVB, mesh.indexBuffer, vertices,
                                   start, 1);
    };
    // Body, rigid quad, body: all at the same depth, drawn in the order queued.
    queueBody(0);
    QueueAt(quad, 500, 0);
    queueBody(3);
    Translucent_Init();  // counts from here
    queueBody(0);
    QueueAt(quad, 500, 0);
    queueBody(3);
    plat::Gfx_ClearRecordedCalls();
    FlushTranslucentQueue();
    EXPECT_EQ(Draws(), 3);
    EXPECT_EQ(Translucent_DynamicCopies(), 1);
    Card_EndFrame();
    FreeZEMModelInstance(body);
    FreeZEMModelInstance(quad);
}

namespace {

// One frame: an opaque red quad at depth 2000, blended quads queued in the given order,
// the flush when asked; returns the centre pixel.
uint32_t BlendFrame(const std::vector<ZEMModel*>& translucent, ZEMModel* wall, bool flush) {
    Card_BeginFrame();
    plat::GfxDevice* d = plat::Gfx_CurrentDevice();
    d->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER | plat::CLEAR_STENCIL, 0xFF000000u, 0.0f, 0);
    d->SetRenderState(plat::RS_AMBIENT, 0xFFFFFFFFu);
    Card_EnableFog(0);  // the models keep it off (gModelNoFog)
    DrawZEMModel(wall);
    for (ZEMModel* m : translucent) DrawZEMModel(m);
    if (flush) FlushTranslucentQueue();
    Card_EndFrame();
    if (const char* keep = std::getenv("VORNAK_KEEP_PNG")) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        d->ReadPresentedFrame(&px, &w, &h);
        plat::Gfx_WritePng(keep, px, w, h);
    }
    return PresentedPixel(kW / 2, kH / 2);
}

int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

}  // namespace

// A blended quad in front of an opaque one waits for the flush, then blends over it; two
// blended quads are drawn farthest first whatever their queue order.
TEST(TranslucentQueue, BlendedQuadsAreDrawnOverTheOpaqueWorldFarthestFirst) {
    OpenQueue(Backend::Gl);
    SettleFrames();
    const uint8_t red[4] = {255, 0, 0, 255}, blueHalf[4] = {0, 0, 255, 128};
    ZEMModel* wall = LoadQuad(1000, "REDWALL.png", red, 2000);
    ZEMModel* green = LoadQuad(1001, "ALPHGREEN.png", kGreenHalf, 1000);
    ZEMModel* blue = LoadQuad(1002, "ALPHBLUE.png", blueHalf, 1500);
    ASSERT_TRUE(wall && green && blue);
    ASSERT_TRUE(GranModelIndex(green)->parts[0].meshes[0].materials[0]->flags & MATF_ALPHA);
    EXPECT_EQ(BlendFrame({green}, wall, false), 0xFF0000u) << "queued, not drawn";
    Translucent_Init();  // that frame's section is dropped
    const uint32_t one = BlendFrame({green}, wall, true);
    EXPECT_NEAR(Channel(one, 16), 127, 6) << std::hex << one;
    EXPECT_NEAR(Channel(one, 8), 128, 6) << std::hex << one;
    // Green (nearer) queued first, blue second: blue is drawn first and green over it.
    const uint32_t two = BlendFrame({green, blue}, wall, true);
    EXPECT_NEAR(Channel(two, 16), 64, 8) << std::hex << two;
    EXPECT_NEAR(Channel(two, 8), 128, 8) << std::hex << two;
    EXPECT_NEAR(Channel(two, 0), 64, 8) << std::hex << two;
    // Behind the opaque quad a blended one does not show.
    const float behind[3] = {0, 0, 2500}, angles[3] = {0, 0, 0};
    SetZEMModelPlacement(green, behind, angles);
    EXPECT_EQ(BlendFrame({green}, wall, true), 0xFF0000u);
    for (ZEMModel* m : {wall, green, blue}) FreeZEMModelInstance(m);
}
