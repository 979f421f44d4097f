// Moving bodies and tracing segments through the demo building (piece 1 of a BSP spoke), and
// over the demo terrain outdoors.
#include <cmath>
#include <cstring>

#include "render/view.h"
#include "shell/game_math.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "tests/world/bsp_fixture.h"
#include "tests/world/terrain_fixture.h"
#include "tools/kit/terrain_writer.h"
#include "world/nav_points.h"
#include "world/terrain_map.h"
#include "world/world_collision.h"
#include "world/world_trace.h"

using namespace vxtest;

namespace {

// At 16 world units to a local one this is half a world unit.
constexpr float kOff = 1.0f / 32;  // stops lie this far off their plane
constexpr float kNear = 0.05f;     // local units

// Runs each test inside the demo building with no terrain, so what stops a move is the piece. The
// trace globals are set to known values here, because the functions under test read them instead
// of taking them as arguments.
class WorldCollision : public ::testing::Test {
protected:
    void SetUp() override {
        // The demo files have to be on disk before the spoke is loaded from them.
        WriteDemo(DemoFiles(), DemoTwd());
        map = LoadDemoSpoke();
        ASSERT_NE(map, nullptr);
        savedSpoke = gSpokeNumber;
        savedTerrain = gSpokeHasTerrain;
        gSpokeNumber = kit::kDemoBuildingSpoke;
        gSpokeHasTerrain = 0;
        gBSPTraceMode = BSPMODE_SOLID;
        gTraceSkipModel = -1;
        gAltBoxTrace = 0;
    }
    void TearDown() override {
        // The piece is unloaded while the spoke globals still name the demo building; the old
        // values come back afterwards.
        UnloadDemoSpoke();
        gSpokeNumber = savedSpoke;
        gSpokeHasTerrain = savedTerrain;
    }
    // Local coordinates of a world point.
    void ExpectLocal(const float* world, float x, float y, float z, const char* what) {
        float local[3];
        // Results are compared in local units, so the expected numbers are the building's own
        // coordinates wherever the piece stands in the world.
        BSP_WorldToLocal(map, world, local);
        EXPECT_NEAR(local[0], x, kNear) << what;
        EXPECT_NEAR(local[1], y, kNear) << what;
        EXPECT_NEAR(local[2], z, kNear) << what;
    }
    BSPMap* map = nullptr;
    int32_t savedSpoke = 0, savedTerrain = 0;
};

struct MoveCase {
    const char* what;
    float from[3], to[3];  // local
    bool box;
    // The highest step-up allowed: 256 is 16 local units, the height of one step in the passage.
    float rise;  // world units
    // Bits: 1 for a start inside a piece, 4 for a stopped move, 8 added when an upright surface
    // stopped it. A floor thus gives 1 | 4 and a wall 1 | 4 | 8.
    int result;
    float end[3];  // local
};

}  // namespace

