// BSP pieces: the level file records, the loaded piece (`BSPMap`), the spoke's table of
// pieces with its world grid, point contents, hull traces and the per-leaf object links.
// Inside a piece all geometry is in local units: (world - origin) / 16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct GOBJ;
struct NavPoint;
struct LightRecord;
struct LightNode;
struct Texlist;

// ---- File records (one per lump entry; read field by field, little-endian) ----

constexpr int BSP_HEADER_BYTES = 124;
constexpr int BSP_LUMPS = 15;
enum BSPLump {
    LUMP_ENTITIES = 0,
    LUMP_PLANES = 1,
    LUMP_TEXTURES = 2,
    LUMP_VERTEXES = 3,
    LUMP_VISIBILITY = 4,
    LUMP_NODES = 5,
    LUMP_TEXINFO = 6,
    LUMP_FACES = 7,
    LUMP_LIGHTING = 8,
    LUMP_CLIPNODES = 9,
    LUMP_LEAFS = 10,
    LUMP_MARKSURFACES = 11,
    LUMP_EDGES = 12,
    LUMP_SURFEDGES = 13,
    LUMP_MODELS = 14,
};
// Stored record sizes of the lumps.
constexpr int BSP_PLANE_BYTES = 20;
constexpr int BSP_VERTEX_BYTES = 12;
constexpr int BSP_NODE_BYTES = 32;
constexpr int BSP_TEXINFO_BYTES = 52;
constexpr int BSP_FACE_BYTES = 26;
constexpr int BSP_CLIPNODE_BYTES = 12;
constexpr int BSP_LEAF_BYTES = 32;
constexpr int BSP_EDGE_BYTES = 8;
constexpr int BSP_MODEL_BYTES = 68;
constexpr int BSP_LIGHTMAPFACE_BYTES = 24;  // one ".lf" record

// Leaf and clip-hull contents.
constexpr int32_t CONTENTS_EMPTY = -1;
constexpr int32_t CONTENTS_SOLID = -2;
constexpr int32_t CONTENTS_WATER = -3;
constexpr int32_t CONTENTS_LIQUID2 = -5;

struct BSPPlane {
    float normal[3];
    float dist;
    int32_t type;  // 0..2 axial x, y, z; 3..5 nearest to x, y, z
};

struct BSPNode {
    int32_t planeIndex;
    int32_t children[2];  // front, back; >= 0 node, c < 0 leaf -1 - c
    int16_t mins[3];
    int16_t maxs[3];
    int32_t firstFace;
    int32_t numFaces;
};

struct BSPClipNode {
    int32_t planeIndex;
    int32_t children[2];  // front, back; < 0 contents
};

struct BSPLeaf {
    int32_t contents;
    int32_t visOffset;  // -1: no row
    int16_t mins[3];
    int16_t maxs[3];
    int32_t firstMarkSurface;
    int32_t numMarkSurfaces;
};

constexpr int BSP_HULLS = 4;
struct BSPModel {
    float mins[3];
    float maxs[3];
    float origin[3];  // current displacement of a moving entity's model
    int32_t headNode[BSP_HULLS];
    int32_t visLeafs;
    int32_t firstFace;
    int32_t numFaces;
    int32_t entityIndex;  // the BSPEntity using the model, -1 for none (file value ignored)
};

// A node of the node tree or of the clip trees as the traces walk it, with its plane's side
// tests made ready at load (BSP_MakeTraceNode).
struct BSPTraceNode {
    // A child node as its byte offset from the tree's first node (its index times the size of
    // a node), a leaf as in the stored node; subtrees whose leaves all hold the same contents
    // are cut down to one of those leaves.
    int32_t children[2];
    int32_t planeIndex;
    // The plane lies along an axis: 0..2 the end's x, y or z is tested, 3..5 the same
    // coordinate negated (the normal points down the axis); BSP_TRACE_GENERAL for any other
    // plane, BSP_TRACE_AXIAL - axis for a plane along an axis whose values are not finite
    // (or whose normal is zero).
    int32_t test;
    // With a `test` of 0..5: an end lies in front of the plane exactly when the tested value
    // is >= frontFrom, behind it exactly when the value is <= backTo.
    float frontFrom, backTo;
    float axisNormal;  // the normal's component along the axis, for a plane along an axis
    float dist;
};
constexpr int32_t BSP_TRACE_GENERAL = -1;
constexpr int32_t BSP_TRACE_AXIAL = -2;

