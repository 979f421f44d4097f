// BSP visibility and world drawing: the camera leaf, the visibility row, the node walk
// through the frustum, textured and lightmapped faces, and the post-draw object list.
#include "world/bsp_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "objects/gobj.h"
#include "render/card_device.h"
#include "render/card_state.h"
#include "render/model_manager.h"
#include "render/object_draw.h"
#include "render/view.h"
#include "render/world_cache.h"
#include "render/world_poly.h"
#include "shell/random.h"
#include "shell/spoke_state.h"
#include "shell/status_message.h"
#include "shell/view_projection.h"
#include "world/bsp.h"
#include "world/bsp_draw_local.h"
#include "world/foliage_buffers.h"
#include "world/terr_objects.h"
#include "world/terrain_services.h"
#include "world/texlist.h"
#include "world/water_surface.h"

// Draws the BSP piece that holds the camera, then the objects queued along the way. DrawBSPPieces
// empties the queue and runs BSP_DrawMap, which finds the camera leaf, marks faces and queues
// objects from its visibility row, lists the nodes inside the frustum and draws their marked
// faces. BSP_DrawPostObjects then draws the queue, models first and sprite groups after. The Add
// functions for tiles and big objects fill the same queue from the world grid and the big object
// table. GOBJF_QUEUED keeps an object from entering twice and is cleared as it is drawn. Per-draw
// state sits in s_draw, which the small accessors read afterwards.
GOBJ* gPostObjs[MAX_POST_OBJS];
int32_t gNumPostObjs = 0;
int32_t gMovingEntityFrameCount = 0;
BSPDrawStats gBSPDrawStats = {-1, 0, 0, 0};

