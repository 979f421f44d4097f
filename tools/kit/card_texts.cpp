// The system strings the character, spellbook, skills and quest cards show, with the format
// codes the cards fill.
#include <map>
#include <string>

#include "tools/kit/text_files.h"

namespace kit {

void AddCardTexts(std::map<int32_t, std::string>& texts) {
    static const std::pair<int, const char*> kCards[] = {
        {5011, "traits"},
        {5114, "Armour"},
        {5127, "Health"},
        {5205, "circle %d"},
        {5206, "skill points"},
        {5216, "page"},
        {5226, "quest log"},
        {5227, "a new quest"},
        {5258, "a new trait"},
        {5259, "take it"},
        {5260, "choose one of the open traits"},
        // The spellbook's tabs, one for each school of spells (the elements, crystal, runes,
        // spirit), then the scrolls and the reagents.
        {7215, "elements"},
        {7216, "crystal"},
        {7217, "runes"},
        {7218, "spirit"},
        {7219, "scrolls"},
        {7220, "reagents"},
        {8100, "to hit"},
        {8101, "damage"},
        {8102, "critical hit"},
        {8103, "speed"},
        {8104, "defence"},
        {8105, "presence"},
        // The skills card's rows, one for each group of skills: the weapons, the armour and
        // shields, magic, the rogue's skills, the everyday skills (athletics to appraisal).
        {8150, "weapons"},
        {8151, "armour"},
        {8152, "magic"},
        {8153, "roguery"},
        {8154, "everyday"},
        {8155, "class skills"},
    };
    for (const auto& [id, text] : kCards) texts[id] = text;
}

}  // namespace kit
