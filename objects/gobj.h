// The game object: every prop, world item, attachment, missile and creature body, with its
// tag, placement, collision size and the links that put it into the object grid, the tile
// lists and the BSP leaf lists. Also the object tags and the world tag tables.
#pragma once

#include <cstdint>

struct ZEMModel;
struct ObjectExt;
struct WeaponTrail;
struct ModelHeightGrid;
struct GOBJ;

// One of the 16 attachment slots of an object.
struct GOBJAttachSlot {
    uint16_t flags = 0;      // 0x1 in use, 0x2 released
    GOBJ* object = nullptr;  // the attached object
    int32_t code = 0;        // attach-point index, or 0x10000 + bone; 0x20000 animated with the owner
};

constexpr int kGOBJAttachSlots = 16;

constexpr uint16_t ATTACHSLOT_INUSE = 0x1;
constexpr uint16_t ATTACHSLOT_RELEASED = 0x2;

// A light an object carries: base values and the range of a random addition drawn for each
// frame it is seen indoors (radius and reach in a piece's local units, colour 0..255).
struct ObjectLight {
    float position[3];  // world units
    float radius, reach, colour[3];
    float radiusRange, reachRange, colourRange[3];
};

// The record is never stored whole: savegames and streams write chosen fields one by one.
struct GOBJ {
    uint8_t kind;          // 0 game object; 2 terrain sprite group (shares the fields up to `centre`)
    GOBJ* feetNext;        // tile list outdoors, or the BSP leaf list of the feet indoors
    float base[3];         // feet, world units
    float angles[3];       // 1024ths of a turn: about x, heading about y, about z
    int32_t timer;         // ms countdown of droppable attachments
    int16_t tileX, tileZ;  // tile of the 4096-unit tile list, -1 when in none
    int32_t feetLeaf;      // BSP leaf of the feet, -1 when unset
    int16_t feetBsp;       // BSP piece of feetLeaf, -1 when unset
    float matrix[9];       // from `angles`; row vector times matrix
    uint32_t flags;        // object flags (GOBJF_...)
    GOBJ* headNext;        // BSP leaf object list of the head
    int32_t headLeaf;
    int16_t headBsp;
    float centre[3];                           // base raised by halfHeight
    GOBJAttachSlot* attach[kGOBJAttachSlots];  // all 16 point into one block owned by the object
    int32_t kindCode;      // 1 creature body, 2 prop, 0x12 kind-1 prop, 4 item or attachment, 8 sky/effect
    int32_t tag;           // object tag (OBJTAG_...)
    float fallTimer;       // seconds since the last floor contact
    uint16_t motionState;  // body state word of the movers
    uint8_t visible;       // 0 hides the object from the draw
    uint8_t active;        // 0 a creature body asleep (dormant, waiting to be woken), 1 awake
    GOBJ* gridPrev;        // object grid cell list
    GOBJ* gridNext;
    GOBJ* listNext;         // short-lived query lists
    GOBJ* movedNext;        // moved chain of one motion pass
    int16_t savedAnim;      // animation slot kept over a device reset, -1 when unset
    ObjectExt* ext;         // extension of a creature body or attachment
    int16_t emitter;        // object emitter handle, -1 when unset
    ZEMModel* model;        // the instance drawn
    ZEMModel* closedModel;  // a prop's first instance
    ZEMModel* openModel;    // a prop's opened instance
    ZEMModel* extraModel;   // a fourth owned instance
    float radius;           // collision radius; 0 = ignored by radius tests
    float halfHeight;
    float boundRadius;      // bounding sphere around the collision box
    float centreOffset[3];  // bounding sphere centre relative to base
    float impulseDir[3];
    float impulse;
    WeaponTrail* trail;
    int32_t renderInt;  // draw parameters from the prop's model definition
    float renderA;
    float renderB;
    float box[6];  // world box of the posed model (min xyz, max xyz)
    ModelHeightGrid* pathMap;
    int32_t owner;  // tag of the object that spilled this one
    // Read by the renderer and the mouse look.
    uint32_t flags2;         // GOBJF2_VIEWHOLD
    float emitterRadius[2];  // the two emitter radii
    // The grid cell the object is linked in (cx * 256 + cz), -1 when in none. Lets the grid
    // take an object out of the cell it really is in, whatever point a caller passes.
    int32_t gridCell;
    // Where the object stands in its cell's array (see object_grid.h); meaningful only while
    // gridCell is set.
    int32_t gridSlot;
    // The object's own model-shader values (intensity, highlight scale, ambient scale) that
    // some props are lit with.
    float shading[3];
    ObjectLight* light;  // the light the object carries, or null (owned by whoever sets it)
    // World object index of the object a prop holds and shows (a switch's key on its bone);
    // 0 when it holds none.
    int32_t heldObject;
};

