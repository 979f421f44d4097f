// Items leaving creatures: attachments turned into world items where they hang, droppable
// attachments shaken off, and the loot of dead creatures and NPCs (dropped to the ground or
// put in the corpse's loot bag). Single player or host only.
#include <cstring>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "creatures/monster_data.h"
#include "net/item_messages.h"
#include "net/net_state.h"
#include "objects/creature_attach_points.h"
#include "objects/gobj.h"
#include "objects/object_attach.h"
#include "objects/object_grid.h"
#include "objects/object_use.h"
#include "objects/world_items.h"
#include "render/model_manager.h"
#include "script/npc_data.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "shell/status_message.h"
#include "world/bsp.h"
#include "world/terr_objects.h"
#include "world/world_collision.h"

namespace {
constexpr int kDropSpread = 512;
constexpr int kDropSound = 64;
constexpr uint16_t kInstHandled = 0x80;  // a carried instance already dealt with by the loot pass
constexpr uint16_t kInstKept = 0x40;     // a carried or stocked instance that never drops
constexpr uint16_t kMotionLifted = 0x10;
constexpr int kLootSlots = 10;
constexpr int kCarriedLoot = 10;  // carried slots the loot rules look at

// True on a machine that joined another's game. The loot and attachment passes return at once
// there, so that only the host creates the items.
bool Joiner() { return gNetState.running && !gNetState.isHost; }

GOBJ* BodyOf(int row) {
    if (!Monster_RowInTable(row) || !Monster[row].inUse) return nullptr;
    return Monster[row].obj;
}

// Accepts null, so callers can pass any entry of the attach array. A slot marked released does not
// count even while it is still in use.
bool SlotDroppable(const GOBJAttachSlot* s) {
    return s && (s->flags & ATTACHSLOT_INUSE) && !(s->flags & ATTACHSLOT_RELEASED) && s->object;
}

// Null when the point lies in no map piece, or in one without a map.
const BSPMap* PieceAt(const float* p) {
    const int piece = FindBSPAtPoint(p);
    return piece >= 0 && piece < MAX_BSP_PIECES ? BSPMapTable[piece].map : nullptr;
}

// The creature's position raised by its body's half height.
void DropPoint(int row, float* out) {
    const MonsterData& m = Monster[row];
    std::memcpy(out, m.position, sizeof m.position);
    if (m.obj) out[1] += m.obj->halfHeight;
}

// The quest marker of an item: the top bit of its pick-up word.
bool QuestMarked(const ItemDef& d) { return (static_cast<uint16_t>(d.pickupTrigger) & 0x8000) != 0; }

// Loot of these creature kinds always goes to the ground.
bool KindKeepsNoBag(int kind) {
    static constexpr int kKinds[] = {53, 56, 85, 156, 157};
    for (int k : kKinds)
        if (k == kind) return true;
    return false;
}

// Drops or bags item `item` of a dying creature; the new world object index or -1.
struct LootPass {
    int row;
    float point[3];
    int firstDropped = -1;

