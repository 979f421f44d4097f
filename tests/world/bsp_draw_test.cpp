// Drawing of the demo building from a camera inside it, on the GL device (offscreen): faces
// textured and lightmapped, a wall hides what lies behind it (also from a model drawn
// through the device matrices: both use depth 1 / world depth), faces outside the frustum
// and leaves the visibility row does not name are not drawn; and the polygon clipper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "objects/gobj.h"
#include "render/card_draw.h"
#include "render/card_state.h"
#include "render/model_draw.h"
#include "render/view.h"
#include "render/world_cache.h"
#include "render/world_poly.h"
#include "shell/spoke_state.h"
#include "tests/render/card_fixture.h"
#include "tests/support/test_paths.h"
#include "tests/world/bsp_fixture.h"
#include "world/bsp_draw.h"
#include "world/texlist.h"

using namespace cardtest;
using namespace vxtest;

namespace {

constexpr uint32_t kClearBlue = 0x0000FFu;
constexpr int kHeadingEast = 256;  // looks along +x
constexpr int kHeadingWest = 768;

int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

class BspDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenCard(Backend::Gl));
        SettleFrames();
        map = OpenDemoBuildingSpoke();
        ASSERT_NE(map, nullptr);
    }
    void TearDown() override {
        if (map && savedVis) {
            map->visData = savedVis;
            map->visDataLen = savedVisLen;
            map->leafs[savedLeaf].visOffset = savedOffset;
        }
        if (map) UnloadDemoSpoke();
    }

    // Camera at a building-local point, looking along a heading.
    void Look(float x, float y, float z, int heading) {
        const WorldPoint w = AtLocal(map, x, y, z);
        std::memcpy(gMainView.position, w.v, sizeof w.v);
        gMainView.angles[0] = gMainView.angles[2] = 0;
        gMainView.angles[1] = static_cast<float>(heading);
        Card_ViewBuildMatrix(&gMainView);
    }

    // One frame of the building over a blue clear; `after` draws more before the present.
    template <typename F>
    uint32_t Frame(F after) {
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 255, 0.0f);
        DrawBSPPieces(&gMainView);
        after();
        Card_EndFrame();
        return PresentedPixel(320, 240);
    }
    uint32_t Frame() {
        return Frame([] {});
    }

    // A red triangle across the view's centre ray at building-local x, drawn the way models
    // are: world points through the device's view and projection matrices.
    void RedTriangleAt(float x, float y, float z) {
        plat::GfxDevice* d = Card_Device();
        struct V {
            float p[3];
            uint32_t colour;
        } tri[3];
        const float corners[3][2] = {{-60, -60}, {60, -60}, {0, 80}};
        for (int i = 0; i < 3; ++i) {
            const WorldPoint w = AtLocal(map, x, y + corners[i][1], z + corners[i][0]);
            std::memcpy(tri[i].p, w.v, sizeof w.v);
            tri[i].colour = 0xFFFF0000u;
        }
        Card_SetWorldStates();
        Card_SetMirroredState(plat::RS_LIGHTING, 0);
        Card_SetMirroredState(plat::RS_CULLMODE, plat::CULL_NONE);
        Card_SetMirroredState(plat::RS_FOGENABLE, 0);
        Card_BindStage0(nullptr);
        d->SetTransform(plat::TS_WORLD, plat::Matrix4{});
        ZEMGranny_SetViewTransform();
        d->SetFVF(plat::FVF_XYZ | plat::FVF_DIFFUSE);
        d->DrawPrimitiveUP(plat::PT_TRIANGLELIST, 1, tri, sizeof(V));
    }

    // Gives the camera leaf a row that names only the leaves lying wholly at x <= maxX.
    void SeeOnlyLeavesUpTo(float maxX) {
        const int camera = gBSPDrawStats.cameraLeaf;
        ASSERT_GT(camera, 0);
        const int n = map->models[0].visLeafs;
        std::vector<uint8_t> bits(static_cast<size_t>((n + 7) / 8), 0);
        for (int leaf = 1; leaf <= n; ++leaf)
            if (map->leafs[leaf].maxs[0] <= maxX) bits[static_cast<size_t>((leaf - 1) / 8)] |= 1 << ((leaf - 1) % 8);
        row.assign(map->visData, map->visData + map->visDataLen);
        const int32_t offset = static_cast<int32_t>(row.size());
        for (size_t i = 0; i < bits.size(); ++i) {
            if (bits[i]) {
                row.push_back(bits[i]);
                continue;
            }
            uint8_t run = 0;
            while (i < bits.size() && bits[i] == 0 && run < 255) ++run, ++i;
            --i;
            row.push_back(0);
            row.push_back(run);
        }
        savedVis = map->visData;
        savedVisLen = map->visDataLen;
        savedLeaf = camera;
        savedOffset = map->leafs[camera].visOffset;
        map->visData = row.data();
        map->visDataLen = static_cast<int32_t>(row.size());
        map->leafs[camera].visOffset = offset;
    }

    // Faces of the world model lying on the axial plane x = value.
    std::vector<int> FacesOnPlaneX(float value) {
        std::vector<int> out;
        for (int f = 0; f < map->models[0].numFaces; ++f) {
            const int face = map->models[0].firstFace + f;
            const BSPPlane& p = map->planes[map->faces[face].planeIndex];
            if (p.normal[0] == 1 && p.dist == value) out.push_back(face);
        }
        return out;
    }
    int CountDrawn(const std::vector<int>& faces) {
        int n = 0;
        for (int f : faces) n += BSP_FaceDrawn(f);
        return n;
    }

    BSPMap* map = nullptr;
    std::vector<uint8_t> row;
    uint8_t* savedVis = nullptr;
    int32_t savedVisLen = 0, savedLeaf = 0, savedOffset = 0;
};

}  // namespace

