// The grid search round a mover: obstacles on the demo terrain (crates, bodies, floor grids),
// the marking of the grid, the goal cell, the open list, the straight grid line, the path's
// farthest reachable cell, and the step and drop limits inside a piece.
#include <cmath>

#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "tests/world/bsp_fixture.h"
#include "tests/world/path_fixture.h"
#include "tests/world/terrain_fixture.h"
#include "tools/kit/bsp_writer.h"
#include "tools/kit/terrain_writer.h"

using namespace vxtest;

namespace {

// A point of the demo terrain's level clearing, 100 units into its 576-unit cell.
constexpr float kX = 1892 * 576.0f + 100, kZ = 2598 * 576.0f + 100;

class GridAStarOutdoors : public ::testing::Test {
protected:
    void SetUp() override {
        gSpokeNumber = 0;
        const float entry[3] = {kX, 0, kZ};
        LoadTerrain(kit::DemoTerrain(), entry);
        ASSERT_NE(gWorldGrid, nullptr);
        const float feet[3] = {kX, 0, kZ};
        mover = PlaceCreature(8, feet);
    }
    void TearDown() override {
        FreePathActors();
        Terrain_Free();
        gSpokeHasTerrain = 0;
    }
    GOBJ* mover = nullptr;
};

// Grid column j and row i of a floor grid whose prop stands at (x, z) that fall on grid
// cell (col, row) of a mover at (kX, kZ).
void FloorCell(float x, float z, const ModelHeightGrid& g, int col, int row, int* j, int* i) {
    const int moverCol = static_cast<int>(kX / 576), moverRow = static_cast<int>(kZ / 576);
    *j = col - (18 + static_cast<int>((x + 288) / 576) - g.x0 - moverCol);
    *i = (17 + moverRow - static_cast<int>((z + 288) / 576) + g.z0) - row;
}

// A floor grid over cols and rows [lo, hi] of the mover's grid whose cells are blocked where
// `blocked` says, on a prop of radius `radius` at (x, z).
GOBJ* FloorGridProp(float x, float z, float radius, int lo, int hi, bool (*blocked)(int col, int row)) {
    const int n = hi - lo + 1;
    ModelHeightGrid* g = HandFloorGrid(n, n, n / 2, n / 2, {});
    for (int col = lo; col <= hi; ++col)
        for (int row = lo; row <= hi; ++row) {
            int j, i;
            FloorCell(x, z, *g, col, row, &j, &i);
            if (j >= 0 && j < n && i >= 0 && i < n && blocked(col, row)) g->blocked[j][i] = 1;
        }
    const float base[3] = {x, 0, z};
    GOBJ* prop = PlaceObject(OBJTAG_PROP, 40, base, radius, 600);
    prop->pathMap = g;
    return prop;
}

}  // namespace

