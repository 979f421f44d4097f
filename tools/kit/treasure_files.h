// Treasure files of the demo tree: "Z4TRLIST.DAT" (item record ranges) and "Z4TREAS.DAT"
// (what a container holds).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kit {

// One treasure list: up to ten {lowest, highest} item record ranges.
struct KitTreasureList {
    std::vector<std::pair<int16_t, int16_t>> ranges;
};
// One entry of a treasure table, in the file's fields.
struct KitTreasureEntry {
    int16_t kind = 0;  // 0 empty, 1 or 2 item from dice, 3 item from lists, 4 experience
    int16_t chance = 0;
    int32_t a = 0, b = 0, c = 0;  // dice count, sides, base; or the three list numbers
    int16_t listA = 0, listB = 0;
};
struct KitTreasureTable {
    std::vector<KitTreasureEntry> entries;  // up to ten
};

// The files: header record with the count (lists.size() when negative), then records 1..
std::vector<uint8_t> TreasureListFileBytes(const std::vector<KitTreasureList>& lists, int32_t count = -1);
std::vector<uint8_t> TreasureTableFileBytes(const std::vector<KitTreasureTable>& tables, int32_t count = -1);

// The demo's tables: 1 the chest near the entry, 2 the barrel, 3 the trapped chest beside it,
// 4 and 5 the merchant's store, 6 and 7 the purses of the warden and the brutes.
constexpr int kDemoChestTable = 1;
constexpr int kDemoBarrelTable = 2;
constexpr int kDemoTrappedChestTable = 3;
// The demo merchant's store tables A (its stock) and B (reserved stock).
constexpr int kDemoMerchantStoreA = 4;
constexpr int kDemoMerchantStoreB = 5;
// The purses of the fighters by the entry, their loot tables: the warden's pays a lesson of
// the sword master's (gold item 727: 50 to 149), a brute's a little more.
constexpr int kDemoWardenPurse = 6;
constexpr int kDemoBrutePurse = 7;
constexpr int kDemoLessonGold = 727;
const std::vector<KitTreasureList>& DemoTreasureLists();
const std::vector<KitTreasureTable>& DemoTreasureTables();

bool WriteDemoTreasureFiles(const std::string& root, std::string* error);

}  // namespace kit