TEST_F(BspDraw, HallWallIsDrawnTexturedAndLightmapped) {
    Look(-350, 100, 0, kHeadingEast);
    const uint32_t wall = Frame();
    EXPECT_NE(wall, kClearBlue);
    EXPECT_GT(gBSPDrawStats.facesDrawn, 0);
    // The brick texture (red over green over blue) shows under the warm hall lamp.
    EXPECT_GT(Channel(wall, 16), Channel(wall, 0)) << std::hex << wall;

    // Every lightmap texel black: the wall goes black.
    std::memset(map->lightmapTexels, 0, static_cast<size_t>(map->lightmapTexelLen));
    Card_FlushLightmapCache();
    const uint32_t unlit = Frame();
    for (int s : {0, 8, 16}) EXPECT_LE(Channel(unlit, s), 8) << std::hex << unlit;

    // White light and pure green textures: the wall shows the texture alone.
    for (int i = 0; i < map->lightmapTexelLen / 2; ++i) reinterpret_cast<uint16_t*>(map->lightmapTexels)[i] = 0xFFFF;
    for (int s = 0; s < gTexlist.made; ++s)
        if (TexlistTexture* t = gTexlist.slots[s])
            for (int level = 0; level < TEXLIST_LEVELS; ++level)
                for (int p = 0; p < (t->width >> level) * (t->width >> level); ++p) t->pixels[level][p] = 0x07E0;
    Card_FlushLightmapCache();
    Card_FlushWorldCache();
    const uint32_t green = Frame();
    EXPECT_GE(Channel(green, 8), 240) << std::hex << green;
    EXPECT_LE(Channel(green, 16), 8) << std::hex << green;
    EXPECT_LE(Channel(green, 0), 8) << std::hex << green;
}