TEST_F(WorldCollision, MovesThroughTheBuilding) {
    // The body's hull reaches 32 sideways and 4 down from its point: the wall at -600 stops it at
    // -568, the floor at 0 at height 4, and the step's face at 180 at 148. In the slide x stops at
    // the wall while z still gets to its wanted 0. The start at -590 is too close to the wall for
    // the hull, so it is pushed out first and the move then ends with no stop bit.
    const MoveCase cases[] = {
        {"walks along the hall floor", {-350, 10, -100}, {-200, 10, -100}, true, 0, 1, {-200, 10, -100}},
        {"walks into a wall", {-350, 10, -100}, {-700, 10, -100}, true, 0, 1 | 4 | 8, {-568 + kOff, 10, -100}},
        {"slides along a wall", {-350, 10, -100}, {-700, 10, 0}, true, 0, 1 | 4 | 8, {-568 + kOff, 10, 0}},
        {"walks through the doorway", {-350, 10, -140}, {250, 10, -140}, true, 0, 1, {250, 10, -140}},
        {"stops at the foot of a step", {360, 5, 100}, {360, 5, 170}, true, 256, 1 | 4 | 8, {360, 5, 148 - kOff}},
        {"without rise stays at the foot",
         {360, 5, 148 - kOff},
         {360, 5, 170},
         true,
         0,
         1 | 4 | 8,
         {360, 5, 148 - kOff}},
        {"does not step onto the ledge",
         {-450, 90, -100},
         {-560, 90, -100},
         true,
         256,
         1 | 4 | 8,
         {-488 + kOff, 90, -100}},
        {"falls to the floor", {-350, 100, -100}, {-350, -50, -100}, true, 0, 1 | 4, {-350, 4 + kOff, -100}},
        {"point falls to the floor", {-350, 100, -100}, {-350, -50, -100}, false, 768, 1 | 4, {-350, 4 + kOff, -100}},
        {"is freed from the wall it stands in", {-590, 10, -100}, {-350, 10, -100}, true, 0, 1, {-350, 10, -100}},
        {"a zero move traces nothing", {-350, 10, -100}, {-350, 10, -100}, true, 0, 1, {-350, 10, -100}},
    };
    for (const MoveCase& c : cases) {
        WorldPoint from = AtLocal(map, c.from[0], c.from[1], c.from[2]);
        WorldPoint to = AtLocal(map, c.to[0], c.to[1], c.to[2]);
        // The wanted end goes in through to and the reached one comes back in it, which is why
        // both points are made anew for each case.
        EXPECT_EQ(MoveWithCollision(gWorldGrid, from.v, to.v, c.box, 0, c.rise), c.result) << c.what;
        ExpectLocal(to.v, c.end[0], c.end[1], c.end[2], c.what);
    }
}

TEST_F(WorldCollision, WalksUpTheStepsInFrames) {
    // A body resting on the passage floor walks north with a step-up of 256 (16 local units):
    // each step stops it at its face, and the next frame lifts it onto the step.
    WorldPoint body = AtLocal(map, 360, 4 + kOff, 100);
    // The way from 100 to 330 at 30 a frame takes eight frames when nothing is in the way. The
    // other four make up for frames cut short at a step's face.
    for (int frame = 0; frame < 12; ++frame) {
        float local[3];
        BSP_WorldToLocal(map, body.v, local);
        // The wanted height is the current one, so the climb can come only from the step-up. The
        // cap at 330 lets the spare frames end at the goal.
        WorldPoint to = AtLocal(map, 360, local[1], std::fmin(local[2] + 30, 330.0f));
        MoveWithCollision(gWorldGrid, body.v, to.v, 1, 0, 256);
        body = to;
    }
    // The upper floor is at 48, three steps of 16, and the hull adds its 4.
    ExpectLocal(body.v, 360, 52 + kOff, 330, "on the upper floor");
}

TEST_F(WorldCollision, FloorDropAndHitKind) {
    WorldPoint p = AtLocal(map, 360, 100, 200);  // over the second step
    DropPointToFloor(gWorldGrid, p.v, 0);
    // The second step's top is at 32; 4 for the hull gives 36. The drop changes the height and
    // keeps x and z.
    ExpectLocal(p.v, 360, 36 + kOff, 200, "dropped onto the step");

    WorldPoint from = AtLocal(map, -350, 10, -100), to = AtLocal(map, -700, 10, -100);
    MoveWithCollision(gWorldGrid, from.v, to.v, 1, 0, 0);
    // The kind of the last hit is left in a global: a plane, with the vertical flag for a wall.
    EXPECT_EQ(gTraceHitKind, BSPTRACE_HITPLANE | BSPTRACE_VERTICAL);
}

TEST_F(WorldCollision, AlternativeBoxTraceStopsAtTheWall) {
    gAltBoxTrace = 1;
    WorldPoint from = AtLocal(map, -350, 10, -100), to = AtLocal(map, -700, 10, 0);
    EXPECT_EQ(MoveWithCollision(gWorldGrid, from.v, to.v, 1, 0, 0), 1 | 4 | 8);
    float local[3];
    BSP_WorldToLocal(map, to.v, local);
    // The wall is met after 218 of the 350 units along x, about 0.62 of the way. There z has gone
    // from -100 to about -38, and it stays there, where the usual trace slides on to 0.
    EXPECT_NEAR(local[0], -568 + kOff, kNear);
    EXPECT_LT(local[2], 0 - 10);  // no slide along the wall
    gAltBoxTrace = 0;
}

