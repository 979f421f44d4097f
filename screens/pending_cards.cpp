// Least forms of the action-bar and views work (UI_DrawPCViewLive) and of the text-box work
// (TextMarkup_CutSegment), until they land.
#include "screens/pending_cards.h"

#include "shell/service_calls.h"

void UI_DrawPCViewLive(int row) { ServiceCall_Note("UI_DrawPCViewLive(%d)", row); }
int TextMarkup_CutSegment(const char*, int breakAt, int* next) {
    *next = breakAt;
    return breakAt;
}