TEST_F(BspDraw, AWallHidesTheRoomBehindItAndModelsShareItsDepth) {
    Look(-350, 100, 0, kHeadingEast);
    const uint32_t wall = Frame();
    // The room behind the wall was drawn too: its east wall faces reached the card.
    EXPECT_GT(CountDrawn(FacesOnPlaneX(600)), 0);
    ASSERT_NE(wall, kClearBlue);
    // Without the room the centre pixel is the same: the room never showed through.
    SeeOnlyLeavesUpTo(-100);
    EXPECT_EQ(Frame(), wall);
    EXPECT_EQ(CountDrawn(FacesOnPlaneX(600)), 0);
    // A model-drawn triangle in the room stays hidden; one in the hall shows in front.
    EXPECT_EQ(Frame([&] { RedTriangleAt(300, 100, 0); }), wall);
    const uint32_t front = Frame([&] { RedTriangleAt(-200, 100, 0); });
    EXPECT_GT(Channel(front, 16), 60) << std::hex << front;
    EXPECT_LE(Channel(front, 8), 8) << std::hex << front;
    EXPECT_LE(Channel(front, 0), 8) << std::hex << front;
}

TEST_F(BspDraw, FacesOutsideTheFrustumAreNotDrawn) {
    const std::vector<int> west = FacesOnPlaneX(-600), east = FacesOnPlaneX(-100);
    ASSERT_FALSE(west.empty());
    ASSERT_FALSE(east.empty());
    Look(-350, 100, 0, kHeadingEast);
    Frame();
    EXPECT_EQ(CountDrawn(west), 0) << "the hall's west wall lies behind the camera";
    EXPECT_GT(CountDrawn(east), 0);
    const int listed = gBSPDrawStats.nodesListed;
    Look(-350, 100, 0, kHeadingWest);
    Frame();
    EXPECT_GT(CountDrawn(west), 0);
    EXPECT_EQ(CountDrawn(east), 0);
    EXPECT_LT(listed, map->numNodes) << "whole subtrees outside the frustum are dropped";
}

TEST_F(BspDraw, LeavesTheRowDoesNotNameAreNotDrawn) {
    // Through the doorway the room's far wall shows.
    Look(-350, 60, -140, kHeadingEast);
    const uint32_t through = Frame();
    EXPECT_NE(through, kClearBlue);
    EXPECT_GT(CountDrawn(FacesOnPlaneX(600)), 0);
    const int all = gBSPDrawStats.facesDrawn;
    SeeOnlyLeavesUpTo(-100);
    EXPECT_EQ(Frame(), kClearBlue);
    EXPECT_EQ(CountDrawn(FacesOnPlaneX(600)), 0);
    EXPECT_LT(gBSPDrawStats.facesDrawn, all);
}

TEST_F(BspDraw, OutdoorsNothingIsDrawnAndTheObjectListStays) {
    gNumPostObjs = 3;
    gMainView.position[0] = gMainView.position[2] = -1.0e7f;
    EXPECT_EQ(Frame(), kClearBlue);
    EXPECT_EQ(gNumPostObjs, 3);
    gNumPostObjs = 0;
}

TEST_F(BspDraw, ObjectsInVisibleLeavesAreQueuedOnceAndDrawnAfterTheWorld) {
    GOBJ* a = GOBJ_New();
    const WorldPoint at = AtLocal(map, -300, 8, 0);
    GOBJ_SetPosition(a, at.v);
    std::memcpy(a->base, at.v, sizeof at.v);
    BSP_RelinkEntityNode(map, a, 1, at.v);
    BSP_RelinkObject(map, a, 1, at.v);
    // It carries a light: lit into the piece once, within the light's random ranges.
    ObjectLight light{{at.v[0], at.v[1] + 64, at.v[2]}, 40, 4, {200, 150, 100}, 8, 0, {20, 20, 0}};
    a->light = &light;
    Look(-350, 100, 0, kHeadingEast);
    Card_BeginFrame();
    DrawBSPPieces(&gMainView);
    Card_EndFrame();
    a->light = nullptr;
    ASSERT_EQ(map->numDynLights, 1);
    const BSPDynamicLight& lit = map->dynLights[0];
    EXPECT_GE(lit.radius, 40);
    EXPECT_LT(lit.radius, 48);
    EXPECT_EQ(lit.extraReach, 4);
    EXPECT_GE(lit.colour[0], 200);
    EXPECT_LT(lit.colour[0], 220);
    EXPECT_EQ(lit.colour[2], 100);
    EXPECT_NEAR(lit.position[1], 8 + 4, 0.01f) << "local units";
    BSP_ClearDynamicLights(map);
    EXPECT_EQ(gNumPostObjs, 1) << "linked by its feet and its head, queued once";
    EXPECT_EQ(gPostObjs[0], a);
    EXPECT_EQ(a->flags & GOBJF_QUEUED, 0u) << "drawn and unmarked";
    // From the solid leaf every face is a candidate but no object is queued (not spoke 45).
    Look(-350, 250, 0, kHeadingEast);
    Card_BeginFrame();
    DrawBSPPieces(&gMainView);
    Card_EndFrame();
    EXPECT_EQ(gBSPDrawStats.cameraLeaf, 0);
    EXPECT_EQ(gNumPostObjs, 0);
    BSP_UnlinkEntityNode(map, a);
    BSP_UnlinkObject(map, a);
    GOBJ_Free(a);
}

