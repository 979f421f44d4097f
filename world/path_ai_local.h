// Shared internals of the path planners: the grid search's one working record and its steps,
// and the navigation-point floods with their hidden-point test passed in.
#pragma once

#include <cstdint>
#include <vector>

#include "world/path_ai.h"

struct MonsterData;

constexpr int GRID_SIDE = 36;                                          // cells per side of the search grid
constexpr int GRID_CELLS = GRID_SIDE * GRID_SIDE;                      // 1296; index = c + 36 r + 1, 0 = list head
constexpr int GRID_CENTRE = 18;                                        // the mover's column and row
constexpr int GRID_START = GRID_CENTRE + GRID_SIDE * GRID_CENTRE + 1;  // 667
constexpr float GRID_CELL = 576.0f;
constexpr float GRID_HALF_CELL = 288.0f;
constexpr float GRID_REACH = 10368.0f;  // 18 cells: the farthest a goal cell may lie
constexpr int GRID_MAX_EXPANSIONS = 150;
constexpr int MAX_PATH_NODES = 256;  // path node slots; at most 255 hold cells
constexpr float GRID_STEP_UP = 768.0f;
constexpr float GRID_STEP_DOWN = 1536.0f;

// Cell flags.
constexpr uint8_t GCELL_BLOCKED = 0x01;
constexpr uint8_t GCELL_COVERED = 0x02;  // under an object's floor grid: walkable, no probe
constexpr uint8_t GCELL_STEP = 0x08;     // blocked by a step or drop (with 0x01)
constexpr uint8_t GCELL_PROBE = 0x10;    // blocked by a failed probe (with 0x01)
constexpr uint8_t GCELL_OPEN = 0x40;
constexpr uint8_t GCELL_EXPANDED = 0x80;

struct GridCell {
    uint16_t parent;
    float cost;    // from the start
    float total;   // cost + estimate
    float floorY;  // the height a walker's centre has on the cell
};

// An obstacle collected for a plan, with the fields the blocker test and the marking read,
// kept side by side so that a crowd is walked without visiting each body again.
struct GridObstacle {
    GOBJ* obj;
    float centre[3];
    float radius;
    int32_t tag;
    bool floorGrid;  // the object has a floor grid (pathMap): its cells are marked from it
};

// The open list lives in an array of cell indices, first entry first, with room on both
// sides: an insert shifts whichever side of its place is shorter. A zeroed record holds an
// empty list.
constexpr int GRID_OPEN_ROOM = 4096;
constexpr int GRID_OPEN_BASE = 1536;  // where an emptied list starts

struct GridAStarState {
    uint8_t flags[GRID_CELLS + 1];
    GridCell cells[GRID_CELLS + 1];   // cells[0] is not a cell
    uint16_t open[GRID_OPEN_ROOM];    // the open list: open[GRID_OPEN_BASE + openFirst] onwards
    float openTotal[GRID_OPEN_ROOM];  // beside each entry its cell's total, for the inserts' walk
    int32_t openFirst;
    int32_t openCount;
    uint16_t pathNodes[MAX_PATH_NODES];
    int32_t pathCount;
    float originX, originZ;      // the mover's cell origin
    int32_t moverCol, moverRow;  // the origin in cells
    int32_t goalCol, goalRow;
    int32_t kindFlags;   // the mover's movement flags 0x08 and 0x10 (0 for no creature)
    int32_t expansions;  // of the last search
};

extern GridAStarState gGridAStar;
// The obstacles collected for the plan under way, in object-grid order. Kept apart from the
// search record, which stays plain data; it has room for a large crowd from the start.
extern std::vector<GridObstacle> gGridObstacles;

inline int GridIndex(int col, int row) { return col + GRID_SIDE * row + 1; }
inline int GridCol(int index) { return (index - 1) % GRID_SIDE; }
inline int GridRow(int index) { return (index - 1) / GRID_SIDE; }

// The creature row behind a mover, or null.
MonsterData* PathAI_MoverRow(const GOBJ* mover);
// Lays the grid round the mover: its cell origin and its kind flags.
void GridAStar_Centre(GOBJ* mover);
// The world point of a grid cell at height y.
void GridAStar_CellPoint(int index, float y, float* out);
void GridAStar_CollectObstacles(GOBJ* mover, const float* goal);
void GridAStar_MarkObstacles(GOBJ* mover, const float* goal);
void GridAStar_GoalCell(const float* goal, int* col, int* row);
float GridAStar_CellDist(int a, int b);
void GridAStar_InsQ(int index);
// Takes the new total of a cell already in the open list (which keeps its place).
void GridAStar_OpenRetotal(int index);
int GridAStar_PopQ();
int GridAStar_ExtractPath(BSPMap* map, GOBJ* mover, int start, int end, int partial, int kindFlags);
bool GridAStar_LineClear(int col0, int row0, int col1, int row1);
// Whether the way from a (radius ra) to b meets the circle at c (radius rc), all flattened to
// a's height; the horizontal distance from a to c goes to *distance.
bool GridAStar_SegmentHitsCircle(const float* a, const float* b, float ra, const float* c, float rc, float* distance);

// The hidden-point test of the flood: 1 when the world point is hidden.
using NavHiddenTest = int (*)(BSPMap* map, const float* point);
// The flood of NavPnt_FloodTarget from point `start` with the given test.
int NavPnt_FloodHidden(BSPMap* map, int start, float* out, NavHiddenTest hidden);
