// Stencil shadow volumes: shadow meshes built from small models (welding, edges, holes,
// materials), the caster queue's limits, the darkening grid, and pixels of a box's shadow on
// a wall through both stencil paths, depth-pass and depth-fail.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "objects/gobj.h"
#include "platform/gfx/gfx.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/shadow_volumes.h"
#include "render/view.h"
#include "shell/config.h"
#include "shell/frame_clock.h"
#include "tests/render/model_coll_fixture.h"
#include "tests/render/model_fixture.h"
#include "tools/kit/datakit.h"
#include "tools/kit/glb_writer.h"

using namespace cardtest;

namespace {

constexpr int kW = 640, kH = 480;
constexpr uint32_t kWall = 0x808080;

// The twelve triangles of colltest::BoxMesh, face by face (two triangles a face).
kit::GlbMesh Box(const std::string& name, float half, int dropFaces = 0) {
    kit::GlbMesh m = colltest::BoxMesh(name, -half, half, -half, half, -half, half);
    m.primitives[0].indices.resize(m.primitives[0].indices.size() - static_cast<size_t>(dropFaces) * 6);
    return m;
}

// The same box with four vertices of its own on every face (24 vertices to weld).
kit::GlbMesh SplitBox(const std::string& name, float half) {
    kit::GlbMesh box = Box(name, half);
    kit::GlbMesh m;
    m.name = name;
    for (uint32_t i : box.primitives[0].indices) {
        m.positions.insert(m.positions.end(), box.positions.begin() + i * 3, box.positions.begin() + i * 3 + 3);
        m.normals.insert(m.normals.end(), {0, 0, 1});
        m.uvs.insert(m.uvs.end(), {0, 0});
    }
    m.primitives = {{0, {}}};
    for (uint32_t i = 0; i < box.primitives[0].indices.size(); ++i) m.primitives[0].indices.push_back(i);
    return m;
}

// Writes a one-mesh model of kind `index` whose material has the texture `texture` ("" for
// none) and loads an instance of it (its shadow meshes built with the load flags).
ZEMModel* LoadCaster(int index, const std::string& name, const kit::GlbMesh& mesh, int flags,
                     const std::string& texture = "") {
    kit::GlbScene scene = colltest::PropScene(name, {mesh});
    if (!texture.empty()) {
        std::vector<uint8_t> rgba(4 * 4 * 4, 200);
        scene.images.push_back({texture, kit::PngBytes(4, 4, rgba), ""});
        scene.materials[0].image = 0;
    }
    std::string error;
    EXPECT_TRUE(kit::WriteFileBytes(".", "grn_model/" + name + ".gr2", kit::GlbBytes(scene), &error)) << error;
    ModelInfo_SetModel(index, (name + ".gr2").c_str(), 1.0f);
    return LoadGrannyModel(index, 0, ZEMLOAD_NOANIM | flags);
}

ZEMShadowRec& ShadowOf(int index) { return ModelInfoTable[index].parts[0].shadows[0]; }

int MatchedEdges(const ZEMShadowRec& s) {
    int n = 0;
    for (int e = 0; e < s.edgeCount; ++e) n += s.edges[e].triangle[1] >= 0;
    return n;
}

}  // namespace

