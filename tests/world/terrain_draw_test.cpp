// Drawing of the terrain window: the demo terrain drawn on the GL device (offscreen) shows its
// textured hills and the water of its river; detail selection over the quad tree (finer near
// the camera, neighbouring leaves within one level, nothing behind the camera); triangle and
// node classes against the view; the water list's cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "render/card_draw.h"
#include "render/card_state.h"
#include "render/image_load.h"
#include "render/model_manager.h"
#include "render/view.h"
#include "render/water_fx.h"
#include "shell/environment.h"
#include "shell/spoke_state.h"
#include "tests/render/card_fixture.h"
#include "tests/support/kept_pictures.h"
#include "tests/world/bsp_fixture.h"
#include "tests/world/terrain_fixture.h"
#include "tools/kit/effect_files.h"
#include "tools/kit/terrain_writer.h"
#include "world/bsp.h"
#include "world/bsp_draw.h"
#include "world/terr_objects.h"
#include "world/terrain_draw.h"
#include "world/terrain_map.h"
#include "world/terrain_services.h"

using namespace cardtest;

namespace {

constexpr float kCell = 1024.0f;
constexpr int kLookDown = 256;  // pitch of a camera looking straight down

int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

class TerrainDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenCard(Backend::Gl));
        SettleFrames();
        std::string error;
        ASSERT_TRUE(kit::WriteWaterFiles(".", &error)) << error;
        Water_Init();  // the water drawing's device objects, as the model system's start makes them
        Card_SetFogRange(40960.0f, 106496.0f);  // the outdoor fog of a terrain spoke
        gSpokeNumber = 0;
        Card_InitView(&gMainView, nullptr, nullptr, 640, 480, 0, 0);
        Card_ViewSetZoom(&gMainView, gMainView.zoom);
        const float entry[3] = {kit::kDemoClearing[0] * kCell, 0.0f, kit::kDemoClearing[1] * kCell};
        vxtest::LoadTerrain(kit::DemoTerrain(), entry);
        ASSERT_NE(g_TerrMap, nullptr);
    }
    void TearDown() override {
        Terrain_Free();
        gSpokeHasTerrain = 0;
    }

    void Look(float cellX, float y, float cellZ, float pitch, float heading) {
        gMainView.position[0] = cellX * kCell;
        gMainView.position[1] = y;
        gMainView.position[2] = cellZ * kCell;
        gMainView.angles[0] = pitch;
        gMainView.angles[1] = heading;
        gMainView.angles[2] = 0;
        Card_ViewBuildMatrix(&gMainView);
    }

    // One frame of the terrain and its water over a blue clear; the centre pixel.
    uint32_t Frame() {
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 255, 0.0f);
        TerrQuad_DrawTerrain(&gMainView);
        waterVertices = gTerrWaterCount;
        DrawTerrainWater();
        Card_EndFrame();
        return PresentedPixel(320, 240);
    }
    int waterVertices = 0;
};

}  // namespace

TEST_F(TerrainDraw, HillsAreDrawnWithTheirQuadTexturesAndTheRiverWithWater) {
    // Over the hills, looking down: lit ground of the green or the rock texture.
    Look(1000.0f, 6000.0f, 1350.0f, kLookDown, 0);
    const uint32_t hill = Frame();
    EXPECT_GT(gTerrDrawStats.leaves, 0);
    EXPECT_GT(gTerrDrawStats.fans, 0);
    EXPECT_NE(hill, 0x0000FFu) << std::hex << hill;
    EXPECT_LT(Channel(hill, 0), Channel(hill, 8)) << std::hex << hill;
    EXPECT_LT(Channel(hill, 0), Channel(hill, 16)) << std::hex << hill;
    EXPECT_GT(Channel(hill, 8), 20) << std::hex << hill;
    // Over the river: the translucent water over the river bed shows blue above red.
    const float river = static_cast<float>(kit::kDemoRiverZ) / kCell;
    Look(1000.0f, 6000.0f, river, kLookDown, 0);
    const uint32_t water = Frame();
    EXPECT_GT(waterVertices, 0);
    EXPECT_NE(water, 0x0000FFu) << std::hex << water;
    EXPECT_GT(Channel(water, 0), Channel(water, 16) + 10) << std::hex << water;
    EXPECT_EQ(gTerrWaterCount, 0) << "the water list is emptied by its drawing";
}

