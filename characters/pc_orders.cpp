// Pending orders: cleared on spoke entry, by the movement code and by the PC update; filled
// only by peers' order messages. The owner's machine walks each one to its target.
#include "characters/pc_orders.h"

#include <cmath>

#include "creatures/creature_turning.h"
#include "creatures/melee_hit.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "net/net_state.h"
#include "net/object_use_messages.h"
#include "net/order_messages.h"
#include "objects/gobj.h"
#include "shell/level_services.h"
#include "shell/view_projection.h"

// Holds one order per hero and turns it into a network request once the hero stands near enough.
// PCOrder_Execute drops the orders of heroes that are not active, hands go-to orders to GoTo, and
// passes give and object orders to ActWithin, which either sends and clears or marks the order as
// waiting. Clearing goes through ClearOne, so each clear is followed by an order message. Movement
// is not started here: this code measures distances and decides when an order ends.
PCOrder gPCOrders[kPartySize];

namespace {

constexpr int kGiveHandMode = 13;  // the hero holds an item out to give it

// Without a running network game each row counts as local, so owner ids matter only in a network
// game.
bool OwnedLocally(int row) { return !gNetState.running || gPCData[row].owner == gNetState.localPlayerId; }

// Slot and target keep their old values; the kind alone marks an order as empty. The message comes
// after the writes so that it goes out for the emptied order.
void ClearOne(int row) {
    gPCOrders[row].kind = PCORDER_NONE;
    gPCOrders[row].waiting = 0;
    NetMsg_PCORDERS(row);
}

float BodyRadius(int row) { return Monster[row].obj ? Monster[row].obj->radius : 0.0f; }

const GOBJ* WorldObject(int index) { return index >= 0 && index < MAX_WORLDOBJECTS ? gTerrObj[index] : nullptr; }

// Kinds that walk to a world object: the reach beyond the hero's radius, or -1 for others.
float ObjectReach(int kind, float radius) {
    // Small objects count as 512 wide: a switch of radius 100 gives 1,024, one of radius 600 gives
    // 1,112. The caller adds the hero's own radius.
    const float wide = std::fmax(radius, 512.0f);
    switch (kind) {
        case PCORDER_TAKE:
            return 768.0f;
        case PCORDER_INSPECT:
            return radius + 256.0f;
        case PCORDER_SWITCH:
        case PCORDER_SMASH:
            return wide + 512.0f;
        case PCORDER_FOUNTAIN:
            return wide + 128.0f;
        default:
            return -1.0f;
    }
}

void SendObjectRequest(int row, int kind, int object) {
    switch (kind) {
        case PCORDER_TAKE:
            NetMsg_REQITEM(row, object, 0);
            break;
        case PCORDER_INSPECT:
            NetMsg_INSPECT(row, object);
            break;
        case PCORDER_SWITCH:
            NetMsg_HITSW(row, object);
            break;
        case PCORDER_SMASH:
            NetMsg_SMASH(row, object);
            break;
        case PCORDER_FOUNTAIN:
            NetMsg_FOUNTAIN(row, object);
            break;
        default:
            break;
    }
}

// Sends the request when the hero is within `reach` of the target, else keeps walking.
void ActWithin(int row, int target, float reach, bool creature, void (*send)(int row)) {
    if (InRangeOfTarget(row, target, reach, creature ? 1 : 0)) {
        // The request must go first, because `send` reads the kind from the table and ClearOne
        // resets it.
        send(row);
        ClearOne(row);
    } else {
        PCOrder_SetWaiting(row);
    }
}

void SendOrderRequest(int row) {
    const PCOrder& o = gPCOrders[row];
    if (o.kind == PCORDER_GIVE)
        NetMsg_GIVEITEM(row, o.target & 0xFFFF, o.slot);
    else
        SendObjectRequest(row, o.kind, o.target);
}

// Indexes Monster directly, so the caller checks the row with Monster_RowInTable first. The dead
// test leaves out rows below kPartyRows, so a fallen hero can still be a go-to target.
bool CreatureGone(int target) {
    const MonsterData& t = Monster[target];
    return !t.inUse || (t.flags & (MONF_INACTIVE | MONF_FADING)) || (target >= kPartyRows && t.lifeState >= LIFE_DEAD);
}

void GoTo(int row) {
    const PCOrder& o = gPCOrders[row];
    const MonsterData& m = Monster[row];
    // Height is ignored, and the distance runs to the hero's current destination, not to the
    // target creature's position.
    const float dx = m.destination[0] - m.position[0], dz = m.destination[2] - m.position[2];
    const float d = std::sqrt(dx * dx + dz * dz);
    if (!(o.target & kOrderCreatureTag)) {
        if (d < 32.0f) ClearOne(row);
        return;
    }
    // The low 16 bits hold the creature row; the mask strips kOrderCreatureTag.
    const int target = o.target & 0xFFFF;
    if (!Monster_RowInTable(target) || CreatureGone(target)) {
        ClearOne(row);
        return;
    }
    if (d > 0.5f * gViewFarDistance) {
        ClearOne(row);
        return;
    }
    const float reach = BodyRadius(row) + 32.0f + BodyRadius(target) + 64.0f;
    if (d >= reach || !IsMonsterFacing(row, target, 8.0f)) return;
    const MonRec* rec = Monster[target].rec;
    // Reaching and facing a special creature ends the order. For other creatures it stays pending.
    if (rec && (rec->data.recordFlags & MONREC_SPECIAL)) ClearOne(row);
}

}  // namespace

