// Water surfaces: the point-in-face test, the resting height, the triangulation by corner
// flags, the mesh of 1024-unit cells over small faces made here, the wave height; then the
// pool of the demo building cut into cells, reported by the BSP drawing and drawn with its
// waves on both device paths (the pictures are kept under the test output).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "render/card_draw.h"
#include "render/card_state.h"
#include "render/model_manager.h"
#include "render/view.h"
#include "render/water_fx.h"
#include "render/world_cache.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "tests/render/card_fixture.h"
#include "tests/support/kept_pictures.h"
#include "tests/world/bsp_fixture.h"
#include "tools/kit/effect_files.h"
#include "world/bsp.h"
#include "world/bsp_draw.h"
#include "world/terrain_map.h"
#include "world/texlist.h"
#include "world/water_surface.h"

using namespace vxtest;

namespace {

// One piece holding a single water face: a polygon of local points (y up), all corners.
struct OneFaceMap {
    // The map's raw pointers lead into the vectors and members beside it, so this object must stay
    // alive and in place while the map is in use. The unique_ptr and the declared destructor keep
    // it from being copied or moved.
    std::unique_ptr<BSPMap> map = std::make_unique<BSPMap>();
    std::vector<BSPVertex> vertexes;
    std::vector<BSPEdge> edges;
    std::vector<int32_t> surfEdges;
    std::vector<int32_t> corners;
    BSPFace face{};
    // Level, facing up, at height 0, and left so for raised and sloping faces too: the heights the
    // tests expect have to come from the vertices.
    BSPPlane plane{{0, 1, 0}, 0, 1};
    BSPTexInfo texInfo{};
    BSPMapSlot slot{};

    // The mask becomes the face's entry in cornerMasks: -1 sets every bit, so each point is a
    // corner, and 0 marks none.
    OneFaceMap(const std::vector<std::array<float, 3>>& points, int32_t cornerMask = -1, float originX = 0,
               float originZ = 0) {
        edges.push_back(BSPEdge{{0, 0}});  // edge 0 is never used by faces
        for (size_t i = 0; i < points.size(); ++i) {
            vertexes.push_back(BSPVertex{{points[i][0], points[i][1], points[i][2]}});
            // Edge i + 1 runs from point i to the next, and the modulo closes the outline: with
            // four points, edge 4 joins point 3 to point 0.
            edges.push_back(BSPEdge{{static_cast<int32_t>(i), static_cast<int32_t>((i + 1) % points.size())}});
            surfEdges.push_back(static_cast<int32_t>(i + 1));
        }
        corners.push_back(cornerMask);
        face.planeIndex = 0;
        face.numSurfEdges = static_cast<int32_t>(points.size());
        texInfo.flags = TEXINFO_WATER;
        BSPMap& m = *map;
        m.numVertexes = static_cast<int32_t>(vertexes.size());
        // The pointers are taken after the vectors are filled, because a later push_back could
        // move the storage and leave them dangling.
        m.vertexes = vertexes.data();
        m.numEdges = static_cast<int32_t>(edges.size());
        m.edges = edges.data();
        m.numSurfEdges = static_cast<int32_t>(surfEdges.size());
        m.surfEdges = surfEdges.data();
        m.numFaces = 1;
        m.faces = &face;
        m.cornerMasks = corners.data();
        m.numPlanes = 1;
        m.planes = &plane;
        m.numTexInfo = 1;
        m.texInfo = &texInfo;
        m.origin[0] = originX;
        m.origin[2] = originZ;
        slot.map = map.get();
    }
    // The body runs before the members are destroyed, so the surfaces go while the map they were
    // built from still exists.
    ~OneFaceMap() { FreeWaterSurfaces(); }
    // Builds from the one slot and returns the surface of piece 0, face 0, or null when the face
    // got none. The pointer belongs to the global table, so use it before the next Build.
    WaterSurface* Build() {
        BuildWaterSurfaces(&slot, 1);
        return gWaterSurfaces && gWaterSurfaces[0] ? gWaterSurfaces[0][0] : nullptr;
    }
};

// A level square of local side `side` from (x0, z0), at local height y.
std::vector<std::array<float, 3>> Square(float x0, float z0, float side, float y = 0) {
    return {{x0, y, z0}, {x0, y, z0 + side}, {x0 + side, y, z0 + side}, {x0 + side, y, z0}};
}

}  // namespace

