// Point contents and hull traces over the demo building.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "shell/game_math.h"

#include "tests/world/bsp_fixture.h"
#include "world/bsp_local.h"

using namespace vxtest;

namespace {

constexpr float kOff = 1.0f / 32;  // stops lie this far off their plane

class BspTrace : public ::testing::Test {
protected:
    void SetUp() override {
        WriteDemo(DemoFiles(), DemoTwd());
        map = LoadDemoSpoke();
        ASSERT_NE(map, nullptr);
        gBSPTraceMode = BSPMODE_SOLID;
        gTraceSkipModel = -1;
        gBSPSteepSlopeCheck = 1;
        gBSPVerticalWalls = 0;
    }
    void TearDown() override { UnloadDemoSpoke(); }
    BSPMap* map = nullptr;
};

struct TraceCase {
    const char* what;
    float start[3], end[3];
    int hull;
    bool box;
    int bits;
    float stop[3];
};

}  // namespace

TEST_F(BspTrace, PointContents) {
    struct {
        float p[3];
        int contents;
    } cases[] = {
        {{-350, 50, -100}, CONTENTS_EMPTY},  // hall
        {{340, 50, -260}, CONTENTS_SOLID},   // pillar
        {{-300, -30, 150}, CONTENTS_WATER},  // pool
        {{0, 50, 0}, CONTENTS_SOLID},        // wall between hall and room
        {{0, 50, -140}, CONTENTS_EMPTY},     // doorway
        {{350, 100, 550}, CONTENTS_EMPTY},   // upper room
        {{350, 20, 550}, CONTENTS_SOLID},    // under the upper room's floor
        {{-560, 104, 0}, CONTENTS_SOLID},    // the ledge
        {{-2000, 50, 0}, CONTENTS_SOLID},    // beyond the building
    };
    for (const auto& c : cases) {
        WorldPoint w = AtLocal(map, c.p[0], c.p[1], c.p[2]);
        EXPECT_EQ(BSP_PointContents(map, w.v), c.contents) << c.p[0] << "," << c.p[1] << "," << c.p[2];
    }
    // The clip hull of bodies: the hall's middle is open, a point near the wall is not.
    float open[3] = {-350, 10, -100}, nearWall[3] = {-590, 10, -100};
    EXPECT_TRUE(BSP_PointInEmpty(map, open, 0, 0));
    EXPECT_FALSE(BSP_PointInEmpty(map, nearWall, 0, 0));
}

