// GUI fonts and text on the virtual screen: each font is a glyph atlas texture with a
// glyph table; a string becomes one triangle list drawn in a single call.
#pragma once

#include <cstdint>

struct VideoTexture;

constexpr int kGUIFontSlots = 51;                        // GUI font numbers 0..50
constexpr int kGUITextVertices = 1024;                   // the shared text vertex buffer
constexpr int kGUITextMaxGlyphs = kGUITextVertices / 6;  // 170 glyphs a string

struct GUIGlyph {
    int32_t code, x, y, width, height, yOffset;
};

struct GUIFont {
    int32_t texWidth, texHeight, glyphCount;
    int32_t spacing;     // added after every glyph
    int32_t extra;       // the further header value, kept
    int32_t spaceWidth;  // advance of character 32
    int32_t filter;      // 1 linear filtering on 1024-high screens, 0 point
    int32_t map[256];    // glyph index per character code, -1 none
    GUIGlyph* glyphs;
    VideoTexture* texture;
};

extern GUIFont* gGUIFonts[kGUIFontSlots];

// The font of a slot: one that LoadFONTS named is read from its file here on its first use
// (a missing or damaged file is fatal then). Null for a slot outside the table or never
// loaded. The text routines below take their fonts through it.
GUIFont* GUIFont_Get(int font);

// Loads "Fonts\QRTZ_FontNN.FNT"-style files; missing or damaged files are fatal.
GUIFont* GUIFont_Load(const char* path, int spaceWidth, int spacing, int filter);
void GUIFont_Free(GUIFont* font);

void GUIText_Draw(int font, const char* text, int x, int y, uint32_t colour);
// As GUIText_Draw with the alpha in the top byte of `argb` (texts fading in and out).
void GUIText_DrawFaded(int font, const char* text, int x, int y, uint32_t argb);
int GUIText_Width(int font, const char* text);
int GUIText_CharsInWidth(int font, const char* text, int width);
int GUIText_WordBreak(int font, const char* text, int width);
void GUIText_DrawWhite(int font, const char* text, int x, int y);
void GUIText_DrawCentred(int font, const char* text, int x, int y, int width);
void GUIText_DrawButtonLabel(int kind, int x, int y, const char* caption, const char* second);

// The start-up's font step: the 44 GUI fonts (each read on first use, see GUIFont_Get), then
// the bitmap fonts; and their release.
void LoadFONTS();
void FreeFONTS();
