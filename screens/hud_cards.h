// The HUD cards of the controlled character: the character sheet with its equipment slots,
// the spellbook, the class skills and traits, the quest log and the map card, with the two
// popups of the popup page (the quest popup and the level-up trait choice). Each draw runs
// once a frame, registers its mouse fields from `nextField` on and returns the next free
// field number; -1 draws only and registers nothing.
#pragma once

#include <cstdint>

struct PCRecord;

// Draws the open cards in list order (0 sheet and live view, 1 spellbook, 2 skills, 3 quest
// log, 4 map; 5 draws nothing).
int UI_DrawCards(int row, int nextField);
// The lowest bottom edge of the open cards' backgrounds on the virtual screen, 0 when no card
// is open.
int UI_OpenCardsBottom();
int UI_DrawCharacterCard(int row, int nextField);
int UI_DrawCharacterSheet(const PCRecord& pc, int x, int y, int nextField);
int UI_DrawSpellbookCard(const PCRecord& pc, int nextField);
int UI_DrawSkillsCard(const PCRecord& pc, int nextField);
int UI_DrawQuestLogCard(int row, int nextField);
int UI_DrawMapCard(int row, int nextField);
// `ignored` is kept for the callers' argument order.
int UI_DrawQuestPopup(int ignored, int quest, int nextField);
int UI_DrawTraitChoice(int row, int nextField);

// Adds each pending attribute increment above 0 to both values of its attribute, clears the
// increments and the attribute hover; when any was added, recomputes the hero and sends its
// attributes.
void PC_ApplyAttributePoints(int row);
// "low-high" of the weapon in `slot` (the first natural weapon when the slot is empty or out
// of the inventory) with `bonus` added to both ends and the damage percentage applied.
// Reads the trait totals of the last PC_SumTraitBonuses.
char* PC_FormatDamageRange(const PCRecord& pc, int slot, int bonus, char* out);
// The value text of derived line `line` (0..5) of the sheet; reads the trait totals of the
// last PC_SumTraitBonuses. Empty outside 0..5.
void CharSheet_LineValue(const PCRecord& pc, int row, int line, char* out, int outBytes);
// The to-hit percentage the sheet shows: 80 + hit value + hit bonus + trait total, 5..100.
int CharSheet_HitPercent(const PCRecord& pc);

// ---- quest log
constexpr int kQuestLogEntries = 119;  // quests 1..119
constexpr int kQuestLogPageRows = 16;  // titles a page
constexpr int kQuestLines = 32;        // wrapped lines held for one quest
constexpr int kQuestLineBytes = 128;   // 127 characters and the zero
struct QuestLogEntry {
    int32_t quest;
    int32_t text;  // 10 x quest + 10000
    char* title;   // allocated; freed by QuestLog_Clear
};
struct QuestLogStore {
    QuestLogEntry entries[kQuestLogEntries];
    int32_t count;
};
struct QuestLines {
    char lines[kQuestLines][kQuestLineBytes];
    int32_t count;
};
extern QuestLogStore gQuestLog;
extern QuestLines gQuestLines;
extern int32_t gQuestLinesOf;  // quest whose lines gQuestLines holds, -1 none
// The popup's own copy of the lines, its title and the quest it holds (-1 none).
extern QuestLines gQuestPopupLines;
extern char gQuestPopupTitle[kQuestLineBytes];
extern int32_t gQuestPopupOf;
// The world flag byte that hides quest 68's second stage; nothing in this program sets it yet.
extern uint8_t gQuestWorldFlag;

// Lists the quests of party row `row` into gQuestLog (titles from the quest text pack) and
// sets the last page index the input step clamps to; returns the count.
int QuestLog_Build(int row);
// Frees every title and empties the store.
void QuestLog_Clear();
// Clear, build, and forget the selection and the held lines.
void QuestLog_Rebuild(int row);
// Wraps quest text `text` at `width` virtual pixels of `font` into gQuestLines; the line
// count. An empty text gives 0 lines.
int QuestLog_WrapText(int text, int font, int width);
// True when quest `quest` is listed for the record (the listing rule of QuestLog_Build).
bool QuestLog_Listed(const PCRecord& pc, int quest);

// ---- spellbook
constexpr int kSpellbookRows = 5;  // rows a page (ordinals 0..4)
// The spell rows of one spellbook page: tab 0..4 and circle c (1..10). `rows` receives the
// gSpellData row of each row (-1 empty), `slots` the inventory slot that makes the row owned
// (-1 unowned). Tabs 0..3 place each spell of the school's list in circle c by its ordinal; a
// second spell with one ordinal is left out and its name written to `duplicates` (when not
// null, up to kSpellbookRows names of 32 bytes). Tab 4 lists the special spells the hero
// holds a scroll of, five a circle. Returns the number of duplicates reported (at most 5).
int Spellbook_PageRows(const PCRecord& pc, int tab, int circle, int rows[kSpellbookRows], int slots[kSpellbookRows],
                       char (*duplicates)[32]);
// The inventory slot of the school's spell slots that holds a spell item of the spell, or -1.
int Spellbook_OwnedSlot(const PCRecord& pc, int school, int spellId);
