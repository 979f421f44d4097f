// The text box: a message or quest text wrapped into lines by its markup and read in a framed
// box over the world until it is closed. Its frame (drawn on the software canvas from the
// text-box art) also frames the help pages and the welcome popup.
#pragma once

#include <cstdint>

struct Bmp16;

constexpr int TEXTBOX_MAXLINES = 28;  // lines a text box holds
constexpr int TEXTBOX_MSGLEN = 127;   // characters of one line
constexpr int kTextBoxWrapWidth = 384;
constexpr int kTextBoxLineFont = 11;  // bitmap fonts of the lines and of the title
constexpr int kTextBoxTitleFont = 13;
constexpr int kTextBoxTextColour = 15;
constexpr int kTextBoxLineStep = 15;   // pixels from one line to the next
constexpr int kTextBoxCloseField = 1;  // the close button's field code
constexpr int kTextBoxMarginColour = 116;
constexpr int kTextBoxFillColour = 191;

// The wrapped lines of the text being shown.
extern char gTextBoxLines[TEXTBOX_MAXLINES][TEXTBOX_MSGLEN + 1];
// Set for one frame: the box's inside is drawn as a half-transparent dark rectangle.
extern int32_t gTextBoxTranslucent;
// 1 while the close button is hovered (drawn lit).
extern int32_t gTextBoxCloseLit;

// The art of the frames: the title plate, the corners (top left, top right, bottom right,
// bottom left), the edges (top, right, bottom, left) and the close button (plain and lit).
struct TextBoxArt {
    Bmp16* titlePlate;
    Bmp16* corners[4];
    Bmp16* edges[4];
    Bmp16* close[2];
};
extern TextBoxArt gTextBoxArt;
// Loaded with the resident interface art (a missing picture is fatal) and freed with it.
void TextBoxArt_Load();
void TextBoxArt_Free();

// Wraps `text` into gTextBoxLines at `width` pixels of the line font: segment by segment as
// the markup and the font's breaks cut it. A segment over 127 characters is reported
// ("TEXT LEN = %d > TEXTBOX_MSGLEN") and cut; text left after the 28th line is reported once
// ("TEXT LINES > TEXTBOX_MAXLINES") and dropped. Returns the line count; `*height` receives
// it plus one for each line that opens a paragraph ("@").
int TextBox_Wrap(const char* text, int width, int* height);
// Reads text `message` of the quest text pack in a box for party row `row` until its close
// button, Escape or the jump command closes it or the level loop must stop; then waits until
// Escape and Space are up. Does nothing for message 0, a text the pack lacks or no lines.
// Returns 1.
int TextBox_Run(int row, int message);
// Waits, running the idle service, until both keys are up (a code outside 0..255 is up).
constexpr int kTextBoxKeyEscape = 1, kTextBoxKeySpace = 57;
void TextBox_WaitKeysUp(int first, int second);
// The frame of a box whose inside is w x h at (x, y) (at least (8, 9)), in screen pixels on
// the canvas: the margin in colour 116 (unless the HUD redraw flag is set), the inside in
// colour 191 or translucent, the frame pictures; the whole is queued for the screen.
void TextBox_DrawFrame(int x, int y, int w, int h);
// Draws the `count` wrapped lines in a box at (x, y) of `width` x `height`: the first line
// as the title over the frame when it holds more than markup, the others below; registers
// the close button as field `nextField` (none for -1) and returns the next field.
int TextBox_DrawLines(int count, int nextField, int x, int y, int width, int height);