// Object flags.
constexpr uint32_t GOBJF_RESTING = 0x1;
constexpr uint32_t GOBJF_CREATED = 0x2;
constexpr uint32_t GOBJF_IN_LIQUID = 0x10;  // a creature body stands in the other liquid
constexpr uint32_t GOBJF_NOPICK = 0x20;
constexpr uint32_t GOBJF_PLACED = 0x80;
constexpr uint32_t GOBJF_QUEUED = 0x200;
constexpr uint32_t GOBJF_IMPULSE = 0x2000;
constexpr uint32_t GOBJF_OPENED = 0x4000;
constexpr uint32_t GOBJF_NOMODEL = 0x8000;
constexpr uint32_t GOBJF_DEFERRED = 0x10000;
constexpr uint32_t GOBJF_CONTAINER = 0x20000;
constexpr uint32_t GOBJF_MARKED = 0x40000;
constexpr uint32_t GOBJF_NOSHADOW = 0x80000;
constexpr uint32_t GOBJF_LISTFLAG = 0x100000;  // prop flag from the segment object list
constexpr uint32_t GOBJF_RECFLAG = 0x200000;   // prop record flag 0x400000

// Second flag word.
constexpr uint32_t GOBJF2_VIEWHOLD = 0x2;  // on the controlled body: the mouse look turns nothing

// Object tags: the type bits say what the low 16 bits name.
constexpr int32_t OBJTAG_ITEM = 0x40000000;
constexpr int32_t OBJTAG_MONSTER = 0x20000000;
constexpr int32_t OBJTAG_ATTACH = 0x10000000;
constexpr int32_t OBJTAG_PROP = 0x08000000;
constexpr int32_t OBJTAG_WHEEL = 0x04000000;
constexpr int32_t OBJTAG_MISSILE = 0x02000000;
constexpr int32_t OBJTAG_BSP = 0x01000000;

// Tag classes in the order the bits are tested; the values number the bad-object report.
enum ObjTagClass {
    OBJCLASS_NOTYPE = 0,
    OBJCLASS_MONSTER = 1,
    OBJCLASS_ATTACH = 2,
    OBJCLASS_MISSILE = 3,
    OBJCLASS_PROP = 4,
    OBJCLASS_ITEM = 5,
    OBJCLASS_BSP = 6,
    OBJCLASS_WHEEL = 7,
};
ObjTagClass ObjTag_Class(int32_t tag);

// Checked views of a tag that arrives from outside: the world object index (0..4094) of an
// item or prop tag, or the creature row (0..239) of a creature tag; -1 for anything else.
int ObjTag_ToWorldIndex(int32_t tag);
int ObjTag_ToRow(int32_t tag);

constexpr int MAX_WORLDOBJECTS = 4096;  // world object indices; 4095 is never handed out
constexpr int MAX_WORLDTAGS = 4336;     // object tags named by the segments' object lists
constexpr int MAX_WORLDTAG_SECTIONS = 16;
constexpr int MAX_MONSTER_ROWS = 240;  // creature rows a creature tag may name

extern GOBJ* gTerrObj[MAX_WORLDOBJECTS];
extern int32_t gTerrObjRecNo[MAX_WORLDOBJECTS];
extern ObjectExt* gTerrObjExt[MAX_WORLDOBJECTS];
extern int32_t gOBJTag[MAX_WORLDTAGS];
extern int32_t gWorldTagBase[MAX_WORLDTAG_SECTIONS];
extern int32_t gNumWorldTags;
extern int32_t gTerrObjCount;
extern int32_t gFirstTerrObject;

// A new object with the creation values; never null (an exhausted heap is fatal).
GOBJ* GOBJ_New();
// Releases the object, its attachment block, its owned model instances, emitter and
// extension. An object still linked in the grid, a tile list or a BSP leaf is unlinked
// first, so a freed object is never reachable from a list.
void GOBJ_Free(GOBJ* obj);
// centre = point raised by halfHeight; base is left alone.
void GOBJ_SetPosition(GOBJ* obj, const float* point);
void GOBJ_SetMatrixFromAngles(GOBJ* obj);
void GOBJ_CalcBoundRadius(GOBJ* obj);

// World tag (section x 100000 + n; section 16 stands for piece 0) to its gOBJTag index.
// Values below 100000 pass unchanged. A negative tag, a section above 16, or an index
// outside gOBJTag gives -1.
int WorldTagToIndex(int worldTag);
// The object tag a world tag from a file or a script names; 0 when it names no loaded tag.
int32_t WorldTag_Lookup(int worldTag);

// Bad-object report status codes.
constexpr int BADOBJ_NOERROR = 0;
constexpr int BADOBJ_MONSTERINSPACE = 1;
constexpr int BADOBJ_REMOLIST = 2;
// Writes the bad-object report of an object to the debug log.
void ReportBadObject(const GOBJ* obj, int status, int errorData);
