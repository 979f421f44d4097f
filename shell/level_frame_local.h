// Shared by the level frame's files.
#pragma once

#include <cstdint>

constexpr int kSoundError = 22;  // the refused-action sound
constexpr int kSoundTrade = 30;  // a sale or purchase went through

void HUD_PlayError();
void HUD_PlayTrade();
// The PC's merchant or talk partner (its action subject), -1 outside a trade or talk.
int HUD_Partner(int row);
bool HUD_Trading(int row);
bool HUD_Talking(int row);
// The loot bag's entry count.
int HUD_LootLength(int lootRow);
// Puts the bar pick or a usable carried item into action-bar slot `slot` (0..11); false when
// neither is there.
bool HUD_AssignBarSlot(int row, int slot);
// Offers inventory slot `slot` for sale: the quantity popup when the merchant takes more
// than one, else it is sold at once (the merchant refuses what it does not take).
void HUD_OfferForSale(int row, int slot);
