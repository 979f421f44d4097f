// Floor grids of walkable props from their posed models, and their ".PTH" files.
#include "render/height_grid.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/sys/files.h"
#include "render/model_collision.h"
#include "render/model_local.h"
#include "shell/byte_io.h"

namespace {

// Turns a posed prop into a grid of floor heights and blocked cells, and stores the blocked half
// on disk. Build, BuildAll and Load first move the instance to the origin through AtOrigin,
// measure its box and convert that to whole cells. Build then samples each cell with a vertical
// line for the floor and a standing box for obstacles, while Load takes the blocked bytes from a
// file. The bounds must be computed at the origin before the collision scratch is used, since
// HeightAt discards parts and meshes by those bounds. ModelHeightGrid_Free releases any of the
// grids.
constexpr float kColumnLow = 384.0f;    // a standing column starts this far above the floor
constexpr float kColumnHigh = 2048.0f;  // and ends here
constexpr float kVerticalReach = 327670.0f;

struct GridSize {
    int32_t countX, countZ, x0, z0;
    float lowestY;  // the posed model's minimum y, relative to its position
};

// The cells from the origin to a bound, in whole cells away from the origin.
bool CellsTo(float bound, double* out) {
    // Rounding up keeps a partly covered cell: 576 gives 1, 577 gives 2. A negative bound, from a
    // box lying wholly on one side of the origin, gives a negative count or zero. NaN and
    // out-of-range results are refused here, so the later casts to int32 cannot overflow.
    double c = std::ceil(static_cast<double>(bound) / kHeightGridCell);
    if (!std::isfinite(c) || c < -kHeightGridMaxCount || c > kHeightGridMaxCount) return false;
    *out = c;
    return true;
}

bool SizeFromBox(const ModelCollBox& b, GridSize* size) {
    if (ModelColl_BoxIsEmpty(&b)) return false;
    double x0, xHigh, z0, zHigh;
    // The minimum is negated so that both sides count outwards. With x from -600 to 1000, x0 is 2
    // and xHigh is 2, so countX is 4. With x from 700 to 1800, x0 is -1 and xHigh is 4, so countX
    // is 3 and the first cell starts at 576.
    if (!CellsTo(-b.min[0], &x0) || !CellsTo(b.max[0], &xHigh)) return false;
    double countX = xHigh + x0;
    // Each side may pass CellsTo and the sum still be too large, so the total is checked again. A
    // box flat at exactly 0 sums to 0 cells and is refused.
    if (countX < 1 || countX > kHeightGridMaxCount) return false;
    if (!CellsTo(-b.min[2], &z0) || !CellsTo(b.max[2], &zHigh)) return false;
    double countZ = zHigh + z0;
    if (countZ < 1 || countZ > kHeightGridMaxCount) return false;
    size->countX = static_cast<int32_t>(countX);
    size->countZ = static_cast<int32_t>(countZ);
    size->x0 = static_cast<int32_t>(x0);
    size->z0 = static_cast<int32_t>(z0);
    size->lowestY = b.min[1];
    return true;
}

// While alive, the instance stands at the origin (orientation and scale kept), so its posed
// vertices and bounds are relative to its position; afterwards it is put back and its
// bounds computed again where it stands.
class AtOrigin {
public:
    explicit AtOrigin(ZEMModel* inst) : m_inst(inst) {
        std::memcpy(m_matrix, inst->matrix, sizeof m_matrix);
        std::memcpy(m_position, inst->position, sizeof m_position);
        inst->position[0] = inst->position[1] = inst->position[2] = 0;
        // The scratch is looked up by instance, so after a move the same instance would still seem
        // current; forgetting it forces the vertices to be posed again at the origin.
        ModelColl_ForgetInstance(inst);
    }
    ~AtOrigin() {
        std::memcpy(m_inst->matrix, m_matrix, sizeof m_matrix);
        std::memcpy(m_inst->position, m_position, sizeof m_position);
        // Vertices posed at the origin must not serve the restored position, so they are forgotten
        // before the bounds are recomputed and once more afterwards.
        ModelColl_ForgetInstance(m_inst);
        ComputeZEMModelBounds(m_inst, nullptr, nullptr);
        ModelColl_ForgetInstance(m_inst);
    }
    AtOrigin(const AtOrigin&) = delete;
    AtOrigin& operator=(const AtOrigin&) = delete;

private:
    ZEMModel* m_inst;
    float m_matrix[9];
    float m_position[3];
};

// The size of the instance at the origin (an AtOrigin must be alive).
bool SizeAtOrigin(ZEMModel* inst, GridSize* size) {
    ModelCollBox box;
    // The box starts empty, so a model that adds nothing to it is caught by the empty test in
    // SizeFromBox.
    ModelColl_ClearBox(&box);
    ComputeZEMModelBounds(inst, nullptr, &box);
    return SizeFromBox(box, size);
}

ModelHeightGrid* NewGrid(const GridSize& s) {
    // All cells of an array sit in one block, with a row pointer for each x. Cell (x, z) is
    // element x * countZ + z: with countZ 5, cell (2, 3) is element 13. Load, Write and Free rely
    // on row 0 pointing at the start of the block.
    size_t cells = static_cast<size_t>(s.countX) * static_cast<size_t>(s.countZ);
    ModelHeightGrid* g = new ModelHeightGrid{s.countX, s.countZ, s.x0, s.z0, nullptr, nullptr};
    g->heights = new float*[static_cast<size_t>(s.countX)];
    g->blocked = new uint8_t*[static_cast<size_t>(s.countX)];
    float* heights = new float[cells];
    uint8_t* blocked = new uint8_t[cells]();
    for (size_t i = 0; i < cells; ++i) heights[i] = kHeightGridNoFloor;
    for (int32_t x = 0; x < s.countX; ++x) {
        g->heights[x] = heights + static_cast<size_t>(x) * static_cast<size_t>(s.countZ);
        g->blocked[x] = blocked + static_cast<size_t>(x) * static_cast<size_t>(s.countZ);
    }
    return g;
}

bool ColumnBlocked(ZEMModel* inst, float px, float pz, float h, float lowestY) {
    // Without a floor the column is measured from the model's lowest point instead. A floor at 100
    // gives a column from 484 to 2148, so geometry less than 384 above the floor does not block
    // the cell.
    float base = h == kHeightGridNoFloor ? lowestY : h;
    ModelCollBox column = {{px, base + kColumnLow, pz},
                           {px + kHeightGridCell, base + kColumnHigh, pz + kHeightGridCell}};
    const float centre[3] = {px + kHeightGridCell / 2, h + kColumnLow, pz + kHeightGridCell / 2};
    ModelCollContacts contacts;
    ModelColl_ClearContacts(&contacts);
    return ModelColl_BoxAgainstModel(&column, inst, &contacts, centre, 0.0f, MODELCOLL_FLOOR0) == 1;
}

}  // namespace

