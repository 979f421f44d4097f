// GUI fonts: loading, measuring and drawing strings as one triangle list.
#include "render/gui_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sys/files.h"
#include "render/bitmap_font.h"
#include "render/card_draw.h"
#include "render/gui_draw_observer.h"
#include "render/image_load.h"
#include "render/screen.h"
#include "render/video_texture.h"
#include "render/virtual_screen.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/str_helpers.h"

// Turns strings into textured quads, using a glyph table and an atlas read from one file per font
// number. LoadFONTS only checks the files and marks the fonts as deferred; the first draw,
// measurement or GUIFont_Get goes through FontAt, which then loads the font into its slot. Drawing
// and measuring share Advance, so a measured width matches the pen movement of the draw. All draws
// build their vertices in one static buffer, so each draw overwrites the previous one. Missing or
// unsound files end in FatalError, while a number without a font draws nothing and measures zero.
GUIFont* gGUIFonts[kGUIFontSlots] = {};
// Called just before the triangles are drawn, and only when at least one glyph was built. The
// vertices lie in the shared buffer, so an observer that needs them later must copy them.
GUITextObserver gGUITextObserver = nullptr;

namespace {

// Five 32-bit values, the ones ReadHeader takes; the glyph size below is likewise six 32-bit
// values. HeaderSound relies on both, so they must change together with the reads.
constexpr int kGUIFontHeaderBytes = 20;
constexpr int kGUIGlyphBytes = 24;
constexpr int kButtonLabelFont = 33;
constexpr int kButtonSecondLineFont = 34;

CardVertex s_textVertices[kGUITextVertices];

struct Spec {
    int space, spacing, filter;
};
// Space width, letter spacing and filter of each GUI font number (space 0: no font).
const Spec kSpecs[kGUIFontSlots] = {
    {0, 0, 0},    {0, 0, 0},    {0, 0, 0},    {0, 0, 0},    {0, 0, 0},    {5, -9, 1},   {7, -11, 1},
    {7, -10, 1},  {7, -6, 1},   {10, -2, 1},  {0, 0, 0},    {8, -11, 1},  {5, -10, 1},  {8, -11, 1},
    {0, 0, 0},    {5, -5, 1},   {7, -3, 1},   {5, -3, 1},   {4, -4, 1},   {4, -6, 1},   {3, -5, 1},
    {7, -3, 1},   {5, -3, 1},   {4, -3, 1},   {9, -13, 1},  {3, -5, 1},   {6, -5, 1},   {12, -5, 1},
    {12, -4, 1},  {12, -4, 1},  {12, -4, 1},  {5, -2, 0},   {5, -2, 0},   {5, -1, 0},   {5, -2, 0},
    {6, -3, 0},   {5, -2, 0},   {5, -2, 0},   {6, -2, 0},   {6, -2, 0},   {6, -2, 0},   {8, -15, 0},
    {6, -15, 0},  {3, -5, 1},   {6, -2, 0},   {6, -2, 0},   {6, -2, 0},   {6, -2, 0},   {6, -2, 0},
    {5, -2, 0},   {3, -5, 1},
};

// The fonts LoadFONTS named whose files are read when they are first used, one bit each.
uint64_t s_deferred = 0;
// Each slot needs its own bit in s_deferred, and a shift by 64 or more would be undefined.
static_assert(kGUIFontSlots <= 64);

void SlotPath(int n, char (&path)[64]) { std::snprintf(path, sizeof path, "Fonts\\QRTZ_Font%02d.FNT", n); }

void LoadSlot(int n) {
    char path[64];
    SlotPath(n, path);
    GUIFont_Free(gGUIFonts[n]);
    gGUIFonts[n] = GUIFont_Load(path, kSpecs[n].space, kSpecs[n].spacing, kSpecs[n].filter);
}

// Every lookup by font number comes through here, so any of them may read a file. Returns null for
// a number out of range or a slot that is neither loaded nor deferred. The bit is cleared before
// loading, so each deferral leads to one load.
GUIFont* FontAt(int font) {
    if (font < 0 || font >= kGUIFontSlots) return nullptr;
    if (!gGUIFonts[font] && (s_deferred >> font & 1)) {
        s_deferred &= ~(uint64_t{1} << font);
        LoadSlot(font);
    }
    return gGUIFonts[font];
}

// Advance of character c; -1 glyph index when it draws nothing.
int Advance(const GUIFont* f, unsigned char c, int* glyph) {
    *glyph = -1;
    // A space moves the pen by its own width alone; the letter spacing is not added.
    if (c == ' ') return f->spaceWidth;
    int g = f->map[c];
    // A character the font lacks takes no room, so it vanishes from both the drawing and the
    // measured width.
    if (g < 0 || g >= f->glyphCount) return 0;
    *glyph = g;
    // The spacing is negative in all the fonts listed, so neighbouring cells overlap: a glyph 20
    // wide in font 5 moves the pen by 20 - 9 = 11.
    return f->glyphs[g].width + f->spacing;
}

// Does not return, so callers go on without a check of their own after it.
[[noreturn]] void Unusable(const char* path) {
    char message[256];
    std::snprintf(message, sizeof message, "ERROR: Unable to open %s", path);
    FatalError(message);
}

struct FontHeader {
    int32_t texWidth, texHeight, glyphCount, extra;
};

// The header's values; the stored letter spacing is skipped (LoadFONTS gives its own).
FontHeader ReadHeader(ByteReader& r) {
    FontHeader h{};
    h.texWidth = r.i32();
    h.texHeight = r.i32();
    h.glyphCount = r.i32();
    r.i32();
    h.extra = r.i32();
    return h;
}

// A header is sound when it was read whole, its atlas has a size an image may have, and the
// glyph table and the atlas it announces lie in a file of `size` bytes.
bool HeaderSound(const FontHeader& h, bool readWhole, size_t size) {
    // These tests must come first: they rule out negative values before the casts to size_t, and a
    // file shorter than the header before the subtraction below.
    if (!readWhole || h.glyphCount < 0 || h.texWidth <= 0 || h.texHeight <= 0 || h.texWidth > kImageMaxSide ||
        h.texHeight > kImageMaxSide || size < static_cast<size_t>(kGUIFontHeaderBytes))
        return false;
    const size_t body = size - kGUIFontHeaderBytes;
    // Dividing the body avoids multiplying an unchecked glyph count, and it also keeps the
    // subtraction in the last line from wrapping. For example, 100 glyphs and a 64 x 64 atlas need
    // 20 + 2400 + 16384 = 18804 bytes; a longer file passes too.
    if (static_cast<size_t>(h.glyphCount) > body / kGUIGlyphBytes) return false;
    const size_t atlasBytes = static_cast<size_t>(h.texWidth) * static_cast<size_t>(h.texHeight) * 4;
    return atlasBytes <= body - static_cast<size_t>(h.glyphCount) * kGUIGlyphBytes;
}

// Start-up's look at a font read later: the file is there and its header is sound; the
// glyphs and the atlas are not read. Fatal with the loader's text otherwise.
void CheckFontFile(const char* path) {
    FILE* f = plat::OpenFile(path, "rb");
    if (!f) Unusable(path);
    std::vector<unsigned char> head(kGUIFontHeaderBytes);
    const size_t got = std::fread(head.data(), 1, head.size(), f);
    const bool sized = std::fseek(f, 0, SEEK_END) == 0;
    const long size = sized ? std::ftell(f) : -1;
    std::fclose(f);
    // Cut to the bytes really read, so that a short file shows up as a failed read and not as
    // zeros.
    head.resize(got);
    ByteReader r(head);
    const FontHeader h = ReadHeader(r);
    // The negative size from a failed seek or tell is tested before the cast, which would turn it
    // into a huge length.
    if (size < 0 || !HeaderSound(h, r.ok(), static_cast<size_t>(size))) Unusable(path);
}

}  // namespace

