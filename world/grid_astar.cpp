// GRIDASTAR: the short-range planner over a 36 x 36 grid of 576-unit cells laid round the
// mover. Obstacles near the mover are collected from the object grid and marked into the
// cells; inside a BSP piece the cells are also tested against walls, steps and drops as the
// search reaches them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_defs.h"
#include "objects/object_grid.h"
#include "render/height_grid.h"
#include "shell/game_math.h"
#include "shell/status_message.h"
#include "world/bsp.h"
#include "world/nav_points.h"
#include "world/path_ai_local.h"

GridAStarState gGridAStar;
GridObstacleSet gGridObstacles = [] {
    GridObstacleSet set;
    set.Reserve(1024);  // a plan in a crowd of this size allocates nothing
    return set;
}();
int32_t gPathMoverClass;
int32_t gPathTallMover;

namespace {

constexpr float kProbeLift = 768.0f;      // probe lines run this far above the feet
constexpr float kNearFirstCell = 256.0f;  // a first path cell this close is skipped
constexpr float kKeepTarget = 32.0f;      // least distance to keep an old move target
constexpr float kBandMargin = 2.0f;       // vertical margin of obstacles
constexpr float kLargeProp = 1024.0f;     // radius of a large prop; footprint widening step
constexpr float kDeepProp = 4096.0f;      // reach below a prop with record flag 0x100
constexpr float kTallProp = 1024.0f;      // reach below a prop with record flag 0x08
constexpr float kLeastLimit = 5120.0f;    // least distance limit of the search
constexpr int kObjectGridReach = 2;       // object-grid cells visited each side of the mover's

// The eight neighbours, in the order they are tried.
constexpr int kNeighbour[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

// The index step to each neighbour: GridIndex(col + dc, row + dr) - GridIndex(col, row).
constexpr int kNeighbourStep[8] = {-GRID_SIDE, 1 - GRID_SIDE, 1, GRID_SIDE + 1, GRID_SIDE, GRID_SIDE - 1, -1, -GRID_SIDE - 1};

// The bits of a tag that name a creature's row: a creature obstacle with the target's row.
constexpr int32_t kTargetKeyBits = OBJTAG_MONSTER | 0xFFFF;

// ObjTag_ToRow, here where every obstacle asks it: a creature tag names a row below
// MAX_MONSTER_ROWS, any other tag none (-1).
inline int CreatureRowOfTag(int32_t tag) {
    if (!(tag & OBJTAG_MONSTER)) return -1;
    const int row = tag & 0xFFFF;
    return row < MAX_MONSTER_ROWS ? row : -1;
}

bool InGrid(int col, int row) { return col >= 0 && col < GRID_SIDE && row >= 0 && row < GRID_SIDE; }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Truncation towards zero that stays defined for values no grid can hold (and not-numbers).
int Trunc(float v) {
    constexpr float kLimit = 1.0e9f;
    if (!(v > -kLimit)) return v != v ? 0 : -1000000000;
    if (v > kLimit) return 1000000000;
    return static_cast<int>(v);
}

float HorizontalDistance(const float* a, const float* b) {
    float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

// The flags of a prop's record; 0x100 and 0x08 lower the obstacle's bottom.
uint32_t PropRecordFlags(int worldIndex) {
    const int rec = gTerrObjRecNo[worldIndex];
    return rec >= 0 && rec < MAX_PROPS && gPropRec[rec] ? gPropRec[rec]->flags : 0;
}

int PieceOfMap(const BSPMap* map) {
    for (int i = 0; i < gBSPCount; ++i)
        if (BSPMapTable[i].map == map) return i;
    return -1;
}

// When the four diagonal neighbours of (col, row) are all blocked the 3 x 3 block round it
// is opened (cells under a floor grid keep their mark); otherwise the cell alone.
void OpenAround(int col, int row) {
    GridAStarState& g = gGridAStar;
    bool walled = true;
    for (int dc = -1; dc <= 1; dc += 2)
        for (int dr = -1; dr <= 1; dr += 2) {
            int c = col + dc, r = row + dr;
            if (InGrid(c, r) && !(g.flags[GridIndex(c, r)] & GCELL_BLOCKED)) walled = false;
        }
    if (!walled) {
        g.flags[GridIndex(col, row)] &= static_cast<uint8_t>(~GCELL_BLOCKED);
        return;
    }
    for (int r = Clamp(row - 1, 0, GRID_SIDE - 1); r <= Clamp(row + 1, 0, GRID_SIDE - 1); ++r)
        for (int c = Clamp(col - 1, 0, GRID_SIDE - 1); c <= Clamp(col + 1, 0, GRID_SIDE - 1); ++c) {
            uint8_t& f = gGridAStar.flags[GridIndex(c, r)];
            if (!(f & GCELL_COVERED)) f &= static_cast<uint8_t>(~GCELL_BLOCKED);
        }
}

void MarkFloorGrid(const GOBJ* obj) {
    GridAStarState& g = gGridAStar;
    const ModelHeightGrid* pm = obj->pathMap;
    int colBase = GRID_CENTRE + Trunc((obj->centre[0] + GRID_HALF_CELL) / GRID_CELL) - pm->x0 - g.moverCol;
    int rowBase = GRID_CENTRE - 1 + g.moverRow - Trunc((obj->centre[2] + GRID_HALF_CELL) / GRID_CELL) + pm->z0;
    // Column colBase + j, row rowBase - i: only the j and i that land inside the grid.
    int j0 = colBase < 0 ? -colBase : 0, j1 = GRID_SIDE - 1 - colBase;
    int i0 = rowBase >= GRID_SIDE ? rowBase - (GRID_SIDE - 1) : 0, i1 = rowBase;
    if (j1 > pm->countX - 1) j1 = pm->countX - 1;
    if (i1 > pm->countZ - 1) i1 = pm->countZ - 1;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            uint8_t& f = g.flags[GridIndex(colBase + j, rowBase - i)];
            f |= GCELL_COVERED;
            if (pm->blocked[j][i]) f |= GCELL_BLOCKED;
        }
}

// The blocked cells of the square footprints, a bit per column in each row's word; laid
// into the cell flags together once every footprint is in.
using FootprintRows = std::array<uint64_t, GRID_SIDE>;
static_assert(GRID_SIDE <= 64, "a row of the grid fits one word");

// The cells a square footprint reaches in world cells (the grid's place not yet taken off):
// columns trunc((x -+ r + 288) / 576), rows trunc((z +- r + 288) / 576), r = radius - 1.
struct WorldFootprint {
    float x, z, radius;            // what it was worked out from
    std::array<int32_t, 4> cells;  // col0, col1, row0, row1
};

WorldFootprint FootprintOf(float x, float z, float radius) {
    const float r = radius - 1.0f;
    return {x,
            z,
            radius,
            {Trunc((x - r + GRID_HALF_CELL) / GRID_CELL), Trunc((x + r + GRID_HALF_CELL) / GRID_CELL),
             Trunc((z + r + GRID_HALF_CELL) / GRID_CELL), Trunc((z - r + GRID_HALF_CELL) / GRID_CELL)}};
}

// The creatures' footprints as last worked out: every plan of a frame meets the same crowd,
// and a body that has not moved since reaches the same cells. A zeroed entry holds the
// footprint of a zero radius at the origin, which is what it works out to.
std::array<WorldFootprint, MAX_MONSTER_ROWS> sCreatureFootprints{};

const WorldFootprint& CreatureFootprint(int row, float x, float z, float radius) {
    WorldFootprint& f = sCreatureFootprints[row];
    if (!(f.x == x && f.z == z && f.radius == radius)) f = FootprintOf(x, z, radius);
    return f;
}

// Adds an object to the plan's obstacles with its footprint's world cells; `row` is its
// creature row (-1 for none). The set has room for it.
void AddObstacle(GOBJ* o, int row) {
    GridObstacleSet& set = gGridObstacles;
    const size_t i = static_cast<size_t>(set.count++);
    const float x = o->centre[0], z = o->centre[2], radius = o->radius;
    set.obj[i] = o;
    set.x[i] = x;
    set.z[i] = z;
    set.radius[i] = radius;
    set.tag[i] = o->tag;
    set.floorGrid[i] = o->pathMap != nullptr;
    if (o->pathMap) return;
    set.foot[i] = row >= 0 ? CreatureFootprint(row, x, z, radius).cells : FootprintOf(x, z, radius).cells;
}

// Sets the blocked flag of every cell whose bit is set.
void LayFootprints(const FootprintRows& rows) {
    // Each byte value spread to eight flag bytes: bit i becomes byte i.
    static constexpr auto kSpread = [] {
        std::array<uint64_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i)
                if (b >> i & 1) t[b] |= static_cast<uint64_t>(GCELL_BLOCKED) << (8 * i);
        return t;
    }();
    static_assert(GRID_SIDE > 32 && GRID_SIDE <= 36, "four whole bytes of columns and one half");
    for (int row = 0; row < GRID_SIDE; ++row) {
        const uint64_t bits = rows[row];
        if (!bits) continue;
        uint8_t* f = gGridAStar.flags + GridIndex(0, row);
        for (int k = 0; k < 4; ++k) {
            uint64_t cells;
            std::memcpy(&cells, f + 8 * k, sizeof cells);
            cells |= kSpread[(bits >> (8 * k)) & 0xFF];
            std::memcpy(f + 8 * k, &cells, sizeof cells);
        }
        uint32_t last;  // columns 32 to 35
        std::memcpy(&last, f + 32, sizeof last);
        last |= static_cast<uint32_t>(kSpread[(bits >> 32) & 0x0F]);
        std::memcpy(f + 32, &last, sizeof last);
    }
}

// A probe from the mover's centre to a cell's point at `y`, when the cell has no floor grid.
bool CellProbeFails(BSPMap* map, const GOBJ* mover, int index, float y) {
    if (gGridAStar.flags[index] & GCELL_COVERED) return false;
    float p[3];
    GridAStar_CellPoint(index, y, p);
    return !GridAStar_Probe(map, mover->centre, p, mover->halfHeight);
}

bool StepBlocked(float fromY, float toY, int kindFlags) {
    bool noGround = gPathMoverClass & PATHCLASS_NO_GROUND;
    if (!(kindFlags & 0x08) && !noGround && fromY + GRID_STEP_UP < toY) return true;
    if (!(kindFlags & 0x10) && !noGround && fromY - GRID_STEP_DOWN > toY) return true;
    return false;
}

}  // namespace