TEST_F(GridAStarOutdoors, GoesRoundWhatBlocksAndStraightThroughWhatDoesNot) {
    enum Kind { kCrate, kBody, kDeadBody, kRider, kItem, kAmbientBody, kIgnoredProp };
    struct {
        const char* what;
        Kind kind;
        bool detour;
    } cases[] = {
        {"a crate", kCrate, true},
        {"a standing body", kBody, true},
        {"a dead body", kDeadBody, false},
        {"a body riding a mount", kRider, false},
        {"an item on the ground", kItem, false},
        {"an ambient creature, for a mover that is none", kAmbientBody, false},
        {"a prop of record 96", kIgnoredProp, false},
    };
    const float goal[3] = {kX, 512, kZ + 8000};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const float at[3] = {kX + 60, 0, kZ + 4000};
        GOBJ* o = nullptr;
        switch (c.kind) {
            case kCrate:
                o = PlaceObject(OBJTAG_PROP, 7, at, 700, 400);
                break;
            case kIgnoredProp:
                o = PlaceObject(OBJTAG_PROP, 7, at, 700, 400, 96);
                break;
            case kItem:
                o = PlaceObject(OBJTAG_ITEM, 7, at, 700, 400);
                break;
            default:
                o = PlaceCreature(20, at, 400);
                if (c.kind == kDeadBody) Monster[20].lifeState = LIFE_DEAD;
                if (c.kind == kRider) Monster[20].riddenMount = 21;
                if (c.kind == kAmbientBody) Monster[20].flags |= MONF_AMBIENT;
        }
        const float start[3] = {kX, 0, kZ};
        SetFeet(8, start);
        Monster[8].path = PathAIRecord{};
        std::memcpy(Monster[8].path.goal, goal, sizeof goal);
        const int first = PATHAI_Plan(mover, &Monster[8].path, 0);
        EXPECT_EQ(first, c.detour ? 0x81 : 1);
        if (!c.detour) {
            EXPECT_EQ(Monster[8].path.moveTarget[2], goal[2]);
        }
        const Walk w = WalkTo(8, goal, 0, 600, 80, 300);
        EXPECT_TRUE(w.arrived);
        // Obstacles are marked to the nearest half cell: the walk leaves the straight line and
        // keeps the mover's centre out of the obstacle but for less than half a cell.
        float aside = 0;
        for (size_t k = 1; k < w.legs.size(); ++k) {
            aside = std::max(aside, std::fabs(w.legs[k][0] - kX));
            if (c.detour) {
                EXPECT_GE(SegmentGap(w.legs[k - 1].data(), w.legs[k].data(), o->centre), o->radius - GRID_HALF_CELL)
                    << "leg " << k;
            }
        }
        if (c.detour) {
            EXPECT_GT(aside, 0);
        } else {
            EXPECT_EQ(aside, 0);
        }
        if (!(o->tag & OBJTAG_MONSTER)) {
            GOBJ_Free(o);
            gTerrObj[7] = nullptr;
        }
        Monster[20].inUse = 0;
        Monster[20].lifeState = LIFE_ACTIVE;
        Monster[20].flags = 0;
    }
}

// A crowd round the mover: bodies behind and beside it, nearer than any in front, are never
// in its way; of those on the way the one with the smallest gap blocks it, and the detour
// planned round the crowd keeps clear of every body.
TEST_F(GridAStarOutdoors, TheNearestBodyOnTheWayBlocksItInACrowd) {
    struct {
        float dx, dz;
    } crowd[] = {
        {0, -900},    {600, -700}, {-600, -700}, {900, 0},   {-900, 0},    {1200, 300},
        {-1200, 300}, {0, 5200},   {80, 3400},   {-70, 6800}, {1800, 3600}, {-1800, 3600},
    };
    int row = 20;
    for (const auto& c : crowd) {
        const float feet[3] = {kX + c.dx, 0, kZ + c.dz};
        PlaceCreature(row++, feet, 400);
    }
    const float goal[3] = {kX, 512, kZ + 9000};
    GridAStar_Centre(mover);
    GridAStar_CollectObstacles(mover, goal);
    EXPECT_EQ(gGridObstacles.size(), std::size(crowd));
    EXPECT_EQ(GridAStar_NearestBlocker(mover, goal), Monster[28].obj) << "the body 3,400 units ahead";

    Monster[8].path = PathAIRecord{};
    std::memcpy(Monster[8].path.goal, goal, sizeof goal);
    EXPECT_EQ(PATHAI_Plan(mover, &Monster[8].path, 0), 0x81);
    const Walk w = WalkTo(8, goal, 0, 600, 80, 300);
    EXPECT_TRUE(w.arrived);
    for (size_t k = 1; k < w.legs.size(); ++k)
        for (int r = 20; r < row; ++r)
            EXPECT_GE(SegmentGap(w.legs[k - 1].data(), w.legs[k].data(), Monster[r].obj->centre),
                      Monster[r].obj->radius - GRID_HALF_CELL)
                << "leg " << k << ", body " << r;
}

