// Placing items in the world: spilled from containers, dropped, scattered and created.
#include <cmath>
#include <cstring>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "net/item_messages.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/object_create.h"
#include "objects/object_ext.h"
#include "objects/object_grid.h"
#include "objects/object_motion.h"
#include "objects/object_use.h"
#include "objects/treasure.h"
#include "objects/world_items.h"
#include "shell/debug_log.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "world/bsp.h"
#include "world/terr_objects.h"
#include "world/world_collision.h"

namespace {
constexpr int kFallingItem = 196;       // this item record always falls
constexpr float kThrowDistance = 2048;  // the point a thrown item is pushed towards
constexpr float kThrowUp = 4096;
constexpr float kThrowForce = 4096;

// True on a machine that is in a network game without hosting it. The creating functions return -1
// there, so such a machine makes no items through them.
bool Joiner() { return gNetState.running && !gNetState.isHost; }
bool HasModel(int itemRec) { return Item_IdInTable(itemRec) && Item_Def(itemRec).modelId > 0; }

// Null means the point lies in no BSP piece; PUTITEM then uses the terrain floor instead of the
// piece's collision.
const BSPMap* PieceAt(const float* p) {
    const int piece = FindBSPAtPoint(p);
    return piece >= 0 && piece < MAX_BSP_PIECES ? BSPMapTable[piece].map : nullptr;
}

bool InOpen(const BSPMap* map, const float* p) {
    float local[3];
    return BSP_PointInEmpty(map, BSP_WorldToLocal(map, p, local), 0, 0);
}

// Replaces the object's extension with one holding a copy of the instance, so the caller keeps its
// own. A null instance leaves the extension as it was.
void AttachInstance(int index, const ItemInstance* instance) {
    if (!instance) return;
    FreeIfSet(gTerrObjExt[index]);
    ObjectExt* ext = NewObjectExt(index, OBJEXT_ITEM);
    std::memcpy(&ext->item, instance, sizeof(ItemInstance));
    gTerrObjExt[index] = ext;
}

// Only the horizontal offset to the target is used; the upward part is fixed at 4096, twice the
// throw distance, so the push is steep.
void Throw(GOBJ* obj, const float* from, float heading) {
    float target[3];
    PointAtHeading(from, target, heading, kThrowDistance, 0);
    const float dir[3] = {target[0] - from[0], kThrowUp, target[2] - from[2]};
    SetObjectImpulse(obj, dir, kThrowForce);
}

void Announce(int index) {
    TerrQuad_AddItemObject(index);
    NetMsg_NEWITEM(index, 0);
}
}  // namespace

// Picks a point on a ring around P, settles it against the BSP or the terrain, then creates the
// item with a random turn. The instance is attached before the announcement. Returns the object
// index, or -1 when nothing was created.
int PUTITEM(int itemRec, const float* P, float lift, int spread, int flags, const ItemInstance* instance) {
    if (Joiner() || !HasModel(itemRec)) return -1;
    const uint32_t h = Rand_Below(kAngleUnits);
    const int half = spread / 2;
    // The distance runs from half the spread up to just below all of it: 512 gives 256 to 511. A
    // spread of 0 or 1 gives 0.
    const float d = static_cast<float>(half + static_cast<int>(half > 0 ? Rand_Below(static_cast<uint32_t>(half)) : 0));
    float at[3] = {P[0] + d * gSinTable[h], P[1] + lift, P[2] + d * gCosTable[h]};
    bool lifted = false;
    if (const BSPMap* map = PieceAt(P)) {
        if (!InOpen(map, P)) DebugLog("PUTITEM ERROR - INVALID BSP ORIGIN WBASE IREC: %d", itemRec);
        // Sweeping from P, rather than placing the item at the chosen point directly, lets
        // collision take part when something lies between the two.
        MoveWithCollision(gWorldGrid, P, at, 0, 0, 256.0f);
        // The piece is looked up again because the sweep may end in a different one from where it
        // began.
        if (const BSPMap* end = PieceAt(at)) lifted = BSP_RaiseOutOfContents(end, at) != 0;
    } else {
        float floor[3] = {at[0], at[1], at[2]};
        DropPointToFloor(gWorldGrid, floor, 128.0f);
        // The floor can only raise the item: with the floor at 100, a height of 60 becomes 100
        // while 300 stays.
        if (floor[1] > at[1]) at[1] = floor[1];
    }
    const float angles[3] = {0.0f, static_cast<float>(Rand_Below(kAngleUnits)), 0.0f};
    const int index = CreateItemObject(itemRec, at, angles, flags);
    if (index < 0 || !gTerrObj[index]) return -1;
    GOBJ* o = gTerrObj[index];
    if (itemRec == kFallingItem) o->flags &= ~GOBJF_RESTING;
    if (lifted) o->motionState |= 0x10;
    AttachInstance(index, instance);
    Announce(index);
    return index;
}