MonsterData* PathAI_MoverRow(const GOBJ* mover) {
    if (!mover || !(mover->tag & OBJTAG_MONSTER)) return nullptr;
    int row = mover->tag & 0xFFFF;
    return Monster_RowInTable(row) ? &Monster[row] : nullptr;
}

void GridAStar_CellPoint(int index, float y, float* out) {
    out[0] = gGridAStar.originX + static_cast<float>(GridCol(index) - GRID_CENTRE) * GRID_CELL;
    out[1] = y;
    out[2] = gGridAStar.originZ - static_cast<float>(GridRow(index) - GRID_CENTRE) * GRID_CELL;
}

namespace {

// The distance between two cells by their column and row differences, worked out once: the
// search asks for two of them at each neighbour it tries.
using CellDistTable = std::array<std::array<float, GRID_SIDE>, GRID_SIDE>;
const CellDistTable& CellDistances() {
    static const CellDistTable table = [] {
        CellDistTable t{};
        for (int dc = 0; dc < GRID_SIDE; ++dc)
            for (int dr = 0; dr < GRID_SIDE; ++dr) {
                const float c = static_cast<float>(dc), r = static_cast<float>(dr);
                t[dc][dr] = std::sqrt(c * c + r * r) * GRID_CELL;
            }
        return t;
    }();
    return table;
}

// For each cell, bit k set when its neighbour k lies in the grid.
const std::array<uint8_t, GRID_CELLS + 1>& NeighboursInGrid() {
    static const std::array<uint8_t, GRID_CELLS + 1> table = [] {
        std::array<uint8_t, GRID_CELLS + 1> t{};
        for (int index = 1; index <= GRID_CELLS; ++index)
            for (int k = 0; k < 8; ++k)
                if (InGrid(GridCol(index) + kNeighbour[k][0], GridRow(index) + kNeighbour[k][1]))
                    t[static_cast<size_t>(index)] |= static_cast<uint8_t>(1u << k);
        return t;
    }();
    return table;
}

}  // namespace

