// The two-line message box of GUI page 13 and the modal text entry drawn in it over the world.
#pragma once

constexpr int kTextEntryOn = -1;  // TextEntry_TypeChar: the entry goes on

// Draws the box: its title (title case) above a frame box holding the text, both centred.
void UI_ShowTwoLineBox(const char* title, const char* text);
// Edits `text` (room for maxLength + 1 bytes) in the two-line box with `title` while the world
// of party row `row` goes on behind it; the text is drawn in `font` centred on x + xOffset at
// y + yOffset - 3 and kept within `width` pixels. 1 when closed with Enter, 0 with Escape or
// when the level loop must stop.
int UI_TextEntryBox(int row, char* text, const char* title, int font, int x, int y, int width, int unusedA,
                    int xOffset, int yOffset, int maxLength, int unusedB);
// One typed character: 8 deletes the last one, 12 clears, 13 gives 1, 27 gives 0, 0 and
// characters the font cannot draw are ignored; another one is added while the text is shorter
// than maxLength and then cut to what fits `width` in `font`. Else kTextEntryOn.
int TextEntry_TypeChar(char* text, int character, int font, int width, int maxLength);
