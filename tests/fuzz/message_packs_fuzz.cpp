// The message packs: the input is both the quest text pack and the talk pack of race 0. The
// quest pack is opened and the PC talk pack loaded for party row 0, then every id the heads
// name (and a few they may not) is looked up, read and said with a word.
#include <cstdlib>
#include <vector>

#include "characters/pc_record.h"
#include "script/message_packs.h"
#include "shell/byte_io.h"
#include "shell/entry.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr const char* kQuestPack = "QUESTTEXT.PAK";
constexpr const char* kTalkPack = "pctalk/TALKPAK.000";
constexpr int kMaxProbes = 64;  // heads looked at per input

// The ids of the input's first heads, and ids around them.
std::vector<int32_t> s_ids;

void LookUpAll() {
    gLanguage = 'E';
    QuestText_Open();
    gPCData[0].race = 0;
    PCTalk_Load(0);
    for (int32_t id : s_ids) {
        if (QuestText_Find(id) >= 0) {
            char* text = QuestText_Get(id);
            std::free(text);
            char copy[64];
            QuestText_Copy(copy, id);
        }
        if (PCTalk_Find(0, id) >= 0) {
            char line[kPCTalkTextBytes];
            PCTalk_FillWord(PCTalk_GetText(0, id), "word", line);
            PCTalk_SayWith(0, id, "word");
            PCTalk_Say(0, id);
        }
    }
}

void Reset() {
    QuestText_Close();
    PCTalk_Free(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({kQuestPack, kTalkPack});
    fuzz::WriteInput(kQuestPack, data, size);
    fuzz::WriteInput(kTalkPack, data, size);
    s_ids = {-1, 0, 1, 2};
    ByteReader r(data, size);
    r.skip(4);
    for (int i = 0; i < kMaxProbes && r.remaining() >= 12; ++i) {
        const uint32_t id = r.u32();
        r.skip(8);
        for (uint32_t near : {id, id - 1u, id + 1u}) s_ids.push_back(static_cast<int32_t>(near));
    }
    return fuzz::RunInput(LookUpAll, Reset);
}
