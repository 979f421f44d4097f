// Game messages about a hero's record: its statistics, relic boons and items handed to it.
#pragma once

#include <cstdint>

struct ItemInstance;

// Statistic kinds of NetMsg_PCSTAT.
enum PCStatKind : int32_t {
    PCSTAT_ATTRIBUTE = 0,  // attribute index: effective and base value
    PCSTAT_SKILL = 1,      // skill index: level and practice
    PCSTAT_TRAIT = 2,      // trait index: 0 or 1
    PCSTAT_NONE = 3,
    PCSTAT_TALLY = 4,      // the index is added to the experience tally (0 clears it)
    PCSTAT_HITPOINTS = 5,  // hit points and the action-acknowledge word
    PCSTAT_LEVEL = 6,      // the level
};

// Any machine: kind 0 first recomputes the hero (derived values and its creature row); then,
// with at least 2 players and the hero's creature in use, broadcasts the kind's values. A
// party row outside 0..7 sends nothing.
void NetMsg_PCSTAT(int row, int kind, int index);
constexpr int32_t kMsgPCUpdateSize = 8 + 21696;

// In a network game with at least 2 players: the hero's update record (owner = the hero's
// owner) to machine `dest` (0 = every other player), or handled at once when `dest` is this
// machine. A party row outside 0..7 sends nothing.
void NetMsg_PCUPDATE(int row, int32_t dest);
// A hero's update from its owner or the host. The host first puts its own life state, hit
// points, action word, statuses and poison timer over the received values, applies the
// record, refreshes the hero's breath and sends the merged record to all; a joiner applies
// it. Then the hero is recomputed into its creature row, and another player's hero that
// stands in the world gets its equipment rebuilt; a hero whose creature row is not in use
// changes only in its record. A record that does not make a sound hero is refused whole.
void ProcMsg_PCUPDATE(const uint8_t* msg);

// A peer's statistic of a hero, applied to its record (and creature row) by kind.
void ProcMsg_PCSTAT(const uint8_t* msg);

// Any machine, after attribute points were spent: recomputes the hero and copies it into its
// creature row, then, with at least 2 players, broadcasts the six attribute pairs. A row not
// in use only shows "ZORN4: ERROR - NetMsg_PCATTR Monster==NULL" and waits for Enter.
void NetMsg_PCATTR(int row);
// A peer's attribute pairs of a hero: stored, then the hero is recomputed.
void ProcMsg_PCATTR(const uint8_t* msg);

// To the hero's owner: the relic boon count with its tally and attribute amounts; applied at
// once for a hero of this machine.
void NetMsg_RELICBOON(int row, int count, int tally, int attributes);
// In the world, for a hero of the local player: the owner's side of the boon.
void ProcMsg_RELICBOON(const uint8_t* msg);

// To the hero's owner: gives item `itemId` (with `instance`, or a fresh one when null) to
// party row `row` in give mode 0..4; handled at once for a hero of this machine.
void NetMsg_GIVEITPC(int row, int itemId, int mode, const ItemInstance* instance);
// In the world: puts the item into the hero's inventory, marks it known (modes 1 and 3) or
// identifies it from a known copy (other modes).
void ProcMsg_GIVEITPC(const uint8_t* msg);