float ModelHeightGrid_HeightAt(ZEMModel* inst, const ModelInfo* info, float x, float z, int k) {
    float best = kHeightGridNoFloor;
    if (!inst || !info || k < 0 || k > 9) return best;
    // The class is a single bit: k = 0 asks for 2 and k = 9 for 1024.
    int wanted = 2 << k;
    ModelColl_FillScratch(inst);
    if (!ModelColl_ScratchHolds(inst)) return best;
    const float* scratch = ModelColl_ScratchVertices(ModelColl_MeshVertexTotal(info));
    const float top[3] = {x, kVerticalReach, z}, bottom[3] = {x, -kVerticalReach, z};
    ModelCollSegment down;
    ModelColl_SetSegment(&down, top, bottom);
    auto containsXZ = [x, z](const float* min, const float* max) {
        return min[0] <= x && x <= max[0] && min[2] <= z && z <= max[2];
    };
    int first = 0;
    int parts = inst->partCount < info->partCount ? inst->partCount : info->partCount;
    for (int p = 0; p < parts; ++p) {
        const ZEMModelPart& part = inst->parts[p];
        const ZEMPartRec& rec = info->parts[p];
        bool partWanted = ModelColl_MeshClass(info->fileInfo->models[static_cast<size_t>(p)].name.c_str()) == wanted;
        // The box tests include their edges, so a line exactly on a border shared by two meshes or
        // triangles is not lost between them.
        bool partHere = containsXZ(part.boxMin, part.boxMax);
        for (int m = 0; m < rec.meshCount; ++m) {
            int n = ModelColl_MeshScratchCount(inst, info, p, m);
            const float* v = scratch + 3 * first;
            // The scratch holds the meshes' vertices one after another, so the offset must advance
            // before any of the skips below; otherwise every later mesh would read its neighbour's
            // vertices.
            first += n;
            if (!partHere || n == 0 || !rec.collision[m].indices) continue;
            if (!containsXZ(part.meshBounds[m].min, part.meshBounds[m].max)) continue;
            // A mesh counts when either its part's name or its own name has the wanted class.
            if (!partWanted && ModelColl_MeshClass(rec.meshes[m].mesh->name.c_str()) != wanted) continue;
            const uint16_t* idx = rec.collision[m].indices;
            int triangles = rec.collision[m].indexCount / 3;
            for (int t = 0; t < triangles; ++t) {
                int a = idx[3 * t], b = idx[3 * t + 1], c = idx[3 * t + 2];
                // Indices are relative to the mesh's own vertices; a triangle pointing beyond them
                // is dropped rather than read from the next mesh.
                if (a >= n || b >= n || c >= n) continue;
                ModelCollBox tb;
                ModelColl_TriangleBox(&tb, v + 3 * a, v + 3 * b, v + 3 * c);
                if (!containsXZ(tb.min, tb.max)) continue;
                ModelCollTriangle tri;
                ModelColl_SetTriangle(&tri, v + 3 * a, v + 3 * b, v + 3 * c);
                float hit[3];
                if (ModelColl_SegmentHitsPlane(&tri, &down, hit) && ModelColl_PointInTriangle(&tri, hit) &&
                    hit[1] > best)
                    best = hit[1];
            }
        }
    }
    return best;
}

