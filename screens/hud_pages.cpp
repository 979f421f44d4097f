/*
 * Works out shop prices from a party member's trading bonuses, reads a merchant's stock through
 * the dialog record of its Monster row, and maps hot keys and map zoom steps. The stock getters
 * check their indices and answer null or 0 when there is no such entry.
 */
#include "screens/hud_pages.h"

#include <algorithm>
#include <cstdint>

#include "characters/item_def.h"
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "characters/pc_traits.h"
#include "creatures/monster_data.h"
#include "script/npc_dialog_rec.h"

float gGameMapZoom = 1.0f;

namespace {
// The trading price: the skill, the trait and the carried item that better it, and the
// attribute whose value adds to it.
constexpr int kTradingSkill = 34;
constexpr int kTraderTrait = 11;
constexpr int kTraderCharm = 253;
constexpr int kTradingAttribute = 5;
constexpr double kTradingRateCap = 0.5;
constexpr float kMapZoomMax = 4.0f;
constexpr float kMapZoomMin = 0.5f;
}  // namespace

// Example: trait, charm, attribute 20 and skill 3 give 0.05 + 0.25 + 0.10 + 0.06 = 0.46. On a
// price of 105 the share 48.3 is cut to 48, so mode 0 gives 57 and mode 1 gives 153.
int Shop_AdjustPrice(int row, int price, int mode) {
    if (row < 0 || row >= kPartySize) return price;
    const PCRecord& pc = gPCData[row];
    double bonus = PC_TestTraitAlive(row, kTraderTrait) ? 0.15 : 0.0;
    if (PCInv_FindItem(pc, kTraderCharm) >= 0) bonus += 0.10;
    const int32_t skill = pc.skills[kTradingSkill].level;
    // Without skill, trait or charm even the base 5% and the attribute's part are withheld.
    if (skill <= 0 && bonus <= 0) return price;
    const int16_t charisma = pc.attributes[kTradingAttribute][0];
    double rate = 0.05 + bonus + 0.005 * charisma + 0.02 * skill;
    if (rate > kTradingRateCap) rate = kTradingRateCap;
    const int64_t share = static_cast<int64_t>(static_cast<double>(price) * rate);
    if (mode == 0) return static_cast<int>(price - share);
    // Summed in 64 bits, so a huge price stops at INT32_MAX instead of overflowing.
    if (mode == 1) return static_cast<int>(std::min<int64_t>(price + share, INT32_MAX));
    return price;
}

const ItemInstance* Shop_StockItem(int merchant, int entry) {
    if (merchant < 0 || merchant >= MAX_MONSTER || !Monster[merchant].npc) return nullptr;
    const NPCDialogRec& npc = *Monster[merchant].npc;
    if (!npc.storeItems || entry < 0 || entry >= npc.storeCount) return nullptr;
    return &npc.storeItems[entry];
}

int Shop_StockPrice(int merchant, int entry) {
    // Shop_StockItem comes first because its success proves that the npc pointer and the entry are
    // valid.
    if (!Shop_StockItem(merchant, entry) || !Monster[merchant].npc->storePrices) return 0;
    return Monster[merchant].npc->storePrices[entry];
}

int Shop_StockCount(int merchant) {
    if (merchant < 0 || merchant >= MAX_MONSTER || !Monster[merchant].npc) return 0;
    return Monster[merchant].npc->storeCount;
}

int HUD_KeyToSlot(int character) {
    if (character >= '1' && character <= '9') return character - '1';
    if (character == '0') return 9;
    if (character == '-') return 10;
    if (character == '=') return 11;
    // Can fall outside 0..11, even below 0: a space gives -17.
    return character - '1';
}

void GameMap_ZoomIn() {
    // 1.25 and 0.8 are reciprocal, so a step in and a step out cancel, except where a limit cut
    // one short.
    gGameMapZoom *= 1.25f;
    if (gGameMapZoom > kMapZoomMax) gGameMapZoom = kMapZoomMax;
}
void GameMap_ZoomOut() {
    gGameMapZoom *= 0.8f;
    if (gGameMapZoom < kMapZoomMin) gGameMapZoom = kMapZoomMin;
}
