// Terrain drawing: detail selection over the window's quad tree, the one-level restriction
// between neighbouring leaves, leaf fans with geomorphed heights and per-vertex light, world
// space clipping of the triangles that cross the view, tile marking for the objects, and the
// terrain water list.
#include "world/terrain_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "render/card_device.h"
#include "render/card_state.h"
#include "render/image_load.h"
#include "render/model_draw.h"
#include "render/object_draw.h"
#include "render/video_texture.h"
#include "render/view.h"
#include "render/world_cache.h"
#include "render/world_poly.h"
#include "shell/entry.h"
#include "shell/environment.h"
#include "shell/level_services.h"
#include "shell/view_projection.h"
#include "world/bsp_draw.h"
#include "world/foliage_buffers.h"
#include "world/sky.h"
#include "world/terrain_map.h"
#include "world/water_surface.h"

// Refines a quad tree over the terrain window by distance and detail error, then draws the
// resulting leaves as textured fans. Each frame TerrQuad_DrawTerrain moves the camera into window
// space and raises the frame stamp, TerrQuad_SelectDetail writes weights and visibility into the
// nodes, TerrQuad_RestrictLevels splits coarse neighbours, and DrawNode walks the result. That
// order matters, because DrawQuad reads its neighbours' stamps and weights to close the seams.
// Drawing also sets these tile flags and widens the tile range around them; AddTileObjectsPass
// turns them into queued objects and clears them for the next frame.
uint8_t gTerrTileFlags[kTerrTileSide * kTerrTileSide];
TerrWaterVertex gTerrWaterList[kTerrWaterListMax];
int32_t gTerrWaterCount = 0;
TerrDrawStats gTerrDrawStats;

namespace {

constexpr float kCell = static_cast<float>(kTerrCellUnits);
// Texture coordinates stay between 1/32 and 31/32, so a fan does not sample right at the border of
// its texture.
constexpr float kUvMin = 0.03125f, kUvMax = 0.96875f;
constexpr int kTileMax = 127;

// Both tables use one vertex order: 0 to 7 run round the leaf's rim, with corners even and edge
// midpoints odd, and 8 is the centre. DrawQuad's index arithmetic depends on this, and v falls as
// z rises.
const float kUvTable[9][2] = {{0, 1}, {0.5f, 1}, {1, 1}, {1, 0.5f}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 0.5f}, {0.5f, 0.5f}};
const int kLeafOffset[9][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {0, 0}};

struct LeafVertex {
    float p[3];  // window-local
    float light;
    uint8_t dyn;
    // Height and light before any morph. MorphTowards averages these instead of the current
    // values, so the order in which vertices are morphed does not change the targets.
    float rawHeight, rawLight;
    int outcode;
    // Set once the screen position is cached. Triangles of a leaf share vertices, so each one is
    // projected at most once per leaf; heights must therefore be final before the first
    // EmitVertex.
    bool projected;
    float screen[3];
};

struct Leaf {
    LeafVertex v[9];
    CardFanVertex fan[kCardFacePolyMax];
    int count;
    VideoTexture* texture;
    int turns, mirror;
    VideoTexture* layer;  // the road layer's frame, null without
    int layerTurns, layerMirror;
    float uvScale, uOff, vOff;
} s_leaf;

CardView* s_view = nullptr;
// Bounds of the tiles flagged this frame. AddTileObjectsPass clears flags just inside them, so
// code that sets a flag must widen them too, or the flag would survive into the next frame.
int s_tileMin[2], s_tileMax[2];

TerrQuadNode* Node(int x, int z) {
    if (x < 0 || z < 0 || x > kTerrWindowCells || z > kTerrWindowCells) return nullptr;
    return TerrQuad_GridNode(x, z);
}
// A current stamp means this frame's selection or restriction reached the node. Weights of
// unstamped nodes are left over from earlier frames and must not be used.
bool Stamped(const TerrQuadNode* n) { return n && n->frameStamp == gTerrFrameStamp; }
bool InRange(int x, int z) { return x >= 0 && z >= 0 && x < kTerrWindowCells && z < kTerrWindowCells; }

// Sets bit 1 on the tiles the node covers, then bit 0 on the same area grown by two tiles each
// way, so objects standing just outside a drawn leaf are queued as well.
void MarkNodeTiles(int x, int z, int half) {
    int t0[2], t1[2];
    const int c[2] = {x, z};
    for (int i = 0; i < 2; ++i) {
        t0[i] = std::max(0, (c[i] - half) * kTerrCellUnits / 4096);
        t1[i] = std::min(kTileMax, (c[i] + half) * kTerrCellUnits / 4096);
    }
    for (int tx = t0[0]; tx <= t1[0]; ++tx)
        for (int tz = t0[1]; tz <= t1[1]; ++tz) gTerrTileFlags[tx * kTerrTileSide + tz] |= 2;
    for (int i = 0; i < 2; ++i) {
        t0[i] = std::max(0, t0[i] - 2);
        t1[i] = std::min(kTileMax, t1[i] + 2);
        s_tileMin[i] = std::min(s_tileMin[i], t0[i]);
        s_tileMax[i] = std::max(s_tileMax[i], t1[i]);
    }
    for (int tx = t0[0]; tx <= t1[0]; ++tx)
        for (int tz = t0[1]; tz <= t1[1]; ++tz) gTerrTileFlags[tx * kTerrTileSide + tz] |= 1;
}

