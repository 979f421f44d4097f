// Functions of other HUD work the cards call, in their least forms until that work lands:
// the live 3D view of the character card (the action-bar and views work) and the markup cut
// the text box shares with the quest log (the text-box work).
#pragma once

// The live view of the character card, drawn right after the sheet.
void UI_DrawPCViewLive(int row);
// The length of the segment starting at `text` for the font's break position `breakAt`;
// `*next` receives the offset where the next segment starts.
int TextMarkup_CutSegment(const char* text, int breakAt, int* next);
