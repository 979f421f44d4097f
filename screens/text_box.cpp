// The text box: wrapping by the markup, the lines in their frame and the reading loop.
#include "screens/text_box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/bitmap_font.h"
#include "render/canvas_draw.h"
#include "render/cursor.h"
#include "render/image_load.h"
#include "render/modal_frame.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "screens/text_markup.h"
#include "script/message_packs.h"
#include "shell/entry.h"
#include "shell/idle.h"
#include "shell/input_devices.h"
#include "shell/level_services.h"
#include "shell/status_message.h"

// TextBox_Wrap fills this one buffer and TextBox_DrawLines reads it, so wrapping another text
// replaces the lines of a box still being shown. The extra byte of each row holds the terminator.
char gTextBoxLines[TEXTBOX_MAXLINES][TEXTBOX_MSGLEN + 1];
int32_t gTextBoxTranslucent = 0;
int32_t gTextBoxCloseLit = 0;

namespace {

constexpr int kTitleShorter = 23;      // the frame under a title is this much shorter
constexpr int kPlateTop = 8;           // the title plate's top above the box
constexpr int kPlateTitleWidth = 118;  // a wider title pulls the plate's halves apart
constexpr int kTitleTop = 3;
constexpr int kLinesTop = 16;
constexpr int kLineLeft = 24;
constexpr int kBoxLeftOfCentre = 216, kBoxTop = 64, kBoxWidth = 400, kBoxHeightExtra = 11;
constexpr int kCursorRightOfCentre = 184, kCursorBelowLines = 75;
constexpr int kKeyDown = 0x80;

int Width(const Bmp16* b) { return b ? b->width : 0; }
int Height(const Bmp16* b) { return b ? b->height : 0; }

// The first line without its markup: the title, when anything is left.
void TitleOf(const char* line, char* out, size_t size) {
    size_t n = 0;
    for (const char* p = line; *p && n + 1 < size; ++p)
        if (!TextMarkup_IsMark(*p)) out[n++] = *p;
    out[n] = '\0';
}

// The frame spans x to x + width + 32, so its middle is x + 16 + width / 2. A title up to 118
// pixels wide gets the plate whole. A wider one gets the plate's two halves, moved apart by the
// excess: 150 pixels leave a gap of 32 between them, and plate and title stay centred on the same
// column.
void DrawTitle(const char* title, int x, int y, int width) {
    const int centre = x + 16 + width / 2;
    const Bmp16* plate = gTextBoxArt.titlePlate;
    const int titleWidth = Font_TextWidth(kTextBoxTitleFont, title);
    if (titleWidth > kPlateTitleWidth && plate) {
        const int extra = titleWidth - kPlateTitleWidth, half = Width(plate) / 2;
        const int left = centre - (Width(plate) + extra) / 2;
        Canvas_BlitBmp16Area(plate, 0, 0, half, Height(plate), gCanvas, left, y - kPlateTop);
        Canvas_BlitBmp16Area(plate, half, 0, Width(plate) - half, Height(plate), gCanvas, left + half + extra,
                             y - kPlateTop);
    } else {
        Canvas_BlitBmp16Keyed(plate, gCanvas, centre - Width(plate) / 2, y - kPlateTop);
    }
    Font_DrawText(kTextBoxTitleFont, title, centre - titleWidth / 2, y - kTitleTop, kTextBoxTextColour);
}

}  // namespace

// The keyboard is read again on each pass, since the key states would otherwise never change. A
// failed read or a quitting game ends the wait even with a key still down.
void TextBox_WaitKeysUp(int first, int second) {
    while (!gQuitGame && DI_ReadKeyboard() && ((DI_KeyPressed(first) & kKeyDown) || (DI_KeyPressed(second) & kKeyDown)))
        IdleService();
}

int TextBox_Wrap(const char* text, int width, int* height) {
    int count = 0, paragraphs = 0;
    const char* p = text ? text : "";
    for (;;) {
        while (*p == ' ') ++p;
        if (!*p) break;
        // Tested only once more text is known to follow, so a text of exactly 28 lines is not
        // reported.
        if (count == TEXTBOX_MAXLINES) {
            ShowStatusMessage("TEXT LINES > TEXTBOX_MAXLINES", 0);
            break;
        }
        int next = 0;
        int length = TextMarkup_CutSegment(p, Font_WordBreak(kTextBoxLineFont, p, width), &next);
        if (length > TEXTBOX_MSGLEN) {
            char report[64];
            std::snprintf(report, sizeof report, "TEXT LEN = %d > TEXTBOX_MSGLEN", length);
            ShowStatusMessage(report, 0);
            // Only the copy is shortened: `p` still moves on by `next`, so the characters cut off
            // here are lost and do not open the next line.
            length = TEXTBOX_MSGLEN;
        }
        std::memcpy(gTextBoxLines[count], p, static_cast<size_t>(length));
        gTextBoxLines[count][length] = '\0';
        if (*p == '@') ++paragraphs;
        ++count;
        p += next;
    }
    // TextBox_DrawLines leaves an empty row before a line that starts with "@", and the extra
    // count makes room for it: 5 lines, two of them with "@", give a height of 7.
    if (height) *height = count + paragraphs;
    return count;
}