// The returned font belongs to the caller, who releases it with GUIFont_Free. The file is read in
// strict order: header, glyph table, then atlas pixels.
GUIFont* GUIFont_Load(const char* path, int spaceWidth, int spacing, int filter) {
    std::vector<unsigned char> bytes;
    if (!plat::ReadWholeFile(path, &bytes)) Unusable(path);
    ByteReader r(bytes);
    const FontHeader h = ReadHeader(r);
    if (!HeaderSound(h, r.ok(), bytes.size())) Unusable(path);
    auto* f = static_cast<GUIFont*>(Z4Calloc(1, sizeof(GUIFont)));
    f->texWidth = h.texWidth;
    f->texHeight = h.texHeight;
    f->glyphCount = h.glyphCount;
    f->extra = h.extra;
    f->spacing = spacing;
    f->spaceWidth = spaceWidth;
    f->filter = filter;
    // The zeroed allocation would map every character to glyph 0; -1 marks those the file does not
    // define.
    for (int32_t& m : f->map) m = -1;
    const size_t atlasBytes = static_cast<size_t>(f->texWidth) * static_cast<size_t>(f->texHeight) * 4;
    f->glyphs = static_cast<GUIGlyph*>(Z4Malloc(f->glyphCount * kGUIGlyphBytes));
    for (int i = 0; i < f->glyphCount; ++i) {
        GUIGlyph& g = f->glyphs[i];
        // Braced initialisers are evaluated left to right, so the six reads follow the file order.
        // Function arguments would not guarantee that.
        g = GUIGlyph{r.i32(), r.i32(), r.i32(), r.i32(), r.i32(), r.i32()};
        // The code indexes the 256-character map below, so it has to be checked before that write.
        if (g.code < 0 || g.code > 255) Unusable(path);
        // Each glyph's cell lies in the atlas; its drop stays within the atlas height.
        const int64_t right = int64_t{g.x} + g.width, bottom = int64_t{g.y} + g.height;
        // The far edges were summed in 64 bits, so large values cannot overflow and slip past the
        // comparison.
        if (g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0 || right > f->texWidth || bottom > f->texHeight ||
            g.yOffset < -f->texHeight || g.yOffset > f->texHeight)
            Unusable(path);
        // If two glyphs carry the same code, the later one is used.
        f->map[g.code] = i;
    }
    Bmp8888 atlas{f->texWidth, f->texHeight, nullptr};
    atlas.pixels = static_cast<uint32_t*>(Z4Malloc(static_cast<int32_t>(atlasBytes)));
    for (size_t i = 0; i < atlasBytes / 4; ++i) atlas.pixels[i] = r.u32();
    f->texture = CreateARGB8888(&atlas);
    // The pixel copy is only needed to create the texture.
    std::free(atlas.pixels);
    return f;
}

