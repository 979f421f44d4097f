// The shared party of a network game: joiners hand their heroes to the host, and the host,
// the only machine that changes the party, sends every hero and the party list to each
// machine. Every machine keeps its own heroes whole and other players' heroes in part (the
// first 22,206 bytes of the record, without the per-NPC memory).
//
// The party tables are those of the single-player game: gPCData, gPartyList, gPartyCount and
// the used flag of each party row, gPartyRosterSlot[row] (1 while the row holds a hero).
// The local player's working hero is gPendingHeroes[0].
#pragma once

#include <cstdint>

#include "characters/pc_record.h"

// Message sizes, header included.
constexpr int32_t kMsgAddPcSize = 12 + kPCRecordHeadSize;
constexpr int32_t kMsgPpcHeadSize = 20;  // header, length, full flag, owner id
constexpr int32_t kMsgPpcPartialSize = kMsgPpcHeadSize + kPCRecordHeadSize;
constexpr int32_t kMsgPpcFullSize = kMsgPpcHeadSize + kPCRecordSize;
constexpr int32_t kMsgPallSize = 72;
constexpr int32_t kMsgDelPcSize = 8;

// The first party row 0..7 whose used flag is 0, or -1.
int Party_FindFreeSlot();
// A free party row for a new hero of the message being handled, or -1 after refusing it as
// "<what>:: MAX_PC EXCEEDED!" (the party is full) or "<what>:: NO PARTY SLOTS AVAILABLE!".
int Party_TakeFreeRow(const char* what);
// Puts `row` at the end of the party list and marks it used.
void Party_AppendRow(int row);
// Host: removes every party row whose hero belongs to `playerId` from the party list (later
// entries move down, the row's used flag becomes 0). When any went: a loading network save
// frees the saved heroes that player took (the roster is sent to all after each), and the
// party list goes to every joiner. Also runs on a joiner, where it sends nothing.
void Party_DropPlayerPCs(int32_t playerId);
// Host: every party hero in part, then the party list, to `playerId`.
void Multi_SendPartyTo(int32_t playerId);

// Request: hands the local player's hero to the host (in part; the host takes its own whole).
void NetMsg_ADDPC(const PCRecord& hero);
// Host broadcast to `dest` (0 all; never the host itself): party row `row`'s hero, whole
// (`full` 1) or in part.
void NetMsg_PPC(int row, int32_t dest, int full);
// Host broadcast to `dest` of the party count, list and used flags.
void NetMsg_PALL(int32_t dest);
// Request: takes the local player's heroes out of the party.
void NetMsg_DELPC();

// Host: the sender's hero joins the party in the first free row, owned by the sender; the
// row and the party list then go to everyone. A full party is refused with a logged line.
void ProcMsg_ADDPC(const uint8_t* msg);
// From the host: stores party row `row`'s hero. The local player's own hero stays whole: a
// partial copy of it is replaced by the working hero, a whole one also becomes the working
// hero. A record that fails its checks is refused.
void ProcMsg_PPC(const uint8_t* msg);
// From the host: takes the party count, list and used flags.
void ProcMsg_PALL(const uint8_t* msg);
// Host: Party_DropPlayerPCs for the sender.
void ProcMsg_DELPC(const uint8_t* msg);

// True while the message being handled may speak as the host: built here, or received from
// the host. Otherwise refuses it as "<what>: not from the host".
bool ProcMsg_FromHost(const char* what);
// True, with the sender of the message being handled in `sender`, when it is this machine or a
// player of the session; otherwise false after refusing the message.
bool ProcMsg_PlayerSender(const char* what, int32_t* sender);