TEST_F(BspTrace, TableOfTraces) {
    const TraceCase cases[] = {
        {"point into a wall", {-350, 50, -100}, {-700, 50, -100}, 0, false, 0x21, {-600 + kOff, 50, -100}},
        {"point through the doorway", {-350, 50, -140}, {250, 50, -140}, 0, false, 0, {250, 50, -140}},
        {"point above the doorway", {-350, 184, -140}, {250, 184, -140}, 0, false, 0x21, {-100 - kOff, 184, -140}},
        {"point onto the first step", {360, 100, 200}, {360, -50, 200}, 0, false, 0x22, {360, 16 + kOff, 200}},
        {"point over the first step to the second",
         {360, 24, 100},
         {360, 24, 300},
         0,
         false,
         0x21,
         {360, 24, 220 - kOff}},
        {"point stuck in the pillar", {340, 50, -260}, {200, 50, -260}, 0, false, 0x08, {340, 50, -260}},
        {"point shorter than the snap", {-350, 50, -100}, {-349.97f, 50.03f, -100}, 0, false, 0, {-350, 50, -100}},
        {"point snapped on one axis", {-350, 50, -100}, {-349.95f, 50.03f, -100}, 0, false, 0, {-349.95f, 50, -100}},
        {"box along the floor", {-350, 10, -100}, {-200, 10, -100}, 1, true, 0, {-200, 10, -100}},
        {"box down onto the floor slides", {-350, 10, -100}, {-200, -20, -100}, 1, true, 0x22, {-200, 4 + kOff, -100}},
        {"box into a wall", {-350, 10, -100}, {-700, 10, -100}, 1, true, 0x21, {-568 + kOff, 10, -100}},
        {"box slides along a wall", {-350, 10, -100}, {-700, 10, 0}, 1, true, 0x21, {-568 + kOff, 10, 0}},
        {"box into a corner", {-400, 10, 100}, {-700, 10, 350}, 1, true, 0x21, {-568 + kOff, 10, 268 - kOff}},
        {"box through the doorway", {-350, 10, -140}, {250, 10, -140}, 1, true, 0, {250, 10, -140}},
        {"box up against a step", {360, 10, 100}, {360, 10, 250}, 1, true, 0x21, {360, 10, 148 - kOff}},
        {"box stuck in solid", {0, 50, 0}, {10, 50, 0}, 1, true, 0x08, {0, 50, 0}},
        {"box stop at the floor", {-350, 10, -100}, {-200, -20, -100}, 1, false, 0x22, {-320.156f, 4 + kOff, -100}},
    };
    for (const TraceCase& c : cases) {
        float start[3], end[3];
        std::copy(c.start, c.start + 3, start);
        std::copy(c.end, c.end + 3, end);
        gBSPTraceMode = BSPMODE_SOLID;
        int bits;
        if (c.hull == 0)
            bits = BSP_TracePoint(map, start, end, 0);
        else if (c.box)
            bits = BSP_TraceBox(map, start, end, c.hull);
        else
            bits = BSP_TraceBoxStop(map, start, end, c.hull);
        EXPECT_EQ(bits, c.bits) << c.what;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(end[i], c.stop[i], 0.01f) << c.what << " axis " << i;
    }
}

TEST_F(BspTrace, ClosedDoorStopsTheDoorway) {
    map->models[1].origin[1] = 0;  // the door comes down
    float start[3] = {-350, 10, -140}, end[3] = {250, 10, -140};
    int bits = BSP_TraceBox(map, start, end, 1);
    EXPECT_EQ(bits, 0x21 | BSPTRACE_ENTITY);
    EXPECT_NEAR(end[0], -52 - kOff, 0.01f);
    EXPECT_EQ(gBSPHitModel, 1);

    // Skipping the door's model lets the trace through.
    gTraceSkipModel = 1;
    float through[3] = {250, 10, -140};
    EXPECT_EQ(BSP_TraceBox(map, start, through, 1), 0);
    gTraceSkipModel = -1;

    // A start inside the door is stuck even though the wall would stop the segment first.
    float inDoor[3] = {0, 50, -140}, away[3] = {0, 50, 400};
    EXPECT_EQ(BSP_TracePoint(map, inDoor, away, 0), BSPTRACE_STARTSOLID);

    // The entity mover: a body rising into the raised door stops under it (feet segment);
    // one whose head rises into it stops a body height lower (head segment).
    map->models[1].origin[1] = 112;
    float feet[3] = {0, 60, -140}, rise[3] = {0, 60, 0};
    EXPECT_EQ(BSP_TraceMoveEntity(map, 1, feet, rise, 40, 0, 0), 1);
    EXPECT_NEAR(feet[1], 112 - kOff, 0.01f);
    float low[3] = {0, 20, -140};
    EXPECT_EQ(BSP_TraceMoveEntity(map, 1, low, rise, 80, 0, 0), 2);
    EXPECT_NEAR(low[1], 112 - kOff - 80, 0.01f);
}