float GridAStar_CellDist(int a, int b) {
    return CellDistances()[std::abs(GridCol(a) - GridCol(b))][std::abs(GridRow(a) - GridRow(b))];
}

void GridAStar_GoalCell(const float* goal, int* col, int* row) {
    const GridAStarState& g = gGridAStar;
    float dx = static_cast<float>(Trunc(goal[0] / GRID_CELL)) * GRID_CELL - g.originX;
    float dz = static_cast<float>(Trunc(goal[2] / GRID_CELL)) * GRID_CELL - g.originZ;
    float ax = std::fabs(dx), az = std::fabs(dz);
    if (ax > GRID_REACH || az > GRID_REACH) {
        if (ax >= az) {
            dz *= GRID_REACH / ax;
            dx = dx < 0 ? -GRID_REACH : GRID_REACH;
        } else {
            dx *= GRID_REACH / az;
            dz = dz < 0 ? -GRID_REACH : GRID_REACH;
        }
    }
    *col = Clamp(GRID_CENTRE + Trunc(dx / GRID_CELL), 0, GRID_SIDE - 1);
    *row = Clamp(GRID_CENTRE - Trunc(dz / GRID_CELL), 0, GRID_SIDE - 1);
}

void GridAStar_CollectObstacles(GOBJ* mover, const float* goal) {
    GridAStarState& g = gGridAStar;
    gGridObstacles.clear();
    const MonsterData* m = PathAI_MoverRow(mover);
    bool largePropException = false;
    if (m) {
        if (m->modelKind == 96) return;
        largePropException = m->modelKind == 88 || m->modelKind == 89 || m->modelKind == 91 || m->modelKind == 111;
    }
    const bool moverLoose = m && (m->flags & MONF_AMBIENT);
    int low = Trunc(mover->centre[1] - mover->halfHeight - kBandMargin);
    int high = Trunc(mover->centre[1] + mover->halfHeight + kBandMargin);
    if (Trunc(goal[1] - kBandMargin) < low) low = Trunc(goal[1] - kBandMargin);
    if (Trunc(goal[1] + kBandMargin) > high) high = Trunc(goal[1] + kBandMargin);
    const float lowY = static_cast<float>(low), highY = static_cast<float>(high);
    // A creature of this set of flags is passed over (ambient creatures, but by a loose mover).
    const uint32_t creatureSkip = moverLoose ? 0u : static_cast<uint32_t>(MONF_AMBIENT);
    const int cx = Trunc(g.originX / OLIST_CELL_SIZE), cz = Trunc(g.originZ / OLIST_CELL_SIZE);
    for (int x = cx - kObjectGridReach; x <= cx + kObjectGridReach; ++x)
        for (int z = cz - kObjectGridReach; z <= cz + kObjectGridReach; ++z) {
            if (x < 0 || x >= OLIST_CELLS || z < 0 || z >= OLIST_CELLS) continue;
            // The cell's objects in list order, read in place from the array kept beside it.
            int slots = 0;
            GOBJ* const* cell = OLIST_CellSlots(x * OLIST_CELLS + z, &slots);
            GridObstacleSet& set = gGridObstacles;
            if (set.count + slots > set.capacity) set.Reserve(std::max(2 * set.capacity, set.count + slots));
            for (int slot = slots - 1; slot >= 0; --slot) {
                GOBJ* o = cell[slot];
                if (!o || o == mover) continue;
                const int32_t tag = o->tag;
                if ((tag & OBJTAG_ITEM) || o->radius < 1.0f) continue;
                uint32_t recordFlags = 0;
                int row = -1;  // a creature's row
                if (tag & OBJTAG_PROP) {
                    int index = ObjTag_ToWorldIndex(tag);
                    if (index >= 0 && gTerrObjRecNo[index] == 96) continue;
                    if (largePropException && !o->pathMap && o->radius > kLargeProp) continue;
                    if (index >= 0) recordFlags = PropRecordFlags(index);
                } else if (tag & OBJTAG_MONSTER) {
                    row = CreatureRowOfTag(tag);
                    if (row < 0) continue;
                    const MonsterData& c = Monster[row];
                    if (!c.inUse || c.lifeState >= 3 || c.riddenMount != -1 || (c.flags & creatureSkip)) continue;
                }
                if (lowY > o->centre[1] + o->halfHeight + kBandMargin) continue;
                float bottom = o->centre[1] - o->halfHeight;
                if (recordFlags & 0x100)
                    bottom -= kDeepProp;
                else if (recordFlags & 0x08)
                    bottom -= kTallProp;
                bottom -= kBandMargin;
                if (highY < bottom) continue;
                AddObstacle(o, row);
            }
        }
}

