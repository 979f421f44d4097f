// The PC talk packs: each party row holds its race's pack whole, from the file's byte 4 on
// (heads, then texts; a text at file offset o lies at o - 4), and says its lines from it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "characters/pc_record.h"
#include "platform/sys/files.h"
#include "script/message_packs.h"
#include "script/message_packs_local.h"
#include "script/npc_talk.h"
#include "shell/byte_io.h"

namespace {

struct TalkPack {
    uint8_t* buffer;  // the file from byte 4 on, and one zero behind it
    int32_t count;
};
TalkPack s_talk[kPartySize];

bool PartyRowOk(int row) { return row >= 0 && row < kPartySize; }

}  // namespace

void PCTalk_ClearSlot(int row) {
    if (PartyRowOk(row)) s_talk[row] = TalkPack{};
}

void PCTalk_Free(int row) {
    if (!PartyRowOk(row)) return;
    std::free(s_talk[row].buffer);
    s_talk[row] = TalkPack{};
}

void PCTalk_Load(int row) {
    if (!PartyRowOk(row)) return;
    PCTalk_Free(row);
    char name[32];
    std::snprintf(name, sizeof name, "pctalk/TALKPAK.%03d", static_cast<int>(gPCData[row].race));
    FILE* f = plat::OpenFile(name, "rb");
    if (!f) MsgPack_Fatal("ZORN4: Open Error On %s", name);
    const long size = MsgPack_FileBytes(f);
    // The pack's bytes after the count fill size - 4 bytes of the size-byte buffer; the byte
    // behind them stays a zero, so the last text ends inside the buffer whatever it holds.
    if (size < 4) {
        std::fclose(f);
        MsgPack_Fatal("ZORN4: Read Error On %s", name);
    }
    uint8_t* buffer = size <= INT32_MAX ? static_cast<uint8_t*>(std::calloc(1, static_cast<size_t>(size))) : nullptr;
    if (!buffer) {
        std::fclose(f);
        MsgPack_Fatal("ZORN4: PCTALKgMsgHead MALLOC ERROR (size:%d)", static_cast<int>(size));
    }
    uint8_t countBytes[4] = {};
    const size_t rest = static_cast<size_t>(size) - 4;
    const bool read = std::fread(countBytes, 1, 4, f) == 4 && std::fread(buffer, 1, rest, f) == rest;
    std::fclose(f);
    const int32_t count = ByteReader(countBytes, 4).i32();
    if (!read || !MsgPack_CountFits(count, size) || !MsgPack_HeadsFit(buffer, count, size)) {
        std::free(buffer);
        MsgPack_Fatal("ZORN4: Read Error On %s", name);
    }
    s_talk[row] = TalkPack{buffer, count};
}

int PCTalk_Find(int row, int id) {
    if (!PartyRowOk(row)) return -1;
    return MsgPack_Find(s_talk[row].buffer, s_talk[row].count, id);
}

const char* PCTalk_GetText(int row, int id) {
    const int at = PCTalk_Find(row, id);
    if (at < 0) MsgPack_Fatal("ZORN4: PCTalkMsg# %d NOT FOUND", id);
    const MsgHead h = MsgPack_Head(s_talk[row].buffer, at / kMsgHeadBytes);
    return reinterpret_cast<const char*>(s_talk[row].buffer + h.offset - 4);
}

void PCTalk_FillWord(const char* text, const char* word, char* out) {
    char copy[kPCTalkTextBytes];
    std::snprintf(copy, sizeof copy, "%s", text);
    if (!word) word = "";
    char* dollar = std::strchr(copy, '$');
    if (dollar) {
        *dollar = '\0';
        std::snprintf(out, kPCTalkTextBytes, "%s%s%s", copy, word, dollar + 1);
    } else {
        std::snprintf(out, kPCTalkTextBytes, "%s%s", copy, word);
    }
}

void PCTalk_Say(int row, int id) {
    char line[kPCTalkTextBytes];
    std::snprintf(line, sizeof line, "%s", PCTalk_GetText(row, id));
    NPC_SayLine(row, -1, line);
}

void PCTalk_SayWith(int row, int id, const char* word) {
    char line[kPCTalkTextBytes];
    PCTalk_FillWord(PCTalk_GetText(row, id), word, line);
    NPC_SayLine(row, -1, line);
}
