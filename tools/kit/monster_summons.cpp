// The summoned bestiary: records and bodies of the monsters the summoning spells call.
#include "tools/kit/monster_summons.h"

namespace kit {

// Holds the table of monsters the summoning spells call and turns each row into a MonsterRecord.
// The table is built once, on the first call, and later callers share the same constant list by
// reference. AddSummonedMonsters walks it and stores each record in the caller's map under the
// row's own number. The numbers lie far above those of the placed demo monsters, so the two sets
// do not overwrite each other, and the highest of them, 802, stretches the monster file to 803
// records.
const std::vector<SummonedMonster>& SummonedMonsters() {
    // Natural weapons of the item table.
    constexpr int16_t kRatBite = 107, kClaw = 89, kWolfBite = 240, kSpiderBite = 242, kScarabClaw = 243,
                      kGhostClaw = 362, kHornetSting = 366, kTreantClaw = 325, kMinotaurFist = 299, kLongsword = 29;
    // Rows are filled by position in the field order of SummonedMonster, so two swapped numbers
    // still compile. CONJURED WOLF reads as number 444, creature type 1, level 2, one hit die of 8
    // sides with bonus 2, combat value 3, armour 1, then weapon, model kind, model stem, height,
    // girth and colour.
    static const std::vector<SummonedMonster> kList = {
        {444, "CONJURED WOLF", 1, 2, 8, 2, 3, 1, kWolfBite, 41, "WOLF_basemodel", 170, 1.3f, {120, 110, 100}},
        {727, "RISEN BONES", 9, 4, 8, 6, 5, 3, kLongsword, 19, "SKELETON_basemodel", 240, 0.7f, {220, 215, 190}},
        {728, "GLOOM SCARAB", 3, 3, 8, 4, 4, 4, kScarabClaw, 39, "SCORAB_basemodel", 150, 1.6f, {60, 90, 70}},
        {729, "BOG CRAWLER", 4, 5, 10, 6, 5, 3, kClaw, 40, "SWAMPC_basemodel", 200, 1.5f, {80, 110, 60}},
        {730, "BOUND SHADE", 9, 6, 10, 8, 6, 2, kGhostClaw, 45, "WRAITH_basemodel", 260, 0.8f, {70, 70, 90}},
        {732, "HORNED BRUTE", 4, 7, 12, 10, 7, 4, kMinotaurFist, 48, "MINOTAUR_basemodel", 300, 1.5f, {120, 80, 50}},
        {731, "EMBER IMP", 7, 8, 10, 10, 7, 3, kClaw, 52, "DEAMONLESSER_basemodel", 200, 1.0f, {170, 60, 40}},
        {733, "STONE SENTINEL", 6, 9, 12, 14, 8, 6, kClaw, 63, "watcherA_basemodel", 280, 1.4f, {130, 130, 125}},
        {734, "PIT FIEND", 7, 10, 12, 18, 9, 5, kClaw, 69, "CACODEMON_basemodel", 320, 1.6f, {140, 40, 50}},
        {735, "VOID DEVOURER", 7, 12, 12, 24, 10, 6, kClaw, 83, "SOULDEVOURER_basemodel", 340, 1.7f, {50, 30, 70}},
        {736, "WISP OF DAWN", 6, 4, 8, 4, 4, 2, kGhostClaw, 56, "ELFSPIRITA_basemodel", 230, 0.8f, {230, 225, 160}},
        {802,
         "HALLOWED WARDEN",
         6,
         7,
         10,
         10,
         7,
         5,
         kLongsword,
         53,
         "KTELFSPIRIT_basemodel",
         260,
         1.0f,
         {200, 210, 230}},
        {737,
         "RADIANT CHAMPION",
         2,
         11,
         12,
         20,
         10,
         8,
         kLongsword,
         47,
         "KNIGHTTEMPLAR_reg_basemodel",
         280,
         1.2f,
         {235, 215, 120}},
        {540, "SWARM WASP", 1, 1, 4, 1, 2, 0, kHornetSting, 60, "GIANTHORNET_basemodel_red", 120, 0.8f, {200, 170, 40}},
        {387, "GRAVE RAT", 1, 1, 6, 0, 2, 0, kRatBite, 21, "RAT_basemodel", 100, 1.1f, {100, 85, 70}},
        {464, "THORN WARDEN", 2, 7, 12, 10, 6, 6, kTreantClaw, 79, "TREEANT_basemodel", 330, 1.4f, {90, 70, 40}},
        {710, "MOON PROWLER", 1, 6, 10, 8, 6, 2, kClaw, 34, "MOONBEAST_basemodel", 190, 1.2f, {90, 100, 150}},
        {461, "CAVE WEAVER", 3, 4, 8, 4, 4, 2, kSpiderBite, 42, "SPIDERA_basemodel", 130, 1.8f, {50, 45, 40}},
    };
    return kList;
}

// `records` must not be null. A record already stored under a row's number is replaced. Fields not
// set here keep the MonsterRecord defaults, so a summoned monster carries no experience, treasure
// or sound record; the model stem and colour of the row do not go into the record.
void AddSummonedMonsters(std::map<int, MonsterRecord>* records) {
    for (const SummonedMonster& s : SummonedMonsters()) {
        MonsterRecord r;
        r.name = s.name;
        r.creatureType = s.creatureType;
        // Girth 1.5 gives a mass of 60 + 60 = 120; the cast drops any fraction.
        r.mass = static_cast<int16_t>(60 + 40 * s.girth);
        // A body height of 170 becomes 1020. The tallest row, 340, gives 2040, well within 16
        // bits.
        r.height = static_cast<int16_t>(s.bodyHeight * 6);
        r.walkSpeed = 30;
        r.level = s.level;
        r.hitDieSides = s.hitDieSides;
        r.hitDieBonus = s.hitDieBonus;
        r.combatValue1 = s.combatValue1;
        // Integer division rounds down: level 1 gives 0 and level 7 gives 3.
        r.combatValue2 = static_cast<int16_t>(s.level / 2);
        r.baseArmour = s.baseArmour;
        r.modelKind = s.modelKind;
        r.equipment = {{1, 100, s.weapon}};
        r.meleeFighter = 1;
        r.actionDelay = 1000;
        // A summoning's group is as large as the spell asks (six at most).
        r.groupDice[0] = 1;
        r.groupDice[1] = 1;
        r.groupDice[2] = 5;
        (*records)[s.number] = r;
    }
}

}  // namespace kit