    // The bag takes an item only if it is no document, has no quest marker, the creature's kind
    // allows a bag and a slot is free. Once lootLeft reaches 10, further items go to the ground.
    bool Bags(const ItemDef& d) const {
        const MonsterData& m = Monster[row];
        return d.documentNumber <= 0 && !QuestMarked(d) && !KindKeepsNoBag(m.modelKind) && m.lootLeft < kLootSlots;
    }
    void Bag(int item) {
        MonsterData& m = Monster[row];
        // Call only after Bags() agreed, since the array bound is checked there. The bag keeps
        // just the item number, not the state of the instance.
        m.loot[m.lootLeft++] = item;
    }
    void Drop(int item, ItemInstance* instance) {
        // The magic level is a fifth of the creature's level plus 0 or 1, and at least 1. Level 23
        // gives 4 or 5; level 3 gives 0 or 1, so always 1.
        const int level = static_cast<int>(Rand_Below(2)) + GetMonsterLevel(row) / 5;
        Item_RollMagic(instance, level < 1 ? 1 : level);
        const int index = DropItemAt(item, point, kDropSpread, instance);
        if (index >= 0 && firstDropped < 0) firstDropped = index;
    }
};

// Takes world item `index` off the grid, places it in the open and on the floor below its
// attach point, and puts it back in every list.
void SettleDroppedAttachment(int row, int index) {
    GOBJ* o = gTerrObj[index];
    const MonsterData& m = Monster[row];
    // Must come before base changes: the list entry is found by the position the object was filed
    // under.
    REMOLIST(o, o->base);
    const BSPMap* map = PieceAt(m.position);
    if (map) {
        float to[3] = {o->base[0], o->base[1], o->base[2]};
        // Moves from the creature towards the attach point and stops at what is in the way, so an
        // item held through a wall ends up on the creature's side of it.
        MoveWithCollision(gWorldGrid, m.position, to, 0, 0, 256.0f);
        std::memcpy(o->base, to, sizeof to);
    }
    float floor[3] = {o->base[0], o->base[1], o->base[2]};
    DropPointToFloor(gWorldGrid, floor, map ? 1.0f : 128.0f);
    // The floor only ever raises the item. When the floor is lower, the item keeps its height,
    // with the resting flag already cleared by ZEMAttachToItem.
    if (floor[1] > o->base[1]) o->base[1] = floor[1];
    if (map && BSP_RaiseOutOfContents(map, o->base)) o->motionState |= kMotionLifted;
    // Filed again only now that base is final; the grid, the object's position and the item lists
    // must all agree on it.
    ADDOLIST(o, o->base);
    GOBJ_SetPosition(o, o->base);
    RelinkTerrObject(gWorldGrid, o, o->base, o->angles);
    AddWorldItemList(index);
    TerrQuad_AddItemObject(index);
}

// Handles only attachments on a bone code, not those on named points. With onlyExpired it also
// counts down their timers, so that mode has to run once per frame.
void DropAttachments(int row, bool onlyExpired) {
    if (Joiner()) return;
    GOBJ* body = BodyOf(row);
    if (!body) return;
    for (int slot = 0; slot < kGOBJAttachSlots; ++slot) {
        const GOBJAttachSlot* s = body->attach[slot];
        if (!SlotDroppable(s) || !(s->code & ATTACH_BONE)) continue;
        // The item drops in the frame that would use up its timer. With 16 ms frames a timer of 40
        // goes to 24, then 8, and then the item falls.
        if (onlyExpired && s->object->timer > gFrameMs) {
            s->object->timer -= gFrameMs;
            continue;
        }
        // Kept now because ZEMAttachToItem clears the slot, and the network message still needs
        // the code.
        const int code = s->code;
        const int index = ZEMAttachToItem(row, slot);
        if (index < 0) continue;
        SettleDroppedAttachment(row, index);
        NetMsg_DETACHITEM(row, slot, index, code);
    }
}
}  // namespace

// Frees the object from its slot and makes it a world item at the same place and orientation.
// Returns its world object index, or -1 with the attachment left as it was if the slot holds
// nothing droppable or the bone cannot be read.
int ZEMAttachToItem(int row, int slot) {
    GOBJ* body = BodyOf(row);
    if (!body || slot < 0 || slot >= kGOBJAttachSlots || !SlotDroppable(body->attach[slot])) return -1;
    GOBJ* obj = body->attach[slot]->object;
    float position[3], matrix[9];
    // Read while the object is still attached: the slot's code is needed, and a failure here must
    // leave the slot untouched.
    if (GetCreatureBoneTransform(row, body->attach[slot]->code, position, matrix) != 0) {
        ShowStatusMessage("ZEM: ZEMAttachToItem GETMONSTERBONE FAILURE");
        return -1;
    }
    ClearAttachSlot(body, slot);
    std::memcpy(obj->base, position, sizeof position);
    const float bodyScale = body->model ? body->model->scale : 0.0f;
    if (bodyScale != 0.0f) {
        const float own = obj->model ? obj->model->scale : 0.0f;
        // The bone's matrix carries the body's scale, which is swapped for the item's own. With
        // body scale 2 and item scale 0.5, an entry of 2 becomes 2 / 2 * 0.5 = 0.5.
        for (float& v : matrix) v = v / bodyScale * own;
    }
    const int index = AttachToItemObject(obj);
    GetAnglesFromMatrix(obj->angles, matrix);
    GOBJ_SetMatrixFromAngles(obj);
    obj->fallTimer = 0;
    obj->flags &= ~GOBJF_RESTING;
    ADDOLIST(obj, obj->base);
    GOBJ_SetPosition(obj, obj->base);
    RelinkTerrObject(gWorldGrid, obj, obj->base, obj->angles);
    return index;
}

int DropAttachedItem(int row, int code, int falls) {
    const int slot = FindAttachSlot(row, code);
    if (slot < 0) return -1;
    const int index = ZEMAttachToItem(row, slot);
    if (index < 0) return -1;
    GOBJ* o = gTerrObj[index];
    // ZEMAttachToItem has already cleared the resting flag; a zero `falls` sets it again so that
    // the item stays where it hung.
    if (falls)
        o->flags &= ~GOBJF_RESTING;
    else
        o->flags |= GOBJF_RESTING;
    // Kept in the terrain list like every other item put into the outdoor world.
    TerrQuad_AddItemObject(index);
    NetMsg_DETACHITEM(row, slot, index, code);
    return index;
}

void DropAllAttachedItems(int row) { DropAttachments(row, false); }

void DropExpiredAttachments(int row) { DropAttachments(row, true); }

