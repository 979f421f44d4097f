// The talk panel, the answers and keywords it sends, its scrolling and the end of a talk.
#include "shell/talk_window.h"

#include <cstdio>
#include <cstdlib>

#include "characters/pc_record.h"
#include "creatures/creature_names.h"
#include "creatures/monster_data.h"
#include "net/npc_messages.h"
#include "render/card_pending.h"
#include "render/gui_page_tables.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "screens/hud_pages.h"
#include "script/npc_data.h"
#include "script/npc_talk.h"
#include "shell/hud_state.h"
#include "shell/level_services.h"
#include "shell/player_targets.h"
#include "shell/str_helpers.h"

namespace {

// The second arrow's area is kArrowArea + 1, so the two arrow areas must stay adjacent.
constexpr int kPanelArea = 92, kCloseArea = 93, kSidePlateArea = 94, kArrowArea = 96;
constexpr int kPanelRight = 1264, kPanelBottom = 928;  // the panel's lower right corner
constexpr int kNameFont = 31;
constexpr uint32_t kNameColour = 0xFFFFFF;
constexpr int kNameBytes = 64;
// This flag shares gHud.highlight with an index in the low byte, which tells which arrow is lit.
constexpr int32_t kArrowHighlight = 0x100000;
constexpr int32_t kCloseHighlight = 0x80000;
constexpr int kLastLine = kTalkLines - 1;

// Guards the per-hero arrays, which are indexed by row without further checks.
bool PartyRow(int row) { return row >= 0 && row < kLevelPartyRows; }
int Min(int a, int b) { return a < b ? a : b; }
int Max(int a, int b) { return a > b ? a : b; }

// Everything a talk or a trade opened ends with it: the cards, the bags, the repair or
// identify pointer and the quantity popup (a later trade never finds the old one's question).
void ClosePagesAndShop() {
    HUD_ClosePages();
    gHud.openTabCount = 0;
    gHud.shopMode = SHOPMODE_NONE;
    gHud.repairKit = -1;
    gHud.qtySlot = -1;
}

// Registers a panel button over area `area` placed at the panel origin.
int AddAreaButton(int field, int id, int area, int x, int y) {
    const GUIArea& a = gGUIAreas[area];
    return MouseButton_AddVirtual(field, id, x + a.xOffset, y + a.yOffset, a.width, a.height);
}

bool ReplySeparator(int index) {
    return index >= 0 && index < gReplyWordList.total && gReplyWordList.entries[index] == -1;
}

}  // namespace

// Runs once per drawn panel. It brings the hero's scroll state up to date with the question or
// topic list before drawing, and returns the next free button field, or -1 when there is none.
int TalkWindow_Draw(int row, int npc, int nextField) {
    gNPCTalkTimer = kTalkTimerMs;
    if (!PartyRow(row)) return nextField;
    TalkState& t = gPCTalkState[row];
    const int active = gPCTalkChoice[row].active;
    // A question and the topic list share t.line, so the topic line is put aside when a question
    // opens and restored when it closes. Comparing with modeSeen makes the swap happen once per
    // change, not on each draw.
    if (active != t.modeSeen) {
        if (active) {
            t.savedLine = t.line;
            t.line = 0;
        } else {
            t.line = t.savedLine;
        }
    }
    t.modeSeen = active;
    if (!active) {
        NPC_BuildReplyWords(row, npc);
        const int total = gReplyWordList.total, head = gReplyWordList.head;
        // Only a list longer than the one last seen can move the cursor. If headCount was 3 and
        // head is now 5, entry 3 is selected; growth behind the head leaves the selection alone.
        if (total > t.total) {
            if (head > t.headCount) {
                t.selection = t.headCount;  // the first new topic
                t.line = Max(0, Min(t.headCount, kLastLine));
            }
            t.headCount = head;
            t.total = total;
        }
    }
    return TalkWindow_DrawPanel(row, npc, t.line, nextField, t.modeSeen);
}