TEST_F(TerrainDraw, TheRoadIsLaidOverTheGround) {
    // Straight down onto the road over the hills: its sandy layer over the grass.
    const float roadZ = static_cast<float>(kit::kDemoRoadCell);
    Look(kit::kDemoClearing[0], 6000.0f, roadZ - 0.5f, kLookDown, 0);
    const uint32_t road = Frame();
    EXPECT_TRUE(vxtest::KeepPicture("terrain_road", vxtest::PresentedFrame()));
    EXPECT_GT(gTerrDrawStats.layerFans, 0);
    EXPECT_GT(Channel(road, 16), Channel(road, 8)) << std::hex << road;
    EXPECT_GT(Channel(road, 8), Channel(road, 0)) << std::hex << road;
    // Five cells aside: grass, and no layer there.
    Look(kit::kDemoClearing[0], 6000.0f, roadZ - 5.5f, kLookDown, 0);
    const uint32_t grass = Frame();
    EXPECT_GT(Channel(grass, 8), Channel(grass, 16)) << std::hex << grass;
}

TEST_F(TerrainDraw, TheRiverIsWaterOnBothPathsAndMovesWithTheShaders) {
    // From the bank, looking down the slope over the river towards the far hills.
    const float bank = static_cast<float>(kit::kDemoRiverZ) / kCell - 24.0f;
    const struct {
        bool shaders;
        const char* picture;
    } paths[] = {{true, "terrain_river_shaders"}, {false, "terrain_river_fixed"}};
    for (const auto& p : paths) {
        Water_Init();
        if (!p.shaders) gWaterShadersOn = 0;
        ASSERT_EQ(gWaterShadersOn != 0, p.shaders) << "the card offers the water shaders";
        Look(kit::kDemoClearing[0], 4000.0f, bank, 64, 0);
        gModelClock = 10.0f;
        Frame();
        const vxtest::Frame first = vxtest::PresentedFrame();
        EXPECT_TRUE(vxtest::KeepPicture(p.picture, first));
        gModelClock = 11.0f;  // a second later
        Frame();
        const vxtest::Frame second = vxtest::PresentedFrame();
        // The river crosses the picture: water colour (blue over red); the hills in the top
        // rows stay as they were.
        int water = 0, moved = 0, hillsMoved = 0;
        for (int y = 0; y < first.h; ++y)
            for (int x = 0; x < first.w; ++x) {
                const uint32_t a = first.at(x, y), b = second.at(x, y);
                const bool wet = (a & 0xFF) > ((a >> 16) & 0xFF) + 10;
                water += wet;
                moved += wet && a != b;
                hillsMoved += y < first.h / 8 && a != b;
            }
        EXPECT_GT(water, first.w * first.h / 20) << p.picture;
        // The bump layers of the shader path scroll with the model clock; the fixed-function
        // terrain water lies still.
        if (p.shaders)
            EXPECT_GT(moved, water / 10) << p.picture;
        else
            EXPECT_EQ(moved, 0) << p.picture;
        EXPECT_EQ(hillsMoved, 0) << p.picture;
    }
}