// Accepts null. It does not clear any gGUIFonts entry, so the owner of a slot must reset the
// pointer itself.
void GUIFont_Free(GUIFont* font) {
    if (!font) return;
    CC_FreeVideoTexture(font->texture);
    std::free(font->glyphs);
    std::free(font);
}

// Only the low 24 bits of the colour count; the alpha is forced to opaque. Use GUIText_DrawFaded
// to give an alpha.
void GUIText_Draw(int font, const char* text, int x, int y, uint32_t colour) {
    GUIText_DrawFaded(font, text, x, y, 0xFF000000u | (colour & 0xFFFFFFu));
}

void GUIText_DrawFaded(int font, const char* text, int x, int y, uint32_t argb) {
    GUIFont* f = FontAt(font);
    if (!f || !text) return;
    const double W = GUI_EffectiveWidth(), offset = GUI_Offset();
    // The factors are 1/1280 and 1/1024, which map the virtual screen to the effective width and
    // the real height.
    const double sx = (W + 0.5) * 0.00078125, sy = (gScreenHeight + 0.5) * 0.0009765625;
    const uint32_t diffuse = argb;
    const float tw = static_cast<float>(f->texWidth), th = static_cast<float>(f->texHeight);
    int slot = 0, glyphs = 0;
    double px = x;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        int g = -1;
        int advance = Advance(f, *p, &g);
        if (g < 0) {
            px += advance;
            continue;
        }
        const GUIGlyph& gl = f->glyphs[g];
        // Text that would overflow the buffer is cut at the last whole glyph, and what was built
        // so far is still drawn.
        if (slot + 6 > kGUITextVertices) break;
        const float left = static_cast<float>(px * sx + offset), right = static_cast<float>(px * sx + gl.width * sx + offset);
        // A positive yOffset raises the glyph: with y 100, yOffset 5 and height 20 it spans 95 to
        // 115 before scaling.
        const float top = static_cast<float>((y - gl.yOffset) * sy), bottom = static_cast<float>((y - gl.yOffset + gl.height) * sy);
        const float u0 = static_cast<float>(gl.x) / tw, v0 = static_cast<float>(gl.y) / th;
        const float u1 = u0 + static_cast<float>(gl.width) / tw, v1 = v0 + static_cast<float>(gl.height) / th;
        // Two separate triangles per glyph, so the top right and bottom left corners appear twice.
        const CardVertex corners[6] = {
            {left, top, 0.5f, 0.5f, diffuse, 0xFFFFFFFFu, u0, v0},     {right, top, 0.5f, 0.5f, diffuse, 0xFFFFFFFFu, u1, v0},
            {left, bottom, 0.5f, 0.5f, diffuse, 0xFFFFFFFFu, u0, v1},  {right, top, 0.5f, 0.5f, diffuse, 0xFFFFFFFFu, u1, v0},
            {right, bottom, 0.5f, 0.5f, diffuse, 0xFFFFFFFFu, u1, v1}, {left, bottom, 0.5f, 0.5f, diffuse, 0xFFFFFFFFu, u0, v1},
        };
        std::memcpy(&s_textVertices[slot], corners, sizeof corners);
        slot += 6;
        ++glyphs;
        px += advance;
    }
    if (glyphs == 0) return;
    if (gGUITextObserver) gGUITextObserver(font, text, s_textVertices, glyphs);
    // The font's own filter setting applies only at a screen height of 1024, where the vertical
    // scale is almost one to one; at other heights the setting is 1.
    Card_DrawTriangles2D(f->texture, gScreenHeight == 1024 ? f->filter : 1, 2 * glyphs, s_textVertices);
}

