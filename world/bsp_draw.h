// Drawing of the BSP piece that holds the camera: its camera leaf, the faces its visibility
// row lets it see, the node walk through the view frustum, faces with texture and lightmap
// nearest node first, then the world objects found in the visible leaves, nearest first.
// Everything happens in map-local coordinates; vertices are projected in software and
// drawn as pre-transformed polygons whose depth is 1 / (16 x local depth), that is 1 / world
// depth, the convention the models drawn through matrices share. Game thread only.
#pragma once

#include <cstdint>

struct BSPMap;
struct BSPFace;
struct CardView;
struct GOBJ;
struct ViewPlane;

constexpr int MAX_POST_OBJS = 4096;  // objects queued for drawing after the world

// The post-draw list: objects found visible while the world was drawn. A queued object
// carries GOBJF_QUEUED until it is drawn.
extern GOBJ* gPostObjs[MAX_POST_OBJS];
extern int32_t gNumPostObjs;

extern int32_t gMovingEntityFrameCount;  // moving BSP entities handled this frame

// What the last BSP_DrawMap did (for tests and benchmarks).
struct BSPDrawStats {
    int32_t cameraLeaf;         // -1 when not found
    int32_t nodesListed;        // nodes inside the frustum
    int32_t facesDrawn;         // faces handed to the card
    int32_t entityPiecesDrawn;  // pieces of brush entity faces handed to the card
};
extern BSPDrawStats gBSPDrawStats;

// Draws the piece that holds the view's camera, then its post-draw list; nothing outdoors
// or without the 3D card.
void DrawBSPPieces(CardView* view);
// False when the map is null or has no render half; true after drawing.
bool BSP_DrawMap(BSPMap* map, CardView* view);
// True when the face was handed to the card by the last BSP_DrawMap of its map.
bool BSP_FaceDrawn(int face);
// Draws the queued objects nearest first, then the queued sprite groups.
void BSP_DrawPostObjects(CardView* view);
void BSP_DrawSortedObjects(CardView* view);
// Queue the objects of one terrain tile list (kind 0, respectively kind 2, sprite groups).
void AddTileObjects(int column, int row);
void AddTileSprites(int column, int row);
// Queues the spoke's big terrain objects (kind 0, not yet queued) whose square of centre ±
// bounding radius overlaps the world rectangle [x0, x1) x [z0, z1).
void AddBigObjects(int x0, int z0, int x1, int z1);
// 1 when the terrain reports water at the point's cell and the point lies below it.
int PointUnderWater(const float* point, float* height);

// Lightmap axes of a plane by its type (type 4 planes that are not nearly level use 3 or 5).
void BSP_PlaneLightmapAxes(const BSPMap* map, int plane, float* sAxis, float* tAxis);

// ---- Polygon clipping against the view planes (map-local world planes of the view) ----

constexpr int kBspPolyMax = 32;               // vertices of a face
constexpr int kBspClipMax = kBspPolyMax + 6;  // each of the six planes may add one
struct BSPClipVertex {
    float p[3];
    float weight;   // interpolated like the position
    int32_t flags;  // 1 on a corner and on every vertex the clipper makes
};
struct BSPClipPoly {
    int32_t count;
    BSPClipVertex v[kBspClipMax];
};
// Keeps the side where normal . point >= distance; true when more than two vertices remain.
// An input above kBspClipMax - 1 vertices gives false.
bool BSP_ClipPolygonToPlane(const BSPClipPoly* in, const ViewPlane* plane, BSPClipPoly* out);
// Clips by the six planes in turn; true when at least three vertices survive.
bool BSP_ClipPolygonToView(const ViewPlane* planes, const BSPClipPoly* in, BSPClipPoly* out);
