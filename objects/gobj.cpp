// The game object record: creation, release, placement helpers, tags and world tags.
#include "objects/gobj.h"

#include <cmath>
#include <cstring>

#include "objects/object_effects.h"
#include "objects/object_emitters.h"
#include "objects/object_grid.h"
#include "render/model_manager.h"
#include "script/prop_sounds.h"
#include "script/prop_walks.h"
#include "shell/debug_log.h"
#include "shell/game_math.h"
#include "world/bsp.h"
#include "world/world_memory.h"

// These three tables run in parallel, indexed by world object index. Code that takes an object
// out, such as StickMissileInCreature, clears the same entry in all three.
GOBJ* gTerrObj[MAX_WORLDOBJECTS];
int32_t gTerrObjRecNo[MAX_WORLDOBJECTS];
ObjectExt* gTerrObjExt[MAX_WORLDOBJECTS];
int32_t gOBJTag[MAX_WORLDTAGS];
int32_t gWorldTagBase[MAX_WORLDTAG_SECTIONS];
int32_t gNumWorldTags = 0;
int32_t gTerrObjCount = 0;
int32_t gFirstTerrObject = 0;

namespace {
constexpr float kDefaultRadius = 512.0f;
constexpr float kDefaultHalfHeight = 824.0f;
constexpr int kWorldTagSection = 100000;
}  // namespace

// The first matching bit wins, so the order of the tests matters for a tag with several bits. An
// item in flight also carries OBJTAG_MISSILE, for example 0x42000005, and is classed as a missile,
// not an item.
ObjTagClass ObjTag_Class(int32_t tag) {
    if (tag & OBJTAG_MONSTER) return OBJCLASS_MONSTER;
    if (tag & OBJTAG_ATTACH) return OBJCLASS_ATTACH;
    if (tag & OBJTAG_MISSILE) return OBJCLASS_MISSILE;
    if (tag & OBJTAG_PROP) return OBJCLASS_PROP;
    if (tag & OBJTAG_ITEM) return OBJCLASS_ITEM;
    if (tag < 0 || (tag & OBJTAG_BSP)) return OBJCLASS_BSP;
    if (tag & OBJTAG_WHEEL) return OBJCLASS_WHEEL;
    return OBJCLASS_NOTYPE;
}

int ObjTag_ToWorldIndex(int32_t tag) {
    ObjTagClass c = ObjTag_Class(tag);
    if (c != OBJCLASS_ITEM && c != OBJCLASS_PROP && c != OBJCLASS_MISSILE) return -1;
    int index = tag & 0xFFFF;
    // Index 4095 is refused along with larger ones, since it is never handed out.
    return index < MAX_WORLDOBJECTS - 1 ? index : -1;
}

int ObjTag_ToRow(int32_t tag) {
    if (ObjTag_Class(tag) != OBJCLASS_MONSTER) return -1;
    // A tag of -1 has all its bits set and so passes the class test, but its low 16 bits give row
    // 65535, which the range check turns away.
    int row = tag & 0xFFFF;
    return row < MAX_MONSTER_ROWS ? row : -1;
}

GOBJ* GOBJ_New() {
    GOBJ* obj = static_cast<GOBJ*>(Z4Calloc(1, sizeof(GOBJ)));
    GOBJAttachSlot* slots = static_cast<GOBJAttachSlot*>(Z4Calloc(kGOBJAttachSlots, sizeof(GOBJAttachSlot)));
    for (int i = 0; i < kGOBJAttachSlots; ++i) obj->attach[i] = &slots[i];
    // The block comes zeroed, but 0 is a valid tile, leaf, piece and grid cell, so the unlinked
    // state has to be written as -1. GOBJ_Free relies on this to tell whether an object is still
    // linked.
    obj->tileX = obj->tileZ = -1;
    obj->feetLeaf = obj->headLeaf = -1;
    obj->feetBsp = obj->headBsp = -1;
    Mat3_Identity(obj->matrix);
    obj->flags = GOBJF_CREATED;
    obj->visible = 1;
    obj->active = 1;
    obj->savedAnim = -1;
    obj->emitter = -1;
    obj->radius = kDefaultRadius;
    obj->halfHeight = kDefaultHalfHeight;
    obj->renderA = 1.0f;
    obj->renderB = 0.5f;
    obj->gridCell = -1;
    // Needs radius and halfHeight, so it runs after both are set.
    GOBJ_CalcBoundRadius(obj);
    return obj;
}

