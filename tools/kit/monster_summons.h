// The monsters the summoning spells call: a record for each monster number the spells name,
// and for each a body of its own model kind on the generic creature's skeleton (the kinds
// without a motion set of their own play the generic creature's animations).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/kit/monster_files.h"

namespace kit {

struct SummonedMonster {
    int number;
    const char* name;
    int16_t creatureType;
    int32_t level, hitDieSides, hitDieBonus;
    int16_t combatValue1, baseArmour;
    int16_t weapon;  // the natural weapon in the main hand
    int16_t modelKind;
    const char* modelStem;  // the kind's base model file under "grn_model/", without ".gr2"
    float bodyHeight, girth;
    uint8_t colour[3];
};

// Every monster number a summoning spell names, once.
const std::vector<SummonedMonster>& SummonedMonsters();
// Adds their records to `records`.
void AddSummonedMonsters(std::map<int, MonsterRecord>* records);

}  // namespace kit
