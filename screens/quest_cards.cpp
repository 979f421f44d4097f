// Card 3, the quest log, and the two popups of the popup page: the quest popup a script
// opens and the level-up trait choice.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "characters/pc_record.h"
#include "characters/pc_traits.h"
#include "net/npc_messages.h"
#include "render/card_draw.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/string_files.h"
#include "render/virtual_screen.h"
#include "screens/hud_cards.h"
#include "screens/hud_cards_local.h"
#include "script/message_packs.h"
#include "shell/hud_state.h"

// Draws the quest log card, the quest popup and the trait choice, and registers their mouse fields
// as it draws. Each drawing function takes the running field number, passes it through the field
// helpers and returns it for the next caller. Clicks are not handled here: the code reads gHud for
// page, hover, highlight and selection, and corrects some of these values. The log and the popup
// both wrap text through the one buffer gQuestLines, with gQuestLinesOf naming the quest it holds.
// The popup therefore keeps its own copy and resets that mark.
QuestLines gQuestPopupLines;
char gQuestPopupTitle[kQuestLineBytes];
// The quest whose title and lines the popup holds; -1 before the first one, so the first popup
// fills them.
int32_t gQuestPopupOf = -1;

namespace {

constexpr int kLogPage = 22, kPopupPage = 23, kButtonPage = 26, kTraitPage = 27;
constexpr int kLogArea = 129, kLogCloseArea = 130, kLogBackArea = 131, kLogBackLitArea = 133, kCounterArea = 135;
constexpr int kPopupCloseArea = 137, kConfirmArea = 146, kConfirmLitArea = 152;
constexpr int32_t kLogCloseLit = 0x1000, kLogPageLit = 0x4000000, kPopupLit = 0x10000000;
constexpr uint32_t kLogCloseField = 0x408003, kLogPageField = 0x400800, kEntryField = 0x80000000u;
constexpr uint32_t kPopupCloseField = 0x408900, kConfirmField = 0x408B00, kTraitField = 0x1000000;

constexpr int kLogTitle = 5226, kCounterWord = 5216, kPopupTitle = 5227;
constexpr int kTraitTitle = 5258, kTraitSubtitle = 5260, kConfirmCaption = 5259;
constexpr int kTitleFont = 31, kEntryFont = 32, kEntryLitFont = 38, kSelectedFont = 42, kTextFont = 35;
constexpr int kSubtitleFont = 33, kConfirmFont = 47, kConfirmLitFont = 38;
constexpr int kListCentre = 457, kListTitleY = 238, kListTop = 256, kListPitch = 22, kListWidth = 300;
constexpr int kEntryBarHeight = 20;
constexpr uint32_t kEntryBarColour = 0xA5000000;
constexpr int kSelectedCentre = 169, kSelectedTitleY = 250, kTextX = 58, kTextY = 282, kLinePitch = 20;
constexpr int kTextWidth = 240;
constexpr int kCounterY = 677;
constexpr int kQuestTextBase = 10000;

constexpr int kTraitsPerRow = 6, kTraitPitch = 34, kTraitRowPitch = 43, kTraitIconW = 34, kTraitIconH = 42;
constexpr int kSelectedSheetOffset = 184;  // the selected icons lie this far down the trait sheet

// Quest advances the log makes when it opens: quest, the quest it waits on, that quest's flag.
struct QuestAdvance {
    int quest, watched, minimum;
};
// Quest 4 goes from 1 to 2 once quest 66 is at 1 or more; quest 71 does so once quest 67 is at 2
// or more.
constexpr QuestAdvance kAdvances[] = {{4, 66, 1}, {71, 67, 2}};
// This quest waits on a bit of the hero's byte846 instead of another quest's flag, so it stands
// outside the table.
constexpr int kStateByteQuest = 73;
constexpr uint8_t kStateByteBit = 0x10;

int PopupWidth() { return gGUIAreas[136].width; }

// Takes virtual coordinates; position and size are scaled here, so callers must not scale them
// first.
void FillRect(int x, int y, int w, int h, uint32_t argb) {
    Card_DrawColourRect(static_cast<float>(GUI_ScaleX(x)), static_cast<float>(GUI_ScaleY(y)),
                        static_cast<float>(GUI_ScaleW(w)), static_cast<float>(GUI_ScaleY(h)), argb);
}

// A stored line drawn without its markup: a leading "@" or "]" is skipped, a "%" after it
// centres the line on `centre`.
void DrawMarkedLine(int font, const char* line, int x, int y, int centre) {
    // One mark at most is skipped: "@%Title" is centred as "Title", while a second "@" would be
    // drawn. The `x` argument matters only for lines that are not centred, `centre` only for those
    // that are.
    if (*line == '@' || *line == ']') ++line;
    if (*line == '%') {
        ScreenText_Centred(font, line + 1, centre, y);
        return;
    }
    GUIText_DrawWhite(font, line, x, y);
}

// Runs at each draw of the card. Only a flag of exactly 1 is raised, and it becomes 2, so the next
// frames neither write it nor send its message again.
void AdvanceQuests(int row) {
    PCRecord& pc = gPCData[row];
    for (const QuestAdvance& a : kAdvances)
        if (pc.questFlags[a.quest] == 1 && pc.questFlags[a.watched] >= a.minimum) {
            pc.questFlags[a.quest] = 2;
            NetMsg_PCQFLAG(row, a.quest, 2);
        }
    if (pc.questFlags[kStateByteQuest] == 1 && (static_cast<uint8_t>(pc.byte846) & kStateByteBit)) {
        pc.questFlags[kStateByteQuest] = 2;
        NetMsg_PCQFLAG(row, kStateByteQuest, 2);
    }
}

int DrawEntries(int page, int field) {
    const int first = page * kQuestLogPageRows;
    for (int i = 0; i < kQuestLogPageRows && first + i < gQuestLog.count; ++i) {
        const int entry = first + i;
        // Row 0 has its text at y 256 and its bar from 240 to 260; row 1 has its bar from 262,
        // which leaves two pixels between neighbouring bars and fields.
        const int y = kListTop + kListPitch * i;
        const int left = kListCentre - kListWidth / 2, top = y - kEntryBarHeight + 4;
        const bool hovered = gHud.hoverQuest == entry;
        if (hovered) FillRect(left, top, kListWidth, kEntryBarHeight, kEntryBarColour);
        const char* title = gQuestLog.entries[entry].title;
        ScreenText_Centred(hovered ? kEntryLitFont : kEntryFont, title ? title : "", kListCentre, y);
        // The field id carries the entry's index in the whole log, not its row on the page, just
        // as hoverQuest does.
        field =
            Cards_AddField(field, kEntryField + static_cast<uint32_t>(entry), left, top, kListWidth, kEntryBarHeight);
    }
    return field;
}

// The selected quest is drawn whichever page is open. The range check also covers -1, the value
// QuestLog_Rebuild sets.
void DrawSelected() {
    const int entry = gHud.questSelection;
    if (entry < 0 || entry >= gQuestLog.count) return;
    const QuestLogEntry& e = gQuestLog.entries[entry];
    ScreenText_Centred(kSelectedFont, e.title ? e.title : "", kSelectedCentre, kSelectedTitleY);
    // Wrapping happens only when the buffer holds another quest's lines. The mark is set even if
    // the text gave no lines, so a missing text is not looked up again each frame.
    if (gQuestLinesOf != e.quest) {
        QuestLog_WrapText(e.text + 2, kTextFont, kTextWidth);
        gQuestLinesOf = e.quest;
    }
    for (int i = 0; i < gQuestLines.count; ++i)
        DrawMarkedLine(kTextFont, gQuestLines.lines[i], kTextX, kTextY + kLinePitch * i, kTextX + kTextWidth / 2);
}

}  // namespace