namespace {

constexpr float kEdgeOn = 0.01f;           // a face seen this close to edge-on is still drawn
constexpr float kLightmapScale = 0.0625f;  // lightmap coordinates: 16 texels to the cache texture
// Added to the sort key of drawLate models. A late model at camera z 100 gets 262244 and so
// follows an ordinary one at 5000, while late models still sort by z among themselves.
constexpr float kDrawLateKey = 262144.0f;
constexpr int kLoadAllSpoke = 45;
constexpr float kCornerWeight = 255.0f;

// Per-frame state of the map being drawn.
struct DrawState {
    BSPMap* map = nullptr;
    CardView* view = nullptr;
    float camera[3] = {0, 0, 0};  // map-local
    int32_t cameraLeaf = -1;
    // Set by DrawBSPPieces just around BSP_DrawMap. BeginDraw must leave it alone, or the request
    // would be lost before MarkVisibleLeaves reads it.
    bool loadAll = false;
    std::vector<uint8_t> faceVisible;
    std::vector<uint8_t> faceDrawn;
    std::vector<int32_t> nodeList;
    // Runs parallel to nodeList: entry i tells DrawFace whether the faces of nodeList[i] need
    // clipping to the view.
    std::vector<uint8_t> nodeClip;
    std::vector<int32_t> nodePosition;  // per node: its place in nodeList, -1 when not listed
};
// One shared instance, so map draws cannot nest. The results of a draw stay readable until the
// next BeginDraw.
DrawState s_draw;

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

float PlaneSide(const BSPPlane& plane, const float* p) { return Dot(plane.normal, p) - plane.dist; }

// Sizes the per-face and per-node arrays to this map and clears them. The accessors check their
// index against these sizes, so they always match the map drawn last.
void BeginDraw(BSPMap* map, CardView* view) {
    s_draw.map = map;
    s_draw.view = view;
    BSP_WorldToLocal(map, view->position, s_draw.camera);
    // Face vertices are projected in map coordinates, so the transform gets the map-local camera
    // and not view->position.
    gAsmTransform = AsmTransform{view->centreY, view->matrix, s_draw.camera, view->centreX, view->focal};
    s_draw.faceVisible.assign(static_cast<size_t>(map->numFaces), 0);
    s_draw.faceDrawn.assign(static_cast<size_t>(map->numFaces), 0);
    s_draw.nodeList.clear();
    s_draw.nodeClip.clear();
    s_draw.nodePosition.assign(static_cast<size_t>(map->numNodes), -1);
    s_draw.cameraLeaf = -1;
    gBSPDrawStats = BSPDrawStats{-1, 0, 0, 0};
}

// Walks down from the first model's head node, taking child 0 when the camera is strictly in front
// of the plane and child 1 when it is behind or exactly on it. Returns -1 when there is no model
// or the walk ends on an invalid index.
int FindCameraLeaf(const BSPMap* map) {
    if (map->numModels <= 0) return -1;
    int32_t node = map->models[0].headNode[0];
    // Children always have higher numbers than their parent (checked at load): the walk ends.
    while (node >= 0 && node < map->numNodes) {
        const BSPNode& n = map->nodes[node];
        node = n.children[PlaneSide(map->planes[n.planeIndex], s_draw.camera) > 0 ? 0 : 1];
    }
    // A negative child encodes a leaf: -1 is leaf 0 and -5 is leaf 4. A node number past the end
    // gives a negative result here and is turned into -1.
    const int leaf = -1 - node;
    return leaf >= 0 && leaf < map->numLeafs ? leaf : -1;
}

// A random addition below trunc(range) from the game's generator (which steps every time).
float LightOffset(float range) {
    return static_cast<float>(Rand_Below(static_cast<uint32_t>(std::clamp(static_cast<int32_t>(range), 0, 65536))));
}

// Queues the objects of one leaf list; a full list or an already queued object is skipped.
// The light an object carries lights the piece this frame, flickering within its ranges.
void AddLeafObjects(BSPMap* map, GOBJ* head, int kind) {
    for (GOBJ* obj = head; obj; obj = kind == 0 ? obj->feetNext : obj->headNext) {
        // An object linked into several visible leaves passes this test once, so its light is also
        // added only once. With a full queue the object is skipped together with its light.
        if (gNumPostObjs >= MAX_POST_OBJS || (obj->flags & GOBJF_QUEUED)) continue;
        gPostObjs[gNumPostObjs++] = obj;
        obj->flags |= GOBJF_QUEUED;
        if (const ObjectLight* l = obj->light) {
            // The generator steps with each call, so the order radius, reach, then the three
            // colours decides which random value goes where.
            const float radius = l->radius + LightOffset(l->radiusRange);
            const float reach = l->reach + LightOffset(l->reachRange);
            float colour[3];
            for (int i = 0; i < 3; ++i) colour[i] = l->colour[i] + LightOffset(l->colourRange[i]);
            BSP_AddDynamicLight(map, l->position, radius, reach, colour, 0);
        }
    }
}

void QueueLeaf(BSPMap* map, int leaf) {
    if (map->leafEntities) AddLeafObjects(map, map->leafEntities[leaf], 0);
    if (map->leafObjects) AddLeafObjects(map, map->leafObjects[leaf], 1);
}

void MarkLeafFaces(const BSPMap* map, int leaf) {
    const BSPLeaf& l = map->leafs[leaf];
    for (int32_t k = 0; k < l.numMarkSurfaces; ++k) {
        const int32_t m = l.firstMarkSurface + k;
        if (m < 0 || m >= map->numMarkSurfaces) break;
        const int32_t face = map->markSurfaces[m];
        if (face >= 0 && face < map->numFaces) s_draw.faceVisible[static_cast<size_t>(face)] = 1;
    }
}

// Decodes the camera leaf's row: a zero byte and a count skip count x 8 leaves; bit b of
// a byte is leaf 1 + 8 x byte + b. Decoding stops at the lump's end and after n leaves.
void MarkVisibleLeaves(BSPMap* map) {
    // The row has no bit for leaf 0, so leaves count from 1 and the last usable number is numLeafs
    // - 1.
    const int n = std::min(map->numModels > 0 ? map->models[0].visLeafs : 0, map->numLeafs - 1);
    const int c = s_draw.cameraLeaf;
    if (c > 0 && c < map->numLeafs && map->leafs[c].visOffset >= 0 && map->visData) {
        int32_t at = map->leafs[c].visOffset;
        for (int leaf = 1; leaf <= n && at < map->visDataLen;) {
            // For the bytes 5, 0, 2, 1: the 5 marks leaves 1 and 3 and moves on to leaf 9, the
            // pair 0, 2 skips 16 leaves to 25, and the 1 marks leaf 25. Each pass consumes at
            // least one byte, so even a skip count of zero cannot stall the loop.
            const uint8_t byte = map->visData[at++];
            if (byte == 0) {
                if (at >= map->visDataLen) break;
                leaf += 8 * map->visData[at++];
                continue;
            }
            for (int b = 0; b < 8 && leaf <= n; ++b, ++leaf)
                if (byte & (1 << b)) {
                    QueueLeaf(map, leaf);
                    MarkLeafFaces(map, leaf);
                }
        }
        return;
    }
    // Without a usable row, as in leaf 0 or outside the map, every face counts as visible and only
    // the frustum limits the drawing. Objects are then queued only when loadAll asks for it.
    std::fill(s_draw.faceVisible.begin(), s_draw.faceVisible.end(), 1);
    if (s_draw.loadAll)
        for (int leaf = 1; leaf <= n; ++leaf) QueueLeaf(map, leaf);
}

// Lists the nodes from the far side of every plane to the camera's side.
void CollectNodes(const BSPMap* map, const CardView* view, int32_t node, int depth) {
    // Children have higher numbers than their parents, so the depth stays within the count.
    while (node >= 0 && node < map->numNodes && depth < map->numNodes) {
        const BSPNode& n = map->nodes[node];
        // A box outside the view drops the node with everything below it; the nodes keep position
        // -1.
        if (!BSP_BoxInFrustum(n.mins, n.maxs, view)) return;
        const bool front = PlaneSide(map->planes[n.planeIndex], s_draw.camera) > 0;
        // The far child is handled by recursion and the near child by the loop, with the node
        // itself listed between them. The list therefore runs from far to near, and BSP_DrawMap
        // reads it backwards to draw near faces first.
        CollectNodes(map, view, n.children[front ? 1 : 0], depth + 1);
        s_draw.nodePosition[static_cast<size_t>(node)] = static_cast<int32_t>(s_draw.nodeList.size());
        s_draw.nodeList.push_back(node);
        s_draw.nodeClip.push_back(1);
        node = n.children[front ? 0 : 1];
        ++depth;
    }
}

// The face's polygon, last surf edge first, each vertex flagged when it is a corner.
bool FacePolygon(const BSPMap* map, int face, BSPClipPoly* poly) {
    const BSPFace& f = map->faces[face];
    if (f.numSurfEdges < 3 || f.numSurfEdges > kBspPolyMax) return false;
    // Bit k belongs to surf edge k, not to output vertex i: with four edges, vertex 0 takes bit 3.
    // Without a mask table, -1 has all bits set and makes every vertex a corner.
    const int32_t mask = map->cornerMasks ? map->cornerMasks[face] : -1;
    poly->count = f.numSurfEdges;
    for (int k = f.numSurfEdges - 1, i = 0; k >= 0; --k, ++i) {
        const int32_t s = map->surfEdges[f.firstSurfEdge + k];
        // A negative surf edge means the edge is walked backwards, so its start is the second
        // vertex of edge -s.
        const int32_t v = s >= 0 ? map->edges[s].v[0] : map->edges[-s].v[1];
        BSPClipVertex& out = poly->v[i];
        std::memcpy(out.p, map->vertexes[v].point, sizeof out.p);
        out.weight = kCornerWeight;
        out.flags = (mask >> k) & 1;
    }
    return true;
}

// Texture coordinate along one texinfo axis (offset already quartered), in texture repeats.
float BaseCoordinate(const BSPTexInfo& ti, int axis, const float* d, float scale) {
    const float* a = ti.vecs[axis];
    const float offset = a[3] * 0.25f;
    if (!(ti.flags & TEXINFO_NORMALISED)) return (Dot(a, d) + offset) / scale;
    const float length = std::sqrt(Dot(a, a));
    if (length <= 0) return 0;
    const float half[3] = {a[0] / length * 0.5f, a[1] / length * 0.5f, a[2] / length * 0.5f};
    const float sum = a[0] + a[1] + a[2], halfSum = half[0] + half[1] + half[2];
    float u = (Dot(half, d) + offset) / scale;
    // The quotient equals twice the axis length. With axis (2, 0, 0), no offset, d.x = 64 and
    // scale 32, u is 32 / 32 = 1 and then 1 / 4 = 0.25. The test avoids dividing by zero when the
    // components cancel out.
    if (sum != 0 && halfSum != 0) u /= sum / halfSum;
    return u;
}

// Draws one face if it passes all tests. The early returns leave faceDrawn at 0, so BSP_FaceDrawn
// reports only faces that were really sent to the card, which excludes water and special ones.
void DrawFace(BSPMap* map, const CardView* view, int face, int clip) {
    const BSPFace& f = map->faces[face];
    if (f.texInfo < 0 || f.texInfo >= map->numTexInfo) return;
    const BSPTexInfo& ti = map->texInfo[f.texInfo];
    if (ti.flags < 0) return;
    const BSPPlane& plane = map->planes[f.planeIndex];
    const float d = PlaneSide(plane, s_draw.camera);
    // Drops faces turned away from the camera. Side 0 shows towards the plane's front, the other
    // side towards its back, so for side 0 a distance of -0.005 is still drawn and -0.02 is not.
    if ((f.side == 0 && d < -kEdgeOn) || (f.side != 0 && d > kEdgeOn)) return;

    BSPClipPoly poly, clipped;
    if (!FacePolygon(map, face, &poly)) return;
    const BSPClipPoly* p = &poly;
    if (clip) {
        if (!BSP_ClipPolygonToView(view->planes, &poly, &clipped)) return;
        p = &clipped;
    }
    // Tested after clipping, so a water face is marked as seen only when part of it lies in the
    // view, and before the vertex limit and lightmap tests, which do not apply to it.
    if (ti.flags & (TEXINFO_WATER | TEXINFO_SPECIAL)) {
        Water_MarkFaceSeen(&f, face);
        return;
    }
    if (p->count > kCardFacePolyMax) return;  // the card draws at most 32 vertices
    // A piece without lightmaps draws its faces with the base texture alone, lit white; a
    // face of a lit piece whose lightmap is missing is not drawn.
    BSPFaceLightmap* lightmap = map->lightmapsLoaded && map->faceLightmaps ? &map->faceLightmaps[face] : nullptr;
    if (lightmap && !lightmap->texels) return;
    float axes[6];
    BSP_PlaneLightmapAxes(map, f.planeIndex, axes, axes + 3);
    // The lights have to be in the face's lightmap before the polygon is drawn with it.
    if (lightmap && lightmap->dynMask != 0) BSP_AddDynamicLightsToFace(map, face, axes);
    TexlistTexture* texture = BSP_FaceTexture(map, ti);
    if (!texture) return;
    const float scale = BSP_TextureScale(texture);

    float baseUV[kCardFacePolyMax][2], lightmapUV[kCardFacePolyMax][2];
    for (int i = 0; i < p->count; ++i) {
        const float* v = p->v[i].p;
        // Base texture coordinates are measured from the texinfo's origin, whereas lightmap
        // coordinates below use the map-local vertex directly.
        const float rel[3] = {v[0] - ti.origin[0], v[1] - ti.origin[1], v[2] - ti.origin[2]};
        baseUV[i][0] = BaseCoordinate(ti, 0, rel, scale);
        baseUV[i][1] = BaseCoordinate(ti, 1, rel, scale);
        BSP_LightmapCoordinates(lightmap, axes, v, lightmapUV[i]);
    }
    BSP_DrawFacePolygon(map, view, p, baseUV, lightmapUV, texture, lightmap);
    s_draw.faceDrawn[static_cast<size_t>(face)] = 1;
    ++gBSPDrawStats.facesDrawn;
}

// Tile list of the world grid, null outside it.
GOBJ* TileList(int column, int row) {
    const WorldGrid* g = gWorldGrid;
    if (!g || !g->tileLists || column < 0 || row < 0 || column >= g->blockCols || row >= g->blockRows) return nullptr;
    // The lists are stored row by row: with 64 columns, column 3 of row 2 is entry 131.
    return g->tileLists[static_cast<size_t>(row) * static_cast<size_t>(g->blockCols) + static_cast<size_t>(column)];
}

void AddTileKind(int column, int row, uint8_t kind, const char* full) {
    for (GOBJ* obj = TileList(column, row); obj; obj = obj->feetNext) {
        // Kind and flag are tested before the limit, so the message appears only when an object
        // that belongs in the queue finds no room.
        if (obj->kind != kind || (obj->flags & GOBJF_QUEUED)) continue;
        if (gNumPostObjs >= MAX_POST_OBJS) {
            ShowStatusMessage(full);  // shown without waiting: the world runs on
            return;
        }
        gPostObjs[gNumPostObjs++] = obj;
        obj->flags |= GOBJF_QUEUED;
    }
}

}  // namespace

