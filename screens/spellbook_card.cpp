// Card 1: the spellbook. Tabs 0 to 3 are the four schools, page pairs of circles 1 to 10;
// tab 4 lists the special spells the hero holds a scroll of; tab 5 is the reagent pouch.
#include <cstdio>
#include <cstring>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/spell_table.h"
#include "render/gui_page.h"
#include "render/string_files.h"
#include "screens/hud_cards.h"
#include "screens/hud_cards_local.h"
#include "screens/text_format.h"
#include "shell/hud_state.h"
#include "shell/status_message.h"

namespace {

// Draws the open spellbook with its tabs, page buttons and either two spell pages or the reagent
// grid, and registers the fields for them. UI_DrawSpellbookCard picks the tab and pages from gHud,
// then threads the next field index through the drawing helpers. For spells, DrawSpellPage asks
// Spellbook_PageRows which spell stands in each row and which inventory slot holds it, and that
// slot decides between a lit, clickable row and a grey one. Reagents skip this lookup and are
// counted straight from the pouch slots.
constexpr int kBookPage = 9;
constexpr int kCardArea = 30, kCloseArea = 31, kCellArea = 32, kTabArea = 33, kTabSelectedArea = 38;
constexpr int kBackArea = 34, kBackLitArea = 36;
constexpr int32_t kCloseLit = 0x400, kPageButtonLit = 0x200;
constexpr uint32_t kCloseField = 0x408001, kPageField = 0x400000, kTabField = 0x40000;
constexpr uint32_t kSpellField = 0x200000, kReagentField = 0x20000;

constexpr int kSchools = 4;
constexpr int kSchoolClass[kSchools] = {7, 12, 21, 22};  // spell item class of each school
// Each school owns a run of 40 inventory slots, so school 2 has 220 to 259. The four runs end at
// 299, just before the scroll slots, and the pouch follows the scrolls at 340.
constexpr int kSchoolSlotsFirst = 140, kSchoolSlots = 40;
constexpr int kSpecialTab = 4, kReagentTab = 5, kSpecialList = 4;
constexpr int kScrollClass = 23, kScrollFirst = 300, kScrollLast = 339;

constexpr int kTabX = 613, kSpecialTabY = 248, kSchoolTabY = 334, kTabPitch = 68, kReagentTabY = 624;
constexpr int kPageX[2] = {70, 358};
constexpr int kRowTop = 329, kRowPitch = 64;
constexpr int kTabNames = 7215, kPageLine = 5205, kReagentTitle = 7220;
constexpr int kTabNameFont = 41, kPageLineFont = 42, kOwnedFont = 39, kUnownedFont = 40, kCountFont = 20;
constexpr int kRowGreySlot = 20;  // grey slots 20..29 for the ten rows of a page pair

constexpr int kReagentFirstItem = 30, kReagentCells = 48, kReagentCellsPage = 24, kReagentColumns = 4;
constexpr int kReagentPageX[2] = {0, 288};
constexpr int kReagentX = 62, kReagentY = 295, kReagentPitch = 57;
constexpr int kPouchFirst = 340, kPouchLast = 389;
constexpr int kCell = 52;

// Adds up all pouch stacks of one item, so stacks of 30 and 12 give 42. The sum is kept in 64 bits
// and capped at INT32_MAX, which keeps the cast from wrapping.
int ReagentCount(const PCRecord& pc, int itemId) {
    int64_t count = 0;
    for (int slot = kPouchFirst; slot <= kPouchLast; ++slot)
        if (pc.inventory[slot].itemId == itemId) count += pc.inventory[slot].count;
    return static_cast<int>(count > INT32_MAX ? INT32_MAX : count);
}

// The school tabs stand out of the card's right edge, over what lies beside it; each takes
// the clicks on it from the fields before `firstOwn`.
int DrawTabs(int tab, int firstOwn, int field) {
    for (int t = 0; t < kHudCardTypes; ++t) {
        // The special tab sits above the school tabs and the reagent tab below them, so only tabs
        // 0 to 3 follow the pitch; tab 3 lands at 538.
        const int y = t == kSpecialTab ? kSpecialTabY : t == kReagentTab ? kReagentTabY : kSchoolTabY + kTabPitch * t;
        const int area = t == tab ? kTabSelectedArea : kTabArea;
        QRTZ_GUI_DrawAreaId(kBookPage, area, kTabX, y);
        Cards_TakeClicks(firstOwn, area, kTabX, y);
        // The field is measured from the unselected area even for the selected tab, so the
        // clickable box does not change with the selection.
        field = Cards_AddAreaField(field, kTabField + t, kTabArea, kTabX, y);
    }
    return field;
}

int DrawPageButtons(int field) {
    for (int n = 0; n < 2; ++n) {
        const bool lit = gHud.highlight == kPageButtonLit + n;
        // The two buttons use consecutive areas and highlight values, so n selects the picture,
        // the highlight test and the field id together. The field keeps the unlit area whichever
        // picture is drawn.
        QRTZ_GUI_DrawAreaId(kBookPage, (lit ? kBackLitArea : kBackArea) + n, kCardX, kCardY);
        field = Cards_AddAreaField(field, kPageField + n, kBackArea + n, kCardX, kCardY);
    }
    return field;
}

int DrawReagents(const PCRecord& pc, int field) {
    char text[16];
    for (int page = 0; page < 2; ++page)
        ScreenText_Centred(kTabNameFont, SysString(kReagentTitle),
                           kReagentX + kReagentPageX[page] + kReagentPitch * kReagentColumns / 2, kReagentY - 20);
    for (int cell = 0; cell < kReagentCells; ++cell) {
        // Cells run along four columns, then down, then over to the second page. Cell 29 is the
        // sixth cell of page 1, so it stands at 407, 352 and shows item 59.
        const int page = cell / kReagentCellsPage, inPage = cell % kReagentCellsPage;
        const int x = kReagentX + kReagentPageX[page] + kReagentPitch * (inPage % kReagentColumns);
        const int y = kReagentY + kReagentPitch * (inPage / kReagentColumns);
        const int item = kReagentFirstItem + cell;
        QRTZ_GUI_DrawAreaId(kBookPage, kCellArea, x, y);
        QRTZ_GUI_DrawIcon(Item_Def(item).iconId, x + 1, y + 1);
        const int count = ReagentCount(pc, item);
        // A reagent the hero lacks keeps its icon and field and only loses the number.
        if (count > 0) {
            std::snprintf(text, sizeof text, "%d", count);
            Cards_TextRight(kCountFont, text, x + kCell, y + 16);
        }
        if (gHud.hoverMerchant == cell) {
            gTipStock = item;
            gTipAnchor[TIPANCHOR_MERCHANT] = {x + 52, -y};
        }
        field = Cards_AddField(field, kReagentField + cell, x, y, kCell, kCell);
    }
    return field;
}

int DrawSpellPage(const PCRecord& pc, int tab, int circle, int side, int field) {
    const int x = kPageX[side];
    GUIText_DrawWhite(kTabNameFont, SysString(kTabNames + tab), x, kRowTop - 50);
    if (tab != kSpecialTab) {
        char line[64];
        Text_Format(line, sizeof line, SysString(kPageLine), {circle});
        GUIText_DrawWhite(kPageLineFont, line, x, kRowTop - 24);
    }
    int rows[kSpellbookRows], slots[kSpellbookRows];
    char duplicates[kSpellbookRows][32];
    const int dup = Spellbook_PageRows(pc, tab, circle, rows, slots, duplicates);
    for (int i = 0; i < dup; ++i) {
        char report[256];
        std::snprintf(report, sizeof report, "ERROR: DUPLICATE SPELL ORDINAL IN LIST: %s", duplicates[i]);
        ShowStatusMessage(report, 0);  // the world runs on behind the card: shown, not waited on
    }
    for (int r = 0; r < kSpellbookRows; ++r) {
        // An unfilled row is left blank without closing the gap, since y depends on r and each
        // school spell has a fixed position.
        if (rows[r] < 0) continue;
        const SpellDef& spell = gSpellData[rows[r]];
        const int y = kRowTop + kRowPitch * r;
        const bool owned = slots[r] >= 0;
        QRTZ_GUI_DrawAreaId(kBookPage, kCellArea, x, y);
        // Each row of the open pair needs its own grey slot, so the right page starts after the
        // left one: row 2 there uses 20 + 5 + 2 = 27.
        Cards_DrawIcon(spell.iconId, x + 1, y + 1, !owned, kRowGreySlot + side * kSpellbookRows + r);
        GUIText_DrawWhite(owned ? kOwnedFont : kUnownedFont, spell.name, x + 62, y + 32);
        // The field id carries the inventory slot, not the spell: slot 145 gives 0x200091. An
        // unowned spell has slot -1 and so must not get a field.
        if (owned) field = Cards_AddField(field, kSpellField + static_cast<uint32_t>(slots[r]), x, y, kCell, kCell);
    }
    return field;
}

}  // namespace