TEST_F(WorldCollision, UnstickGivesUpFarInsideSolid) {
    // Near a wall the growing step finds the open hall.
    float near[3] = {-590, 10, -100}, target[3] = {-350, 10, -100}, world[3];
    // The point is moved in place, in local units, and the same place is written to world. At -590
    // it is inside the clip hull's solid, which ends at -568.
    ASSERT_TRUE(BSP_UnstickPoint(map, near, target, world, 1));
    EXPECT_GT(near[0], -568.0f);
    ExpectLocal(world, near[0], near[1], near[2], "world position written");
    // Far inside solid the passes are capped and the point is left alone.
    float far[3] = {-100000, 50, -100000}, before[3] = {-100000, 50, -100000};
    // On failure the point must keep its exact values, so the comparison below has no tolerance.
    EXPECT_FALSE(BSP_UnstickPoint(map, far, target, world, 1));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(far[i], before[i]);
}

TEST_F(WorldCollision, MoveFromDeepInsideSolidIsRefused) {
    // Inside the piece's rectangle but far beyond the building: no free spot within reach.
    WorldPoint from = AtLocal(map, -1080, 50, -1400), to = AtLocal(map, -350, 10, -100);
    // Makes sure the start belongs to piece 1, so that the refusal comes from the failed search
    // for a free spot and not from a point outside any piece.
    ASSERT_EQ(FindBSPAtPoint(from.v), 1);
    // A refused move reports the same bits as a wall, but the end becomes the start exactly and
    // the hit kind is 0, because no surface was met.
    EXPECT_EQ(MoveWithCollision(gWorldGrid, from.v, to.v, 1, 0, 256), 1 | 4 | 8);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(to.v[i], from.v[i]);
    EXPECT_EQ(gTraceHitKind, 0);
}

TEST_F(WorldCollision, ModelTraceOfTheCamera) {
    // The camera's hull 2 stops 6 units before the hall's wall; the doorway lets it through.
    WorldPoint eye = AtLocal(map, -350, 50, -100), behind = AtLocal(map, -700, 50, -100);
    // A value the trace would not produce here by itself, so any write to the global shows.
    gBSPHitModel = 7;  // a world trace's result in use stays as it was
    // Returns 1 when the end was pulled back and 0 when the way is clear; a clear trace leaves the
    // end untouched to the bit.
    EXPECT_EQ(BSP_ClipMoveModels(gWorldGrid, eye.v, behind.v, 2, 0), 1);
    ExpectLocal(behind.v, -594 + kOff, 50, -100, "camera before the wall");
    EXPECT_EQ(gBSPHitModel, 7);
    WorldPoint a = AtLocal(map, -350, 50, -140), b = AtLocal(map, 250, 50, -140);
    const WorldPoint wanted = b;
    EXPECT_EQ(BSP_ClipMoveModels(gWorldGrid, a.v, b.v, 2, 0), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b.v[i], wanted.v[i]);
    // The closed door stops it unless its model is skipped.
    map->models[1].origin[1] = 0;
    EXPECT_EQ(BSP_ClipMoveModels(gWorldGrid, a.v, b.v, 2, 0), 1);
    ExpectLocal(b.v, -26 - kOff, 50, -140, "camera before the door");
    // The last trace shortened b, so the full way has to be set again before the next one.
    b = wanted;
    gTraceSkipModel = 1;
    EXPECT_EQ(BSP_ClipMoveModels(gWorldGrid, a.v, b.v, 2, 0), 0);
    // Back to skipping no model, and the door is opened again below.
    gTraceSkipModel = -1;
    map->models[1].origin[1] = 112;
}

