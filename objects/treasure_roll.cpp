// Rolling an item from treasure lists.
#include <cstdlib>

#include "objects/treasure.h"
#include "shell/random.h"

namespace {
const TreasureList* ListGet(int n) { return n >= 1 && n <= gNumTreasureLists ? gTreasureLists[n] : nullptr; }
}  // namespace

int32_t RollTreasureList(int32_t* lists, int chanceA, int chanceB) {
    // The second number is filled before the third, so {5, 0, 0} becomes {5, 5, 5}; the other
    // order would leave the third at 0.
    if (lists[1] == 0) lists[1] = lists[0];
    if (lists[2] == 0) lists[2] = lists[1];
    if (lists[0] == 0) return 0;
    const int r = static_cast<int>(Rand_Below(100));
    // With chances 50 and 30, a roll of 0 to 49 takes list 0, 50 to 79 list 1 and 80 to 99 list 2.
    const int pick = r < chanceA ? 0 : r < chanceA + chanceB ? 1 : 2;
    const TreasureList* list = ListGet(lists[pick]);
    if (!list) return 0;  // the data names a list the file does not have: no item
    int used[kTreasureListRanges];
    int count = 0;
    // Gathers the filled ranges first, so the draw below cannot land on an empty one.
    for (int i = 0; i < kTreasureListRanges; ++i)
        if (list->range[i][0] > 0) used[count++] = i;
    if (count == 0) return 0;
    const uint32_t k = 7 + Rand_Below(7);
    uint32_t acc = Rand_Below(100);
    for (uint32_t s = k; s >= 1; --s) acc += Rand_Below(100) + static_cast<uint32_t>(std::rand() % 100) + s;
    const int16_t* range = list->range[used[acc % static_cast<uint32_t>(count)]];
    const int32_t lo = range[0], hi = range[1];
    if (hi > lo) return lo + static_cast<int32_t>(Rand_Below(static_cast<uint32_t>(hi - lo + 1)));
    return lo;
}

int32_t GetTreasureListEntry(int list, int index) {
    const TreasureList* l = ListGet(list);
    // Index 5 is range 2, highest value.
    if (!l || index < 0 || index >= 2 * kTreasureListRanges) return 0;
    return l->range[index / 2][index % 2];
}