TEST(WaterFace, EdgeCrossingsAndThePointTestCountAnEdgeAsInside) {
    // An edge covers its lower z but not its upper one: x = 0 from z 0 to 100 is crossed at z 0
    // and missed at z 100. Thus a line through the vertex between a lower and an upper edge meets
    // one of them, not both. The lowest float means no crossing, which is also the answer for an
    // edge of constant z.
    const struct {
        float x1, z1, x2, z2, z, want;
    } crossings[] = {{0, 0, 100, 100, 50, 50},
                     {100, 100, 0, 0, 50, 50},
                     {0, 0, 0, 100, 0, 0},
                     {0, 0, 0, 100, 100, -3.4028235e38f},
                     {0, 5, 100, 5, 5, -3.4028235e38f}};
    for (const auto& c : crossings) EXPECT_EQ(BSP_EdgeCrossX(c.x1, c.z1, c.x2, c.z2, c.z), c.want);
    // Local 0..64 is world 0..1024.
    OneFaceMap f(Square(0, 0, 64));
    // The same rule shows on the square: z = 0 is inside, z = 1024 is not. Points on the sides x =
    // 0 and x = 1024 are inside with onEdge set, while a point on the side z = 0 is inside without
    // it, since that side has no crossing.
    const struct {
        float x, z;
        int inside, onEdge;
    } points[] = {{512, 512, 1, 0},  {0, 512, 1, 1},    {1024, 512, 1, 1}, {512, 0, 1, 0},
                  {512, 1024, 0, 0}, {1500, 512, 0, 0}, {-1, 512, 0, 0},   {1023.5f, 1023.5f, 1, 0}};
    for (const auto& p : points) {
        // Starting at -1 shows that the function writes the flag for outside points as well.
        int edge = -1;
        EXPECT_EQ(BSPFacePointInside(f.map.get(), 0, p.x, p.z, &edge), p.inside) << p.x << "," << p.z;
        EXPECT_EQ(edge, p.onEdge) << p.x << "," << p.z;
    }
}

TEST(WaterFace, TriangulationFollowsTheCornerFlags) {
    using Tris = std::vector<int>;
    // The flags go round the outline, 1 for a corner and 0 for a point lying along an edge. In {1,
    // 1, 0, 1} point 2 lies between 1 and 3, so the usual triangle 1, 2, 3 would be flat; the fan
    // round point 0 avoids it. Apart from the outline with no corner, n points give n - 2
    // triangles.
    const struct {
        std::vector<int> flags;
        Tris want;
    } cases[] = {
        {{1, 1, 1, 1}, {0, 1, 3, 1, 2, 3}},              // a whole cell
        {{1, 1, 1}, {0, 1, 2}},                          // a triangle
        {{1, 1, 0, 1}, {0, 1, 2, 0, 2, 3}},              // a point along an edge: a fan round the corner
        {{1, 1, 1, 1, 1}, {0, 1, 4, 1, 2, 4, 2, 3, 4}},  // five corners
        {{1, 1, 0, 1, 1}, {0, 1, 4, 1, 2, 4, 2, 3, 4}},  // one of them on an edge
        {{0, 0, 0, 0}, {}},                              // no corner: nothing
        {{0, 1, 1, 1}, {1, 2, 0, 2, 3, 0}},              // the fan starts at the first corner
    };
    for (const auto& c : cases) {
        Tris got;
        Water_TriangulateFlagged(c.flags.data(), static_cast<int>(c.flags.size()), &got);
        EXPECT_EQ(got, c.want) << ::testing::PrintToString(c.flags);
    }
}