TEST(ShadowMesh, BuildCases) {
    OpenModelManager(Backend::Recording);
    struct Case {
        const char* name;
        kit::GlbMesh mesh;
        int flags;
        std::string texture;
        int triangles, edges, welded;  // triangles 0: no shadow mesh
    };
    const Case cases[] = {
        {"CUBE", Box("CUBE", 50), 0, "", 12, 18, 8},
        {"SPLITCUBE", SplitBox("SPLITCUBE", 50), 0, "", 12, 18, 8},
        // One face missing: a closing fan of two triangles.
        {"OPENBOX", Box("OPENBOX", 50, 1), 0, "", 12, 18, 8},
        // Two faces missing leave a six-edge loop around the box: a fan of four.
        {"TUBE", Box("TUBE", 50, 2), 0, "", 12, 18, 8},
        {"GLASS", Box("GLASS", 50), 0, "ALPHGLASS.png", 0, 0, 0},
        {"GLASSALL", Box("GLASSALL", 50), SHADOWBUILD_ALLMATERIALS, "ALPHGLASS2.png", 12, 18, 8},
    };
    int index = 1000;
    for (const Case& c : cases) {
        ZEMModel* m = LoadCaster(index, c.name, c.mesh, c.flags, c.texture);
        ASSERT_NE(m, nullptr) << c.name;
        const ZEMShadowRec& s = ShadowOf(index);
        EXPECT_EQ(s.indexCount, c.triangles * 3) << c.name;
        EXPECT_EQ(s.edgeCount, c.edges) << c.name;
        EXPECT_EQ(MatchedEdges(s), c.edges) << c.name << ": every edge has two triangles";
        EXPECT_EQ(s.vertexCount, c.welded) << c.name;
        EXPECT_EQ(s.deformed, 0) << c.name;
        if (c.triangles > 0) {
            EXPECT_GE(Shadow_IndexCapacity(), s.indexCount + 6 * s.edgeCount);
            EXPECT_GE(Shadow_VertexCapacity(), 24 * s.vertexCount);
        }
        FreeZEMModelInstance(m);
        ++index;
    }
}

TEST(ShadowMesh, SkinnedBodyIsWeldedClosedAndDeformed) {
    OpenModelManager(Backend::Recording);
    ZEMModel* m = LoadGrannyModel(1, 0, 0);
    ASSERT_NE(m, nullptr);
    const ZEMPartRec& part = ModelInfoTable[1].parts[0];
    int built = 0;
    for (int i = 0; i < part.meshCount; ++i) {
        const ZEMShadowRec& s = part.shadows[i];
        if (s.indexCount == 0) continue;
        ++built;
        EXPECT_EQ(s.deformed, 1);
        EXPECT_EQ(MatchedEdges(s), s.edgeCount);
        for (int v = 0; v < s.vertexCount; ++v) EXPECT_LT(s.remap[v], GetMeshVertexCount(part.meshes[i].mesh));
    }
    EXPECT_GT(built, 0);
    // Unloading frees the records (the sanitizer build checks the arrays).
    FreeZEMModelInstance(m);
    UnloadGrannyModel(1);
}

TEST(ShadowMesh, FreeZeroesTheRecord) {
    OpenModelManager(Backend::Recording);
    ZEMModel* m = LoadCaster(1000, "FREECUBE", Box("FREECUBE", 50), 0);
    ASSERT_NE(m, nullptr);
    ZEMShadowRec& s = ShadowOf(1000);
    ASSERT_GT(s.edgeCount, 0);
    Shadow_FreeMesh(&s);
    EXPECT_EQ(s.edgeCount, 0);
    EXPECT_EQ(s.edges, nullptr);
    EXPECT_EQ(s.indices, nullptr);
    EXPECT_EQ(s.remap, nullptr);
    FreeZEMModelInstance(m);
}