// Sets the object bit around the camera whether or not a leaf was drawn there. With a radius of
// 16384 and a camera at local x 20480, tiles 1 to 9 are marked on that axis. If the camera is far
// outside the window the loops are simply empty.
void MarkViewerTiles(const CardView* view, float radius) {
    int t0[2], t1[2];
    const float c[2] = {view->position[0], view->position[2]};
    for (int i = 0; i < 2; ++i) {
        t0[i] = std::max(0, static_cast<int>((c[i] - radius) / 4096.0f));
        t1[i] = std::min(kTileMax, static_cast<int>((c[i] + radius) / 4096.0f));
        s_tileMin[i] = std::min(s_tileMin[i], t0[i]);
        s_tileMax[i] = std::max(s_tileMax[i], t1[i]);
    }
    for (int tx = t0[0]; tx <= t1[0]; ++tx)
        for (int tz = t0[1]; tz <= t1[1]; ++tz) gTerrTileFlags[tx * kTerrTileSide + tz] |= 1;
}

// Opens the tree down to the parent of node (x, z), which becomes a leaf one level coarser than
// that node. `p` is the side in vertices of the parent, so a node of side 3 starts with 5 and its
// grandparent is reached with 9. At depth 0 nothing is split, which is what leaves the permitted
// one-level difference.
void SplitAncestors(int x, int z, int p, int depth) {
    TerrQuadNode* n = Node(x, z);
    if (!n) return;
    const int px = n->parentX, pz = n->parentZ;
    TerrQuadNode* parent = Node(px, pz);
    if (!parent || parent == n) return;
    // The recursion has to come first: the call above sets this parent to weight 0 as one of its
    // four children, and the lines below then raise it to 1. In the other order the parent would
    // end up as a leaf again.
    if (parent->frameStamp != gTerrFrameStamp && p < kTerrGridSide) SplitAncestors(px, pz, 2 * p - 1, depth + 1);
    if (depth > 0) {
        // Weight 1 is the smallest split weight, so the new children are drawn morphed onto the
        // coarser shape.
        parent->weight = 1;
        parent->frameStamp = gTerrFrameStamp;
        // Distance from the parent's centre to its children's centres: side 9 gives 2, the centres
        // of four 4-cell leaves.
        const int q = (p - 1) / 4;
        for (int dx = -1; dx <= 1; dx += 2)
            for (int dz = -1; dz <= 1; dz += 2)
                if (TerrQuadNode* child = Node(px + dx * q, pz + dz * q)) {
                    child->weight = 0;
                    child->frameStamp = gTerrFrameStamp;
                }
    }
}

// ---------------------------------------------------------------- fans

// One fan with the leaf's texture, then its road layer over it.
void RenderFan(int count, const CardFanVertex* fan) {
    Card_RenderTerrainFan(s_leaf.texture, s_leaf.turns, s_leaf.mirror, count, fan);
    if (!s_leaf.layer) return;
    // The layer is drawn from the same vertices straight after the base fan. The blend is switched
    // off again so that the next base fan is not drawn with it.
    Card_SetTerrainLayerBlend(1);
    Card_RenderTerrainFan(s_leaf.layer, s_leaf.layerTurns, s_leaf.layerMirror, count, fan);
    Card_SetTerrainLayerBlend(0);
    ++gTerrDrawStats.layerFans;
}

// Ends the running fan. Fewer than three vertices make no triangle and are dropped; the count is
// reset either way, so the next triangle starts a new fan.
void FlushFan() {
    if (s_leaf.count > 2) {
        RenderFan(s_leaf.count, s_leaf.fan);
        ++gTerrDrawStats.fans;
    }
    s_leaf.count = 0;
}

void VertexColour(const LeafVertex& lv, CardFanVertex* out) {
    float rgb[3];
    TerrQuad_VertexColour(lv.light, lv.dyn, static_cast<int>(lv.p[0] / kCell), static_cast<int>(lv.p[2] / kCell), rgb);
    out->r = static_cast<int32_t>(rgb[0]);
    out->g = static_cast<int32_t>(rgb[1]);
    out->b = static_cast<int32_t>(rgb[2]);
}

// Scale and offset stretch a quarter of a 4-cell leaf over a whole texture. For the first part,
// with scale 2 and offsets 0 and -1, vertex 0 gives (0, 1) and the centre gives (1, 0), clamped to
// (0.03125, 0.96875) and (0.96875, 0.03125).
void RecordUV(int i, CardFanVertex* out) {
    out->u = std::clamp(s_leaf.uvScale * kUvTable[i][0] + s_leaf.uOff, kUvMin, kUvMax);
    out->v = std::clamp(s_leaf.uvScale * kUvTable[i][1] + s_leaf.vOff, kUvMin, kUvMax);
}

// Position comes from the cache, but texture coordinates are worked out each time because the same
// vertex has different ones in each part of a 4-cell leaf.
CardFanVertex EmitVertex(int i) {
    LeafVertex& lv = s_leaf.v[i];
    if (!lv.projected) {
        ProjectToScreenClamped(s_view, lv.p, lv.screen);
        lv.projected = true;
    }
    CardFanVertex out{};
    out.x = lv.screen[0];
    out.y = lv.screen[1];
    out.depth = lv.screen[2];
    RecordUV(i, &out);
    VertexColour(lv, &out);
    return out;
}

