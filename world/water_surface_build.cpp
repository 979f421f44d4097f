// Building the water surfaces at segment load: the point-in-face test, the surface bounds
// and edge heights, and the mesh of 1024-unit cells (whole cells as two triangles, the
// others clipped out of the face polygon and triangulated by their corner flags).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/water_fx.h"
#include "shell/debug_log.h"
#include "shell/spoke_state.h"
#include "world/bsp.h"
#include "world/bsp_draw.h"
#include "world/water_surface.h"
#include "world/world_memory.h"

// Turns each water face of the BSP pieces into a WaterSurface with bounds, slope, neighbours, a
// triangle mesh on the 1024-unit grid and its device buffers. BuildWaterSurfaces frees the old
// set, settles the vertex layout and runs WaterSurface_Init on each water face. Init measures the
// face first, because WaterSurface_BuildMesh cuts the mesh from those bounds and edge heights
// before CreateBuffers uploads it. The gWater tables hold the surfaces by piece and face index,
// which is how the drawing finds them. Surfaces point into the maps' face arrays, so they must be
// freed before the maps go.
int32_t gWaterMapCount = 0;
WaterSurface*** gWaterSurfaces = nullptr;
int32_t* gWaterFaceCount = nullptr;
uint8_t gWaterAnySeen = 0;
uint8_t gWaterMeshShaders = 0;

namespace {

// BSP_EdgeCrossX returns this for "no crossing" and BSPFacePointInside tests for it by exact
// equality, so both must keep using the one constant.
constexpr float kNoCross = -3.4028235e38f;
constexpr float kBig = 3.4028235e38f;
constexpr float kLocalScale = 16.0f;       // world units per local unit
constexpr float kLightmapScale = 0.0625f;  // 16 texels to the lightmap cache texture
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A polygon vertex on its way through clipping and triangulation. A nonzero `flag` lets
// Water_TriangulateFlagged cut the vertex off as the tip of a triangle; an unflagged one has to
// wait until a cut beside it flags it.
struct PolyVertex {
    float p[3];
    int flag;
};

// Local vertex of surf edge k (its first vertex, respecting the edge's direction).
int EdgeVertex(const BSPMap* map, int32_t surfEdge, int end) {
    // A negative number walks the edge backwards: for -7, end 0 is v[1] of edge 7 and end 1 is
    // v[0]. Taking end 0 of successive surf edges therefore gives each polygon vertex once.
    const BSPEdge& e = map->edges[surfEdge >= 0 ? surfEdge : -surfEdge];
    return surfEdge >= 0 ? e.v[end] : e.v[1 - end];
}

void ToWorld(const BSPMap* map, const float* local, float* out) { BSP_LocalToWorld(map, local, out); }

// The face polygon in world coordinates with each vertex's corner flag.
std::vector<PolyVertex> FacePolygonWorld(const BSPMap* map, int face) {
    const BSPFace& f = map->faces[face];
    // Without corner masks, -1 has every bit set, so every vertex counts as a corner.
    const int32_t mask = map->cornerMasks ? map->cornerMasks[face] : -1;
    std::vector<PolyVertex> poly(static_cast<size_t>(f.numSurfEdges));
    for (int k = 0; k < f.numSurfEdges; ++k) {
        const int v = EdgeVertex(map, map->surfEdges[f.firstSurfEdge + k], 0);
        ToWorld(map, map->vertexes[v].point, poly[static_cast<size_t>(k)].p);
        poly[static_cast<size_t>(k)].flag = (mask >> k) & 1;
    }
    return poly;
}

// Keeps the side of an axis line (axis 0 = x, 2 = z) where sign x (coordinate - bound) >= 0.
std::vector<PolyVertex> ClipAxis(const std::vector<PolyVertex>& in, int axis, float bound, float sign) {
    // Walks the edges a to b and emits b when it is inside, plus a crossing wherever the edge
    // changes sides, so the winding is kept. A vertex exactly on the line counts as inside. Empty
    // input gives empty output, which lets the caller chain four clips without checks.
    std::vector<PolyVertex> out;
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const PolyVertex& a = in[i];
        const PolyVertex& b = in[(i + 1) % n];
        const float da = sign * (a.p[axis] - bound), db = sign * (b.p[axis] - bound);
        const bool aIn = da >= 0, bIn = db >= 0;
        auto crossing = [&]() {
            PolyVertex c;
            // Only called with one end inside and the other outside, so da - db is never zero.
            // Clipping x = 900 to 1100 at 1024 with sign -1 gives da = 124, db = -76 and t = 0.62.
            const float t = da / (da - db);
            for (int k = 0; k < 3; ++k) c.p[k] = a.p[k] + (b.p[k] - a.p[k]) * t;
            // Set exactly instead of leaving it to rounding, so the cells on both sides of the
            // line get the same coordinate and AddVertex can match their vertices.
            c.p[axis] = bound;
            // A point made by the cut is a real corner of the clipped polygon.
            c.flag = 1;
            return c;
        };
        if (aIn && bIn) {
            out.push_back(b);
        } else if (aIn) {
            out.push_back(crossing());
        } else if (bIn) {
            out.push_back(crossing());
            out.push_back(b);
        }
    }
    return out;
}