// The entries come from the store as it was last built; a flag advanced here changes the list only
// at the next rebuild.
int UI_DrawQuestLogCard(int row, int nextField) {
    if (row < 0 || row >= kPartySize) return nextField;
    QRTZ_GUI_DrawAreaId(kLogPage, kLogArea, kCardX, kCardY);
    AdvanceQuests(row);
    ScreenText_Centred(kTitleFont, SysString(kLogTitle), kListCentre, kListTitleY);
    // questLength is the highest page index, not a page count: with 2, a scroll of 5 is held to 2
    // and the counter ends in 3/3. A negative length becomes 0, because std::clamp needs its low
    // bound not above its high one.
    const int last = std::max(gHud.questLength, 0);
    gHud.questScroll = std::clamp(gHud.questScroll, 0, last);
    nextField = DrawEntries(gHud.questScroll, nextField);
    DrawSelected();
    QRTZ_GUI_DrawAreaId(kLogPage, kCounterArea, kCardX, kCardY);
    char counter[64];
    std::snprintf(counter, sizeof counter, "%s %d%c%d", SysString(kCounterWord), gHud.questScroll + 1, '/', last + 1);
    ScreenText_Centred(kEntryFont, counter, kListCentre, kCounterY);
    // The two page buttons use areas 131 and 132, or 133 and 134 when lit. The field takes the
    // unlit area in both cases, so lighting a button does not move its hit box.
    for (int n = 0; n < 2; ++n) {
        if (gHud.highlight == kLogPageLit + n)
            QRTZ_GUI_DrawAreaId(kLogPage, kLogBackLitArea + n, kCardX, kCardY);
        else
            QRTZ_GUI_DrawAreaId(kLogPage, kLogBackArea + n, kCardX, kCardY);
        nextField = Cards_AddAreaField(nextField, kLogPageField + n, kLogBackArea + n, kCardX, kCardY);
    }
    return Cards_CloseButton(kLogPage, kLogCloseArea, Cards_Highlit(kLogCloseLit), kLogCloseField, nextField);
}

