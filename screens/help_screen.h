// The help pages (ten pages of system strings in a text-box frame) and the welcome popup
// shown before them when a new game starts at the first spoke.
#pragma once

constexpr int kHelpPages = 10;
constexpr int kHelpHeadingStrings[2] = {6000, 6001};
constexpr int kHelpFirstString[kHelpPages] = {6002, 6015, 6026, 6036, 6049, 6060, 6072, 6082, 6088, 6100};
constexpr int kHelpLineCount[kHelpPages] = {12, 11, 10, 13, 11, 12, 10, 6, 12, 9};
constexpr int kWelcomeLines = 9;
constexpr int kWelcomeFirstString = 6300;  // the popup's nine lines (two of them empty)
constexpr int kWelcomeSpoke = 35;          // the spoke a new game's welcome is shown in
constexpr int kHelpFont = 13, kWelcomeFont = 0;

// Runs the help pages for party row `row` (after the welcome popup when a new game has just
// started in spoke 35; the new-game flag is then cleared) until they are closed or the level
// loop must stop. Returns 1.
int Help_Run(int row);
// Draws page 0..9: the frame, the two heading lines (empty ones skipped) and the page's lines.
void Help_DrawPage(int page);
// The page after menu command `command` on page `page`: 1, 11 and 15 back (not below 0), 2,
// 12 and 16 on (not past 9); -1 when 5 or 7 closes the pages.
int Help_Step(int page, int command);
// The welcome popup: its frame and nine lines; closed by Escape or the jump command, then it
// waits until Escape is up.
void Welcome_Run(int row);
void Welcome_Draw();
