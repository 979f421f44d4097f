// The quest log store of the open quest card and the wrapped quest text lines it shows.
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "characters/pc_record.h"
#include "render/gui_text.h"
#include "screens/hud_cards.h"
#include "screens/text_markup.h"
#include "script/message_packs.h"
#include "shell/hud_state.h"

// Keeps the list of a hero's quests and the wrapped lines of one quest text. QuestLog_Rebuild is
// the full sequence: clear the store, build it from the hero's flags, then drop the selection and
// the line mark. The store owns its title strings until QuestLog_Clear frees them.
// QuestLog_WrapText overwrites the shared lines without touching gQuestLinesOf, so its caller must
// set that mark.
QuestLogStore gQuestLog;
QuestLines gQuestLines;
int32_t gQuestLinesOf = -1;
// Any value but 0 keeps quest 68 off the list.
uint8_t gQuestWorldFlag = 0;

namespace {

constexpr int kQuestTextBase = 10000;  // quest q's title is text 10q + 10000, its text + 2
constexpr int kUnlisted[] = {2, 6, 9, 11, 12, 13, 22, 39, 57, 60};
constexpr int kSecondStageQuests[] = {16, 77, 78, 80};
constexpr int kTwoStageQuest = 81;
constexpr int kWorldFlagQuest = 68;
constexpr int kSegmentMax = kQuestLineBytes - 1;

bool Contains(const int* first, const int* last, int value) {
    for (; first != last; ++first)
        if (*first == value) return true;
    return false;
}

// Lines past the capacity are dropped. The length is not checked here: the caller holds it to
// kSegmentMax, which leaves room for the terminator.
void StoreLine(const char* text, int length) {
    if (gQuestLines.count >= kQuestLines) return;
    char* line = gQuestLines.lines[gQuestLines.count++];
    std::memcpy(line, text, static_cast<size_t>(length));
    line[length] = '\0';
}

}  // namespace

bool QuestLog_Listed(const PCRecord& pc, int quest) {
    if (quest < 1 || quest > kQuestLogEntries) return false;
    if (Contains(std::begin(kUnlisted), std::end(kUnlisted), quest)) return false;
    const int flag = pc.questFlags[quest];
    // Tested before the general rule, so quest 68 is not listed at flag 1.
    if (quest == kWorldFlagQuest) return flag == 2 && gQuestWorldFlag == 0;
    if (flag == 1) return true;
    if (Contains(std::begin(kSecondStageQuests), std::end(kSecondStageQuests), quest)) return flag == 2;
    if (quest == kTwoStageQuest) return flag == 2 || flag == 3;
    return false;
}

// Appends to the store, so it must be cleared first or quests appear twice.
int QuestLog_Build(int row) {
    if (row < 0 || row >= kPartySize) return gQuestLog.count;
    const PCRecord& pc = gPCData[row];
    for (int quest = 1; quest <= kQuestLogEntries && gQuestLog.count < kQuestLogEntries; ++quest) {
        if (!QuestLog_Listed(pc, quest)) continue;
        QuestLogEntry& e = gQuestLog.entries[gQuestLog.count++];
        e.quest = quest;
        e.text = 10 * quest + kQuestTextBase;
        e.title = QuestText_Get(e.text);
    }
    gHud.questLength = gQuestLog.count / kQuestLogPageRows;
    return gQuestLog.count;
}

void QuestLog_Clear() {
    for (int i = 0; i < gQuestLog.count && i < kQuestLogEntries; ++i) {
        std::free(gQuestLog.entries[i].title);
        gQuestLog.entries[i].title = nullptr;
    }
    gQuestLog.count = 0;
}

void QuestLog_Rebuild(int row) {
    QuestLog_Clear();
    QuestLog_Build(row);
    gHud.questSelection = -1;
    gQuestLinesOf = -1;
}

int QuestLog_WrapText(int text, int font, int width) {
    gQuestLines.count = 0;
    char* whole = QuestText_Get(text);
    if (!whole) return 0;
    const char* p = whole;
    bool paragraphs = false;
    while (*p && gQuestLines.count < kQuestLines) {
        while (*p == ' ') ++p;
        if (!*p) break;
        int breakAt = GUIText_WordBreak(font, p, width);
        // A word wider than the whole width still makes progress.
        if (breakAt <= 0) breakAt = static_cast<int>(std::strlen(p));
        int next = 0;
        int length = TextMarkup_CutSegment(p, breakAt, &next);
        if (length < 0) length = 0;
        // The step must be above 0, or the loop would stay on the same character.
        if (next <= 0) next = length > 0 ? length : breakAt;
        if (p[0] == '@') paragraphs = true;
        // From the first segment that begins with "@" on, an empty line goes before each segment
        // with text, and it uses up one of the kQuestLines.
        if (paragraphs && length > 0) StoreLine("", 0);
        if (length > kSegmentMax) length = kSegmentMax;
        StoreLine(p, length);
        const size_t rest = std::strlen(p);
        // Held to the remaining text, so `p` stops at the terminator at the latest.
        p += static_cast<size_t>(next) < rest ? static_cast<size_t>(next) : rest;
    }
    std::free(whole);
    return gQuestLines.count;
}