// The mesh's vertices by exact position while it is built.
using VertexIndex = std::map<std::array<float, 3>, uint16_t>;

// An existing vertex of exactly the same position is reused; otherwise the point is appended.
uint16_t AddVertex(WaterSurface* s, VertexIndex* index, const float* p) {
    const std::array<float, 3> key = {p[0], p[1], p[2]};
    const auto found = index->find(key);
    if (found != index->end()) return found->second;
    WaterVertex v{};
    std::memcpy(v.p, p, sizeof v.p);
    s->vertices.push_back(v);
    // Fits 16 bits only because WaterSurface_BuildMesh stops adding at kWaterMaxVertices, which
    // makes 65534 the highest index.
    const auto at = static_cast<uint16_t>(s->vertices.size() - 1);
    index->emplace(key, at);
    return at;
}

// Two faces of a map share an edge when both name the same edge number, in either direction. Edge
// numbers mean nothing across maps, so water in another piece is never found as a neighbour.
bool SharesEdge(const BSPMap* map, const BSPFace& a, const BSPFace& b, int edge) {
    const int32_t e = map->surfEdges[a.firstSurfEdge + edge];
    for (int k = 0; k < b.numSurfEdges; ++k) {
        const int32_t o = map->surfEdges[b.firstSurfEdge + k];
        if (o == e || o == -e) return true;
    }
    return false;
}

// The range check comes before the lookup, so a face without valid texture info is simply not
// water. Flags with the sign bit set are refused even when the water bit is set too.
bool IsWaterFace(const BSPMap* map, const BSPFace& f) {
    if (f.side == 1 || f.texInfo < 0 || f.texInfo >= map->numTexInfo) return false;
    const int32_t flags = map->texInfo[f.texInfo].flags;
    return flags >= 0 && (flags & TEXINFO_WATER);
}

// Uploads the finished mesh in the layout chosen by gWaterMeshShaders. Without a device, or when
// either buffer can't be made, the surface ends up with null buffers and WaterSurface_Draw passes
// over it.
void CreateBuffers(WaterSurface* s) {
    plat::GfxDevice* d = Card_Device();
    if (!d) return;
    const uint32_t stride = gWaterMeshShaders ? kWaterShaderVertexBytes : kWaterFixedVertexBytes;
    const uint32_t fvf =
        gWaterMeshShaders ? (plat::FVF_XYZ | plat::FVF_TEX2) : (plat::FVF_XYZ | plat::FVF_DIFFUSE | plat::FVF_TEX2);
    if (d->CreateIndexBuffer(static_cast<uint32_t>(s->indices.size() * 2), 0, plat::FMT_INDEX16, plat::POOL_MANAGED,
                             &s->indexBuffer) != plat::GFX_OK ||
        d->CreateVertexBuffer(static_cast<uint32_t>(s->vertices.size()) * stride, 0, fvf, plat::POOL_MANAGED,
                              &s->vertexBuffer) != plat::GFX_OK) {
        // Releases the index buffer if only the vertex buffer failed.
        WaterSurface_Free(s);
        return;
    }
    void* data = nullptr;
    if (s->indexBuffer->Lock(0, 0, &data, 0) == plat::GFX_OK) {
        std::memcpy(data, s->indices.data(), s->indices.size() * 2);
        s->indexBuffer->Unlock();
    }
    if (s->vertexBuffer->Lock(0, 0, &data, 0) == plat::GFX_OK) {
        auto* out = static_cast<uint8_t*>(data);
        for (const WaterVertex& v : s->vertices) {
            // The shader layout leaves out the colour: seven floats, 28 bytes.
            const float shader[7] = {v.p[0], v.p[1], v.p[2], v.u, v.v, v.lu, v.lv};
            if (gWaterMeshShaders) {
                std::memcpy(out, shader, sizeof shader);
            } else {
                std::memcpy(out, v.p, 12);
                std::memcpy(out + 12, &v.colour, 4);
                // Copies u, v, lu and lv in one go, so these four must stay adjacent in
                // WaterVertex. With 12 bytes of position and 4 of colour this makes 32.
                std::memcpy(out + 16, &v.u, 16);
            }
            out += stride;
        }
        s->vertexBuffer->Unlock();
    }
}

}  // namespace

