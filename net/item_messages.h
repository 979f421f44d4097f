// World items and weapons in step between the machines: a new world item, an attachment
// that fell off a creature and became a world item, a prop placed by the host, a rider taken
// off a mover, and the weapon a hero or a monster holds.
#pragma once

#include <cstdint>

struct ObjectExt;

constexpr int32_t kMsgNewItemSize = 48;     // 216 with the object's extension
constexpr int32_t kMsgDetachItemSize = 60;  // 228 with the object's extension
constexpr int32_t kMsgNewPropSize = 36;
constexpr int32_t kMsgDelOExtSize = 12;
constexpr int32_t kMsgSwapWeapSize = 20;

// Host broadcast: world item `objectIndex` exists here already (a nonzero `mark` set its
// flag 0x40000); the peers create it at the same index, with its extension.
void NetMsg_NEWITEM(int objectIndex, int mark);
// In the world: the item object at the sent index (an object still there is removed first),
// the mark, the host's object count and the extension.
void ProcMsg_NEWITEM(const uint8_t* msg);

// Host broadcast: attachment slot `slot` (attach code `code`) of creature row `row` became
// world item `objectIndex` here already; the peers detach it the same way.
void NetMsg_DETACHITEM(int row, int slot, int objectIndex, int code);
// In the world, when the sent index is free and the row still carries an attachment with the
// code: that attachment becomes the world item, placed and linked as the host placed it.
// The host's object count is taken in every case.
void ProcMsg_DETACHITEM(const uint8_t* msg);

// In the world: prop `record` at the sent index ("ZORN4: $NET -> NEWPROP gTerrObj[] != NULL"
// is shown without waiting when an object was there; it is removed first).
void ProcMsg_NEWPROP(const uint8_t* msg);

// In the world: mover `objectIndex` lets go of rider `riderIndex`; its extension goes once no
// rider is left.
void ProcMsg_DELOEXT(const uint8_t* msg);

// With at least 2 players: party row `row` now holds `itemId`; its two weapon-set words go
// along.
void NetMsg_SWAPWEAP(int row, int itemId);
// Host broadcast: monster row `row` swapped to `itemId`, with its two weapon-set words.
void NetMsg_MONSWAPWEAP(int row, int itemId);
// In the world, for a row in use: stores the two words and shows the weapon.
void ProcMsg_SWAPWEAP(const uint8_t* msg);
void ProcMsg_MONSWAPWEAP(const uint8_t* msg);

// Whether an object extension from outside may be stored: a known kind; a mover's riders
// world object indices and their offsets finite; a carried creature's row in the table; an
// item's id empty or in the item table with a count not negative.
bool NetMsg_CheckObjectExt(const ObjectExt& ext, const char* what);
