// The spell table gSpellData: 145 spells in five schools, indexed by id and by school.
#pragma once

#include <cstdint>

constexpr int kNumSpells = 145;           // rows of gSpellData
constexpr int kMaxSpellId = 145;          // ids 1..145; the id index covers 0..145
constexpr int kSpellSchools = 6;          // school lists 0..5 (the data uses 0..4)
constexpr int kSpellSchoolListLen = 100;  // entries per school list

struct SpellDef {
    int16_t id;
    int16_t school;
    int16_t iconId;         // set by the item table from the spell's item
    char name[32];          // set from string 9000 + id
    int16_t level;          // 1..10 in the spell book, 0 outside it
    int16_t position;       // column 0..4 within its level
    int16_t castTime;       // ms
    int16_t requiredLevel;  // character level
    int16_t castFlags;      // bit 0: needs a clear line of fire
    int16_t targetKind;
    int16_t castAction;  // casting animation code, -1 none
};

extern SpellDef gSpellData[kNumSpells];
extern int16_t gSpellIdIndex[kMaxSpellId + 1];
extern int16_t gSpellSchoolList[kSpellSchools][kSpellSchoolListLen];
extern int16_t gSpellSchoolCount[kSpellSchools];

// Builds the id index and the school lists; warns "SPELL# %d NOT IN gSpellData[]" for
// every id 1..145 that has no row.
void InitSpells();

// Row of a spell id, or -1 for a negative id, an id above 145 or an id without a row.
int Spell_GetIndex(int spellId);

// Copies `name` (cut to 31 characters) into every row of that id; what the string-file
// loader calls for strings 9001..9145. Ids without a row are ignored.
void Spell_SetName(int spellId, const char* name);
// Empties every spell name (done when the string file is loaded again).
void Spell_ClearNames();
