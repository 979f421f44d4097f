// The front end's modal text entry, the session name rule and the two chat entries.
#include "net/front_end_text_entry.h"

#include <algorithm>
#include <initializer_list>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "characters/pc_levels.h"
#include "net/front_end_services.h"
#include "net/front_end_status.h"
#include "net/connection_page.h"
#include "net/lobby_client.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "net/player_table_messages.h"
#include "net/session_join.h"
#include "platform/sys/sys.h"
#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "render/string_files.h"
#include "render/typed_text.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/idle.h"

namespace {

constexpr int kCharBackspace = 8;
constexpr int kCharClear = 12;
constexpr int kCharEnter = 13;
constexpr int kCharEscape = 27;
// The test compares the text before the new character is added, so the last character may pass the
// mark: at width 742 a text 721 wide still takes one more, a text 722 wide takes none.
constexpr int kWidthMargin = 20;  // a character is appended while the text is this much narrower
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kTextSessionName = 5588;
constexpr int kChatEntryX = 126, kChatEntryY = 889;
constexpr int kLobbyChatWidth = 742;
constexpr int kSessionChatWidth = 854;
constexpr int kLobbyPageState = 5;
constexpr int kSessionPageState = 3;

// The page states whose session list the entry keeps up to date.
bool ListsSessions(int pageState) { return pageState == 1 || pageState == 6 || pageState == 10; }

// The blinking caret: visible or not, and the milliseconds until it changes.
struct Caret {
    bool visible = true;
    int32_t countdown = kCaretBlinkMs;
    // The overshoot is dropped, and one frame flips the caret at most once. At 16 ms a frame,
    // twelve frames bring 200 down to 8; the thirteenth flips the caret and starts again from 200.
    void Tick(int32_t frameMs) {
        if (frameMs < countdown) {
            countdown -= frameMs;
            return;
        }
        visible = !visible;
        countdown = kCaretBlinkMs;
    }
};

constexpr int kTextAskName = 5520;
constexpr int kTextAskAddress = 5706;
constexpr int kLabelEntryDx = 2, kLabelEntryDy = 1;
// A label's entry is typed on the line where the label shows its value (its second line, 21
// below the label's top), kept inside the label's box.
constexpr int kValueLineY = 21 - kLabelEntryDy;
constexpr int kEntryInset = 8;

// gTextEntryActive while the scope lasts: the page's clicks only end the entry.
class TextEntryScope {
public:
    // The flag is a plain 0 or 1, not a count, so scopes must not nest: the end of an inner one
    // would clear it for the outer.
    TextEntryScope() { gTextEntryActive = 1; }
    ~TextEntryScope() { gTextEntryActive = 0; }
    TextEntryScope(const TextEntryScope&) = delete;
    TextEntryScope& operator=(const TextEntryScope&) = delete;
};

// Every label of the page that shows the text (one per connection mode) shows `text`.
void ShowOnLabels(std::initializer_list<CZRButton*> labels, const char* text) {
    for (CZRButton* label : labels) label->SetSubText(text);
}

// Copies `text` into a front-end text buffer, cut to fit.
void SetText(char* buffer, const char* text) {
    // A longer text is cut so that the terminator still fits. memmove allows the two buffers to
    // overlap.
    const size_t length = strnlen(text, kFrontEndTextBytes - 1);
    std::memmove(buffer, text, length);
    buffer[length] = '\0';
}

// The first line of "playername.txt" without its line end; false when the file cannot be read.
bool ReadPlayerNameFile(char* name) {
    FILE* file = std::fopen(kPlayerNameFile, "r");
    if (!file) return false;
    char line[kFrontEndTextBytes] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    // Closed before the result is tested, so both ways out release the file. `name` is written
    // only on success; after a failed read it still holds what it held.
    std::fclose(file);
    if (!read) return false;
    // A blank first line counts as read and gives an empty name, which AskPlayerName tests for
    // itself.
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
    SetText(name, line);
    return true;
}

// A failed write is of no consequence: the name is asked for again next time.
void WritePlayerNameFile(const char* name) {
    FILE* file = std::fopen(kPlayerNameFile, "w");
    if (!file) return;
    std::fprintf(file, "%s\n", name);
    std::fclose(file);
}

void BeginEntryFrame() {
    if (!Card_Device()) return;
    Card_BeginFrame();
    Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 0, 0.0f);
}

