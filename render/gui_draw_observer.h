// Test seam of the GUI draws: when set, an observer is told of every GUI text drawn (its
// font, string and glyph quads, six screen vertices a glyph) and of every GUI page image
// drawn (its page, source rectangle and screen rectangle). Both are null in the game; the
// layout tests set them to see where each piece of the interface lands.
#pragma once

#include "render/card_draw.h"

using GUITextObserver = void (*)(int font, const char* text, const CardVertex* vertices, int glyphs);
// `page` -1 for an image that is not cut from a page (a grey icon gives its icon's page).
using GUIImageObserver = void (*)(int page, int srcX, int srcY, int srcW, int srcH, float x, float y, float w, float h);
extern GUITextObserver gGUITextObserver;
extern GUIImageObserver gGUIImageObserver;