// Draws one view-crossing triangle as a fan of its own. Each of the six planes can add one vertex
// to a convex polygon, so a triangle grows to nine at most.
void DrawClipped(int a, int b, int c) {
    TerrClipVertex in[3];
    int n = 0;
    for (int i : {a, b, c}) {
        CardFanVertex f{};
        RecordUV(i, &f);
        VertexColour(s_leaf.v[i], &f);
        TerrClipVertex& cv = in[n++];
        std::memcpy(cv.p, s_leaf.v[i].p, sizeof cv.p);
        cv.u = f.u, cv.v = f.v;
        cv.r = static_cast<float>(f.r), cv.g = static_cast<float>(f.g), cv.b = static_cast<float>(f.b);
    }
    CardFanVertex fan[kCardFacePolyMax];
    n = TerrQuad_ClipAndProject(in, 3, s_view, fan);
    if (n < 3) return;
    RenderFan(n, fan);
    ++gTerrDrawStats.clipped;
}

// Appends a fully visible triangle to the running fan by its last vertex only. This relies on the
// callers passing triangles that share `a` and whose `b` is the previous `c`. An unsplit 2-cell
// leaf thus becomes six vertices: 8, 0, 2, 4, 6, 0.
void EmitTriangle(int a, int b, int c) {
    int codes[9];
    for (int i = 0; i < 9; ++i) codes[i] = s_leaf.v[i].outcode;
    const int cls = TerrQuad_TriangleClass(codes, a, b, c);
    if (cls == 1) {
        if (s_leaf.count == 0) {
            s_leaf.fan[s_leaf.count++] = EmitVertex(a);
            s_leaf.fan[s_leaf.count++] = EmitVertex(b);
        }
        if (s_leaf.count < kCardFacePolyMax) s_leaf.fan[s_leaf.count++] = EmitVertex(c);
        return;
    }
    // A clipped or rejected triangle breaks the chain of shared edges, so the fan so far is drawn
    // and the next visible triangle starts again from its own first two vertices.
    FlushFan();
    if (cls == 0) DrawClipped(a, b, c);
}

float Blend(float v, float target, int k) { return TerrQuad_Morph(v, target, k); }

void MorphTowards(LeafVertex& lv, const LeafVertex& a, const LeafVertex& b, int k) {
    lv.p[1] = Blend(lv.p[1], (a.rawHeight + b.rawHeight) * 0.5f, k);
    lv.light = Blend(lv.light, (a.rawLight + b.rawLight) * 0.5f, k);
}

// The road layer of a 2-cell leaf: its frame (low byte of the flags, below 14), quarter turns
// (bits 8-9) and mirror (bit 13).
void SetLayer(const TerrQuadNode* node) {
    s_leaf.layer = nullptr;
    if (!node || !(node->flags & kTerrNodeRoad) || !gTerrRoadTex) return;
    const int frame = node->flags & 0xFF;
    if (frame >= kTerrRoadFrames || frame >= gTerrRoadTex->count) return;
    s_leaf.layer = &gTerrRoadTex->textures[frame];
    s_leaf.layerTurns = (node->flags >> 8) & 3;
    s_leaf.layerMirror = (node->flags >> 13) & 1;
}

void SetTexture(const TerrQuadNode* node, bool far) {
    s_leaf.texture = node ? TerrQuad_GetQuadTexture(node->texWord, far ? 1 : 0) : nullptr;
    s_leaf.turns = node ? static_cast<int>((node->texWord >> 16) & 3) : 0;
    s_leaf.mirror = node ? static_cast<int>((node->texWord >> 30) & 1) : 0;
}

