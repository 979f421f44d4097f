// The NPC step of the level tick.
#include "script/npc_update.h"

#include "creatures/creature_poison.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "script/active_npcs.h"
#include "script/npc_actions.h"
#include "script/npc_data.h"
#include "script/npc_registers.h"
#include "script/npc_talk.h"
#include "shell/frame_clock.h"
#include "shell/random.h"

int32_t gNPCRandomBitClock = 0;

namespace {

constexpr uint32_t kRandomBits = 31;  // bit 31 of a script bit word is never cleared at random

// Compares before subtracting, so a timer stops at 0: 10 ms left in a 16 ms frame gives 0, not -6.
void CountDown(int32_t& v, int32_t t) { v = v > t ? v - t : 0; }

NPCDialogRec* ActiveRecord(int i) {
    const int row = gActiveNPCs[i];
    return Monster_RowInTable(row) ? Monster[row].npc : nullptr;
}

int ActiveCount() { return gActiveNPCCount < kMaxActiveNPCs ? gActiveNPCCount : kMaxActiveNPCs; }

bool AnyPartner(const NPCDialogRec& rec) {
    for (int pc = 0; pc < kPartyRows; ++pc)
        if (rec.partner[pc]) return true;
    return false;
}

// Where scripts run: the queues, the leave list and the exit mode of the NPC of `row`.
void ServeNPC(int row) {
    NPC_SetCurrent(row, 0);
    NPC_DispatchActions();
    NPCDialogRec* rec = Monster[row].npc;
    if (!rec) return;
    // The count is clamped to the size of the local array. The list is copied and its count
    // cleared before any talk is ended, so the loop does not depend on a record that those calls
    // may change.
    const int leaving = rec->leaveCount < 0 ? 0 : (rec->leaveCount > kNpcDialogPCs ? kNpcDialogPCs : rec->leaveCount);
    int8_t list[kNpcDialogPCs];
    for (int i = 0; i < leaving; ++i) list[i] = rec->leaveList[i];
    rec->leaveCount = 0;
    // Ending a talk may replace or remove the dialogue record, so the pointer is compared again
    // before each use.
    for (int i = 0; i < leaving && Monster[row].npc == rec; ++i) NPC_EndTalkWithPC(row, list[i]);
    if (Monster[row].npc != rec) return;
    if (rec->exitMode == 0) {
        // wasTalking holds the state of the previous pass, so the end of a talk is handled once,
        // on the first pass without a partner.
        if (rec->wasTalking && !AnyPartner(*rec)) NPC_EndTalk(row);
        rec->wasTalking = AnyPartner(*rec) ? 1 : 0;
        return;
    }
    // Read before NPC_EndTalkAll, after which the record may no longer be there.
    const int mode = rec->exitMode;
    NPC_EndTalkAll(row);
    if (mode == 2 && !(Monster[row].flags & MONF_INACTIVE)) {
        FadeOutMonster(row);
        Monster[row].flags |= MONF_REMOVING;
    }
    if (Monster[row].npc == rec) rec->wasTalking = 0;
}

}  // namespace

void NPC_UpdateAll() {
    const int32_t t = gFrameMs;
    gNPCRandomBitClock += t;
    bool clearBit = false;
    // Needs more than 10000 ms; the excess is dropped, not carried into the next interval.
    if (gNPCRandomBitClock > kNPCRandomBitMs) {
        clearBit = true;
        gNPCRandomBitClock = 0;
    }
    for (int32_t& timer : gNPCTimers) CountDown(timer, t);
    for (int i = 0; i < ActiveCount(); ++i) {
        NPCDialogRec* rec = ActiveRecord(i);
        if (!rec) continue;
        // One interval serves all active NPCs, but the bit is drawn anew for each record. The
        // range test guards the index into gNPCScriptBits.
        if (clearBit && rec->npcNum >= 0 && rec->npcNum < kNpcNumbers)
            gNPCScriptBits[rec->npcNum] &= ~(1u << Rand_Below(kRandomBits));
        CountDown(rec->talkTimer, t);
        for (int32_t& timer : rec->timer) CountDown(timer, t);
        // A PC's timer stands still while its creature row is not in use.
        for (int pc = 0; pc < kPartyRows; ++pc)
            if (Monster[pc].inUse) CountDown(rec->pcTimer[pc], t);
    }
    if (!Net_HasWorldAuthority()) return;
    CountDown(gNPCTalkTimer, t);
    // Count and record are looked up again on each pass, because serving one NPC can change the
    // active list.
    for (int i = 0; i < ActiveCount(); ++i)
        if (ActiveRecord(i)) ServeNPC(gActiveNPCs[i]);
}
