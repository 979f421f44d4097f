// The creature lifecycle: filling a row of the creature table from a monster record or a
// hero record, copying a hero's shared values between record and row, keeping the body
// object in step with the row, freeing rows one at a time or all together, and taking a
// monster out of the world while its row stays (deactivation).
#pragma once

#include <cstdint>

#include "creatures/creature_appearance.h"
#include "creatures/monster_records.h"

struct MonRec;

// The revival-item rule word: nonzero while a downed hero may be revived with an item.
extern int32_t gReviveItemRule;

// Creation flags of CreateMonster and RecreateMonster.
enum : int {
    CREATE_DORMANT = 0x1,
    CREATE_DEAD = 0x2,
    CREATE_FADE_IN = 0x4,
    CREATE_NO_DROP = 0x8,
    CREATE_DORMANT_REQUEST = 0x10,  // honoured outdoors, or with CREATE_DORMANT_ANYWHERE
    CREATE_NO_ALERT = 0x20,
    CREATE_DORMANT_ANYWHERE = 0x40,
};

constexpr int kLootTableEntries = 10;  // entries of a monster record's treasure table
constexpr int kCarriedRolled = 10;     // carried-item slots creation and loot fill (0..9)

// The model kind of the row's monster record (0 without one).
int GetMonRecKind(int row);
// The model kind of party row `row`'s hero record.
int GetPCModelKind(int row);

// Fills row `row` (chosen by the caller, normally through CreateMonsterObject) with monster
// `number` at `position`: model, rolled values scaled by the difficulty, carried items and
// loot, creation flags. The row takes the heading of `angles` (pitch and roll 0). An
// unreadable record is fatal (LoadMonRec).
void CreateMonster(int row, int number, const float* position, const float* angles, int flags, int variant);
// Initialises a row that holds a creature again in place (its NPC record kept).
void RecreateMonster(int row, int number, const float* position, const float* angles, int flags, int variant);
// The monster values of a row from its record (the row's record, else monster `number`'s):
// attributes, pools, combat values and flags, placement and a cleared state. Draws the
// random generator for attributes and hit points.
void InitMonsterFromMonRec(int row, const float* position, const float* angles, int monster, int variant);

// Rolls the record's equipment entries: at most one item per slot type (1..15), the last
// chosen entry of a type winning. Returns the count of ids written.
int RollMonRecItems(const MonRec* rec, int16_t ids[kMonEquipEntries]);
// Puts `count` equipment items into the carried slots from 0 upward; returns the next slot.
int PutItemsOnMonster(int row, int count, const int16_t* ids);
// Adds the row's loot from its record's treasure tables from `slot` on; returns the next slot.
int RollMonsterLoot(int row, int slot);
// Rolls the 10 entries of a stored treasure table into the carried slots from `slot`;
// `mark` 1 gives the instances flag 0x40. Returns the next slot.
int RollLootEntries(int row, const uint8_t* table, int slot, int mark);

// Makes party row `row`'s creature from its hero record: a cleared row, its body, its
// values, its banner and talk pack.
void InitPCMonsterSlot(int row);
// The hero values of party row `row` from its record (also for the savegame loaders).
void InitPCMonster(int row);

// Copies the body object's placement from the row (position plus model offset, angles).
void SyncMonsterObject(int row);
// Returns a row to a neutral state with its idle animation.
void ResetMonsterActions(int row);

// Frees one monster or NPC row with everything that hangs on it; the host announces it.
void RemoveMonster(int row);
// Frees party row `row` (nothing for rows above 7) with its body and models.
void PCMonsterRemove(int row);
// Forgets the party rows; a hero whose body is still held (its stay ended without removing
// it) is freed first.
void ClearPCMonsters();
// Forgets the monster rows without freeing anything.
void ClearMonsterRows();
// Frees every monster row with its body and NPC record, and the record cache; the monster
// models stay loaded for the rows made next.
void ReleaseMonsterRows();
// The end of a spoke: ReleaseMonsterRows, then the monster models and texture swaps go.
void DoneMonsters();
// Unloads every creature model when a level is left.
void UnloadModels();
// Start-up: no creature model is defined, the record cache is empty.
void ResetModelCaches();
// Loads monster `number`'s record and model (and its items' models) ahead of use.
void PreloadMonsterModel(int number);
void PreloadMonRecItemModels(const MonRec* rec, int kind);
// Stops the looping sound and the creature sounds of the movement code.
void StopCreatureSounds();
// The appearance byte a monster record gives its creatures (the record's byte 320).
uint8_t MonRec_AppearanceByte(const MonRec* rec);
// Takes monster row `row` (8 and up) out of the world: its timed events, emitters and
// attachments end, it goes dormant at the origin, hidden and unlinked, marked inactive; the
// row stays for scripts and saved state. A network host announces it. Party rows: nothing.
void DeactivateMonster(int row);
// Copies the values a hero shares with its row from the hero record into party row `row`
// (pools, combat values, bonus totals, life state, statuses, poison, and one way only the
// action delay, effective attributes and resistances); clears the mana regeneration.
void LoadPCAttributes(int row);
// Copies the shared values that change in play back from party row `row` to its record.
void StorePCAttributes(int row);
