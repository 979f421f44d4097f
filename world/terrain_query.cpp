// Questions asked of the loaded terrain window: the triangle and the ground height under a
// point, the light there, the water surface of a cell and the first terrain hit of a segment.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/screen.h"
#include "render/view.h"
#include "shell/spoke_state.h"
#include "world/terrain_map.h"
#include "world/terrain_services.h"

// While this is nonzero, TerrQuad_RayCast copies the normal of each nearer hit into
// gTerrHitNormal, so the last copy belongs to the hit it returns. A cast without a hit leaves the
// old normal in place.
int32_t gTerrRecordHitNormal = 0;
float gTerrHitNormal[3] = {0, 0, 0};

namespace {

constexpr float kCell = static_cast<float>(kTerrCellUnits);
constexpr float kGrazing = 1.0f / 32.0f;  // a segment must cross a plane by more than this

int CellOf(float local) { return static_cast<int>(local / kCell); }
bool InWindow(int cx, int cz) { return cx >= 0 && cz >= 0 && cx < kTerrWindowCells && cz < kTerrWindowCells; }
// Window-local x or z of the block that holds the node centred at window vertex c.
float BlockBase(int c) { return static_cast<float>(c / kTerrBlockCells * kTerrBlockUnits); }
// Positive on the side the normal points to. The vector must be in the plane's own frame: x and z
// from the block's corner, y from the window origin.
float Dot(const TerrPlane& p, const float* v) { return p.n[0] * v[0] + p.n[1] * v[1] + p.n[2] * v[2] - p.d; }

}  // namespace

// Goes from world position to window-local position, to cell, to node, to triangle. The result is
// null without a map, outside the window or where there is no node, and centreX and centreZ are
// then left unwritten.
const TerrPlane* TerrainCellAt(const float* point, int* centreX, int* centreZ) {
    if (!g_TerrMap) return nullptr;
    const float lx = point[0] - gTerrOrigin[0], lz = point[2] - gTerrOrigin[2];
    const int cx = CellOf(lx), cz = CellOf(lz);
    if (!InWindow(cx, cz)) return nullptr;
    // Setting the low bit sends both cells of a pair to the node centre between them: cells 4 and
    // 5 both give vertex 5.
    const TerrQuadNode* node = TerrQuad_GridNode(cx | 1, cz | 1);
    if (!node) return nullptr;
    const int l =
        TerrQuad_CellTriangle(cx, cz, lx - static_cast<float>(cx) * kCell, lz - static_cast<float>(cz) * kCell);
    if (centreX) *centreX = cx | 1;
    if (centreZ) *centreZ = cz | 1;
    return &node->planes[l];
}

// Without force the point is only ever raised: at or above the ground it stays as it is and the
// result is 0, the same as for no terrain.
int TerrainHeightAt(float* point, int force) {
    int X = 0, Z = 0;
    const TerrPlane* p = TerrainCellAt(point, &X, &Z);
    if (!p) return 0;
    const float bx = point[0] - gTerrOrigin[0] - BlockBase(X), bz = point[2] - gTerrOrigin[2] - BlockBase(Z);
    // Solves the plane equation for y. With n = (0.6, 0.8, 0), d = 80 and bx = 40 the height is
    // (80 - 24) / 0.8 = 70. It is relative to the window origin, which is added back below.
    const float h = (p->d - p->n[0] * bx - p->n[2] * bz) / p->n[1];
    if (!force && h <= point[1] - gTerrOrigin[1]) return 0;
    point[1] = h + gTerrOrigin[1];
    return 1;
}