float BSP_EdgeCrossX(float x1, float z1, float x2, float z2, float z) {
    // Orders the ends by z so that one range test serves both directions.
    if (z2 < z1) {
        std::swap(x1, x2);
        std::swap(z1, z2);
    }
    // The range is half open: a vertex shared by an upper and a lower edge is counted for one of
    // them only, and an edge level in z never crosses. For (0, 0)-(100, 200) at z = 50 the result
    // is x = 25.
    if (!(z1 <= z && z < z2) || z2 - z1 == 0) return kNoCross;
    return x1 + (z - z1) * (x2 - x1) / (z2 - z1);
}

// Parity test in the x-z plane, with height ignored: counts the edges that cross the line at z at
// or left of x, and an odd count means inside. `onEdge` is written on every call and must not be
// null.
int BSPFacePointInside(const BSPMap* map, int face, float x, float z, int* onEdge) {
    const BSPFace& f = map->faces[face];
    *onEdge = 0;
    int crossings = 0;
    for (int k = 0; k < f.numSurfEdges; ++k) {
        const int32_t s = map->surfEdges[f.firstSurfEdge + k];
        float a[3], b[3];
        ToWorld(map, map->vertexes[EdgeVertex(map, s, 0)].point, a);
        ToWorld(map, map->vertexes[EdgeVertex(map, s, 1)].point, b);
        const float cross = BSP_EdgeCrossX(a[0], a[2], b[0], b[2], z);
        if (cross == kNoCross) continue;
        if (cross == x) {
            *onEdge = 1;
            return 1;
        }
        if (cross <= x) ++crossings;
    }
    return crossings & 1;
}

// Treats the face as sloping along one axis: x when the heights at its x extremes differ, else z,
// else flat at the top. With heights 100 and 300 over x = 0 to 1000, x = 250 gives 150.
float WaterSurface_HeightAt(const WaterSurface* s, float x, float z) {
    if (s->heightMinX != s->heightMaxX) {
        const float extent = s->maxs[0] - s->mins[0];
        if (extent <= 0) return s->maxs[1];
        return s->heightMinX + (s->heightMaxX - s->heightMinX) * (x - s->mins[0]) / extent;
    }
    if (s->heightMinZ != s->heightMaxZ) {
        const float extent = s->maxs[2] - s->mins[2];
        if (extent <= 0) return s->maxs[1];
        return s->heightMinZ + (s->heightMaxZ - s->heightMinZ) * (z - s->mins[2]) / extent;
    }
    return s->maxs[1];
}