// Returns false only when the box lies wholly behind one plane. A box near a frustum corner can
// pass though it is not visible, which costs time but loses nothing. The planes must be in map
// coordinates like the box, so View_ComputeFrustumPlanes has to run for this map first.
bool BSP_BoxInFrustum(const int16_t* mins, const int16_t* maxs, const CardView* view) {
    for (const ViewPlane& plane : view->planes) {
        const float* n = plane.worldNormal;
        float corner[3];
        // Picks the corner farthest along the normal. For normal (0.6, -0.8, 0) and a box from 0
        // to 10 on each axis this is (10, 0, 10) with product 6: a plane distance of 7 rejects the
        // box, 5 keeps it.
        for (int a = 0; a < 3; ++a) corner[a] = n[a] >= 0 ? maxs[a] : mins[a];
        if (Dot(n, corner) < plane.worldDistance) return false;
    }
    return true;
}

// A higher position means nearer to the camera. Gives -1 for nodes culled in the last draw and for
// numbers out of range.
int BSP_NodeListPosition(int node) {
    return node >= 0 && static_cast<size_t>(node) < s_draw.nodePosition.size()
               ? s_draw.nodePosition[static_cast<size_t>(node)]
               : -1;
}

// Points into the shared draw state, in map coordinates, and changes with the next map draw.
const float* BSP_DrawCamera() { return s_draw.camera; }

