// The demo tree's words of the item pages: the inventory tab names, the gold word, the loot
// bag's take-all caption, the quantity popup's answers and the merchant's page word.
#include <utility>

#include "tools/kit/text_files.h"

namespace kit {

void AddItemPageTexts(std::map<int32_t, std::string>& texts) {
    static const std::pair<int, const char*> kWords[] = {
        {5195, "Weapons"},     {5196, "Armour"}, {5197, "Jewellery"}, {5198, "Belongings"}, {5199, "Keys and Papers"},
        {5200, "Quick Items"}, {5120, "gold"},   {5266, "Take All"},  {5143, "OK"},         {5052, "Cancel"},
        {5216, "Page"},
    };
    for (const auto& [id, text] : kWords) texts[id] = text;
}

}  // namespace kit