// Cuts flagged corners off one after another while `prev` stays fixed, and appends to `out`
// without clearing it. Four flagged corners give (0, 1, 3) and then (1, 2, 3).
void Water_TriangulateFlagged(const int* flagsIn, int n, std::vector<int>* out) {
    std::vector<int> flag(flagsIn, flagsIn + n);
    int flagged = 0;
    for (int f : flag) flagged += f ? 1 : 0;
    // Also keeps the search for the first flagged vertex below from running past the end.
    if (flagged == 0 || n < 3) return;
    int unflagged = n - flagged;
    int c = 0;
    while (!flag[static_cast<size_t>(c)]) ++c;
    auto wrap = [n](int i) { return ((i % n) + n) % n; };
    int next = wrap(c + 1);
    const int prev = wrap(c - 1);
    auto emit = [out](int a, int b, int d) {
        out->push_back(a);
        out->push_back(b);
        out->push_back(d);
    };
    for (int guard = 0; guard < 2 * n && flagged > 0; ++guard) {
        const int d = (flag[static_cast<size_t>(next)] ? 1 : 0) + (flag[static_cast<size_t>(prev)] ? 1 : 0);
        // Only three corners are left and c's neighbours are the other two, so any unflagged
        // vertices lie on the run from next to prev.
        if (d == 2 && flagged <= 3) {
            if (unflagged <= 0) {
                emit(c, next, prev);
            } else {
                // Fans out from c across that run. Flags 1, 1, 0, 1 give (0, 1, 2) and (0, 2, 3);
                // cutting c off instead would leave 1, 2, 3, which has no area if vertex 2 lies on
                // a straight side.
                for (int k = 0; k < unflagged + 1; ++k, next = wrap(next + 1)) emit(c, next, wrap(next + 1));
            }
            return;
        }
        emit(c, next, prev);
        // The cut from next to prev makes both of them real corners of what remains. The counts
        // follow: c leaves the flagged ones and 2 - d unflagged vertices join them.
        flag[static_cast<size_t>(next)] = flag[static_cast<size_t>(prev)] = 1;
        flagged += 1 - d;
        unflagged -= 2 - d;
        c = next;
        next = wrap(next + 1);
    }
}

