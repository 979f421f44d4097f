// Brush entities of a BSP piece (doors, lifts, turning parts), drawn after the world's faces in
// their current pose: a sliding entity displaced by its model's origin, a turning one turned
// about its pivot by its current angle. Each face in its pose is cut down the world's node tree
// and only the pieces that fall into nodes this frame's world walk listed are drawn, so a door
// half inside a wall shows only where the room is seen.
#include <algorithm>
#include <cstring>
#include <vector>

#include "render/card_device.h"
#include "render/view.h"
#include "render/world_poly.h"
#include "shell/entry.h"
#include "shell/game_math.h"
#include "shell/spoke_state.h"
#include "shell/status_message.h"
#include "world/bsp.h"
#include "world/bsp_draw.h"
#include "world/bsp_draw_local.h"
#include "world/texlist.h"

namespace {

constexpr int MAX_ENTITY_NODES = 512;  // a model's node list is fatal when it reaches this
constexpr int MAX_RPLANES = 256;       // distinct planes of a turning model: beyond, it is not drawn
constexpr float kEdgeOn = 0.01f;       // a face seen this close to edge-on is still drawn
constexpr float kSplitEpsilon = 0.01f;
constexpr float kCornerWeight = 255.0f;
constexpr int kTurningKind = 2;

// A face of an entity in its pose, or a piece of one cut by the world's planes.
struct EntityPolygon {
    int16_t count;
    float v[kBspClipMax][4];  // x, y, z and a value carried along
    BSPPlane plane;
    uint8_t corner[kBspClipMax];
};

struct SavedPlane {
    int32_t index;
    float normal[3];
    float dist;
};

// The entity being drawn.
struct EntityDraw {
    BSPMap* map = nullptr;
    CardView* view = nullptr;
    const BSPEntity* entity = nullptr;
    const BSPModel* model = nullptr;
    bool turning = false;
    float camera[3] = {0, 0, 0};  // in the model's frame (turning: map-local, its planes turned)
    int face = -1;
    float axes[6] = {0, 0, 0, 0, 0, 0};  // lightmap s axis, t axis of the face
    float R[9], RT[9];                   // the turn (row vector times RT applies R), its transpose
    std::vector<int32_t> nodes;
    SavedPlane saved[MAX_RPLANES];
    int numSaved = 0;
};
EntityDraw s_ent;

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float PlaneSide(const BSPPlane& p, const float* v) { return Dot(p.normal, v) - p.dist; }

// R applied to a vector (v' = R v), and its transpose.
void Turn(const float* v, float* out) { Vec3_TransformOut(v, s_ent.RT, out); }
void TurnBack(const float* v, float* out) { Vec3_TransformOut(v, s_ent.R, out); }

// A point turned about the entity's pivot.
void TurnAboutPivot(const float* p, float* out) {
    const float* pivot = s_ent.entity->pivot;
    const float d[3] = {p[0] - pivot[0], p[1] - pivot[1], p[2] - pivot[2]};
    float t[3];
    Turn(d, t);
    for (int i = 0; i < 3; ++i) out[i] = pivot[i] + t[i];
}
void TurnBackAboutPivot(const float* p, float* out) {
    const float* pivot = s_ent.entity->pivot;
    const float d[3] = {p[0] - pivot[0], p[1] - pivot[1], p[2] - pivot[2]};
    float t[3];
    TurnBack(d, t);
    for (int i = 0; i < 3; ++i) out[i] = pivot[i] + t[i];
}

// Identity turned about the entity's axis by its current move (1024ths of a turn).
void BuildTurn(const BSPEntity& e) {
    float* R = s_ent.R;
    Mat3_Identity(R);
    if (e.axis == 0)
        Mat3_RotateX(R, e.move);
    else if (e.axis == 1)
        Mat3_RotateY(R, e.move);
    else
        Mat3_RotateZ(R, e.move);
    Mat3_Transpose(R, s_ent.RT);
}

// The model's planes turned into the pose; false (with the status message) when it has more
// distinct planes than can be saved.
bool BSP_SaveEntityPlanes(BSPMap* map, const BSPModel& m) {
    s_ent.numSaved = 0;
    for (int f = m.firstFace; f < m.firstFace + m.numFaces; ++f) {
        const int32_t index = map->faces[f].planeIndex;
        bool known = false;
        for (int i = 0; i < s_ent.numSaved && !known; ++i) known = s_ent.saved[i].index == index;
        if (known) continue;
        if (s_ent.numSaved >= MAX_RPLANES - 1) {
            ShowStatusMessage("MAX_RPLANES EXCEEDED!");
            return false;
        }
        SavedPlane& sp = s_ent.saved[s_ent.numSaved++];
        const BSPPlane& p = map->planes[index];
        sp.index = index;
        std::memcpy(sp.normal, p.normal, sizeof sp.normal);
        sp.dist = p.dist;
    }
    for (int i = 0; i < s_ent.numSaved; ++i) {
        BSPPlane& p = map->planes[s_ent.saved[i].index];
        const float point[3] = {p.normal[0] * p.dist, p.normal[1] * p.dist, p.normal[2] * p.dist};
        float turnedPoint[3], turnedNormal[3];
        TurnAboutPivot(point, turnedPoint);
        Turn(p.normal, turnedNormal);
        std::memcpy(p.normal, turnedNormal, sizeof turnedNormal);
        p.dist = Dot(turnedNormal, turnedPoint);
    }
    return true;
}

void BSP_RestoreEntityPlanes(BSPMap* map) {
    for (int i = 0; i < s_ent.numSaved; ++i) {
        BSPPlane& p = map->planes[s_ent.saved[i].index];
        std::memcpy(p.normal, s_ent.saved[i].normal, sizeof p.normal);
        p.dist = s_ent.saved[i].dist;
    }
    s_ent.numSaved = 0;
}

// The model's nodes from the far side of every plane to the camera's side.
void BSP_CollectEntityNodes(const BSPMap* map, int32_t node) {
    while (node >= 0 && node < map->numNodes) {
        const BSPNode& n = map->nodes[node];
        const bool front = PlaneSide(map->planes[n.planeIndex], s_ent.camera) > 0;
        BSP_CollectEntityNodes(map, n.children[front ? 1 : 0]);
        if (static_cast<int>(s_ent.nodes.size()) >= MAX_ENTITY_NODES - 1) FatalError("MAX_ENTITY_NODES EXCEEDED!");
        s_ent.nodes.push_back(node);
        node = n.children[front ? 0 : 1];
    }
}

// The face's vertices in surf-edge order, in the entity's pose; false for more than 32.
bool EntityFacePolygon(const BSPMap* map, int face, EntityPolygon* poly) {
    const BSPFace& f = map->faces[face];
    if (f.numSurfEdges < 3 || f.numSurfEdges > kBspPolyMax) return false;
    const int32_t mask = map->cornerMasks ? map->cornerMasks[face] : -1;
    poly->count = static_cast<int16_t>(f.numSurfEdges);
    poly->plane = map->planes[f.planeIndex];
    for (int k = 0; k < f.numSurfEdges; ++k) {
        const int32_t s = map->surfEdges[f.firstSurfEdge + k];
        const float* p = map->vertexes[s >= 0 ? map->edges[s].v[0] : map->edges[-s].v[1]].point;
        float* out = poly->v[k];
        if (s_ent.turning) {
            TurnAboutPivot(p, out);
        } else {
            for (int i = 0; i < 3; ++i) out[i] = p[i] + s_ent.model->origin[i];
        }
        out[3] = kCornerWeight;
        poly->corner[k] = static_cast<uint8_t>(gD3DActive ? (mask >> k) & 1 : 0);
    }
    return true;
}

// Texture and lightmap coordinates of a vertex of the posed face.
void EntityCoordinates(const BSPTexInfo& ti, float scale, const BSPFaceLightmap* lightmap, const float* v, float* base,
                       float* lightmapUV) {
    const float* origin = s_ent.model->origin;
    const float at[3] = {v[0] - origin[0], v[1] - origin[1], v[2] - origin[2]};
    float s[3], t[3], o[3];
    if (s_ent.turning) {
        Turn(ti.vecs[0], s);
        Turn(ti.vecs[1], t);
        TurnAboutPivot(ti.origin, o);
    } else {
        std::memcpy(s, ti.vecs[0], sizeof s);
        std::memcpy(t, ti.vecs[1], sizeof t);
        std::memcpy(o, ti.origin, sizeof o);
    }
    const float rel[3] = {at[0] - o[0], at[1] - o[1], at[2] - o[2]};
    base[0] = (Dot(s, rel) + ti.vecs[0][3] * 0.25f) / scale;
    base[1] = (Dot(t, rel) + ti.vecs[1][3] * 0.25f) / scale;
    // The lightmap belongs to the face at rest.
    float rest[3];
    if (s_ent.turning)
        TurnBackAboutPivot(at, rest);
    else
        std::memcpy(rest, at, sizeof rest);
    BSP_LightmapCoordinates(lightmap, s_ent.axes, rest, lightmapUV);
}

// Splits the polygon by the plane: 1 when it lies behind (or on it), 2 in front; 3 when cut,
// the two pieces in `front` and `back` (vertices on the plane go to both, crossings are new
// vertices with all four values interpolated and a corner mark).
int BSP_SplitEntityPolygon(const EntityPolygon& in, const BSPPlane& plane, EntityPolygon* front, EntityPolygon* back) {
    float d[kBspClipMax];
    bool anyFront = false, anyBack = false;
    for (int i = 0; i < in.count; ++i) {
        d[i] = PlaneSide(plane, in.v[i]);
        anyFront |= d[i] > kSplitEpsilon;
        anyBack |= d[i] < -kSplitEpsilon;
    }
    if (!anyFront) return 1;
    if (!anyBack) return 2;
    front->count = back->count = 0;
    front->plane = back->plane = in.plane;
    auto put = [](EntityPolygon* out, const float* v, uint8_t corner) {
        if (out->count >= kBspClipMax) return;
        std::memcpy(out->v[out->count], v, sizeof out->v[0]);
        out->corner[out->count++] = corner;
    };
    for (int i = 0; i < in.count; ++i) {
        const int j = (i + 1) % in.count;
        const bool on = d[i] >= -kSplitEpsilon && d[i] <= kSplitEpsilon;
        if (on || d[i] > kSplitEpsilon) put(front, in.v[i], in.corner[i]);
        if (on || d[i] < -kSplitEpsilon) put(back, in.v[i], in.corner[i]);
        if ((d[i] > kSplitEpsilon && d[j] < -kSplitEpsilon) || (d[i] < -kSplitEpsilon && d[j] > kSplitEpsilon)) {
            const float t = d[i] / (d[i] - d[j]);
            float cross[4];
            for (int k = 0; k < 4; ++k) cross[k] = in.v[i][k] + (in.v[j][k] - in.v[i][k]) * t;
            put(front, cross, 1);
            put(back, cross, 1);
        }
    }
    if (front->count > 0 && back->count > 0) return 3;
    return back->count > 0 ? 1 : 2;
}

// Draws one piece of an entity face like a world face, lit by the lights that reach its plane.
void BSP_DrawEntityFragment(BSPMap* map, const EntityPolygon& piece) {
    const BSPFace& f = map->faces[s_ent.face];
    BSPFaceLightmap* lightmap = map->lightmapsLoaded && map->faceLightmaps ? &map->faceLightmaps[s_ent.face] : nullptr;
    if (lightmap && !lightmap->texels) return;
    if (lightmap) {
        BSP_MarkEntityFaceLights(map, &piece.plane, lightmap);
        if (lightmap->dynMask != 0) BSP_AddDynamicLightsToEntityFace(map, lightmap, &piece.plane, s_ent.axes);
    }
    const BSPTexInfo& ti = map->texInfo[f.texInfo];
    if (ti.flags < 0) return;
    BSPClipPoly poly, clipped;
    poly.count = piece.count;
    for (int k = piece.count - 1, i = 0; k >= 0; --k, ++i)
        poly.v[i] = BSPClipVertex{{piece.v[k][0], piece.v[k][1], piece.v[k][2]}, kCornerWeight, piece.corner[k]};
    if (poly.count >= kBspClipMax || !BSP_ClipPolygonToView(s_ent.view->planes, &poly, &clipped)) return;
    if (clipped.count > kCardFacePolyMax) return;
    TexlistTexture* texture = BSP_FaceTexture(map, ti);
    if (!texture) return;
    const float scale = BSP_TextureScale(texture);
    float baseUV[kCardFacePolyMax][2], lightmapUV[kCardFacePolyMax][2];
    for (int i = 0; i < clipped.count; ++i)
        EntityCoordinates(ti, scale, lightmap, clipped.v[i].p, baseUV[i], lightmapUV[i]);
    BSP_DrawFacePolygon(map, s_ent.view, &clipped, baseUV, lightmapUV, texture, lightmap);
    ++gBSPDrawStats.entityPiecesDrawn;
}

// Cuts the polygon down the world's node tree from `node`; a piece that reaches a leaf is
// drawn when the leaf is not leaf 0 and this frame's world walk listed its parent node.
void BSP_PushEntityPolygon(BSPMap* map, const EntityPolygon& polygon, int node) {
    EntityPolygon current = polygon, front, back;
    while (node >= 0 && node < map->numNodes) {
        const BSPNode& n = map->nodes[node];
        int child;
        switch (BSP_SplitEntityPolygon(current, map->planes[n.planeIndex], &front, &back)) {
            case 2:
                child = n.children[0];
                break;
            case 1:
                child = n.children[1];
                break;
            default:
                if (n.children[0] >= 0)
                    BSP_PushEntityPolygon(map, front, n.children[0]);
                else if (n.children[0] != -1 && BSP_NodeListPosition(node) >= 0)
                    BSP_DrawEntityFragment(map, front);
                current = back;
                child = n.children[1];
                break;
        }
        if (child < 0) {
            if (child != -1 && BSP_NodeListPosition(node) >= 0) BSP_DrawEntityFragment(map, current);
            return;
        }
        node = child;
    }
}

void BSP_DrawEntityModel(BSPMap* map, int model, CardView* view) {
    const BSPModel& m = map->models[model];
    const int e = m.entityIndex;
    if (e < 0 || e >= map->numEntities) return;
    s_ent.map = map;
    s_ent.view = view;
    s_ent.entity = &map->entities[e];
    s_ent.model = &m;
    s_ent.turning = s_ent.entity->kind == kTurningKind;
    s_ent.nodes.clear();
    const float* camera = BSP_DrawCamera();
    if (s_ent.turning) {
        BuildTurn(*s_ent.entity);
        if (!BSP_SaveEntityPlanes(map, m)) {
            s_ent.numSaved = 0;
            return;
        }
        std::memcpy(s_ent.camera, camera, sizeof s_ent.camera);
    } else {
        for (int i = 0; i < 3; ++i) s_ent.camera[i] = camera[i] - m.origin[i];
    }
    BSP_CollectEntityNodes(map, m.headNode[0]);
    for (int32_t node : s_ent.nodes) {
        const BSPNode& n = map->nodes[node];
        for (int k = 0; k < n.numFaces; ++k) {
            const int face = n.firstFace + k;
            if (face < 0 || face >= map->numFaces) break;
            const BSPFace& f = map->faces[face];
            s_ent.face = face;
            if (map->lightmapsLoaded || gD3DActive)
                BSP_PlaneLightmapAxes(map, f.planeIndex, s_ent.axes, s_ent.axes + 3);
            if (f.texInfo < 0 || f.texInfo >= map->numTexInfo || map->texInfo[f.texInfo].flags < 0) continue;
            const float d = PlaneSide(map->planes[f.planeIndex], s_ent.camera);
            if ((f.side == 0 && d < -kEdgeOn) || (f.side != 0 && d > kEdgeOn)) continue;
            EntityPolygon polygon;
            if (!EntityFacePolygon(map, face, &polygon)) continue;
            BSP_PushEntityPolygon(map, polygon, 0);
        }
    }
    if (s_ent.turning) BSP_RestoreEntityPlanes(map);
}

}  // namespace

