// The demo's NPC records: each names its NPC as the NPC's own talk does.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "script/npc_data.h"
#include "script/npc_dialog_rec.h"
#include "tools/kit/npc_files.h"

namespace {

constexpr size_t kRecordBytes = kNpcRecBytes;
constexpr size_t kNameBytes = sizeof(NPCDialogRec::name);

// True when `word` stands in `text` as a word of its own, in the same letter case.
bool HasWord(const std::string& text, const std::string& word) {
    const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at == 0 || !letter(text[at - 1])) && (end == text.size() || !letter(text[end]))) return true;
    }
    return false;
}

// The status frame shows the record's name beside the talk: every NPC the kit writes has a
// record whose name is the one its own texts give it (a name in capitals is one the player
// never hears).
TEST(KitNpcs, EachRecordNamesItsNpcAsItsTalkDoes) {
    const std::vector<uint8_t> file = kit::NpcRecordFileBytes(kit::DemoNpcRecords());
    const std::map<int, kit::NpcScript> scripts = kit::DemoNpcScripts();
    ASSERT_FALSE(scripts.empty());
    for (const auto& [npc, script] : scripts) {
        const size_t at = static_cast<size_t>(npc) * kRecordBytes;
        ASSERT_LE(at + kRecordBytes, file.size()) << npc;
        const char* field = reinterpret_cast<const char*>(file.data() + at);
        const std::string name(field, strnlen(field, kNameBytes));
        ASSERT_FALSE(name.empty()) << "NPC " << npc << " has no name";
        bool said = false;
        for (const std::string& text : script.texts) said = said || HasWord(text, name);
        EXPECT_TRUE(said) << "NPC " << npc << " never calls itself " << name;
    }
}

}  // namespace