void GOBJ_Free(GOBJ* obj) {
    if (!obj) return;
    // Never leave a freed object reachable from a list.
    if (obj->gridCell >= 0 || obj->tileX >= 0 || obj->feetLeaf >= 0 || obj->headLeaf >= 0) {
        DebugLog("GOBJ_Free: OBJID:%d still linked, unlinked first", obj->tag);
        OLIST_Unlink(obj);
        if (obj->tileX >= 0 && obj->tileZ >= 0 && gWorldGrid) TileList_Remove(gWorldGrid, obj);
        RemoveFromBspLeaves(obj);
    }
    if (obj->trail) StopWeaponTrail(obj);
    // attach[0] is the start of the single block behind all the slots, so this one call frees them
    // all.
    FreeBlock(obj->attach[0]);
    // A prop whose closed model could not be loaded may still own its open one.
    if (!(obj->flags & GOBJF_NOMODEL)) {
        ZEMModel* owned[3] = {obj->closedModel, obj->openModel, obj->extraModel};
        for (ZEMModel* m : owned)
            if (m) FreeZEMModelInstance(m);
        // With none of the three owned instances set, model is the object's only instance.
        // Otherwise it is left alone here, because freeing one of those three again through model
        // would be a double free.
        if (obj->model && !obj->closedModel && !obj->openModel && !obj->extraModel) FreeZEMModelInstance(obj->model);
    }
    PropWalk_RemoveObject(obj);
    PropSounds_RemoveObject(obj);
    ReleaseObjectEmitter(&obj->emitter);
    FreeBlock(obj->ext);
    FreeBlock(obj);
}

// The point is at the feet: with halfHeight 824 and point y 100 the centre lies at y 924. An
// object linked in the grid also has its bounds noted there.
void GOBJ_SetPosition(GOBJ* obj, const float* point) {
    obj->centre[0] = point[0];
    obj->centre[1] = point[1] + obj->halfHeight;
    obj->centre[2] = point[2];
    if (obj->gridCell >= 0) OLIST_NoteBounds(obj);
}

// The rotations do not commute, so the order heading, z, x must stay as it is for the same angles
// to give the same pose.
void GOBJ_SetMatrixFromAngles(GOBJ* obj) {
    Mat3_Identity(obj->matrix);
    Mat3_RotateY(obj->matrix, obj->angles[1]);
    Mat3_RotateZ(obj->matrix, obj->angles[2]);
    Mat3_RotateX(obj->matrix, obj->angles[0]);
}

void GOBJ_CalcBoundRadius(GOBJ* obj) {
    float m = obj->radius > obj->halfHeight ? obj->radius : obj->halfHeight;
    obj->centreOffset[0] = 0;
    obj->centreOffset[1] = obj->halfHeight;
    obj->centreOffset[2] = 0;
    // Half the diagonal of a cube with side 2m, which is m times the square root of 3. The
    // creation sizes give m = 824 and a radius of about 1427.
    obj->boundRadius = std::sqrt(3.0f * (2 * m) * (2 * m)) / 2;
}

int WorldTagToIndex(int worldTag) {
    if (worldTag < 0) return -1;
    int section = worldTag / kWorldTagSection;
    // Passed on without a range check, so callers must test the index against MAX_WORLDTAGS
    // themselves, as WorldTag_Lookup does.
    if (section == 0) return worldTag;
    if (section > MAX_WORLDTAG_SECTIONS) return -1;
    // Tag 300025 is section 3, entry 25, and gives gWorldTagBase[3] + 25; tag 1600007 is section
    // 16 and gives gWorldTagBase[0] + 7.
    int base = gWorldTagBase[section == MAX_WORLDTAG_SECTIONS ? 0 : section];
    int index = base + worldTag % kWorldTagSection;
    if (index < 0 || index >= MAX_WORLDTAGS) return -1;
    return index;
}

// An entry exists when it is not 0. Building pieces count their entries in gNumWorldTags, but a
// terrain spoke's blocks set theirs by their list ids without counting them: the count bounds
// nothing here.
int32_t WorldTag_Lookup(int worldTag) {
    int index = WorldTagToIndex(worldTag);
    return index >= 0 && index < MAX_WORLDTAGS ? gOBJTag[index] : 0;
}
