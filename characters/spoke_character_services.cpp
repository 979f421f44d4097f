#include "characters/spoke_character_services.h"

#include "characters/pc_equipment.h"
#include "characters/pc_record.h"
#include "characters/pc_stats.h"

int32_t gPCStayWord[8];
int32_t gPCBusy[8];

void PC_InitAttributeTables() {}
void HUD_SetDefaultHotKeys() {}
void PCOrder_Clear(int which) {}
// The character's part of an equipment change: the weapon-slot table and the derived values.
// The appearance and the network update come with the creature and message code.
void PC_RecalcEquipment(int row, int flag) {
    if (row < 0 || row >= kPartySize) return;
    PC_UpdateWeaponSlots(&gPCData[row]);
    PC_RecalcStats(&gPCData[row]);
}
void PC_ClearStayWords() {
    for (int32_t& w : gPCStayWord) w = 0;
}
void PC_CopyPortrait(int pick, int row) {}