// Places an item near O facing the given heading, corrects its base for the turn about its centre,
// then throws it out at an angle chosen by side. Unlike PUTITEM it does not sweep to the point; it
// tests the point and falls back to O.
int BOXITEM(int itemRec, const float* O, const float* angles, int spread, int side, int32_t owner,
            const ItemInstance* instance) {
    if (Joiner() || !HasModel(itemRec)) return -1;
    const uint32_t h = Rand_Below(kAngleUnits);
    const float d = static_cast<float>(spread > 0 ? Rand_Below(static_cast<uint32_t>(spread)) : 0);
    float at[3] = {O[0] + d * gSinTable[h], O[1], O[2] + d * gCosTable[h]};
    if (at[1] == 0.0f) at[1] = 1.0f;
    const BSPMap* map = PieceAt(at);
    if (map && !InOpen(map, at)) {
        DebugLog("BOXITEM ERROR - INVALID BSP VALIDPOS OBASE IREC: %d", itemRec);
        const BSPMap* origin = PieceAt(O);
        if (origin && !InOpen(origin, O)) DebugLog("BOXITEM ERROR - INVALID BSP ORIGIN WBASE IREC: %d", itemRec);
        std::memcpy(at, O, sizeof at);
    }
    const float heading = angles[1];
    const float turned[3] = {0.0f, heading, 0.0f};
    const int index = CreateItemObject(itemRec, at, turned, 0x2);
    if (index < 0 || !gTerrObj[index]) return -1;
    AttachInstance(index, instance);
    GOBJ* o = gTerrObj[index];
    // Unlinked while base still holds the position it was created at; the base changes below, and
    // the object is linked again only once it is final.
    REMOLIST(o, o->base);
    // Turned about its centre: the turned centre lands on the candidate point.
    GOBJ_SetMatrixFromAngles(o);
    const float* c = o->centreOffset;
    // Subtracts the turned centre offset: with no turn, an offset of 10 along x and a candidate x
    // of 100 give a base x of 90.
    for (int k = 0; k < 3; ++k)
        o->base[k] = at[k] - (c[0] * o->matrix[k] + c[1] * o->matrix[3 + k] + c[2] * o->matrix[6 + k]);
    // Only the horizontal correction is kept; the height stays that of the candidate point.
    o->base[1] = at[1];
    if (map && !InOpen(map, o->base)) {
        DebugLog("BOXITEM ERROR - INVALID BSP CENTERROT OBASE IREC: %d", itemRec);
        std::memcpy(o->base, at, sizeof at);
    }
    ADDOLIST(o, o->base);
    GOBJ_SetPosition(o, o->base);
    RelinkTerrObject(gWorldGrid, o, o->base, o->angles);
    o->owner = owner;
    // Each side is 64 angle units from the next: side 0 throws at heading - 128, side 2 straight
    // along the heading, side 4 at heading + 128.
    Throw(o, at, heading + static_cast<float>(side * 64 - 128));
    Announce(index);
    return index;
}

// Drops from 256 above the point and puts the item on the world item list, so that
// UpdateWorldItemList can later remove it.
int DropItemAt(int itemRec, const float* point, int spread, const ItemInstance* instance) {
    const int index = PUTITEM(itemRec, point, 256.0f, spread, 0x2, instance);
    if (index >= 0) AddWorldItemList(index);
    return index;
}

// Places the item through PUTITEM, then sets its owner and throws it in a pseudo-random direction.
// It is not put on the world item list here.
int ScatterItemObject(int itemRec, const float* point, float lift, int spread, int flags, const ItemInstance* instance,
                      int32_t owner) {
    const int index = PUTITEM(itemRec, point, lift, spread, flags | 0x2, instance);
    if (index < 0) return -1;
    GOBJ* o = gTerrObj[index];
    o->owner = owner;
    // The seed is stepped by multiplication and the heading taken from its high bits, since the
    // low bits of such a sequence vary least.
    gRandSeed *= 31415821u;
    Throw(o, o->base, static_cast<float>(gRandSeed >> 22));
    return index;
}