TexlistTexture* BSP_FaceTexture(const BSPMap* map, const BSPTexInfo& ti) {
    const int slot = ti.flags & TEXINFO_TEXMASK;
    return map->texList && slot < MAX_TEXLIST ? map->texList->slots[slot] : nullptr;
}

// A quarter of the width for 512, 256 and 128 texels; all other widths use 32 as well.
float BSP_TextureScale(const TexlistTexture* t) {
    if (t->width == 512) return 128.0f;
    if (t->width == 256) return 64.0f;
    return 32.0f;
}

void BSP_LightmapCoordinates(const BSPFaceLightmap* lightmap, const float* axes, const float* v, float* uv) {
    // With a step of 8, a vertex 40 units past sMin is 5 texels in, which gives 5 x 0.0625 =
    // 0.3125. Without a lightmap both coordinates are 0.
    uv[0] = lightmap ? (Dot(axes, v) - lightmap->sMin) / gLightmapStep * kLightmapScale : 0.0f;
    uv[1] = lightmap ? (Dot(axes + 3, v) - lightmap->tMin) / gLightmapStep * kLightmapScale : 0.0f;
}

// Relies on gAsmTransform from BeginDraw, and does not check the vertex count itself, so callers
// must keep it within kCardFacePolyMax.
void BSP_DrawFacePolygon(const BSPMap* map, const CardView* view, const BSPClipPoly* p, const float (*baseUV)[2],
                         const float (*lightmapUV)[2], TexlistTexture* texture, BSPFaceLightmap* lightmap) {
    CardFacePoly out;
    out.count = p->count;
    float nearest = 0;
    for (int i = 0; i < p->count; ++i) {
        float projected[3];
        ASM_TRANSFORM_PROJ_VEC(p->v[i].p, projected);
        // The transform leaves the reciprocal depth of its last vertex in a global, which must be
        // read before the next call. The largest value belongs to the nearest vertex, and times
        // the focal length it gives pixels per map unit there.
        nearest = std::max(nearest, gAsmLastRecipZ);
        out.v[i] = CardFacePolyVertex{projected[0], projected[1], projected[2], 0, p->v[i].flags};
    }
    // Nearer faces take finer levels when the archive stores them.
    const int mip = map->mipLevels ? Texlist_MipLevel(nearest * view->focal) : 0;
    if (gCardMultiTexture)
        Card_DrawTexturedLightmapPoly(&out, baseUV, lightmapUV, texture, mip, lightmap);
    else
        Card_DrawLightmapPoly(&out, baseUV, lightmapUV, texture, mip, lightmap);
}