TEST_F(TerrainDraw, DetailIsFinerNearTheCameraAndNeighboursStayWithinOneLevel) {
    Look(kit::kDemoClearing[0] + 20.0f, 4000.0f, kit::kDemoClearing[1], 64, 0);
    Frame();
    const CardView* view = TerrQuad_View();
    const int cx = static_cast<int>(view->position[0] / kCell), cz = static_cast<int>(view->position[2] / kCell);
    // The root always splits; the 2-cell node under the camera's feet is stamped this frame.
    EXPECT_EQ(TerrQuad_GridNode(256, 256)->weight, 255);
    const int nx = (cx & ~1) | 1, nz = (cz & ~1) | 1;
    ASSERT_NE(TerrQuad_GridNode(nx, nz), nullptr);
    EXPECT_EQ(TerrQuad_GridNode(nx, nz)->frameStamp, gTerrFrameStamp);
    // Every drawn 2-cell leaf (stamped, visible): a same-size neighbour in view that was not
    // stamped has a stamped parent, so it lies inside a leaf at most one level coarser.
    int leaves = 0;
    for (int x = 1; x < kTerrWindowCells; x += 2)
        for (int z = 1; z < kTerrWindowCells; z += 2) {
            const TerrQuadNode* n = TerrQuad_GridNode(x, z);
            if (!n || n->frameStamp != gTerrFrameStamp || n->visibility == -1) continue;
            ++leaves;
            const int nb[4][2] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}};
            for (const auto& o : nb) {
                const int mx = x + o[0], mz = z + o[1];
                if (mx < 0 || mz < 0 || mx >= kTerrWindowCells || mz >= kTerrWindowCells) continue;
                const TerrQuadNode* m = TerrQuad_GridNode(mx, mz);
                if (m->frameStamp == gTerrFrameStamp || TerrQuad_NodeInView(mx, mz, 1, view) == -1) continue;
                const TerrQuadNode* p = TerrQuad_GridNode(m->parentX, m->parentZ);
                EXPECT_EQ(p->frameStamp, gTerrFrameStamp)
                    << "leaf " << x << "," << z << " neighbour " << mx << "," << mz;
            }
        }
    EXPECT_GT(leaves, 0);
    // Far from the camera the detail is coarse: a node 200 cells away is not split to 2 cells.
    const TerrQuadNode* far = TerrQuad_GridNode(nx, (nz + 200) | 1);
    EXPECT_FALSE(far->frameStamp == gTerrFrameStamp && far->weight != 0);
}

TEST_F(TerrainDraw, NodesBehindTheCameraAreOutsideAndTrianglesAreClassed) {
    Look(kit::kDemoClearing[0], 3000.0f, kit::kDemoClearing[1], 0, 0);  // looking along +z
    Frame();
    const CardView* view = TerrQuad_View();
    const int cx = static_cast<int>(view->position[0] / kCell), cz = static_cast<int>(view->position[2] / kCell);
    EXPECT_EQ(TerrQuad_NodeInView(cx, cz - 64, 8, view), -1) << "behind the camera";
    EXPECT_EQ(TerrQuad_NodeInView(cx, cz, 256, view), 0) << "the whole window crosses the view";
    struct Case {
        int codes[3];
        int want;
    };
    const Case cases[] = {{{0, 0, 0}, 1}, {{1, 1, 3}, -1}, {{1, 2, 0}, 0}, {{4, 0, 0}, 0}, {{6, 2, 2}, -1}};
    for (const Case& c : cases) EXPECT_EQ(TerrQuad_TriangleClass(c.codes, 0, 1, 2), c.want);
}

TEST_F(TerrainDraw, TheTerrainViewTakesItsZoomFromTheShellAndItsCameraFromTheDrawnView) {
    Look(kit::kDemoClearing[0], 3000.0f, kit::kDemoClearing[1], 32, 128);
    TerrainView_SetZoom(2.0f);
    Card_ViewSetZoom(&gMainView, 1.3f);  // the main view's own zoom does not reach the terrain view
    Frame();
    const CardView* view = TerrQuad_View();
    EXPECT_FLOAT_EQ(view->zoom, 2.0f);
    EXPECT_FLOAT_EQ(view->focal, 640.0f / 2.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(view->angles[i], gMainView.angles[i]);
        EXPECT_FLOAT_EQ(view->position[i], gMainView.position[i] - gTerrOrigin[i]);
    }
}

TEST(TerrainWaterList, TakesTwelveThousandVerticesAndDropsTheNextQuad) {
    gTerrWaterCount = 0;
    const TerrWaterVertex quad[4] = {};
    for (int i = 0; i < kTerrWaterListMax / 4; ++i) TerrQuad_AddWaterQuad(quad);
    EXPECT_EQ(gTerrWaterCount, 12288);
    TerrQuad_AddWaterQuad(quad);
    EXPECT_EQ(gTerrWaterCount, 12288);
    gTerrWaterCount = 0;
}