// Draws one leaf reaching `c` cells either side of its centre, with `d` the parent's split weight.
// Heights and light are morphed first, then outcodes are taken, then triangles are emitted;
// outcodes taken earlier would not match the moved vertices.
void DrawQuad(int x, int z, int c, int d) {
    TerrQuadNode* node = Node(x, z);
    if (!node || node->visibility == -1) return;
    // The emission code below handles half sizes 1 and 2 only. TerrQuad_SelectDetail keeps to this
    // by giving in-view nodes of side 9 or more a weight of at least 1.
    if (c > 2) FatalError("ERROR - DrawQuad() Oversize > 1");
    ++gTerrDrawStats.leaves;
    MarkNodeTiles(x, z, c);
    s_leaf.count = 0;
    s_leaf.layer = nullptr;
    for (int i = 0; i < 9; ++i) {
        LeafVertex& lv = s_leaf.v[i];
        const int vx = x + kLeafOffset[i][0] * c, vz = z + kLeafOffset[i][1] * c;
        const TerrainVertex* tv = TerrQuad_WindowVertex(vx, vz);
        lv.p[0] = static_cast<float>(vx) * kCell;
        lv.p[2] = static_cast<float>(vz) * kCell;
        lv.p[1] = tv ? tv->height : 0.0f;
        lv.light = tv ? static_cast<float>(tv->light) : 0.0f;
        lv.dyn = tv ? tv->dynLight : 0;
        lv.rawHeight = lv.p[1];
        lv.rawLight = lv.light;
        lv.projected = false;
    }
    // A parent weight of 0 would push the morph just past its target, so it is taken as 255, which
    // means no morph.
    if (d == 0) d = 255;
    // Edge midpoints morph towards their edge's corners unless the same-size neighbour is split.
    const int edgeNb[4][2] = {{0, -2}, {2, 0}, {0, 2}, {-2, 0}};
    const int mid[4] = {1, 3, 5, 7};
    bool split[4];
    for (int e = 0; e < 4; ++e) {
        const int nx = x + edgeNb[e][0] * c, nz = z + edgeNb[e][1] * c;
        const TerrQuadNode* nb = InRange(nx, nz) ? Node(nx, nz) : nullptr;
        // The window's border counts as split: there is no neighbour to match, so the midpoint is
        // kept.
        split[e] = !InRange(nx, nz) || Stamped(nb);
        int k = d;
        if (InRange(nx, nz)) {
            if (!Stamped(nb)) {
                // The neighbour is coarser and has no vertex at this midpoint. Morphing is skipped
                // here, and the midpoint is later left out of the fan or put on the straight line
                // between its corners.
                k = 0;
            } else if (nb->weight == 0 || c == 1) {
                const TerrQuadNode* np = Node(nb->parentX, nb->parentZ);
                // Averages the two parents' weights, so leaves on both sides of the edge reach the
                // same height. With 255 here and 101 there, each side computes 178.
                k = (d + (np ? (np->weight ? np->weight : 255) : 255)) / 2;
            }
        }
        if (k != 0) MorphTowards(s_leaf.v[mid[e]], s_leaf.v[mid[e] - 1], s_leaf.v[(mid[e] + 1) % 8], k);
    }
    // Which child of its parent this leaf is: 0 low x and low z, 1 high x and low z, 2 both high,
    // 3 low x and high z.
    const int quadrant = (x < node->parentX) ? (z < node->parentZ ? 0 : 3) : (z < node->parentZ ? 1 : 2);
    // Corners on the side of a coarser neighbour morph towards that neighbour's edge.
    struct CornerRule {
        int corner, quadrant, nx, nz, a, b, e, f;
    };
    // Each rule names a leaf corner that sits halfway along the parent's edge, the neighbour
    // across that edge, and the two ends of the coarser edge. For c = 1, node (5, 7) under parent
    // (6, 6) is quadrant 3 and its corner 0 is (4, 6). The neighbour (3, 7) has parent (2, 6), so
    // the corner morphs towards the mean of (4, 8) and (4, 4).
    static const CornerRule kCornerRules[8] = {{0, 3, -2, 0, 1, 1, 1, -1},  {0, 1, 0, -2, -1, 1, 1, 1},
                                               {2, 2, 2, 0, -1, 1, -1, -1}, {2, 0, 0, -2, -1, 1, 1, 1},
                                               {4, 1, 2, 0, -1, 1, -1, -1}, {4, 3, 0, 2, -1, -1, 1, -1},
                                               {6, 0, -2, 0, 1, 1, 1, -1},  {6, 2, 0, 2, 1, -1, -1, -1}};
    for (const CornerRule& r : kCornerRules) {
        if (r.quadrant != quadrant) continue;
        const int nx = x + r.nx * c, nz = z + r.nz * c;
        const TerrQuadNode* nb = InRange(nx, nz) ? Node(nx, nz) : nullptr;
        // A stamped neighbour exists at this leaf's own size, so the corner is a real vertex on
        // both sides and needs no change.
        if (!nb || Stamped(nb)) continue;
        const int px = nb->parentX, pz = nb->parentZ;
        const TerrQuadNode* parent = Node(px, pz);
        const TerrQuadNode* grand = parent ? Node(parent->parentX, parent->parentZ) : nullptr;
        const TerrainVertex* va = TerrQuad_WindowVertex(px + 2 * c * r.a, pz + 2 * c * r.b);
        const TerrainVertex* ve = TerrQuad_WindowVertex(px + 2 * c * r.e, pz + 2 * c * r.f);
        if (!grand || !va || !ve) continue;
        // The coarse neighbour is a child of `grand` and morphs its edge midpoint by that weight.
        // Using the same weight here keeps this corner on that midpoint.
        const int k = grand->weight;
        LeafVertex& lv = s_leaf.v[r.corner];
        lv.p[1] = Blend(lv.p[1], (va->height + ve->height) * 0.5f, k);
        lv.light = Blend(lv.light, (static_cast<float>(va->light) + static_cast<float>(ve->light)) * 0.5f, k);
    }
    // The centre lies on the parent's diagonal, which runs from the parent's centre to its outer
    // corner. That is 0 to 4 for quadrants 0 and 2, and 2 to 6 for the others, so the centre
    // settles onto an edge of the coarser fan.
    if (quadrant == 0 || quadrant == 2)
        MorphTowards(s_leaf.v[8], s_leaf.v[0], s_leaf.v[4], d);
    else
        MorphTowards(s_leaf.v[8], s_leaf.v[2], s_leaf.v[6], d);
    for (LeafVertex& lv : s_leaf.v) lv.outcode = TerrQuad_Outcode(lv.p, s_view);
    const float dx = s_leaf.v[8].p[0] - s_view->position[0], dy = s_leaf.v[8].p[1] - s_view->position[1],
                dz = s_leaf.v[8].p[2] - s_view->position[2];
    // Distance is measured to the morphed centre, and one choice of texture level covers the whole
    // leaf.
    const bool far = std::sqrt(dx * dx + dy * dy + dz * dz) > kTerrNearTexture;
    if (c == 1) {
        SetTexture(node, far);
        SetLayer(node);
        s_leaf.uvScale = 1.0f, s_leaf.uOff = 0.0f, s_leaf.vOff = 0.0f;
        for (int e = 0; e < 4; ++e) {
            const int a = 2 * e, m = 2 * e + 1, b = (2 * e + 2) % 8;
            // A split edge uses its midpoint and takes two triangles. Otherwise one triangle spans
            // corner to corner, matching the coarser neighbour's edge, which has no vertex there.
            if (split[e]) {
                EmitTriangle(8, a, m);
                EmitTriangle(8, m, b);
            } else {
                EmitTriangle(8, a, b);
            }
        }
        FlushFan();
        s_leaf.layer = nullptr;
        if (node->flags & kTerrNodeWater) {
            float w[4][3];
            const int corners[4] = {0, 2, 4, 6};
            for (int i = 0; i < 4; ++i) {
                const int vx = x + kLeafOffset[corners[i]][0] * c, vz = z + kLeafOffset[corners[i]][1] * c;
                const TerrainVertex* tv = TerrQuad_WindowVertex(vx, vz);
                w[i][0] = static_cast<float>(vx) * kCell;
                // Water uses its own corner heights, which are not morphed with the ground.
                w[i][1] = tv ? tv->water : 0.0f;
                w[i][2] = static_cast<float>(vz) * kCell;
            }
            Sky_DrawTerrainWaterQuad(s_view, w);
        }
        return;
    }
    // A 4-cell leaf: four fans, each with its 2-cell child's texture.
    for (int e = 0; e < 4; ++e)
        if (!split[e]) {
            // The four parts need the midpoint as a vertex even beside a coarser neighbour.
            // Placing it halfway between the already morphed corners keeps the edge straight, so
            // no gap opens; the outcode must then be taken again for the new height.
            s_leaf.v[mid[e]].p[1] = (s_leaf.v[mid[e] - 1].p[1] + s_leaf.v[(mid[e] + 1) % 8].p[1]) * 0.5f;
            s_leaf.v[mid[e]].outcode = TerrQuad_Outcode(s_leaf.v[mid[e]].p, s_view);
        }
    struct Part {
        int cx, cz;
        float u, v;
        int t[2][3];
    };
    // Each part holds its child's offset, its texture offsets and two triangles. Both triangles
    // start at the centre and follow the rim, so EmitTriangle can chain them.
    const Part parts[4] = {{-1, -1, 0, -1, {{8, 7, 0}, {8, 0, 1}}},
                           {1, -1, -1, -1, {{8, 1, 2}, {8, 2, 3}}},
                           {1, 1, -1, 0, {{8, 3, 4}, {8, 4, 5}}},
                           {-1, 1, 0, 0, {{8, 5, 6}, {8, 6, 7}}}};
    s_leaf.uvScale = 2.0f;
    for (const Part& p : parts) {
        SetTexture(Node(x + p.cx, z + p.cz), far);
        s_leaf.uOff = p.u, s_leaf.vOff = p.v;
        for (const auto& t : p.t) EmitTriangle(t[0], t[1], t[2]);
        // Texture and coordinates change with the next part, so its triangles cannot join this
        // fan.
        FlushFan();
    }
}