// Needs the bounds, centre and edge heights already set and both buffer pointers null, since
// CreateBuffers overwrites them without releasing.
void WaterSurface_BuildMesh(WaterSurface* s, BSPMap* map) {
    s->vertices.clear();
    s->indices.clear();
    s->restHeights.clear();
    // Floor and ceiling cover partly filled cells, below zero as well. An x range of 1500 to 3500
    // starts at column 1 and takes 3 columns, 1024 to 4096.
    const int col0 = static_cast<int>(std::floor(s->mins[0] / kWaterCell));
    const int cols = static_cast<int>(std::ceil(s->maxs[0] / kWaterCell)) - col0;
    const int row0 = static_cast<int>(std::floor(s->mins[2] / kWaterCell));
    const int rows = static_cast<int>(std::ceil(s->maxs[2] / kWaterCell)) - row0;
    const std::vector<PolyVertex> facePoly = FacePolygonWorld(map, s->faceIndex);
    std::vector<int> tris;
    VertexIndex index;
    for (int cx = 0; cx < cols; ++cx)
        for (int cz = 0; cz < rows; ++cz) {
            const float x0 = static_cast<float>(col0 + cx) * kWaterCell, x1 = x0 + kWaterCell;
            const float z0 = static_cast<float>(row0 + cz) * kWaterCell, z1 = z0 + kWaterCell;
            const float corners[4][2] = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
            bool full = true;
            for (const auto& c : corners) {
                int edge = 0;
                // A cell counts as whole only when all four corners are strictly inside; a corner
                // on an edge sends it to the clipping below.
                if (!BSPFacePointInside(map, s->faceIndex, c[0], c[1], &edge) || edge) {
                    full = false;
                    break;
                }
            }
            std::vector<PolyVertex> poly;
            if (full) {
                for (const auto& c : corners)
                    poly.push_back(PolyVertex{{c[0], WaterSurface_HeightAt(s, c[0], c[1]), c[1]}, 1});
            } else {
                poly = ClipAxis(facePoly, 0, x0, 1.0f);
                poly = ClipAxis(poly, 0, x1, -1.0f);
                poly = ClipAxis(poly, 2, z0, 1.0f);
                poly = ClipAxis(poly, 2, z1, -1.0f);
                if (poly.empty()) continue;
            }
            std::vector<int> local, flags;
            for (const PolyVertex& v : poly) {
                // At the limit the polygon is cut short here, and later cells get no vertices at
                // all, so they add no triangles.
                if (s->vertices.size() >= static_cast<size_t>(kWaterMaxVertices)) break;
                local.push_back(AddVertex(s, &index, v.p));
                flags.push_back(v.flag);
            }
            tris.clear();
            Water_TriangulateFlagged(flags.data(), static_cast<int>(flags.size()), &tris);
            // The triangles number the cell's polygon; `local` turns those numbers into mesh
            // indices.
            for (int i : tris) s->indices.push_back(static_cast<uint16_t>(local[static_cast<size_t>(i)]));
        }
    if (s->vertices.size() >= static_cast<size_t>(kWaterMaxVertices))
        DebugLog("WaterSurface_BuildMesh: face %d holds more than %d vertices; the rest is left out", s->faceIndex,
                 kWaterMaxVertices);
    s->triangleCount = static_cast<int32_t>(s->indices.size() / 3);
    s->vertexCount = static_cast<int32_t>(s->vertices.size());
    // Texture and lightmap coordinates, then positions relative to the centre.
    const float baseX = std::trunc(s->mins[0] / kWaterTexRepeat) * kWaterTexRepeat;
    // Taking off whole repeats keeps the coordinates small without moving the texture. With mins z
    // = 40000 the base is 32768, so z = 40960 gets v = 0.5.
    const float baseZ = std::trunc(s->mins[2] / kWaterTexRepeat) * kWaterTexRepeat;
    float sAxis[3], tAxis[3];
    BSP_PlaneLightmapAxes(map, s->face->planeIndex, sAxis, tAxis);
    const BSPFaceLightmap* lm = map->faceLightmaps ? &map->faceLightmaps[s->faceIndex] : nullptr;
    const float step = gLightmapStep > 0 ? gLightmapStep : 1.0f;
    for (WaterVertex& v : s->vertices) {
        v.u = (v.p[0] - baseX) / kWaterTexRepeat;
        v.v = (v.p[2] - baseZ) / kWaterTexRepeat;
        // The lightmap axes work in local units, so the world position is converted back. The
        // face's top height stands in for each vertex's own.
        const float p[3] = {(v.p[0] - map->origin[0]) / kLocalScale, (s->maxs[1] - map->origin[1]) / kLocalScale,
                            (v.p[2] - map->origin[2]) / kLocalScale};
        const float sMin = lm ? lm->sMin : 0, tMin = lm ? lm->tMin : 0;
        v.lu = (p[0] * sAxis[0] + p[1] * sAxis[1] + p[2] * sAxis[2] - sMin) / step * kLightmapScale;
        v.lv = (p[0] * tAxis[0] + p[1] * tAxis[1] + p[2] * tAxis[2] - tMin) / step * kLightmapScale;
        // Must come after the coordinates above, which need world positions.
        for (int k = 0; k < 3; ++k) v.p[k] -= s->centre[k];
        v.colour = kWhite;
        // WaterSurface_UpdateVertices adds each wave to these heights, so they are taken after the
        // centre has been subtracted.
        if (!gWaterMeshShaders) s->restHeights.push_back(v.p[1]);
    }
    if (s->triangleCount > 0) CreateBuffers(s);
}