void BSP_PlaneLightmapAxes(const BSPMap* map, int plane, float* s, float* t) {
    const BSPPlane& p = map->planes[plane];
    int type = p.type;
    // Type 4 keeps its axes only while the plane is nearly square to y. A normal of (0.6, 0.8, 0)
    // becomes type 3 because x outweighs z, and then uses z for s and y for t.
    if (type == 4 && std::fabs(p.normal[1]) < 0.95f) type = std::fabs(p.normal[2]) >= std::fabs(p.normal[0]) ? 5 : 3;
    for (int i = 0; i < 3; ++i) s[i] = t[i] = 0;
    if (type == 0 || type == 3) {
        s[2] = 1;
        t[1] = 1;
    } else if (type == 1 || type == 4) {
        s[0] = 1;
        t[2] = 1;
    } else {
        s[0] = 1;
        t[1] = 1;
    }
}

// Keeps the part of the polygon on or in front of the plane, in the same vertex order. Returns
// false when fewer than three vertices remain. The two polygons must be different objects, since
// the output count is zeroed before the input count is read.
bool BSP_ClipPolygonToPlane(const BSPClipPoly* in, const ViewPlane* plane, BSPClipPoly* out) {
    out->count = 0;
    const int n = in->count;
    if (n < 1 || n >= kBspClipMax) return false;
    const float* normal = plane->worldNormal;
    const float distance = plane->worldDistance;
    for (int i = 0; i < n; ++i) {
        const BSPClipVertex& a = in->v[i];
        const BSPClipVertex& b = in->v[(i + 1) % n];
        const float da = Dot(normal, a.p), db = Dot(normal, b.p);
        const bool aIn = da >= distance, bIn = db >= distance;
        if (aIn && out->count < kBspClipMax) out->v[out->count++] = a;
        if (aIn != bIn && out->count < kBspClipMax) {
            // The ends lie on different sides, so db - da is never zero. With da = 10, db = -10
            // and distance 5, t is 0.25.
            const float t = (distance - da) / (db - da);
            BSPClipVertex& c = out->v[out->count++];
            for (int k = 0; k < 3; ++k) c.p[k] = a.p[k] + (b.p[k] - a.p[k]) * t;
            c.weight = a.weight + (b.weight - a.weight) * t;
            // Vertices made by a cut count as corners, whatever the face's mask says about its
            // own.
            c.flags = 1;
        }
    }
    return out->count > 2;
}

