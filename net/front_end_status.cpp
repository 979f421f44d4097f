// The front end's status box and chat lists.
#include "net/front_end_status.h"

#include <algorithm>
#include <cstring>

#include "net/front_end_services.h"
#include "net/net_session.h"
#include "render/gui_text.h"
#include "shell/debug_log.h"

// Holds the multiplayer front end's rolling text: a fixed status box and two chat lists, each with
// its newest row last and drawn from the bottom upwards. New text is stored only while
// gFrontEndActive is set, though status lines reach the debug log regardless. Chat text is split
// to the list's width before storing, so the lists hold display rows, not messages.
char gStatusBoxLines[kStatusBoxLines][kStatusLineBytes] = {};
std::vector<std::string> gSessionChatLines;
std::vector<std::string> gLobbyChatLines;
int32_t gSessionChatScroll = 0;
int32_t gLobbyChatScroll = 0;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

std::vector<std::string>& ListOf(ChatList which) {
    return which == ChatList::Session ? gSessionChatLines : gLobbyChatLines;
}

void AddChatLine(ChatList which, const char* text) {
    if (!text || !gFrontEndActive) return;
    std::vector<std::string>& lines = ListOf(which);
    for (std::string& part : FrontEnd_SplitChatLine(text, kChatListFont, kChatListWidth))
        lines.push_back(std::move(part));
    // The limit counts rows, so a split message uses up two; the oldest go first.
    if (lines.size() > static_cast<size_t>(kChatListKeptLines))
        lines.erase(lines.begin(), lines.end() - kChatListKeptLines);
}

}  // namespace

void FrontEnd_AddStatusLine(const char* text) {
    if (!text) return;
    DebugLog("%s", text);
    if (!gFrontEndActive) return;
    // Moves each row up one place, dropping the oldest and freeing the last slot for the new text.
    for (int i = 0; i + 1 < kStatusBoxLines; ++i)
        std::memcpy(gStatusBoxLines[i], gStatusBoxLines[i + 1], kStatusLineBytes);
    char* newest = gStatusBoxLines[kStatusBoxLines - 1];
    const size_t length = strnlen(text, kStatusLineBytes - 1);
    std::memcpy(newest, text, length);
    newest[length] = '\0';
    if (gNetConnectionPage) gNetConnectionPage->Refresh();
}

void FrontEnd_ClearStatusBox() { std::memset(gStatusBoxLines, 0, sizeof gStatusBoxLines); }

void FrontEnd_DrawStatusBox(int x, int bottomY, int count) {
    int y = bottomY;
    const int shown = std::min(count, kStatusBoxLines);
    for (int i = kStatusBoxLines - 1; i >= kStatusBoxLines - shown; --i) {
        // An empty row is skipped without moving `y`, so it leaves no gap.
        if (!gStatusBoxLines[i][0]) continue;
        GUIText_Draw(kStatusBoxFont, gStatusBoxLines[i], x, y, kWhite);
        y -= kStatusLinePitch;
    }
}

// Yields no row for null, one when the text fits, else two: 50 characters with room for 40 give a
// row of 40 and a continuation holding the other 10.
std::vector<std::string> FrontEnd_SplitChatLine(const char* text, int font, int width) {
    if (!text) return {};
    if (GUIText_Width(font, text) <= width) return {text};
    // At least one character goes first, so a font too wide for the list still shows it all.
    const size_t fits = std::max(1, GUIText_CharsInWidth(font, text, width));
    const std::string whole = text;
    // Reached with a single character wider than the list, which would otherwise be followed by an
    // empty continuation.
    if (fits >= whole.size()) return {whole};
    return {whole.substr(0, fits), kChatContinuation + whole.substr(fits)};
}

void FrontEnd_AddSessionChatLine(const char* text) { AddChatLine(ChatList::Session, text); }
void FrontEnd_AddLobbyChatLine(const char* text) { AddChatLine(ChatList::Lobby, text); }

void FrontEnd_ClearSessionChat() {
    gSessionChatLines.clear();
    gSessionChatScroll = 0;
}

void FrontEnd_ClearLobbyChat() {
    gLobbyChatLines.clear();
    gLobbyChatScroll = 0;
}

void FrontEnd_DrawChatList(int x, int bottomY, ChatList which) {
    const std::vector<std::string>& lines = ListOf(which);
    const int shown = which == ChatList::Session ? kSessionChatShown : kLobbyChatShown;
    const int scroll = std::max(0, which == ChatList::Session ? gSessionChatScroll : gLobbyChatScroll);
    // Scroll counts the newest rows hidden below the bottom: 30 rows scrolled by 4 start at index
    // 25. Scrolling past the oldest row makes the index negative and draws nothing.
    int index = static_cast<int>(lines.size()) - 1 - scroll;
    for (int n = 0; n < shown && index >= 0; ++n, --index)
        GUIText_Draw(kChatListFont, lines[static_cast<size_t>(index)].c_str(), x, bottomY - n * kChatLinePitch,
                     kWhite);
}
