// Display names of items: the generic name of an unidentified item, the definition's name,
// and for magic instances the prefix and suffix words of their tier, level and properties.
#pragma once

struct ItemInstance;

constexpr int kItemNameTextBytes = 96;  // the longest display name with its magic words

// The display name of item `itemId` into `out` (kItemNameTextBytes): `known` and the
// instance's magic words decide what a player is shown. `instance` may be null.
void Item_GetName(int itemId, int known, const ItemInstance* instance, char* out);
// The system strings of the magic prefix and suffix of an instance (0 for none).
void Item_MagicWords(int itemClass, const ItemInstance& instance, int* prefix, int* suffix);