TEST_F(BspTrace, TraceModesAndLiquids) {
    WorldPoint inPool = AtLocal(map, -300, -30, 150);
    // Mode 2 from inside the water stops where it leaves it: the floor height is its surface.
    EXPECT_NEAR(BSP_FloorHeight(inPool.v), 0.0f, 1.0f);
    WorldPoint inAir = AtLocal(map, -350, 50, -100);
    EXPECT_FLOAT_EQ(BSP_FloorHeight(inAir.v), inAir.v[1]);
    float outdoors[3] = {1000, 50, 1000};
    EXPECT_EQ(BSP_FloorHeight(outdoors), 0.0f);
    // Water is not the second liquid: nothing is raised.
    float p[3] = {inPool.v[0], inPool.v[1], inPool.v[2]};
    EXPECT_EQ(BSP_RaiseOutOfContents(map, p), 0);
    EXPECT_EQ(p[1], inPool.v[1]);

    // Mode 0 passes the water, mode 1 stops at its surface.
    float start[3] = {-300, 50, 150}, end[3] = {-300, -100, 150};
    EXPECT_EQ(BSP_TracePoint(map, start, end, 0), 0x22);
    EXPECT_NEAR(end[1], -64 + kOff, 0.01f);
    gBSPTraceMode = BSPMODE_NONEMPTY;
    float end1[3] = {-300, -100, 150};
    EXPECT_EQ(BSP_TracePoint(map, start, end1, 0), 0x22);
    EXPECT_NEAR(end1[1], kOff, 0.01f);
    EXPECT_EQ(gBSPTraceMode, BSPMODE_SOLID);  // a hit puts later models on mode 0

    // Mode 3 passes the solid it starts in and stops at the next.
    gBSPTraceMode = BSPMODE_LEAVESOLID;
    float inWall[3] = {0, 50, 20}, across[3] = {-700, 50, 20};
    EXPECT_EQ(BSP_TracePoint(map, inWall, across, 0), 0x21);
    EXPECT_NEAR(across[0], -600 + kOff, 0.01f);
    gBSPTraceMode = BSPMODE_SOLID;
}

TEST_F(BspTrace, HitNormalAndFloorPlane) {
    gBSPRecordHitNormal = 1;
    gBSPFloorHit = 0;
    float start[3] = {-350, 50, -100}, end[3] = {-350, -50, -100};
    EXPECT_EQ(BSP_TracePoint(map, start, end, 0), 0x22);
    EXPECT_EQ(gBSPFloorHit, 1);
    EXPECT_FLOAT_EQ(gBSPFloorPlane.normal[1], 1.0f);
    EXPECT_FLOAT_EQ(gBSPHitNormal[1], 1.0f);
    EXPECT_EQ(gBSPHitBehind, 0);
    // The ceiling is struck from behind its stored plane: the normal turns towards the start.
    float up[3] = {-350, 300, -100};
    EXPECT_EQ(BSP_TracePoint(map, start, up, 0), 0x20);
    EXPECT_EQ(gBSPHitBehind, 1);
    EXPECT_FLOAT_EQ(gBSPHitNormal[1], -1.0f);
    gBSPRecordHitNormal = 0;
}

