#include "tools/kit/treasure_files.h"

#include "shell/byte_io.h"
#include "tools/kit/datakit.h"

namespace kit {

namespace {
constexpr size_t kListBytes = 60;
constexpr size_t kTableBytes = 200;
constexpr size_t kEntries = 10;
}  // namespace

std::vector<uint8_t> TreasureListFileBytes(const std::vector<KitTreasureList>& lists, int32_t count) {
    ByteWriter w;
    w.i32(count < 0 ? static_cast<int32_t>(lists.size()) : count);
    w.zeros(kListBytes - 4);
    for (const KitTreasureList& l : lists) {
        w.zeros(20);
        for (size_t i = 0; i < kEntries; ++i) {
            const bool has = i < l.ranges.size();
            w.i16(has ? l.ranges[i].first : 0);
            w.i16(has ? l.ranges[i].second : 0);
        }
    }
    return w.data();
}

std::vector<uint8_t> TreasureTableFileBytes(const std::vector<KitTreasureTable>& tables, int32_t count) {
    ByteWriter w;
    w.i32(count < 0 ? static_cast<int32_t>(tables.size()) : count);
    w.zeros(kTableBytes - 4);
    for (const KitTreasureTable& t : tables)
        for (size_t i = 0; i < kEntries; ++i) {
            const KitTreasureEntry e = i < t.entries.size() ? t.entries[i] : KitTreasureEntry{};
            w.i16(e.kind);
            w.i16(e.chance);
            w.i32(e.a);
            w.i32(e.b);
            w.i32(e.c);
            w.i16(e.listA);
            w.i16(e.listB);
        }
    return w.data();
}

const std::vector<KitTreasureList>& DemoTreasureLists() {
    // Item records of the demo: 26 candle, 27 chain mail, 29 long sword.
    static const std::vector<KitTreasureList> lists = {
        {{{26, 27}, {29, 29}}},  // 1: gear
        {{{26, 26}}},            // 2: candles
        // 3: the merchant's arms and armour: longsword, dagger, wooden shield, chain mail.
        {{{29, 79}, {70, 27}}},
    };
    return lists;
}

const std::vector<KitTreasureTable>& DemoTreasureTables() {
    static const std::vector<KitTreasureTable> tables = {
        // The chest: a piece of gear, always a candle, some experience.
        {{{3, 100, 1, 0, 0, 100, 0}, {1, 100, 1, 1, 25, 0, 0}, {4, 100, 2, 6, 10, 0, 0}}},
        // The barrel: two candles, and gear half of the time.
        {{{3, 100, 2, 0, 0, 100, 0}, {3, 100, 2, 0, 0, 100, 0}, {3, 50, 1, 2, 0, 50, 50}}},
        // The trapped chest: what a hero uses in a fight, each always (no dice, the item id as
        // the bonus): two heal potions (60), a mana potion (69), a scroll of each of spells 3
        // (708) and 11 (717), and the wooden staff with its ten recharging charges (301).
        {{{1, 100, 0, 1, 60},
          {1, 100, 0, 1, 60},
          {1, 100, 0, 1, 69},
          {1, 100, 0, 1, 708},
          {1, 100, 0, 1, 717},
          {1, 100, 0, 1, 301}}},
        // The merchant's stock (kinds of the store: 3 the items of a list, 2 a single item
        // when the dice count is 0): arms and armour, heal and mana potions.
        {{{3, 100, 3, 0, 0, 0, 0}, {2, 100, 0, 0, 60, 0, 0}, {2, 100, 0, 0, 69, 0, 0}}},
        // The merchant's reserved stock: wood arrows for the chosen.
        {{{2, 100, 0, 0, 86, 0, 0}}},
        // The warden's purse: a lesson's gold, always (no dice, the item id as the bonus).
        {{{1, 100, 0, 1, kDemoLessonGold, 0, 0}}},
        // A brute's purse: 10 to 29 gold (item 725).
        {{{1, 100, 0, 1, 725, 0, 0}}},
    };
    return tables;
}

bool WriteDemoTreasureFiles(const std::string& root, std::string* error) {
    return WriteFileBytes(root, "Z4TRLIST.DAT", TreasureListFileBytes(DemoTreasureLists()), error) &&
           WriteFileBytes(root, "Z4TREAS.DAT", TreasureTableFileBytes(DemoTreasureTables()), error);
}
VX_DEMO_STEP(treasure_files, 41, WriteDemoTreasureFiles);

}  // namespace kit
