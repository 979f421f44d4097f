// Switch and trigger rules the event code calls. Least form until the scene work builds the scene rules:
// a switch change sets the switch's state and its switch number, and notes the call.
#pragma once

#include <cstdint>

// Sets switch `index` (1..count) to `state`; callers pass start = -1.
void Switch_Set(int start, int index, int state);
// The same without sounds or animation (after a spoke change).
void Switch_SetQuiet(int start, int index, int state);
// The active byte of a trigger or area after creature `row` fired it in `repeat` mode.
uint8_t Trigger_AfterFire(int row, int repeat, uint8_t active);
// Whether creature `row` carries the key of the switch prop `tag`: above 0 yes, -1 no
// (least form until the scene work builds the switch rules: noted, no key needed, 0).
int Switch_HasKey(int row, int32_t tag);
// Runs the switch prop `tag` used by `row`; its result (least form: noted, 0).
int Switch_Use(int row, int32_t tag, int useFlag);
