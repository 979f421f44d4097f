// The spell names (system strings 9001 to 9145): one name per spell id, taken in spell-book
// order from the word list of the spell's school.
#include <array>
#include <string>

#include "characters/spell_table.h"
#include "tools/kit/text_files.h"

namespace kit {

namespace {

// School 0: the elements.
constexpr std::array<const char*, 26> kElemental = {
    "Ember Dart",     "Frost Needle",  "Spark",          "Flame Lash",     "Ice Shard",     "Gust",
    "Fire Bolt",      "Hailstorm",     "Stone Skin",     "Lightning Bolt", "Cinder Cloud",  "Frost Nova",
    "Thunderclap",    "Magma Spray",   "Blizzard",       "Chain Lightning", "Firestorm",    "Quake",
    "Glacier Spear",  "Tempest",       "Inferno",        "Ember Shield",   "Frost Armour",  "Storm Ward",
    "Meteor",         "Wrath of Ages"};
// School 1: crystals, light and warding.
constexpr std::array<const char*, 29> kCrystal = {
    "Glimmer",        "Crystal Shard",  "Prism Ward",    "Clear Sight",    "Lucent Beam",   "Mirror Skin",
    "Shard Volley",   "Crystal Cage",   "Dazzle",        "Light Lance",    "Quartz Armour", "Refraction",
    "Gem Burst",      "Diamond Hide",   "Sunstone",      "Crystal Sleep",  "Glass Storm",   "Radiance",
    "Facet Shield",   "Spectrum",       "Beacon",        "Crystal Tomb",   "Starlight",     "Brilliance",
    "Amethyst Calm",  "Shatter",        "Prism Storm",   "Crystal Heart",  "Dawnfire"};
// School 2: carved runes.
constexpr std::array<const char*, 36> kRune = {
    "Rune of Sparks",  "Rune of Warding", "Rune of Haste",   "Rune of Binding", "Rune of Sight",
    "Rune of Iron",    "Rune of Frost",   "Rune of Flame",   "Rune of Stone",   "Rune of Echoes",
    "Rune of Silence", "Rune of Thorns",  "Rune of Return",  "Rune of Might",   "Rune of Shadows",
    "Rune of Calling", "Rune of Ruin",    "Rune of Mending", "Rune of Storms",  "Rune of Fear",
    "Rune of Doors",   "Rune of Venom",   "Rune of Stillness", "Rune of Light", "Rune of Kings",
    "Rune of Ash",     "Rune of Tides",   "Rune of Wings",   "Rune of Marrow",  "Rune of Dread",
    "Rune of Sunder",  "Rune of Ages",    "Rune of Oaths",   "Rune of Hunger",  "Rune of Dusk",
    "Rune of Dawn"};
// School 3: prayers of the spirit.
constexpr std::array<const char*, 23> kSpirit = {
    "Minor Healing",  "Blessing",       "Cure Poison",   "Spirit Light",   "Holy Ward",     "Mend Wounds",
    "Turn the Dead",  "Courage",        "Purify",        "Sanctuary",      "Spirit Hammer", "Greater Healing",
    "Revive",         "Divine Shield",  "Smite",         "Prayer of Rest", "Banish",        "Holy Fire",
    "Guardian Spirit", "Restoration",   "Judgement",     "Miracle",        "Ascension"};
// School 4: the wild, the beasts and the green.
constexpr std::array<const char*, 31> kWild = {
    "Thorn Whip",     "Entangle",       "Wolf Call",     "Bark Skin",      "Swarm",         "Venom Spit",
    "Moss Balm",      "Hawk Eye",       "Root Snare",    "Bear Strength",  "Stinging Vines", "Owl Sight",
    "Beast Tongue",   "Spore Cloud",    "Wildfire",      "Stag Leap",      "Call Lightning", "Serpent Bite",
    "Oak Heart",      "Briar Wall",     "Pack Howl",     "Marsh Mist",     "Rot",           "Bloom",
    "Wild Hunt",      "Earth Tremor",   "Spirit Stag",   "Green Mending",  "Thornstorm",    "Elder Grove",
    "Heart of the Wild"};

}  // namespace

// A spell's name comes from two passes over gSpellData: the first finds the spell's school, the
// second counts the rows of that school that stand before it. That count, not the id, is the index
// into the school's word list, so reordering the rows of gSpellData renames spells. The third row
// of school 0 has order 2 and is called "Spark", whatever its id.
std::string DemoSpellName(int spellId) {
    // The spell's school and its place among the school's rows (the spell book's order).
    int school = -1, order = 0;
    for (const SpellDef& spell : gSpellData) {
        if (spell.id == spellId) {
            school = spell.school;
            break;
        }
    }
    // An id that no row carries leaves school at -1 and gets this fixed name, so the function
    // returns text for any id.
    if (school < 0) return "Forgotten Spell";
    for (const SpellDef& spell : gSpellData) {
        // The check for the spell itself comes before the count, so the spell is not counted and
        // the first of a school gets order 0.
        if (spell.id == spellId) break;
        if (spell.school == school) ++order;
    }
    // A generic lambda, because the word arrays differ in length and so in type. The modulo wraps
    // a school with more rows than words: the 27th row of school 0 has order 26, and 26 % 26 = 0
    // gives "Ember Dart" again, so names can repeat but the index stays in range.
    auto pick = [order](const auto& words) { return std::string(words[static_cast<size_t>(order) % words.size()]); };
    switch (school) {
        case 0: return pick(kElemental);
        case 1: return pick(kCrystal);
        case 2: return pick(kRune);
        case 3: return pick(kSpirit);
        // School 4 lands here, and so does any higher school number.
        default: return pick(kWild);
    }
}

void AddSpellNames(std::map<int32_t, std::string>& texts) {
    // Ids with no row in gSpellData are written too, as "Forgotten Spell", which leaves no gap in
    // the range of keys. A text already stored under one of these keys is replaced.
    for (int id = 1; id <= kMaxSpellId; ++id) texts[9000 + id] = DemoSpellName(id);
}

}  // namespace kit