// The entry of the label at (x, y), w wide: the text is typed where the label shows it.
bool EditOnLabel(CNetworkConnectionPage* page, char* text, int32_t x, int32_t y, int32_t w, int maxLength,
                 bool pollMessages, int32_t pageState) {
    // With the inset and offsets added, the text starts at x + 8 + 2 = x + 10 and y + 20 + 1 = y +
    // 21, the label's value line. A label 300 wide leaves 300 - 16 = 284 for the entry.
    return FrontEnd_EditText(page, text, kTextEntryFont, x + kEntryInset, y + kValueLineY, w - 2 * kEntryInset,
                             kLabelEntryDx, kLabelEntryDy, maxLength, pollMessages, pageState);
}

}  // namespace

TypedResult FrontEnd_TypeChar(char* text, int character, int font, int width, int maxLength) {
    const size_t length = std::strlen(text);
    switch (character) {
        case 0:
            return TypedResult::Editing;
        case kCharBackspace:
            if (length > 0) text[length - 1] = '\0';
            return TypedResult::Editing;
        case kCharClear:
            text[0] = '\0';
            return TypedResult::Editing;
        case kCharEnter:
            return TypedResult::Accepted;
        case kCharEscape:
            return TypedResult::Cancelled;
        default:
            break;
    }
    // The buffer size caps maxLength because appending also writes a terminator at length + 1. A
    // character that does not fit is dropped and the entry stays open.
    const int limit = std::min(maxLength, kFrontEndTextBytes - 1);
    if (static_cast<int>(length) >= limit || GUIText_Width(font, text) >= width - kWidthMargin)
        return TypedResult::Editing;
    text[length] = static_cast<char>(character);
    text[length + 1] = '\0';
    return TypedResult::Editing;
}

// Runs its own frame loop, so the caller waits until the entry ends. The text is edited in place
// and put back unless the result is Accepted; a quit leaves the loop with Editing and so counts as
// cancelled.
bool FrontEnd_EditText(CNetworkConnectionPage* page, char* text, int font, int x, int y, int width, int dx, int dy,
                       int maxLength, bool pollMessages, int pageState) {
    char kept[kFrontEndTextBytes];
    // The whole buffer is copied here and back, not just the string, so a `text` shorter than
    // kFrontEndTextBytes would be overrun.
    std::memcpy(kept, text, sizeof kept);
    kept[sizeof kept - 1] = '\0';
    IdleService();
    x += dx;
    Input_PollKeys();
    Mouse_ResetButtons();
    Input_ClearTypedChars(1);
    Caret caret;
    TypedResult result = TypedResult::Editing;
    while (result == TypedResult::Editing && !gQuitGame) {
        BeginEntryFrame();
        IdleService();
        if (pollMessages && page) page->CheckForMessages();
        caret.Tick(gFrameMs);
        while (result == TypedResult::Editing && Input_HasTypedChar())
            result = FrontEnd_TypeChar(text, Input_PopTypedChar(), font, width, maxLength);
        // Typed characters come before the click, so an Enter or Escape in the same frame decides
        // the outcome and the click only accepts an entry still open. Such a frame skips the lobby
        // and session list polling.
        if (page && page->CheckInput()) {
            if (result == TypedResult::Editing) result = TypedResult::Accepted;
        } else {
            if (gLobbyConnected)
                Lobby_PollConnected();
            else
                Lobby_PollConnecting();
            if (page && ListsSessions(pageState)) page->GetGameSessions();
        }
        if (Card_Device()) {  // without a card there is nothing to draw on
            if (page) page->DrawPage(pageState);
            GUIText_Draw(font, text, x, y + dy, kWhite);
            if (caret.visible) GUIText_Draw(font, "_", x + GUIText_Width(font, text), y + dy, kWhite);
        }
        Card_EndFrame();
    }
    const bool cancelled = result != TypedResult::Accepted;
    if (cancelled) std::memcpy(text, kept, sizeof kept);
    Input_ClearTypedChars(0);
    Input_PollKeys();
    Mouse_ResetButtons();
    return !cancelled;
}

