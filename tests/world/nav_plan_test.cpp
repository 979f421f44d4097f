// Planning over the navigation points of the demo building: walks round the pillar and
// through the doorway, the walled-in store room that no path reaches, waiting points, the
// nearest-point choice, the point searches (A*, hidden points, fleeing, away from a
// creature), and a piece whose point files are damaged.
#include <algorithm>
#include <cmath>
#include <set>

#include "shell/frame_clock.h"
#include "shell/random.h"
#include "tests/world/bsp_fixture.h"
#include "tests/world/path_fixture.h"
#include "world/world_collision.h"

using namespace vxtest;

namespace {

// Navigation point indices of the demo building (file record + 1).
constexpr int kHall = 1, kDoorWest = 2, kDoorEast = 3, kRoom = 4, kUpper = 7, kPool = 8;
constexpr int kPillarWest = 9, kPillarSouth = 10, kPillarEast = 11, kPillarNorth = 12;
constexpr int kStoreA = 13, kStoreB = 14;

class NavPlan : public ::testing::Test {
protected:
    void SetUp() override {
        WriteDemo(DemoFiles(), DemoTwd());
        map = LoadDemoSpoke();
        ASSERT_NE(map, nullptr);
        gRandSeed = 12345;
    }
    void TearDown() override {
        FreePathActors();
        UnloadDemoSpoke();
    }

    // A walker in row 8 with its feet on the building's floor at local (x, z).
    GOBJ* MoverAt(float x, float z) {
        const WorldPoint feet = AtLocal(map, x, 0, z);
        return PlaceCreature(8, feet.v);
    }
    // A goal at a walker's centre height over local (x, z).
    WorldPoint GoalAt(float x, float z) { return AtLocal(map, x, kBodyHalfHeight / 16, z); }

    BSPMap* map = nullptr;
};

bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

}  // namespace

