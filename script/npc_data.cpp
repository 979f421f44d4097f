// Reading the NPC script archive and the NPC records, and the life of an NPC's record.
#include "script/npc_data.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "creatures/monster_data.h"
#include "platform/sys/files.h"
#include "render/string_files.h"
#include "script/npc_msgq.h"
#include "script/npc_store.h"
#include "script/npc_talk.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"

// Filled by NPC_InitLevel, which must run before any blob is loaded, since the loaders take
// offsets and sizes from here.
NpcPakDirectory gNPCPakDir;
uint8_t* gNPCKeyBuff = nullptr;
int32_t gNPCKeyCount = 0;
uint32_t gNPCScriptBits[kNpcNumbers];
int32_t gNPCTimers[32];
int32_t gNPCGlobalFlags[256];
int16_t gNPCScriptCounters[kNpcNumbers];

void NPC_Fatalf(const char* format, ...) {
    char message[256];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 255 characters and stay terminated.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    FatalError(message);
}

namespace {

constexpr const char* kPakName = "NPCDATA.PAK";
constexpr int kKeyEntryBytes = 5;  // text offset and a byte the game does not read

void PakName(char* out, int outBytes) { StringFile_Name(kPakName, out, outBytes); }

long FileSize(FILE* f) {
    // Leaves the position at the end, so later reads must give their own offset. A failed ftell
    // gives -1, which the callers' size checks treat as a file that is too short.
    std::fseek(f, 0, SEEK_END);
    return std::ftell(f);
}

// Reads a blob whole into a new buffer with one zero byte behind it (so the last text of
// a text blob ends inside the buffer). A size of 0 is fatal with `what`'s malloc text.
uint8_t* ReadBlob(const NpcBlobEntry& entry, const char* what) {
    if (entry.size <= 0) NPC_Fatalf("KORVEX: Malloc Error %s (%d Bytes)", what, entry.size);
    char name[64];
    PakName(name, sizeof name);
    FILE* f = File_OpenOrDie(name);
    uint8_t* blob = static_cast<uint8_t*>(Z4Malloc(entry.size + 1));
    File_ReadAt(f, entry.offset, entry.size, blob);
    File_Close(f);
    blob[entry.size] = 0;
    return blob;
}

// A text blob: int32 count, count int32 offsets, the texts; every offset must lie behind
// the offset table and inside the blob.
bool TextBlobValid(const uint8_t* blob, int32_t size, int entryBytes) {
    ByteReader r(blob, static_cast<size_t>(size));
    int32_t count = r.i32();
    // Dividing keeps a huge count from overflowing the table size. With 24 bytes and 5-byte
    // entries at most 4 fit; a count of 2 puts the end of the table at 14, so offsets must lie in
    // 14..23.
    if (!r.ok() || count < 0 || count > (size - 4) / entryBytes) return false;
    const int32_t first = 4 + count * entryBytes;
    for (int i = 0; i < count; ++i) {
        r.seek(static_cast<size_t>(4 + i * entryBytes));
        int32_t offset = r.i32();
        if (offset < first || offset >= size) return false;
    }
    return r.ok();
}

int32_t BlobCount(const uint8_t* blob) {
    ByteReader r(blob, 4);
    return r.i32();
}

// Checks nothing itself: the blob must have passed TextBlobValid and index must be below its
// count. Entry i starts at 4 + i * entryBytes, so with 5-byte entries entry 2 is at 14.
const char* BlobText(const uint8_t* blob, int index, int entryBytes) {
    ByteReader r(blob + 4 + index * entryBytes, 4);
    return reinterpret_cast<const char*>(blob + r.i32());
}

bool SameWord(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // True when both words end together; "gold" against "golden" stops at the zero and the "e" and
    // is unequal.
    return *a == *b;
}

// Buy / sell price factors (percent) of the NPC numbers that do not trade at 100 / 25.
struct PriceFactor {
    int npc, buy, sell;
};
constexpr PriceFactor kPriceFactors[] = {
    {56, 125, 30},  {58, 125, 30}, {64, 125, 30}, {65, 125, 30}, {66, 100, 20},  {95, 100, 20},
    {119, 100, 20}, {90, 125, 20}, {92, 90, 15},  {118, 80, 30}, {142, 150, 25},
};

}  // namespace

void NPC_ClearScriptState() {
    std::memset(gNPCScriptBits, 0, sizeof gNPCScriptBits);
    std::memset(gNPCTimers, 0, sizeof gNPCTimers);
    std::memset(gNPCGlobalFlags, 0, sizeof gNPCGlobalFlags);
    std::memset(gNPCScriptCounters, 0, sizeof gNPCScriptCounters);
}