// A field of -1 means no buttons can be registered, yet the artwork is still drawn; hence the
// separate tests before each registration.
int TalkWindow_DrawPanel(int row, int npc, int line, int field, int question) {
    const GUIArea& panel = gGUIAreas[kPanelArea];
    const int x = kPanelRight - panel.width, y = kPanelBottom - panel.height;
    QRTZ_GUI_DrawAreaId(kTalkPanelPage, kPanelArea, x, y);

    char name[kNameBytes];
    // Title-casing edits in place, so it works on a local copy, cut to 63 characters.
    std::snprintf(name, sizeof name, "%s", GetMonsterName(npc));
    Str_TitleCase(name);
    // Centres the name on x + 164: a name 100 wide starts at x + 114.
    GUIText_Draw(kNameFont, name, x + 164 - GUIText_Width(kNameFont, name) / 2, y + 18, kNameColour);

    gReplyWordsMoreAbove = gReplyWordsMoreBelow = 0;
    if (question)
        field =
            SetReplyWords(npc, row, x + 26, y + 58, kTalkListWidth, kTalkChoiceLineHeight, kTalkLines, line, 0, field);
    else
        field = NPC_DrawReplyWords(row, npc, x + 26, y + 58, kTalkListWidth, kTalkWordLineHeight, kTalkLines, line, 0,
                                   field);
    QRTZ_GUI_DrawAreaId(kTalkPanelPage, kSidePlateArea, x + 334, y + 58);

    for (int i = 0; i < 2; ++i) {
        if ((gHud.highlight & kArrowHighlight) && (gHud.highlight & 0xFF) == i)
            QRTZ_GUI_DrawAreaId(kTalkPanelPage, kArrowArea + i, x, y);
        if (field != -1) field = AddAreaButton(field, kTalkArrowField + i, kArrowArea + i, x, y);
    }
    if (gHud.highlight & kCloseHighlight) QRTZ_GUI_DrawAreaId(kTalkPanelPage, kCloseArea, x, y);
    if (field == -1) return -1;
    field = AddAreaButton(field, kTalkCloseField, kCloseArea, x, y);
    if (field == -1) return -1;
    // The plate covers the whole panel area and is registered last, after the list, arrow and
    // close buttons that lie over it.
    return MouseButton_AddPlate(field, static_cast<int>(kHudBoxPlate), x + panel.xOffset, y + panel.yOffset,
                                panel.width, panel.height);
}

void TalkWindow_SelectChoice(int row, int choice) {
    if (!PartyRow(row)) return;
    // Drops any typed text, so the chosen answer isn't accompanied by a leftover line.
    gPCTalkText[row][0] = '\0';
    TalkChoiceState& c = gPCTalkChoice[row];
    c.choice = static_cast<int16_t>(choice);
    NPC_ChooseReply(c.npc, row, c.replyRef, choice, c.replyKey);
}

void TalkWindow_SelectKeyword(int row, int npc, int index) {
    if (!PartyRow(row) || index < 0 || index >= gReplyWordList.total) return;
    TalkState& t = gPCTalkState[row];
    t.line = t.line + index - t.selection;
    t.selection = index;
    const int keyword = NPC_ReplyKeyword(index);
    gPCTalkText[row][0] = '\0';
    // Entries ahead of the head count are not marked; only those from the separator position on
    // are remembered words.
    if (index >= gReplyWordList.head && Monster_RowInTable(npc) && Monster[npc].npc)
        Talk_MarkKeywordKnown(row, Monster[npc].npcNumber, keyword);
    Talk_SendKeyword(row, npc, keyword);
    // The keyword has been sent, so it is cleared rather than left pending.
    t.keyword = -1;
}

// Sends a keyword, typed text or both to the NPC. With neither, it returns early and leaves the
// talk state untouched.
void Talk_SendKeyword(int row, int npc, int keyword) {
    if (!PartyRow(row)) return;
    const char* text = gPCTalkText[row];
    if (keyword == -1 && text[0] == '\0') return;
    if (Monster_RowInTable(npc) && Monster[npc].npcNumber != 0) {
        // Below life state 3 the line goes out as a network message; from 3 on it is spoken
        // through NPC_SayLine directly.
        if (Monster[npc].lifeState < 3)
            NetMsg_NPCTALK(npc, row, -1, keyword, text);
        else
            NPC_SayLine(row, -1, keyword, text);
    }
    PC_ResetTalkState(row, 0, gPCTalkChoice[row].active);
}