TEST_F(NavPlan, WalksGoRoundThePillarAndThroughTheDoorwayNeverThroughAWall) {
    struct {
        const char* what;
        float from[2], to[2];
        std::vector<int> oneOf;  // the walk heads for at least one of these points
        bool noPoints;           // the goal is in reach from the start: no point is used
    } cases[] = {
        {"hall to the room's south side, through the doorway",
         {-450, -250},
         {440, -420},
         {kDoorWest, kDoorEast},
         false},
        {"room to the hall", {450, -50}, {-450, 100}, {kDoorEast, kDoorWest}, false},
        {"west of the pillar to east of it", {200, -260}, {490, -260}, {kPillarSouth, kPillarNorth}, false},
        {"across the hall in sight", {-500, -400}, {-200, 200}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GOBJ* mover = MoverAt(c.from[0], c.from[1]);
        Monster[8].path = PathAIRecord{};
        const WorldPoint goal = GoalAt(c.to[0], c.to[1]);
        const Walk w = WalkTo(8, goal.v, 0, 600, 150, 300);
        EXPECT_TRUE(w.arrived) << "after " << w.plans << " plans";
        for (size_t k = 1; k < w.legs.size(); ++k)
            EXPECT_TRUE(BSP_ClearLine(map, w.legs[k - 1].data(), w.legs[k].data())) << "leg " << k;
        if (c.noPoints) {
            EXPECT_TRUE(w.navPoints.empty());
        } else {
            EXPECT_TRUE(std::any_of(c.oneOf.begin(), c.oneOf.end(), [&](int p) { return Contains(w.navPoints, p); }));
        }
        EXPECT_FALSE(Contains(w.navPoints, kStoreA) || Contains(w.navPoints, kStoreB));
        (void)mover;
    }
}

TEST_F(NavPlan, InTheHallTheWalkGoesRoundACrateAndAStandingBody) {
    // On the straight way across the hall: a crate a third of the way, a body two thirds.
    const WorldPoint crateAt = AtLocal(map, -383, 0, -200), bodyAt = AtLocal(map, -318, 0, 0);
    GOBJ* crate = PlaceObject(OBJTAG_PROP, 5, crateAt.v, 512, 512);
    GOBJ* body = PlaceCreature(30, bodyAt.v, 300);
    MoverAt(-450, -400);
    const WorldPoint goal = GoalAt(-250, 200);
    const Walk w = WalkTo(8, goal.v, 0, 600, 150, 300);
    EXPECT_TRUE(w.arrived) << "after " << w.plans << " plans";
    for (size_t k = 1; k < w.legs.size(); ++k) {
        const float* a = w.legs[k - 1].data();
        const float* b = w.legs[k].data();
        EXPECT_TRUE(BSP_ClearLine(map, a, b)) << "leg " << k;
        // Obstacles are marked to the nearest half cell.
        EXPECT_GE(SegmentGap(a, b, crate->centre), crate->radius - GRID_HALF_CELL) << "leg " << k;
        EXPECT_GE(SegmentGap(a, b, body->centre), body->radius - GRID_HALF_CELL) << "leg " << k;
    }
}

TEST_F(NavPlan, NoPathLeadsIntoTheWalledInStoreRoom) {
    EXPECT_EQ(NavPnt_AStar(map, kHall, kStoreA, kBodyRadius), 0);
    EXPECT_EQ(NavPnt_AStar(map, kStoreB, kStoreA, kBodyRadius), 1);
    EXPECT_EQ(NavPnt_AStar(map, kStoreA, kPillarEast, kBodyRadius), 0);

    // A mover by the hall's north wall, the store room straight beyond it, both in one column
    // of the grid; the mover's cell lies so near the wall that the row north of it is solid.
    const float originZ = AtLocal(map, 0, 0, 0).v[2];
    float z = 0;
    for (float l = 233; l < 266 && z == 0; l += 0.25f) {
        const float w = originZ + l * 16;
        if (std::fmod(w, 576.0f) < 4.0f) z = l + 0.5f;
    }
    ASSERT_NE(z, 0);
    GOBJ* mover = MoverAt(-450, z);
    const WorldPoint goal = GoalAt(-450, 550);
    PathAIRecord path{};
    std::memcpy(path.goal, goal.v, sizeof goal.v);
    EXPECT_EQ(GRIDASTAR(mover, &path, map), 0x80);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(path.moveTarget[k], mover->centre[k]);

    // Through the planner the mover keeps heading for its current point and never leaves the hall.
    Monster[8].path = PathAIRecord{};
    const Walk w = WalkTo(8, goal.v, 0, 600, 30, 300);
    EXPECT_FALSE(w.arrived);
    ASSERT_FALSE(w.navPoints.empty());
    EXPECT_EQ(w.navPoints.size(), 1u);
    EXPECT_EQ(Monster[8].path.currentNav, w.navPoints.front());
    for (const auto& leg : w.legs) EXPECT_EQ(FindBSPAtPoint(leg.data()), 1);
    for (size_t k = 1; k < w.legs.size(); ++k) EXPECT_TRUE(BSP_ClearLine(map, w.legs[k - 1].data(), w.legs[k].data()));
}

TEST_F(NavPlan, AWaitingPointHoldsAWalkerFiveSecondsButNeverALooseMover) {
    map->navPoints[kRoom].flags |= NAVF_WAIT;
    const WorldPoint goal = GoalAt(-450, 100);  // in the hall, out of sight
    for (bool loose : {false, true}) {
        SCOPED_TRACE(loose ? "loose mover" : "walker");
        const NavPoint& p = map->navPoints[kRoom];
        const WorldPoint at = AtLocal(map, 200, 0, -50);
        GOBJ* mover = PlaceCreature(8, at.v);
        Monster[8].flags = loose ? static_cast<uint32_t>(MONF_AMBIENT) : 0u;
        PathAIRecord& path = Monster[8].path;
        path = PathAIRecord{};
        path.currentNav = kRoom;
        path.reachedNav = kRoom;
        gFrameMs = 1000;
        int waited = 0;
        for (int plan = 0; plan < 10; ++plan) {
            std::memcpy(path.goal, goal.v, sizeof goal.v);
            const int r = PATHAI_Plan(mover, &path, 0);
            if (r != 0) break;
            ++waited;
            for (int k = 0; k < 3; ++k) EXPECT_EQ(path.moveTarget[k], mover->centre[k]);
        }
        // The first plan starts the 5000 ms; five frames of 1000 ms run it out.
        EXPECT_EQ(waited, loose ? 0 : 6);
        EXPECT_NE(path.currentNav, kRoom);
        (void)p;
    }
}

TEST_F(NavPlan, AGoalInAnotherPieceOrOutdoorsGivesNoMove) {
    GOBJ* mover = MoverAt(-450, -250);
    PathAIRecord path{};
    const float outside[4] = {10.0f, 0.0f, 10.0f, 0.0f};
    std::memcpy(path.goal, outside, sizeof outside);
    std::memcpy(path.moveTarget, mover->centre, sizeof path.moveTarget);
    EXPECT_EQ(PATHAI_Plan(mover, &path, 0), 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(path.moveTarget[k], mover->centre[k]);
}

TEST_F(NavPlan, TheNearestVisibleOfTheThreeNearestPointsIsTakenNearestFirst) {
    // From a point by the hall's west wall, three points at Manhattan distances 900, 500 and
    // 700 visited in that order: 900 and 500 are kept, 700 goes between them, and 500 is
    // tested first. Moved into the wall, 500 is not seen and 700 is taken.
    const float qx = -590;
    const WorldPoint q = AtLocal(map, qx, 32, -100);
    struct {
        const char* what;
        float side;  // +1: the 500 point lies in the hall, -1: inside the west wall
        int expected;
    } cases[] = {{"the nearest is seen", 1, 2}, {"the nearest is inside the wall", -1, 3}};
    NavPoint* saved = map->navPoints;
    const int32_t savedCount = map->numNavPoints;
    for (const auto& c : cases) {
        NavPoint pts[4] = {};
        const float xs[3] = {qx + 900.0f / 16, qx + c.side * 500.0f / 16, qx + 700.0f / 16};
        for (int i = 0; i < 3; ++i) {
            const WorldPoint w = AtLocal(map, xs[i], 32, -100);
            std::memcpy(pts[i + 1].pos, w.v, sizeof w.v);
        }
        map->navPoints = pts;
        map->numNavPoints = 4;
        gPathMoverClass = 0;
        EXPECT_EQ(NavPnt_Nearest(map, q.v), c.expected) << c.what;
    }
    map->navPoints = saved;
    map->numNavPoints = savedCount;
}

TEST(NavSearch, ACheaperWayToAnOpenPointKeepsItsPlaceInTheOpenList) {
    // S expands C first (lower total), which opens A the long way and D; B then finds the
    // cheaper way to A. A keeps its place behind D, so D is expanded before A leads to G.
    BSPMap* map = HandGraph({
        {0, 0, 0, {2, 3}},  // 1 S
        {5, 0, 0, {4, 5}},  // 2 C
        {0, 0, -4, {4}},    // 3 B
        {5, 0, -8, {6}},    // 4 A
        {5, 0, 7, {}},      // 5 D
        {100, 0, 0, {}},    // 6 G
    });
    gPathMoverClass = 0;
    ASSERT_EQ(NavPnt_AStar(map, 1, 6, 256), 1);
    EXPECT_EQ(map->navPoints[4].parent, 3);
    EXPECT_NEAR(map->navPoints[4].cost, 4 + std::sqrt(41.0f), 1e-4f);
    EXPECT_TRUE(map->navPoints[5].flags & NAVF_CLOSED);
    FreeHandGraph(map);
}

TEST(NavSearch, ClassSizeAndRestrictedPointsAndDamagedGraphs) {
    // 1 - 2 - 3 - 4 in a row; 2 is special, 3 restricted, 4 narrow.
    std::vector<HandPoint> row = {{0, 0, 0, {2}},
                                  {1000, 0, 0, {1, 3}, NAVF_SPECIAL},
                                  {2000, 0, 0, {2, 4}, NAVF_RESTRICTED},
                                  {3000, 0, 0, {3}, 0, 300}};
    struct {
        const char* what;
        int moverClass;
        int start, goal;
        float size;
        int found;
    } cases[] = {
        {"through everything", 0, 1, 2, 256, 1},
        {"a class without special points", PATHCLASS_NO_SPECIAL, 1, 3, 256, 0},
        {"a restricted point from an open start", 0, 1, 3, 256, 0},
        {"from a restricted start", 0, 3, 4, 256, 1},
        {"too wide for the last point", 0, 3, 4, 400, 0},
        {"start out of range", 0, 0, 4, 256, 0},
        {"goal out of range", 0, 1, 9, 256, 0},
    };
    BSPMap* map = HandGraph(row);
    for (const auto& c : cases) {
        gPathMoverClass = c.moverClass;
        EXPECT_EQ(NavPnt_AStar(map, c.start, c.goal, c.size), c.found) << c.what;
    }
    FreeHandGraph(map);

    // Points that are no numbers, in a cycle that never reaches the goal: "no path", at once.
    const float nan = std::nanf("");
    BSPMap* bad = HandGraph({{0, 0, 0, {2}}, {nan, 0, 0, {3, 1}}, {nan, nan, 0, {2, 1}}, {5000, 0, 0, {}}});
    gPathMoverClass = 0;
    EXPECT_EQ(NavPnt_AStar(bad, 1, 4, 256), 0);
    float out[3];
    EXPECT_EQ(NavPnt_FindFleePoint(bad->navPoints[1].pos, out, bad, 0), 1);
    FreeHandGraph(bad);
}

namespace {
std::set<int> gHiddenPoints;
const BSPMap* gHiddenMap = nullptr;
// Stand-in for the creatures' sight: the points in gHiddenPoints are hidden.
int HiddenStandIn(BSPMap* map, const float* point) {
    for (int i : gHiddenPoints)
        if (std::memcmp(map->navPoints[i].pos, point, 3 * sizeof(float)) == 0) return 1;
    return 0;
}
}  // namespace

TEST_F(NavPlan, TheHiddenPointFloodChoosesAHiddenNeighbourOfAHiddenPoint) {
    struct {
        const char* what;
        std::set<int> hidden;
        std::set<int> allowed;  // the answers the flood may give; empty for none
    } cases[] = {
        {"nothing hidden", {}, {}},
        {"the pillar ring and the room point",
         {kRoom, kPillarWest, kPillarSouth, kPillarEast, kPillarNorth},
         {kRoom, kPillarWest, kPillarSouth, kPillarEast, kPillarNorth}},
        {"lone hidden points with no hidden neighbour", {kRoom, kPillarSouth}, {}},
        {"the hall is hidden but left out of floods", {kHall, kDoorWest, kDoorEast}, {kDoorWest, kDoorEast}},
    };
    gHiddenMap = map;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gHiddenPoints = c.hidden;
        gPathMoverClass = 0;
        const int start = NavPnt_Nearest(map, map->navPoints[kDoorWest].pos);
        float out[3] = {};
        const int r = NavPnt_FloodHidden(map, start, out, HiddenStandIn);
        EXPECT_EQ(r, c.allowed.empty() ? 0 : 1);
        if (r) {
            bool match = false;
            for (int i : c.allowed) match = match || std::memcmp(map->navPoints[i].pos, out, sizeof out) == 0;
            EXPECT_TRUE(match);
        }
    }
    // Without a map or with a start that names no point there is nothing to flood.
    float out[3];
    EXPECT_EQ(NavPnt_FloodTarget(map->navPoints[kRoom].pos, out, nullptr), 0);
    EXPECT_EQ(NavPnt_FloodHidden(map, 0, out, HiddenStandIn), 0);
}

TEST(NavSearch, TheHiddenFloodStopsAtItsTenthCandidate) {
    // A chain of hidden points: each expanded point offers its two hidden neighbours, so the
    // tenth candidate comes before the far half of the chain is seen.
    std::vector<HandPoint> chain;
    for (int i = 1; i <= 16; ++i) {
        std::vector<int> links;
        if (i > 1) links.push_back(i - 1);
        if (i < 16) links.push_back(i + 1);
        chain.push_back({1000.0f * static_cast<float>(i), 0, 0, links});
    }
    BSPMap* map = HandGraph(chain);
    gHiddenPoints.clear();
    for (int i = 1; i <= 16; ++i) gHiddenPoints.insert(i);
    for (uint32_t seed : {1u, 77u, 4242u}) {
        gRandSeed = seed;
        float out[3];
        ASSERT_EQ(NavPnt_FloodHidden(map, 1, out, HiddenStandIn), 1);
        EXPECT_LE(out[0], 7000.0f) << seed;
    }
    FreeHandGraph(map);
}

TEST(NavSearch, TheFleeWalkEndsPastItsLengthOrWhereItIsStuck) {
    // Points 4096 apart along x: five steps make 20,480 units, past the 18,432 of the walk.
    auto chain = [](int n, int specialAt) {
        std::vector<HandPoint> pts;
        for (int i = 1; i <= n; ++i) {
            std::vector<int> links;
            if (i > 1) links.push_back(i - 1);
            if (i < n) links.push_back(i + 1);
            pts.push_back({4096.0f * static_cast<float>(i), 0, 0, links,
                           static_cast<uint16_t>(i == specialAt ? NAVF_SPECIAL : 0)});
        }
        return pts;
    };
    struct {
        const char* what;
        int points, specialAt, moverClass;
        uint16_t startFlags;
        int result;  // point index the walk ends on, 0 for no answer
    } cases[] = {
        {"a long chain", 12, 0, 0, 0, 6},
        {"a short chain", 3, 0, 0, 0, 3},
        {"a special point the class may not use", 12, 4, PATHCLASS_NO_SPECIAL, 0, 3},
        {"a start that is a waiting point", 12, 0, 0, NAVF_WAIT, 0},
    };
    for (const auto& c : cases) {
        BSPMap* map = HandGraph(chain(c.points, c.specialAt));
        map->navPoints[1].flags |= c.startFlags;
        gRandSeed = 99;
        float out[3] = {};
        const int r = NavPnt_FindFleePoint(map->navPoints[1].pos, out, map, c.moverClass);
        EXPECT_EQ(r, c.result ? 1 : 0) << c.what;
        if (c.result) {
            EXPECT_EQ(out[0], map->navPoints[c.result].pos[0]) << c.what;
        }
        FreeHandGraph(map);
    }
}

TEST_F(NavPlan, TheFleeWalkStaysOnThePointsItsClassAllows) {
    std::set<int> ends;
    for (uint32_t seed : {3u, 5u, 7u, 11u, 13u, 17u}) {
        gRandSeed = seed;
        float out[3];
        ASSERT_EQ(NavPnt_FindFleePoint(map->navPoints[kPillarSouth].pos, out, map, PATHCLASS_NO_SPECIAL), 1);
        int at = 0;
        for (int i = 1; i < map->numNavPoints; ++i)
            if (std::memcmp(map->navPoints[i].pos, out, sizeof out) == 0) at = i;
        ASSERT_NE(at, 0);
        EXPECT_NE(at, kPool);
        EXPECT_NE(at, kHall);
        EXPECT_LT(at, kStoreA);
        ends.insert(at);
        // The same seed walks the same way.
        gRandSeed = seed;
        float again[3];
        NavPnt_FindFleePoint(map->navPoints[kPillarSouth].pos, again, map, PATHCLASS_NO_SPECIAL);
        EXPECT_EQ(std::memcmp(out, again, sizeof out), 0);
    }
    EXPECT_GT(ends.size(), 1u) << "different seeds walk differently";
}

TEST_F(NavPlan, TheAwaySearchFindsAPointBeyondAOnTheFarSideFromB) {
    struct {
        const char* what;
        int a, b;
        int result;
    } cases[] = {
        {"from the doorway away from the hall: the upper room", kDoorWest, kHall, kUpper},
        {"from the doorway away from the room: only the doorway, too near", kDoorEast, kRoom, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NavPnt_PathDistance(map->navPoints[c.a].pos, map->navPoints[c.b].pos, 0), c.result) << c.what;
    const float outdoors[3] = {10, 0, 10};
    EXPECT_EQ(NavPnt_PathDistance(outdoors, map->navPoints[kHall].pos, 0), 0);
}

TEST(NavPlanDamaged, APieceWithoutPointsPlansByTheGridAlone) {
    struct {
        const char* what;
        bool damageNvs;
    } cases[] = {{"damaged point file", true}, {"damaged leaf table", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t logBefore = DebugLogText().size();
        kit::BspFiles files = DemoFiles();
        if (c.damageNvs)
            PutI32(files.nvs, 8, 1 << 20);
        else
            files.l2n.resize(8);
        WriteDemo(files, DemoTwd());
        BSPMap* map = LoadDemoSpoke();
        EXPECT_EQ(map->navPoints == nullptr, c.damageNvs);
        EXPECT_NE(DebugLogText().find("damaged", logBefore), std::string::npos);
        // West of the pillar to east of it.
        const WorldPoint feet = AtLocal(map, 200, 0, -260);
        PlaceCreature(8, feet.v);
        Monster[8].path = PathAIRecord{};
        const WorldPoint goal = AtLocal(map, 490, kBodyHalfHeight / 16, -260);
        const Walk w = WalkTo(8, goal.v, 0, 600, 150, 300);
        EXPECT_TRUE(w.arrived);
        EXPECT_EQ(w.navPoints.empty(), c.damageNvs);
        for (size_t k = 1; k < w.legs.size(); ++k)
            EXPECT_TRUE(BSP_ClearLine(map, w.legs[k - 1].data(), w.legs[k].data()));
        const std::string log = DebugLogText().substr(logBefore);
        const std::string line = "ZORN4: PATHAI-i2i BSP->NAVPNTS==NULL";
        const size_t first = log.find(line);
        EXPECT_EQ(first != std::string::npos, c.damageNvs);
        if (first != std::string::npos) {
            EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "logged once";
        }
        FreePathActors();
        UnloadDemoSpoke();
    }
}
