// The message log: a ring of 128 lines with a newest-first index, and its drawing.
#include "shell/message_log.h"

#include <cstring>

#include "render/gui_text.h"
#include "shell/control_pc.h"
#include "shell/hud_state.h"
#include "shell/level_services.h"
#include "shell/status_message.h"

MsgLog gMsgLog;

namespace {

constexpr int kLogLinesShown = 12;
constexpr int kLogLinesShownSmall = 6;  // room left for the shop page or the character card
constexpr int kLogX = 16;
constexpr int kLogNewestY = 918;
constexpr int kLogLineStep = 22;
constexpr int kLogBlankStep = 7;
constexpr int kLogBottom = 940;  // lines are drawn while y >= kLogBottom - 22 x lines shown
constexpr uint32_t kWhite = 0xFFFFFF;

void RebuildOrder() {
    for (int i = 0; i < kMsgLogLines; ++i) gMsgLog.order[i] = (gMsgLog.head - i + kMsgLogLines) % kMsgLogLines;
}

// Copies at most `limit` bytes of the zero-terminated `from`; true when it had to cut.
bool CopyCut(char* to, const char* from, size_t limit) {
    size_t n = std::strlen(from);
    bool cut = n > limit;
    if (cut) n = limit;
    std::memcpy(to, from, n);
    to[n] = '\0';
    return cut;
}

bool CharacterCardOpen() {
    for (int i = 0; i < gHudOpenCardCount && i < kHudCardTypes; ++i)
        if (gHud.openCards[i] == HUDCARD_CHARACTER) return true;
    return false;
}

// Draws one line run by run; runs past the end of the text stop the line.
void DrawRuns(const MsgLogLine& line, int y) {
    const int length = static_cast<int>(std::strlen(line.text));
    char piece[kDialogLineBytes];
    int x = kLogX, at = 0;
    for (int p = 0; p + 1 < kRunTableBytes && line.runs[p] != 0 && at < length; p += 2) {
        int n = line.runs[p + 1];
        if (n > length - at) n = length - at;
        std::memcpy(piece, line.text + at, static_cast<size_t>(n));
        piece[n] = '\0';
        GUIText_Draw(kDialogFont, piece, x, y, kWhite);
        x += GUIText_Width(kDialogFont, piece);
        at += n;
    }
}

}  // namespace

void MsgLog_Reset() {
    std::memset(gMsgLog.lines, 0, sizeof gMsgLog.lines);
    gMsgLog.head = 0;
    RebuildOrder();
}

void MsgLog_Add(const char* text, const uint8_t* runs) {
    gMsgLog.head = (gMsgLog.head + 1) % kMsgLogLines;
    RebuildOrder();
    MsgLogLine& line = gMsgLog.lines[gMsgLog.head];
    if (CopyCut(line.text, text ? text : "", kDialogLineBytes - 1))
        ShowStatusMessage("DIALOG MSG$ TOO LONG FOR BUFFER!", 1);
    const char* table = runs ? reinterpret_cast<const char*>(runs) : "";
    if (CopyCut(reinterpret_cast<char*>(line.runs), table, kRunTableBytes - 1))
        ShowStatusMessage("DIALOG COLOR$ TOO LONG FOR BUFFER!", 1);
}

int MsgLog_LinesShown() {
    bool trading = gControlPC >= 0 && gControlPC < kLevelPartyRows && gPCActionMode[gControlPC] == ACTMODE_TRADING;
    return trading || CharacterCardOpen() ? kLogLinesShownSmall : kLogLinesShown;
}

void MsgLog_Draw() {
    const int top = kLogBottom - kLogLineStep * MsgLog_LinesShown();
    int y = kLogNewestY;
    for (int i = 0; i < kMsgLogLines && y >= top; ++i) {
        const MsgLogLine& line = gMsgLog.lines[gMsgLog.order[i]];
        if (line.text[0] == '\0') {
            y -= kLogBlankStep;
            continue;
        }
        DrawRuns(line, y);
        y -= kLogLineStep;
    }
}
