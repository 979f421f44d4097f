// Display names of items.
#pragma once

struct ItemInstance;

constexpr int kItemNameTextBytes = 96;  // the longest display name with its magic words

// The display name of item `itemId` into `out` (kItemNameTextBytes): `known` and the
// instance's magic words decide what a player is shown.
void Item_GetName(int itemId, int known, const ItemInstance* instance, char* out);
