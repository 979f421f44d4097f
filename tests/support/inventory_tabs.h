// Where the head-up display stands six open inventory tabs on the 1280 x 1024 screen. The
// page tests pin these places on the drawn fields; the replayed games read their snaps there.
#pragma once

namespace vxtest {

// The top left corner of an inventory tab's page. Its first cell lies 23 right of and 33
// below the corner, the cells 55 apart in rows of five; the first tab's gold strip hangs
// under it.
struct TabCorner {
    int x, y;
};

// Six tabs, by the place of each in the order they were opened. Alone they fill the right
// column upwards from the action bar, go on in a column to the left once the next would cover
// the compass panel, and in a third once it would cover the target's status frame.
inline constexpr TabCorner kSixTabs[6] = {{951, 653}, {951, 375}, {622, 653}, {622, 375}, {293, 653}, {293, 375}};
// Beside a card or the merchant page they keep to the two right columns, three high.
inline constexpr TabCorner kSixTabsBesidePage[6] = {{951, 653}, {951, 375}, {951, 97},
                                                    {622, 653}, {622, 375}, {622, 97}};

// The order in which the inventory key opens all six (the order of the tab buttons).
inline constexpr int kInventoryKeyTabs[6] = {0, 1, 3, 4, 5, 2};

}  // namespace vxtest
