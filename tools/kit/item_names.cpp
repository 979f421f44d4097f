// The item names of "INAME.DAT" (ids 1 to 955), composed from each row of the item table:
// its class and kind give the noun, its value the material, its element or rank the
// quality word. Spell items carry their spell's name. Also the reagent and charged-tool
// name slots (system strings 9200 to 9229 and 9250 to 9259).
#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "characters/item_def.h"
#include "characters/spell_table.h"
#include "tools/kit/text_files.h"

namespace kit {

namespace {

// Reagents by subtype (class 10), and charged tools by subtype (class 11).
constexpr std::array<const char*, 30> kReagents = {
    "Ember Moss",    "Frost Lichen",  "Storm Thistle", "Grave Dust",    "Bloodroot",     "Ash Petal",
    "Moonwort",      "Salt Crystal",  "Bone Meal",     "Raven Feather", "Sulphur",       "Nightshade",
    "Silver Dust",   "Toad Venom",    "Amber Resin",   "Wolfsbane",     "Star Moss",     "Iron Filings",
    "Marsh Reed",    "Cave Pearl",    "Spider Silk",   "Fire Salt",     "Snow Lily",     "Thunder Stone",
    "Ghost Orchid",  "Wyrm Scale",    "Sage Leaf",     "Mandrake",      "Black Lotus",   "Pale Mushroom"};
// Ten entries, indexed by subtype; ItemName repeats the size as a literal in its range check, so
// both change together.
constexpr std::array<const char*, 10> kChargedTools = {"Lantern",      "Healing Stone", "Storm Horn", "Warding Bell",
                                                       "Scrying Orb",  "Fire Flask",    "Spirit Drum", "Frost Jar",
                                                       "Travel Stone", "Dream Censer"};

// Materials by value: metal, wood, leather, gem.
constexpr std::array<const char*, 6> kMetals = {"Iron", "Steel", "Silver", "Moonsteel", "Starmetal", "Dragonbone"};
// Six words because the five limits of kValueSteps cut the values into six bands, cheapest first.
constexpr std::array<const char*, 6> kWoods = {"Ash", "Yew", "Elm", "Ironwood", "Elderwood", "Heartwood"};
constexpr std::array<const char*, 6> kLeathers = {"Hide", "Leather", "Studded", "Boiled", "Drakehide", "Shadowhide"};
constexpr std::array<const char*, 6> kGems = {"Copper", "Silver", "Gold", "Jade", "Ruby", "Starstone"};
// Upper limits, each included in its band: a value of 30 is still the first material, 31 the
// second, and anything above 5000 the sixth.
constexpr int kValueSteps[5] = {30, 100, 400, 1500, 5000};

// Words of the weapon elements (the element codes of the weapon texts).
constexpr std::array<const char*, 16> kElementWords = {"",      "",        "Flaming", "Frozen", "Storm",  "Acid",
                                                       "Soul",  "Venom",   "Dread",   "Sluggish", "Stunning", "Blinding",
                                                       "Withering", "Cursed", "Dreaming", "Silent"};

// Nouns of the weapons by required skill (1 daggers ... 10 bows), a few each.
const char* const kDaggers[] = {"Dagger", "Dirk", "Knife", "Stiletto"};
const char* const kSwords[] = {"Longsword", "Broadsword", "Sabre", "Blade"};
const char* const kGreatSwords[] = {"Greatsword", "Warblade", "Claymore"};
const char* const kAxes[] = {"Axe", "Hatchet", "Battle Axe", "Cleaver"};
const char* const kMaces[] = {"Mace", "Club", "Hammer", "Flail"};
const char* const kStaves[] = {"Staff", "Sceptre", "Rod", "Wand"};
const char* const kSpears[] = {"Spear", "Pike", "Halberd", "Glaive"};
const char* const kThrown[] = {"Throwing Knife", "Throwing Star", "Javelin"};
const char* const kBows[] = {"Short Bow", "Long Bow", "War Bow", "Hunting Bow"};
// Armour nouns by the armour slot (subtype) and the armour skill (11 leather, 13 chain, 14 plate).
const char* const kBodyLeather[] = {"Jerkin", "Tunic", "Vest"};
const char* const kBodyMetal[] = {"Hauberk", "Breastplate", "Cuirass"};
const char* const kHeads[] = {"Helm", "Cap", "Hood", "Hat", "Mask"};
const char* const kShields[] = {"Buckler", "Round Shield", "Kite Shield", "Tower Shield"};
const char* const kCharms[] = {"Amulet", "Charm", "Talisman", "Pendant"};
const char* const kQuestThings[] = {"Worn Key",    "Brass Key",  "Bone Key",   "Iron Key",  "Rune Token",
                                    "Old Relic",   "Silver Seal", "Carved Idol", "Wax Candle", "Moon Stone"};
const char* const kRelics[] = {"Ancient Relic", "Carved Idol", "Sealed Ward", "Glowing Shard", "Cracked Orb"};
const char* const kDocuments[] = {"Sealed Letter", "Old Map", "Torn Page", "Written Orders", "Journal"};
const char* const kHairStyles[] = {"Short", "Long", "Braided", "Curly", "Tied", "Shaggy"};
const char* const kHairColours[] = {"Brown", "Black", "Fair", "Red", "Grey"};

// Chooses by id, not at random, so an item gets the same noun on every run: id 5 among the four
// daggers gives 5 % 4 = 1, "Dirk". Adding a word to a list changes the divisor and so renames many
// of the items that draw from it.
template <size_t N>
const char* Pick(const char* const (&words)[N], int id) {
    return words[static_cast<size_t>(id) % N];
}

template <size_t N>
const char* ByValue(const std::array<const char*, N>& words, int value) {
    // Counts the limits that the value exceeds. 150 passes 30 and 100 but not 400, so step is 2
    // and kMetals gives "Silver"; zero and negative values stay at step 0.
    size_t step = 0;
    while (step < 5 && value > kValueSteps[step]) ++step;
    // The clamp keeps a table with fewer than six words within its bounds by repeating its last
    // word.
    return words[step < N ? step : N - 1];
}

// "first second third" without empty words, the leading words dropped while the name is
// longer than an item name field holds.
std::string Join(std::initializer_list<std::string> words) {
    std::string out;
    for (const std::string& w : words) {
        if (w.empty()) continue;
        if (!out.empty()) out += ' ';
        out += w;
    }
    // The comparison includes equality because a name of kItemNameLen characters would leave no
    // room for the closing zero in a field of that size. Words go from the front, so the quality
    // is lost first, then the material, and the noun stays longest.
    while (out.size() >= static_cast<size_t>(kItemNameLen)) {
        const size_t space = out.find(' ');
        if (space == std::string::npos) {
            // A single word that is still too long cannot lose a leading word, so its tail is cut
            // instead; without this branch the loop would have no way to end.
            out.resize(kItemNameLen - 1);
            break;
        }
        // Cuts at spaces, not at the entries passed in, so an entry of two words such as "Round
        // Shield" can lose its first word alone.
        out.erase(0, space + 1);
    }
    return out;
}

std::string Quality(const ItemDef& d) {
    // The element goes before the rank: a flagged item with a valid element code never gets
    // "Ancient" or "Blessed". Codes 0 and 1 give an empty word, which Join skips. A code outside
    // the table falls through to the rank.
    if ((d.flags & ITEM_HIT_ELEMENT) && d.hitElement >= 0 && d.hitElement < static_cast<int>(kElementWords.size()))
        return kElementWords[static_cast<size_t>(d.hitElement)];
    if (d.magicTier == 4) return "Ancient";
    if (d.magicTier == 5) return "Blessed";
    return "";
}

std::string NaturalWeapon(const ItemDef& d, int id) {
    if (id == 1) return "Bare Fist";
    static const char* const kStrength[] = {"Feeble", "Sharp", "Savage", "Brutal", "Dread"};
    // The highest roll of the damage dice. Two dice of six sides with a bonus of 3 give 2 * 6 + 3
    // = 15, above 14 and at most 24, so the tier is 3; with damage kind 2 the name is "Brutal
    // Bite".
    const int most = d.damageCount * d.damageSides + d.damageBonus;
    const int tier = most <= 4 ? 0 : most <= 8 ? 1 : most <= 14 ? 2 : most <= 24 ? 3 : 4;
    const char* noun = d.damageKind == 1 ? "Claw" : d.damageKind == 2 ? "Bite" : d.damageKind == 3 ? "Blow" : "Sting";
    return Join({kStrength[tier], noun});
}

std::string WeaponName(const ItemDef& d, int id) {
    // Must come before the material and noun are chosen, since a natural weapon has neither. An
    // item that needs no skill but lacks ITEM_NO_DROP goes on to the default nouns below, unless
    // it is id 1.
    if (d.requiredSkill == 0 && (id == 1 || (d.flags & ITEM_NO_DROP))) return NaturalWeapon(d, id);
    // Staves and bows are wooden whether the skill or the subtype marks them as such, which keeps
    // the material in step with the "Staff" and "Bow" nouns of the default case.
    const bool wooden = d.requiredSkill == 5 || d.requiredSkill == 10 || d.subtype == 2 || d.subtype == 3;
    const std::string material = wooden ? ByValue(kWoods, d.value) : ByValue(kMetals, d.value);
    const char* noun = "Blade";
    switch (d.requiredSkill) {
        case 1: noun = Pick(kDaggers, id); break;
        // The conditional operator binds more loosely than ||, so either the flag or the grip
        // style is enough to choose a great sword.
        case 2: noun = (d.flags & ITEM_TWO_HANDED) || d.gripStyle == 2 ? Pick(kGreatSwords, id) : Pick(kSwords, id); break;
        case 3: noun = Pick(kAxes, id); break;
        case 4: noun = Pick(kMaces, id); break;
        case 5: noun = Pick(kStaves, id); break;
        case 6: noun = Pick(kSpears, id); break;
        case 9: noun = Pick(kThrown, id); break;
        case 10: noun = Pick(kBows, id); break;
        default:
            // Reached by skills without a noun list of their own, 0 among them; here the subtype
            // alone decides.
            noun = d.subtype == 3 ? "Staff" : d.subtype == 2 ? "Bow" : d.subtype == 1 ? "Throwing Club" : "Cudgel";
            break;
    }
    return Join({Quality(d), material, noun});
}

std::string ArmourName(const ItemDef& d, int id) {
    // Style steps with each id and colour with every sixth, so thirty ids in a row get different
    // pairs. Id 13 gives 13 % 6 = 1, "Long", and 13 / 6 = 2, "Fair". The divisor has to match the
    // number of styles. Hair takes no quality or material word.
    if ((d.flags & ITEM_HAIR) || d.subtype == 6) return Join({Pick(kHairStyles, id), Pick(kHairColours, id / 6), "Hair"});
    const bool leather = d.requiredSkill == 11;
    // Tested in order: leather by skill 11, then chain, then "Crude" for worthless pieces without
    // a skill, and plain metal for the rest. Chain body armour of value 500 with id 7 becomes
    // "Moonsteel Chain Breastplate", if the name field holds it.
    const std::string material = leather ? ByValue(kLeathers, d.value)
                                 : d.requiredSkill == 13 ? Join({ByValue(kMetals, d.value), "Chain"})
                                 : d.requiredSkill == 0 && d.value == 0 ? std::string("Crude")
                                                                         : ByValue(kMetals, d.value);
    std::string noun;
    switch (d.subtype) {
        // The skill test comes first, so body armour that needs no skill is a robe; only then do
        // leather and metal part.
        case 0: noun = d.requiredSkill == 0 ? "Robe" : leather ? Pick(kBodyLeather, id) : Pick(kBodyMetal, id); break;
        case 1: noun = leather ? "Breeches" : "Leggings"; break;
        case 2: noun = "Cloak"; break;
        case 3: noun = leather ? "Gloves" : "Gauntlets"; break;
        case 4: noun = leather ? "Boots" : "Greaves"; break;
        case 5: noun = Pick(kHeads, id); break;
        case 7: noun = "Pauldrons"; break;
        case 8: noun = "Right Pauldron"; break;
        case 9: noun = "Left Pauldron"; break;
        default: noun = "Armour"; break;
    }
    return Join({Quality(d), material, noun});
}

std::string JewelName(const ItemDef& d, int id) {
    // Belts take a leather word and leave out the quality, even when the item has an element or a
    // rank.
    switch (d.subtype) {
        case 0: return Join({Quality(d), "Carved Horn"});
        case 1: return Join({Quality(d), ByValue(kGems, d.value), "Ring"});
        case 2: return Join({ByValue(kLeathers, d.value), "Belt"});
        case 3: return Join({Quality(d), ByValue(kGems, d.value), Pick(kCharms, id)});
        default: return Join({Quality(d), ByValue(kMetals, d.value), "Bracers"});
    }
}

std::string PotionName(const ItemDef& d) {
    // The use kind outranks the spell: a healing, mana or antidote potion keeps its fixed name
    // even with a spell id set. Healing turns "Strong" from a value of 51.
    switch (d.useKind) {
        case 1: return d.value > 50 ? "Strong Healing Draught" : "Healing Draught";
        case 10: return "Mana Draught";
        case 7: return "Antidote";
        default: return d.spellId > 0 ? "Draught of " + DemoSpellName(d.spellId) : "Strange Draught";
    }
}

std::string GoldName(const ItemDef& d) {
    // The limits are included, so 75 coins are "Gold Coins" and 76 a "Purse of Gold". Zero and
    // negative amounts also end up in the first case.
    if (d.amount <= 15) return "Few Gold Coins";
    if (d.amount <= 75) return "Gold Coins";
    if (d.amount <= 300) return "Purse of Gold";
    return "Chest of Gold";
}

std::string ToolName(const ItemDef& d) {
    static const char* const kGrades[] = {"", "", "Fine", "Enchanted", "Enchanted", "Master's"};
    // Levels outside 0 to 5 are read as 0, whose empty grade Join drops, leaving just the noun.
    // Level 2 with subtype 1 gives "Fine Repair Kit".
    const char* grade = kGrades[d.toolLevel >= 0 && d.toolLevel <= 5 ? d.toolLevel : 0];
    return Join({grade, d.subtype == 1 ? "Repair Kit" : "Lockpicks"});
}

std::string ItemName(const ItemDef& d, int id) {
    switch (d.itemClass) {
        case ITEMCLASS_WEAPON:
        case ITEMCLASS_WEAPON2: return WeaponName(d, id);
        case ITEMCLASS_ARROW: return Join({Quality(d), ByValue(kWoods, d.value), "Arrows"});
        case ITEMCLASS_ARMOUR: return ArmourName(d, id);
        case ITEMCLASS_SHIELD:
            // Material and shape both follow the value, but by separate limits. At 200 the metal
            // is the third, "Silver", and the shape the second, so the name is "Silver Round
            // Shield".
            return Join({Quality(d), d.value == 0 ? std::string("Crude") : ByValue(kMetals, d.value),
                         kShields[d.value <= 50 ? 0 : d.value <= 200 ? 1 : d.value <= 1000 ? 2 : 3]});
        case ITEMCLASS_KEY: return d.subtype == 1 ? "Dusk Stone" : Pick(kQuestThings, id);
        case ITEMCLASS_POTION: return PotionName(d);
        case ITEMCLASS_SCROLL: return "Scroll of " + DemoSpellName(d.spellId);
        case ITEMCLASS_REAGENT:
            // A subtype outside the table falls back to entry 0 instead of indexing past the end.
            // The 30 must follow the size of kReagents.
            return kReagents[static_cast<size_t>(d.subtype >= 0 && d.subtype < 30 ? d.subtype : 0)];
        case ITEMCLASS_CHARGED:
            return kChargedTools[static_cast<size_t>(d.subtype >= 0 && d.subtype < 10 ? d.subtype : 0)];
        case ITEMCLASS_SPELL0:
        case ITEMCLASS_SPELL2:
        case ITEMCLASS_SPELL3:
        case ITEMCLASS_SPELL4: return DemoSpellName(d.spellId);
        case ITEMCLASS_CRYSTAL: return d.spellId > 0 ? DemoSpellName(d.spellId) : "Clear Crystal";
        case ITEMCLASS_MONEY: return GoldName(d);
        case ITEMCLASS_DOCUMENT: return Pick(kDocuments, id);
        case ITEMCLASS_JEWEL: return JewelName(d, id);
        case ITEMCLASS_TOOL: return ToolName(d);
        default: return Pick(kRelics, id);
    }
}

}  // namespace

// Fills the slots from the same tables ItemName uses, so slot 9200 + subtype reads the same as the
// name of a reagent of that subtype; likewise 9250 for the charged tools.
void AddItemSlotTexts(std::map<int32_t, std::string>& texts) {
    for (size_t n = 0; n < kReagents.size(); ++n) texts[static_cast<int32_t>(9200 + n)] = kReagents[n];
    for (size_t n = 0; n < kChargedTools.size(); ++n) texts[static_cast<int32_t>(9250 + n)] = kChargedTools[n];
}

std::map<int32_t, std::string> DemoItemNames() {
    // The names come from the game's own item table; build it aside and put back what was
    // there, so that a caller's loaded table (names, spell icons) stays as it was.
    auto savedItems = std::make_unique<ItemDef[]>(kItemTableRows);
    auto savedSpells = std::make_unique<SpellDef[]>(kNumSpells);
    // Copies sizeof the whole global array, so the buffer's row count has to match the array's;
    // the spell table below relies on the same.
    std::memcpy(savedItems.get(), gItemData, sizeof gItemData);
    std::memcpy(savedSpells.get(), gSpellData, sizeof gSpellData);
    const int32_t savedCount = gNumItems;
    // From here until the copies are put back, the global tables hold freshly built rows, so
    // nothing else may read or change them during this call.
    InitSpells();
    MakeITEMS();
    std::map<int32_t, std::string> names;
    // Starts at 1, so id 0 gets no entry in the map.
    for (int id = 1; id <= kMaxItemId; ++id) {
        const ItemDef& d = gItemData[id];
        // Ids without a row never reach a player; they still get a word.
        names[id] = d.itemClass == 0 && d.name[0] == 0 && d.iconId == 0 ? std::string("Trinket") : ItemName(d, id);
    }
    // Restoring has to wait until the loop is done, because it reads the rows in place through a
    // reference. The finished names are strings of their own and outlast the rebuilt rows.
    std::memcpy(gItemData, savedItems.get(), sizeof gItemData);
    std::memcpy(gSpellData, savedSpells.get(), sizeof gSpellData);
    gNumItems = savedCount;
    return names;
}

}  // namespace kit