TEST_F(WorldCollision, NoCollisionSpokeMovesFreely) {
    gSpokeNumber = kNoCollisionSpoke;
    WorldPoint from = AtLocal(map, -350, 10, -100), to = AtLocal(map, -700, 10, -100);
    const WorldPoint wanted = to;
    // The result is 0, without even the bit for a start inside a piece, and the end stays beyond
    // the wall that would stop the body at -568.
    EXPECT_EQ(MoveWithCollision(gWorldGrid, from.v, to.v, 1, 0, 0), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(to.v[i], wanted.v[i]);
}

TEST_F(WorldCollision, Traces) {
    // Hull 0 is a bare point: it stops at the wall's own plane, -600, and at the floor's, 0. The
    // last case runs hull 1 against the same wall and stops 32 earlier.
    struct {
        const char* what;
        float from[3], to[3];
        int hull, result;
        float end[3];
    } cases[] = {
        {"through the doorway", {-350, 50, -140}, {250, 50, -140}, 0, 1, {250, 50, -140}},
        {"into a wall", {-350, 50, -100}, {-700, 50, -100}, 0, 1 | 4 | 8, {-600 + kOff, 50, -100}},
        {"above the doorway", {-350, 184, -140}, {250, 184, -140}, 0, 1 | 4 | 8, {-100 - kOff, 184, -140}},
        {"down onto the floor", {-350, 100, -100}, {-350, -50, -100}, 0, 1 | 4, {-350, kOff, -100}},
        {"zero length", {-350, 50, -100}, {-350, 50, -100}, 0, 1, {-350, 50, -100}},
        {"body hull into a wall", {-350, 10, -100}, {-700, 10, -100}, 1, 1 | 4 | 8, {-568 + kOff, 10, -100}},
    };
    for (const auto& c : cases) {
        WorldPoint from = AtLocal(map, c.from[0], c.from[1], c.from[2]);
        WorldPoint to = AtLocal(map, c.to[0], c.to[1], c.to[2]);
        EXPECT_EQ(TraceWorld(gWorldGrid, from.v, to.v, 0, 0, c.hull), c.result) << c.what;
        ExpectLocal(to.v, c.end[0], c.end[1], c.end[2], c.what);
        // The first trace has moved its end, so the pick trace gets a fresh one. It must report
        // the same bits.
        WorldPoint pick = AtLocal(map, c.to[0], c.to[1], c.to[2]);
        EXPECT_EQ(TraceWorldPick(gWorldGrid, from.v, pick.v, 0, 0, c.hull), c.result) << c.what;
        // The trace mode is shared by all traces, so a variant has to leave it at solid or the
        // next one would look for the wrong contents.
        EXPECT_EQ(gBSPTraceMode, BSPMODE_SOLID);
    }
}

TEST_F(WorldCollision, ParticleTraceStopsInTheWaterAndWritesBack) {
    WorldPoint from = AtLocal(map, -300, 50, 150), to = AtLocal(map, -300, -50, 150);
    // The pool's surface is at local 0 and level, so the stop has no bit 8.
    EXPECT_EQ(TraceWorldParticle(gWorldGrid, from.v, to.v, 0, 0, 0), 1 | 4);
    ExpectLocal(to.v, -300, kOff, 150, "stops at the pool's surface");
    EXPECT_EQ(gBSPTraceMode, BSPMODE_SOLID);

    // The solid trace passes the water; the effect trace leaves it at its top.
    WorldPoint inPool = AtLocal(map, -300, -30, 150), up = AtLocal(map, -300, 50, 150);
    // Coming from below, the stop lies under the surface, at -kOff: the offset is on the side the
    // trace came from.
    EXPECT_EQ(TraceWorldEffect(gWorldGrid, inPool.v, up.v, 0, 0, 0), 1 | 4);
    ExpectLocal(up.v, -300, -kOff, 150, "leaves the water at its top");

    // No hit: the end still comes back through the piece's units.
    WorldPoint a = AtLocal(map, -350, 50, -140), b = AtLocal(map, 250, 50, -140);
    const WorldPoint wanted = b;
    EXPECT_EQ(TraceWorldParticle(gWorldGrid, a.v, b.v, 0, 0, 0), 1);
    // The way through local units and back can round, so this compares within 0.01 where a plain
    // trace is compared exactly.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(b.v[i], wanted.v[i], 0.01f);
}

TEST_F(WorldCollision, FloorAndLiquidQueries) {
    WorldPoint inPool = AtLocal(map, -300, -30, 150), hall = AtLocal(map, -350, 50, -100);
    WorldPoint surface = AtLocal(map, -300, 0, 150);
    EXPECT_EQ(PointInLiquid(inPool.v), 1);
    EXPECT_EQ(PointInLiquid(hall.v), 0);
    // The height is written only when there is liquid; the -1 must survive the query in the hall.
    float h = -1.0f;
    EXPECT_EQ(GetLiquidAtPoint(inPool.v, &h), 1);
    EXPECT_NEAR(h, surface.v[1], 1.0f);
    h = -1.0f;
    EXPECT_EQ(GetLiquidAtPoint(hall.v, &h), 0);
    EXPECT_EQ(h, -1.0f);
    // The hall point hangs 50 above the floor, and the answer is its own height, not the floor's.
    EXPECT_FLOAT_EQ(BSP_FloorHeight(hall.v), hall.v[1]);
}

TEST_F(WorldCollision, SegmentHitAndRectangle) {
    float a[3] = {-350, 10, -100}, b[3] = {-700, 10, -100};
    EXPECT_TRUE(BSP_SegmentHit(map, a, b, 0));
    // The segment test works in local units and cuts b at the hit. It stays 0.01 off the plane,
    // not 1/32 as the moves do, and the tolerance of 0.001 tells the two apart.
    EXPECT_NEAR(b[0], -568 + 0.01f, 0.001f);
    float c[3] = {-350, 10, -140}, d[3] = {250, 10, -140};
    EXPECT_FALSE(BSP_SegmentHit(map, c, d, 0));  // through the doorway
    // A start in solid counts as no hit, so callers cannot take a clear answer as proof that the
    // start is free.
    float stuck[3] = {0, 50, 0}, e[3] = {-350, 10, -100};
    EXPECT_FALSE(BSP_SegmentHit(map, stuck, e, 0));  // from inside solid: a clear line

    const BSPMapSlot& slot = BSPMapTable[1];
    // The slot stores its rectangle in cells of 1024 units.
    const float x0 = slot.x0 * 1024.0f, x1 = slot.x1 * 1024.0f, z0 = slot.z0 * 1024.0f;
    float inside[3] = {(x0 + x1) / 2, 0, z0 + 1024}, out[3] = {x1 + 4096, 0, z0 + 1024};
    ClipToBSPRect(map, inside, out);
    EXPECT_NEAR(out[0], x1, 0.01f);
    float border[3] = {x1, 0, z0 + 1024}, out2[3] = {x1 + 4096, 0, z0 + 1024};
    ClipToBSPRect(map, border, out2);
    EXPECT_EQ(out2[0], x1 + 4096);  // a start on the border leaves the end

    WorldGrid grid{};
    // The last valid position is one unit short of the edge: 4 cells end at 4 * 1024 - 1 = 4095
    // and 2 cells at 2047. Height is not clamped, so the 7 stays.
    grid.width = 4;
    grid.depth = 2;
    float p[3] = {-5, 7, 4096};
    EXPECT_EQ(ClampToTerrainGrid(&grid, p, 0), 0);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 7);
    EXPECT_EQ(p[2], 2047);
    float q[3] = {4096, 0, 10};
    ClampToTerrainGrid(&grid, q, 0);
    EXPECT_EQ(q[0], 4095);
}