// The loader cuts subtrees whose leaves all hold the same contents out of the walked trees; the
// walks must answer exactly as through the stored trees, in every mode and hull.
TEST_F(BspTrace, CutTreesAnswerAsTheStoredTrees) {
    // A walked child is a node's byte offset or a leaf.
    const auto asStored = [](int32_t child) {
        return child >= 0 ? child / static_cast<int32_t>(sizeof(BSPTraceNode)) : child;
    };
    int cut = 0;
    for (int i = 0; i < map->numClipNodes; ++i)
        for (int c = 0; c < 2; ++c) cut += asStored(map->traceClipNodes[i].children[c]) != map->clipNodes[i].children[c];
    for (int i = 0; i < map->numNodes; ++i)
        for (int c = 0; c < 2; ++c) cut += asStored(map->traceNodes[i].children[c]) != map->nodes[i].children[c];
    ASSERT_GT(cut, 0) << "the demo building has uniform subtrees to cut";

    struct Answer {
        int bits;
        float end[3];
        int hitModel;
    };
    const auto trace = [&](int kind, int mode, const float* a, const float* b) {
        Answer r{};
        std::copy(b, b + 3, r.end);
        float start[3] = {a[0], a[1], a[2]};
        gBSPTraceMode = mode;
        gBSPHitModel = -1;
        const int hull = kind == 0 ? 0 : 1 + (kind - 1) % 3;
        r.bits = kind == 0 ? BSP_TracePoint(map, start, r.end, 0)
                 : kind <= 3 ? BSP_TraceBox(map, start, r.end, hull)
                             : BSP_TraceBoxStop(map, start, r.end, hull);
        r.hitModel = gBSPHitModel;
        gBSPTraceMode = BSPMODE_SOLID;
        return r;
    };
    BSPTraceNode* const walkedNodes = map->traceNodes;
    BSPTraceNode* const walkedClipNodes = map->traceClipNodes;
    std::srand(7);
    const auto coordinate = [](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(std::rand()) / RAND_MAX; };
    for (int i = 0; i < 4000; ++i) {
        const float a[3] = {coordinate(-700, 700), coordinate(-80, 300), coordinate(-600, 900)};
        const float b[3] = {coordinate(-700, 700), coordinate(-80, 300), coordinate(-600, 900)};
        const int kind = i % 7, mode = (i / 7) % 4;
        const Answer walked = trace(kind, mode, a, b);
        map->traceNodes = nullptr;
        map->traceClipNodes = nullptr;
        const Answer stored = trace(kind, mode, a, b);
        map->traceNodes = walkedNodes;
        map->traceClipNodes = walkedClipNodes;
        ASSERT_EQ(walked.bits, stored.bits) << "trace " << i;
        ASSERT_EQ(walked.hitModel, stored.hitModel) << "trace " << i;
        for (int k = 0; k < 3; ++k) ASSERT_EQ(walked.end[k], stored.end[k]) << "trace " << i << " axis " << k;
    }
}

TEST(BspSplit, PlaneSides) {
    BSPPlane plane{{1, 0, 0}, 10, 0};
    float cross[3];
    float a[3] = {5, 0, 0}, b[3] = {15, 0, 0}, onPlane[3] = {10.00005f, 0, 0}, behind[3] = {2, 0, 0};
    EXPECT_EQ(BSP_SplitTraceSegment(plane, a, b, cross), 3);
    EXPECT_FLOAT_EQ(cross[0], 10);
    EXPECT_EQ(BSP_SplitTraceSegment(plane, b, a, cross), 2);
    EXPECT_EQ(BSP_SplitTraceSegment(plane, onPlane, behind, cross), 1);  // within 0.0001 counts as behind
    EXPECT_EQ(BSP_SplitTraceSegment(plane, onPlane, b, cross), 0);
}

// The bounds of a trace node answer "in front" (distance > 0.0001) and "behind" (< -0.0001)
// exactly as the distance does, for every coordinate near them and at the extremes.
TEST(BspTraceNode, BoundsAnswerAsTheDistance) {
    struct {
        BSPPlane plane;
        int32_t test;
    } cases[] = {
        {{{1, 0, 0}, 568, 0}, 0},
        {{{0, 1, 0}, 4.0001f, 1}, 1},
        {{{0, 0, 1}, -0.00005f, 2}, 2},
        {{{0, 0, -1}, -300.3333f, 2}, 5},
        {{{0.5f, 0, 0}, 120.25f, 0}, 0},
        {{{0, -3, 0}, 7, 1}, 4},
        {{{1, 0, 0}, 0, 0}, 0},
        {{{0, 1, 0}, 3e38f, 1}, 1},
        {{{0.6f, 0.8f, 0}, 5, 3}, BSP_TRACE_GENERAL},
        {{{0, 0, 1}, INFINITY, 2}, BSP_TRACE_AXIAL - 2},
        {{{0, 0, 0}, 1, 0}, BSP_TRACE_AXIAL - 2},
    };
    for (const auto& c : cases) {
        BSPTraceNode n;
        BSP_MakeTraceNode(c.plane, 7, &n);
        ASSERT_EQ(n.test, c.test) << c.plane.dist;
        EXPECT_EQ(n.planeIndex, 7);
        if (n.test < 0) continue;
        const int k = n.test % 3;
        const float nk = c.plane.normal[k];
        std::vector<float> xs = {0.0f, -0.0f, INFINITY, -INFINITY, NAN, c.plane.dist / nk};
        for (float around : {n.frontFrom, n.backTo, -n.frontFrom, -n.backTo, c.plane.dist / nk}) {
            float up = around, down = around;
            for (int i = 0; i < 40; ++i, up = std::nextafter(up, INFINITY), down = std::nextafter(down, -INFINITY)) {
                xs.push_back(up);
                xs.push_back(down);
            }
        }
        for (float x : xs) {
            const float d = nk * x - c.plane.dist;
            const float u = n.test < 3 ? x : -x;
            EXPECT_EQ(u >= n.frontFrom, d > 0.0001f) << c.plane.dist << " x " << x;
            EXPECT_EQ(u <= n.backTo, d < -0.0001f) << c.plane.dist << " x " << x;
        }
    }
}

