#include "net/item_messages.h"

#include "shell/service_calls.h"

void NetMsg_NEWITEM(int objectIndex, int mark) { ServiceCall_Note("NetMsg_NEWITEM(%d, %d)", objectIndex, mark); }

void NetMsg_DETACHITEM(int row, int slot, int objectIndex, int code) {
    ServiceCall_Note("NetMsg_DETACHITEM(%d, %d, %d, %d)", row, slot, objectIndex, code);
}

void NetMsg_SWAPWEAP(int row, int itemId) { ServiceCall_Note("NetMsg_SWAPWEAP(%d, %d)", row, itemId); }

void NetMsg_MONSWAPWEAP(int row, int itemId) { ServiceCall_Note("NetMsg_MONSWAPWEAP(%d, %d)", row, itemId); }