TEST_F(WorldCollision, TheDoorBlocksAMoveOnlyWhileShut) {
    // The same walk at three heights of the door. At 64 its lower edge clears the body's hull, so
    // half open is enough to pass.
    struct {
        const char* what;
        float raised;  // local units
        bool blocked;
    } poses[] = {{"open", kit::kDemoDoorHeight, false}, {"shut", 0, true}, {"half open, above the body", 64, false}};
    for (const auto& pose : poses) {
        map->models[1].origin[1] = pose.raised;
        WorldPoint from = AtLocal(map, -350, 10, -140), to = AtLocal(map, 250, 10, -140);
        const int result = MoveWithCollision(gWorldGrid, from.v, to.v, 1, 0, 0);
        float local[3];
        BSP_WorldToLocal(map, to.v, local);
        if (pose.blocked) {
            // MOVE_STOPPED is compared as a mask, so all of its bits have to be set.
            EXPECT_EQ(result & MOVE_STOPPED, MOVE_STOPPED) << pose.what;
            EXPECT_NEAR(local[0], -20 - 32 - kOff, kNear) << pose.what << ": the body's box stops at the door";
        } else {
            EXPECT_EQ(result, MOVE_START_IN_PIECE) << pose.what;
            EXPECT_NEAR(local[0], 250, kNear) << pose.what;
        }
    }
    // Puts the door back up, as the other tests find it.
    map->models[1].origin[1] = 112;
}

