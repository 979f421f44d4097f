// The system strings of the world: skills, races, classes, traits, the names of the spokes
// and of their exits, the general messages the game fills, the address lookup's lines, and
// a plain word for every id of the groups that no screen reads.
#include <array>
#include <string>
#include <utility>

#include "render/string_files.h"
#include "tools/kit/text_files.h"

namespace kit {

namespace {

// Skills by number (1800 + k): general combat 0, weapons 1 to 10, armour 11 to 17, magic 18 to 26, the
// rogue's and the traveller's skills 27 to 37, the blows' extra effects 38 to 56.
constexpr std::array<const char*, 57> kSkills = {
    "Combat",         "Daggers",        "Swords",         "Axes",          "Maces",          "Staves",
    "Spears",         "Great Weapons",  "Off-Hand",       "Throwing",      "Archery",        "Leather Armour",
    "Helms",          "Chain Armour",   "Plate Armour",   "Light Garb",    "Shields",        "Blocking",
    "Fire Magic",     "Warding",        "Poisons",        "Spirit Lore",   "Reagent Lore",   "Meditation",
    "Recovery",       "Staff Lore",     "Scroll Lore",    "Stealth",       "Mechanics",      "Lockpicking",
    "Trap Lore",      "Theft",          "Athletics",      "Swimming",      "Trading",        "Repair",
    "Appraisal",      "Backstab",       "Deadly Blows",   "Stunning Blows", "Burning Blows", "Soul Drain",
    "Deadly Shots",   "Battle Fury",    "Precision",      "Channelling",   "Martial Arts",   "Terror",
    "Fading",         "Paired Weapons", "Searing Blows",  "Slowing Blows", "Blood Drain",    "Shocking Blows",
    "Holding Blows",  "Charming",       "Wild Strikes"};

// Races 8 to 15 and classes 5 to 42 (the later classes a hero can take on).
constexpr std::array<const char*, 8> kMoreRaces = {"gnome", "halfling", "orcling", "goblin",
                                                   "trollkin", "naga",   "fae",     "stoneborn"};
constexpr std::array<const char*, 38> kMoreClasses = {
    "paladin",    "ranger",     "druid",      "monk",        "bard",        "assassin",   "witch hunter",
    "necromancer", "shaman",    "templar",    "duellist",    "berserker",   "sentinel",   "warlock",
    "alchemist",  "scout",      "knight",     "sorcerer",    "oracle",      "beastmaster", "spellblade",
    "warden",     "pilgrim",    "crusader",   "illusionist", "geomancer",   "stormcaller", "runesmith",
    "blademaster", "shadowmage", "lightbringer", "hunter",   "champion",    "archmage",   "high priest",
    "grand thief", "warlord",   "sage"};

// Traits 40 to 127.
constexpr std::array<const char*, 88> kMoreTraits = {
    "Early Riser",   "Night Owl",     "Hardy",         "Nimble",        "Patient",       "Bold",
    "Cautious",      "Stubborn",      "Quick Temper",  "Calm",          "Keen Nose",     "Sure Foot",
    "Strong Back",   "Iron Will",     "Light Sleeper", "Sea Legs",      "Mountain Born", "Forest Born",
    "City Born",     "Desert Born",   "River Born",    "Old Soul",      "Fast Healer",   "Thick Skull",
    "Soft Voice",    "Loud Voice",    "Quick Study",   "Slow Study",    "Keen Ear",      "Fearless",
    "Superstitious", "Pious",         "Sceptic",       "Generous",      "Frugal",        "Haggler",
    "Storyteller",   "Singer",        "Cook",          "Tracker",       "Fisher",        "Climber",
    "Swimmer",       "Rider",         "Smith",         "Tanner",        "Carpenter",     "Mason",
    "Scribe",        "Cartographer",  "Astronomer",    "Gambler",       "Drinker",       "Teetotal",
    "Beast Friend",  "Bird Caller",   "Dog Lover",     "Cat Lover",     "Horse Lover",   "Green Thumb",
    "Cold Blood",    "Warm Heart",    "Sharp Tongue",  "Honest",        "Sly",           "Proud",
    "Humble",        "Dreamer",       "Planner",       "Wary",          "Trusting",      "Loner",
    "Leader",        "Follower",      "Mediator",      "Avenger",       "Guardian",      "Seeker",
    "Exile",         "Heir",          "Orphan",        "Veteran",       "Novice",        "Wayfarer",
    "Hermit",        "Dreamwalker",   "Stargazer",     "Fortunate"};

// The spokes (1700 + spoke): the demo's green vale and the warden's hall, and the lands
// beyond them.
constexpr std::array<const char*, 51> kSpokes = {
    "the green vale",     "the northern moors",  "the sunken road",    "the mill town",     "the warden's hall",
    "the old quarry",     "the crypt below",     "the birch wood",     "the salt marsh",    "the river ford",
    "the high pass",      "the broken tower",    "the harbour",        "the fishers' isle", "the black fen",
    "the ash fields",     "the stone circle",    "the deep mine",      "the goblin warrens", "the lake shore",
    "the frost hills",    "the temple steps",    "the sunken temple",  "the king's road",   "the border fort",
    "the dry canyon",     "the red cliffs",      "the hollow hill",    "the mushroom caves", "the wolf wood",
    "the sea caves",      "the lighthouse",      "the ruined abbey",   "the ghost village", "the drowned hall",
    "the bone field",     "the iron gate",       "the mountain keep",  "the sky bridge",    "the ember pits",
    "the glass desert",   "the thorn maze",      "the starfall crater", "the witch's hut",  "the old battlefield",
    "the rune halls",     "the dragon's rest",   "the frozen lake",    "the shadow gate",   "the moon shrine",
    "the last refuge"};

// Exit labels (3500 + the exit row's name index): the vale's five ways out, the hall's door
// and the other spokes' gates; indexes no exit row names stay a plain word.
constexpr std::pair<int, const char*> kExits[] = {
    {0, "the warden's hall"}, {1, "the northern moors"}, {2, "the sunken road"}, {3, "the mill town"},
    {4, "the old quarry"},    {10, "the green vale"},    {12, "the crypt stair"}, {20, "the harbour"},
    {30, "the border fort"},  {40, "the shadow gate"},   {81, "the way back"},   {82, "the upper floor"},
    {83, "the lower floor"},  {84, "the cellar"},        {87, "the tower top"},  {95, "the outside"},
};

// General messages the game fills (the fill is the game's own: %d a number, %s a word).
constexpr std::pair<int, const char*> kMessages[] = {
    {5000, "It is locked."},
    {5001, "You unlock it with the %s."},
    {5025, "Loading"},
    {5178, "Coming back costs you: your %s falls to %d."},
    {5192, "%s steals some of your gold!"},
};

// The address lookup's lines: the message line is the texts and addresses put together.
constexpr std::pair<int, const char*> kAddressLines[] = {
    {5593, "Your address: "},
    {5594, "   local address: "},
    {5595, "Only the local address is known: "},
    {5596, " (the address service did not answer)"},
    {5597, " (the address service could not be reached)"},
    {5598, "The address service cannot be reached."},
    {5732, "Looking for this machine's address..."},
};

// Option captions and key actions that no page shows, kept as plain words.
constexpr std::pair<int, const char*> kSpareOptions[] = {
    {4024, "mouse"},  {4034, "sound"},  {4035, "music"},  {4036, "voices"}, {4037, "ambience"}, {4038, "display"},
    {4039, "gamma"},  {4041, "near"},   {4042, "medium"}, {4043, "far"},    {4204, "turn left"}, {4205, "turn right"},
    {4222, "pause"},  {4231, "screenshot"}, {4233, "wait"},
};

}  // namespace

void AddWorldTexts(std::map<int32_t, std::string>& texts) {
    for (size_t k = 0; k < kSkills.size(); ++k) texts[static_cast<int32_t>(1800 + k)] = kSkills[k];
    for (int k = static_cast<int>(kSkills.size()); k <= 63; ++k) texts[1800 + k] = "lore";
    for (size_t r = 0; r < kMoreRaces.size(); ++r) texts[static_cast<int32_t>(1308 + r)] = kMoreRaces[r];
    for (size_t c = 0; c < kMoreClasses.size(); ++c) texts[static_cast<int32_t>(1405 + c)] = kMoreClasses[c];
    for (size_t t = 0; t < kMoreTraits.size(); ++t) texts[static_cast<int32_t>(2440 + t)] = kMoreTraits[t];
    for (size_t s = 0; s < kSpokes.size(); ++s) texts[static_cast<int32_t>(1700 + s)] = kSpokes[s];
    for (int n = 0; n <= 95; ++n) texts[3500 + n] = "a passage";
    for (const auto& [n, name] : kExits) texts[3500 + n] = name;
    for (const auto& [id, text] : kMessages) texts[id] = text;
    for (const auto& [id, text] : kAddressLines) texts[id] = text;
    for (const auto& [id, text] : kSpareOptions) texts[id] = text;
}

void AddPlainWords(std::map<int32_t, std::string>& texts) {
    // Ids no screen or message reads: a plain word, so that nothing shows a bare number.
    for (const SysStringGroup& g : kSysStringGroupIds)
        for (int id = g.first; id <= g.last; ++id) texts.try_emplace(id, "none");
}

}  // namespace kit