void GridAStar_MarkObstacles(GOBJ* mover, const float* goal) {
    GridAStarState& g = gGridAStar;
    std::memset(g.flags, 0, sizeof g.flags);
    GridAStar_GoalCell(goal, &g.goalCol, &g.goalRow);
    const MonsterData* m = PathAI_MoverRow(mover);
    // Every footprint is widened on all sides by the mover's size in 1024s; the mover's
    // target is not in the way when the goal's cell lies under its footprint.
    const int widenBy = Trunc(mover->radius / kLargeProp);
    const int widen = widenBy >= 1 ? widenBy : 0;
    const int32_t targetKey =
        m && m->targetRow >= 0 && m->targetRow <= 0xFFFF ? (OBJTAG_MONSTER | m->targetRow) : -1;
    const int colBase = GRID_CENTRE - g.moverCol;  // a world column's place in the grid
    const int rowBase = GRID_CENTRE + g.moverRow;  // less a world row, its place in the grid
    FootprintRows rows{};
    const GridObstacleSet& set = gGridObstacles;
    // A footprint's grid columns c0..c1 and rows r0..r1 are its world cells moved to the grid
    // and widened; one wholly outside the grid is left out, the others are clamped into it
    // (each end is already inside on its far side) and laid by `lay`.
    auto lay = [&](size_t k, int c0, int c1, int r0, int r1) {
        if ((set.tag[k] & kTargetKeyBits) == targetKey && g.goalCol >= c0 && g.goalCol <= c1 && g.goalRow >= r0 &&
            g.goalRow <= r1)
            return;
        const uint64_t columns = (~0ull >> (63 - (c1 - c0))) << c0;
        for (int r = r0; r <= r1; ++r) rows[static_cast<size_t>(r)] |= columns;
    };
    int i = 0;
#if defined(__SSE2__)
    // Four footprints at a time are moved and tested against the grid's sides.
    const __m128i lowC = _mm_set1_epi32(colBase - widen), highC = _mm_set1_epi32(colBase + 1 + widen);
    const __m128i lowR = _mm_set1_epi32(rowBase - 1 - widen), highR = _mm_set1_epi32(rowBase + widen);
    const __m128i below = _mm_set1_epi32(0), side = _mm_set1_epi32(GRID_SIDE - 1);
    for (; i + 4 <= set.count; i += 4) {
        // The four footprints' cells turned from one per register to one field per register.
        __m128 f0 = _mm_loadu_ps(reinterpret_cast<const float*>(set.foot[static_cast<size_t>(i)].data()));
        __m128 f1 = _mm_loadu_ps(reinterpret_cast<const float*>(set.foot[static_cast<size_t>(i + 1)].data()));
        __m128 f2 = _mm_loadu_ps(reinterpret_cast<const float*>(set.foot[static_cast<size_t>(i + 2)].data()));
        __m128 f3 = _mm_loadu_ps(reinterpret_cast<const float*>(set.foot[static_cast<size_t>(i + 3)].data()));
        _MM_TRANSPOSE4_PS(f0, f1, f2, f3);
        const __m128i c0 = _mm_add_epi32(lowC, _mm_castps_si128(f0));
        const __m128i c1 = _mm_add_epi32(highC, _mm_castps_si128(f1));
        const __m128i r0 = _mm_sub_epi32(lowR, _mm_castps_si128(f2));
        const __m128i r1 = _mm_sub_epi32(highR, _mm_castps_si128(f3));
        __m128i outside = _mm_or_si128(_mm_cmplt_epi32(c1, below), _mm_cmpgt_epi32(c0, side));
        outside = _mm_or_si128(outside, _mm_or_si128(_mm_cmplt_epi32(r1, below), _mm_cmpgt_epi32(r0, side)));
        // The lanes whose obstacle has a floor grid, laid whether or not its square footprint
        // reaches the grid; any other lane is laid from its footprint when that is inside.
        uint32_t gridBytes;
        std::memcpy(&gridBytes, set.floorGrid.data() + i, sizeof gridBytes);
        unsigned gridLanes = 0;
        for (uint32_t bytes = gridBytes, lane = 0; bytes; bytes >>= 8, ++lane)
            if (bytes & 0xFFu) gridLanes |= 1u << lane;
        for (unsigned lanes = gridLanes; lanes; lanes &= lanes - 1)
            MarkFloorGrid(set.obj[static_cast<size_t>(i + __builtin_ctz(lanes))]);
        unsigned inside = ~static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(outside))) & ~gridLanes & 0xFu;
        if (!inside) continue;
        // Clamped: a low end below 0 becomes 0, a high end past the last cell the last cell.
        auto atLeast0 = [](__m128i v) { return _mm_andnot_si128(_mm_srai_epi32(v, 31), v); };
        auto atMostSide = [side](__m128i v) {
            const __m128i over = _mm_sub_epi32(side, v);  // below 0 past the last cell
            return _mm_add_epi32(v, _mm_and_si128(over, _mm_srai_epi32(over, 31)));
        };
        alignas(16) int32_t e[4][4];
        _mm_store_si128(reinterpret_cast<__m128i*>(e[0]), atLeast0(c0));
        _mm_store_si128(reinterpret_cast<__m128i*>(e[1]), atMostSide(c1));
        _mm_store_si128(reinterpret_cast<__m128i*>(e[2]), atLeast0(r0));
        _mm_store_si128(reinterpret_cast<__m128i*>(e[3]), atMostSide(r1));
        for (; inside; inside &= inside - 1) {
            const int j = __builtin_ctz(inside);
            lay(static_cast<size_t>(i + j), e[0][j], e[1][j], e[2][j], e[3][j]);
        }
    }