TEST(BspClip, AQuadCutByOnePlaneGivesFiveVerticesAndBehindGivesNone) {
    BSPClipPoly quad{};
    quad.count = 4;
    const float pts[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i) quad.v[i] = BSPClipVertex{{pts[i][0], pts[i][1], 0}, 255, 0};
    ViewPlane corner{};
    corner.worldNormal[0] = corner.worldNormal[1] = -1;  // keeps x + y <= 15
    corner.worldDistance = -15;
    BSPClipPoly out{};
    ASSERT_TRUE(BSP_ClipPolygonToPlane(&quad, &corner, &out));
    ASSERT_EQ(out.count, 5);
    int made = 0;
    for (int i = 0; i < out.count; ++i) made += out.v[i].flags;
    EXPECT_EQ(made, 2) << "the two new vertices are flagged";
    ViewPlane beyond{};
    beyond.worldNormal[0] = 1;
    beyond.worldDistance = 20;
    EXPECT_FALSE(BSP_ClipPolygonToPlane(&quad, &beyond, &out));
    // Six planes that each cut a corner off a 32-vertex polygon still fit the buffers.
    BSPClipPoly round{};
    round.count = kBspPolyMax;
    for (int i = 0; i < kBspPolyMax; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kBspPolyMax;
        round.v[i] = BSPClipVertex{{100 * std::cos(a), 100 * std::sin(a), 0}, 255, 1};
    }
    ViewPlane planes[6] = {};
    for (int k = 0; k < 6; ++k) {
        const float a = 6.2831853f * (static_cast<float>(k) + 0.5f) / 6 + 0.05f;
        planes[k].worldNormal[0] = -std::cos(a);
        planes[k].worldNormal[1] = -std::sin(a);
        planes[k].worldDistance = -99.9f;
    }
    ASSERT_TRUE(BSP_ClipPolygonToView(planes, &round, &out));
    EXPECT_GT(out.count, kBspPolyMax);
    EXPECT_LE(out.count, kBspClipMax);
}

TEST_F(BspDraw, TheClosedHallLeavesNoHoleInThePicture) {
    // Looking across the hall at the doorway, from a little above the floor.
    Look(-520, 60, 200, 256 + 80);
    Frame();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::Gfx_CurrentDevice()->ReadPresentedFrame(&pixels, &w, &h));
    int clear = 0;
    for (uint32_t p : pixels) clear += (p & 0xFFFFFFu) == kClearBlue;
    EXPECT_EQ(clear, 0) << "every ray from inside the building meets a face";
    if (const char* keep = std::getenv("VORNAK_KEEP_PNG"))
        plat::Gfx_WritePng(std::string(keep) + ".hall.png", pixels, w, h);
}

