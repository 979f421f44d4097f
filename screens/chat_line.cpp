/*
 * Runs a modal one-line chat entry over the world, which is still drawn each frame. Chat_Run owns
 * the text and feeds it typed characters through Chat_TypeChar, until the entry ends, the game
 * quits or the modal frame asks to stop.
 */
#include "screens/chat_line.h"

#include <cstdio>

#include "characters/pc_record.h"
#include "net/chat_messages.h"
#include "render/gui_text.h"
#include "render/modal_frame.h"
#include "render/mouse_fields.h"
#include "render/typed_text.h"
#include "screens/text_entry_box.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/input_devices.h"
#include "shell/message_log.h"

namespace {
constexpr int32_t kCursorBlinkMs = 200;
constexpr uint32_t kChatColour = 0xFFFFFF;
constexpr int kCharEnter = 13;
}  // namespace

void Chat_DrawLine(const char* text, int cursorShown) {
    GUIText_Draw(kChatFont, text, kChatX, kChatY, kChatColour);
    if (cursorShown) GUIText_Draw(kChatFont, "<", kChatX + GUIText_Width(kChatFont, text), kChatY, kChatColour);
}

// Returns 1 while editing goes on. Once the entry has ended, only Enter with some text and a valid
// party row sends and logs the line; any other ending drops it.
int Chat_TypeChar(int row, char* text, int character) {
    const int state = TextEntry_TypeChar(text, character, kChatFont, kChatMaxWidth, kChatMaxChars);
    if (state == kTextEntryOn) return 1;
    if (character == kCharEnter && text[0] && row >= 0 && row < kPartySize) {
        NetMsg_CHATMSG(row, -1, text);
        // Room for the full name field, ": ", the longest text and the NUL; the precision stops a
        // name that fills its field without a NUL.
        char line[sizeof gPCData[row].name + kChatMaxChars + 4];
        std::snprintf(line, sizeof line, "%.*s: %s", static_cast<int>(sizeof gPCData[row].name), gPCData[row].name,
                      text);
        ChatLog_Add(line);
    }
    return 0;
}

int Chat_Run(int row) {
    char text[kChatMaxChars + 1] = "";
    Input_ClearTypedChars(1);
    Mouse_ResetButtons();
    int32_t blinkMs = 0;
    bool cursor = true;
    for (bool editing = true; editing && !gQuitGame;) {
        ModalFrame_DrawWorld(row);
        Chat_DrawLine(text, cursor ? 1 : 0);
        Mouse_Update(2);
        // The keyboard is read but no binding runs: the keys typed must not move the hero.
        DI_ReadKeyboard();
        while (editing && Input_HasTypedChar()) editing = Chat_TypeChar(row, text, Input_PopTypedChar()) != 0;
        blinkMs += gFrameMs;
        // The remainder is dropped: 16 ms frames toggle the cursor every 13th frame, at 208 ms.
        if (blinkMs >= kCursorBlinkMs) {
            blinkMs = 0;
            cursor = !cursor;
        }
        if (ModalFrame_End()) editing = false;
    }
    Input_ClearTypedChars(0);
    Mouse_ResetButtons();
    Input_PollKeys();
    return 1;
}