TEST(WaterFace, TheRestingHeightFollowsTheExtremeVertices) {
    // Level: the maximum height everywhere.
    OneFaceMap level(Square(0, 0, 64, 10));
    WaterSurface* s = level.Build();
    ASSERT_NE(s, nullptr);
    // Local heights are scaled by 16 like the other coordinates: 10 becomes 160.
    EXPECT_FLOAT_EQ(WaterSurface_HeightAt(s, 300, 700), 160.0f);
    // Rising along x: interpolated along x.
    OneFaceMap alongX({{0, 0, 0}, {0, 0, 64}, {64, 8, 64}, {64, 8, 0}});
    s = alongX.Build();
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(WaterSurface_HeightAt(s, 0, 500), 0.0f);
    // Halfway along the 1024 units, half of the rise of 8 * 16 = 128.
    EXPECT_FLOAT_EQ(WaterSurface_HeightAt(s, 512, 500), 64.0f);
    EXPECT_FLOAT_EQ(WaterSurface_HeightAt(s, 1024, 9), 128.0f);
    // Rising along z only: interpolated along z.
    OneFaceMap alongZ({{0, 0, 0}, {64, 0, 0}, {64, 8, 64}, {0, 8, 64}});
    s = alongZ.Build();
    ASSERT_NE(s, nullptr);
    // A quarter of the way along z gives 128 / 4 = 32. These points run the other way round than
    // those of Square, and the height does not depend on it.
    EXPECT_FLOAT_EQ(WaterSurface_HeightAt(s, 700, 256), 32.0f);
    // Axis 0 goes with a rise along z; the pool test below expects it for a level face too.
    EXPECT_EQ(s->axis, 0);
}

TEST(WaterFace, MeshesAreCutIntoCellsWithSharedVerticesStoredOnce) {
    // In world units the sides are 256, 2048 and 3072. The last square runs from -512 to 2560, so
    // each axis has half a cell, two whole ones and half a cell: 16 cells of two triangles, over 5
    // by 5 grid points.
    const struct {
        const char* name;
        float x0, z0, side;  // local
        int triangles, vertices;
    } cases[] = {
        {"inside one cell", 8, 8, 16, 2, 4},
        {"two by two cells, every corner on an edge", 0, 0, 128, 8, 9},
        {"four by four cells round two by two whole ones", -32, -32, 192, 32, 25},
    };
    for (const auto& c : cases) {
        OneFaceMap f(Square(c.x0, c.z0, c.side));
        WaterSurface* s = f.Build();
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->triangleCount, c.triangles) << c.name;
        EXPECT_EQ(s->vertexCount, c.vertices) << c.name;
        // The set compares coordinates exactly, so a vertex stored twice with the same values
        // makes it smaller than the vertex list.
        std::set<std::tuple<float, float, float>> unique;
        for (const WaterVertex& v : s->vertices) unique.insert({v.p[0], v.p[1], v.p[2]});
        EXPECT_EQ(unique.size(), s->vertices.size()) << c.name;
        // Every vertex lies in the face, relative to the centre.
        for (const WaterVertex& v : s->vertices) {
            // Adding the centre back gives world x, compared with the local bounds times 16; the
            // 0.01 takes up rounding.
            EXPECT_GE(v.p[0] + s->centre[0], c.x0 * 16 - 0.01f);
            EXPECT_LE(v.p[0] + s->centre[0], (c.x0 + c.side) * 16 + 0.01f);
        }
    }
    // The whole cells of the last case are two triangles (0, 1, 3), (1, 2, 3) over their corners.
    OneFaceMap f(Square(-32, -32, 192));
    WaterSurface* s = f.Build();
    ASSERT_NE(s, nullptr);
    int whole = 0;
    for (int t = 0; t + 1 < s->triangleCount; ++t) {
        const float* a = s->vertices[s->indices[3 * t]].p;
        const float* c = s->vertices[s->indices[3 * t + 2]].p;
        // Looks for a first and a third corner 1024 apart in both x and z, which is the diagonal
        // of a whole cell. Of a cell's two triangles only (1, 2, 3) has it, as 0 and 3 are
        // neighbours, so the four whole cells count four. Cells cut to 512 do not match.
        whole +=
            std::fabs(std::fabs(a[0] - c[0]) - 1024.0f) < 0.01f && std::fabs(std::fabs(a[2] - c[2]) - 1024.0f) < 0.01f;
    }
    EXPECT_GE(whole, 4);
}

