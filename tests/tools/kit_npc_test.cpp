// The demo's NPC records: each names its NPC as the NPC's own talk does, and the NPC's
// creature, whose name every screen shows, carries the same name.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "creatures/monster_records.h"
#include "render/string_files.h"
#include "script/npc_data.h"
#include "script/npc_dialog_rec.h"
#include "shell/str_helpers.h"
#include "tools/kit/monster_files.h"
#include "tools/kit/npc_files.h"
#include "tools/kit/text_files.h"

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

// Every NPC the kit writes has a record whose name is the one its own texts give it (a name in
// capitals is one the player never hears).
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

// The name of NPC record `npc` in the written file.
std::string NpcRecordName(const std::vector<uint8_t>& file, int npc) {
    const size_t at = static_cast<size_t>(npc) * kRecordBytes;
    if (at + kRecordBytes > file.size()) return {};
    const char* field = reinterpret_cast<const char*>(file.data() + at);
    return std::string(field, strnlen(field, kNameBytes));
}

// The status frame, the talk's title, the message log and the store heading all name a
// creature by its display name: its monster record's name, or the monster name file's entry
// for the numbers that file covers. Each creature that is an NPC goes by its NPC record's
// name, and every creature's name is written as the talk and the log title-case it, so that
// the screens that show it as it is spell it the same.
TEST(KitNpcs, EachCreatureGoesByOneNameOnEveryScreenAndAnNpcByItsOwn) {
    const std::map<int, kit::MonsterRecord> monsters = kit::DemoMonsters();
    const std::vector<uint8_t> file = kit::MonsterFileBytes(monsters);
    const std::map<int32_t, std::string> nameFile = kit::DemoMonsterNames();
    const std::vector<uint8_t> npcFile = kit::NpcRecordFileBytes(kit::DemoNpcRecords());
    int npcs = 0;
    for (const auto& [number, unused] : monsters) {
        SCOPED_TRACE(number);
        const size_t at = static_cast<size_t>(number) * sizeof(MonRecData);
        ASSERT_LE(at + sizeof(MonRecData), file.size());
        MonRecData rec;
        std::memcpy(&rec, file.data() + at, sizeof rec);
        std::string shown(rec.name, strnlen(rec.name, sizeof rec.name));
        const auto entry = nameFile.find(number);
        if (number >= kFirstMonsterNameId && number < kFirstMonsterNameId + kMonsterNameCount &&
            entry != nameFile.end())
            shown = entry->second.substr(0, sizeof rec.name - 1);
        ASSERT_FALSE(shown.empty());
        std::string titled = shown;
        Str_TitleCase(titled.data());
        EXPECT_EQ(shown, titled) << "the talk and the log would spell it " << titled;
        const int16_t npc = rec.npcNumber;
        if (npc == 0) continue;
        ++npcs;
        EXPECT_EQ(shown, NpcRecordName(npcFile, npc)) << "NPC " << npc;
    }
    EXPECT_GE(npcs, 2) << "the storekeeper and the sword master stand in the world";
}

}  // namespace
