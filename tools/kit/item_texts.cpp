// The system strings of the item names, item descriptions, tooltips, trade prices, traits
// and the creation screen's help, with the format codes the game fills in.
#include <array>
#include <string>

#include "tools/kit/text_files.h"

namespace kit {

namespace {

// Magic words 1200 + n: n 0 the plain tier-2 weapon word, 1..15 the prefixes of tiers 3 to
// 5 by level, 16 the middle levels of tier 4, 17..26 the tier-2 armour words by level,
// 27..32 the attribute suffixes, 33..40 the suffixes of property codes 7..14, 41..50 the
// attribute pairs, 51..56 the resistance suffixes.
constexpr std::array<const char*, 57> kMagicWords = {
    "Fine",         "Bright",       "Keen",        "Gleaming",      "Runed",         "Fabled",
    "Enchanted",    "Glowing",      "Shining",     "Radiant",       "Mythic",        "Ancient",
    "Elder",        "Exalted",      "Heroic",      "Legendary",     "Charmed",       "Reinforced",
    "Hardened",     "Tempered",     "Studded",     "Braced",        "Warded",        "Bolstered",
    "Fortified",    "Bastioned",    "Unyielding",  "of Strength",   "of Intellect",  "of Wisdom",
    "of Agility",   "of Endurance", "of Presence", "of Guarding",   "of Accuracy",   "of Striking",
    "of Evasion",   "of Haste",     "of Slaying",  "of Parrying",   "of Vigour",     "of the Champion",
    "of the Templar", "of the Duellist", "of the Titan", "of the Sage", "of the Trickster", "of the Magus",
    "of the Ranger", "of the Pilgrim", "of the Wanderer", "of the Hearth", "of Frost", "of Storms",
    "of the Marsh", "of the Viper", "of Warding",
};

constexpr std::array<const char*, 4> kGenericWeapons = {"weapon", "throwing weapon", "missile weapon", "staff"};
constexpr std::array<const char*, 12> kGenericArmour = {"body armour", "leggings",  "cloak",     "gloves",
                                                        "boots",       "helm",      "belt",      "bracers",
                                                        "robe",        "girdle",    "mantle",    "armour"};
constexpr std::array<const char*, 5> kGenericJewels = {"amulet", "ring", "circlet", "charm", "bracers"};
constexpr std::array<const char*, 24> kGenericByClass = {
    "item",    "weapon",       "weapon",  "arrows", "armour",    "shield",   "key",   "spell",
    "potion",  "scroll",       "reagent", "charm",  "crystal",   "item",     "gold",  "document",
    "item",    "jewel",        "item",    "item",   "tool",      "rune",     "prayer", "spell"};

constexpr std::array<const char*, 6> kResistances = {"fire", "cold", "lightning", "acid", "poison", "magic"};

// Words of the sixteen creature kinds (the monster records' kind, also the ability bits of
// slaying weapons), as the demo's creatures use them: 1 the meadow animals, 2 the warden's
// kind, 3 the goblin kin and spiders, 4 the brutes, 9 the dead, 14 the peaceful folk (the
// townsfolk, the stag and the elk share their side).
constexpr std::array<const char*, 16> kKindWords = {"creature", "animal", "humanoid", "beast",  "brute", "spirit",
                                                    "dragon",   "vermin", "plant",    "undead", "golem", "fey",
                                                    "elemental", "avian", "folk",     "demon"};

constexpr std::array<const char*, 40> kTraits = {
    "Quick Learner", "Iron Skin",    "Keen Eye",      "Light Step",    "Night Sight",   "Stout Heart",
    "Deep Lungs",    "Swift Hands",  "Steady Aim",    "Thick Blood",   "Sharp Mind",    "Silver Tongue",
    "Pack Mule",     "Lucky",        "Devout",        "Arcane Blood",  "Rune Reader",   "Herbalist",
    "Tough",         "Brawler",      "Duellist",      "Archer",        "Shield Bearer", "Berserker",
    "Stalker",       "Lockbreaker",  "Trap Finder",   "Healer",        "Wanderer",      "Survivor",
    "Fire Born",     "Frost Born",   "Storm Born",    "Marsh Born",    "Snake Blood",   "Warded",
    "Scholar",       "Noble",        "Outlander",     "Chosen"};

}  // namespace

void AddItemTexts(std::map<int32_t, std::string>& texts) {
    for (size_t n = 0; n < kMagicWords.size(); ++n) texts[static_cast<int32_t>(1200 + n)] = kMagicWords[n];
    for (size_t n = 0; n < kGenericWeapons.size(); ++n) texts[static_cast<int32_t>(4800 + n)] = kGenericWeapons[n];
    for (size_t n = 0; n < kGenericArmour.size(); ++n) texts[static_cast<int32_t>(4850 + n)] = kGenericArmour[n];
    for (size_t n = 0; n < kGenericJewels.size(); ++n) texts[static_cast<int32_t>(4900 + n)] = kGenericJewels[n];
    for (size_t n = 0; n < kGenericByClass.size(); ++n) texts[static_cast<int32_t>(4950 + n)] = kGenericByClass[n];
    for (size_t n = 0; n < kResistances.size(); ++n) texts[static_cast<int32_t>(9900 + n)] = kResistances[n];
    for (size_t n = 0; n < kKindWords.size(); ++n) texts[static_cast<int32_t>(1600 + n)] = kKindWords[n];
    for (size_t t = 0; t < kTraits.size(); ++t) {
        const int32_t id = static_cast<int32_t>(t);
        texts[2400 + id] = kTraits[t];
        texts[7800 + 3 * id] = std::string("The trait of the ") + kTraits[t] + ".";
        texts[7801 + 3 * id] = "";
        texts[7802 + 3 * id] = "";
    }
    texts[7801 + 3 * 11] = "Merchants give better prices.";
    // Ammunition of launchers, special effects and elements of weapons.
    static const char* const kAmmunition[13] = {"arrows", "bolts",  "stones",  "darts", "charges", "flames", "frost",
                                                "venom",  "shadow", "thunder", "runes", "shards",  "sparks"};
    for (int n = 0; n < 13; ++n) texts[4700 + n] = kAmmunition[n];
    static const char* const kEffects[5] = {"Freezes the foe", "Burns the foe", "Shocks the foe", "Drains the foe",
                                            "Poisons the foe"};
    for (int n = 0; n < 5; ++n) texts[4650 + n] = kEffects[n];
    static const char* const kElements[16] = {"Hit",   "Slash",  "Burn",  "Freeze", "Shock",  "Acid",
                                              "Drain", "Poison", "Fear",  "Slow",   "Stun",   "Blind",
                                              "Weaken", "Curse", "Sleep", "Silence"};
    for (int n = 0; n < 16; ++n) texts[4750 + n] = kElements[n];
    // The creation screen's help: blocks of lines, each ended by an empty string.
    static const char* const kAttributeHelp[6] = {"Strength: the force of blows and the load carried.",
                                                  "Intellect: the power of learned magic.",
                                                  "Wisdom: the power of prayer and runes.",
                                                  "Agility: the speed and aim of the hand.",
                                                  "Endurance: hit points and breath.",
                                                  "Presence: prices and the words of others."};
    static const int kAttributeStart[7] = {0, 6, 12, 17, 22, 26, 31};
    for (int a = 0; a < 6; ++a) {
        for (int id = 8200 + kAttributeStart[a]; id < 8200 + kAttributeStart[a + 1]; ++id) texts[id] = "";
        texts[8200 + kAttributeStart[a]] = kAttributeHelp[a];
        texts[8201 + kAttributeStart[a]] = "Extra points raise it.";
    }
    static const char* const kClassHelp[4] = {"Warriors fight in the front line.", "Rogues strike from the shadows.",
                                              "Priests heal and ward the party.", "Mages command the elements."};
    static const int kClassStart[5] = {0, 7, 14, 22, 30};
    for (int c = 0; c < 4; ++c) {
        for (int id = 8300 + kClassStart[c]; id < 8300 + kClassStart[c + 1]; ++id) texts[id] = "";
        texts[8300 + kClassStart[c]] = kClassHelp[c];
        texts[8301 + kClassStart[c]] = "The class decides the first skills.";
    }
    // The race tips by the creation screen's race-and-sex choice (the last seven choices
    // no screen offers keep a line of their own).
    static const char* const kRaceTips[16] = {
        "A human man: even in every attribute.",     "A human woman: even in every attribute.",
        "An elf man: quick and keen of mind.",       "An elf woman: quick and keen of mind.",
        "A dwarf: stout, strong and hard to kill.",  "An ogrekin: the strongest arm of all.",
        "A wolfkin: swift and fierce in a fight.",   "A drakeling: born to magic and fire.",
        "A marsh dweller: hardy and hard to poison.", "A traveller from far away.",
        "A traveller from far away.",                "A traveller from far away.",
        "A traveller from far away.",                "A traveller from far away.",
        "A traveller from far away.",                "A traveller from far away."};
    for (int r = 0; r < 16; ++r) {
        for (int i = 0; i < 5; ++i) texts[7500 + 5 * r + i] = "";
        texts[7500 + 5 * r] = kRaceTips[r];
        texts[7501 + 5 * r] = "Each race starts with its own attributes.";
    }
    static const std::pair<int, const char*> kLines[] = {
        // Spell schools and the counts of goods.
        {5018, "Elemental magic"},
        {5019, "Crystal magic"},
        {5020, "Rune magic"},
        {5023, "Spirit magic"},
        {5021, "Count"},
        {5022, "A spell reagent"},
        {5024, "An item with charges"},
        {5035, "A special item"},
        {5039, "A document to read"},
        // The value lines: a sign, the value, and for the percentages "%".
        {5026, "Damage: %d - %d"},
        {5028, "Range: %s"},
        {5029, "Needs skill: %s"},
        {5030, "Abilities:"},
        {5031, "Armour: %s%d"},
        {5032, "Worn armour: %s%d"},
        {5036, "Level: %d"},
        {5037, "A tool"},
        {5038, "Uses left: %d"},
        {5040, "Hit bonus: %s%d"},
        {5041, "Hit chance: %s%d%s"},
        {5042, "Defence: %s%d"},
        {5043, "Speed: %s%d%s"},
        {5044, "Block: %s%d"},
        {5047, "Condition: %d%s%d (wear %d%s)"},
        {5152, "Regeneration"},
        {5159, "Level %d %s"},
        {5163, "Damage: unknown"},
        {5164, "Range: unknown"},
        {5165, "Needs some %s"},
        {5166, "Armour: unknown"},
        {5167, "Shield: unknown"},
        {5173, "Effect"},
        {5174, "Light"},
        {5175, "Special"},
        {5176, "strength "},
        {5207, "Level"},
        {5239, "Mana"},
        {5240, "Instant cast"},
        {5241, "Cast time"},
        {5242, "seconds"},
        {5243, "minutes"},
        {5244, "Lasts"},
        {5246, "You lack the skill of elemental magic"},
        {5247, "You lack the skill of crystal magic"},
        {5248, "You lack the skill of rune magic"},
        {5249, "You lack the skill of spirit magic"},
        {5250, "You can cast this spell"},
        {5251, "Needs level %d"},
        {5252, "missing"},
        {5253, "Damage bonus: %s%d"},
        {5254, "Parry: %s%d"},
        // Prices: the plain value, and with a colour code first the repair and identify costs.
        {5048, "Value: %d gold"},
        {5256, "%cRepair: %d gold"},
        {5257, "%cIdentify: %d gold"},
        // The skill tooltip: its title with a colour code, and the practice towards the next level.
        {5261, "%cPractice %d%c%d (%d%c)"},
        {5262, "%c%s"},
    };
    for (const auto& [id, text] : kLines) texts[id] = text;
}

}  // namespace kit
