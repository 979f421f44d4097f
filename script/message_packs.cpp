// The message packs' shared look-up and the quest text pack.
#include "script/message_packs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sys/files.h"
#include "render/string_files.h"
#include "script/message_packs_local.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"

int32_t gQuestTextOpen = 0;

namespace {

constexpr const char* kQuestTextName = "QUESTTEXT.PAK";

FILE* s_questFile = nullptr;
uint8_t* s_questHeads = nullptr;  // count x 12 bytes, as stored
int32_t s_questCount = 0;
char s_questName[64];

// The count drops to 0 together with the pointer, so MsgPack_Find answers -1 instead of reading
// freed heads.
void ForgetHeads() {
    std::free(s_questHeads);
    s_questHeads = nullptr;
    s_questCount = 0;
}

}  // namespace

// The index is not checked here, so callers must keep it below the pack's count. Head 3 starts at
// byte 36.
MsgHead MsgPack_Head(const uint8_t* heads, int index) {
    ByteReader r(heads + static_cast<size_t>(index) * kMsgHeadBytes, kMsgHeadBytes);
    MsgHead h;
    h.id = r.i32();
    h.offset = r.i32();
    h.length = r.i32();
    return h;
}

// With ids 10, 20, 30, 40, 50 and 40 wanted, mid 2 holds 30, so lo becomes 3; mid 3 matches and 36
// is returned. Unsorted heads would make ids unfindable.
int MsgPack_Find(const uint8_t* heads, int count, int id) {
    if (count <= 0 || !heads) return -1;
    int lo = 0, hi = count - 1;
    for (;;) {
        const int mid = (lo + hi) / 2;
        const int32_t at = MsgPack_Head(heads, mid).id;
        if (at == id) return mid * kMsgHeadBytes;
        // This test comes after the comparison, so a range of one head is still looked at. hi may
        // drop one below lo, even to -1, but (0 + -1) / 2 is 0, so mid stays inside the table.
        if (lo >= hi) return -1;
        if (at < id)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
}

long MsgPack_FileBytes(FILE* f) {
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    return size;
}

bool MsgPack_CountFits(int32_t count, long fileBytes) {
    // Dividing the space avoids multiplying an unchecked count, which could overflow. A file of 28
    // bytes has 24 behind the count and so takes at most 2 heads.
    return count >= 0 && fileBytes >= 4 && count <= (fileBytes - 4) / kMsgHeadBytes;
}

bool MsgPack_HeadsFit(const uint8_t* heads, int count, long fileBytes) {
    for (int i = 0; i < count; ++i) {
        const MsgHead h = MsgPack_Head(heads, i);
        // Subtracting the length avoids an overflow in offset + length: in 100 bytes, a text of 10
        // may start at 90 at the latest. The minimum length of 1 is what lets QuestText_Get write
        // at length - 1.
        if (h.offset < 4 || h.length < 1 || h.offset > fileBytes - h.length) return false;
    }
    return true;
}

void QuestText_Open() {
    char name[64];
    StringFile_Name(kQuestTextName, name, sizeof name);
    QuestText_OpenFile(name);
}

// The new file and heads stay in locals until every check has passed; only then do the statics and
// the open flag change, so look-ups never see a half-read pack.
void QuestText_OpenFile(const char* name) {
    QuestText_Close();
    // The name is kept because QuestText_Get may have to report a read error long after the
    // caller's buffer is gone.
    std::snprintf(s_questName, sizeof s_questName, "%s", name);
    FILE* f = plat::OpenFile(name, "rb");
    if (!f) MsgPack_Fatal("ZORN4: Open Error On %s", name);
    const long size = MsgPack_FileBytes(f);
    uint8_t countBytes[4] = {};
    const bool countRead = std::fread(countBytes, 1, 4, f) == 4;
    const int32_t count = ByteReader(countBytes, 4).i32();
    if (!countRead || !MsgPack_CountFits(count, size)) {
        std::fclose(f);
        MsgPack_Fatal("ZORN4: Read Error On %s", name);
    }
    const size_t tableBytes = static_cast<size_t>(count) * kMsgHeadBytes;
    // malloc(0) may return null, which would look like a lack of memory, so a pack without heads
    // asks for one byte.
    uint8_t* heads = static_cast<uint8_t*>(std::malloc(tableBytes ? tableBytes : 1));
    if (!heads) {
        std::fclose(f);
        MsgPack_Fatal("ZORN4: MsgHead MALLOC ERROR (size:%d)", static_cast<int>(tableBytes));
    }
    if (std::fread(heads, 1, tableBytes, f) != tableBytes || !MsgPack_HeadsFit(heads, count, size)) {
        std::free(heads);
        std::fclose(f);
        MsgPack_Fatal("ZORN4: Read Error On %s", name);
    }
    s_questFile = f;
    s_questHeads = heads;
    s_questCount = count;
    gQuestTextOpen = 1;
}

// Setting the pointers to null lets this run again, or before any pack was opened, without effect.
void QuestText_Close() {
    if (s_questFile) std::fclose(s_questFile);
    s_questFile = nullptr;
    ForgetHeads();
    gQuestTextOpen = 0;
}

int QuestText_Find(int id) { return MsgPack_Find(s_questHeads, s_questCount, id); }

char* QuestText_Get(int id) {
    const int at = QuestText_Find(id);
    if (at < 0 || !s_questFile) MsgPack_Fatal("VX5150:: TextMsg# %d NOT FOUND", id);
    // The search gives a byte offset, so it is divided back into a head index: 36 / 12 is head 3.
    const MsgHead h = MsgPack_Head(s_questHeads, at / kMsgHeadBytes);
    char* text = static_cast<char*>(Z4Malloc(h.length));
    std::fseek(s_questFile, h.offset, SEEK_SET);
    if (std::fread(text, 1, static_cast<size_t>(h.length), s_questFile) != static_cast<size_t>(h.length)) {
        std::free(text);
        MsgPack_Fatal("ZORN4: Read Error On %s", s_questName);
    }
    text[h.length - 1] = '\0';  // the length counts the zero; a damaged text still ends there
    return text;
}

void QuestText_CopyN(char* buffer, size_t bufferBytes, int id) {
    char* text = QuestText_Get(id);
    if (bufferBytes) std::snprintf(buffer, bufferBytes, "%s", text);
    std::free(text);
}
