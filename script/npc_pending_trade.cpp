/*
 * Supplies a system-line call that ignores its text entirely.
 */
#include "script/npc_pending_trade.h"

void NPC_SystemLine(const char* text) {}
