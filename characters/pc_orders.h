// Pending orders: one per party row, an interaction the hero walks towards and that turns
// into a request once the hero is within reach. Only peers' order messages fill them; the
// PC update runs them every frame.
#pragma once

#include <cstdint>

#include "characters/pc_record.h"

// Order kinds.
enum : int16_t {
    PCORDER_NONE = 0,
    PCORDER_TAKE = 1,      // take a world object's item
    PCORDER_INSPECT = 2,   // inspect a world object
    PCORDER_SWITCH = 3,    // hit a switch
    PCORDER_GIVE = 7,      // give an inventory item to a creature
    PCORDER_GOTO = 9,      // go to a creature or a point
    PCORDER_SMASH = 10,    // smash a world object
    PCORDER_FOUNTAIN = 11  // use a fountain
};
constexpr int32_t kOrderCreatureTag = 0x20000000;  // a go-to target naming a creature row

// One order, 24 bytes; also the body of the order message.
struct PCOrder {
    int16_t kind;
    int16_t waiting;  // 1 while the hero is still on its way
    int32_t slot;     // inventory slot (give)
    int32_t target;   // object index, creature row, creature tag or point marker by kind
    uint8_t carried[12];
};
static_assert(sizeof(PCOrder) == 24, "order record layout");

extern PCOrder gPCOrders[kPartySize];

// Row 0..7 clears that order and sends it; -1 the local player's heroes; other negative
// values all eight.
void PCOrder_Clear(int row);
// Marks the order as under way (waiting word 1 when it is 0).
void PCOrder_SetWaiting(int row);
// Runs one hero's order; per frame, on the machine that owns the hero.
void PCOrder_Execute(int row);
// Nonzero while the row holds an order of some kind.
int PCOrder_Pending(int row);