void PCOrder_Clear(int row) {
    if (row >= 0) {
        if (row < kPartySize) ClearOne(row);
        return;
    }
    // -1 skips heroes owned by other machines; any lower value clears all eight rows.
    for (int r = 0; r < kPartySize; ++r)
        if (row != -1 || OwnedLocally(r)) ClearOne(r);
}

void PCOrder_SetWaiting(int row) {
    if (row >= 0 && row < kPartySize && gPCOrders[row].waiting == 0) gPCOrders[row].waiting = 1;
}

int PCOrder_Pending(int row) { return row >= 0 && row < kPartySize && gPCOrders[row].kind != PCORDER_NONE; }

void PCOrder_Execute(int row) {
    if (row < 0 || row >= kPartySize || !OwnedLocally(row)) return;
    // This is a reference into the table, so after ClearOne it already shows the emptied order.
    const PCOrder& o = gPCOrders[row];
    if (o.kind == PCORDER_NONE) return;
    if (Monster[row].lifeState != LIFE_ACTIVE) {
        ClearOne(row);
        return;
    }
    const float r = BodyRadius(row);
    if (o.kind == PCORDER_GOTO) {
        GoTo(row);
        return;
    }
    if (o.kind == PCORDER_GIVE) {
        const int target = o.target & 0xFFFF;
        const ItemInstance* item = PC_Slot(gPCData[row], o.slot);
        // A give order lives only while the hero still holds an item out and the slot is still
        // filled; otherwise it is dropped without a request.
        const bool ready = Monster_RowInTable(target) && Monster[target].inUse &&
                           !(Monster[target].flags & MONF_INACTIVE) && gPCActionMode[row] == kGiveHandMode && item &&
                           item->itemId != 0;
        if (!ready) {
            ClearOne(row);
            return;
        }
        ActWithin(row, target, BodyRadius(target) + r + 768.0f, true, SendOrderRequest);
        return;
    }
    // Radius 0 serves as a probe: the handled kinds give a positive reach, so a negative one means
    // an unhandled kind, whose order is left as it is.
    if (ObjectReach(o.kind, 0.0f) < 0.0f) return;  // kinds that do nothing here
    const GOBJ* object = WorldObject(o.target);
    if (!object) {
        ClearOne(row);
        return;
    }
    ActWithin(row, o.target, r + ObjectReach(o.kind, object->radius), false, SendOrderRequest);
}