bool BSP_EntityInFrustum(const BSPMap* map, int headNode, const CardView* view, int model) {
    if (headNode < 0 || headNode >= map->numNodes || model < 0 || model >= map->numModels) return false;
    const BSPNode& n = map->nodes[headNode];
    int16_t mins[3], maxs[3];
    const int e = map->models[model].entityIndex;
    const BSPEntity* ent = e >= 0 && e < map->numEntities ? &map->entities[e] : nullptr;
    if (ent && ent->kind == kTurningKind) {
        // The eight corners turned about the pivot.
        s_ent.entity = ent;
        BuildTurn(*ent);
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        for (int c = 0; c < 8; ++c) {
            const float corner[3] = {static_cast<float>((c & 1) ? n.maxs[0] : n.mins[0]),
                                     static_cast<float>((c & 2) ? n.maxs[1] : n.mins[1]),
                                     static_cast<float>((c & 4) ? n.maxs[2] : n.mins[2])};
            float turned[3];
            TurnAboutPivot(corner, turned);
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], turned[a]);
                hi[a] = std::max(hi[a], turned[a]);
            }
        }
        for (int a = 0; a < 3; ++a) {
            mins[a] = static_cast<int16_t>(std::clamp(lo[a], -32768.0f, 32767.0f));
            maxs[a] = static_cast<int16_t>(std::clamp(hi[a], -32768.0f, 32767.0f));
        }
    } else {
        const float* origin = map->models[model].origin;
        for (int a = 0; a < 3; ++a) {
            mins[a] = static_cast<int16_t>(std::clamp(n.mins[a] + origin[a], -32768.0f, 32767.0f));
            maxs[a] = static_cast<int16_t>(std::clamp(n.maxs[a] + origin[a], -32768.0f, 32767.0f));
        }
    }
    return BSP_BoxInFrustum(mins, maxs, view);
}

void BSP_DrawEntities(BSPMap* map, CardView* view) {
    if (!map || !view) return;
    for (int e = 0; e < map->numEntities; ++e) {
        const BSPEntity& ent = map->entities[e];
        if (ent.kind == 0 || ent.model < 0 || ent.model >= map->numModels) continue;
        if (BSP_EntityInFrustum(map, map->models[ent.model].headNode[0], view, ent.model))
            BSP_DrawEntityModel(map, ent.model, view);
    }
}
