/*
 * Keeps a hero's traits as single bits spread over an array of words, with 32 bits used in each.
 * The alive test checks the party row's creature first and then reads the bit through the plain
 * record test. Practice points are only noted and change no record.
 */
#include "characters/script_character_services.h"

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "shell/service_calls.h"

void PC_SetTrait(PCRecord* pc, int trait) {
    // Trait 37 lies in word 37 / 32 = 1 at bit 5, so the mask is 0x20. The range check keeps the
    // index inside the array.
    if (trait >= 0 && trait < kPCTraitBits) pc->traits[trait / 32] |= 1u << (trait % 32);
}

void PC_ClearTrait(PCRecord* pc, int trait) {
    if (trait >= 0 && trait < kPCTraitBits) pc->traits[trait / 32] &= ~(1u << (trait % 32));
}

int PCRec_TestTrait(const PCRecord* pc, int trait) {
    if (trait < 0 || trait >= kPCTraitBits) return 0;
    return (pc->traits[trait / 32] >> (trait % 32)) & 1u;
}

// The row is checked before Monster and gPCData are indexed with it, so an invalid row simply
// gives 0.
int PC_TestTraitAlive(int row, int trait) {
    if (row < 0 || row >= kPartySize || !Monster[row].inUse || Monster[row].lifeState != LIFE_ACTIVE) return 0;
    return PCRec_TestTrait(&gPCData[row], trait);
}

void PC_AddSkillPractice(int row, int skill, int points, int levelCap) {
    ServiceCall_Note("PC_AddSkillPractice(%d, %d, %d, %d)", row, skill, points, levelCap);
}
