// The announcement of a new world item to the peers.
#pragma once

// Host or single player: the item exists here already; the peers create it from the message.
// Least form until the multiplayer world is built: the send is noted.
void NetMsg_NEWITEM(int objectIndex, int mark);
// Host or single player: an attachment of creature row `row` became world item `objectIndex`
// here already; the peers detach it the same way. Least form until the multiplayer world is
// built: the send is noted.
void NetMsg_DETACHITEM(int row, int slot, int objectIndex, int code);
// A party row readied weapon `itemId` here already; the peers store the row's two weapon-set
// words and show the weapon. Least form until the multiplayer world is built: the send is noted.
void NetMsg_SWAPWEAP(int row, int itemId);
// A monster row swapped to weapon `itemId` here already; the peers do the same. Least form until
// the multiplayer world is built: the send is noted.
void NetMsg_MONSWAPWEAP(int row, int itemId);