void NPC_InitLevel() {
    NPC_ClearScriptState();
    gNPCTalkTimer = 0;
    std::memset(&gNPCPakDir, 0, sizeof gNPCPakDir);
    char name[64];
    PakName(name, sizeof name);
    FILE* f = File_OpenOrDie(name);
    const long size = FileSize(f);
    uint8_t bytes[kNpcPakDirBytes] = {};
    File_ReadAt(f, 0, kNpcPakDirBytes, bytes);
    File_Close(f);
    if (size < kNpcPakDirBytes) NPC_Fatalf("ZORN4: Read Error On %s", name);
    ByteReader r(bytes, sizeof bytes);
    auto entry = [&r, size, name](NpcBlobEntry& e) {
        e.offset = r.i32();
        e.size = r.i32();
        // Written as a subtraction so that offset plus size cannot overflow. In a file of 10000
        // bytes, offset 9000 with size 1001 is fatal. A size of 0 passes here and becomes fatal
        // when that blob is loaded.
        if (e.offset < 0 || e.size < 0 || e.offset > size - e.size) NPC_Fatalf("ZORN4: Read Error On %s", name);
    };
    // The reader moves on with each entry, so this order must match the file: one entry of 8
    // bytes, then three tables of 160, 3848 bytes together.
    entry(gNPCPakDir.keyBuff);
    for (NpcBlobEntry& e : gNPCPakDir.code) entry(e);
    for (NpcBlobEntry& e : gNPCPakDir.strings) entry(e);
    for (NpcBlobEntry& e : gNPCPakDir.keys) entry(e);
    NPCData_LoadKeyBuff();
    NPC_ResetTalkState();
}

void NPCData_LoadKeyBuff() {
    // A repeated load replaces the old lexicon; the pointer and count are set again once the new
    // blob has passed its checks.
    NPCData_FreeKeyBuff();
    uint8_t* blob = ReadBlob(gNPCPakDir.keyBuff, "keyBuff");
    char name[64];
    PakName(name, sizeof name);
    if (!TextBlobValid(blob, gNPCPakDir.keyBuff.size, kKeyEntryBytes)) NPC_Fatalf("ZORN4: Read Error On %s", name);
    const int32_t count = BlobCount(blob);
    // The keyword lists and mark tables of the talk are sized for this many words.
    if (count > MAX_LEXIKEYS) NPC_Fatalf("NPC:LEXICON NUMKEYS:%d EXCEEDS MAX_LEXIKEYS!", count);
    gNPCKeyBuff = blob;
    gNPCKeyCount = count;
}

void NPCData_FreeKeyBuff() {
    std::free(gNPCKeyBuff);
    // Pointer and count are cleared together, so Lexicon_Word returns null and the loop of
    // Lexicon_FindKey does not start.
    gNPCKeyBuff = nullptr;
    gNPCKeyCount = 0;
}

const char* Lexicon_Word(int id) {
    if (!gNPCKeyBuff || id < 0 || id >= gNPCKeyCount) return nullptr;
    return BlobText(gNPCKeyBuff, id, kKeyEntryBytes);
}

int Lexicon_FindKey(const char* text) {
    if (!text) return -1;
    for (int id = 0; id < gNPCKeyCount; ++id)
        if (SameWord(Lexicon_Word(id), text)) return id;
    return -1;
}

int NPCText_Count(const uint8_t* blob) { return blob ? BlobCount(blob) : 0; }

const char* NPCText_Get(const uint8_t* blob, int index) {
    if (!blob || index < 0 || index >= BlobCount(blob)) return nullptr;
    return BlobText(blob, index, 4);
}

namespace {

// Reads NPC `npc`'s record of "Z4NPC.DAT"; a missing or short file is fatal.
void ReadNpcRecord(int npc, uint8_t* bytes) {
    FILE* f = plat::OpenFile("Z4NPC.DAT", "rb");
    if (!f) FatalError("ZORN4: Error! Can't Open Z4NPC.DAT");
    const long size = FileSize(f);
    File_ReadAt(f, static_cast<long>(npc) * kNpcRecBytes, kNpcRecBytes, bytes);
    File_Close(f);
    // Record 10 starts at byte 360 and needs a file of at least 396. The test follows the read but
    // still comes before the caller uses the bytes.
    if (size < static_cast<long>(npc + 1) * kNpcRecBytes) FatalError("ZORN4: Read Error On Z4NPC.DAT");
}

int16_t StoreSlots(int16_t slots) {
    // A negative count becomes 0, and 500 becomes 405.
    return static_cast<int16_t>(slots < 0 ? 0 : (slots > kMaxStoreSlots ? kMaxStoreSlots : slots));
}

}  // namespace

