// The markup of message and quest texts, shared by the text box and the quest log: "@" at the
// start of a segment starts a paragraph, "]" a new line without a gap, and "%" a span that runs
// to the next "%" and is drawn centred.
#pragma once

// The length of the segment that starts at `text`, given the position `breakAt` where the
// font breaks a line of it: an optional "@" or "]", an optional "%", then ordinary characters
// up to `breakAt` or to the next "%", "@" or "]". A segment opened by "%" whose closing "%"
// comes before `breakAt` ends just before it. `*next` (when not null) receives the offset
// where the next segment starts: past the closing "%" when one was taken. The segment always
// holds at least one character of a non-empty text, so a walk over the text always advances.
int TextMarkup_CutSegment(const char* text, int breakAt, int* next);
// True for the three markup characters.
inline bool TextMarkup_IsMark(char c) { return c == '@' || c == ']' || c == '%'; }
