// Items of the demo item table picked by what a test needs of them.
#pragma once

#include "characters/item_def.h"

namespace vxtest {

// The first item id of the table that is a quest item (`quest`) or an ordinary item with a
// class; 0 when there is none.
inline int FirstItem(bool quest) {
    for (int id = 1; id <= kMaxItemId; ++id) {
        const bool isQuest = (Item_Def(id).flags & ITEM_QUEST) != 0;
        if (isQuest == quest && (quest || Item_Def(id).itemClass != 0)) return id;
    }
    return 0;
}

}  // namespace vxtest