// Fills the surface in the order the mesh needs: neighbours, bounds and edge heights in local
// units, their world values, then the mesh. The surface must arrive zeroed, as BuildWaterSurfaces
// makes it.
void WaterSurface_Init(WaterSurface* s, BSPMap* map, const BSPFace* face, int faceIndex) {
    s->face = face;
    s->faceIndex = faceIndex;
    s->neighbours.assign(static_cast<size_t>(face->numSurfEdges), nullptr);
    for (int e = 0; e < face->numSurfEdges; ++e)
        for (int o = 0; o < map->numFaces; ++o) {
            const BSPFace& other = map->faces[o];
            // Upright water faces are never neighbours, though they do get surfaces of their own.
            if (o == faceIndex || !IsWaterFace(map, other) || map->planes[other.planeIndex].normal[1] == 0) continue;
            if (SharesEdge(map, *face, other, e)) {
                s->neighbours[static_cast<size_t>(e)] = &other;
                break;
            }
        }
    float lo[3] = {kBig, kBig, kBig}, hi[3] = {-kBig, -kBig, -kBig};
    float hMinX = 0, hMaxX = 0, hMinZ = 0, hMaxZ = 0;
    for (int k = face->numSurfEdges - 1; k >= 0; --k) {
        const float* v = map->vertexes[EdgeVertex(map, map->surfEdges[face->firstSurfEdge + k], 0)].point;
        // These tests must run before lo and hi take in the vertex. They are strict, so among
        // vertices tied at an extreme the first one visited, with the highest k, supplies the
        // height.
        if (v[0] < lo[0]) hMinX = v[1];
        if (v[0] > hi[0]) hMaxX = v[1];
        if (v[2] < lo[2]) hMinZ = v[1];
        if (v[2] > hi[2]) hMaxZ = v[1];
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], v[i]);
            hi[i] = std::max(hi[i], v[i]);
        }
    }
    auto worldY = [map](float y) { return y * kLocalScale + map->origin[1]; };
    s->heightMinX = worldY(hMinX);
    s->heightMaxX = worldY(hMaxX);
    s->heightMinZ = worldY(hMinZ);
    s->heightMaxZ = worldY(hMaxZ);
    ToWorld(map, lo, s->mins);
    ToWorld(map, hi, s->maxs);
    float diag = 0;
    for (int i = 0; i < 3; ++i) {
        s->centre[i] = (s->mins[i] + s->maxs[i]) * 0.5f;
        diag += (s->maxs[i] - s->mins[i]) * (s->maxs[i] - s->mins[i]);
    }
    // Half the box diagonal: extents of 3000, 0 and 4000 give 2500.
    s->radius = std::sqrt(diag) * 0.5f;
    s->seen = 0;
    const float* n = map->planes[face->planeIndex].normal;
    s->axis = std::fabs(n[1]) > 0.5f ? 0 : (std::fabs(n[0]) > 0.5f ? 1 : 2);
    WaterSurface_BuildMesh(s, map);
}

// Releases the buffers but not the surface itself. The nulled pointers make a second call harmless
// and stop WaterSurface_Draw from using the surface.
void WaterSurface_Free(WaterSurface* s) {
    if (s->indexBuffer) s->indexBuffer->Release();
    if (s->vertexBuffer) s->vertexBuffer->Release();
    s->indexBuffer = s->vertexBuffer = nullptr;
    s->neighbours.clear();
    s->restHeights.clear();
}

void FreeWaterSurfaces() {
    if (gWaterSurfaces) {
        for (int m = 0; m < gWaterMapCount; ++m) {
            if (!gWaterSurfaces[m]) continue;
            for (int f = 0; f < gWaterFaceCount[m]; ++f)
                if (WaterSurface* s = gWaterSurfaces[m][f]) {
                    WaterSurface_Free(s);
                    // Surfaces own vectors and come from new, so they need delete; the pointer
                    // tables are memory blocks and go through FreeBlock.
                    delete s;
                }
            FreeBlock(gWaterSurfaces[m]);
        }
        FreeBlock(gWaterSurfaces);
    }
    FreeBlock(gWaterFaceCount);
    gWaterSurfaces = nullptr;
    gWaterFaceCount = nullptr;
    gWaterMapCount = 0;
    gWaterAnySeen = 0;
}

void BuildWaterSurfaces(BSPMapSlot* pieces, int count) {
    FreeWaterSurfaces();
    if (!pieces || count <= 0) return;
    count = std::min(count, MAX_BSP_PIECES);
    // Fixed before any mesh is built, because CreateBuffers and the rest heights both depend on
    // it.
    gWaterMeshShaders = gWaterShadersOn;
    gWaterSurfaces = static_cast<WaterSurface***>(Z4Calloc(count, static_cast<int32_t>(sizeof(WaterSurface**))));
    gWaterFaceCount = static_cast<int32_t*>(Z4Calloc(count, static_cast<int32_t>(sizeof(int32_t))));
    gWaterMapCount = count;
    for (int m = 0; m < count; ++m) {
        BSPMap* map = pieces[m].map;
        if (!map || map->numFaces <= 0 || !map->faces) continue;
        gWaterFaceCount[m] = map->numFaces;
        gWaterSurfaces[m] =
            static_cast<WaterSurface**>(Z4Calloc(map->numFaces, static_cast<int32_t>(sizeof(WaterSurface*))));
        for (int f = 0; f < map->numFaces; ++f) {
            if (!IsWaterFace(map, map->faces[f])) continue;
            auto* s = new WaterSurface{};
            WaterSurface_Init(s, map, &map->faces[f], f);
            gWaterSurfaces[m][f] = s;
        }
    }
}