// Returns the first slot in the school's own run whose item matches both the school's item class
// and the spell id, or -1 if there is none or the school is out of range.
int Spellbook_OwnedSlot(const PCRecord& pc, int school, int spellId) {
    if (school < 0 || school >= kSchools) return -1;
    const int first = kSchoolSlotsFirst + kSchoolSlots * school;
    for (int slot = first; slot < first + kSchoolSlots; ++slot) {
        const int id = pc.inventory[slot].itemId;
        if (id == 0) continue;
        const ItemDef& def = Item_Def(id);
        if (def.itemClass == kSchoolClass[school] && def.spellId == spellId) return slot;
    }
    return -1;
}

int Spellbook_PageRows(const PCRecord& pc, int tab, int circle, int rows[kSpellbookRows], int slots[kSpellbookRows],
                       char (*duplicates)[32]) {
    // Rows start at -1, which marks them as empty both for the caller and for the duplicate test
    // below. A tab that is neither a school nor the special list returns them this way.
    for (int r = 0; r < kSpellbookRows; ++r) rows[r] = slots[r] = -1;
    int dup = 0;
    if (tab >= 0 && tab < kSchools) {
        for (int i = 0; i < gSpellSchoolCount[tab] && i < kSpellSchoolListLen; ++i) {
            const int row = gSpellSchoolList[tab][i];
            if (row < 0 || row >= kNumSpells) continue;
            const SpellDef& spell = gSpellData[row];
            if (spell.level != circle || spell.position < 0 || spell.position >= kSpellbookRows) continue;
            // When two spells claim one position, the first in the list keeps it. Later ones are
            // counted, and their names are stored only if the caller passed a buffer and it has
            // room.
            if (rows[spell.position] != -1) {
                if (duplicates && dup < kSpellbookRows) std::snprintf(duplicates[dup], 32, "%s", spell.name);
                ++dup;
                continue;
            }
            rows[spell.position] = row;
            slots[spell.position] = Spellbook_OwnedSlot(pc, tab, spell.id);
        }
    } else if (tab == kSpecialTab && circle >= 1) {
        int number = 0;
        // Special spells have no circle, so circle serves as a page number from 1. With five rows
        // a page, circle 2 shows numbers 5 to 9, and number 7 goes to row 2.
        const int first = kSpellbookRows * (circle - 1);
        for (int i = 0; i < gSpellSchoolCount[kSpecialList] && i < kSpellSchoolListLen; ++i) {
            const int row = gSpellSchoolList[kSpecialList][i];
            if (row < 0 || row >= kNumSpells || gSpellData[row].level != 0) continue;
            int scroll = -1;
            for (int slot = kScrollFirst; slot <= kScrollLast && scroll < 0; ++slot) {
                const int id = pc.inventory[slot].itemId;
                if (id != 0 && Item_Def(id).itemClass == kScrollClass && Item_Def(id).spellId == gSpellData[row].id)
                    scroll = slot;
            }
            // Spells without a scroll are passed over before number advances, so the held ones
            // close up and every row filled here has a valid slot.
            if (scroll < 0) continue;
            if (number >= first && number < first + kSpellbookRows) {
                rows[number - first] = row;
                slots[number - first] = scroll;
            }
            ++number;
        }
    }
    // The count can exceed the names stored, so it is capped to keep the caller's loop inside its
    // buffer.
    return dup < kSpellbookRows ? dup : kSpellbookRows;
}

int UI_DrawSpellbookCard(const PCRecord& pc, int nextField) {
    const int tab = gHud.cardSubTab >= 0 && gHud.cardSubTab < kHudCardTypes ? gHud.cardSubTab : 0;
    const int pair = gHud.cardScroll;
    QRTZ_GUI_DrawAreaId(kBookPage, kCardArea, kCardX, kCardY);
    Cards_DrawNameAndHeader(pc, kCardX, kCardY);
    // Tabs come first, while nextField still marks the start of this card's fields. It is passed
    // as firstOwn too, so the tabs take clicks only from fields added before the card.
    nextField = DrawTabs(tab, nextField, nextField);
    nextField = DrawPageButtons(nextField);
    nextField = Cards_CloseButton(kBookPage, kCloseArea, gHud.highlight == kCloseLit, kCloseField, nextField);
    if (tab == kReagentTab) return DrawReagents(pc, nextField);
    // The scroll value is the number of circles before the left page: 0 shows circles 1 and 2, and
    // 2 shows 3 and 4.
    for (int side = 0; side < 2; ++side) nextField = DrawSpellPage(pc, tab, pair + 1 + side, side, nextField);
    return nextField;
}
