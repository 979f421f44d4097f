/*
 * Holds three arrays of per-hero words and zeroes the stay words.
 */
#include "characters/spoke_character_services.h"

int32_t gPCStayWord[8];
int32_t gPCBusy[8];
int32_t gPCUsedObject[8];

void PC_ClearStayWords() {
    for (int32_t& w : gPCStayWord) w = 0;
}
