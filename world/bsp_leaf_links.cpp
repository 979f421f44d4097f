// Per-leaf object lists of a BSP piece: each object's feet are listed in the leaf that holds
// its base point, its head in the leaf that holds its head point, so that the drawer queues
// exactly the objects of the leaves it can see.
#include "objects/gobj.h"
#include "world/bsp_local.h"

namespace {

// One of the two links of an object.
struct Link {
    GOBJ** next;
    int32_t* leaf;
    int16_t* bsp;
};

// The Link holds pointers into the object itself, so a write through it changes obj, and it must
// not outlive obj.
Link FeetLink(GOBJ* obj) { return Link{&obj->feetNext, &obj->feetLeaf, &obj->feetBsp}; }
Link HeadLink(GOBJ* obj) { return Link{&obj->headNext, &obj->headLeaf, &obj->headBsp}; }

GOBJ** FeetNextOf(GOBJ* obj) { return &obj->feetNext; }
GOBJ** HeadNextOf(GOBJ* obj) { return &obj->headNext; }

void ResetLink(const Link& link) {
    *link.next = nullptr;
    *link.leaf = -1;
    *link.bsp = -1;
}

// `at` points at the pointer that leads to the current object, first the list head and then some
// object's next field, so one assignment removes obj whether it is first or further down. The
// link's fields are reset even when no list held obj.
void Unlink(BSPMap* map, GOBJ* obj, GOBJ** lists, Link link, GOBJ** (*nextOf)(GOBJ*)) {
    int leaf = *link.leaf;
    if (map && lists && leaf >= 0 && leaf < map->numLeafs && lists[leaf]) {
        GOBJ** at = &lists[leaf];
        while (*at && *at != obj) at = nextOf(*at);
        if (*at == obj) *at = *link.next;
    }
    ResetLink(link);
}

// A new object goes to the end of the list. If obj is already there, only its recorded leaf and
// piece are refreshed: its next pointer must stay, because the objects after it hang from it. A
// leaf out of range changes nothing.
void LinkInto(BSPMap* map, GOBJ* obj, GOBJ** lists, Link link, GOBJ** (*nextOf)(GOBJ*), int leaf, int bspIndex) {
    if (leaf < 0 || !map || !lists || leaf >= map->numLeafs) return;
    GOBJ** at = &lists[leaf];
    while (*at) {
        if (*at == obj) {
            *link.leaf = leaf;
            *link.bsp = static_cast<int16_t>(bspIndex);
            return;
        }
        at = nextOf(*at);
    }
    *at = obj;
    *link.next = nullptr;
    *link.leaf = leaf;
    *link.bsp = static_cast<int16_t>(bspIndex);
}

// The map a link's recorded piece names, or null (an empty slot or a piece already gone).
BSPMap* RecordedMap(int16_t bsp) {
    if (bsp < 0 || bsp >= gBSPCount || bsp >= MAX_BSP_PIECES) return nullptr;
    return BSPMapTable[bsp].map;
}

}  // namespace

void BSP_ClearLeafLinks(BSPMap* map) {
    if (!map) return;
    for (int i = 0; i < map->numLeafs; ++i) {
        if (map->leafEntities) map->leafEntities[i] = nullptr;
        if (map->leafObjects) map->leafObjects[i] = nullptr;
    }
}

int BSP_LeafAtPoint(const BSPMap* map, const float* world) {
    float local[3];
    BSP_WorldToLocal(map, world, local);
    return BSP_PointLeaf(map, local, 0);
}

void BSP_UnlinkEntityNode(BSPMap* map, GOBJ* obj) {
    Unlink(map, obj, map ? map->leafEntities : nullptr, FeetLink(obj), FeetNextOf);
}

void BSP_UnlinkObject(BSPMap* map, GOBJ* obj) {
    Unlink(map, obj, map ? map->leafObjects : nullptr, HeadLink(obj), HeadNextOf);
}

void BSP_LinkEntityNode(BSPMap* map, GOBJ* obj, int leaf, int bspIndex) {
    LinkInto(map, obj, map->leafEntities, FeetLink(obj), FeetNextOf, leaf, bspIndex);
}

void BSP_LinkObject(BSPMap* map, GOBJ* obj, int leaf, int bspIndex) {
    LinkInto(map, obj, map->leafObjects, HeadLink(obj), HeadNextOf, leaf, bspIndex);
}

void BSP_RelinkEntityNode(BSPMap* map, GOBJ* obj, int bspIndex, const float* world) {
    int leaf = BSP_LeafAtPoint(map, world);
    if (leaf == obj->feetLeaf && static_cast<int16_t>(bspIndex) == obj->feetBsp) return;
    // The old list must be left before the new one is joined, because obj has a single feetNext:
    // LinkInto sets it to null, which would cut off whatever followed obj in the old list. With
    // the recorded piece gone, only the fields are reset.
    if (obj->feetLeaf != -1 && obj->feetBsp != -1) {
        BSPMap* old = RecordedMap(obj->feetBsp);
        if (old) BSP_UnlinkEntityNode(old, obj);
        else ResetLink(FeetLink(obj));
    }
    BSP_LinkEntityNode(map, obj, leaf, bspIndex);
}

void BSP_RelinkObject(BSPMap* map, GOBJ* obj, int bspIndex, const float* world) {
    int leaf = BSP_LeafAtPoint(map, world);
    // Leaf and piece must both match, since leaf numbers start from 0 in each piece: leaf 5 of
    // piece 1 is not leaf 5 of piece 2.
    if (leaf == obj->headLeaf && static_cast<int16_t>(bspIndex) == obj->headBsp) return;
    if (obj->headLeaf != -1 && obj->headBsp != -1) {
        BSPMap* old = RecordedMap(obj->headBsp);
        if (old) BSP_UnlinkObject(old, obj);
        else ResetLink(HeadLink(obj));
    }
    BSP_LinkObject(map, obj, leaf, bspIndex);
}

GOBJ* BSP_FindKind2EntityNode(const BSPMap* map, const float* world) {
    int leaf = BSP_LeafAtPoint(map, world);
    if (leaf < 0 || leaf >= map->numLeafs || !map->leafEntities) return nullptr;
    // New links are appended, so among several matches the one linked earliest is found.
    for (GOBJ* obj = map->leafEntities[leaf]; obj; obj = obj->feetNext)
        if (obj->kind == 2) return obj;
    return nullptr;
}
