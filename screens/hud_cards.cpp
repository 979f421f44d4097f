// The open cards in list order, the map card, and the drawing helpers the cards share.
#include "screens/hud_cards.h"

#include <algorithm>
#include <cstdio>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "render/string_files.h"
#include "render/virtual_screen.h"
#include "screens/automap.h"
#include "screens/hud_cards_local.h"
#include "screens/pc_views.h"
#include "screens/text_format.h"
#include "shell/hud_state.h"

namespace {

constexpr int kMapPage = 21;
constexpr int kMapFrameArea = 127;
constexpr int kMapCloseArea = 128;
constexpr int32_t kMapCloseLit = 0x2000;
constexpr uint32_t kMapCloseField = 0x408004;
// The map's window lies inside the card: virtual x 40 to 552 and y 221 to 733.
constexpr int kMapWindowX = 40, kMapWindowY = 221, kMapWindowSide = 512;
constexpr float kMapCardZoom = 2.0f;

constexpr int kPopupPage = 23;
constexpr int kPopupArea = 136;
constexpr int kPopupTitleFont = 31;
constexpr int kPopupCentreX = 640;
constexpr int kPopupLowestBottom = 564;
constexpr int kPopupMiddleY = 512;

constexpr int kNameFont = 32, kHeaderFont = 37;
constexpr int kLevelWord = 5194;
// Bases of string runs: the record's race or class number is added, so race 2 reads string 1302.
constexpr int kRaceNames = 1300, kClassNames = 1400;

}  // namespace

// Passing -1 through lets a card chain its registrations without testing for a draw-only call at
// each one.
int Cards_AddField(int field, uint32_t code, int x, int y, int w, int h) {
    if (field == -1) return -1;
    return MouseButton_AddVirtual(field, static_cast<int>(code), x, y, w, h);
}

int Cards_AddPlate(int field, int x, int y, int w, int h) {
    if (field == -1) return -1;
    return MouseButton_AddPlate(field, static_cast<int>(kHudBoxPlate), x, y, w, h);
}

int Cards_AddAreaField(int field, uint32_t code, int area, int x, int y) {
    // An area number outside the table registers nothing and hands the field number back
    // unchanged, so the caller's numbering goes on without a gap.
    if (area < 0 || area >= kGUIAreaCount) return field;
    const GUIArea& a = gGUIAreas[area];
    return Cards_AddField(field, code, x + a.xOffset, y + a.yOffset, a.width, a.height);
}

void Cards_TextRight(int font, const char* text, int x, int y) {
    GUIText_Draw(font, text, x - GUIText_Width(font, text), y, kCardWhite);
}

void Cards_HeaderLine(const PCRecord& pc, char* out, int outBytes) {
    std::snprintf(out, static_cast<size_t>(outBytes), "%s %d - %s %s", SysString(kLevelWord), pc.level,
                  SysString(kRaceNames + pc.race), SysString(kClassNames + pc.classBytes[0]));
}

void Cards_DrawNameAndHeader(const PCRecord& pc, int x, int y) {
    // The precision stops the copy at the field's size, so a name that fills pc.name without a
    // closing zero is not read past its end; the extra byte holds the terminator.
    char name[sizeof pc.name + 1] = {};
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof pc.name), pc.name);
    GUIText_DrawWhite(kNameFont, name, x + 106, y + 24);
    char header[128];
    Cards_HeaderLine(pc, header, sizeof header);
    GUIText_DrawWhite(kHeaderFont, header, x + 106, y + 40);
}

int Cards_CloseButton(int page, int area, bool lit, uint32_t code, int field) {
    // The lit art is drawn only under the highlight, but the field is registered either way, as
    // the button must answer before it can light.
    if (lit) QRTZ_GUI_DrawAreaId(page, area, kCardX, kCardY);
    return Cards_AddAreaField(field, code, area, kCardX, kCardY);
}

// The 564 limit decides for frames taller than 104: a height of 300 gives min(264, 362) = 264,
// while 100 gives min(464, 462) = 462. Above a height of 412 the result would pass the card top,
// so y stays at 152. An odd width rounds to the left: 301 gives x 489.
void Cards_PopupCorner(int* x, int* y) {
    const GUIArea& a = gGUIAreas[kPopupArea];
    *x = kPopupCentreX - (a.width + 1) / 2;
    *y = std::max(kCardY, std::min(kPopupLowestBottom - a.height, kPopupMiddleY - a.height / 2));
}

void Cards_DrawPopupFrame(int x, int y, int titleString) {
    QRTZ_GUI_DrawAreaId(kPopupPage, kPopupArea, x, y);
    ScreenText_Centred(kPopupTitleFont, SysString(titleString), x + gGUIAreas[kPopupArea].width / 2, y + 14);
}