TEST_F(WorldCollision, PickFindsTheFloorUnderTheCursor) {
    CardView view;
    Card_InitView(&view, nullptr, nullptr, 640, 480, 0, 0);
    // Angles count 1024 to a full turn: 256 is a quarter turn and 128 is 45 degrees down.
    view.angles[1] = 256;  // east
    view.angles[0] = 128;  // looking down
    Card_ViewBuildMatrix(&view);
    struct {
        const char* what;
        float eye[3];
    } cases[] = {
        {"from the hall", {-350, 150, -100}},
        {"from inside the ceiling's solid", {-350, 250, -100}},
    };
    for (const auto& c : cases) {
        const WorldPoint eye = AtLocal(map, c.eye[0], c.eye[1], c.eye[2]);
        std::memcpy(view.position, eye.v, sizeof eye.v);
        // The hall's ceiling is at 192, so the eye at 250 starts in solid and the pick still has
        // to reach the floor.
        EXPECT_EQ(BSP_PointInSolid(eye.v, 0), c.eye[1] > 192 ? 1 : 0) << c.what;
        // The pixel over a floor point of the hall.
        const WorldPoint floor = AtLocal(map, -300, 0, -60);
        float camera[3], sx, sy;
        Card_WorldToCamera(&view, floor.v, camera);
        // A point behind the camera has no meaningful pixel, so the case ends here if the view is
        // set up wrongly.
        ASSERT_GT(camera[2], 0) << c.what;
        Card_ProjectPoint(&view, camera, &sx, &sy);
        float picked[3];
        // Projecting the floor point and picking its pixel must lead back to it. Rounding to whole
        // pixels moves the ray by up to half a pixel, hence the 0.5 allowed in x and z below.
        PickWorldPoint(&view, static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(sy)), picked);
        // On the floor, within the pixel's rounding of the point.
        float local[3];
        BSP_WorldToLocal(map, picked, local);
        EXPECT_NEAR(local[1], kOff, kNear) << c.what;
        EXPECT_NEAR(local[0], -300, 0.5f) << c.what;
        EXPECT_NEAR(local[2], -60, 0.5f) << c.what;
        EXPECT_NEAR(gBSPHitNormal[1], 1.0f, 1e-6f) << c.what;
        // The pick leaves a normal behind for its caller, but recording must be off again and the
        // mode back at solid for later traces.
        EXPECT_EQ(gBSPRecordHitNormal, 0);
        EXPECT_EQ(gBSPTraceMode, BSPMODE_SOLID);
    }
}

TEST_F(WorldCollision, ClearLineOverTheClipHull) {
    // The line is tested with the body's clip hull, so clear means a body fits along it. A start
    // inside a wall counts as clear, the same rule as for BSP_SegmentHit.
    struct {
        const char* what;
        float a[3], b[3];
        bool clear;
    } cases[] = {
        {"across the hall", {-350, 10, -100}, {-200, 10, 200}, true},
        {"into the west wall", {-350, 10, -100}, {-700, 10, -100}, false},
        {"through the doorway into the room", {-350, 10, -140}, {250, 10, -140}, true},
        {"from inside a wall", {0, 50, 0}, {-350, 10, -100}, true},
        {"into the pillar", {200, 10, -260}, {450, 10, -260}, false},
    };
    for (const auto& c : cases) {
        const WorldPoint a = AtLocal(map, c.a[0], c.a[1], c.a[2]), b = AtLocal(map, c.b[0], c.b[1], c.b[2]);
        EXPECT_EQ(BSP_ClearLine(map, a.v, b.v), c.clear) << c.what;
    }
}