TEST_F(BspDraw, APieceWithoutLightmapsDrawsItsTexturesLitWhite) {
    // A face whose lightmap cannot be had is not drawn.
    Look(-350, 100, 0, kHeadingEast);
    for (int f = 0; f < map->numFaces; ++f) map->faceLightmaps[f].texels = nullptr;
    EXPECT_EQ(Frame(), kClearBlue);
    EXPECT_EQ(gBSPDrawStats.facesDrawn, 0);

    // No ".ls" nor ".lf", and an empty lighting lump that the faces' offsets point into.
    UnloadDemoSpoke();
    kit::BspFiles files = DemoFiles();
    PutI32(files.bsp, LumpLengthAt(LUMP_LIGHTING), 0);
    WriteDemo(files, DemoTwd());
    std::remove("DOJO02.ls");
    std::remove("DOJO02.lf");
    map = LoadDemoSpoke();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->lightmapsLoaded, 0);
    // Pure green textures show at full strength: nothing darkens them.
    for (int s = 0; s < gTexlist.made; ++s)
        if (TexlistTexture* t = gTexlist.slots[s])
            for (int level = 0; level < TEXLIST_LEVELS; ++level)
                for (int p = 0; p < (t->width >> level) * (t->width >> level); ++p) t->pixels[level][p] = 0x07E0;
    Card_FlushWorldCache();
    const uint32_t green = Frame();
    EXPECT_GT(gBSPDrawStats.facesDrawn, 0);
    EXPECT_GE(Channel(green, 8), 240) << std::hex << green;
    EXPECT_LE(Channel(green, 16), 8) << std::hex << green;
    EXPECT_LE(Channel(green, 0), 8) << std::hex << green;
}

namespace {
// The 8-bit channels of a 5-6-5 lightmap texel.
void Channels565(uint16_t t, int* c) {
    c[0] = (t >> 11) << 3;
    c[1] = ((t >> 5) & 0x3F) << 2;
    c[2] = (t & 0x1F) << 3;
}
bool InStoredTexels(const BSPMap* map, const uint16_t* p) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(p);
    return b >= map->lightmapTexels && b < map->lightmapTexels + map->lightmapTexelLen;
}
}  // namespace

TEST_F(BspDraw, DynamicLightBrightensTheFacesItReachesUntilCleared) {
    Look(-350, 100, 0, kHeadingEast);
    const uint32_t before = Frame();
    const std::vector<uint8_t> stored(map->lightmapTexels, map->lightmapTexels + map->lightmapTexelLen);
    // A face in the light's reach whose lightmap is too large for a copy is left alone.
    const std::vector<int> eastWall = FacesOnPlaneX(-100);
    ASSERT_FALSE(eastWall.empty());
    int large = -1;
    for (int f : eastWall)
        if (large < 0 && BSP_FaceDrawn(f) && map->faceLightmaps[f].sMin < -100) large = f;
    ASSERT_GE(large, 0);
    const BSPFaceLightmap saved = map->faceLightmaps[large];
    map->faceLightmaps[large].width = map->faceLightmaps[large].height = 32;

    // A white light just before the hall's east wall, in front of the camera.
    const WorldPoint at = AtLocal(map, -110, 100, 0);
    const float white[3] = {255, 255, 255};
    BSP_AddDynamicLight(map, at.v, 400, 0, white, 0);
    const uint32_t lit = Frame();
    for (int s : {0, 8, 16}) EXPECT_GT(Channel(lit, s), Channel(before, s) + 30) << std::hex << lit;

    int copied = 0, brighter = 0;
    for (int f = 0; f < map->numFaces; ++f) {
        const BSPFaceLightmap& lm = map->faceLightmaps[f];
        if (!(lm.dynMask & BSP_LIGHTMAP_COPIED)) continue;
        ++copied;
        EXPECT_FALSE(InStoredTexels(map, lm.texels));
        const BSPModifiedLightmap* entry = nullptr;
        for (int i = 0; i < map->numModifiedLightmaps; ++i)
            if (map->modifiedLightmaps[i].face == &lm) entry = &map->modifiedLightmaps[i];
        ASSERT_NE(entry, nullptr);
        // Never darker, channel by channel.
        for (int t = 0; t < lm.width * lm.height; ++t) {
            int now[3], was[3];
            Channels565(lm.texels[t], now);
            Channels565(entry->saved[t], was);
            for (int c = 0; c < 3; ++c) EXPECT_GE(now[c], was[c]);
            brighter += lm.texels[t] != entry->saved[t];
        }
        // Out of reach: the room beyond the wall and the hall's far west wall.
        const BSPPlane& p = map->planes[map->faces[f].planeIndex];
        EXPECT_FALSE(p.normal[0] == 1 && (p.dist == 600 || p.dist == -600)) << "face " << f;
    }
    EXPECT_GT(copied, 0);
    EXPECT_EQ(map->numModifiedLightmaps, copied);
    EXPECT_GT(brighter, 0);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), map->lightmapTexels)) << "the stored lightmaps stay";
    EXPECT_NE(map->faceLightmaps[large].dynMask, 0) << "reached";
    EXPECT_EQ(map->faceLightmaps[large].dynMask & BSP_LIGHTMAP_COPIED, 0) << "but not relit";

    // The end of the frame puts the stored lightmaps back.
    BSP_ClearDynamicLights(map);
    map->faceLightmaps[large] = saved;
    EXPECT_EQ(map->numDynLights, 0);
    EXPECT_EQ(map->numModifiedLightmaps, 0);
    for (int f = 0; f < map->numFaces; ++f) {
        const BSPFaceLightmap& lm = map->faceLightmaps[f];
        EXPECT_EQ(lm.dynMask & BSP_LIGHTMAP_COPIED, 0);
        if (lm.texels) {
            EXPECT_TRUE(InStoredTexels(map, lm.texels));
        }
    }
    EXPECT_EQ(Frame(), before);

    // A baked light changes the stored lightmaps for good; outdoors there is nothing to bake.
    EXPECT_EQ(AddLightAtPoint(at.v, 400, 0, 255, 255, 255), 0);
    EXPECT_FALSE(std::equal(stored.begin(), stored.end(), map->lightmapTexels));
    Card_FlushLightmapCache();
    const uint32_t baked = Frame();
    BSP_ClearDynamicLights(map);
    EXPECT_EQ(Frame(), baked);
    const float outdoors[3] = {-1.0e7f, 0, -1.0e7f};
    EXPECT_EQ(AddLightAtPoint(outdoors, 200, 0, 255, 255, 255), -1);
}