int NPC_RecordStoreSlots(int npc) {
    if (npc < 0 || npc >= kNpcNumbers) return -1;
    uint8_t bytes[kNpcRecBytes] = {};
    ReadNpcRecord(npc, bytes);
    ByteReader r(bytes, sizeof bytes);
    // Skips the name (24 bytes), the gold (4) and the first store table (2), so the slot count is
    // read at byte 30. This must match the read order in NPC_LoadRecord.
    r.skip(sizeof(NPCDialogRec::name) + 4 + 2);
    return StoreSlots(r.i16());
}

void NPC_LoadRecord(int row) {
    if (!Monster_RowInTable(row)) NPC_Fatalf("ZORN4: NPC ROW %d OUT OF RANGE", row);
    const int npc = Monster[row].npcNumber;
    if (npc < 0 || npc >= kNpcNumbers) NPC_Fatalf("ZORN4: NPC# %d OUT OF RANGE", npc);
    uint8_t bytes[kNpcRecBytes] = {};
    ReadNpcRecord(npc, bytes);

    // Zero-filled, so both queues start empty and fields not set below, such as extraBuffer, are 0
    // or null.
    NPCDialogRec* rec = static_cast<NPCDialogRec*>(Z4Calloc(1, sizeof(NPCDialogRec)));
    Monster[row].npc = rec;
    ByteReader r(bytes, sizeof bytes);
    r.bytes(rec->name, sizeof rec->name);
    // The name may fill all 24 bytes in the file, so its last byte is given up for the terminator.
    rec->name[sizeof rec->name - 1] = 0;
    rec->gold = r.i32();
    rec->storeTableA = r.i16();
    int16_t slots = r.i16();
    // The reads must keep the file's field order: the slot count lies between the two store
    // tables, followed by two skipped bytes.
    r.skip(2);
    rec->storeTableB = r.i16();
    rec->storeCount = StoreSlots(slots);

    rec->buyPercent = 100;
    rec->sellPercent = 25;
    // The loop does not stop at a match, so of two rows for one number the later would win. NPC 92
    // gets 90 and 15.
    for (const PriceFactor& p : kPriceFactors)
        if (p.npc == npc) {
            rec->buyPercent = static_cast<int16_t>(p.buy);
            rec->sellPercent = static_cast<int16_t>(p.sell);
        }
    rec->row = row;
    rec->npcNum = npc;
    rec->exitMode = 0;
    rec->hostileTo = -1;
    rec->greetRadius = 4096;
    rec->leaveRadius = 10240;
    rec->faceHeading = -1;
    // No action is handled until the script claims it; the last entry stays 0.
    for (int type = 0; type < kNpcActTypes - 1; ++type) rec->onAct[type] = -1;
    NPC_BuildStore(rec);
    NPCData_LoadScript(rec);
}

void NPCData_LoadScript(NPCDialogRec* rec) {
    const int npc = rec->npcNum;
    if (npc < 0 || npc >= kNpcNumbers) NPC_Fatalf("ZORN4: NPC# %d OUT OF RANGE", npc);
    char name[64];
    PakName(name, sizeof name);
    rec->codeBuff = ReadBlob(gNPCPakDir.code[npc], "CodeBuff");
    rec->strBuff = ReadBlob(gNPCPakDir.strings[npc], "StringBuff");
    // The text blobs are validated once here, because NPCText_Get checks the index but relies on
    // the offsets.
    if (!TextBlobValid(rec->strBuff, gNPCPakDir.strings[npc].size, 4)) NPC_Fatalf("ZORN4: Read Error On %s", name);
    rec->rspBuff = ReadBlob(gNPCPakDir.keys[npc], "rspBuff");
    if (!TextBlobValid(rec->rspBuff, gNPCPakDir.keys[npc].size, 4)) NPC_Fatalf("ZORN4: Read Error On %s", name);
    const int keys = BlobCount(rec->rspBuff);
    if (keys > MAX_LEXIKEYS) NPC_Fatalf("NPC:%d NUMKEYS:%d EXCEEDS MAX_LEXIKEYS!", npc, keys);
}

void DoneNPC(int row) {
    if (!Monster_RowInTable(row) || !Monster[row].npc) NPC_Fatalf("ZORN4: ERROR DONE NPC# %d IS NULL!", row);
    NPCDialogRec* rec = Monster[row].npc;
    NPCMsgQ_RemoveByKey(row, -1);
    // The queue owns its texts, so they go before the record that holds the queue. Buffers below
    // that were not set are null, which free ignores.
    for (int i = 0; i < rec->npcActQ.count && i < kMaxNpcActions; ++i) std::free(rec->npcActQ.entries[i].text);
    std::free(rec->extraBuffer);
    std::free(rec->rspBuff);
    std::free(rec->strBuff);
    std::free(rec->codeBuff);
    std::free(rec->storeItems);
    std::free(rec->storePrices);
    std::free(rec);
    // With the row's pointer null, RecordOf no longer returns the old record, so a script run that
    // released its own NPC makes RunAt return false and the dispatch stops.
    Monster[row].npc = nullptr;
}