int TextBox_DrawLines(int count, int nextField, int x, int y, int width, int height) {
    char title[TEXTBOX_MSGLEN + 1] = "";
    if (count > 0) TitleOf(gTextBoxLines[0], title, sizeof title);
    if (title[0]) {
        TextBox_DrawFrame(x, y, width, height - kTitleShorter);
        DrawTitle(title, x, y, width);
    } else {
        gTextBoxTranslucent = 1;
        TextBox_DrawFrame(x, y, width, height);
    }
    const Bmp16* close = gTextBoxArt.close[gTextBoxCloseLit ? 1 : 0];
    const int closeX = x + width + 24 - Width(close), closeY = y + height + 24 - Height(close);
    Canvas_BlitBmp16Keyed(close, gCanvas, closeX, closeY);
    if (nextField != -1) {
        // The box is drawn over the HUD's frames and boxes: its close button, not a plate under
        // it, takes the click.
        MouseFields_Cut(nextField, x, y, closeX + Width(close), closeY + Height(close));
        nextField = MouseButton_Add(nextField, kTextBoxCloseField, closeX, closeY, Width(close), Height(close));
    }
    int lineY = y + kLinesTop;
    for (int i = 1; i < count && i < TEXTBOX_MAXLINES; ++i) {
        const char* line = gTextBoxLines[i];
        // "@" or "]" is taken off first and "%" after it, so a line can both open a paragraph and
        // be centred. The centre is the one DrawTitle uses.
        if (*line == '@') {
            lineY += kTextBoxLineStep;
            ++line;
        } else if (*line == ']') {
            ++line;
        }
        int lineX = x + kLineLeft;
        if (*line == '%') {
            ++line;
            lineX = x + 16 + width / 2 - Font_TextWidth(kTextBoxLineFont, line) / 2;
        }
        Font_DrawText(kTextBoxLineFont, line, lineX, lineY, kTextBoxTextColour);
        lineY += kTextBoxLineStep;
    }
    return nextField;
}

int TextBox_Run(int row, int message) {
    // Checked before anything is opened or allocated, so these cases leave the cursor and the
    // world as they were.
    if (message == 0 || !gQuestTextOpen || QuestText_Find(message) < 0) return 1;
    char* text = QuestText_Get(message);
    int height = 0;
    const int count = TextBox_Wrap(text, kTextBoxWrapWidth, &height);
    if (count == 0) {
        std::free(text);
        return 1;
    }
    // The close button's lower right corner lies at half the screen width + 208 and at height * 15
    // + 99. The cursor is put 24 pixels left of and above it, which is on the button if its
    // picture is larger than that. A change to the box's place or size must be carried over to
    // these two offsets.
    Cursor_SetPosition(gScreenWidth / 2 + kCursorRightOfCentre, height * kTextBoxLineStep + kCursorBelowLines, true);
    ModalFrame_Begin(0);
    gTextBoxCloseLit = 0;
    for (bool open = true; open && !gQuitGame;) {
        ModalFrame_DrawWorld(row);
        TextBox_DrawLines(count, gMouseFieldCount, gScreenWidth / 2 - kBoxLeftOfCentre, kBoxTop, kBoxWidth,
                          height * kTextBoxLineStep + kBoxHeightExtra);
        const int field = Mouse_Update(2);
        // The keyboard is read but no binding runs: Escape must reach the menu command.
        DI_ReadKeyboard();
        const int command = Input_ReadMenuCommand();
        // A field of either sign lights the button, but only a positive one closes the box. The
        // new state shows when the next pass draws.
        gTextBoxCloseLit = field != 0 && MouseButton_Id(field < 0 ? -field : field) == kTextBoxCloseField;
        if (field > 0 && MouseButton_Id(field) == kTextBoxCloseField) open = false;
        if (command == MENUCMD_ESCAPE || command == MENUCMD_JUMP) open = false;
        // Closing only clears `open`, so the pass that closes the box still reaches
        // ModalFrame_End.
        if (ModalFrame_End()) open = false;
    }
    gTextBoxCloseLit = 0;
    // The text belongs to this function from QuestText_Get on, and both ways out after that call
    // free it.
    std::free(text);
    TextBox_WaitKeysUp(kTextBoxKeyEscape, kTextBoxKeySpace);
    return 1;
}
