// GRIDASTAR: the short-range planner over a 36 x 36 grid of 576-unit cells laid round the
// mover. Obstacles near the mover are collected from the object grid and marked into the
// cells; inside a BSP piece the cells are also tested against walls, steps and drops as the
// search reaches them.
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
std::vector<GridObstacle> gGridObstacles = [] {
    std::vector<GridObstacle> room;
    room.reserve(1024);  // a plan in a crowd of this size allocates nothing
    return room;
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

// What the footprints of one plan share: the widening by the mover's size and the mover's
// target, which is not in the way when the goal lies under it.
struct FootprintRule {
    int widen;          // cells added on every side; 0 for a mover under 1024
    int32_t targetRow;  // -1 when the mover is no creature or has no target
    int colBase;        // 18 - the mover's column: a world column's place in the grid
    int rowBase;        // 18 + the mover's row: less a world row, its place in the grid
    int goalCol, goalRow;
};

// The cells a square footprint reaches in world cells (the grid's place not yet taken off):
// columns trunc((x -+ r + 288) / 576), rows trunc((z +- r + 288) / 576), r = radius - 1.
struct WorldFootprint {
    float x, z, radius;  // what it was worked out from
    int col0, col1, row0, row1;
};

WorldFootprint FootprintOf(float x, float z, float radius) {
    const float r = radius - 1.0f;
    return {x,
            z,
            radius,
            Trunc((x - r + GRID_HALF_CELL) / GRID_CELL),
            Trunc((x + r + GRID_HALF_CELL) / GRID_CELL),
            Trunc((z + r + GRID_HALF_CELL) / GRID_CELL),
            Trunc((z - r + GRID_HALF_CELL) / GRID_CELL)};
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

void MarkFootprint(const GridObstacle& obj, const FootprintRule& rule, FootprintRows& rows) {
    const int row = CreatureRowOfTag(obj.tag);
    WorldFootprint own;
    const WorldFootprint& foot = row >= 0 ? CreatureFootprint(row, obj.centre[0], obj.centre[2], obj.radius)
                                          : (own = FootprintOf(obj.centre[0], obj.centre[2], obj.radius));
    int c0 = rule.colBase + foot.col0 - rule.widen;
    int c1 = rule.colBase + 1 + foot.col1 + rule.widen;
    int r0 = rule.rowBase - 1 - foot.row0 - rule.widen;
    int r1 = rule.rowBase - foot.row1 + rule.widen;
    if (c1 < 0 || c0 >= GRID_SIDE || r1 < 0 || r0 >= GRID_SIDE) return;
    c0 = Clamp(c0, 0, GRID_SIDE - 1), c1 = Clamp(c1, 0, GRID_SIDE - 1);
    r0 = Clamp(r0, 0, GRID_SIDE - 1), r1 = Clamp(r1, 0, GRID_SIDE - 1);
    if (rule.targetRow >= 0 && (obj.tag & OBJTAG_MONSTER) && (obj.tag & 0xFFFF) == rule.targetRow &&
        rule.goalCol >= c0 && rule.goalCol <= c1 && rule.goalRow >= r0 && rule.goalRow <= r1)
        return;
    const uint64_t columns = (~0ull >> (63 - (c1 - c0))) << c0;
    for (int r = r0; r <= r1; ++r) rows[r] |= columns;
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
    const int cx = Trunc(g.originX / OLIST_CELL_SIZE), cz = Trunc(g.originZ / OLIST_CELL_SIZE);
    for (int x = cx - kObjectGridReach; x <= cx + kObjectGridReach; ++x)
        for (int z = cz - kObjectGridReach; z <= cz + kObjectGridReach; ++z) {
            if (x < 0 || x >= OLIST_CELLS || z < 0 || z >= OLIST_CELLS) continue;
            // The cell's objects in list order, read from the array kept beside the list.
            const std::vector<GOBJ*>& cell = OLIST_CellObjects(x * OLIST_CELLS + z);
            for (auto it = cell.rbegin(); it != cell.rend(); ++it) {
                GOBJ* o = *it;
                if (o == mover || (o->tag & OBJTAG_ITEM) || o->radius < 1.0f) continue;
                uint32_t recordFlags = 0;
                if (o->tag & OBJTAG_PROP) {
                    int index = ObjTag_ToWorldIndex(o->tag);
                    if (index >= 0 && gTerrObjRecNo[index] == 96) continue;
                    if (largePropException && !o->pathMap && o->radius > kLargeProp) continue;
                    if (index >= 0) recordFlags = PropRecordFlags(index);
                } else if (o->tag & OBJTAG_MONSTER) {
                    int row = CreatureRowOfTag(o->tag);
                    if (row < 0) continue;
                    const MonsterData& c = Monster[row];
                    if (!c.inUse || c.lifeState >= 3 || c.riddenMount != -1) continue;
                    if (!moverLoose && (c.flags & MONF_AMBIENT)) continue;
                }
                if (static_cast<float>(low) > o->centre[1] + o->halfHeight + kBandMargin) continue;
                float bottom = o->centre[1] - o->halfHeight;
                if (recordFlags & 0x100)
                    bottom -= kDeepProp;
                else if (recordFlags & 0x08)
                    bottom -= kTallProp;
                bottom -= kBandMargin;
                if (static_cast<float>(high) < bottom) continue;
                gGridObstacles.push_back(
                    {o, {o->centre[0], o->centre[1], o->centre[2]}, o->radius, o->tag, o->pathMap != nullptr});
            }
        }
}

void GridAStar_MarkObstacles(GOBJ* mover, const float* goal) {
    GridAStarState& g = gGridAStar;
    std::memset(g.flags, 0, sizeof g.flags);
    GridAStar_GoalCell(goal, &g.goalCol, &g.goalRow);
    const MonsterData* m = PathAI_MoverRow(mover);
    const int widen = Trunc(mover->radius / kLargeProp);
    const FootprintRule rule{widen >= 1 ? widen : 0,
                             m && m->targetRow >= 0 ? m->targetRow : -1,
                             GRID_CENTRE - g.moverCol,
                             GRID_CENTRE + g.moverRow,
                             g.goalCol,
                             g.goalRow};
    FootprintRows rows{};
    for (const GridObstacle& o : gGridObstacles) {
        if (o.floorGrid)
            MarkFloorGrid(o.obj);
        else
            MarkFootprint(o, rule, rows);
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

void GridAStar_InsQ(int index) {
    GridAStarState& g = gGridAStar;
    const float total = g.cells[index].total;
    const int first = GRID_OPEN_BASE + g.openFirst;
    uint16_t* list = g.open + first;
    float* totals = g.openTotal + first;
    const int count = g.openCount;
    // The first entry whose total is not below the new one's; the list holds each cell once,
    // so no entry the walk passes equals the one before it.
    const int at = FirstNotBelow(totals, count, total);
    const int walked = at < count ? at + 1 : count;
    for (int k = RepeatsBefore(list, walked); k > 0; --k) ShowStatusMessage("GRIDASTAR @INSQ: BAD M==N");
    const int prev = at > 0 ? list[at - 1] : 0;
    const int next = at < count ? list[at] : 0;
    // Shift the shorter side of the gap, as long as the room has space on that side.
    const bool roomBefore = first > 0;
    const bool roomAfter = first + count < GRID_OPEN_ROOM;
    if (roomBefore && (at <= count - at || !roomAfter)) {
        std::memmove(list - 1, list, sizeof list[0] * static_cast<size_t>(at));
        std::memmove(totals - 1, totals, sizeof totals[0] * static_cast<size_t>(at));
        --g.openFirst;
        list[at - 1] = static_cast<uint16_t>(index);
        totals[at - 1] = total;
    } else {
        std::memmove(list + at + 1, list + at, sizeof list[0] * static_cast<size_t>(count - at));
        std::memmove(totals + at + 1, totals + at, sizeof totals[0] * static_cast<size_t>(count - at));
        list[at] = static_cast<uint16_t>(index);
        totals[at] = total;
    }
    ++g.openCount;
    if (index == next) ShowStatusMessage("GRIDASTAR @INSQ: A==M BAD");
    if (index == prev) ShowStatusMessage("GRIDASTAR @INSQ: N==A BAD");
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
    for (;;) {
        const int cur = GridAStar_PopQ();
        if (!cur) break;
        g.flags[cur] &= static_cast<uint8_t>(~GCELL_OPEN);
        if (cur == goalCell) return GridAStar_ExtractPath(map, mover, GRID_START, goalCell, 0, g.kindFlags);
        if (++g.expansions > GRID_MAX_EXPANSIONS) break;
        const int col = GridCol(cur), row = GridRow(cur);
        const GridCell& c = g.cells[cur];
        for (int k = 0; k < 8; ++k) {
            const int nc = col + kNeighbour[k][0], nr = row + kNeighbour[k][1];
            if (!InGrid(nc, nr)) continue;
            const int n = GridIndex(nc, nr);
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
                GridAStar_InsQ(n);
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
    const float* a = mover->centre;
    const float ra = mover->radius;
    const float v0 = point[0] - a[0], v2 = point[2] - a[2];
    const float lv = std::sqrt(v0 * v0 + v2 * v2);
    if (lv == 0) return nullptr;
    GOBJ* best = nullptr;
    float bestGap = 0;
    for (const GridObstacle& o : gGridObstacles) {
        const float w0 = o.centre[0] - a[0], w2 = o.centre[2] - a[2];
        if (v0 * w0 + v2 * w2 <= 0) continue;  // beside or behind the mover
        const float lw2 = w0 * w0 + w2 * w2;
        if (lw2 == 0) continue;
        const float u0 = o.centre[0] - point[0], u2 = o.centre[2] - point[2];
        const float lu2 = u0 * u0 + u2 * u2;
        if (lu2 == 0) continue;
        const float reach = ra + o.radius;
        if (v0 * u0 + v2 * u2 >= 0 && std::sqrt(lu2) >= reach) continue;  // beyond the point
        if (!(std::fabs(v0 * w2 - v2 * w0) / lv < reach)) continue;
        const float gap = std::sqrt(lw2) - ra - o.radius;
        if (!best || gap < bestGap) {
            best = o.obj;
            bestGap = gap;
        }
    }
    return best;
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