namespace {
// Keeps the presented frame as a PNG under the build's test output.
void KeepFrame(const char* name) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::Gfx_CurrentDevice()->ReadPresentedFrame(&pixels, &w, &h));
    const std::filesystem::path dir = std::filesystem::path(vxtest::kTestOutput) / "world";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(plat::Gfx_WritePng((dir / name).string(), pixels, w, h));
}
}  // namespace

TEST_F(BspDraw, TheDoorDrawsAtItsPose) {
    // From the hall through the doorway into the lit room; the door's own lightmaps black.
    Look(-350, 60, -140, kHeadingEast);
    const BSPModel& door = map->models[1];
    for (int f = door.firstFace; f < door.firstFace + door.numFaces; ++f) {
        BSPFaceLightmap& lm = map->faceLightmaps[f];
        std::fill(lm.texels, lm.texels + lm.width * lm.height, uint16_t{0});
    }
    Card_FlushLightmapCache();
    auto dark = [](uint32_t p) { return std::max({Channel(p, 0), Channel(p, 8), Channel(p, 16)}) <= 40; };
    struct {
        const char* what;
        float raised;        // local units
        bool centre, upper;  // the door shows at the centre, and higher up in the doorway
        const char* png;
    } poses[] = {
        {"open: raised into the lintel", kit::kDemoDoorHeight, false, false, "door_open.png"},
        {"shut", 0, true, true, "door_shut.png"},
        {"half open: the view passes under it", 64, false, true, nullptr},
    };
    for (const auto& pose : poses) {
        map->models[1].origin[1] = pose.raised;
        const uint32_t centre = Frame();
        if (pose.png) KeepFrame(pose.png);
        const uint32_t upper = PresentedPixel(320, 190);
        EXPECT_EQ(dark(centre), pose.centre) << pose.what << " " << std::hex << centre;
        EXPECT_EQ(dark(upper), pose.upper) << pose.what << " " << std::hex << upper;
        EXPECT_GT(gBSPDrawStats.entityPiecesDrawn, 0) << pose.what;
    }
    // Outside the view the door is not drawn at all.
    Look(-350, 60, -140, kHeadingWest);
    map->models[1].origin[1] = 0;
    Frame();
    EXPECT_EQ(gBSPDrawStats.entityPiecesDrawn, 0);
    EXPECT_FALSE(BSP_EntityInFrustum(map, door.headNode[0], &gMainView, 1));
    map->models[1].origin[1] = 112;
}

