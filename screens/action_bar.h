// The action bar along the bottom of the HUD: the controlled character's twelve quick slots
// with their state, the casting bar, and the HUD buttons that open the cards and the
// inventory tabs. Drawn every frame by the level frame and every modal loop.
#pragma once

#include <cstdint>

// Slot state flags of HUD_SlotState (the icon-state flags of the GUI).
constexpr int kSlotUnusable = 1;  // the item cannot be used now: the full dial
constexpr int kSlotSelected = 2;  // clicked or keyed within the last 100 ms
constexpr int kSlotHovered = 4;
constexpr int kSlotCooling = 8;   // the dial at the percentage

// Virtual layout of the bar.
constexpr int kActionBarHeight = 70;
constexpr int kActionBarTop = 1024 - kActionBarHeight;
constexpr int kActionSlotX = 307, kActionSlotPitch = 56, kActionSlotDY = 14;
constexpr int kHudCardButtonX = 5, kHudTabButtonX = 1044, kHudButtonPitch = 39, kHudButtonDY = 24;
// The button id of each tab button by its position (tab) on the bar.
inline constexpr int kHudTabButtonIds[6] = {0, 1, 5, 2, 3, 4};

// Draws party row `row`'s bar and registers its fields from `nextField` (-1: draw only);
// returns the next free field. Entries whose item left its slot are cleared. After its slots
// and buttons the bar (with its side pieces) lays a plate that takes the clicks between them,
// and so does the casting bar while a spell is cast: nothing behind them answers.
int HUD_DrawActionBar(int row, int nextField);
// The state flags of bar slot `barSlot` holding inventory slot `slot` (item `item`);
// `percent` comes in as the action recovery percentage (-1 none) and leaves as the larger
// of it and the item's own cooldown percentage.
int HUD_SlotState(int row, int barSlot, int slot, int item, int* percent);
// The recovery percentage of a timer: remaining x 100 / total, remaining kept in 0..total;
// -1 when either is 0 or less.
int HUD_TimerPercent(int32_t total, int32_t remaining);
// The key label of bar slot 0..11: "1" to "9", "0", "-", "="; "" outside.
const char* HUD_SlotKeyLabel(int barSlot);
// True when the bar entry's slot is an inventory slot that still holds the entry's item.
bool HUD_BarEntryValid(int row, int barSlot);