TEST(TerrainMorph, FullWeightKeepsTheValueAndWeightOneReachesTheCoarserShape) {
    EXPECT_FLOAT_EQ(TerrQuad_Morph(100.0f, 300.0f, 255), 100.0f);
    EXPECT_FLOAT_EQ(TerrQuad_Morph(100.0f, 300.0f, 1), 300.0f);
    EXPECT_FLOAT_EQ(TerrQuad_Morph(100.0f, 300.0f, 128), 100.0f + 200.0f * 127.0f / 254.0f);
}

TEST(TerrainVertexColour, WorldLightScalesAndDynamicLightTurnsTowardsBlue) {
    const struct {
        float light;
        uint8_t dyn;
        float world[3];
        float factor;
        float rgb[3];
    } cases[] = {
        {200.0f, 0, {255, 255, 255}, 1.0f, {200, 200, 200}},
        {300.0f, 0, {255, 255, 255}, 1.0f, {255, 255, 255}},  // clamped before the tint
        {-5.0f, 0, {255, 255, 255}, 1.0f, {0, 0, 0}},
        {200.0f, 0, {255, 127.5f, 0}, 1.0f, {200, 100, 0}},     // dusk light tints the ground
        {0.0f, 255, {255, 255, 255}, 1.0f, {81, 91, 191}},      // full dynamic light: the lights' blue
        {100.0f, 255, {255, 255, 255}, 0.0f, {100, 100, 100}},  // factor 0: no dynamic light
        {100.0f,
         200,
         {255, 255, 255},
         0.5f,
         {(100 * 155 + 81 * 100) / 255.0f, (100 * 155 + 91.8f * 100) / 255.0f, (100 * 155 + 191.25f * 100) / 255.0f}},
    };
    for (const auto& c : cases) {
        std::copy(c.world, c.world + 3, gWorldLightColour);
        gDynamicLightFactor = c.factor;
        float rgb[3];
        TerrQuad_VertexColour(c.light, c.dyn, 5, 9, rgb);  // no noise map: no noise
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(rgb[k], std::trunc(c.rgb[k])) << c.light << " " << k;
    }
    std::fill(gWorldLightColour, gWorldLightColour + 3, 255.0f);
    gDynamicLightFactor = 1.0f;

    // With a 4 x 4 noise map of bytes 16 i, the three channels read three different bytes:
    // at cell (1, 2) (and at (5, -2), the same cell wrapped) bytes 9, 6 and 11.
    uint8_t pixels[16];
    for (int i = 0; i < 16; ++i) pixels[i] = static_cast<uint8_t>(16 * i);
    Bitmap noise{};
    noise.width = noise.height = 4;
    noise.pixels = pixels;
    gTerrNoiseMap = &noise;
    gTerrNoiseWidth = gTerrNoiseHeight = 4;
    for (const auto& cell : {std::pair{1, 2}, std::pair{5, -2}}) {
        float rgb[3];
        TerrQuad_VertexColour(100.0f, 0, cell.first, cell.second, rgb);
        EXPECT_FLOAT_EQ(rgb[0], 102.0f);  // 100 + 144 x 0.140625 - 18
        EXPECT_FLOAT_EQ(rgb[1], 95.0f);   // 100 + 96 x 0.140625 - 18
        EXPECT_FLOAT_EQ(rgb[2], 106.0f);  // 100 + 176 x 0.140625 - 18
    }
    gTerrNoiseMap = nullptr;
    gTerrNoiseWidth = gTerrNoiseHeight = 0;
}

TEST_F(TerrainDraw, TheTerrainStatesModulateTheTextureByTheVertexColourOnStageTwo) {
    Card_BeginTerrainStates();
    const auto* d = Card_Device();
    EXPECT_EQ(d->tss[1][plat::TSS_COLORARG1], static_cast<uint32_t>(plat::TA_CURRENT));
    EXPECT_EQ(d->tss[1][plat::TSS_COLORARG2], static_cast<uint32_t>(plat::TA_TEXTURE));
    EXPECT_EQ(d->tss[1][plat::TSS_ALPHAOP], static_cast<uint32_t>(plat::TOP_DISABLE));
    EXPECT_EQ(d->tss[2][plat::TSS_COLOROP], static_cast<uint32_t>(plat::TOP_MODULATE));
    EXPECT_EQ(d->tss[2][plat::TSS_COLORARG2], static_cast<uint32_t>(plat::TA_DIFFUSE));
    Card_EndTerrainStates();
}

