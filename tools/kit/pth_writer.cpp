// Floor-grid files of the demo props.
#include "tools/kit/pth_writer.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "shell/byte_io.h"
#include "tools/kit/datakit.h"
#include "tools/kit/model_files.h"
#include "tools/kit/object_files.h"

namespace kit {

namespace {

constexpr float kCell = 576.0f;
// A cell is blocked by what reaches into the span from 384 to 2048 above its base height, so a box
// 128 high standing on that base leaves it free.
constexpr float kColumnLow = 384.0f;
constexpr float kColumnHigh = 2048.0f;
constexpr int kNoColl = 4096;
constexpr int kFloor0 = 2;

// Turns a node or mesh name into class bits: 1 for plain solid, 2 for FLOOR0, 4 for FLOOR1 and so
// on up to 1024 for FLOOR9. The NOCOLL_ prefix matches in either case, FLOOR in capitals only.
int NameClass(const std::string& name) {
    if (strncasecmp(name.c_str(), "NOCOLL_", 7) == 0) return kNoColl;
    if (name.compare(0, 5, "FLOOR") == 0 && name.size() > 5 && name[5] >= '0' && name[5] <= '9')
        return 2 << (name[5] - '0');
    return 1;
}

// A node's transform as a 3 x 4 (row vectors: p' = p x R + t).
struct Affine {
    float r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float t[3] = {0, 0, 0};
};

Affine Local(const GlbNode& n) {
    const float x = n.rotation[0], y = n.rotation[1], z = n.rotation[2], w = n.rotation[3];
    // Rotation of a column vector by the quaternion, transposed for row vectors.
    const float m[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
                        2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
                        2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
    Affine a;
    // Reading m at (j, i) transposes it. Row i is the image of input axis i, so scaling that row
    // scales before the rotation. For a quarter turn about z, row 0 becomes (0, 1, 0), and the
    // point (1, 0, 0) lands on (0, 1, 0).
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a.r[3 * i + j] = m[3 * j + i] * n.scale[i];
    std::memcpy(a.t, n.translation, sizeof a.t);
    return a;
}

void Apply(const Affine& a, const float* p, float* out) {
    for (int j = 0; j < 3; ++j) out[j] = p[0] * a.r[j] + p[1] * a.r[3 + j] + p[2] * a.r[6 + j] + a.t[j];
}

// Order matters: a child's local transform goes first and its parent's world transform second. The
// translation of the first is a point in the space of the second, so it goes through Apply.
Affine Then(const Affine& first, const Affine& second) {
    Affine c;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            c.r[3 * i + j] = first.r[3 * i] * second.r[j] + first.r[3 * i + 1] * second.r[3 + j] +
                             first.r[3 * i + 2] * second.r[6 + j];
    Apply(second, first.t, c.t);
    return c;
}

struct Tri {
    float v[3][3];  // world space (y up)
    int cls;        // mesh class, or the model's when that is not solid
};

// Every triangle of the scene in world space, with its collision class.
std::vector<Tri> WorldTriangles(const GlbScene& scene, int heading, float lo[3], float hi[3]) {
    // The prop's heading turns it about the vertical axis: heading 0 looks along +z, 256 along +x.
    const double turn = heading * 6.283185307179586 / 1024.0;
    // At heading 256 the cosine is 0 and the sine 1, so a point at (x, z) moves to (z, -x) and +z
    // ends up along +x.
    const float c = static_cast<float>(std::cos(turn)), sn = static_cast<float>(std::sin(turn));
    std::vector<Affine> world(scene.nodes.size());
    std::vector<int> root(scene.nodes.size());
    std::vector<Tri> out;
    // Starts the bounds inverted, so that lo stays above hi when no vertex widens them;
    // PthGridForScene tests for that.
    for (int k = 0; k < 3; ++k) lo[k] = 3.4028235e38f, hi[k] = -3.4028235e38f;
    for (size_t i = 0; i < scene.nodes.size(); ++i) {
        const GlbNode& n = scene.nodes[i];
        // Parents must come before their children in the node list, because their world transform
        // and root are read here.
        world[i] = n.parent < 0 ? Local(n) : Then(Local(n), world[n.parent]);
        root[i] = n.parent < 0 ? static_cast<int>(i) : root[n.parent];
        if (n.mesh < 0) continue;
        const GlbMesh& mesh = scene.meshes[n.mesh];
        int modelClass = NameClass(scene.nodes[root[i]].name);
        int meshClass = NameClass(mesh.name);
        std::vector<float> pos(mesh.positions.size());
        for (size_t v = 0; v + 2 < mesh.positions.size(); v += 3) {
            float p[3];
            if (n.skinned)
                std::memcpy(p, &mesh.positions[v], sizeof p);
            else
                Apply(world[i], &mesh.positions[v], p);
            const float x = p[0], z = -p[1];  // z up to y up
            pos[v] = x * c + z * sn, pos[v + 1] = p[2], pos[v + 2] = z * c - x * sn;
            // Vertices of no-collision parts do not widen the bounds, though their triangles are
            // still returned, marked by their class.
            if (modelClass != kNoColl && meshClass != kNoColl)
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], pos[v + k]);
                    hi[k] = std::max(hi[k], pos[v + k]);
                }
        }
        for (const GlbPrimitive& prim : mesh.primitives)
            for (size_t t = 0; t + 2 < prim.indices.size(); t += 3) {
                Tri tri;
                for (int c = 0; c < 3; ++c) std::memcpy(tri.v[c], &pos[3 * prim.indices[t + c]], sizeof tri.v[c]);
                // A plain root adds nothing, while another class is passed down: a plain mesh
                // under a FLOOR0 root gets 1 | 2 = 3 and counts as floor.
                tri.cls = meshClass | (modelClass != 1 ? modelClass : 0);
                out.push_back(tri);
            }
    }
    return out;
}