// A word's sign carries whether it is known: marking turns -212 into 212, in the hero's stored
// memory and in the list on show, so the current list agrees without a rebuild.
void Talk_MarkKeywordKnown(int row, int npcNumber, int keyword) {
    if (!PartyRow(row) || npcNumber < 0 || npcNumber >= kNpcMemoryEntries) return;
    const int id = std::abs(keyword);
    PCRecord& pc = gPCData[row];  // packed: its words are reached through the record
    // The last word of each memory row holds the count of words before it. Clamping keeps the loop
    // inside the row even if the stored count is negative or too large.
    const int count = Max(0, Min(pc.npcMemory[npcNumber][kNpcMemoryWords - 1], kNpcMemoryWords - 1));
    for (int i = 0; i < count; ++i)
        if (std::abs(pc.npcMemory[npcNumber][i]) == id) pc.npcMemory[npcNumber][i] = static_cast<int16_t>(id);
    ReplyWordList& list = gReplyWordList;
    for (int i = 0; i < list.total; ++i) {
        if (i == list.head) continue;  // the separator line is no keyword
        if (std::abs(list.entries[i]) == id) {
            list.entries[i] = id;
            break;
        }
    }
}

// Scrolls the view rather than the cursor: the cursor is first put on the edge line in the scroll
// direction, then stepped one entry past it.
void TalkWindow_Scroll(int row, int npc, int direction) {
    if (!PartyRow(row) || (direction != -1 && direction != 1)) return;
    TalkState& t = gPCTalkState[row];
    TalkChoiceState& c = gPCTalkChoice[row];
    if (c.active) {
        const int last = c.choiceCount - 1;
        if (direction < 0) {
            c.choice = static_cast<int16_t>(c.choice - t.line);
            t.line = 0;
            PCConv_ScrollBy(row, -1);
            t.line = Max(t.line - 1, 0);
        } else {
            // Mirrors the upward case by adding the lines left below the cursor, which lands on
            // the entry at the bottom line.
            c.choice = static_cast<int16_t>(c.choice + kLastLine - t.line);
            t.line = Min(last, kLastLine);
            PCConv_ScrollBy(row, 1);
            // The line is held within both the list and the window, so a question with fewer
            // answers than lines never points below its last answer.
            t.line = Max(0, Min(Min(t.line + 1, last), kLastLine));
        }
        return;
    }
    const int last = gReplyWordList.total - 1;
    if (direction < 0) {
        t.selection -= t.line;
        t.line = 0;
        // Steps at least once, and again while the selection rests on the separator, which can't
        // be chosen. The test against the list's end stops the loop there.
        do {
            TalkState_ScrollBy(row, -1);
            t.line = Max(t.line - 1, 0);
        } while (t.selection > 0 && ReplySeparator(t.selection));
    } else {
        t.selection += kLastLine - t.line;
        t.line = Min(last, kLastLine);
        do {
            TalkState_ScrollBy(row, 1);
            t.line = Max(0, Min(Min(t.line + 1, last), kLastLine));
        } while (t.selection < last && ReplySeparator(t.selection));
    }
}

// Ends the talk from the hero's side. The steps after the mode test run in any mode, so the text,
// timer and pages are reset even when the hero was neither talking nor trading.
void TalkWindow_End(int row) {
    if (!PartyRow(row)) return;
    // An open question goes unanswered: closing the window says nothing for the hero.
    const TalkChoiceState link = gPCTalkChoice[row];
    if (link.active) NPC_ClearPCTalkLink(link.npc, row, link.replyKey);
    int mode = gPCActionMode[row];
    if (mode == ACTMODE_TALKING || mode == ACTMODE_TRADING) {
        int partner = gPCActionSubject[row];
        NetMsg_NPCDONETALK(partner, row);
        // The target and its lock are dropped only if they still point at the talk partner; a
        // target chosen since then is kept.
        if (Monster[row].targetRow == partner) {
            Monster[row].targetRow = -1;
            gPCTargetLock[row] = 0;
        }
        PC_SetHandMode(row, ACTMODE_STANCE, 0, 1);
    }
    gPCTalkState[row].npc = -1;
    gPCTalkText[row][0] = '\0';
    gNPCTalkTimer = 0;
    ClosePagesAndShop();
}

void TalkWindow_LeaveShop(int row) {
    // Closes the trade but not the conversation: the hero goes back to talking with the same
    // partner, whose row in gPCActionSubject is left in place for TalkWindow_End.
    if (!PartyRow(row) || gPCActionMode[row] != ACTMODE_TRADING) return;
    NetMsg_NPCDONETRADE(gPCActionSubject[row], row);
    gPCActionMode[row] = ACTMODE_TALKING;
    ClosePagesAndShop();
}