TEST(GridAStar, CellDistancesAreTheStraightLineBetweenCellCentres) {
    for (int a : {GridIndex(0, 0), GRID_START, GridIndex(35, 35), GridIndex(7, 30)})
        for (int b = 1; b <= GRID_CELLS; ++b) {
            const float dc = static_cast<float>(GridCol(a) - GridCol(b)), dr = static_cast<float>(GridRow(a) - GridRow(b));
            ASSERT_EQ(GridAStar_CellDist(a, b), std::sqrt(dc * dc + dr * dr) * GRID_CELL) << a << " to " << b;
        }
}

TEST_F(GridAStarOutdoors, GoalCellsNearAndFarAway) {
    struct {
        const char* what;
        float dx, dz;
        int col, row;
    } cases[] = {
        {"in the mover's own cell", 300, -90, 18, 18},
        {"three cells east and one north", 3 * 576, 576, 21, 17},
        {"30,000 east: the border cell", 30000, 0, 35, 18},
        {"30,000 west", -30000, 0, 0, 18},
        {"30,000 north, 16,000 east: on the line", 16000, 30000, 27, 0},
        {"far south-west corner", -40000, -40000, 0, 35},
    };
    GridAStar_Centre(mover);
    for (const auto& c : cases) {
        const float goal[3] = {kX + c.dx, 0, kZ + c.dz};
        int col, row;
        GridAStar_GoalCell(goal, &col, &row);
        EXPECT_EQ(col, c.col) << c.what;
        EXPECT_EQ(row, c.row) << c.what;
    }
    // A goal in the mover's own cell is walked to straight.
    PathAIRecord& path = Monster[8].path;
    const float near[4] = {kX + 300, 512, kZ - 90, 0};
    std::memcpy(path.goal, near, sizeof near);
    const float bodyAt[3] = {kX + 150, 0, kZ - 40};
    PlaceCreature(21, bodyAt, 60);
    EXPECT_EQ(PATHAI_Plan(mover, &path, 0), 0x81);
    EXPECT_EQ(path.moveTarget[0], near[0]);
    EXPECT_EQ(path.moveTarget[2], near[2]);
}

TEST_F(GridAStarOutdoors, AMoverWalledInOnTheDiagonalsIsLetOut) {
    // Bodies on the diagonal cells round the mover's cell; with all four walled in, the whole
    // 3 x 3 block opens, with three only the mover's own cell.
    const int diagonals[4][2] = {{17, 17}, {19, 17}, {17, 19}, {19, 19}};
    for (int walls : {4, 3}) {
        SCOPED_TRACE(walls);
        GridAStar_Centre(mover);
        for (int k = 0; k < walls; ++k) {
            float p[3];
            GridAStar_CellPoint(GridIndex(diagonals[k][0], diagonals[k][1]), 0, p);
            PlaceCreature(20 + k, p, 100);
        }
        const float goal[3] = {kX, 0, kZ + 9000};
        GridAStar_CollectObstacles(mover, goal);
        GridAStar_MarkObstacles(mover, goal);
        for (int col = 17; col <= 19; ++col)
            for (int row = 17; row <= 19; ++row) {
                // Each body's footprint reaches one cell further towards +x and +z; with the
                // south-east body missing only the mover's cell is opened.
                const bool stays = walls == 3 && !(col == 18 && row == 18) && !(col == 19 && row != 17);
                EXPECT_EQ(gGridAStar.flags[GridIndex(col, row)] & GCELL_BLOCKED, stays ? 1 : 0) << col << "," << row;
            }
        for (int k = 0; k < 4; ++k) Monster[20 + k].inUse = 0;
    }
}