bool BSP_ClipPolygonToView(const ViewPlane* planes, const BSPClipPoly* in, BSPClipPoly* out) {
    BSPClipPoly a, b;
    const BSPClipPoly* src = in;
    BSPClipPoly* buffers[2] = {&a, &b};
    for (int i = 0; i < 5; ++i) {
        // The two buffers alternate so that no pass reads what it writes. The fifth pass ends in
        // a, and the sixth plane writes the caller's polygon, which stays untouched if an earlier
        // plane removes everything.
        BSPClipPoly* dst = buffers[i & 1];
        if (!BSP_ClipPolygonToPlane(src, &planes[i], dst)) return false;
        src = dst;
    }
    return BSP_ClipPolygonToPlane(src, &planes[5], out);
}

bool BSP_DrawMap(BSPMap* map, CardView* view) {
    if (!map || !map->renderDataLoaded || !view) return false;
    Card_SetWorldStates();
    View_ComputeFrustumPlanes(map, view);
    BeginDraw(map, view);
    s_draw.cameraLeaf = FindCameraLeaf(map);
    gBSPDrawStats.cameraLeaf = s_draw.cameraLeaf;
    // Has to come before BSP_MarkDynamicLights, because queueing the leaves' objects adds their
    // lights.
    MarkVisibleLeaves(map);
    BSP_MarkDynamicLights(map);
    if (map->numModels > 0) CollectNodes(map, view, map->models[0].headNode[0], 0);
    gBSPDrawStats.nodesListed = static_cast<int32_t>(s_draw.nodeList.size());
    Card_BeginMultiTexture();
    for (size_t i = s_draw.nodeList.size(); i-- > 0;) {
        const BSPNode& n = map->nodes[s_draw.nodeList[i]];
        for (int32_t k = 0; k < n.numFaces; ++k) {
            const int32_t face = n.firstFace + k;
            if (face < 0 || face >= map->numFaces) break;
            // A face needs both tests: its node inside the frustum and its mark from the
            // visibility row.
            if (s_draw.faceVisible[static_cast<size_t>(face)]) DrawFace(map, view, face, s_draw.nodeClip[i]);
        }
    }
    Card_SetWorldStates();
    BSP_DrawEntities(map, view);
    Card_EndMultiTexture();
    return true;
}

bool BSP_FaceDrawn(int face) {
    return face >= 0 && static_cast<size_t>(face) < s_draw.faceDrawn.size() &&
           s_draw.faceDrawn[static_cast<size_t>(face)];
}

