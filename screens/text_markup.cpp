#include "screens/text_markup.h"

int TextMarkup_CutSegment(const char* text, int breakAt, int* next) {
    int i = 0;
    if (text && (text[i] == '@' || text[i] == ']')) ++i;
    const bool centred = text && text[i] == '%';
    if (centred) ++i;
    while (text && text[i] && i < breakAt && !TextMarkup_IsMark(text[i])) ++i;
    int length = i;
    int after = i;
    if (centred && text[i] == '%' && i < breakAt) ++after;  // the closing sign is skipped
    // A break before the first ordinary character (a font too wide for one glyph) still
    // takes that character, so the walk moves on.
    if (text && after == 0 && text[0]) length = after = 1;
    if (next) *next = after;
    return length;
}