#endif
    for (; i < set.count; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (set.floorGrid[k]) {
            MarkFloorGrid(set.obj[k]);
            continue;
        }
        const std::array<int32_t, 4>& foot = set.foot[k];
        const int c0 = colBase + foot[0] - widen;
        const int c1 = colBase + 1 + foot[1] + widen;
        const int r0 = rowBase - 1 - foot[2] - widen;
        const int r1 = rowBase - foot[3] + widen;
        if (c1 < 0 || c0 >= GRID_SIDE || r1 < 0 || r0 >= GRID_SIDE) continue;
        lay(k, c0 < 0 ? 0 : c0, c1 > GRID_SIDE - 1 ? GRID_SIDE - 1 : c1, r0 < 0 ? 0 : r0,
            r1 > GRID_SIDE - 1 ? GRID_SIDE - 1 : r1);
    }
    LayFootprints(rows);
    OpenAround(GRID_CENTRE, GRID_CENTRE);
    OpenAround(g.goalCol, g.goalRow);
}

namespace {

// The first of the first `count` totals that is not below `total`; `count` when none is.
int FirstNotBelow(const float* totals, int count, float total) {
    int at = 0;
#if defined(__SSE2__)
    const __m128 wanted = _mm_set1_ps(total);
    for (; at + 4 <= count; at += 4)
        if (const int hits = _mm_movemask_ps(_mm_cmpge_ps(_mm_loadu_ps(totals + at), wanted)))
            return at + __builtin_ctz(static_cast<unsigned>(hits));
#endif
    while (at < count && !(totals[at] >= total)) ++at;
    return at;
}

// How many of the first `count` entries equal the entry before them (the first is taken
// against the list head, 0).
int RepeatsBefore(const uint16_t* list, int count) {
    int repeats = 0, k = 0;
    if (count > 0 && list[0] == 0) ++repeats;
    k = 1;
#if defined(__SSE2__)
    for (; k + 8 <= count; k += 8) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list + k));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list + k - 1));
        if (const int same = _mm_movemask_epi8(_mm_cmpeq_epi16(here, before)))
            repeats += __builtin_popcount(static_cast<unsigned>(same)) / 2;
    }
#endif
    for (; k < count; ++k) repeats += list[k] == list[k - 1];
    return repeats;
}

}  // namespace

namespace {

// Shifts of this many entries or fewer are made entry by entry, longer ones by memmove.
constexpr int kShortShift = 8;

// Puts a cell into the open list before the first entry whose total is not below `total`;
// `at` is that entry's place.
void OpenInsertAt(int index, float total, int at) {
    GridAStarState& g = gGridAStar;
    const int first = GRID_OPEN_BASE + g.openFirst;
    uint16_t* list = g.open + first;
    float* totals = g.openTotal + first;
    const int count = g.openCount;
    const int prev = at > 0 ? list[at - 1] : 0;
    const int next = at < count ? list[at] : 0;
    // Shift the shorter side of the gap, as long as the room has space on that side.
    const bool roomBefore = first > 0;
    const bool roomAfter = first + count < GRID_OPEN_ROOM;
    if (roomBefore && (at <= count - at || !roomAfter)) {
        if (at <= kShortShift) {
            for (int k = 0; k < at; ++k) list[k - 1] = list[k], totals[k - 1] = totals[k];
        } else {
            std::memmove(list - 1, list, sizeof list[0] * static_cast<size_t>(at));
            std::memmove(totals - 1, totals, sizeof totals[0] * static_cast<size_t>(at));
        }
        --g.openFirst;
        list[at - 1] = static_cast<uint16_t>(index);
        totals[at - 1] = total;
    } else {
        if (count - at <= kShortShift) {
            for (int k = count; k > at; --k) list[k] = list[k - 1], totals[k] = totals[k - 1];
        } else {
            std::memmove(list + at + 1, list + at, sizeof list[0] * static_cast<size_t>(count - at));
            std::memmove(totals + at + 1, totals + at, sizeof totals[0] * static_cast<size_t>(count - at));
        }
        list[at] = static_cast<uint16_t>(index);
        totals[at] = total;
    }
    ++g.openCount;
    if (index == next) ShowStatusMessage("GRIDASTAR @INSQ: A==M BAD");
    if (index == prev) ShowStatusMessage("GRIDASTAR @INSQ: N==A BAD");
}

// GridAStar_InsQ as the search calls it: the search puts a cell into the list only while it
// is not there (its open flag) and never puts the head (0) in, so the walk meets no entry
// equal to the one before it and has nothing to report.
void SearchInsQ(int index) {
    const GridAStarState& g = gGridAStar;
    const float total = g.cells[index].total;
    OpenInsertAt(index, total, FirstNotBelow(g.openTotal + GRID_OPEN_BASE + g.openFirst, g.openCount, total));
}

}  // namespace

void GridAStar_InsQ(int index) {
    GridAStarState& g = gGridAStar;
    const float total = g.cells[index].total;
    const int first = GRID_OPEN_BASE + g.openFirst;
    const int count = g.openCount;
    // The first entry whose total is not below the new one's; the walk reports every entry
    // it passes that equals the one before it.
    const int at = FirstNotBelow(g.openTotal + first, count, total);
    const int walked = at < count ? at + 1 : count;
    for (int k = RepeatsBefore(g.open + first, walked); k > 0; --k) ShowStatusMessage("GRIDASTAR @INSQ: BAD M==N");
    OpenInsertAt(index, total, at);
}

void GridAStar_OpenRetotal(int index) {
    GridAStarState& g = gGridAStar;
    const int first = GRID_OPEN_BASE + g.openFirst;
    const uint16_t* list = g.open + first;
    const int count = g.openCount;
    int k = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<int16_t>(index));
    for (; k + 8 <= count; k += 8)
        if (const int same = _mm_movemask_epi8(
                _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(list + k)), wanted))) {
            k += __builtin_ctz(static_cast<unsigned>(same)) / 2;
            break;
        }
#endif
    for (; k < count; ++k)
        if (list[k] == index) {
            g.openTotal[first + k] = g.cells[index].total;
            return;
        }
}