// Walks the selected tree from a split node. Leaf children are drawn from here because they need
// this node's weight for their morph, and split children are then visited in turn. Mode 1 means an
// ancestor lies wholly inside the view, so visibility is not tested again.
void DrawNode(int x, int z, int s, int mode) {
    TerrQuadNode* n = Node(x, z);
    if (!n) return;
    if (mode != 1) {
        if (n->visibility == 2) {
            // The node lies wholly below the view's lower edge. Its ground is skipped, but its
            // tiles are marked because objects standing there may still be queued.
            MarkNodeTiles(x, z, (s - 1) / 2);
            return;
        }
        if (n->visibility == -1) return;
    }
    // A weight of 0 marks a leaf, which the caller has already drawn.
    if (n->weight == 0) return;
    if (s < 4) {
        const TerrQuadNode* p = Node(n->parentX, n->parentZ);
        DrawQuad(x, z, 1, p ? p->weight : 255);
        return;
    }
    const int q = (s - 1) / 4;
    const int childMode = n->visibility == 1 ? 1 : mode;
    const int off[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& o : off) {
        TerrQuadNode* ch = Node(x + o[0] * q, z + o[1] * q);
        if (ch && ch->frameStamp == gTerrFrameStamp && ch->weight == 0)
            DrawQuad(x + o[0] * q, z + o[1] * q, q, n->weight);
    }
    for (const auto& o : off) {
        TerrQuadNode* ch = Node(x + o[0] * q, z + o[1] * q);
        if (ch && ch->frameStamp == gTerrFrameStamp && ch->weight != 0)
            DrawNode(x + o[0] * q, z + o[1] * q, (s + 1) / 2, childMode);
    }
}