// Uses the given point and angles as they are, with no spread, collision sweep or floor test.
int CreateWorldItem(int itemRec, const float* point, const float* angles, int mark) {
    if (Joiner() || !HasModel(itemRec)) return -1;
    const int index = CreateItemObject(itemRec, point, angles, 0);
    if (index < 0 || !gTerrObj[index]) return -1;
    TerrQuad_AddItemObject(index);
    // Set before the message goes out, which carries the same mark.
    if (mark) gTerrObj[index]->flags |= GOBJF_MARKED;
    NetMsg_NEWITEM(index, mark);
    return index;
}

namespace {
void RaisedPosition(int row, float raise, float* out) {
    const MonsterData& m = Monster[row];
    out[0] = m.position[0];
    out[1] = m.position[1] + raise;
    out[2] = m.position[2];
}
}  // namespace

// A bad row yields the origin, and a creature without a body object yields its plain position.
void Creature_DropPoint(int row, float* out) {
    out[0] = out[1] = out[2] = 0.0f;
    if (!Monster_RowInTable(row)) return;
    const GOBJ* body = Monster[row].obj;
    RaisedPosition(row, body ? body->halfHeight : 0.0f, out);
}

void Creature_ModelDropPoint(int row, float* out) {
    out[0] = out[1] = out[2] = 0.0f;
    if (Monster_RowInTable(row)) RaisedPosition(row, Monster[row].modelOffset[1], out);
}

// The spread of 512 lands the item 256 to 511 units from the creature before collision is applied.
int DropItemAtCreature(int row, int itemRec) {
    if (itemRec == 0 || !Monster_RowInTable(row) || !Monster[row].inUse) return -1;
    float at[3];
    Creature_DropPoint(row, at);
    const int index = DropItemAt(itemRec, at, 512, nullptr);
    if (index >= 0) PlayObjectSound(index, 64);
    return index;
}

// Picks one eligible loot entry with equal odds, then rolls that entry's own chance, so at most
// one item drops. With three candidates, an entry of 30 percent succeeds one time in ten overall.
void DropMonsterTreasure(int row) {
    // The row is checked before Monster is indexed, and party rows never drop loot here.
    if (row < kPartyRows || !Monster_RowInTable(row) || !Monster[row].inUse || !Monster[row].rec ||
        !Monster[row].rec->treasure[0])
        return;
    TreasureTable table;
    TreasureTable_Decode(Monster[row].rec->treasure[0], &table);
    TreasureEntry* candidates[kTreasureTableEntries];
    int n = 0;
    // Experience entries and second-kind dice entries of 100 percent or more are left out.
    for (TreasureEntry& e : table.entry)
        if (e.kind == TREASURE_DICE || e.kind == TREASURE_LISTS || (e.kind == TREASURE_DICE2 && e.chance < 100))
            candidates[n++] = &e;
    if (n == 0) return;
    TreasureEntry& e = *candidates[Rand_Below(static_cast<uint32_t>(n))];
    if (static_cast<int>(Rand_Below(100)) >= e.chance) return;
    int32_t item = 0;
    if (e.kind == TREASURE_LISTS) {
        // RollTreasureList writes into the array it is given, so it gets a local copy.
        int32_t lists[3] = {e.a, e.b, e.c};
        item = RollTreasureList(lists, e.listA, e.listB);
    } else {
        item = RollDice(e.a, e.b, e.c);
    }
    // Dice can produce a number outside the item table, so this must come before Item_Def.
    if (!Item_IdInTable(item)) return;
    const ItemDef& d = Item_Def(item);
    static constexpr int kDroppedClasses[] = {1, 4, 5, 7, 8, 9, 11, 14, 17, 20, 21, 22};
    bool dropped = false;
    for (int c : kDroppedClasses) dropped = dropped || d.itemClass == c;
    // Flag 0x1 is the one the world item list treats as never counted down; such items are not
    // dropped as loot.
    if (!(d.flags & 0x1) && dropped) DropItemAtCreature(row, item);
}