int GridAStar_PopQ() {
    GridAStarState& g = gGridAStar;
    if (g.openCount == 0) return 0;
    const int first = g.open[GRID_OPEN_BASE + g.openFirst];
    ++g.openFirst;
    --g.openCount;
    return first;
}

bool GridAStar_LineClear(int col0, int row0, int col1, int row1) {
    const int dc = col1 - col0, dr = row1 - row0;
    if (dc == 0 && dr == 0) return true;
    const bool alongCols = std::abs(dc) > std::abs(dr);
    const int steps = alongCols ? std::abs(dc) : std::abs(dr);
    const float ratio = alongCols ? static_cast<float>(dr) / static_cast<float>(steps)
                                  : static_cast<float>(dc) / static_cast<float>(steps);
    const int dir = alongCols ? (dc > 0 ? 1 : -1) : (dr > 0 ? 1 : -1);
    for (int i = 1; i <= steps; ++i) {
        int col, row;
        if (alongCols) {
            col = col0 + i * dir;
            row = Trunc(static_cast<float>(row0) + static_cast<float>(i) * ratio);
        } else {
            row = row0 + i * dir;
            col = Trunc(static_cast<float>(col0) + static_cast<float>(i) * ratio);
        }
        if (!InGrid(col, row) || (gGridAStar.flags[GridIndex(col, row)] & GCELL_BLOCKED)) return false;
        if (col == col1 || row == row1) return true;
    }
    return true;
}

int GridAStar_ExtractPath(BSPMap* map, GOBJ* mover, int start, int end, int partial, int kindFlags) {
    GridAStarState& g = gGridAStar;
    g.pathCount = 0;
    // End first; a chain can never be longer than the grid.
    for (int c = end, steps = 0; c && c != start && steps < GRID_CELLS; c = g.cells[c].parent, ++steps) {
        if (g.pathCount == MAX_PATH_NODES - 1) {
            ShowStatusMessage("ERROR: MAX_PATH_NODES EXCEEDED!");
            std::memmove(g.pathNodes, g.pathNodes + 1, sizeof(g.pathNodes[0]) * (MAX_PATH_NODES - 2));
            --g.pathCount;
        }
        g.pathNodes[g.pathCount++] = static_cast<uint16_t>(c);
    }
    bool stuck = false;
    if (map && CellProbeFails(map, mover, start, mover->centre[1])) stuck = true;
    const bool noGround = gPathMoverClass & PATHCLASS_NO_GROUND;
    const float y = mover->centre[1];
    int answer = start, prev = start;
    bool near = false;
    for (int k = 0; k < g.pathCount; ++k) {
        const int cell = g.pathNodes[g.pathCount - 1 - k];
        answer = prev;
        if (k == 0) {
            float p[3];
            GridAStar_CellPoint(cell, y, p);
            near = HorizontalDistance(p, mover->centre) < kNearFirstCell;
        } else if (k == 1 && near) {
            answer = cell;
        }
        const float floorY = g.cells[cell].floorY;
        if (map) {
            if (!(kindFlags & 0x08) && !noGround && floorY > y + GRID_STEP_UP) return answer;
            if (!(kindFlags & 0x10) && !noGround && floorY < y - GRID_STEP_DOWN) return answer;
        }
        bool fails = map && CellProbeFails(map, mover, cell, floorY);
        if (!fails) fails = !GridAStar_LineClear(GRID_CENTRE, GRID_CENTRE, GridCol(cell), GridRow(cell));
        if (fails) return stuck ? cell : answer;
        stuck = false;
        prev = cell;
    }
    return partial ? end : -1;
}

int GridAStar_Search(BSPMap* map, GOBJ* mover, const float* goal) {
    GridAStarState& g = gGridAStar;
    const int goalCell = GridIndex(g.goalCol, g.goalRow);
    (void)goal;
    g.expansions = 0;
    if (goalCell == GRID_START) return -1;
    const int piece = map ? PieceOfMap(map) : -1;
    const float startDist = GridAStar_CellDist(GRID_START, goalCell);
    float limit = 1.5f * startDist;
    if (limit < kLeastLimit) limit = kLeastLimit;
    GridCell& s = g.cells[GRID_START];
    s.cost = 0;
    s.total = startDist;
    s.floorY = mover->centre[1];
    s.parent = 0;
    g.openFirst = 0;
    g.openCount = 1;
    g.open[GRID_OPEN_BASE] = GRID_START;
    g.flags[GRID_START] |= GCELL_OPEN;
    int best = GRID_START;
    float bestDist = startDist;
    const CellDistTable& dist = CellDistances();
    float stepDist[8];
    for (int k = 0; k < 8; ++k) stepDist[k] = dist[std::abs(kNeighbour[k][0])][std::abs(kNeighbour[k][1])];
    const std::array<uint8_t, GRID_CELLS + 1>& inGrid = NeighboursInGrid();
    for (;;) {
        const int cur = GridAStar_PopQ();
        if (!cur) break;
        g.flags[cur] &= static_cast<uint8_t>(~GCELL_OPEN);
        if (cur == goalCell) return GridAStar_ExtractPath(map, mover, GRID_START, goalCell, 0, g.kindFlags);
        if (++g.expansions > GRID_MAX_EXPANSIONS) break;
        const int col = GridCol(cur), row = GridRow(cur);
        const GridCell& c = g.cells[cur];
        const unsigned inside = inGrid[cur];
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
            if (!(inside >> k & 1u)) continue;
            const int nc = col + kNeighbour[k][0], nr = row + kNeighbour[k][1];
            const int n = cur + kNeighbourStep[k];  // GridIndex(nc, nr)
            uint8_t& f = g.flags[n];
            if (f & GCELL_BLOCKED) continue;
            const float cost = c.cost + stepDist[k];  // GridAStar_CellDist(cur, n)
            if ((f & (GCELL_OPEN | GCELL_EXPANDED)) && !(g.cells[n].cost > cost)) continue;
            const float h = dist[std::abs(nc - g.goalCol)][std::abs(nr - g.goalRow)];  // to the goal cell
            if (h > limit) continue;
            GridCell& nb = g.cells[n];
            if (map) {
                float p[3];
                GridAStar_CellPoint(n, (f & (GCELL_OPEN | GCELL_EXPANDED)) ? nb.floorY : c.floorY, p);
                if (FindBSPAtPoint(p) != piece) {
                    f |= GCELL_BLOCKED;
                    continue;
                }
                if (f & GCELL_COVERED) {
                    nb.floorY = c.floorY;
                } else {
                    float from[3];
                    GridAStar_CellPoint(cur, c.floorY, from);
                    if (!GridAStar_Probe(map, from, p, mover->halfHeight)) {
                        f |= GCELL_BLOCKED | GCELL_PROBE;
                        continue;
                    }
                    DropPointToFloor(gWorldGrid, p, mover->halfHeight);
                    nb.floorY = p[1];
                    if (StepBlocked(c.floorY, nb.floorY, g.kindFlags)) {
                        f |= GCELL_BLOCKED | GCELL_STEP;
                        continue;
                    }
                }
            } else {
                nb.floorY = c.floorY;
            }
            nb.parent = static_cast<uint16_t>(cur);
            nb.cost = cost;
            nb.total = cost + h;
            if (h < bestDist) {
                best = n;
                bestDist = h;
            }
            f &= static_cast<uint8_t>(~GCELL_EXPANDED);
            if (!(f & GCELL_OPEN)) {
                f |= GCELL_OPEN;
                SearchInsQ(n);
            } else {
                GridAStar_OpenRetotal(n);
            }
        }
        g.flags[cur] |= GCELL_EXPANDED;
    }
    if (best != GRID_START) return GridAStar_ExtractPath(map, mover, GRID_START, best, 1, g.kindFlags);
    return 0;
}