namespace {

// A caster box of kind 1000 with its world transform on the device, the main view at the
// origin looking along +z.
struct CasterScene {
    ZEMModel* box = nullptr;
    void Open(Backend backend, const std::string& caps = "") {
        plat::Gfx_SetCapsOverridesForTest(caps);
        OpenModelManager(backend, kW, kH);
        Card_InitView(&gMainView, nullptr, nullptr, kW, kH, 0, 0);
        Card_ViewSetZoom(&gMainView, gMainView.zoom);
        box = LoadCaster(1000, "CASTER", Box("CASTER", 200), 0);
        ASSERT_NE(box, nullptr);
        gShadowSwitch = 1.0f;
        Shadow_ClearQueue();
    }
    void PlaceBox(float x, float y, float z) {
        const float p[3] = {x, y, z}, a[3] = {0, 0, 0};
        SetZEMModelPlacement(box, p, a);
        SetZEMModelWorldTransform(box, nullptr);
        ZEMGranny_SetViewTransform();
    }
    void Cast(const float* light, const ZEMShadowPlanes* planes = nullptr) {
        ZEMPartRec& part = ModelInfoTable[1000].parts[0];
        Shadow_AddCaster(&part.shadows[0], light, kModelShadowLength, planes, part.collision[0].positions);
    }
};

// A grey wall across the view at depth z, written into the depth buffer.
void DrawWall(float z) {
    plat::GfxDevice* d = plat::Gfx_CurrentDevice();
    struct V {
        float x, y, z;
        uint32_t c;
    };
    const float s = 20000;
    const uint32_t c = 0xFF000000u | kWall;
    const V v[6] = {{-s, -s, z, c}, {s, -s, z, c}, {s, s, z, c}, {-s, -s, z, c}, {s, s, z, c}, {-s, s, z, c}};
    Card_SetWorldStates();
    Card_SetMirroredState(plat::RS_LIGHTING, 0);
    Card_SetMirroredState(plat::RS_CULLMODE, plat::CULL_NONE);
    Card_EnableFog(0);
    Card_BindStage0(nullptr);
    d->SetTransform(plat::TS_WORLD, plat::Matrix4{});
    ZEMGranny_SetViewTransform();
    d->SetFVF(plat::FVF_XYZ | plat::FVF_DIFFUSE);
    d->DrawPrimitiveUP(plat::PT_TRIANGLELIST, 2, v, sizeof(V));
    Card_SetMirroredState(plat::RS_CULLMODE, plat::CULL_CCW);
}

// One frame: the wall, then the queued volumes and the darkening.
void DrawShadowFrame(CasterScene& scene, const float* boxAt, const float* light) {
    Card_BeginFrame();
    plat::GfxDevice* d = plat::Gfx_CurrentDevice();
    d->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER | plat::CLEAR_STENCIL, 0xFF000000u, 0.0f, 0);
    DrawWall(3000);
    scene.PlaceBox(boxAt[0], boxAt[1], boxAt[2]);
    scene.Cast(light);
    Shadow_DrawVolumes();
    Card_EndFrame();
}

// Screen x of a point on the wall (depth 3000) at world x.
int WallPixelX(float x) {
    plat::GfxDevice* d = plat::Gfx_CurrentDevice();
    plat::Matrix4 p;
    d->GetTransform(plat::TS_PROJECTION, &p);
    return static_cast<int>((x * p.m[0][0] / 3000.0f + 1.0f) * 0.5f * kW);
}

struct StencilPath {
    const char* name;
    const char* caps;
};

class ShadowPixels : public ::testing::TestWithParam<StencilPath> {};

}  // namespace

// The light far behind and to the left of the camera: the box's shadow falls on the wall to
// its right; the camera sees it from outside the volume (depth-pass counting).
TEST_P(ShadowPixels, BoxDarkensTheWallInItsShadowAndNotBesideIt) {
    CasterScene scene;
    scene.Open(Backend::Gl, GetParam().caps);
    SettleFrames();
    const float box[3] = {0, 0, 2000};
    const float light[3] = {-8000, 0, -10000};
    DrawShadowFrame(scene, box, light);
    // The ray from the light through the box's centre meets the wall at x = 666.
    const int shadowX = WallPixelX(666.7f), besideX = WallPixelX(-1200);
    const uint32_t shadowed = PresentedPixel(shadowX, kH / 2), beside = PresentedPixel(besideX, kH / 2);
    EXPECT_EQ(beside, kWall) << GetParam().name;
    EXPECT_LT(shadowed & 0xFF, 0x60u) << GetParam().name << " " << std::hex << shadowed;
    EXPECT_GT(shadowed & 0xFF, 0x30u) << "darkened by the darkness alpha, not blacked out";
    // Above and below the shadow's band the wall stays lit.
    EXPECT_EQ(PresentedPixel(shadowX, 10), kWall);
    FreeZEMModelInstance(scene.box);
}

