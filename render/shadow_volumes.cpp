// Stencil shadow meshes: welded, closed copies of a model mesh with their edge lists, and the
// shared dynamic buffers every caster's volume is written into.
#include "render/shadow_volumes.h"

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "render/card_device.h"
#include "render/model_manager.h"
#include "render/model_texture.h"
#include "render/shadow_local.h"

namespace {

// Turns model meshes into closed meshes for shadow volumes. Shadow_BuildMesh fetches positions,
// welds vertices that lie together and hands the kept triangles to a Builder, which pairs each
// edge with its reverse as triangles arrive. Edges left unpaired mark holes, and these are filled
// with fans until openCount is zero; only then is the mesh's old record replaced. A finished build
// also grows the two shared buffers to fit, so they serve the largest mesh so far. Those buffers
// depend on the card device, and the reserve calls do nothing without one.
plat::GfxBuffer* s_indices = nullptr;
plat::GfxBuffer* s_vertices = nullptr;
int32_t s_indexCapacity = 0;
int32_t s_vertexCapacity = 0;  // bytes

constexpr float kWeldDistance = 0.0005f;  // per coordinate
constexpr uint16_t kNoShadowMaterials = MATF_MASK | MATF_TWOSIDED | MATF_ALPHA | MATF_UNLIT;
constexpr int kMaxShadowTriangles = 32767;  // edge triangle numbers are 16-bit
constexpr int kMaxShadowVertices = 32767;   // edge vertex numbers are 16-bit

// The mesh being built: welded positions, triangles and the edge list.
struct Builder {
    std::vector<float> welded;  // 3 floats a welded vertex
    // The mesh vertex each welded vertex was first made from. Its size is also the count of welded
    // vertices.
    std::vector<uint16_t> remap;
    std::vector<int> indices;
    std::vector<ShadowEdge> edges;
    // Unmatched edges by (from, to), oldest first.
    std::map<std::pair<int, int>, std::vector<int>> open;
    // Total length of the lists in `open`. Matched edges leave empty lists behind in the map, so
    // the map's own size cannot tell whether the mesh is closed.
    int openCount = 0;

    int triangles() const { return static_cast<int>(indices.size() / 3); }

    // Adds the edge (j, k) of triangle t: it matches the oldest unmatched (k, j), else it
    // becomes a new unmatched edge.
    void AddEdge(int t, int j, int k) {
        // Two triangles wound alike walk their shared edge in opposite directions, so the partner
        // is looked up reversed. Triangle 0 adding (4, 7) opens an edge, and triangle 1 adding (7,
        // 4) fills its triangle[1]. A third triangle on the same edge opens a new one.
        if (j == k) return;
        auto it = open.find({k, j});
        if (it != open.end() && !it->second.empty()) {
            edges[static_cast<size_t>(it->second.front())].triangle[1] = static_cast<int16_t>(t);
            it->second.erase(it->second.begin());
            --openCount;
            return;
        }
        open[{j, k}].push_back(static_cast<int>(edges.size()));
        edges.push_back({{static_cast<int16_t>(t), -1}, {static_cast<int16_t>(j), static_cast<int16_t>(k)}});
        ++openCount;
    }

    void AddTriangle(int a, int b, int c) {
        // Taken before the indices go in, so the first triangle is number 0.
        const int t = triangles();
        indices.insert(indices.end(), {a, b, c});
        AddEdge(t, a, b);
        AddEdge(t, b, c);
        AddEdge(t, c, a);
    }

    // The oldest unmatched edge leaving `from` that is not in `used`, or -1.
    int OpenEdgeFrom(int from, const std::vector<int>& used) const {
        int best = -1;
        // Vertex numbers start at 0, so (from, -1) sorts before every key leaving `from`; the walk
        // ends at the first key of another vertex.
        for (auto it = open.lower_bound({from, -1}); it != open.end() && it->first.first == from; ++it)
            for (int e : it->second) {
                bool taken = false;
                for (int u : used) taken = taken || u == e;
                // Edges are numbered in the order they are added, so the lowest number is the
                // oldest.
                if (!taken && (best < 0 || e < best)) best = e;
            }
        return best;
    }