// Queues the objects and sprites of the flagged tiles that lie within the far distance of
// the camera; every tile of the frame's range is cleared.
void AddTileObjectsPass(const CardView* view) {
    const int camX = static_cast<int>(view->position[0] / 4096.0f),
              camZ = static_cast<int>(view->position[2] / 4096.0f);
    const int farTiles = static_cast<int>(gViewFarDistance / 4096.0f);
    const int ox = static_cast<int>(gTerrOrigin[0] / 4096.0f), oz = static_cast<int>(gTerrOrigin[2] / 4096.0f);
    for (int tx = s_tileMin[0]; tx <= s_tileMax[0]; ++tx)
        for (int tz = s_tileMin[1]; tz <= s_tileMax[1]; ++tz) {
            uint8_t& f = gTerrTileFlags[tx * kTerrTileSide + tz];
            // Tiles too far away queue nothing, yet the clearing below still runs for them.
            if (f && std::abs(tx - camX) < farTiles && std::abs(tz - camZ) < farTiles) {
                if (f & 1) AddTileObjects(tx + ox, tz + oz);
                if (f & 2) AddTileSprites(tx + ox, tz + oz);
            }
            f = 0;
        }
    if (s_tileMin[0] <= s_tileMax[0] && s_tileMin[1] <= s_tileMax[1])
        AddBigObjects(s_tileMin[0] * 4096 + static_cast<int>(gTerrOrigin[0]),
                      s_tileMin[1] * 4096 + static_cast<int>(gTerrOrigin[2]),
                      s_tileMax[0] * 4096 + static_cast<int>(gTerrOrigin[0]),
                      s_tileMax[1] * 4096 + static_cast<int>(gTerrOrigin[2]));
}

}  // namespace

// Adds noise to the baked light, tints it with the world light colour, then blends in the dynamic
// light. The results are whole numbers held as floats.
void TerrQuad_VertexColour(float light, uint8_t dynLight, int tx, int tz, float* rgb) {
    // The colour noise: three bytes of the noise map a vertex picks by its cell.
    int noise[3] = {128, 128, 128};  // 128 x 0.140625 = 18: no change without a map
    if (gTerrNoiseMap && gTerrNoiseWidth > 0 && gTerrNoiseHeight > 0) {
        const int w = gTerrNoiseWidth, h = gTerrNoiseHeight;
        // C++ remainders take the sign of the dividend, so this brings negative cells back into
        // the map's range.
        const auto mod = [](int v, int m) { return ((v % m) + m) % m; };
        const uint8_t* px = gTerrNoiseMap->pixels;
        // Three readings of one map, plain, transposed and reversed, give the channels different
        // noise at the same cell. The reversed index can pass the end of the map and is wrapped:
        // for a 4 x 4 map, cell (0, 0) gives 20 and then 4.
        noise[0] = px[mod(tz, h) * w + mod(tx, w)];
        noise[1] = px[mod(tx, h) * w + mod(tz, w)];
        noise[2] = px[mod((h - mod(tz, h) + 1) * w - mod(tx, w), w * h)];
    }
    for (int k = 0; k < 3; ++k) {
        // Noise bytes 0 to 255 shift the light by about -18 to +17.9 before the clamp.
        const float c = std::clamp(light + static_cast<float>(noise[k]) * 0.140625f - 18.0f, 0.0f, 255.0f);
        rgb[k] = c * gWorldLightColour[k] / 255.0f;
    }
    const float i = static_cast<float>(dynLight) * gDynamicLightFactor;
    if (i > 0) {
        static constexpr float kLit[3] = {81.0f, 91.8f, 191.25f};
        for (int k = 0; k < 3; ++k) rgb[k] = (rgb[k] * (255 - i) + kLit[k] * i) / 255.0f;
    }
    for (int k = 0; k < 3; ++k) rgb[k] = std::trunc(rgb[k]);
}

// Divides by 254 because split weights run from 1 to 255. Value 100 with target 200 gives 200 at
// weight 1, 150 at weight 128 and 100 at weight 255.
float TerrQuad_Morph(float value, float target, int weight) {
    return value + (target - value) * static_cast<float>(255 - weight) / 254.0f;
}

int TerrQuad_Outcode(const float* point, const CardView* view) {
    int code = 0;
    for (int i = 0; i < 6; ++i) {
        const ViewPlane& pl = view->planes[i];
        const float d = pl.worldNormal[0] * point[0] + pl.worldNormal[1] * point[1] + pl.worldNormal[2] * point[2];
        // A point exactly on a plane counts as inside, the same test ClipPlane uses. Point and
        // view must share one space, here window-local.
        if (d < pl.worldDistance) code |= 1 << i;
    }
    return code;
}

int TerrQuad_TriangleClass(const int* outcodes, int a, int b, int c) {
    if ((outcodes[a] | outcodes[b] | outcodes[c]) == 0) return 1;
    // A bit common to all three vertices means the whole triangle is behind one plane. Without one
    // it may still miss the view, and clipping settles that.
    if (outcodes[a] & outcodes[b] & outcodes[c]) return -1;
    return 0;
}