TEST(WaterFace, AFaceWithoutCornersKeepsNoBuffersAndThePieceNoSurfaceForDryFaces) {
    OneFaceMap none(Square(8, 8, 16), 0);
    // The surface object exists even without triangles, so code walking the table has to expect
    // null buffers.
    WaterSurface* s = none.Build();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->triangleCount, 0);
    EXPECT_EQ(s->indexBuffer, nullptr);
    EXPECT_EQ(s->vertexBuffer, nullptr);
    OneFaceMap dry(Square(0, 0, 64));
    // The map points at this texInfo, so a change made after construction is still seen by Build.
    dry.texInfo.flags = 0;
    EXPECT_EQ(dry.Build(), nullptr);
    OneFaceMap back(Square(0, 0, 64));
    // A water face with side 1 gets no surface.
    back.face.side = 1;
    EXPECT_EQ(back.Build(), nullptr);
}

TEST(WaterWaves, HeightStaysWithinTwoAndMovesWithTime) {
    // Both start outside the allowed range, on the wrong side, so the bounds below would fail if
    // no sample were taken.
    float lo = 10, hi = -10;
    int moved = 0, n = 0;
    for (float x = -20000; x <= 20000; x += 1234.5f)
        for (float z = -20000; z <= 20000; z += 987.25f)
            for (float t : {0.0f, 0.5f, 7.0f, 3599.0f}) {
                const float h = Water_WaveHeight(x, z, t);
                lo = std::min(lo, h);
                hi = std::max(hi, h);
                moved += std::fabs(Water_WaveHeight(x, z, t + 1.0f) - h) > 1e-3f;
                ++n;
            }
    // The wave lies between 0 and 2, not around 0: it lifts the water from its resting height and
    // does not sink it.
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 2.0f);
    EXPECT_GT(moved, n * 9 / 10) << "a second later nearly every point has moved";
    EXPECT_FLOAT_EQ(Water_WaveHeight(0, 0, 0), 0.0f);
}

// ---------------------------------------------------------------- the demo building's pool

namespace {

class Pool : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl));
        cardtest::SettleFrames();
        std::string error;
        // The effect files are in the working directory before Water_Init runs.
        ASSERT_TRUE(kit::WriteWaterFiles(".", &error)) << error;
        Water_Init();
        Card_SetFogRange(40960.0f, 131072.0f);
        map = OpenDemoBuildingSpoke();
        ASSERT_NE(map, nullptr);
    }
    void TearDown() override {
        // The surfaces are freed before the piece they were built from is unloaded. The test for
        // map matters because TearDown also runs when an ASSERT in SetUp has failed.
        FreeWaterSurfaces();
        if (map) UnloadDemoSpoke();
    }
    // The surfaces of the piece: face index and surface.
    std::vector<WaterSurface*> Surfaces() const {
        std::vector<WaterSurface*> out;
        // Both levels of the table can hold null: a piece without surfaces, or a face that is not
        // water.
        for (int m = 0; m < gWaterMapCount; ++m)
            for (int f = 0; gWaterSurfaces[m] && f < gWaterFaceCount[m]; ++f)
                if (gWaterSurfaces[m][f]) out.push_back(gWaterSurfaces[m][f]);
        return out;
    }
    // Above the pool looking straight down, the building and its water at model time t.
    vxtest::Frame Frame(float t) {
        // The pool covers local x -400 to -250 and z 100 to 250, so this is above its middle.
        // Pitch 256 is a quarter turn.
        const WorldPoint w = AtLocal(map, -325, 150, 175);
        std::memcpy(gMainView.position, w.v, sizeof w.v);
        gMainView.angles[0] = 256;
        gMainView.angles[1] = gMainView.angles[2] = 0;
        Card_ViewBuildMatrix(&gMainView);
        gModelClock = t;
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 255, 0.0f);
        // The pieces are drawn before the water because their drawing marks the surfaces in view
        // as seen.
        DrawBSPPieces(&gMainView);
        DrawWaterSurfaces(BSPMapTable);
        Card_EndFrame();
        return vxtest::PresentedFrame();
    }
    BSPMap* map = nullptr;
};

}  // namespace