void FrontEnd_MakeSessionName(char* sessionName, const char* playerName) {
    const char* format = SysString(kTextSessionName);
    const int formatChars = static_cast<int>(std::strlen(format)) - 2;  // without its "%s"
    const int versionChars = static_cast<int>(std::strlen(kSessionVersionString));
    // The name gets what the terminator, the blank, the format's fixed characters and the version
    // leave over, so the whole comes to at most kFrontEndTextBytes - 1. If the fixed parts alone
    // are too long, keep is 0 and the cut below bounds the copy.
    const int keep = std::max(0, kFrontEndTextBytes - 2 - formatChars - versionChars);
    const std::string name(playerName ? playerName : "", 0, static_cast<size_t>(keep));
    char filled[kFrontEndTextBytes];
    Character_FormatText(format, 0, name.c_str(), filled, sizeof filled);
    const std::string whole = std::string(filled) + " " + kSessionVersionString;
    const size_t length = std::min(whole.size(), static_cast<size_t>(kFrontEndTextBytes - 1));
    std::memcpy(sessionName, whole.data(), length);
    sessionName[length] = '\0';
}

const char* FrontEnd_DefaultPassword() {
    // The setting is read on the first call only. The static string keeps the returned pointer
    // valid after the call.
    static const std::string password = plat::Setting("VORNAK_SESSION_PASSWORD", kDefaultSessionPassword);
    return password.c_str();
}

// *port is written only on success. "0080" gives 80; "80 1" fails on the 1 left over, and "" and
// "0" fail too.
bool FrontEnd_ReadPort(const char* text, int32_t* port) {
    if (!text) return false;
    const char* c = text;
    while (*c == ' ') ++c;
    int64_t value = 0;
    int digits = 0;
    for (; *c >= '0' && *c <= '9'; ++c, ++digits) {
        value = value * 10 + (*c - '0');
        // Tested after each digit, so a long run of digits cannot overflow: "70000" is refused at
        // its fifth digit, when value goes from 7000 to 70000.
        if (value > 65535) return false;
    }
    while (*c == ' ') ++c;
    if (digits == 0 || *c != '\0' || value < 1) return false;
    *port = static_cast<int32_t>(value);
    return true;
}

void FrontEnd_LobbyChatEntry(CNetworkConnectionPage* page) {
    if (!gLobbyConnected || !gGameSpyInterface.m_HasPeer) return;
    if (FrontEnd_EditText(page, gNetChatText, kTextEntryFont, kChatEntryX, kChatEntryY, kLobbyChatWidth, 0, 0,
                          kChatEntryMaxChars, false, kLobbyPageState) &&
        gNetChatText[0]) {
        // The entry limits only the typed text, and the name in front can push the line past the
        // width, hence the split before sending. "hello" typed by Ann becomes "Ann> hello".
        const std::string line = std::string(gNetPlayerName) + "> " + gNetChatText;
        for (const std::string& part : FrontEnd_SplitChatLine(line.c_str(), kTextEntryFont, kLobbyChatWidth))
            Lobby_SendRoomMessage(part.c_str());
    }
    gNetChatText[0] = '\0';
    if (page) page->Refresh();
}

void FrontEnd_SessionChatEntry(CNetworkConnectionPage* page) {
    if (FrontEnd_EditText(page, gNetChatText, kTextEntryFont, kChatEntryX, kChatEntryY, kSessionChatWidth, 0, 0,
                          kChatEntryMaxChars, gNetState.sessionOpen != 0, kSessionPageState) &&
        gNetChatText[0])
        NetMsg_NETCHAT(gNetState.localPlayerId, 0, gNetChatText);
    gNetChatText[0] = '\0';
    if (page) page->Refresh();
}