// A one-plane piece made by hand: open in front of a steep slope (normal y 0.15), solid behind.
class SlopeTrace : public ::testing::Test {
protected:
    void SetUp() override {
        map = static_cast<BSPMap*>(std::calloc(1, sizeof(BSPMap)));
        plane = BSPPlane{{std::sqrt(1 - 0.15f * 0.15f), 0.15f, 0}, 0, 3};
        node = BSPNode{0, {-2, -1}, {0, 0, 0}, {0, 0, 0}, 0, 0};
        leafs[0] = BSPLeaf{CONTENTS_SOLID, -1, {0, 0, 0}, {0, 0, 0}, 0, 0};
        leafs[1] = BSPLeaf{CONTENTS_EMPTY, -1, {0, 0, 0}, {0, 0, 0}, 0, 0};
        model = BSPModel{{-100, -100, -100}, {100, 100, 100}, {0, 0, 0}, {0, -1, -1, -1}, 1, 0, 0, -1};
        map->numPlanes = 1;
        map->planes = &plane;
        map->numNodes = 1;
        map->nodes = &node;
        map->numLeafs = 2;
        map->leafs = leafs;
        map->numModels = 1;
        map->models = &model;
        gBSPTraceMode = BSPMODE_SOLID;
        gTraceSkipModel = -1;
    }
    void TearDown() override {
        gBSPSteepSlopeCheck = 1;
        std::free(map);
    }
    BSPMap* map = nullptr;
    BSPPlane plane;
    BSPNode node;
    BSPLeaf leafs[2];
    BSPModel model;
};

TEST_F(SlopeTrace, SteepFloorBits) {
    float start[3] = {10, 5, 0};
    float end[3] = {-10, -5, 0};
    gBSPSteepSlopeCheck = 1;
    EXPECT_EQ(BSP_TraceBox(map, start, end, 0), 0x62);
    EXPECT_LT(end[1], 0);  // slid down along the slope
    EXPECT_NEAR(Vec3_Dot(plane.normal, end), kOff, 0.01f);
    float end0[3] = {-10, -5, 0};
    gBSPSteepSlopeCheck = 0;
    EXPECT_EQ(BSP_TraceBox(map, start, end0, 0), 0x22);
    EXPECT_NEAR(end0[1], end[1], 0.01f);
    // The point trace never marks a floor steep.
    float end1[3] = {-10, -5, 0};
    gBSPSteepSlopeCheck = 1;
    EXPECT_EQ(BSP_TracePoint(map, start, end1, 0), 0x22);
}

TEST_F(SlopeTrace, ClimbingASteepSlopeSlidesAlongItsLevelEdge) {
    float start[3] = {10, 0, 0};
    float end[3] = {-10, 0, 5};
    gBSPSteepSlopeCheck = 1;
    EXPECT_EQ(BSP_TraceBox(map, start, end, 0), 0x72);
    EXPECT_NEAR(end[1], 0, 0.01f);  // did not climb
    EXPECT_NEAR(end[2], 5, 0.01f);  // moved along the level edge
}