struct BSPVertex {
    float point[3];
};

struct BSPEdge {
    int32_t v[2];
};

struct BSPTexInfo {
    float vecs[2][4];  // s axis + offset, t axis + offset
    float origin[3];
    int32_t flags;  // low 12 bits texture; 0x2000 special; 0x8000 water; 0x20000 normalised
    int32_t mark;   // set while the texture archive rewrites the texture numbers
};
constexpr int32_t TEXINFO_TEXMASK = 0xFFF;
constexpr int32_t TEXINFO_SPECIAL = 0x2000;
constexpr int32_t TEXINFO_WATER = 0x8000;
constexpr int32_t TEXINFO_NORMALISED = 0x20000;
constexpr int32_t TEXINFO_CLEARED_BITS = 0x1000 | 0x4000 | 0x10000;

struct BSPFace {
    int32_t planeIndex;
    int16_t side;  // 1: the face looks along the plane's back
    int32_t firstSurfEdge;
    int32_t numSurfEdges;  // at most 32
    int32_t texInfo;
    int32_t lightOffset;
};
constexpr int BSP_MAX_FACE_EDGES = 32;

// ---- In memory ----

constexpr int MAX_MAP_NODES = 39999;   // node count + 1 may not exceed it
constexpr int MAX_MAP_FACES = 79999;   // face count + 1 may not exceed it
constexpr int MAX_MAP_ENTITIES = 256;  // kept entity blocks including the world record
constexpr int MAX_ENTITY_IDS = 4096;   // entity ids 0..4095
constexpr int MAX_NAV_LOOKUP = 20000;  // navigation ids
constexpr int BSP_MAX_DYNLIGHTS = 31;
constexpr int BSP_NAME_BYTES = 1024;

struct BSPEntity {
    int32_t kind;   // 0 world record, 2 turns about the pivot, others slide along the axis
    int32_t axis;   // 0 x, 1 y, 2 z
    float maxMove;  // local units, or 1024ths of a turn for kind 2
    int32_t entId;
    int32_t model;
    int32_t flags;
    float pivot[3];
    float move;  // current move (angle of a turning entity)
    float rotation[9];
    char string[16];
};

// A dynamic light the BSP code places on a piece for one frame.
struct BSPDynamicLight {
    float radius;      // local units
    float extraReach;  // local units, added to the radius and to the intensity
    float colour[3];   // red, green, blue, 0..255
    float position[3];  // local coordinates
};

// One lightmap relit for the current frame: its private copy and the texels it replaced.
constexpr int BSP_MAX_MODIFIED_LIGHTMAPS = 1024;
constexpr int BSP_DYNFACE_TEXELS = 512;  // 1024 bytes: the largest lightmap a light relights
struct BSPModifiedLightmap {
    struct BSPFaceLightmap* face;
    uint16_t texels[BSP_DYNFACE_TEXELS];
    uint16_t* saved;
};
constexpr int32_t BSP_LIGHTMAP_COPIED = INT32_MIN;  // dynamic-light mask: the texels are a copy

struct BSPFaceLightmap {
    int32_t value;     // ".lf" offset 16, kept as it is
    uint16_t* texels;  // into the map's ".ls" texels; null without a lightmap
    int16_t width, height;
    int16_t sMin, tMin;
    int32_t work[4];  // dynamic light work values
    int32_t workMore[3];
    int32_t dynMask;  // bit n: dynamic light n; top bit: a lit copy is in use
    void* cacheSlot;  // the card's lightmap cache slot, null when not uploaded
};