namespace {
// Keeps the part of a convex polygon in front of one plane, walking its edges in order and adding
// a new vertex where an edge crosses.
int ClipPlane(const TerrClipVertex* in, int n, const ViewPlane& plane, TerrClipVertex* out) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const TerrClipVertex& a = in[i];
        const TerrClipVertex& b = in[(i + 1) % n];
        const float* w = plane.worldNormal;
        const float da = w[0] * a.p[0] + w[1] * a.p[1] + w[2] * a.p[2] - plane.worldDistance;
        const float db = w[0] * b.p[0] + w[1] * b.p[1] + w[2] * b.p[2] - plane.worldDistance;
        if (da >= 0 && m < kCardFacePolyMax) out[m++] = a;
        if ((da >= 0) != (db >= 0) && m < kCardFacePolyMax) {
            // The two distances lie on opposite sides, so the divisor cannot be zero. With da = 3
            // and db = -1 the cut falls at t = 0.75, three quarters of the way to `b`.
            const float t = da / (da - db);
            TerrClipVertex c;
            for (int k = 0; k < 3; ++k) c.p[k] = a.p[k] + (b.p[k] - a.p[k]) * t;
            c.u = a.u + (b.u - a.u) * t;
            c.v = a.v + (b.v - a.v) * t;
            c.r = std::trunc(a.r + (b.r - a.r) * t);
            c.g = std::trunc(a.g + (b.g - a.g) * t);
            c.b = std::trunc(a.b + (b.b - a.b) * t);
            out[m++] = c;
        }
    }
    return m;
}
}  // namespace

int TerrQuad_ClipAndProject(const TerrClipVertex* in, int count, const CardView* view, CardFanVertex* out) {
    TerrClipVertex buf[2][kCardFacePolyMax];
    int n = std::min(count, kCardFacePolyMax);
    std::copy(in, in + n, buf[0]);
    int cur = 0;
    for (const ViewPlane& plane : view->planes) {
        // The two buffers swap roles after each plane, so `cur` names the latest result and input
        // and output never overlap.
        n = ClipPlane(buf[cur], n, plane, buf[cur ^ 1]);
        cur ^= 1;
        if (n < 3) return 0;
    }
    for (int i = 0; i < n; ++i) {
        const TerrClipVertex& c = buf[cur][i];
        float s[3];
        // A single vertex that fails to project drops the whole polygon; entries already written
        // to `out` are then meaningless and the caller must go by the returned 0.
        if (ProjectToScreenClamped(view, c.p, s)) return 0;
        out[i] = CardFanVertex{s[0],
                               s[1],
                               s[2],
                               c.u,
                               c.v,
                               static_cast<int32_t>(c.r),
                               static_cast<int32_t>(c.g),
                               static_cast<int32_t>(c.b)};
    }
    return n;
}

// Tests the eight corners of a box that spans the terrain's full height range, not the node's own
// heights. The answer is therefore cautious: a node may be reported as crossing although its
// ground is out of view.
int TerrQuad_NodeInView(int x, int z, int half, const CardView* view) {
    int all = 0x3F, any = 0;
    for (int i = 0; i < 8; ++i) {
        const float p[3] = {static_cast<float>(x + ((i & 1) ? half : -half)) * kCell,
                            (i & 4) ? gTerrHighHeight : gTerrLowHeight,
                            static_cast<float>(z + ((i & 2) ? half : -half)) * kCell};
        const int code = TerrQuad_Outcode(p, view);
        all &= code;
        any |= code;
    }
    if (any == 0) return 1;
    if (all == 0) return 0;
    // Bit 5 alone gets special treatment. A common code of 0x20 returns 2, while 0x24 also lies
    // behind plane 2 and returns -1.
    if (all & ~(1 << 5)) return -1;
    return 2;
}

// Gives each visited node a visibility, a weight and the current stamp, and descends while the
// weight is not 0. `s` is the node's side in vertices, so it covers s - 1 cells. The view must
// already be set in s_view and the frame stamp raised.
void TerrQuad_SelectDetail(int x, int z, int s, int mode) {
    TerrQuadNode* n = Node(x, z);
    if (!n) return;
    if (mode == 1) {
        n->visibility = 1;
    } else {
        n->visibility = TerrQuad_NodeInView(x, z, (s - 1) / 2, s_view);
        if (n->visibility == -1) {
            // Hidden nodes are stamped as leaves, so neighbours treat them as present at this size
            // while DrawQuad skips them.
            n->weight = 0;
            n->frameStamp = gTerrFrameStamp;
            return;
        }
    }
    int weight;
    if (s == kTerrGridSide) {
        weight = 255;
    } else {
        const TerrainVertex* tv = TerrQuad_WindowVertex(x, z);
        const float h = tv ? tv->height : 0.0f;
        const float* cam = s_view->position;
        // Sum of the axis distances, not the straight-line distance, so the detail range is shaped
        // like a diamond around the camera.
        const float dm = std::fabs(cam[1] - h) + std::fabs(cam[2] - static_cast<float>(z) * kCell) +
                         std::fabs(cam[0] - static_cast<float>(x) * kCell);
        const float e = std::max(kTerrLodFactor * n->lodError, 1.0f);
        // Detail range grows with node size and error. With lodError 1 and side 9 it is 14 x 9 x 8
        // = 1008 units, so a node 945 units away has f = 0.9375.
        const float f = dm / (e * static_cast<float>(s) * 8.0f);
        if (f >= 1.0f)
            weight = s >= 9 ? 1 : (s == 5 ? ((n->flags & kTerrNodeForceSplit) ? 1 : 0) : 0);
        else
            weight = std::clamp(static_cast<int>((1.0f - f) * 8.0f * 255.0f), 1, 255);
    }
    n->weight = static_cast<uint8_t>(weight);
    n->frameStamp = gTerrFrameStamp;
    if (weight == 0 || s < 4) return;
    const int q = (s - 1) / 4, s2 = (s + 1) / 2;
    const int childMode = n->visibility == 1 ? 1 : mode;
    for (int dx = -1; dx <= 1; dx += 2)
        for (int dz = -1; dz <= 1; dz += 2) TerrQuad_SelectDetail(x + dx * q, z + dz * q, s2, childMode);
}

