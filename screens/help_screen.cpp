/*
 * Runs two modal screens over the drawn world: the welcome popup, when due, and then the help
 * pages. Each pass draws the world, draws the screen on top, reads one command and ends the frame,
 * so a page change shows on the next pass. Both loops also stop on gQuitGame or when
 * ModalFrame_End returns nonzero.
 */
#include "screens/help_screen.h"

#include <algorithm>

#include "characters/party_roster.h"
#include "render/bitmap_font.h"
#include "render/modal_frame.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "render/string_files.h"
#include "screens/text_box.h"
#include "shell/entry.h"
#include "shell/input_devices.h"
#include "shell/level_services.h"
#include "shell/player_input.h"
#include "shell/spoke.h"

namespace {

constexpr int kFrameLeftOfCentre = 316, kFrameTop = 64, kFrameWidth = 600;
constexpr int kHelpFrameHeight = 290, kWelcomeFrameHeight = 238;
constexpr int kTextLeftOfCentre = 300, kTextTop = 80;
constexpr int kWelcomeLineStep = 24;

// Lies 16 pixels inside the frame's left edge: on a screen 1280 wide the frame starts at 324 and
// the text at 340.
int TextLeft() { return gScreenWidth / 2 - kTextLeftOfCentre; }

// One pass of a modal screen's input: the mouse, the keyboard without its bindings, and the
// menu command; the stay's pending close request counts as Escape.
int ReadCommand() {
    Mouse_Update(2);
    DI_ReadKeyboard();
    int command = Input_ReadMenuCommand();
    // Clearing the request as it is taken lets it close one screen only: spent on the welcome
    // popup, it leaves the help pages open. It overrides the command just read.
    if (gReqGameMenu) {
        gReqGameMenu = 0;
        command = MENUCMD_ESCAPE;
    }
    return command;
}

}  // namespace

int Help_Step(int page, int command) {
    switch (command) {
        case MENUCMD_UP:
        case MENUCMD_TURNLEFT:
        case MENUCMD_LEFTCLICK:
            return std::max(page - 1, 0);
        case MENUCMD_DOWN:
        case MENUCMD_TURNRIGHT:
        case MENUCMD_RIGHTCLICK:
            return std::min(page + 1, kHelpPages - 1);
        case MENUCMD_ESCAPE:
        case MENUCMD_JUMP:
            return -1;
        default:
            return page;
    }
}

void Help_DrawPage(int page) {
    page = std::clamp(page, 0, kHelpPages - 1);
    TextBox_DrawFrame(gScreenWidth / 2 - kFrameLeftOfCentre, kFrameTop, kFrameWidth, kHelpFrameHeight);
    int y = kTextTop;
    for (int id : kHelpHeadingStrings) {
        const char* line = SysString(id);
        // A skipped heading takes no height, so the page moves up; an empty line in the body below
        // still advances y.
        if (!line[0]) continue;
        Font_DrawText(kHelpFont, line, TextLeft(), y, kTextBoxTextColour);
        y += kTextBoxLineStep;
    }
    for (int i = 0; i < kHelpLineCount[page]; ++i) {
        Font_DrawText(kHelpFont, SysString(kHelpFirstString[page] + i), TextLeft(), y, kTextBoxTextColour);
        y += kTextBoxLineStep;
    }
}

void Welcome_Draw() {
    TextBox_DrawFrame(gScreenWidth / 2 - kFrameLeftOfCentre, kFrameTop, kFrameWidth, kWelcomeFrameHeight);
    for (int i = 0; i < kWelcomeLines; ++i)
        Font_DrawText(kWelcomeFont, SysString(kWelcomeFirstString + i), TextLeft(), kTextTop + i * kWelcomeLineStep,
                      kTextBoxTextColour);
}

void Welcome_Run(int row) {
    ModalFrame_Begin(0);
    for (bool open = true; open && !gQuitGame;) {
        ModalFrame_DrawWorld(row);
        Welcome_Draw();
        const int command = ReadCommand();
        if (command == MENUCMD_ESCAPE || command == MENUCMD_JUMP) open = false;
        if (ModalFrame_End()) open = false;
    }
    // An Escape still held from closing the popup could otherwise close the help pages at once.
    TextBox_WaitKeysUp(kTextBoxKeyEscape, -1);
}

int Help_Run(int row) {
    if (gNewGameFlag && gSpokeNumber == kWelcomeSpoke) Welcome_Run(row);
    // Cleared even when no popup ran, so opening help in another spoke first uses up the welcome.
    gNewGameFlag = 0;
    ModalFrame_Begin(0);
    // Help_Step's -1 ends the loop through its condition.
    for (int page = 0; page >= 0 && !gQuitGame;) {
        ModalFrame_DrawWorld(row);
        Help_DrawPage(page);
        page = Help_Step(page, ReadCommand());
        if (ModalFrame_End()) break;
    }
    return 1;
}
