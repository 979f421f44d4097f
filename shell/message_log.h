// The text windows of the in-world HUD: the message log (a scrolling record of the dialog
// lines shown), the chat panel of a network game, and the formatter that turns one dialog
// line into log lines or speech-box lines. Everything is drawn on the virtual 1280 x 1024
// screen in GUI fonts.
#pragma once

#include <cstdint>

constexpr int kMsgLogLines = 128;      // the ring of the message log
constexpr int kDialogLineBytes = 256;  // one log, speech-block or chat line with its terminator
constexpr int kRunTableBytes = 16;     // (colour, length) pairs and the terminating zero
constexpr int kRunTablePairs = 7;      // what fits in a run table before its terminator
constexpr int kRunMaxLength = 255;     // one run covers at most this many characters
constexpr int kChatLines = 8;
constexpr int kDialogFont = 35;  // log and speech-box lines
constexpr int kChatFont = 34;
constexpr int kLogWrapWidth = 863;     // virtual pixels of a log line
constexpr int kSpeechWrapWidth = 426;  // virtual pixels of a speech-box line
constexpr int kDialogStartColour = 31;

// Run table: a zero-terminated byte string of (colour code 1..31, run length 1..255) pairs
// covering a line's characters in order. The colours are kept but lines draw in white.
struct MsgLogLine {
    char text[kDialogLineBytes];
    uint8_t runs[kRunTableBytes];
};

struct MsgLog {
    MsgLogLine lines[kMsgLogLines];
    int32_t head;                 // the newest line
    int32_t order[kMsgLogLines];  // line numbers newest first, rebuilt after every change
};
extern MsgLog gMsgLog;

struct ChatLog {
    char lines[kChatLines][kDialogLineBytes];
    int32_t head;  // the newest line
};
extern ChatLog gChatLog;

// Empties every line and run table; head 0.
void MsgLog_Reset();
// Makes the next line the newest and copies the text and run table into it. A text of 256
// characters or more, or a run table of 16 bytes or more, is reported (status message,
// waiting for Enter) and cut to what fits.
void MsgLog_Add(const char* text, const uint8_t* runs);
// The number of lines the log shows: 12, or 6 while trading or with the character card open.
int MsgLog_LinesShown();
// Draws the newest lines upward from y 918 at x 16; an empty line only moves up 7 pixels.
void MsgLog_Draw();

// Formats one dialog line: control characters below 32 choose the colour of what follows
// and '~' marks are dropped (with the 'R' language everything between two '~' goes too),
// then the text is wrapped in GUI font 35. Kind 8 fills speech block 1 (at most 5 lines,
// width 426); every other kind adds its lines to the log (width 863) and one blank line.
void Dialog_FormatMessage(const char* text, int kind, int speaker);

// Builds the run table of `count` characters whose colour codes are `colours`: a new pair
// starts where the colour changes or a run reaches 255 characters. When a line would need
// more than 7 pairs, the seventh pair runs to the end of the line in its own colour.
void RunTable_Build(const uint8_t* colours, int count, uint8_t runs[kRunTableBytes]);

// The chat panel: a ring of 8 lines, each cut to 255 characters.
void ChatLog_Add(const char* text);
void ChatLog_Clear();
// Draws the chat panel (only in a network game, and not while trading or talking) and,
// unless `buttonId` is -1, registers the chat button as mouse button `buttonId` and after it
// the plate of the panel's frame, which takes the clicks on it; returns the next button
// number, or `buttonId` when nothing was registered.
int ChatLog_Draw(int buttonId);
// The box the chat panel covers this frame (its frame and its button strip; right and bottom
// exclusive), or an empty box while it is not drawn: the pages that stand where it would
// keep clear of it.
struct ChatPanelBox {
    int x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};
ChatPanelBox ChatLog_PanelReach();