// Sums pen advances, not visible pixels. Two glyphs 20 wide with spacing -9 measure 22, although
// the second one reaches to 31.
int GUIText_Width(int font, const char* text) {
    const GUIFont* f = FontAt(font);
    if (!f || !text) return 0;
    int width = 0, g = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) width += Advance(f, *p, &g);
    return width;
}

// Counts the leading characters whose summed advances fit: with advances of 10 and a width of 25
// it returns 2. Without a font nothing adds up, so for a width of zero or more the whole length is
// returned.
int GUIText_CharsInWidth(int font, const char* text, int width) {
    const GUIFont* f = FontAt(font);
    if (!text) return 0;
    int sum = 0, i = 0, g = 0;
    for (; text[i]; ++i) {
        if (f) sum += Advance(f, static_cast<unsigned char>(text[i]), &g);
        if (sum > width) return i;
    }
    return i;
}

int GUIText_WordBreak(int font, const char* text, int width) {
    if (!text) return 0;
    return Text_WordBreakAt(text, GUIText_CharsInWidth(font, text, width));
}

void GUIText_DrawWhite(int font, const char* text, int x, int y) {
    if (!text || !*text) return;
    GUIText_Draw(font, text, x, y, 0xFFFFFF);
}

// Centres on the measured width; text wider than the field sticks out on both sides.
void GUIText_DrawCentred(int font, const char* text, int x, int y, int width) {
    if (!text || !*text) return;
    GUIText_Draw(font, text, x + width / 2 - GUIText_Width(font, text) / 2, y, 0xFFFFFF);
}

void GUIText_DrawButtonLabel(int kind, int x, int y, const char* caption, const char* second) {
    int centre;
    // The kind selects the distance from x to the centre line; any other kind draws nothing.
    if (kind == 1) centre = x + 94;
    else if (kind == 0) centre = x + 134;
    else return;
    if (caption && *caption) {
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, "%s", caption);
        Str_TitleCase(buffer);
        GUIText_DrawWhite(kButtonLabelFont, buffer, centre - GUIText_Width(kButtonLabelFont, buffer) / 2, y - 4);
    }
    // The second line is drawn as given, without the title case applied to the caption.
    if (second && *second)
        GUIText_DrawWhite(kButtonSecondLineFont, second, centre - GUIText_Width(kButtonSecondLineFont, second) / 2, y + 21);
}

GUIFont* GUIFont_Get(int font) { return FontAt(font); }

void LoadFONTS() {
    // Each GUI font is read when it is first drawn or measured, so the start-up reads only
    // what the main menu shows; it still makes sure here that every font file is there and
    // its header is sound, so a missing or damaged one ends the game before play (after the
    // bitmap fonts, which the fatal box writes its text with).
    auto defer = [](int n) {
        if (kSpecs[n].space == 0) return;
        // Dropping a font already loaded lets LoadFONTS run again; the slot must be null or FontAt
        // would not look at the deferred bit.
        GUIFont_Free(gGUIFonts[n]);
        gGUIFonts[n] = nullptr;
        s_deferred |= uint64_t{1} << n;
    };
    // The two loops leave out 0 to 4 and 14, which have no font in kSpecs.
    for (int n = 50; n >= 15; --n) defer(n);
    for (int n = 5; n <= 13; ++n) defer(n);
    LoadBitmapFonts();
    for (int n = 0; n < kGUIFontSlots; ++n) {
        if (!(s_deferred >> n & 1)) continue;
        char path[64];
        SlotPath(n, path);
        CheckFontFile(path);
    }
}

void FreeFONTS() {
    // With the bits cleared, later text calls find no font and do not reload one from disk until
    // LoadFONTS runs again.
    s_deferred = 0;
    for (GUIFont*& f : gGUIFonts) {
        GUIFont_Free(f);
        f = nullptr;
    }
    FreeBitmapFonts();
}