// Opens the entry only when the file gives no name or `force` is set. It then asks until there is
// a name, unless m_Result is 0 or the program is quitting.
void CNetworkConnectionPage::AskPlayerName(int32_t x, int32_t y, int32_t w, int32_t, int32_t pageState, bool force) {
    TextEntryScope entry;
    const std::initializer_list<CZRButton*> labels = {&m_NameLabel, &m_DirectNameLabel, &m_LobbyNameLabel};
    const bool read = ReadPlayerNameFile(gNetPlayerName);
    if (!read || force || !gNetPlayerName[0]) {
        for (;;) {
            FrontEnd_AddStatusLine(SysString(kTextAskName));
            char old[kFrontEndTextBytes];
            SetText(old, gNetPlayerName);
            gNetPlayerName[0] = '\0';
            ShowOnLabels(labels, "");
            char typed[kFrontEndTextBytes];
            // The old name is offered for editing. Escape puts it back into `typed`, so the result
            // of the entry need not be looked at; the old name is then simply stored and written
            // again.
            SetText(typed, old);
            EditOnLabel(this, typed, x, y, w, kPlayerNameMaxChars, true, pageState);
            if (typed[0]) {
                SetText(gNetPlayerName, typed);
                WritePlayerNameFile(gNetPlayerName);
            }
            if (!gNetPlayerName[0]) SetText(gNetPlayerName, old);
            if (gNetPlayerName[0] || m_Result == 0 || gQuitGame) break;
        }
    }
    ShowOnLabels(labels, gNetPlayerName);
}

void CNetworkConnectionPage::EditPort(int32_t x, int32_t y, int32_t w, int32_t, int32_t pageState) {
    TextEntryScope entry;
    const std::initializer_list<CZRButton*> labels = {&m_PortLabel, &m_DirectPortLabel, &m_LobbyPortLabel};
    char kept[kFrontEndTextBytes];
    SetText(kept, gNetPortText);
    gNetPortText[0] = '\0';
    ShowOnLabels(labels, "");
    char typed[kFrontEndTextBytes];
    SetText(typed, kept);
    EditOnLabel(this, typed, x, y, w, kPortMaxChars, true, pageState);
    int32_t port = 0;
    // A refused text changes nothing: with "2302" kept and "99999" typed, the label shows "2302"
    // again and gNetPort is set from it. After Escape `typed` equals the kept text.
    if (typed[0] && FrontEnd_ReadPort(typed, &port)) {
        SetText(gNetPortText, typed);
        gNetPort = port;
    } else {
        SetText(gNetPortText, kept);
        if (FrontEnd_ReadPort(kept, &port)) gNetPort = port;
    }
    ShowOnLabels(labels, gNetPortText);
}

void CNetworkConnectionPage::EditPassword(int32_t x, int32_t y, int32_t w, int32_t, int32_t pageState) {
    TextEntryScope entry;
    const std::initializer_list<CZRButton*> labels = {&m_PasswordLabel, &m_LobbyPasswordLabel};
    // Emptied before the entry opens, so the empty text is what Escape restores. Escape therefore
    // ends in the default password, just as Enter on an empty line does, and not in the previous
    // password.
    gNetPasswordText[0] = '\0';
    ShowOnLabels(labels, "");
    EditOnLabel(this, gNetPasswordText, x, y, w, kPasswordMaxChars, false, pageState);
    if (!gNetPasswordText[0]) SetText(gNetPasswordText, FrontEnd_DefaultPassword());
    ShowOnLabels(labels, gNetPasswordText);
}

void CNetworkConnectionPage::EditAddress(int32_t x, int32_t y, int32_t w, int32_t, int32_t pageState) {
    TextEntryScope entry;
    FrontEnd_AddStatusLine(SysString(kTextAskAddress));
    // The entry works on a copy while the buffer and label are empty. Escape restores the copy, so
    // storing it brings the old address back; an accepted empty line leaves the address empty.
    char typed[kFrontEndTextBytes];
    SetText(typed, gNetHostAddressText);
    gNetHostAddressText[0] = '\0';
    m_AddressLabel.SetSubText("");
    EditOnLabel(this, typed, x, y, w, kAddressMaxChars, true, pageState);
    SetText(gNetHostAddressText, typed);
    m_AddressLabel.SetSubText(gNetHostAddressText);
}