struct BSPMap {
    int32_t numModels;
    BSPModel* models;
    int32_t visDataLen;
    uint8_t* visData;
    int32_t lightDataLen;
    uint8_t* lightData;
    int32_t entityTextLen;
    char* entityText;
    int32_t numLeafs;
    BSPLeaf* leafs;
    int32_t numPlanes;
    BSPPlane* planes;
    int32_t numVertexes;
    BSPVertex* vertexes;
    int32_t numNodes;
    BSPNode* nodes;
    int32_t numTexInfo;
    BSPTexInfo* texInfo;
    int32_t numFaces;
    BSPFace* faces;
    int32_t* cornerMasks;
    int32_t lightmapsLoaded;
    BSPFaceLightmap* faceLightmaps;
    int32_t lightmapTexelLen;
    uint8_t* lightmapTexels;
    int32_t numClipNodes;
    BSPClipNode* clipNodes;
    BSPTraceNode* traceNodes;      // numNodes, built by the loader; null in a map made by hand
    BSPTraceNode* traceClipNodes;  // numClipNodes, likewise
    int32_t numEdges;
    BSPEdge* edges;
    int32_t numMarkSurfaces;
    int32_t* markSurfaces;
    int32_t numSurfEdges;
    int32_t* surfEdges;
    Texlist* texList;  // texture number n is slot n of the shared list
    int32_t numEntities;
    BSPEntity entities[MAX_MAP_ENTITIES];
    int16_t entityLookup[MAX_ENTITY_IDS];
    int32_t numNavPoints;
    NavPoint* navPoints;
    int32_t* navLeafTable;
    int32_t navLookup[MAX_NAV_LOOKUP];
    uint8_t navPlanNoPointsLogged;  // the planner has logged that the piece has no points
    float bounds[4];      // min x, min z, max x, max z (world)
    float origin[3];      // world position of the local origin
    GOBJ** leafEntities;  // numLeafs + 1 feet lists
    GOBJ** leafObjects;   // numLeafs + 1 head lists
    int32_t mipLevels;    // 1 when the texture archive stores four levels
    int32_t numDynLights;
    int32_t numModifiedLightmaps;
    BSPModifiedLightmap* modifiedLightmaps;  // BSP_MAX_MODIFIED_LIGHTMAPS, made at the first relit face
    char name[BSP_NAME_BYTES];
    int32_t bspIndex;
    int32_t renderDataLoaded;
    int32_t numStaticLights;
    LightRecord* staticLights;
    BSPDynamicLight dynLights[BSP_MAX_DYNLIGHTS];  // numDynLights in use
    LightRecord* dynLightSlots;  // the renderer's record of each dynamic light (BSP_MAX_DYNLIGHTS)
    LightNode* dynLightNodes;    // and its light-list node, parallel
};

// ---- Loader ----

// Loads the collision half. `name` is writable: its extension becomes ".bsp" in place.
// Null when the file cannot be opened, or when it is damaged (a count, offset or index
// that does not fit its table; the reason goes to the debug log).
BSPMap* BSP_LoadMap(char* name, int bspIndex, int terrainPiece);
// Adds the render half; 1 when present afterwards, 0 when the file cannot be read or is
// damaged. A missing texture archive and too many faces are fatal.
int BSP_LoadRenderData(BSPMap* map);
void BSP_FreeRenderData(BSPMap* map);
void BSP_FreeMap(BSPMap* map);
// Whole file plus a terminating zero; length, or -1 when it cannot be read.
int BSP_ReadWholeFile(const char* path, uint8_t** out);
// The file opened for reading ("rb"), or null.
FILE* BSP_OpenRead(const char* path);
// The file's length in bytes, the file left at its start; -1 when it cannot be told.
long BSP_FileLength(FILE* f);
// Reads `count` bytes into `out`; false when fewer were there.
bool BSP_ReadBytes(FILE* f, void* out, size_t count);
void BSP_ParseEntities(BSPMap* map);
// A value copied from the file as it lies (little-endian) in host order: the same value on a
// little-endian machine, its bytes reversed on a big-endian one.
int16_t BSP_SwapShort(int16_t fileValue);
int32_t BSP_SwapLong(int32_t fileValue);
float BSP_SwapFloat(float fileValue);
// Brings the render half's arrays copied as they lie in the file (vertices, edges, mark
// surfaces, surf edges, lighting samples) into host order, and clears texinfo flag bits
// 0x1000, 0x4000 and 0x10000.
void BSP_SwapLumps(BSPMap* map);
void BSP_LoadLightmaps(BSPMap* map, const char* name);
// Drops what BSP_LoadLightmaps made: the map then has no lightmaps.
void BSP_FreeLightmaps(BSPMap* map);
void BSP_BrightenLightmap(uint16_t* texels, int32_t byteLength);
void BSP_LightmapTo555(uint16_t* texels, int32_t byteLength);
void BSP_BuildCornerMasks(BSPMap* map);
void BSP_FloorEntityLightmaps(BSPMap* map, int red, int green, int blue);
void BSP_FloorLightmapTexels(uint16_t* texels, int count, int red, int green, int blue);

