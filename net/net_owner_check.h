// Who may speak for a hero. Every machine checks the sender of a received message that
// names a party row: the host relays joiner-to-joiner messages without reading them, so a
// joiner is no safer than the host. A message this machine built (a sender's local half)
// always passes.
#pragma once

#include <cstdint>

// A request for hero `row` (0..7): taken only from the machine that owns the hero. A received
// request from any other player, the host included, is refused as "<what>: party row N is
// not the sender's" (logged once per peer and type). False also for a row outside the party.
bool NetMsg_CheckSenderOwnsRow(int row, const char* what);

// A message that changes hero `row` (items, gold, updates, orders, attributes): taken from
// the hero's owner or from the host, refused as above otherwise.
bool NetMsg_CheckSenderSpeaksForRow(int row, const char* what);

// A message that changes creature row `row`: a hero (0..7) as NetMsg_CheckSenderSpeaksForRow;
// a creature of the world (8 and above) only from the host, refused as "<what>: creature row
// N is the host's" otherwise.
bool NetMsg_CheckSenderSpeaksForCreature(int row, const char* what);

// Whether the message being handled was built here or received from the host.
bool NetMsg_SenderIsHost();

// The party row a received request names, or -1: the row must be 0..7 (refused as
// "<what>: party row N refused") and owned by the sender (NetMsg_CheckSenderOwnsRow).
int NetMsg_OwnedPartyRow(int32_t row, const char* what);