int GridAStar_SetMoveTarget(BSPMap* map, GOBJ* mover, PathAIRecord* path) {
    const int cell = GridAStar_Search(map, mover, path->goal);
    if (cell == -1) {
        std::memcpy(path->moveTarget, path->goal, sizeof path->moveTarget);
        return 1;
    }
    if (cell == 0) {
        std::memcpy(path->moveTarget, mover->centre, sizeof path->moveTarget);
        return 0;
    }
    GridAStar_CellPoint(cell, mover->centre[1], path->moveTarget);
    return 1;
}

int GridAStar_Probe(BSPMap* map, const float* from, const float* to, float h) {
    auto lineEndsClear = [map](const float* a, const float* b) {
        float local[3];
        BSP_WorldToLocal(map, b, local);
        return BSP_PointInEmpty(map, local, 0, 0) && BSP_ClearLine(map, a, b);
    };
    const float a[3] = {from[0], from[1] - h + kProbeLift, from[2]};
    const float b[3] = {to[0], to[1] - h + kProbeLift, to[2]};
    if (!lineEndsClear(a, b)) return 0;
    if (gPathTallMover) {
        const float top[3] = {to[0], to[1] + h + kProbeLift, to[2]};
        const float fromTop[3] = {from[0], from[1] + h + kProbeLift, from[2]};
        if (!lineEndsClear(b, top) || !lineEndsClear(fromTop, top)) return 0;
    }
    return 1;
}

bool GridAStar_SegmentHitsCircle(const float* a, const float* b, float ra, const float* c, float rc, float* distance) {
    const float v[3] = {b[0] - a[0], 0, b[2] - a[2]};
    const float w[3] = {c[0] - a[0], 0, c[2] - a[2]};
    const float lw = Vec3_Length(w);
    *distance = lw;
    const float lv = Vec3_Length(v);
    if (lv == 0 || lw == 0 || Vec3_Dot(v, w) <= 0) return false;
    const float u[3] = {c[0] - b[0], 0, c[2] - b[2]};
    const float lu = Vec3_Length(u);
    if (lu == 0) return false;
    if (Vec3_Dot(v, u) >= 0 && lu >= ra + rc) return false;
    // Distance of c from the line: |v / |v| x w|, all in the horizontal plane.
    const float off = std::fabs(v[0] * w[2] - v[2] * w[0]) / lv;
    return off < ra + rc;
}

