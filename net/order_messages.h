// The order, give and mount messages of a hero: what the order logic and the mount actions
// send. Outside a network game they have nothing to send; the give request reaches its host
// handler at once. Sending to other machines waits for the multiplayer work (least forms:
// each send is noted).
#pragma once

// The 24-byte order of party row `row`, to the host or to the hero's owner.
void NetMsg_PCORDERS(int row);
// Asks to give the item of `slot` to creature `target` (the host handler runs at once here).
void NetMsg_GIVEITEM(int row, int target, int slot);
// The host's broadcast of a mount change (mount index -1 after the last rider left).
void NetMsg_DOMOUNT(int rider, int mount, int mountIndex);
// Single player or host: takes world object `object` off mover `mover`'s riders here (the
// mover's extension goes with its last rider), then tells the peers; a joiner does nothing.
void NetMsg_DELOEXT(int mover, int object);