int UI_DrawQuestPopup(int, int quest, int nextField) {
    // Taken before the popup adds a field, so it marks where the popup's own fields begin.
    const int firstOwn = gMouseFieldCount;
    int x, y;
    Cards_PopupCorner(&x, &y);
    Cards_DrawPopupFrame(x, y, kPopupTitle);
    // Text is fetched and wrapped only when the quest changes. Quest 7 has its title at 10070 and
    // its body at 10072.
    if (quest != gQuestPopupOf) {
        QuestText_Copy(gQuestPopupTitle, 10 * quest + kQuestTextBase);
        QuestLog_WrapText(10 * quest + kQuestTextBase + 2, kTextFont, kTextWidth);
        std::memcpy(&gQuestPopupLines, &gQuestLines, sizeof gQuestLines);
        // The log's lines were overwritten: it wraps its selection again.
        gQuestLinesOf = -1;
        gQuestPopupOf = quest;
    }
    ScreenText_Centred(kSelectedFont, gQuestPopupTitle, x + PopupWidth() / 2, y + 70);
    for (int i = 0; i < gQuestPopupLines.count; ++i)
        DrawMarkedLine(kTextFont, gQuestPopupLines.lines[i], x + 38, y + 92 + kLinePitch * i, x + 38 + kTextWidth / 2);
    // The close area is drawn only while lit, but its field is registered either way.
    if (gHud.highlight == kPopupLit) QRTZ_GUI_DrawAreaId(kPopupPage, kPopupCloseArea, x, y);
    return Cards_ClaimPopup(x, y, firstOwn, Cards_AddAreaField(nextField, kPopupCloseField, kPopupCloseArea, x, y));
}

int UI_DrawTraitChoice(int row, int nextField) {
    if (row < 0 || row >= kPartySize) return nextField;
    const PCRecord& pc = gPCData[row];
    // Asked again on every draw, so the choice closes itself, selection included, once the hero
    // has no open trait left.
    if (PC_ListOpenTraits(pc, gHud.traitChoiceOpen) == 0) {
        gHud.traitChoiceOpen = 0;
        gHud.traitSelected = -1;
        return nextField;
    }
    const int firstOwn = gMouseFieldCount;
    int x, y;
    Cards_PopupCorner(&x, &y);
    Cards_DrawPopupFrame(x, y, kTraitTitle);
    ScreenText_Centred(kSubtitleFont, SysString(kTraitSubtitle), x + PopupWidth() / 2, y + 40);
    int shown = 0;
    for (int t = 0; t < kTraitOffers; ++t) {
        if (!gTraitOffers[t]) continue;
        // With nothing selected the first offered trait is taken, before its icon is placed, so it
        // already draws as selected in this frame.
        if (gHud.traitSelected == -1) gHud.traitSelected = t;
        // `shown` counts offered traits only, so the grid has no gaps: the eighth one (shown 7)
        // lies in column 1 of row 1, at x + 92, y + 137.
        const int tx = x + 58 + kTraitPitch * (shown % kTraitsPerRow);
        const int ty = y + 94 + kTraitRowPitch * (shown / kTraitsPerRow);
        // The sheet has 14 icons to a row in cells of 36 by 46, inset by 2. Trait 17 is column 3
        // of row 1: source 110, 48, or 110, 232 when selected.
        const int sy = t / 14 * 46 + 2 + (gHud.traitSelected == t ? kSelectedSheetOffset : 0);
        QRTZ_GUI_DrawArea(kTraitPage, tx, ty, t % 14 * 36 + 2, sy, kTraitIconW, kTraitIconH);
        nextField = Cards_AddField(nextField, kTraitField + static_cast<uint32_t>(t), tx, ty, kTraitIconW, kTraitIconH);
        ++shown;
    }
    // Without a selection there is no confirm button and no confirm field, so a confirm click
    // implies a selected trait.
    if (gHud.traitSelected == -1) return Cards_ClaimPopup(x, y, firstOwn, nextField);
    const bool lit = gHud.highlight == kPopupLit;
    const GUIArea& button = gGUIAreas[lit ? kConfirmLitArea : kConfirmArea];
    const int bx = x + 76, by = y + 250;
    QRTZ_GUI_DrawArea(kButtonPage, bx, by, button.srcX, button.srcY, button.width, button.height);
    ScreenText_Centred(lit ? kConfirmLitFont : kConfirmFont, SysString(kConfirmCaption), bx + button.width / 2,
                       by + button.height / 2 + 8);
    return Cards_ClaimPopup(x, y, firstOwn, Cards_AddField(nextField, kConfirmField, bx, by, button.width, button.height));
}
