// The end-of-talk rules; the panel's drawing and the reply-word list come with the dialogue
// system (least forms that note their calls until then).
#include "shell/talk_window.h"

#include "creatures/monster_data.h"
#include "net/hud_messages.h"
#include "script/spoke_script_services.h"
#include "shell/hud_state.h"
#include "shell/level_services.h"
#include "shell/player_targets.h"
#include "shell/service_calls.h"

namespace {
bool PartyRow(int row) { return row >= 0 && row < kLevelPartyRows; }

void ClosePagesAndShop() {
    HUD_ClosePages();
    gHud.openTabCount = 0;
    gHud.shopMode = SHOPMODE_NONE;
    gHud.repairKit = -1;
}
}  // namespace

int TalkWindow_Draw(int row, int npc, int nextField) {
    ServiceCall_Note("TalkWindow_Draw(%d, %d)", row, npc);
    return nextField;
}

void TalkWindow_SelectChoice(int row, int choice) {
    ServiceCall_Note("TalkWindow_SelectChoice(%d, %d)", row, choice);
    if (!PartyRow(row)) return;
    gPCTalkText[row][0] = '\0';
    gPCTalkChoice[row].choice = static_cast<int16_t>(choice);
    gPCTalkChoice[row].active = 0;
}

void TalkWindow_SelectKeyword(int row, int npc, int index) {
    ServiceCall_Note("TalkWindow_SelectKeyword(%d, %d, %d)", row, npc, index);
}

void TalkWindow_Scroll(int row, int npc, int direction) {
    ServiceCall_Note("TalkWindow_Scroll(%d, %d)", row, direction);
    TalkState_ScrollBy(row, direction);
}

void TalkWindow_End(int row) {
    if (!PartyRow(row)) return;
    if (gPCTalkChoice[row].active) TalkWindow_SelectChoice(row, gPCTalkChoice[row].choice);
    int mode = gPCActionMode[row];
    if (mode == ACTMODE_TALKING || mode == ACTMODE_TRADING) {
        int partner = gPCActionSubject[row];
        NetMsg_NPCDONETALK(partner, row);
        if (Monster[row].targetRow == partner) {
            Monster[row].targetRow = -1;
            gPCTargetLock[row] = 0;
        }
        PC_SetHandMode(row, ACTMODE_STANCE, 0, 1);
    }
    gPCTalkState[row].npc = -1;
    gPCTalkText[row][0] = '\0';
    gConversationTimer = 0;
    ClosePagesAndShop();
}

void TalkWindow_LeaveShop(int row) {
    if (!PartyRow(row) || gPCActionMode[row] != ACTMODE_TRADING) return;
    NetMsg_NPCDONETRADE(gPCActionSubject[row], row);
    gPCActionMode[row] = ACTMODE_TALKING;
    ClosePagesAndShop();
}