TEST_F(GridAStarOutdoors, FloorGridsBlockTheirCellsAndBoundTheSearch) {
    // A floor grid whose ring of blocked cells shuts the mover in: no cell can be reached.
    FloorGridProp(kX, kZ + 100, 900, 14, 22, [](int col, int row) {
        return std::abs(col - 18) <= 1 && std::abs(row - 18) <= 1 && !(col == 18 && row == 18);
    });
    PathAIRecord& path = Monster[8].path;
    const float goal[4] = {kX, 512, kZ + 8 * 576, 0};
    std::memcpy(path.goal, goal, sizeof goal);
    EXPECT_EQ(PATHAI_Plan(mover, &path, 0), 0x80);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(path.moveTarget[k], mover->centre[k]);
    EXPECT_EQ(gGridAStar.flags[GridIndex(18, 17)] & (GCELL_BLOCKED | GCELL_COVERED), GCELL_BLOCKED | GCELL_COVERED);
    EXPECT_EQ(gGridAStar.flags[GridIndex(18, 18)] & GCELL_BLOCKED, 0);
    ModelHeightGrid_Free(gTerrObj[40]->pathMap);
    GOBJ_Free(gTerrObj[40]);
    gTerrObj[40] = nullptr;

    // A ring eight cells out: 225 open cells inside, more than the search may expand. The
    // mover heads for the reachable cell nearest the goal, just inside the ring.
    FloorGridProp(kX, kZ + 100, 900, 9, 27,
                  [](int col, int row) { return std::max(std::abs(col - 18), std::abs(row - 18)) == 8; });
    const float far[4] = {kX, 512, kZ + 16 * 576, 0};
    std::memcpy(path.goal, far, sizeof far);
    EXPECT_EQ(PATHAI_Plan(mover, &path, 0), 0x81);
    EXPECT_GT(gGridAStar.expansions, GRID_MAX_EXPANSIONS);
    float expected[3];
    GridAStar_CellPoint(GridIndex(18, 11), mover->centre[1], expected);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(path.moveTarget[k], expected[k]);
}

TEST_F(GridAStarOutdoors, TheFarthestCellInAStraightLineIsTheMoveTarget) {
    GridAStar_Centre(mover);
    std::memset(gGridAStar.flags, 0, sizeof gGridAStar.flags);
    gGridAStar.flags[GridIndex(19, 17)] = GCELL_BLOCKED;
    // East along row 18 for four cells, then north-east: the line to the fifth cell crosses
    // the blocked cell, so the fourth is where the mover walks.
    const int cells[][2] = {{19, 18}, {20, 18}, {21, 18}, {22, 18}, {23, 17}, {24, 16}};
    int parent = GRID_START;
    for (const auto& c : cells) {
        gGridAStar.cells[GridIndex(c[0], c[1])].parent = static_cast<uint16_t>(parent);
        parent = GridIndex(c[0], c[1]);
    }
    EXPECT_EQ(GridAStar_ExtractPath(nullptr, mover, GRID_START, parent, 0, 0), GridIndex(22, 18));
    EXPECT_EQ(gGridAStar.pathCount, 6);
    EXPECT_EQ(gGridAStar.pathNodes[0], parent) << "the far end is stored first";
    // With nothing in the way the goal itself is reachable (-1), or the end of a partial path.
    gGridAStar.flags[GridIndex(19, 17)] = 0;
    EXPECT_EQ(GridAStar_ExtractPath(nullptr, mover, GRID_START, parent, 0, 0), -1);
    EXPECT_EQ(GridAStar_ExtractPath(nullptr, mover, GRID_START, parent, 1, 0), parent);
}