int TerrainColourAt(const float* point, uint8_t* dynamicLight) {
    if (!g_TerrMap) {
        if (dynamicLight) *dynamicLight = 0;
        return 255;
    }
    // Cells are clamped here, not rejected, so a point outside the window takes the light of the
    // nearest edge cell.
    const int cx = std::clamp(CellOf(point[0] - gTerrOrigin[0]), 0, kTerrWindowCells - 1);
    const int cz = std::clamp(CellOf(point[2] - gTerrOrigin[2]), 0, kTerrWindowCells - 1);
    const TerrainVertex* centre = TerrQuad_WindowVertex(cx, cz);
    if (!centre) return 255;
    if (dynamicLight) *dynamicLight = centre->dynLight;
    // The centre weighs 8 and its eight neighbours 1 each, hence the divisor 16: a centre of 100
    // among neighbours of 200 gives (800 + 1600) / 16 = 150.
    int sum = 8 * centre->light;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx) {
            if (!dx && !dz) continue;
            const int x = cx + dx, z = cz + dz;
            // A neighbour past the window edge counts as the centre's light, so the weights still
            // add up to 16 and the border does not darken.
            sum += InWindow(x, z) ? TerrQuad_WindowVertex(x, z)->light : centre->light;
        }
    return std::clamp(sum / 16, 0, 255);
}

int TerrainWaterHeight(const float* point, float* height) {
    *height = 0;
    if (!gSpokeHasTerrain || !g_TerrMap) return 0;
    const float lx = point[0] - gTerrOrigin[0], lz = point[2] - gTerrOrigin[2];
    const int cx = CellOf(lx), cz = CellOf(lz);
    if (!InWindow(cx, cz)) return 0;
    const TerrQuadNode* node = TerrQuad_GridNode(cx | 1, cz | 1);
    if (!node || !(node->flags & kTerrNodeWater)) return 0;
    const int x0 = (cx | 1) - 1, x1 = (cx | 1) + 1, z0 = (cz | 1) - 1, z1 = (cz | 1) + 1;
    // The position between the four corners, from 0 at x0 or z0 to just under 1. A local x of 2560
    // leaves 512, so u is 0.25 and the x1 corners get a quarter of the weight.
    const float u = static_cast<float>(static_cast<int>(lx) % 2048) / 2048.0f;
    const float v = static_cast<float>(static_cast<int>(lz) % 2048) / 2048.0f;
    auto w = [](int x, int z) { return TerrQuad_WindowVertex(x, z)->water; };
    *height = w(x1, z1) * u * v + w(x0, z1) * (1 - u) * v + w(x1, z0) * u * (1 - v) + w(x0, z0) * (1 - u) * (1 - v);
    return 1;
}

int WaterHeightAt(const float* point, float* height) { return TerrainWaterHeight(point, height); }

int TerrQuad_SegmentPlane(const TerrPlane* plane, const float* a, const float* b, float* out) {
    const float da = Dot(*plane, a), db = Dot(*plane, b);
    // Both ends must lie clearly on opposite sides. This also keeps da - db away from zero for the
    // division below.
    if (!((da > kGrazing && db < -kGrazing) || (da < -kGrazing && db > kGrazing))) return 0;
    // Distances of 3 and -1 put the crossing at t = 0.75 on the way from a to b.
    const float t = da / (da - db);
    for (int i = 0; i < 3; ++i) out[i] = a[i] + (b[i] - a[i]) * t;
    return 1;
}