void DrawBSPPieces(CardView* view) {
    const int piece = FindExtraBSPAtPoint(view->position);
    if (piece < 0 || !gD3DActive) return;
    ++gWorldCacheFrame;  // the lightmap cache's frame stamp
    Card_BuildLightmapFreeList();
    // The queue must be empty before BSP_DrawMap refills it; nothing resets the count after
    // drawing.
    gNumPostObjs = 0;
    s_draw.loadAll = gSpokeNumber == kLoadAllSpoke && piece > 1;
    Card_SetLightmapBlend(1);
    BSP_DrawMap(piece < MAX_BSP_PIECES ? BSPMapTable[piece].map : nullptr, view);
    Card_SetLightmapBlend(0);
    s_draw.loadAll = false;
    BSP_DrawPostObjects(view);
}

void BSP_DrawSortedObjects(CardView* view) {
    struct Keyed {
        float key;
        GOBJ* obj;
    };
    std::vector<Keyed> order;
    order.reserve(static_cast<size_t>(gNumPostObjs));
    for (int i = 0; i < gNumPostObjs; ++i) {
        GOBJ* obj = gPostObjs[i];
        if (!obj || obj->kind != 0) continue;
        float camera[3];
        Card_WorldToCamera(view, obj->base, camera);
        float key = camera[2];
        if (obj->model && obj->model->drawLate) key += kDrawLateKey;
        order.push_back(Keyed{key, obj});
    }
    // Equal keys keep their queue order.
    std::stable_sort(order.begin(), order.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    ResetModelDrawCounts();
    for (const Keyed& k : order) {
        DrawObjectModel(view, k.obj);
        // Without clearing the flag the object would be refused by every Add function from then
        // on.
        k.obj->flags &= ~GOBJF_QUEUED;
    }
}

void BSP_DrawPostObjects(CardView* view) {
    BSP_DrawSortedObjects(view);
    Card_BeginTerrainQuads();
    Card_SetZTest(1, 1);
    // Sprite groups go in reverse queue order, unsorted.
    for (int i = gNumPostObjs; i-- > 0;) {
        GOBJ* obj = gPostObjs[i];
        if (!obj || obj->kind != 2) continue;
        DrawSpriteGroup(view, obj);
        obj->flags &= ~GOBJF_QUEUED;
    }
    // Flushed while the quad states are still set, so the last batch is drawn with them.
    SpriteGroup_FlushBatch();
    Card_SetAlphaTestMode(0, 0);
    Card_EndTerrainQuads();
}

void AddBigObjects(int x0, int z0, int x1, int z1) {
    for (int i = 0; i < gNumBigTerrObj && i < MAX_TERR_BIGOBJECTS; ++i) {
        GOBJ* obj = gBigTerrObj[i];
        if (!obj || obj->kind != 0 || (obj->flags & GOBJF_QUEUED)) continue;
        const float* c = obj->centre;
        const float r = obj->boundRadius;
        // Tests the bounding circle's extent in x and z against the area; height is ignored. The
        // low edges are inclusive and the high ones exclusive: with x from 0 to 100 and radius 5,
        // a centre at -5 passes and one at 105 does not.
        if (!(x0 <= c[0] + r && x1 > c[0] - r && z0 <= c[2] + r && z1 > c[2] - r)) continue;
        if (gNumPostObjs >= MAX_POST_OBJS) {
            ShowStatusMessage("ZEM: AddBigObjects() MAX_POST_OBJS EXCEEDED!");
            return;
        }
        gPostObjs[gNumPostObjs++] = obj;
        obj->flags |= GOBJF_QUEUED;
    }
}

// Kind 0 objects are the ones BSP_DrawSortedObjects draws as models.
void AddTileObjects(int column, int row) {
    AddTileKind(column, row, 0, "ZEM: AddTileObjects() MAX_POST_OBJS EXCEEDED!");
}
// Kind 2 objects share the tile's list with the models but are drawn later, by the sprite pass of
// BSP_DrawPostObjects.
void AddTileSprites(int column, int row) {
    AddTileKind(column, row, 2, "ZEM: AddTileSprites() MAX_POST_OBJS EXCEEDED!");
}

// A point exactly at the surface does not count as under water, and neither does one where no
// water height is found.
int PointUnderWater(const float* point, float* height) {
    if (!WaterHeightAt(point, height)) return 0;
    return point[1] < *height ? 1 : 0;
}
