#include "characters/script_character_services.h"

#include "characters/pc_record.h"

void PC_SetTrait(PCRecord* pc, int trait) {
    if (trait >= 0 && trait < kPCTraitBits) pc->traits[trait / 32] |= 1u << (trait % 32);
}

void PC_ClearTrait(PCRecord* pc, int trait) {
    if (trait >= 0 && trait < kPCTraitBits) pc->traits[trait / 32] &= ~(1u << (trait % 32));
}

int PCRec_TestTrait(const PCRecord* pc, int trait) {
    if (trait < 0 || trait >= kPCTraitBits) return 0;
    return (pc->traits[trait / 32] >> (trait % 32)) & 1u;
}
