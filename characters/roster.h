// The hero roster "ROSTER.DAT": heroes kept between games, fifteen slots of whole
// PCRecords behind a 120-byte header of record offsets and slot statuses; and the pending
// heroes through which a roster hero or a newly made one enters the next game.
//
// Slots in use: 0 the hero just created, 1 the single-player hero, 2 the multiplayer hero.
// The file is never changed in place: every write builds the whole file from what is on
// disk now, writes it to a new file beside it, syncs it and renames it over the old one,
// so a crash or a full disk leaves the heroes that were there.
#pragma once

#include <cstdint>

#include "characters/pc_record.h"

constexpr int kRosterSlots = 15;        // slots of the roster file
constexpr int kRosterHeaderSize = 120;  // 15 record offsets, then 15 statuses
constexpr int kRosterMarkedSlots = 3;   // slots 0..2, marked for the creation screen
constexpr int kPendingHeroes = kPartySize;
constexpr const char* kRosterFileName = "ROSTER.DAT";

// Slot statuses.
constexpr int32_t ROSTER_FREE = 0;
constexpr int32_t ROSTER_FLAGGED = 1;  // shown on the roster screen as fallen
constexpr int32_t ROSTER_IN_GAME = 2;  // taken by a running game

// The stored header: offset 0 marks an empty slot, else 120 + slot x 47,806.
struct RosterHeader {
    int32_t offsets[kRosterSlots];
    int32_t status[kRosterSlots];
};
static_assert(sizeof(RosterHeader) == kRosterHeaderSize);

// The place of a slot's record in the file.
constexpr int32_t Roster_SlotOffset(int slot) { return kRosterHeaderSize + slot * kPCRecordSize; }

extern RosterHeader gRosterHeader;         // as last read or written
extern int32_t gRosterList[kRosterSlots];  // slots holding a record, in slot order, -1 padded
extern int32_t gRosterListCount;
extern int32_t gRosterSlotMarks[kRosterMarkedSlots];  // by slot: 0 empty, 2 the mode's slot, 1 other

// Pending heroes: Party_AddCreatedPCs copies pending hero k into party row gPendingRows[k]
// for k below gPendingCount. Hero 0 is also the creation screen's working record.
extern PCRecord gPendingHeroes[kPendingHeroes];
extern int32_t gPendingRows[kPendingHeroes];
extern int32_t gPendingFlags[kPendingHeroes];
extern int32_t gPendingCount;

// Opens the roster (reading it whole); a missing file is created with an empty header.
// Returns the count of slots holding a record. Fatal "ZORN4: Can't Create ROSTER.DAT"
// when it cannot be created, "ZORN4: Can't Open ROSTER.DAT" when it cannot be read.
int Roster_Open();
// Decodes the header of the open roster into gRosterHeader and fills the list; a slot
// whose offset is not its own place, or whose record runs past the end of the file, is
// left out with one logged line. Returns the list's count.
int Roster_ReadList();
void Roster_Close();
// Writes the open roster (gRosterHeader and every record) to disk. 0, or -1 after
// showing "ZORN4: Write Error On ROSTER.DAT" (the file on disk is then as it was).
int Roster_WriteHeader();
// The slot's record as checked for a game: 0, or -1 when the slot is empty, damaged or
// holds a record that is refused (logged). `out` is only written on success.
int Roster_ReadHeroAt(int slot, PCRecord* out);
// Puts the record at the slot's place with `status`, then Roster_WriteHeader.
int Roster_PutHero(int slot, const PCRecord& hero, int status);
// Open, put, close: 0, or -1 when the write failed (shown to the player).
int Roster_WriteHero(int slot, const PCRecord& hero, int status);
// The slot's hero into `out`: the slot, or -1 when it holds none.
int Roster_ReadHero(PCRecord* out, int slot);
int Roster_Count();
void Roster_MarkSlots(int mode);
void Roster_ClearSlotMarks();
// Brings the slot's hero into the next game as pending hero 0 (status 2 in the file);
// an empty or refused slot leaves gPendingCount 0.
void Roster_LoadHero(int slot);
int Roster_ResetPick();
// Every status 0, header rewritten; nothing when there is no roster.
void Roster_ClearStatuses();
// At start-up: status 2 becomes 0, and every status 0 when "Z4ARCHIV.DAT" is missing.
void Roster_StartupCheck();
// The roster screen (game state 18): shows the flagged heroes as fallen, writes them back
// dead with status 0, waits for a click; the game state becomes 2.
void Roster_ShowFlagged();
void Roster_DrawFallenHero(const PCRecord& hero, int index);
