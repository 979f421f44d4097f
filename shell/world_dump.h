// The world tables written as text for tests that compare machines of one network game: the
// world objects, the creature rows, the active NPCs, the party with its owners and the
// session's players. The replay event "dump <file>" writes them at that pass.
#pragma once

#include <string>

// The tables as text, one record a line, in index order; positions in whole world units.
// Lines: "spoke N", "terrain window X Z", "objects COUNT first FIRST", "object INDEX rec REC tag 0xTAG at X Y Z",
// "monster ROW kind NUMBER at X Y Z hp HP life STATE alive|dead", "npc INDEX row ROW
// number NUMBER", "party COUNT list R0 R1 ...", "pc ROW owner ID name NAME [at X Y Z mana
// MANA hp HP max MAXHP life STATE alive|dead]", "pcitem ROW slot SLOT item ID", "player SLOT id ID location LOC", "chat LINE" (the
// chat log, oldest first).
std::string WorldDump_Text();
// Writes WorldDump_Text() to `path` (replaced whole); false, with a logged line, when it
// cannot be written.
bool WorldDump_Write(const char* path);
// Lets the replay's "dump <file>" events write the tables, and its "wait" events wait on
// "players" (in the session), "inworld" (players whose location is the world), "spoke",
// "party" (heroes in the party), "partyatleast:<n>" (1 once the party holds n heroes or
// more), "hurt:<record>" (the world's creatures of that monster record below their full hit
// points), "thrown" (the creatures being thrown back), "windowx" and
// "windowz" (the terrain window's origin block), "menu" (1 while the main menu waits for a
// choice), "sessions" (found on the network),
// "frontpage" (the front end's page state, 0 outside it), "joined" (1 once this machine's
// player is in the session's player table), "ready" (players marked ready), "netsave" (1 once
// the session starts from a network save, its roster known), "world" (1 while the world loop
// runs its frames), "typing" (1 while a text entry such as the chat line is open), "chat"
// (the chat log's lines), "transfer" (1 while a terrain block transfer holds the session) and
// "freeze:<ms>" (holds the game still, as a machine that stops answering, until a player's
// departure reaches its session or for <ms> at most, then gives 1) (a second call changes
// nothing).
void WorldDump_Install();
// How many times a freeze has looked at its session and held on, every freeze since start-up
// counted (read from any thread): two more looks after an event tell that a freeze saw it and
// held on.
uint32_t WorldDump_FreezeLooks();
