// The speech box: the framed box near the top of the screen that shows an NPC's current
// line, the speech blocks it is built from, and the per-frame driver of the message windows
// (message log, speech box, chat panel).
#pragma once

#include <cstdint>

#include "shell/message_log.h"

constexpr int kSpeechBlocks = 6;
constexpr int kSpeechBlockLines = 5;  // a sixth wrapped line is reported and dropped
constexpr int kSpeechBoxBlock = 1;    // the only block written and shown
constexpr int kSpeechBoxLines = 5;
constexpr int kSpeechBoxLineFonts = 8;  // line-font table chosen by a leading character 1..7

// A block's list of lines ends at the first empty line.
struct SpeechBlock {
    char text[kSpeechBlockLines][kDialogLineBytes];
    uint8_t runs[kSpeechBlockLines][kRunTableBytes];
};
extern SpeechBlock gSpeechBlocks[kSpeechBlocks];

// The lines built for this frame's box.
struct SpeechBox {
    char lines[kSpeechBoxLines][kDialogLineBytes];
    int32_t width[kSpeechBoxLines];
    int32_t count;
};
extern SpeechBox gSpeechBox;

extern int32_t gSpeechBoxFrameCount;  // nonzero once the box was drawn this frame; the level frame clears it
extern int32_t gSpeechBoxHide;        // the speech-box hide word, cleared with the dialog state

// Empties all six blocks (and the built box).
void SpeechBlocks_Clear();
// Empties the box: block 1's list and the built lines.
void SpeechBox_Clear();
// True when speech block 1 holds a line.
bool SpeechBox_HasText();
// Where the box's frame was drawn on the virtual screen (its frame box's x, y, width and
// height); width 0 when nothing was drawn.
struct SpeechBoxPlace {
    int x = 0, y = 0, width = 0, height = 0;
};
// Builds the box lines from a block and draws them centred at the top (once a frame).
SpeechBoxPlace SpeechBox_Build(int block);
// Draws the built lines in a frame box at (x, y); a negative x or y puts the right or bottom
// edge at |x| or |y|. The box is kept on the screen.
SpeechBoxPlace SpeechBox_Draw(int x, int y);

// The message windows of a level frame: the message log while the controlled PC talks or
// trades, else the speech box and (in a network game) the chat panel, kept open by the
// dialog queue's hold timer. The chat panel and the speech box each take the clicks on their
// frames (see ChatLog_Draw); the speech box, drawn last, from every field under it too.
// Returns the next mouse button number.
int DialogWindows_Update(int buttonId);
