#include "script/switch_rules.h"

#include "characters/pc_record.h"
#include "script/scene.h"
#include "shell/service_calls.h"

namespace {
void SetState(int index, int state) {
    if (index < 1 || index > gNumSwitches) return;
    SwitchRec& s = gSwitchRec[index];
    s.state = static_cast<uint8_t>(state);
    if (s.switchNum >= 0) SwitchState_Set(s.switchNum, s.state);
}
}  // namespace

void Switch_Set(int start, int index, int state) {
    ServiceCall_Note("Switch_Set(%d, %d, %d)", start, index, state);
    SetState(index, state);
}

void Switch_SetQuiet(int start, int index, int state) {
    ServiceCall_Note("Switch_SetQuiet(%d, %d, %d)", start, index, state);
    SetState(index, state);
}

uint8_t Trigger_AfterFire(int row, int repeat, uint8_t active) {
    if (repeat == 0) return active;
    if (repeat == 1) return 0;
    // Per player: single play is player slot 0.
    if (row >= 0 && row < kPartySize) return static_cast<uint8_t>(active & ~1u);
    return active;
}

int Switch_HasKey(int row, int32_t tag) {
    ServiceCall_Note("Switch_HasKey(%d, 0x%x)", row, tag);
    return 0;
}

int Switch_Use(int row, int32_t tag, int useFlag) {
    ServiceCall_Note("Switch_Use(%d, 0x%x, %d)", row, tag, useFlag);
    return 0;
}