TEST(BspSplitSegment, EndsWithinTheEpsilonCountAsOnThePlane) {
    const BSPPlane plane{{1, 0, 0}, 10, 0};  // x = 10, front towards +x
    // Side 0 is in front, 1 behind and 2 crossing. An end within the epsilon goes with the other
    // end: 10.0005 with 20 is in front, 9.9995 with 0 is behind. From 0 to 20 the plane at 10 is
    // crossed halfway.
    struct Case {
        float a, b;  // x of the two ends
        int side;
        float crossX;  // when crossing
    } cases[] = {
        {12, 20, 0, 0},       {5, 8, 1, 0},   {10.0005f, 10, 1, 0},  // on the plane counts as behind
        {10.0005f, 20, 0, 0}, {0, 20, 2, 10}, {20, 0, 2, 10},       {9.9995f, 0, 1, 0},
    };
    for (const Case& c : cases) {
        const float a[3] = {c.a, 1, 2}, b[3] = {c.b, 1, 2};
        float cross[3] = {-1, -1, -1};
        EXPECT_EQ(BSP_SplitSegment(a, b, plane, cross), c.side) << c.a << " " << c.b;
        // The crossing point is looked at for side 2 alone.
        if (c.side == 2) {
            EXPECT_NEAR(cross[0], c.crossX, 1e-4f);
            EXPECT_FLOAT_EQ(cross[1], 1);
        }
    }
    const float front[3] = {10.0001f, 0, 0}, on[3] = {10, 0, 0};
    // The numbers run the other way here: 1 is in front and 0 is on the plane. There is no epsilon
    // either, as 10.0001 already counts as in front.
    EXPECT_EQ(BSP_PointSide(front, plane), 1);
    EXPECT_EQ(BSP_PointSide(on, plane), 0);
}

TEST(WorldCollisionOutdoors, WithoutTerrainTheEndComesBackUnchanged) {
    WorldGrid* saved = gWorldGrid;
    // Both globals are cleared as well as the argument, so no ground can be found through either.
    // The checks are EXPECT, not ASSERT, so a failure still reaches the lines that restore them.
    gWorldGrid = nullptr;
    const int32_t savedTerrain = gSpokeHasTerrain;
    gSpokeHasTerrain = 0;
    float from[3] = {100, 500, 100}, to[3] = {100, -500, 300};
    // Asks for the ground snap with no ground there: the end stays at -500.
    EXPECT_EQ(MoveWithCollision(nullptr, from, to, 0, 1, 768), 0);
    EXPECT_EQ(to[1], -500);
    float a[3] = {0, 100, 0}, b[3] = {0, -100, 200};
    EXPECT_EQ(TraceWorld(nullptr, a, b, 0, 0, 2), 0);
    EXPECT_EQ(b[1], -100);
    EXPECT_EQ(b[2], 200);
    float c[3] = {0, 100, 0}, d[3] = {0, -100, 200};
    EXPECT_EQ(BSP_ClipMoveModels(nullptr, c, d, 2, 0), 0);
    EXPECT_EQ(d[1], -100);
    gSpokeHasTerrain = savedTerrain;
    gWorldGrid = saved;
}

