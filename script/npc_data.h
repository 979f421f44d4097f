// The NPC data files: the script archive "NPCDATA.PAK" (the keyword lexicon and, per NPC
// number, the code, text and keyword blobs) and the records "Z4NPC.DAT"; the dialogue
// record an NPC creature owns from its activation until it is released.
//
// Every count and offset of a blob is checked when the blob is read, so a text looked up
// by a checked index is always inside its blob and zero-terminated. A damaged file ends
// the program with the loader's fatal text.
#pragma once

#include <cstdint>

#include "script/npc_dialog_rec.h"

constexpr int kNpcNumbers = 160;       // NPC numbers (script numbers) 0..159
constexpr int kNpcPakDirBytes = 3848;  // keyword blob entry + three directories of 160 entries
constexpr int kNpcRecBytes = 36;       // one record of "Z4NPC.DAT"
constexpr int MAX_LEXIKEYS = 79;       // keywords of the lexicon and of each NPC
constexpr int kMaxStoreSlots = 405;    // store slots of a merchant

// One directory entry of the archive: where a blob lies and its size.
struct NpcBlobEntry {
    int32_t offset;
    int32_t size;
};
struct NpcPakDirectory {
    NpcBlobEntry keyBuff;
    NpcBlobEntry code[kNpcNumbers];
    NpcBlobEntry strings[kNpcNumbers];
    NpcBlobEntry keys[kNpcNumbers];
};
extern NpcPakDirectory gNPCPakDir;

// The NPC script state that outlives segments (saved with the game and the world state).
extern uint32_t gNPCScriptBits[kNpcNumbers];      // bit words per NPC number
extern int32_t gNPCTimers[32];                    // script timers, ms, counted down each frame
extern int32_t gNPCGlobalFlags[256];              // global script variables
extern int16_t gNPCScriptCounters[kNpcNumbers];   // life state stored when an NPC is killed
// Clears the four arrays above (start-up, and a stay that begins without a world state).
void NPC_ClearScriptState();

// The keyword lexicon: a keyword's id is its index.
extern uint8_t* gNPCKeyBuff;
extern int32_t gNPCKeyCount;

// Start-up: clears the NPC script state, reads the archive's directory and the lexicon.
void NPC_InitLevel();
void NPCData_LoadKeyBuff();
// Shut-down: frees the lexicon.
void NPCData_FreeKeyBuff();

// The lexicon word of `id`, or null outside the lexicon.
const char* Lexicon_Word(int id);
// The first lexicon id whose word equals `text` (case-insensitive), or -1.
int Lexicon_FindKey(const char* text);

// Texts of a checked text blob (a StringBuff or an rspBuff): the count, and text `index`
// (null outside 0..count-1 or without a blob).
int NPCText_Count(const uint8_t* blob);
const char* NPCText_Get(const uint8_t* blob, int index);

// The fatal error with its text formatted (the NPC loaders' and the script's checks).
[[noreturn]] void NPC_Fatalf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Builds the dialogue record of creature row `row` from its NPC number's record and
// script; a missing file or a damaged record is fatal.
void NPC_LoadRecord(int row);
// The store slots NPC `npc`'s record gives its store (what NPC_LoadRecord makes), -1 for a
// number outside the table. Reads the record file.
int NPC_RecordStoreSlots(int npc);
// Loads the three blobs of the record's NPC number.
void NPCData_LoadScript(NPCDialogRec* rec);
// Releases the NPC record of creature row `row` (fatal when it has none).
void DoneNPC(int row);