    // Closes one hole: follows open edges from the oldest until the chain meets itself and
    // fills that loop with a fan. False when the chain runs too long or stops.
    bool CloseOneHole() {
        int first = -1;
        for (const auto& [key, list] : open)
            for (int e : list)
                if (first < 0 || e < first) first = e;
        if (first < 0) return false;
        std::vector<int> chain = {first};
        std::vector<int> verts = {edges[static_cast<size_t>(first)].vertex[0],
                                  edges[static_cast<size_t>(first)].vertex[1]};
        for (;;) {
            const int end = verts.back();
            int seen = -1;
            // Looks for an earlier visit to the chain's end. With vertices 5, 6, 7, 8, 6 the loop
            // is 6, 7, 8; the tail edge from 5 to 6 stays open for a later call.
            for (size_t i = 0; i + 1 < verts.size(); ++i)
                if (verts[i] == end) seen = static_cast<int>(i);
            if (seen >= 0) {
                const std::vector<int> loop(verts.begin() + seen, verts.end() - 1);
                if (loop.size() < 3) return false;
                // The fan runs against the loop so that its edges match the open ones. For a loop
                // 0, 1, 2, 3 it adds (0, 2, 1) and (0, 3, 2): the four open edges are matched, and
                // the diagonal opened by the first triangle is matched by the second. A loop of n
                // edges thus lowers openCount by n.
                for (size_t i = 1; i + 1 < loop.size(); ++i) AddTriangle(loop[0], loop[i + 1], loop[i]);
                return true;
            }
            // Tested after the loop check, so a loop of exactly kShadowHoleEdges edges still
            // closes.
            if (static_cast<int>(chain.size()) >= kShadowHoleEdges) return false;
            const int next = OpenEdgeFrom(end, chain);
            if (next < 0) return false;
            chain.push_back(next);
            verts.push_back(edges[static_cast<size_t>(next)].vertex[1]);
        }
    }
};

// True when the triangle t of the mesh belongs to a group whose material casts no shadow.
bool DroppedTriangle(const ZEMMeshRec& mesh, int t) {
    const int n = plat::GetMeshTriangleGroupCount(mesh.mesh);
    const plat::TriangleGroup* groups = plat::GetMeshTriangleGroups(mesh.mesh);
    // The first group whose range holds t decides. A triangle in no group, or in one whose
    // material number is out of range or has no texture, is kept.
    for (int g = 0; g < n; ++g) {
        if (t < groups[g].firstTriangle || t >= groups[g].firstTriangle + groups[g].triangleCount) continue;
        const int mat = groups[g].materialIndex;
        const ModelTexture* tex = mat >= 0 && mat < mesh.materialCount ? mesh.materials[mat] : nullptr;
        return tex && (tex->flags & kNoShadowMaterials);
    }
    return false;
}

}  // namespace

plat::GfxBuffer* Shadow_IndexBuffer() { return s_indices; }
plat::GfxBuffer* Shadow_VertexBuffer() { return s_vertices; }
int32_t Shadow_IndexCapacity() { return s_indexCapacity; }
int32_t Shadow_VertexCapacity() { return s_vertexCapacity; }

void Shadow_ReserveIndices(int32_t count) {
    plat::GfxDevice* d = Card_Device();
    if (!d || count <= s_indexCapacity) return;
    // The old buffer goes first and its contents are not carried over. Pointer and capacity are
    // cleared before the new buffer is made, so a failed creation leaves null and 0, and the next
    // call tries again.
    if (s_indices) s_indices->Release();
    s_indices = nullptr;
    s_indexCapacity = 0;
    if (d->CreateIndexBuffer(static_cast<uint32_t>(count) * 2, plat::USAGE_DYNAMIC | plat::USAGE_WRITEONLY,
                             plat::FMT_INDEX16, plat::POOL_DEFAULT, &s_indices) == plat::GFX_OK)
        s_indexCapacity = count;
}

void Shadow_ReserveVertices(int32_t bytes) {
    plat::GfxDevice* d = Card_Device();
    if (!d || bytes <= s_vertexCapacity) return;
    // Same order as for the indices, but the capacity here counts bytes, not elements.
    if (s_vertices) s_vertices->Release();
    s_vertices = nullptr;
    s_vertexCapacity = 0;
    if (d->CreateVertexBuffer(static_cast<uint32_t>(bytes), plat::USAGE_DYNAMIC | plat::USAGE_WRITEONLY, plat::FVF_XYZ,
                              plat::POOL_DEFAULT, &s_vertices) == plat::GFX_OK)
        s_vertexCapacity = bytes;
}

void Shadow_ReleaseBuffers() {
    if (s_indices) s_indices->Release();
    if (s_vertices) s_vertices->Release();
    s_indices = nullptr;
    s_vertices = nullptr;
    // With zero capacities the next reserve call for a positive size creates a fresh buffer
    // instead of trusting a released one.
    s_indexCapacity = s_vertexCapacity = 0;
}