// The demo terrain of spoke 0, whose river bed lies at -200 along z = kDemoRiverZ.
class WorldCollisionTerrain : public ::testing::Test {
protected:
    void SetUp() override {
        savedSpoke = gSpokeNumber;
        gSpokeNumber = 0;
        vxtest::LoadTerrain(kit::DemoTerrain(), kBed);
        ASSERT_NE(gWorldGrid, nullptr);
    }
    void TearDown() override {
        Terrain_Free();
        gSpokeHasTerrain = 0;
        gSpokeNumber = savedSpoke;
    }
    // A spot over the river, 300 units into cell 1000 along x. Its y of 0 is not the bed's height;
    // the tests set their own.
    static constexpr float kBed[3] = {1000 * 1024.0f + 300, 0, static_cast<float>(kit::kDemoRiverZ)};
    int32_t savedSpoke = 0;
};

TEST_F(WorldCollisionTerrain, BodyWalksIntoTheRiverBed) {
    // Down the bank and onto the bed, held on the ground.
    float from[3] = {kBed[0], 500, kBed[2] - 3000}, to[3] = {kBed[0], -150, kBed[2]};
    // The wanted end is 50 above the bed and the snap brings it down to -200. The result is still
    // 0, so a landing shows in the height and in the hit kind 2, not in the return value.
    EXPECT_EQ(MoveWithCollision(gWorldGrid, from, to, 1, 1, 0), 0);
    EXPECT_NEAR(to[1], -200, 0.5f);
    EXPECT_EQ(gTraceHitKind, 2);
    // Above the bed without the snap the end stays where it was wanted.
    float over[3] = {kBed[0], -150, kBed[2]};
    EXPECT_EQ(MoveWithCollision(gWorldGrid, from, over, 1, 0, 0), 0);
    EXPECT_EQ(over[1], -150);
    EXPECT_EQ(gTraceHitKind, 0);
}

TEST_F(WorldCollisionTerrain, TracesMeetTheGroundAlongTheSegment) {
    // Straight down into the bed: stopped at the ground, not at a floor of its own.
    float a[3] = {kBed[0], 500, kBed[2]}, b[3] = {kBed[0], -500, kBed[2]};
    // Bit 4 alone: the trace was stopped, and bit 1 is missing because it did not start in a
    // piece.
    EXPECT_EQ(TraceWorld(gWorldGrid, a, b, 0, 0, 0), 4);
    EXPECT_NEAR(b[1], -200, 0.5f);
    EXPECT_EQ(gTraceHitKind, 2);
    // Across the valley from bank to bank above the bed: clear, the end unchanged.
    float c[3] = {kBed[0], 100, kBed[2] - 1024}, d[3] = {kBed[0], 100, kBed[2] + 1024};
    EXPECT_EQ(TraceWorld(gWorldGrid, c, d, 0, 0, 0), 0);
    EXPECT_EQ(d[1], 100);
    // Into the far bank below its top: the hit lies on the segment, before the bank's foot.
    float e[3] = {kBed[0], -150, kBed[2]}, f[3] = {kBed[0], -150, kBed[2] + 4096};
    // The end is cut back in place to where the ray meets the ground.
    ASSERT_EQ(TerrainMoveBlocked(gWorldGrid, e, f), 1);
    EXPECT_NEAR(f[1], -150, 0.5f);
    EXPECT_GT(f[2], kBed[2]);
    EXPECT_LT(f[2], kBed[2] + 1024);
    // Reads the ground's height at the hit's x and z. It has to match the ray's height of -150,
    // which shows that the hit is on the slope and not inside it.
    float g[3] = {f[0], 0, f[2]};
    TerrainHeightAt(g, 1);
    EXPECT_NEAR(g[1], -150, 1.0f);
    // The particle trace ends at the ground too.
    float p[3] = {kBed[0], 500, kBed[2]}, q[3] = {kBed[0], -500, kBed[2]};
    EXPECT_EQ(TraceWorldParticle(gWorldGrid, p, q, 0, 0, 0), 4);
    EXPECT_NEAR(q[1], -200, 0.5f);
    // The end is clamped to the grid before the ray test.
    float r[3] = {kBed[0], 500, kBed[2]}, s[3] = {-5, 500, kBed[2]};
    // The result is left aside: what counts is that the end at x = -5 was brought back onto the
    // grid.
    TerrainMoveBlocked(gWorldGrid, r, s);
    EXPECT_GE(s[0], 0);
}