// ---- The spoke's pieces ----

constexpr int MAX_BSP_PIECES = 16;

struct WorldGrid {
    int32_t width, depth;          // 1024-unit cells
    int32_t blockCols, blockRows;  // width / 4, depth / 4
    int32_t nBsps;                 // terrain pieces
    BSPMap** pieces;               // 16 terrain piece pointers
    GOBJ** tileLists;              // blockCols x blockRows 4096-unit tile lists, null when none
};

struct BSPMapSlot {
    BSPMap* map;
    int32_t x0, z0, x1, z1;  // terrain cells covered, half-open
};

extern BSPMapSlot BSPMapTable[MAX_BSP_PIECES];
extern int32_t gBSPCount;
extern WorldGrid* gWorldGrid;

WorldGrid* Terrain_Null(int32_t width, int32_t depth);
void AddNullBSP();
void TerrainBSPLoad(WorldGrid* grid, const char* name, int32_t x0, int32_t z0, int32_t width, int32_t depth,
                    int32_t xOffset, int32_t yOffset, int32_t zOffset, int32_t xShift, int32_t zShift,
                    int32_t terrainPiece);
void FreeSegmentBSPs(WorldGrid* grid);
int FindBSPAtPoint(const float* point);
int FindExtraBSPAtPoint(const float* point);
int FindTerrainPieceAtPoint(const WorldGrid* grid, const float* point);
float* BSP_WorldToLocal(const BSPMap* map, const float* world, float* out);
void BSP_LocalToWorld(const BSPMap* map, const float* local, float* out);
// True when the map-local point lies in empty space of the model's hull-1 clip tree.
bool BSP_PointInEmpty(const BSPMap* map, const float* local, int model, int flag);
int BSP_WalkClipHull(const BSPMap* map, int headNode, const float* local);
void ClassifyBspPoints(BSPMap* map, int bspIndex);
int BSP_PointLiquidClass(const BSPMap* map, const float* world);

// ---- Point contents and hull traces ----

// Trace result bits.
constexpr int BSPTRACE_VERTICAL = 0x01;
constexpr int BSPTRACE_FLOOR = 0x02;
constexpr int BSPTRACE_STARTSOLID = 0x08;
constexpr int BSPTRACE_EDGESLIDE = 0x10;
constexpr int BSPTRACE_HITPLANE = 0x20;
constexpr int BSPTRACE_STEEP = 0x40;
constexpr int BSPTRACE_ENTITY = 0x80;

// Trace modes: where a segment stops.
constexpr int BSPMODE_SOLID = 0;        // solid; liquids are passed
constexpr int BSPMODE_NONEMPTY = 1;     // anything not empty
constexpr int BSPMODE_LEAVELIQUID = 2;  // empty or solid
constexpr int BSPMODE_LEAVESOLID = 3;   // solid, after first leaving the solid it starts in

// How far each hull widens a model's box: min x, y, z, max x, y, z (local units).
inline constexpr float BSPHullBoxes[BSP_HULLS][6] = {
    {0, 0, 0, 0, 0, 0},
    {-32, -4, -32, 32, 2, 32},
    {-6, -6, -6, 6, 6, 6},
    {-8, -8, -8, 8, 8, 8},
};

extern BSPMap* gBSPTraceMap;
extern int32_t gBSPTraceMode;
extern int32_t gTraceSkipModel;
extern int32_t gBSPRecordHitNormal;
extern float gBSPHitNormal[3];
extern int32_t gBSPFloorHit;
extern BSPPlane gBSPFloorPlane;
extern int32_t gBSPHitBehind;
extern int32_t gBSPHitModel;
extern int32_t gBSPSteepSlopeCheck;
extern int32_t gBSPVerticalWalls;
extern float gBSPLastMoveDelta[3];