TEST_F(TerrainDraw, TheTilePassQueuesObjectsOfTilesNearTheCameraOnly) {
    Look(kit::kDemoClearing[0], 3000.0f, kit::kDemoClearing[1], 64, 0);  // looking along +z
    GOBJ nearObj{}, farObj{};
    const int tx = static_cast<int>(gMainView.position[0] / 4096.0f),
              tz = static_cast<int>(gMainView.position[2] / 4096.0f);
    TileList_Add(gWorldGrid, &nearObj, tx, tz + 1);
    TileList_Add(gWorldGrid, &farObj, tx, tz - 100);  // far behind the camera
    ASSERT_NE(gWorldGrid, nullptr);
    ASSERT_EQ(nearObj.tileX, tx) << "the grid's tile lists are world tiles of 4096 units";
    gNumPostObjs = 0;
    Frame();
    const std::vector<GOBJ*> queued(gPostObjs, gPostObjs + gNumPostObjs);
    EXPECT_NE(std::find(queued.begin(), queued.end(), &nearObj), queued.end());
    EXPECT_EQ(std::find(queued.begin(), queued.end(), &farObj), queued.end());
    TileList_Remove(gWorldGrid, &nearObj);
    TileList_Remove(gWorldGrid, &farObj);
    for (int i = 0; i < gNumPostObjs; ++i) gPostObjs[i]->flags &= ~GOBJF_QUEUED;
    gNumPostObjs = 0;
}

TEST(AddBigObjects, ObjectsWhoseSquareOverlapsTheRectangleAreQueued) {
    struct Case {
        float cx, cz, radius;
        uint8_t kind;
        bool queued;
    };
    // The rectangle [10000, 20000) x [10000, 20000): its low edges take a touching square,
    // its high edges do not.
    const Case cases[] = {
        {15000, 15000, 100, 0, true},    // inside
        {9000, 15000, 1000, 0, true},    // touches x0
        {21000, 15000, 1000, 0, false},  // touches x1
        {15000, 8999, 1000, 0, false},   // short of z0
        {15000, 20500, 600, 0, true},    // reaches back over z1
        {15000, 15000, 100, 2, false},   // a sprite group is not a big object
    };
    std::vector<GOBJ> objects(std::size(cases));
    gNumBigTerrObj = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        objects[i].centre[0] = cases[i].cx;
        objects[i].centre[2] = cases[i].cz;
        objects[i].boundRadius = cases[i].radius;
        objects[i].kind = cases[i].kind;
        gBigTerrObj[gNumBigTerrObj++] = &objects[i];
    }
    gNumPostObjs = 0;
    AddBigObjects(10000, 10000, 20000, 20000);
    AddBigObjects(10000, 10000, 20000, 20000);  // queued objects are not queued again
    const std::vector<GOBJ*> queued(gPostObjs, gPostObjs + gNumPostObjs);
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(std::count(queued.begin(), queued.end(), &objects[i]), cases[i].queued ? 1 : 0) << i;

    // A full list takes no more and says so once per call.
    for (GOBJ& o : objects) o.flags = 0;
    gNumPostObjs = MAX_POST_OBJS;
    AddBigObjects(10000, 10000, 20000, 20000);
    EXPECT_EQ(gNumPostObjs, MAX_POST_OBJS);
    const std::string log = vxtest::DebugLogText();
    const std::string line = "ZEM: AddBigObjects() MAX_POST_OBJS EXCEEDED!";
    EXPECT_NE(log.find(line), std::string::npos);
    EXPECT_EQ(log.find(line), log.rfind(line));
    gNumPostObjs = 0;
    gNumBigTerrObj = 0;
}
