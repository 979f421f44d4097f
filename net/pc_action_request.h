// The party's pending action requests: one per party row, written by the request handlers
// (at once for the local player in single player and on the host) and carried out by the
// creature update on the machine with the world's authority.
#pragma once

#include <cstdint>

constexpr int kPCRequestRows = 8;

// Request kinds.
enum : int16_t {
    PCREQ_NONE = -1,
    PCREQ_FIGHT = 0,
    PCREQ_SPELL = 1,
    PCREQ_USEITEM = 2,
    PCREQ_STEAL = 3,
    PCREQ_STAFF = 4,
    PCREQ_BLOCK = 5,
    PCREQ_POWERATTACK = 6,
};

struct PCActionRequest {
    int16_t kind;     // PCREQ_...
    int16_t subCode;  // use: the message's sub-code; power attack: the attack code
    int32_t target;   // creature row, -1 none
    int32_t value;    // spell, use, staff: inventory slot; power attack: the power value
};
static_assert(sizeof(PCActionRequest) == 12);

extern PCActionRequest gPCActionRequests[kPCRequestRows];
extern int32_t gPCRequestPending[kPCRequestRows];  // 1 while the local player's request waits
extern int32_t gPCUseTimer[kPCRequestRows];        // ms after a cast at or by a monster
extern float gPCAimAngles[kPCRequestRows][3];
extern float gPCAimOffset[kPCRequestRows][3];

// Stores a request of party row `row` as its handler does: kinds 0, 1 and 6 also make the
// target the row's target. A row outside the party, an unknown kind or an inventory slot
// outside 0..404 for kinds 1, 2 and 4 is refused (false, logged); a target that is no row
// in use becomes -1.
bool PCRequest_Store(int row, int kind, int subCode, int target, int value);
class ByteReader;
class ByteWriter;
// The aim point and aim data of party row `row` as the aiming requests carry them (24 bytes).
void PCRequest_WriteAim(ByteWriter& w, int row);
void PCRequest_ReadAim(ByteReader& r, int row);
// The action state of party row `row` as the answers carry it (16 bytes): body state,
// action state, movement state and action sub-state (16-bit each), body timer, action timer.
void PCAnswer_WriteActionState(ByteWriter& w, int row);
void PCAnswer_ReadActionState(ByteReader& r, int row);
// The head the fight and block answers share (26 bytes): the action state, the attribute word,
// the action pool (16-bit each), the pool word (32-bit) and the second flag word (16-bit).
// The block answer leaves the pool word unset: its reader passes `poolWord` false.
void PCAnswer_WriteCombatHead(ByteWriter& w, int row);
void PCAnswer_ReadCombatHead(ByteReader& r, int row, bool poolWord);
// The item of party row `row`'s inventory slot as the answers carry it (48 bytes; zeros for
// a slot outside the inventory). Reading stores it into the slot (0..404, checked by the
// caller); an instance naming no item of the table is refused (false, logged, not stored).
void PCAnswer_WriteSlotItem(ByteWriter& w, int row, int slot);
bool PCAnswer_ReadSlotItem(ByteReader& r, int row, int slot, const char* what);
// Sends the answer `type` that carries inventory slot `slot` of party row `row` and its item
// (the slot word, then 48 bytes) to the hero's owner; handled at once when that is this machine.
void PCAnswer_SendSlot(int32_t type, int row, int slot);
// Clears every request (no request pending).
void PCRequest_ClearAll();