// Every check that can fail comes before the record is touched, so a null return leaves the record
// as it was. Collision indices are needed for both kinds of mesh, because the triangles are read
// from them.
ZEMShadowRec* Shadow_BuildMesh(ZEMModel* inst, ModelInfo* info, int part, int mesh, int flags) {
    if (!inst || !info || part < 0 || part >= info->partCount || part >= inst->partCount) return nullptr;
    ZEMPartRec& rec = info->parts[part];
    if (mesh < 0 || mesh >= rec.meshCount || !rec.meshes || !rec.shadows || !rec.collision) return nullptr;
    const ZEMMeshRec& m = rec.meshes[mesh];
    const ZEMCollisionRec& col = rec.collision[mesh];
    if (!m.mesh || !col.indices || col.indexCount < 3) return nullptr;
    const int vertexCount = plat::GetMeshVertexCount(m.mesh);
    // The remap table stores mesh vertex numbers in 16 bits.
    if (vertexCount <= 0 || vertexCount > 65535) return nullptr;

    // Positions: the collision copy of a rigid mesh, the deformed pose of a skinned one.
    std::vector<float> positions(static_cast<size_t>(vertexCount) * 3);
    int deformed = 0;
    if (col.positions && col.vertexCount >= vertexCount) {
        std::memcpy(positions.data(), col.positions, positions.size() * sizeof(float));
    } else if (m.deformer && inst->parts[part].worldPose) {
        // A skinned mesh is welded in the pose the instance holds at this moment, so that pose
        // decides which vertices merge.
        std::vector<plat::PNT332Vertex> posed(static_cast<size_t>(vertexCount));
        plat::DeformVertices(m.deformer, plat::GetMeshBindingToBoneIndices(m.binding),
                             plat::GetWorldPoseComposite4x4Array(inst->parts[part].worldPose), vertexCount,
                             m.mesh->vertices.data(), posed.data());
        for (int v = 0; v < vertexCount; ++v)
            std::memcpy(&positions[static_cast<size_t>(v) * 3], posed[static_cast<size_t>(v)].position, 12);
        deformed = 1;
    } else {
        return nullptr;
    }

    Builder b;
    // Weld: each vertex takes the first welded vertex within the distance on every axis.
    std::vector<int> weldOf(static_cast<size_t>(vertexCount));
    for (int v = 0; v < vertexCount; ++v) {
        const float* p = &positions[static_cast<size_t>(v) * 3];
        int found = -1;
        const int made = static_cast<int>(b.remap.size());
        // Compares with the vertex that founded each weld, not with those that joined it. For x =
        // 0, 0.0004 and 0.0008 the second joins the first, but the third is 0.0008 from the
        // founder and starts its own. The time grows with vertices times welds.
        for (int w = 0; w < made && found < 0; ++w) {
            const float* q = &b.welded[static_cast<size_t>(w) * 3];
            if (std::fabs(p[0] - q[0]) < kWeldDistance && std::fabs(p[1] - q[1]) < kWeldDistance &&
                std::fabs(p[2] - q[2]) < kWeldDistance)
                found = w;
        }
        if (found < 0) {
            found = made;
            b.welded.insert(b.welded.end(), p, p + 3);
            b.remap.push_back(static_cast<uint16_t>(v));
        }
        weldOf[static_cast<size_t>(v)] = found;
    }
    if (static_cast<int>(b.remap.size()) > kMaxShadowVertices) return nullptr;

    const int triangleCount = col.indexCount / 3;
    for (int t = 0; t < triangleCount; ++t) {
        if (!(flags & SHADOWBUILD_ALLMATERIALS) && DroppedTriangle(m, t)) continue;
        int c[3];
        bool bad = false;
        for (int k = 0; k < 3; ++k) {
            const int v = col.indices[t * 3 + k];
            // Once one corner is out of range the rest are set to 0 without reading weldOf, and
            // the triangle is skipped below.
            bad = bad || v >= vertexCount;
            c[k] = bad ? 0 : weldOf[static_cast<size_t>(v)];
        }
        // Welding can collapse thin triangles. One with two equal corners has no area, and its
        // remaining two edges would just cancel each other.
        if (bad || c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) continue;
        if (b.triangles() >= kMaxShadowTriangles) return nullptr;
        b.AddTriangle(c[0], c[1], c[2]);
    }
    if (b.indices.empty()) return nullptr;
    // Past this loop each edge has two triangles, so no triangle[1] is still -1. The count is
    // checked after each hole because one fan can add several triangles.
    while (b.openCount > 0)
        if (!b.CloseOneHole() || b.triangles() > kMaxShadowTriangles) return nullptr;

    ZEMShadowRec* s = &rec.shadows[mesh];
    // Frees the arrays of an earlier build, which the new pointers would otherwise leak.
    Shadow_FreeMesh(s);
    s->edgeCount = static_cast<int32_t>(b.edges.size());
    s->edges = new ShadowEdge[b.edges.size()];
    std::memcpy(s->edges, b.edges.data(), b.edges.size() * sizeof(ShadowEdge));
    s->deformed = deformed;
    s->indexCount = static_cast<int32_t>(b.indices.size());
    s->indices = new uint16_t[b.indices.size()];
    for (size_t i = 0; i < b.indices.size(); ++i) s->indices[i] = static_cast<uint16_t>(b.indices[i]);
    s->vertexCount = static_cast<int32_t>(b.remap.size());
    s->remap = new uint16_t[b.remap.size()];
    std::memcpy(s->remap, b.remap.data(), b.remap.size() * sizeof(uint16_t));
    // Room for the mesh's own triangles plus two triangles per edge, and for two 12-byte positions
    // per vertex. A welded cube with 36 indices, 18 edges and 8 vertices asks for 144 indices and
    // 192 bytes.
    Shadow_ReserveIndices(s->indexCount + 6 * s->edgeCount);
    Shadow_ReserveVertices(24 * s->vertexCount);
    return s;
}

// The record owns these arrays, allocated with new[] in Shadow_BuildMesh. Resetting it afterwards
// makes a second call harmless.
void Shadow_FreeMesh(ZEMShadowRec* shadow) {
    if (!shadow) return;
    delete[] shadow->edges;
    delete[] shadow->indices;
    delete[] shadow->remap;
    *shadow = ZEMShadowRec{};
}