// Works in two passes: first quest items and attachments are collected by number and judged by
// their item flags, then the remaining carried instances are bagged or dropped as they are.
void DropCreatureLoot(int, int row) {
    if (Joiner() || !BodyOf(row)) return;
    MonsterData& m = Monster[row];
    LootPass pass{row, {}};
    DropPoint(row, pass.point);
    m.lootLeft = 0;

    // The always-dropped carried items, then the attachments worth taking.
    int collected[kCarriedLoot + kGOBJAttachSlots];
    // Cannot overflow: each carried slot and each attach slot adds at most one entry.
    int n = 0;
    for (int i = 0; i < kCarriedLoot; ++i) {
        ItemInstance& inst = m.items[i];
        if (!Item_IdInTable(inst.itemId) || !(Item_Def(inst.itemId).flags & ITEM_QUEST)) continue;
        collected[n++] = inst.itemId;
        // Marks the slot so that the second pass does not drop the same item again.
        inst.flags |= kInstHandled;
    }
    for (const GOBJAttachSlot* s : m.obj->attach) {
        if (!SlotDroppable(s) || !(s->object->tag & OBJTAG_ATTACH)) continue;
        const int item = s->object->tag & 0xFFFF;
        if (!Item_IdInTable(item)) continue;
        const ItemDef& d = Item_Def(item);
        if ((d.flags & ITEM_NO_DROP) || d.itemClass == ITEMCLASS_ARROW ||
            (d.itemClass == ITEMCLASS_WEAPON && d.subtype == 1))
            continue;
        // An attachment that shows an item already collected, such as a carried quest item, is not
        // dropped twice.
        bool seen = false;
        for (int k = 0; k < n; ++k) seen = seen || collected[k] == item;
        if (!seen) collected[n++] = item;
    }
    for (int k = 0; k < n; ++k) {
        const int item = collected[k];
        const ItemDef& d = Item_Def(item);
        // Later rules override earlier ones. ITEM_NO_DROP and ITEM_MISSILE forbid the drop,
        // ITEM_STOCK lets one in three through, and a quest flag or marker forces it. An item with
        // a document number drops even if the rest say no.
        bool drops = !(d.flags & ITEM_NO_DROP);
        if (d.flags & ITEM_MISSILE) drops = false;
        if (drops && (d.flags & ITEM_STOCK)) drops = Rand_Below(3) == 0;
        if ((d.flags & ITEM_QUEST) || QuestMarked(d)) drops = true;
        if (!drops && d.documentNumber <= 0) continue;
        if (pass.Bags(d)) {
            pass.Bag(item);
            continue;
        }
        // Only the item number was collected, so a dropped item gets a new instance.
        ItemInstance inst;
        Item_MakeInstance(&inst, item, ITEMAMOUNT_NEW);
        pass.Drop(item, &inst);
    }
    // The rest of what it carried.
    for (int i = 0; i < kCarriedLoot; ++i) {
        ItemInstance& inst = m.items[i];
        if (!Item_IdInTable(inst.itemId) || (inst.flags & (kInstHandled | kInstKept | INST_EQUIPPED))) continue;
        const ItemDef& d = Item_Def(inst.itemId);
        if (d.flags & ITEM_MISSILE) continue;
        if (pass.Bags(d)) {
            pass.Bag(inst.itemId);
        } else {
            // A copy, because Drop rolls magic into the instance it is given.
            ItemInstance copy = inst;
            pass.Drop(inst.itemId, &copy);
        }
        // The slot is emptied whether the item was bagged or dropped, so it cannot be handed out
        // again.
        inst = ItemInstance{};
    }
    // One sound at the first dropped item stands for the whole pass; if everything was bagged
    // there is none.
    if (pass.firstDropped >= 0) PlayObjectSound(pass.firstDropped, kDropSound);
}

// Drops only items flagged ITEM_QUEST, first from the NPC's store and then from what it carries.
// Nothing goes into a loot bag.
void DropNPCItems(int row) {
    if (Joiner() || !BodyOf(row)) return;
    MonsterData& m = Monster[row];
    float point[3];
    DropPoint(row, point);
    int first = -1;
    // Returns true when the item was taken out of its slot, which tells the store loop to clear
    // the matching price.
    const auto drop = [&](ItemInstance& inst) {
        if (!Item_IdInTable(inst.itemId) || (inst.flags & kInstKept) || !(Item_Def(inst.itemId).flags & ITEM_QUEST))
            return false;
        const int index = DropItemAt(inst.itemId, point, kDropSpread, nullptr);
        if (index >= 0 && first < 0) first = index;
        inst = ItemInstance{};
        return true;
    };
    NPCDialogRec* npc = m.npcNumber != 0 ? m.npc : nullptr;
    if (npc && npc->storeItems) {
        const int count = npc->storeCount < kMaxStoreSlots ? npc->storeCount : kMaxStoreSlots;
        for (int i = 0; i < count; ++i)
            if (drop(npc->storeItems[i]) && npc->storePrices) npc->storePrices[i] = 0;
    }
    for (int i = 0; i < kCarriedLoot; ++i) drop(m.items[i]);
    if (first >= 0) PlayObjectSound(first, kDropSound);
}