ModelHeightGrid* ModelHeightGrid_Build(ZEMModel* inst, float scale) {
    (void)scale;
    ModelInfo* info = inst ? GranModelIndex(inst) : nullptr;
    if (!info) return nullptr;
    // Must stay alive until the last cell is sampled: the cell coordinates below are relative to
    // the prop's position, which matches the posed vertices only at the origin.
    AtOrigin origin(inst);
    GridSize s;
    if (!SizeAtOrigin(inst, &s)) return nullptr;
    ModelColl_FillScratch(inst);
    // Tested before NewGrid, so this early return has no grid to release.
    if (!ModelColl_ScratchHolds(inst)) return nullptr;
    ModelHeightGrid* g = NewGrid(s);
    for (int32_t x = 0; x < s.countX; ++x)
        for (int32_t z = 0; z < s.countZ; ++z) {
            float px = static_cast<float>(x - s.x0) * kHeightGridCell;
            float pz = static_cast<float>(z - s.z0) * kHeightGridCell;
            // The floor is read at the cell's low-x, high-z corner, while the blocking test covers
            // the whole cell. Class index 0 selects meshes of class 2.
            float h = ModelHeightGrid_HeightAt(inst, info, px, pz + kHeightGridCell, 0);
            g->heights[x][z] = h;
            if (ColumnBlocked(inst, px, pz, h, s.lowestY)) g->blocked[x][z] = 1;
        }
    return g;
}

ModelHeightGrid* ModelHeightGrid_BuildAll(ZEMModel* inst, float scale) {
    (void)scale;
    if (!inst || !GranModelIndex(inst)) return nullptr;
    AtOrigin origin(inst);
    GridSize s;
    if (!SizeAtOrigin(inst, &s)) return nullptr;
    // The collision scratch is not consulted, so a model without collision data still gets a grid
    // here, unlike in ModelHeightGrid_Build.
    return NewGrid(s);
}

ModelHeightGrid* ModelHeightGrid_Load(const char* path, GOBJ* prop, ZEMModel* inst, float scale) {
    (void)prop;
    (void)scale;
    if (!path || !inst || !GranModelIndex(inst)) return nullptr;
    std::vector<unsigned char> bytes;
    if (!plat::ReadWholeFile(path, &bytes)) return nullptr;
    GridSize s;
    {
        // The inner block ends AtOrigin's life early: the instance is back in place before the
        // file's contents are examined.
        AtOrigin origin(inst);
        if (!SizeAtOrigin(inst, &s)) return nullptr;
    }
    ByteReader r(bytes.data(), bytes.size());
    int32_t countX = r.i32(), countZ = r.i32(), x0 = r.i32(), z0 = r.i32();
    // Equality also bounds the file's counts, since the computed ones lie between 1 and 4096; the
    // cell product below is therefore at most 16,777,216.
    if (!r.ok() || countX != s.countX || countZ != s.countZ || x0 != s.x0 || z0 != s.z0) return nullptr;
    size_t cells = static_cast<size_t>(countX) * static_cast<size_t>(countZ);
    const uint8_t* data = r.view(cells);
    if (!data) return nullptr;
    ModelHeightGrid* g = NewGrid(s);
    // One copy fills every row because the rows are contiguous and the file uses the same x-major
    // order.
    std::memcpy(g->blocked[0], data, cells);
    return g;
}

void ModelHeightGrid_Write(const char* path, const ModelHeightGrid* g, GOBJ* prop) {
    (void)prop;
    if (!path || !g) return;
    ByteWriter w;
    w.i32(g->countX);
    w.i32(g->countZ);
    w.i32(g->x0);
    w.i32(g->z0);
    // The four numbers take 16 bytes and each cell one more, so a 4 by 3 grid makes a 28-byte
    // file.
    w.bytes(g->blocked[0], static_cast<size_t>(g->countX) * static_cast<size_t>(g->countZ));
    FILE* f = plat::OpenFile(path, "wb");
    if (!f) return;
    std::fwrite(w.data().data(), 1, w.size(), f);
    std::fclose(f);
}

void ModelHeightGrid_Free(ModelHeightGrid* g) {
    if (!g) return;
    // Row 0 owns the whole cell block, so the blocks go first, while the row tables can still be
    // read.
    if (g->heights) delete[] g->heights[0];
    if (g->blocked) delete[] g->blocked[0];
    delete[] g->heights;
    delete[] g->blocked;
    delete g;
}