// The box just behind the camera with the light behind it: the camera stands inside the
// shadow volume, which is counted by depth-fail.
TEST_P(ShadowPixels, CameraInsideTheVolumeCountsByDepthFail) {
    CasterScene scene;
    scene.Open(Backend::Gl, GetParam().caps);
    SettleFrames();
    const float box[3] = {0, 0, -1000};
    const float light[3] = {-1000, 0, -10000};
    DrawShadowFrame(scene, box, light);
    const int shadowX = WallPixelX(444.4f), besideX = WallPixelX(-1200);
    EXPECT_EQ(PresentedPixel(besideX, kH / 2), kWall) << GetParam().name;
    EXPECT_LT(PresentedPixel(shadowX, kH / 2) & 0xFF, 0x60u) << GetParam().name;
    FreeZEMModelInstance(scene.box);
}

// A ground plane between the box and the wall ends the volume there: nothing reaches the wall.
TEST_P(ShadowPixels, AGroundPlaneCutsTheVolumeShort) {
    CasterScene scene;
    scene.Open(Backend::Gl, GetParam().caps);
    SettleFrames();
    const float box[3] = {0, 0, 2000};
    const float light[3] = {-8000, 0, -10000};
    ZEMShadowPlanes planes{};
    planes.count = 1;
    // The plane z = 2500 (n . x = d), facing the light.
    planes.plane[0][2] = -1;
    planes.plane[0][3] = -2500;
    Card_BeginFrame();
    plat::GfxDevice* d = plat::Gfx_CurrentDevice();
    d->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER | plat::CLEAR_STENCIL, 0xFF000000u, 0.0f, 0);
    DrawWall(3000);
    scene.PlaceBox(box[0], box[1], box[2]);
    scene.Cast(light, &planes);
    Shadow_DrawVolumes();
    Card_EndFrame();
    EXPECT_EQ(PresentedPixel(WallPixelX(666.7f), kH / 2), kWall) << GetParam().name;
    FreeZEMModelInstance(scene.box);
}

INSTANTIATE_TEST_SUITE_P(Stencil, ShadowPixels,
                         ::testing::Values(StencilPath{"two-sided", ""}, StencilPath{"one-sided", "twosided=0"},
                                           StencilPath{"no colour mask", "twosided=0,colorwrite=0"}),
                         [](const auto& info) {
                             return std::string(info.param.caps[0] ? "OneSided" : "TwoSided") +
                                    (std::string(info.param.caps).find("colorwrite") != std::string::npos ? "Blended"
                                                                                                          : "");
                         });

TEST(ShadowCasters, OffSwitchAndRangeDecideWhatIsQueued) {
    CasterScene scene;
    scene.Open(Backend::Recording);
    const float light[3] = {0, 20000, 0};
    struct Case {
        float shadows, distance;
        int queued;
    };
    for (const Case c : {Case{1, 102399, 1}, Case{1, 102401, 0}, Case{0, 1000, 0}}) {
        Shadow_ClearQueue();
        gShadowSwitch = c.shadows;
        scene.PlaceBox(0, 0, c.distance);
        scene.Cast(light);
        EXPECT_EQ(Shadow_QueuedCasters(), c.queued) << c.shadows << " " << c.distance;
    }
    // With shadows off nothing is drawn either.
    gShadowSwitch = 0;
    Card_BeginFrame();
    plat::Gfx_ClearRecordedCalls();
    Shadow_DrawVolumes();
    EXPECT_TRUE(plat::Gfx_RecordedCalls().empty());
    Card_EndFrame();
    FreeZEMModelInstance(scene.box);
}

