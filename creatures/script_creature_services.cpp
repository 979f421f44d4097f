#include "creatures/script_creature_services.h"

#include "creatures/monster_data.h"
#include "shell/service_calls.h"

int16_t gMonsterAIState[240];
int16_t gMonsterPrevAIState[240];

void PickUpItemObject(int row, int index, int flag) {
    ServiceCall_Note("PickUpItemObject(%d, %d, %d)", row, index, flag);
}
void BashObject(int row, int32_t tag) { ServiceCall_Note("BashObject(%d, 0x%x)", row, tag); }