// The highest floor point on the vertical line through (x, z), or no floor.
float FloorAt(const std::vector<Tri>& tris, float x, float z) {
    // This value doubles as the no-floor answer, which PthGridForScene compares exactly, so the
    // two must change together.
    float best = -3.4028235e38f;
    for (const Tri& t : tris) {
        if (!(t.cls & kFloor0)) continue;
        const float *a = t.v[0], *b = t.v[1], *c = t.v[2];
        // Twice the signed area of the triangle seen from above. Zero means it is vertical or
        // degenerate and has no single height at a point.
        double d = (b[2] - c[2]) * (a[0] - c[0]) + (c[0] - b[0]) * (a[2] - c[2]);
        if (d == 0) continue;
        double l1 = ((b[2] - c[2]) * (x - c[0]) + (c[0] - b[0]) * (z - c[2])) / d;
        double l2 = ((c[2] - a[2]) * (x - c[0]) + (a[0] - c[0]) * (z - c[2])) / d;
        double l3 = 1 - l1 - l2;
        const double eps = 1e-6;
        if (l1 < -eps || l2 < -eps || l3 < -eps) continue;
        best = std::max(best, static_cast<float>(l1 * a[1] + l2 * b[1] + l3 * c[1]));
    }
    return best;
}

// Separating-axis test of a triangle against a closed box.
bool TriangleTouchesBox(const Tri& t, const float* lo, const float* hi) {
    float c[3], h[3], v[3][3];
    for (int k = 0; k < 3; ++k) c[k] = (lo[k] + hi[k]) / 2, h[k] = (hi[k] - lo[k]) / 2;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) v[i][k] = t.v[i][k] - c[k];
    // The strict comparisons make mere contact count as touching. A zero axis, from parallel edges
    // or a degenerate triangle, compares 0 with 0 and so never separates.
    auto separated = [&](const float* axis) {
        float p[3];
        for (int i = 0; i < 3; ++i) p[i] = v[i][0] * axis[0] + v[i][1] * axis[1] + v[i][2] * axis[2];
        float r = h[0] * std::fabs(axis[0]) + h[1] * std::fabs(axis[1]) + h[2] * std::fabs(axis[2]);
        return std::min({p[0], p[1], p[2]}) > r || std::max({p[0], p[1], p[2]}) < -r;
    };
    float e[3][3];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) e[i][k] = v[(i + 1) % 3][k] - v[i][k];
    for (int k = 0; k < 3; ++k) {
        float axis[3] = {0, 0, 0};
        axis[k] = 1;
        if (separated(axis)) return false;
    }
    float n[3] = {e[0][1] * e[1][2] - e[0][2] * e[1][1], e[0][2] * e[1][0] - e[0][0] * e[1][2],
                  e[0][0] * e[1][1] - e[0][1] * e[1][0]};
    if (separated(n)) return false;
    // Box axes crossed with triangle edges catch the edge-to-edge gaps that the box faces and the
    // triangle's plane miss.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) {
            float unit[3] = {0, 0, 0};
            unit[k] = 1;
            float axis[3] = {unit[1] * e[i][2] - unit[2] * e[i][1], unit[2] * e[i][0] - unit[0] * e[i][2],
                             unit[0] * e[i][1] - unit[1] * e[i][0]};
            if (separated(axis)) return false;
        }
    return true;
}

