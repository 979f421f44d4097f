// The chat panel of a network game: the last 8 chat lines over the chat input button.
#include <algorithm>
#include <cstring>

#include "net/net_state.h"
#include "render/card_pending.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "render/virtual_screen.h"
#include "screens/hud_cards.h"
#include "screens/hud_pages.h"
#include "screens/tooltips.h"
#include "shell/control_pc.h"
#include "shell/dialog_queue.h"
#include "shell/hud_state.h"
#include "shell/level_services.h"
#include "shell/message_log.h"

ChatLog gChatLog;

namespace {

constexpr int kPanelX = 8, kPanelY = 784, kPanelW = 420, kPanelH = 160;
constexpr int kPanelStyle = -1;  // the darker frame box
constexpr int kButtonPage = 5, kButtonArea = 204;
constexpr int kButtonX = 5, kButtonY = 908, kButtonW = 426, kButtonH = 31;
constexpr uint32_t kChatButtonCode = HUDFIELD_PASSIVE | 0xD00;  // the level frame's chat request
constexpr int kChatTextWidth = 400;
constexpr int kChatX = 16;
constexpr int kChatNewestY = 904;
constexpr int kChatLineStep = 15;
constexpr int kChatLineInk = 12;  // a line's letters above its baseline
constexpr uint32_t kWhite = 0xFFFFFF;

bool PanelShown() {
    if (!gNetState.running) return false;
    if (gControlPC < 0 || gControlPC >= kLevelPartyRows) return true;
    const int mode = gPCActionMode[gControlPC];
    return mode != ACTMODE_TRADING && mode != ACTMODE_TALKING;
}

}  // namespace

ChatPanelBox ChatLog_PanelReach() {
    if (!PanelShown() || Dialog_PlayerBusy()) return ChatPanelBox{0, 0, 0, 0};
    return ChatPanelBox{std::min(kPanelX, kButtonX), std::max(kPanelY, UI_OpenCardsBottom()),
                        std::max(kPanelX + kPanelW, kButtonX + kButtonW),
                        std::max(kPanelY + kPanelH, kButtonY + kButtonH)};
}

void ChatLog_Add(const char* text) {
    gChatLog.head = (gChatLog.head + 1) % kChatLines;
    char* line = gChatLog.lines[gChatLog.head];
    size_t n = text ? std::strlen(text) : 0;
    if (n > kDialogLineBytes - 1) n = kDialogLineBytes - 1;
    if (n) std::memcpy(line, text, n);
    line[n] = '\0';
}

void ChatLog_Clear() { std::memset(&gChatLog, 0, sizeof gChatLog); }

int ChatLog_Draw(int buttonId) {
    if (!PanelShown()) return buttonId;
    int result = buttonId;
    // An open card that reaches down into the panel keeps its lower edge: the frame starts
    // under it, and a line that would stand above the frame is left out.
    const int top = std::max(kPanelY, UI_OpenCardsBottom());
    UI_DrawFrameBox(kPanelX, top, kPanelW, kPanelY + kPanelH - top, kPanelStyle);
    QRTZ_GUI_DrawAreaId(kButtonPage, kButtonArea, kButtonX, kButtonY);
    const int button = buttonId == -1 ? -1
                                      : MouseButton_Add(buttonId, static_cast<int>(kChatButtonCode), GUI_ScaleX(kButtonX),
                                                        GUI_ScaleY(kButtonY), GUI_ScaleW(kButtonW), GUI_ScaleY(kButtonH));
    // Past its button the panel's frame takes the clicks on it: nothing behind it answers.
    if (button != -1) result = UI_FrameBoxPlate(buttonId, button, kPanelX, top, kPanelW, kPanelY + kPanelH - top, kPanelStyle);
    int y = kChatNewestY;
    for (int i = 0; i < kChatLines; ++i, y -= kChatLineStep) {
        char* line = gChatLog.lines[(gChatLog.head - i + kChatLines) % kChatLines];
        if (line[0] == '\0' || y - kChatLineInk < top) continue;
        line[GUIText_CharsInWidth(kChatFont, line, kChatTextWidth)] = '\0';
        GUIText_Draw(kChatFont, line, kChatX, y, kWhite);
    }
    GUI_SetHorzAnchor(0);
    return result;
}