// Finds leaves and checks the four neighbours of the same size. An unstamped neighbour in view has
// its ancestors split until the ground there is at most one level coarser, which is the only
// difference DrawQuad's edge and corner rules can join.
void TerrQuad_RestrictLevels(int x, int z, int s, int mode) {
    TerrQuadNode* n = Node(x, z);
    if (!n) return;
    if (mode != 1 && n->visibility == -1) return;
    const int childMode = n->visibility == 1 ? 1 : mode;
    if (n->weight != 0) {
        if (s <= 3) return;
        const int q = (s - 1) / 4, s2 = (s + 1) / 2;
        for (int dx = -1; dx <= 1; dx += 2)
            for (int dz = -1; dz <= 1; dz += 2) TerrQuad_RestrictLevels(x + dx * q, z + dz * q, s2, childMode);
        return;
    }
    const int l = s - 1;
    const int nb[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& o : nb) {
        const int nx = x + o[0] * l, nz = z + o[1] * l;
        if (nx < 0 || nz < 0 || nx > kTerrWindowCells || nz > kTerrWindowCells) continue;
        TerrQuadNode* m = Node(nx, nz);
        if (!m || m == n) continue;
        if (m->frameStamp != gTerrFrameStamp && TerrQuad_NodeInView(nx, nz, l / 2, s_view) != -1)
            SplitAncestors(nx, nz, 2 * s - 1, 0);
    }
}

void TerrQuad_AddWaterQuad(const TerrWaterVertex* four) {
    // Tested before the copy, so a quad is stored whole or not at all and the list stays in groups
    // of four.
    if (gTerrWaterCount > kTerrWaterListMax - 4) return;
    std::copy(four, four + 4, gTerrWaterList + gTerrWaterCount);
    gTerrWaterCount += 4;
}

void TerrQuad_DrawTerrain(CardView* view) {
    // The terrain view keeps its own zoom and viewport (set at terrain set-up and by
    // TerrainView_SetZoom); each frame takes the camera's angles and position only.
    CardView* tv = TerrQuad_View();
    std::copy(view->angles, view->angles + 3, tv->angles);
    Card_ViewBuildMatrix(tv);
    // Everything after this works in window-local coordinates. The planes have to be computed
    // after the move, since outcodes compare local vertices with them.
    for (int i = 0; i < 3; ++i) tv->position[i] = view->position[i] - gTerrOrigin[i];
    View_ComputeFrustumPlanesWide(tv);
    Sky_UpdateView(tv);
    View_ComputeFrustumPlanesWide(&gSkyView);
    s_view = tv;
    // Starts as an empty range, minimum above maximum, which the marking functions then widen.
    s_tileMin[0] = s_tileMin[1] = 128;
    s_tileMax[0] = s_tileMax[1] = 0;
    gTerrDrawStats = {};
    // One increment makes all of last frame's weights and visibilities stale without touching the
    // nodes.
    ++gTerrFrameStamp;
    const int root = kTerrWindowCells / 2;
    TerrQuad_SelectDetail(root, root, kTerrGridSide, 0);
    TerrQuad_RestrictLevels(root, root, kTerrGridSide, 0);
    Card_SetWorldStates();
    Card_EnableFog(1);
    Sky_DrawClouds();
    Card_BeginTerrainStates();
    DrawNode(root, root, kTerrGridSide, 0);
    Card_EndTerrainStates();
    MarkViewerTiles(tv, 16384.0f);
    // Must follow both marking steps, since it consumes the flags and clears them.
    AddTileObjectsPass(tv);
}

void DrawTerrainFrame() {
    // The window follows the local player's creature (the host's window moves for everyone).
    const int row = gFollowedCreature;
    // The window moves before anything is drawn, because the view and tile positions are taken
    // relative to its origin.
    if (Net_HasWorldAuthority() && row >= 0 && row < MAX_MONSTER && Monster[row].inUse && Monster[row].obj)
        TerrQuad_UpdateWindow(Monster[row].obj->base);
    ++gWorldCacheFrame;  // the lightmap cache's frame stamp
    // The terrain pass queues objects for the draw at the end of this function, so the queue is
    // emptied first.
    gNumPostObjs = 0;
    gSpriteDrawStats = {};
    if (g_TerrMap && Card_Device()) TerrQuad_DrawTerrain(&gMainView);
    Foliage_UpdateLeafWind();
    Foliage_UpdateGrassWind();
    // The objects and creatures of the marked tiles, nearest first, then the ground sprites.
    BSP_DrawPostObjects(&gMainView);
}