int BSP_PointContents(const BSPMap* map, const float* world);
int BSP_PointLeaf(const BSPMap* map, const float* local, int node);
int BSP_RaiseOutOfContents(const BSPMap* map, float* world);
int BSP_TracePoint(BSPMap* map, const float* start, float* end, int hull);
int BSP_TraceBox(BSPMap* map, const float* start, float* end, int hull);
int BSP_TraceBoxStop(BSPMap* map, const float* start, float* end, int hull);
int BSP_TraceModels(const float* start, float* end, int hull);
// Traces from `from` to `to` against the brush models of `map`: on a hit writes the stop
// point into `to` and returns 1, else 0 with `to` unchanged.
int BSP_ClipMoveModelsInMap(BSPMap* map, const float* from, float* to, int hull, int mode);
int BSP_TraceModel(int model, const float* start, const float* end, float* stop);
int BSP_ModelStopPoint(int model, int plane, const float* start, const float* end, float* stop);
int BSP_TraceMoveEntity(BSPMap* map, int model, float* point, const float* delta, float height, int hull, int mode);

// Height of the surface above a world point (liquid top or solid met first); the point's own
// height in open air; 0 outside every piece.
float BSP_FloorHeight(const float* world);

// ---- Leaf links ----

void BSP_ClearLeafLinks(BSPMap* map);
int BSP_LeafAtPoint(const BSPMap* map, const float* world);
void BSP_RelinkEntityNode(BSPMap* map, GOBJ* obj, int bspIndex, const float* world);
void BSP_RelinkObject(BSPMap* map, GOBJ* obj, int bspIndex, const float* world);
void BSP_UnlinkEntityNode(BSPMap* map, GOBJ* obj);
void BSP_UnlinkObject(BSPMap* map, GOBJ* obj);
void BSP_LinkEntityNode(BSPMap* map, GOBJ* obj, int leaf, int bspIndex);
void BSP_LinkObject(BSPMap* map, GOBJ* obj, int leaf, int bspIndex);
GOBJ* BSP_FindKind2EntityNode(const BSPMap* map, const float* world);

// ---- Neighbours within this subsystem (dynamic lights, navigation points) ----

void BSP_ClearDynamicLights(BSPMap* map);
// True when the segment between the world points misses every brush model of the piece.
bool BSP_LineOfSight(const BSPMap* map, const float* a, const float* b);
// The same test on the piece's local points.
bool BSP_LocalLineOfSight(const BSPMap* map, const float* a, const float* b);
// Adds a dynamic light (position in world units; radius and extra reach in local units;
// three colour values 0..255) to the piece for this frame; beyond 31 a frame they are ignored.
void BSP_AddDynamicLight(BSPMap* map, const float* point, float radius, float extraReach, const float* colour,
                         int flags);
// Marks this frame's dynamic lights into the faces they reach (before faces are drawn).
void BSP_MarkDynamicLights(BSPMap* map);
// Relights one face for this frame; `axes` holds the lightmap s axis, then the t axis.
void BSP_AddDynamicLightsToFace(BSPMap* map, int face, const float* axes);
// The same two steps for a face of a brush entity, by its plane in the entity's pose.
void BSP_MarkEntityFaceLights(BSPMap* map, const BSPPlane* plane, BSPFaceLightmap* lightmap);
void BSP_AddDynamicLightsToEntityFace(BSPMap* map, BSPFaceLightmap* lightmap, const BSPPlane* plane, const float* axes);
// Points the face's lightmap at a private copy, kept until BSP_ClearDynamicLights; false
// when it already is one, when the table is full or when the lightmap is too large.
bool BSP_CopyFaceLightmap(BSPMap* map, BSPFaceLightmap* lightmap);
// Bakes a light (local position) into the face's own lightmap for good.
void BSP_BakeLightIntoFace(BSPMap* map, int face, const BSPDynamicLight* light);
// Bakes a light into the lightmaps of the piece that holds the world point; -1 outdoors.
int AddLightAtPoint(const float* point, float radius, float extraReach, float red, float green, float blue);
// Draws the brush entities (doors, lifts, turning parts) of the piece in their pose.
struct CardView;
void BSP_DrawEntities(BSPMap* map, CardView* view);
// True when the box of the model's head node, in the entity's pose, passes the view's planes.
bool BSP_EntityInFrustum(const BSPMap* map, int headNode, const CardView* view, int model);
void Nav_LoadPoints(BSPMap* map, const char* name);
// Drops what Nav_LoadPoints made: the points, the leaf table and the id lookup.
void Nav_FreePoints(BSPMap* map);