TEST(ShadowCasters, PoolHolds128AndDrawingEmptiesIt) {
    CasterScene scene;
    scene.Open(Backend::Recording);
    const float light[3] = {0, 20000, 0};
    scene.PlaceBox(0, 0, 1000);
    for (int i = 0; i < kShadowCasters + 5; ++i) scene.Cast(light);
    EXPECT_EQ(Shadow_QueuedCasters(), kShadowCasters) << "casters past the pool are dropped";
    Card_BeginFrame();
    Shadow_DrawVolumes();
    Card_EndFrame();
    EXPECT_EQ(Shadow_QueuedCasters(), 0);
    scene.Cast(light);
    EXPECT_EQ(Shadow_QueuedCasters(), 1) << "drawn casters return to the pool";
    Shadow_ClearQueue();
    EXPECT_EQ(Shadow_QueuedCasters(), 0);
    FreeZEMModelInstance(scene.box);
}

TEST(ShadowLightPoint, FollowsTheLightsAndJumpsWhenFar) {
    CasterScene scene;
    scene.Open(Backend::Recording);
    scene.PlaceBox(0, 0, 0);
    // One light straight along +x: the point rises above the model toward it.
    gModelLightCount = 1;
    gModelLights[0] = ModelLightSlot{};
    gModelLights[0].weighted[0] = 100;
    gModelLightPositions[0][0] = 5000;
    gModelLightPositions[0][1] = 0;
    gModelLightPositions[0][2] = 0;
    const float* p = Shadow_UpdateLightPoint(scene.box);
    EXPECT_EQ(p, scene.box->groundRef) << "kept in the instance";
    const float s = std::sin(gShadowLightElevation) * gShadowLightDistance;
    const float h = std::cos(gShadowLightElevation) * gShadowLightDistance + 2048;
    EXPECT_NEAR(p[0], s, 1) << "a first target far away is taken at once";
    EXPECT_NEAR(p[1], h, 1);
    EXPECT_NEAR(p[2], 0, 1);
    // A point 1000 off its target moves a fifth of the way at 50 frames a second.
    gFrameSec = 0.02f;
    scene.box->groundRef[0] += 1000;
    Shadow_UpdateLightPoint(scene.box);
    EXPECT_NEAR(p[0], s + 800, 1);
    // A light straight along +z (|dx| at most 0.005) turns the target there; 20,000 away
    // from the point, it is taken at once.
    gModelLightPositions[0][0] = 0.004f;
    gModelLightPositions[0][2] = 5000;
    Shadow_UpdateLightPoint(scene.box);
    EXPECT_NEAR(p[0], 0, 1);
    EXPECT_NEAR(p[2], s, 1);
    // No lights: the target is the model itself.
    gModelLightCount = 0;
    gFrameSec = 1.0f;
    Shadow_UpdateLightPoint(scene.box);
    EXPECT_NEAR(p[1], 0, 1);
    FreeZEMModelInstance(scene.box);
}

TEST(ShadowRects, NinthRectangleOfAFrameIsIgnored) {
    CasterScene scene;
    scene.Open(Backend::Recording);
    scene.PlaceBox(0, 0, 1000);
    GOBJ obj{};
    const float box[6] = {-100, -100, 900, 100, 100, 1100};
    std::copy(box, box + 6, obj.box);
    for (int i = 0; i < kShadowRects + 1; ++i) ShadowRect_Add(&obj, 0.01f, 0.5f, 0.2f);
    EXPECT_EQ(ShadowRect_Count(), kShadowRects);
    Shadow_ClearQueue();
    EXPECT_EQ(ShadowRect_Count(), 0);
    // Wholly behind the camera: nothing to add.
    for (float& v : obj.box) v = -v;
    std::swap(obj.box[2], obj.box[5]);
    ShadowRect_Add(&obj, 0.01f, 0.5f, 0.2f);
    EXPECT_EQ(ShadowRect_Count(), 0);
    FreeZEMModelInstance(scene.box);
}