TEST(GridAStar, OpenListAndGridLine) {
    std::memset(&gGridAStar, 0, sizeof gGridAStar);
    // Totals 5, 3, 5, 4: equal totals put the newer cell first.
    const int cells[] = {100, 200, 300, 400};
    const float totals[] = {5, 3, 5, 4};
    for (int k = 0; k < 4; ++k) {
        gGridAStar.cells[cells[k]].total = totals[k];
        GridAStar_InsQ(cells[k]);
    }
    for (int expected : {200, 400, 300, 100}) EXPECT_EQ(GridAStar_PopQ(), expected);
    EXPECT_EQ(GridAStar_PopQ(), 0);

    gGridAStar.flags[GridIndex(20, 19)] = GCELL_BLOCKED;
    struct {
        int c0, r0, c1, r1;
        bool clear;
    } lines[] = {
        {18, 18, 18, 18, true},   // equal ends
        {18, 18, 22, 20, false},  // along the columns through (20, 19)
        {18, 18, 22, 18, true},   // along row 18
        {18, 18, 20, 22, true},   // along the rows, past the blocked cell
        {18, 18, 20, 19, false},  // ends on the blocked cell
        {18, 18, 25, 25, true},   // the diagonal passes beside the blocked cell
    };
    for (const auto& l : lines)
        EXPECT_EQ(GridAStar_LineClear(l.c0, l.r0, l.c1, l.r1), l.clear)
            << l.c0 << "," << l.r0 << " -> " << l.c1 << "," << l.r1;
}

TEST(GridAStar, SegmentAgainstCircle) {
    const float a[3] = {0, 0, 0}, b[3] = {0, 0, 1000};
    struct {
        const char* what;
        float c[3];
        bool hit;
    } cases[] = {
        {"on the way", {100, 50, 500}, true},
        {"beside the way", {700, 0, 500}, false},
        {"behind the start", {0, 0, -300}, false},
        {"beyond the end, out of reach", {0, 0, 1600}, false},
        {"beyond the end, within reach", {0, 0, 1200}, true},
    };
    for (const auto& c : cases) {
        float d = 0;
        EXPECT_EQ(GridAStar_SegmentHitsCircle(a, b, 256, c.c, 300, &d), c.hit) << c.what;
    }
}

// A ledge: an upper floor at local y 200 above a lower one at 0, open between them.
TEST(GridAStarIndoors, ADropIsTakenOnlyByCreaturesThatMayDrop) {
    kit::BspDescription d;
    d.world = {kit::BspBox{{0, 200, 0}, {480, 500, 400}, kit::kBspEmpty},
               kit::BspBox{{400, 0, 0}, {800, 500, 400}, kit::kBspEmpty}};
    d.lights = {{{400, 400, 200}, 500, {255, 255, 255}, 50}};
    std::string error;
    ASSERT_TRUE(kit::WriteBspPiece(".", "LEDGE01", kit::BuildBsp(d), kit::BuildTwd(kit::DemoTextures(), true), &error))
        << error;
    gWorldGrid = Terrain_Null(0, 0);
    AddNullBSP();
    TerrainBSPLoad(gWorldGrid, "LEDGE01", 150, 150, 20, 20, 0, 0, 0, -2, -2, 0);
    BSPMap* map = BSPMapTable[1].map;
    ASSERT_NE(map, nullptr);
    for (uint16_t flags : {0, 0x10}) {
        SCOPED_TRACE(flags);
        float local[3] = {150, 200, 200}, feet[3];
        BSP_LocalToWorld(map, local, feet);
        GOBJ* mover = PlaceCreature(8, feet);
        Monster[8].liquidFlags = flags;
        float goalLocal[3] = {700, 32, 200}, goal[4] = {0, 0, 0, 0};
        BSP_LocalToWorld(map, goalLocal, goal);
        PathAIRecord path{};
        std::memcpy(path.goal, goal, sizeof goal);
        EXPECT_EQ(GRIDASTAR(mover, &path, map) & 0x80, 0x80);
        bool stepBlocked = false;
        for (int i = 1; i <= GRID_CELLS; ++i)
            if ((gGridAStar.flags[i] & (GCELL_STEP | GCELL_BLOCKED)) == (GCELL_STEP | GCELL_BLOCKED))
                stepBlocked = true;
        const int goalCell = GridIndex(gGridAStar.goalCol, gGridAStar.goalRow);
        const bool reached = gGridAStar.pathCount > 0 && gGridAStar.pathNodes[0] == goalCell;
        EXPECT_EQ(stepBlocked, flags == 0);
        EXPECT_EQ(reached, flags != 0);
    }
    FreePathActors();
    UnloadDemoSpoke();
}
