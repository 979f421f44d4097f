// The monster names of "MNAME.DAT" (monster numbers 385 to 819) and the prop names of
// "PNAME.DAT" (prop numbers 1 to 559), from the kit's monster and prop records.
#include <cctype>
#include <string>

#include "render/string_files.h"
#include "tools/kit/monster_files.h"
#include "tools/kit/object_files.h"
#include "tools/kit/text_files.h"

namespace kit {

namespace {

// "GRAVE RAT" -> "Grave Rat".
std::string TitleCase(const std::string& upper) {
    std::string out = upper;
    bool first = true;
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        c = static_cast<char>(first ? std::toupper(u) : std::tolower(u));
        first = c == ' ' || c == '-';
    }
    return out;
}

}  // namespace

std::map<int32_t, std::string> DemoMonsterNames() {
    const std::map<int, MonsterRecord> records = DemoMonsters();
    std::map<int32_t, std::string> names;
    for (int id = kFirstMonsterNameId; id < kFirstMonsterNameId + kMonsterNameCount; ++id) {
        const auto it = records.find(id);
        // Numbers without a record place no creature; their entry is only a word.
        names[id] = it != records.end() && !it->second.name.empty() ? TitleCase(it->second.name) : "Creature";
    }
    return names;
}

std::map<int32_t, std::string> DemoPropNameTexts() {
    const std::vector<KitPropRecord>& records = DemoPropRecords();
    std::map<int32_t, std::string> names;
    for (int id = 1; id < kPropNameCount; ++id) {
        const size_t row = static_cast<size_t>(id - 1);
        const bool named = row < records.size() && !records[row].name.empty() && records[row].name.rfind("PROP", 0) != 0;
        // Numbers without a prop of their own are never placed; their entry is only a word.
        names[id] = named ? TitleCase(records[row].name) : "Object";
    }
    for (const auto& [id, name] : DemoPropNames()) names[id] = name;
    return names;
}

}  // namespace kit