TEST_F(BspDraw, ATurningEntityAtAngleZeroDrawsLikeOneThatSlides) {
    Look(-350, 60, -140, kHeadingEast);
    BSPModel& door = map->models[1];
    BSPEntity& ent = map->entities[door.entityIndex];
    door.origin[1] = 0;
    const uint32_t sliding = Frame();
    std::vector<uint32_t> slid, turned;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::Gfx_CurrentDevice()->ReadPresentedFrame(&slid, &w, &h));
    // The same door as a part turning about a vertical axis through the doorway's centre.
    ent.kind = 2;
    ent.pivot[0] = 0;
    ent.pivot[1] = 0;
    ent.pivot[2] = -140;
    ent.move = 0;
    EXPECT_EQ(Frame(), sliding);
    ASSERT_TRUE(plat::Gfx_CurrentDevice()->ReadPresentedFrame(&turned, &w, &h));
    EXPECT_EQ(turned, slid);
    // A quarter turn leaves the doorway open in the middle; the planes are put back after.
    const BSPPlane before = map->planes[map->faces[door.firstFace].planeIndex];
    ent.move = 256;
    EXPECT_NE(Frame(), sliding);
    EXPECT_GT(gBSPDrawStats.entityPiecesDrawn, 0);
    const BSPPlane& after = map->planes[map->faces[door.firstFace].planeIndex];
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    ent.kind = 1;
    ent.move = 0;
    door.origin[1] = kit::kDemoDoorHeight;
}

TEST(BspLight, ABakedLightReachesTexelsByItsIntensity) {
    WriteDemo(DemoFiles(), DemoTwd());
    BSPMap* map = LoadDemoSpoke();
    ASSERT_NE(map, nullptr);
    // A floor face of the hall (plane y = 0 facing up; lightmap axes x and z).
    int face = -1;
    for (int f = 0; f < map->models[0].numFaces && face < 0; ++f) {
        const BSPPlane& p = map->planes[map->faces[f].planeIndex];
        const BSPFaceLightmap& lm = map->faceLightmaps[f];
        if (p.normal[1] == 1 && p.dist == 0 && lm.texels && lm.width >= 2 && lm.sMin < -100) face = f;
    }
    ASSERT_GE(face, 0);
    BSPFaceLightmap& lm = map->faceLightmaps[face];
    const float x = lm.sMin, z = lm.tMin;                  // the point of texel (0, 0)
    constexpr uint16_t kGrey = (8 << 11) | (16 << 5) | 8;  // 64 in each channel
    struct {
        const char* what;
        float height, radius, reach;
        float colour;
        uint16_t texel0;
    } cases[] = {
        {"radius 0.5 acts as 1: full colour under it", 0, 0.5f, 0, 255, 0xFFFF},
        {"plane distance leaves an intensity below 1", 9.5f, 10, 0, 255, kGrey},
        {"a dim light does not darken", 0, 40, 0, 16, kGrey},
        {"intensity 1.5 of 2", 0.5f, 2, 0, 255, (23 << 11) | (47 << 5) | 23},
        {"extra reach adds, up to the radius", 0.5f, 2, 1, 255, 0xFFFF},
    };
    for (const auto& c : cases) {
        std::fill(lm.texels, lm.texels + lm.width * lm.height, kGrey);
        const BSPDynamicLight light{c.radius, c.reach, {c.colour, c.colour, c.colour}, {x, c.height, z}};
        BSP_BakeLightIntoFace(map, face, &light);
        EXPECT_EQ(lm.texels[0], c.texel0) << c.what << " " << std::hex << lm.texels[0];
        EXPECT_EQ(lm.texels[lm.width * lm.height - 1], kGrey) << c.what << ": a far texel";
    }
    UnloadDemoSpoke();
}