GOBJ* GridAStar_NearestBlocker(GOBJ* mover, const float* point) {
    // GridAStar_SegmentHitsCircle for each obstacle, worked out in the same operations, with
    // the lengths taken only where the answer needs them: a length is 0 exactly when its
    // square is, and most of a crowd is turned down by a product before any length counts.
    // Four obstacles are tested at once by the same operations on each; the hits are then
    // weighed one by one in list order.
    const float* a = mover->centre;
    const float ra = mover->radius;
    const float v0 = point[0] - a[0], v2 = point[2] - a[2];
    const float lv = std::sqrt(v0 * v0 + v2 * v2);
    if (lv == 0) return nullptr;
    const GridObstacleSet& set = gGridObstacles;
    GOBJ* best = nullptr;
    float bestGap = 0;
    auto weigh = [&](size_t i) {
        const float w0 = set.x[i] - a[0], w2 = set.z[i] - a[2];
        const float gap = std::sqrt(w0 * w0 + w2 * w2) - ra - set.radius[i];
        if (!best || gap < bestGap) {
            best = set.obj[i];
            bestGap = gap;
        }
    };
    int i = 0;
#if defined(__SSE2__)
    const __m128 av0 = _mm_set1_ps(v0), av2 = _mm_set1_ps(v2), alv = _mm_set1_ps(lv), ara = _mm_set1_ps(ra);
    const __m128 a0 = _mm_set1_ps(a[0]), a2 = _mm_set1_ps(a[2]), p0 = _mm_set1_ps(point[0]), p2 = _mm_set1_ps(point[2]);
    const __m128 zero = _mm_setzero_ps(), sign = _mm_set1_ps(-0.0f);
    for (; i + 4 <= set.count; i += 4) {
        const __m128 x = _mm_loadu_ps(set.x.data() + i), z = _mm_loadu_ps(set.z.data() + i);
        const __m128 w0 = _mm_sub_ps(x, a0), w2 = _mm_sub_ps(z, a2);
        __m128 hit = _mm_cmpnle_ps(_mm_add_ps(_mm_mul_ps(av0, w0), _mm_mul_ps(av2, w2)), zero);  // ahead
        if (!_mm_movemask_ps(hit)) continue;
        hit = _mm_and_ps(hit, _mm_cmpneq_ps(_mm_add_ps(_mm_mul_ps(w0, w0), _mm_mul_ps(w2, w2)), zero));
        const __m128 u0 = _mm_sub_ps(x, p0), u2 = _mm_sub_ps(z, p2);
        const __m128 lu2 = _mm_add_ps(_mm_mul_ps(u0, u0), _mm_mul_ps(u2, u2));
        hit = _mm_and_ps(hit, _mm_cmpneq_ps(lu2, zero));
        const __m128 reach = _mm_add_ps(ara, _mm_loadu_ps(set.radius.data() + i));
        const __m128 beyond = _mm_and_ps(_mm_cmpge_ps(_mm_add_ps(_mm_mul_ps(av0, u0), _mm_mul_ps(av2, u2)), zero),
                                         _mm_cmpge_ps(_mm_sqrt_ps(lu2), reach));
        hit = _mm_andnot_ps(beyond, hit);
        const __m128 off = _mm_div_ps(_mm_andnot_ps(sign, _mm_sub_ps(_mm_mul_ps(av0, w2), _mm_mul_ps(av2, w0))), alv);
        hit = _mm_and_ps(hit, _mm_cmplt_ps(off, reach));
        for (unsigned bits = static_cast<unsigned>(_mm_movemask_ps(hit)); bits; bits &= bits - 1)
            weigh(static_cast<size_t>(i + __builtin_ctz(bits)));
    }
#endif
    for (; i < set.count; ++i) {
        const size_t k = static_cast<size_t>(i);
        const float w0 = set.x[k] - a[0], w2 = set.z[k] - a[2];
        if (v0 * w0 + v2 * w2 <= 0) continue;  // beside or behind the mover
        const float lw2 = w0 * w0 + w2 * w2;
        if (lw2 == 0) continue;
        const float u0 = set.x[k] - point[0], u2 = set.z[k] - point[2];
        const float lu2 = u0 * u0 + u2 * u2;
        if (lu2 == 0) continue;
        const float reach = ra + set.radius[k];
        if (v0 * u0 + v2 * u2 >= 0 && std::sqrt(lu2) >= reach) continue;  // beyond the point
        if (!(std::fabs(v0 * w2 - v2 * w0) / lv < reach)) continue;
        weigh(k);
    }
    return best;
}

void GridObstacleSet::Reserve(int32_t room) {
    if (room <= capacity) return;
    const size_t n = static_cast<size_t>(room);
    for (std::vector<float>* row : {&x, &y, &z, &radius}) row->resize(n);
    tag.resize(n);
    foot.resize(n);
    obj.resize(n);
    floorGrid.resize(n);
    capacity = room;
}

void GridAStar_Centre(GOBJ* mover) {
    GridAStarState& g = gGridAStar;
    g.moverCol = Trunc(mover->centre[0] / GRID_CELL);
    g.moverRow = Trunc(mover->centre[2] / GRID_CELL);
    g.originX = static_cast<float>(g.moverCol) * GRID_CELL;
    g.originZ = static_cast<float>(g.moverRow) * GRID_CELL;
    const MonsterData* m = PathAI_MoverRow(mover);
    g.kindFlags = m ? (m->liquidFlags & 0x18) : 0;
}

int GRIDASTAR(GOBJ* mover, PathAIRecord* path, BSPMap* map) {
    GridAStar_Centre(mover);
    bool replan = false;
    if (std::memcmp(path->goal, path->lastGoal, sizeof path->goal) != 0) {
        std::memcpy(path->lastGoal, path->goal, sizeof path->lastGoal);
        replan = true;
    }
    GridAStar_CollectObstacles(mover, path->goal);
    GOBJ* blocker = GridAStar_NearestBlocker(mover, path->goal);
    if (blocker) {
        if (blocker != path->blocker ||
            std::memcmp(path->blockerCentre, blocker->centre, sizeof path->blockerCentre) != 0 || blocker->pathMap)
            replan = true;
        path->blocker = blocker;
        std::memcpy(path->blockerCentre, blocker->centre, sizeof path->blockerCentre);
    } else {
        if (path->blocker) replan = true;
        path->blocker = nullptr;
        std::memcpy(path->moveTarget, path->goal, sizeof path->moveTarget);
        if (!map || GridAStar_Probe(map, mover->centre, path->moveTarget, mover->halfHeight)) return GRIDASTAR_STRAIGHT;
    }
    if (!replan) {
        const float at[3] = {path->moveTarget[0], mover->centre[1], path->moveTarget[2]};
        if (HorizontalDistance(at, mover->centre) >= kKeepTarget &&
            !GridAStar_NearestBlocker(mover, path->moveTarget) &&
            (!map || GridAStar_Probe(map, mover->centre, path->moveTarget, mover->halfHeight)))
            return GRIDASTAR_STRAIGHT;
    }
    GridAStar_MarkObstacles(mover, path->goal);
    return GridAStar_SetMoveTarget(map, mover, path) | GRIDASTAR_SEARCHED;
}