// Gives 2 when the end is outside the window and 1 when only the start is, both with end
// untouched. Otherwise 1 means a hit, now stored in end, and 0 means none.
int TerrQuad_RayCast(const float* start, float* end) {
    if (!g_TerrMap) return 0;
    const float S[3] = {start[0] - gTerrOrigin[0], start[1] - gTerrOrigin[1], start[2] - gTerrOrigin[2]};
    const float E[3] = {end[0] - gTerrOrigin[0], end[1] - gTerrOrigin[1], end[2] - gTerrOrigin[2]};
    if (!InWindow(CellOf(E[0]), CellOf(E[2]))) return 2;
    if (!InWindow(CellOf(S[0]), CellOf(S[2]))) return 1;
    const int xs = CellOf(S[0]) | 1, zs = CellOf(S[2]) | 1, xe = CellOf(E[0]) | 1, ze = CellOf(E[2]) | 1;
    // Node centres are two vertices apart, so going from 5 to 11 visits 6 / 2 + 1 = 4 nodes.
    const int nx = std::abs(xe - xs) / 2 + 1, nz = std::abs(ze - zs) / 2 + 1;
    const bool alongX = nx >= nz;
    const int n = alongX ? nx : nz, m = alongX ? nz : nx;
    const int ws = alongX ? xs : zs, we = alongX ? xe : ze, cs = alongX ? zs : xs, ce = alongX ? ze : xe;
    const int wdir = we >= ws ? 1 : -1, cdir = ce >= cs ? 1 : -1;
    const int clo = std::min(cs, ce), chi = std::max(cs, ce);
    const float fall = (S[1] - E[1]) / static_cast<float>(n);
    float reference = S[1] - 2 * fall;
    float best = 1000000.0f, hit[3] = {0, 0, 0};
    bool found = false;
    for (int k = 0; k < n; ++k, reference -= fall) {
        const int w = ws + 2 * k * wdir;
        // Follows the shorter axis in proportion to the longer one: with n = 4 and m = 2, the
        // steps k = 0 to 3 give 0, 0, 1, 1. The loop below also tries the node on either side,
        // because the segment can cross into one within a step.
        const int c0 = cs + 2 * static_cast<int>(static_cast<int64_t>(k) * m / n) * cdir;
        for (int c = c0 - 2; c <= c0 + 2; c += 2) {
            if (c < clo || c > chi) continue;
            const int X = alongX ? w : c, Z = alongX ? c : w;
            const TerrQuadNode* node = TerrQuad_GridNode(X, Z);
            if (!node || node->maxHeight < reference) continue;
            const float bx = BlockBase(X), bz = BlockBase(Z);
            const float sb[3] = {S[0] - bx, S[1], S[2] - bz}, eb[3] = {E[0] - bx, E[1], E[2] - bz};
            for (int l = 0; l < 8; ++l) {
                const TerrPlane& plane = node->planes[l];
                float p[3];
                // A start behind the plane is skipped, so a triangle stops the segment only from
                // the side its normal faces.
                if (Dot(plane, sb) < 0 || !TerrQuad_SegmentPlane(&plane, sb, eb, p)) continue;
                const float px = p[0] + bx, pz = p[2] + bz;
                const int pcx = CellOf(px), pcz = CellOf(pz);
                // The plane has no edges, so the crossing must fall in this node, and then in
                // triangle l itself, to count as ground.
                if ((pcx | 1) != X || (pcz | 1) != Z) continue;
                if (TerrQuad_CellTriangle(pcx, pcz, px - static_cast<float>(pcx) * kCell,
                                          pz - static_cast<float>(pcz) * kCell) != l)
                    continue;
                // Both points carry the same block offset, which cancels, so distances from
                // different blocks compare directly.
                const float d = std::sqrt((p[0] - sb[0]) * (p[0] - sb[0]) + (p[1] - sb[1]) * (p[1] - sb[1]) +
                                          (p[2] - sb[2]) * (p[2] - sb[2]));
                if (d >= best) continue;
                best = d;
                hit[0] = px;
                hit[1] = p[1];
                hit[2] = pz;
                found = true;
                if (gTerrRecordHitNormal)
                    for (int i = 0; i < 3; ++i) gTerrHitNormal[i] = plane.n[i];
            }
        }
    }
    const float* out = found ? hit : E;
    for (int i = 0; i < 3; ++i) end[i] = out[i] + gTerrOrigin[i];
    return found ? 1 : 0;
}

int ProjectToScreenClamped(const CardView* view, const float* world, float* screen) {
    float camera[3];
    Card_WorldToCamera(view, world, camera);
    Card_ProjectVertex(view, camera, &screen[0], &screen[1], &screen[2]);
    int off = 0;
    const float size[2] = {static_cast<float>(gScreenWidth), static_cast<float>(gScreenHeight)};
    for (int i = 0; i < 2; ++i) {
        if (screen[i] < 0) {
            // Less than one pixel past the left or top edge is clamped but not reported: -0.5
            // becomes 0 with the result still 0.
            if (screen[i] <= -1.0f) off = 1;
            screen[i] = 0;
        } else if (screen[i] >= size[i]) {
            // Stays just below the size, so that truncating it gives the last pixel: 639.99
            // becomes 639 at a width of 640.
            screen[i] = size[i] - 0.01f;
            off = 1;
        }
    }
    return off;
}