void Cards_TakeClicks(int firstOwn, int area, int x, int y) {
    if (area < 0 || area >= kGUIAreaCount) return;
    const GUIArea& a = gGUIAreas[area];
    MouseFields_CutVirtual(firstOwn, x + a.xOffset, y + a.yOffset, a.width, a.height);
}

// Call this after the popup has registered its own fields, with `firstOwn` taken before the first
// of them. The cut then spares those fields, and the plate gets a number behind them.
int Cards_ClaimPopup(int x, int y, int firstOwn, int field) {
    if (field == -1 || firstOwn < 0) return field;
    const GUIArea& a = gGUIAreas[kPopupArea];
    MouseFields_CutVirtual(firstOwn, x, y, a.width, a.height);
    return Cards_AddPlate(field, x, y, a.width, a.height);
}

void Cards_DrawIcon(int icon, int x, int y, bool grey, int greySlot) {
    if (grey)
        QRTZ_GUI_DrawGreyScaleVTex(greySlot, icon, x, y, kGreyBrightnessPercent / 100.0f);
    else
        QRTZ_GUI_DrawIcon(icon, x, y);
}

bool Cards_Highlit(int32_t code) { return gHud.highlight == code; }

int UI_DrawMapCard(int row, int nextField) {
    // Monster[row] is read only for a row within the table. Without one the map is not updated,
    // but the frame and a working close button still appear.
    if (Monster_RowInTable(row))
        GameMap_Update(row, Monster[row].position, kMapWindowX, kMapWindowY, kMapWindowSide, kMapWindowSide,
                       kMapCardZoom, 1);
    QRTZ_GUI_DrawAreaId(kMapPage, kMapFrameArea, kCardX, kCardY);
    return Cards_CloseButton(kMapPage, kMapCloseArea, Cards_Highlit(kMapCloseLit), kMapCloseField, nextField);
}

namespace {

// The background area of card `card` (page art of the sheet, spellbook, skills, quest log and
// map card); -1 for the game menu, which draws nothing.
int CardBackArea(int card) {
    // Indexed by card number, so the order must follow the HUDCARD values. The game menu, 5, falls
    // past the five entries and gives -1.
    static constexpr int kBackArea[] = {28, 30, 39, 129, 127};
    return card >= 0 && card < static_cast<int>(std::size(kBackArea)) ? kBackArea[card] : -1;
}

}  // namespace

// All cards share the top edge kCardY, so the tallest background decides: heights 500 and 620 give
// 772. The game menu has no background and adds nothing.
int UI_OpenCardsBottom() {
    int bottom = 0;
    for (int i = 0; i < std::clamp(gHudOpenCardCount, 0, kHudCardTypes); ++i)
        if (const int area = CardBackArea(gHud.openCards[i]); area != -1)
            bottom = std::max(bottom, kCardY + gGUIAreas[area].height);
    return bottom;
}

int UI_DrawCards(int row, int nextField) {
    // The clamp keeps the loop inside openCards whatever the shared count holds.
    const int count = std::clamp(gHudOpenCardCount, 0, kHudCardTypes);
    for (int i = 0; i < count; ++i) {
        // gPCData may be indexed only by a party row, so four cards depend on this test; the map
        // card checks its row against the monster table itself.
        const bool party = row >= 0 && row < kPartySize;
        // Must be read before the card draws: it separates the fields of earlier cards from this
        // card's own. If the first card uses 10 to 17 and its plate 18, the second starts at 19
        // and cuts only fields below that.
        const int firstOwn = nextField;
        switch (gHud.openCards[i]) {
            case HUDCARD_CHARACTER:
                if (!party) break;
                nextField = UI_DrawCharacterCard(row, nextField);
                // The live view goes over the sheet just drawn and takes no field numbers.
                UI_DrawPCViewLive(row);
                break;
            case HUDCARD_SPELLBOOK:
                if (party) nextField = UI_DrawSpellbookCard(gPCData[row], nextField);
                break;
            case HUDCARD_SKILLS:
                if (party) nextField = UI_DrawSkillsCard(gPCData[row], nextField);
                break;
            case HUDCARD_QUESTLOG:
                if (party) nextField = UI_DrawQuestLogCard(row, nextField);
                break;
            case HUDCARD_AUTOMAP:
                nextField = UI_DrawMapCard(row, nextField);
                break;
            default:
                break;
        }
        // The card takes the clicks on it from the pages under it (what lies outside its
        // background, as the spellbook's tabs, takes them itself), and its ground, after its
        // own fields, takes them from everything behind it and does nothing.
        if (const int area = CardBackArea(gHud.openCards[i]); area != -1) {
            Cards_TakeClicks(firstOwn, area, kCardX, kCardY);
            const GUIArea& a = gGUIAreas[area];
            // The area's offsets are added here because Cards_AddPlate takes a final rectangle,
            // while Cards_TakeClicks adds them itself.
            nextField = Cards_AddPlate(nextField, kCardX + a.xOffset, kCardY + a.yOffset, a.width, a.height);
        }
    }
    return nextField;
}