TEST_F(Pool, ThePoolIsCutIntoCellsAndDrawnOnceTheBspDrawingHasSeenIt) {
    BuildWaterSurfaces(BSPMapTable, gBSPCount);
    const std::vector<WaterSurface*> surfaces = Surfaces();
    ASSERT_FALSE(surfaces.empty()) << "the pool's top is a water face";
    int triangles = 0;
    for (const WaterSurface* s : surfaces) {
        EXPECT_EQ(s->seen, 0);
        EXPECT_EQ(s->axis, 0) << "a level face";
        triangles += s->triangleCount;
        // The pool spans x -6400..-4000 and z 1600..4000 of the building: 2400 units, several cells.
        EXPECT_NEAR(s->maxs[1], map->origin[1], 0.01f) << "at the hall's floor";
    }
    // A side of 2400 units is longer than two cells of 1024.
    EXPECT_GT(triangles, 8) << "more than two triangles per face: cut into cells";
    EXPECT_EQ(gWaterAnySeen, 0);
    const vxtest::Frame before = Frame(1.0f);
    EXPECT_EQ(gWaterAnySeen, 1) << "the BSP drawing reported the pool";
    for (const WaterSurface* s : surfaces) EXPECT_EQ(s->seen, 1);
    EXPECT_TRUE(vxtest::KeepPicture("pool_water_shaders", before));
}

TEST_F(Pool, TheWaterMovesOnBothPaths) {
    const struct {
        bool shaders;
        const char* picture;
    } paths[] = {{true, "pool_water_shaders"}, {false, "pool_water_fixed"}};
    for (const auto& p : paths) {
        Water_Init();
        // Cleared after Water_Init, so that the setup cannot switch the shaders back on, and
        // before the surfaces are built for this path.
        if (!p.shaders) gWaterShadersOn = 0;
        BuildWaterSurfaces(BSPMapTable, gBSPCount);
        Frame(5.0f);  // the first frame reports the pool
        const vxtest::Frame a = Frame(5.0f);
        // The camera is the same and the model time is one second later, so differing pixels come
        // from the motion.
        const vxtest::Frame b = Frame(6.0f);
        EXPECT_TRUE(vxtest::KeepPicture(p.picture, a));
        int blue = 0, moved = 0, centre = 0;
        for (int y = a.h / 4; y < a.h * 3 / 4; ++y)
            for (int x = a.w / 4; x < a.w * 3 / 4; ++x) {
                const uint32_t c = a.at(x, y);
                ++centre;
                // The low byte is blue and bits 16 to 23 are red. A pixel 0x204060 has blue 96
                // against red 32 and counts, as 96 is above 32 + 8.
                blue += (c & 0xFF) > ((c >> 16) & 0xFF) + 8;
                moved += c != b.at(x, y);
            }
        EXPECT_GT(blue, centre / 2) << p.picture << ": water under the camera";
        EXPECT_GT(moved, centre / 10) << p.picture << ": waves a second later";
    }
}