// Rounds up to whole cells. Given -lo, it counts the cells before the origin: a box from -512 to
// 512 gives 1 each way, two cells in all. A low bound of 700 gives -1, so the grid starts at 576.
int32_t CellsTo(float bound) { return static_cast<int32_t>(std::ceil(bound / kCell)); }

// The heading is already turned into the cells, so the same model at another heading needs its own
// file.
bool WriteDemoPathMaps(const std::string& root, std::string* error) {
    // Prop models 0 (the chest) and 1 (the bridge), at heading 0 and scale 1.
    if (!WriteFileBytes(root, PthFileName(0, 0, 100), PthBytes(PthGridForScene(ChestProp())), error) ||
        !WriteFileBytes(root, PthFileName(1, 0, 100), PthBytes(PthGridForScene(BridgeProp())), error))
        return false;
    // The props of the demo building at the headings its object list gives them.
    for (const DemoPathMapProp& p : kDemoPathMapProps)
        if (!WriteFileBytes(root, PthFileName(p.model, p.heading, 100),
                            PthBytes(PthGridForScene(DemoObjectScene(p.file), p.heading)), error))
            return false;
    return true;
}

}  // namespace

std::vector<uint8_t> PthBytes(const PthGrid& g) {
    ByteWriter w;
    w.i32(g.countX);
    w.i32(g.countZ);
    w.i32(g.x0);
    w.i32(g.z0);
    w.bytes(g.cells.data(), g.cells.size());
    return w.data();
}

PthGrid PthGridForScene(const GlbScene& scene, int heading) {
    float lo[3], hi[3];
    std::vector<Tri> tris = WorldTriangles(scene, heading, lo, hi);
    PthGrid g;
    if (lo[0] > hi[0]) return g;
    g.x0 = CellsTo(-lo[0]);
    g.countX = CellsTo(hi[0]) + g.x0;
    g.z0 = CellsTo(-lo[2]);
    g.countZ = CellsTo(hi[2]) + g.z0;
    // A scene flat on a cell line, such as lo = hi = 0, spans no cells. It gets a fresh grid
    // because g already holds offsets and counts.
    if (g.countX < 1 || g.countZ < 1) return PthGrid{};
    g.cells.assign(static_cast<size_t>(g.countX) * static_cast<size_t>(g.countZ), 0);
    for (int32_t x = 0; x < g.countX; ++x)
        for (int32_t z = 0; z < g.countZ; ++z) {
            float px = static_cast<float>(x - g.x0) * kCell, pz = static_cast<float>(z - g.z0) * kCell;
            // The floor is probed at one corner of the cell, its low x and high z. Without a floor
            // there, the lowest point of the bounds serves as the base.
            float h = FloorAt(tris, px, pz + kCell);
            float base = h == -3.4028235e38f ? lo[1] : h;
            const float boxLo[3] = {px, base + kColumnLow, pz};
            const float boxHi[3] = {px + kCell, base + kColumnHigh, pz + kCell};
            for (const Tri& t : tris)
                if (!(t.cls & (kFloor0 | kNoColl)) && TriangleTouchesBox(t, boxLo, boxHi)) {
                    // Cells run along z first: with countZ = 3, the cell at x = 1, z = 2 is entry
                    // 5.
                    g.cells[static_cast<size_t>(x) * static_cast<size_t>(g.countZ) + static_cast<size_t>(z)] = 1;
                    break;
                }
        }
    return g;
}

// Model 2 at heading 64 and scale 100 gives PathMap/M00002Y0064S000100.PTH.
std::string PthFileName(int propModel, int heading, int scale100) {
    char name[64];
    std::snprintf(name, sizeof name, "PathMap/M%05dY%04dS%06d.PTH", propModel, heading, scale100);
    return name;
}

VX_DEMO_STEP(path_maps, 45, WriteDemoPathMaps);

}  // namespace kit