TEST(ShadowRects, GridOfOneCreatureRectangle) {
    CasterScene scene;
    scene.Open(Backend::Recording);
    ShadowRect_AddScreen(100, 300, 200, 600, 0.01f, 0.5f, 0.2f);
    float xs[kShadowGridLines], ys[kShadowGridLines];
    int nx = 0, ny = 0;
    ShadowGrid_Lines(kW, kH + 320, xs, &nx, ys, &ny);
    EXPECT_EQ(std::vector<float>(xs, xs + nx), (std::vector<float>{0, 68, 100, 300, 332, kW}));
    EXPECT_EQ(std::vector<float>(ys, ys + ny), (std::vector<float>{0, 168, 200, 400, 600, kH + 320}));
    struct Point {
        float x, y;
        int alpha;
    };
    for (const Point p : {Point{100, 400, 22}, Point{100, 200, 1}, Point{68, 400, 112}, Point{100, 168, 112},
                          Point{200, 600, 112}, Point{0, 0, 112}})
        EXPECT_EQ(ShadowGrid_Alpha(p.x, p.y), p.alpha) << p.x << ", " << p.y;
    FreeZEMModelInstance(scene.box);
}

// The grid is drawn as one strip whose every band faces the camera: pixels deep inside the
// rectangle are barely darkened, pixels outside it fully.
TEST(ShadowRects, GridDarkensLessOverTheCreature) {
    CasterScene scene;
    scene.Open(Backend::Gl);
    SettleFrames();
    // A shadow over the whole wall: the light in front of the box, the box over the camera.
    Card_BeginFrame();
    plat::GfxDevice* d = plat::Gfx_CurrentDevice();
    d->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER | plat::CLEAR_STENCIL, 0xFF000000u, 0.0f, 0);
    DrawWall(3000);
    d->Clear(0, nullptr, plat::CLEAR_STENCIL, 0, 0.0f, 1);  // every pixel counted once
    ShadowRect_AddScreen(100, 300, 100, 400, 0.01f, 0.5f, 0.2f);
    Shadow_DrawVolumes();
    Card_EndFrame();
    const uint32_t top = PresentedPixel(200, 110) & 0xFF, feet = PresentedPixel(200, 395) & 0xFF;
    const uint32_t outside = PresentedPixel(500, 300) & 0xFF;
    EXPECT_GT(top, 0x78u) << "the upper body is barely darkened";
    EXPECT_LT(feet, top);
    EXPECT_LT(outside, feet) << "full darkness outside the rectangle";
    EXPECT_LT(outside, 0x60u);
    FreeZEMModelInstance(scene.box);
}

// A device reset releases the buffers; the recovery makes them again at their sizes and
// shadows draw on.
TEST(ShadowBuffers, RemadeAfterADeviceReset) {
    CasterScene scene;
    scene.Open(Backend::Gl);
    SettleFrames();
    const int32_t indices = Shadow_IndexCapacity(), bytes = Shadow_VertexCapacity();
    ASSERT_GT(indices, 0);
    const float light0[3] = {0, 20000, 0};
    scene.PlaceBox(0, 0, 1000);
    scene.Cast(light0);
    plat::Gfx_InjectDeviceLoss();
    // The present of this frame reports the loss and runs the recovery.
    Card_BeginFrame();
    Card_EndFrame();
    EXPECT_TRUE(LogHasInOrder({"QRTZ_LostDevice_ReleaseResources(): RELEASE SHADOW BUFFERS",
                               "QRTZ_LostDevice_RestoreResources(): RECREATE SHADOW BUFFERS"}));
    EXPECT_EQ(Shadow_QueuedCasters(), 0) << "the model system restarts with an empty queue";
    EXPECT_EQ(Shadow_IndexCapacity(), indices);
    EXPECT_EQ(Shadow_VertexCapacity(), bytes);
    const float box[3] = {0, 0, 2000};
    const float light[3] = {-8000, 0, -10000};
    DrawShadowFrame(scene, box, light);
    EXPECT_LT(PresentedPixel(WallPixelX(666.7f), kH / 2) & 0xFF, 0x60u);
    FreeZEMModelInstance(scene.box);
}
