// Font writers: glyphs of a free font rasterised with FreeType into the bitmap fonts of
// the software text and into the glyph atlases of the GUI fonts.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdio>

#include "shell/byte_io.h"
#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"

namespace kit {

namespace {

constexpr const char* kFreeFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFreeFontCondensed = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
constexpr int kFirstCode = 32, kLastCode = 126;  // the characters the fonts carry

// One rasterised glyph: coverage 0..255 in a cell of `advance` x `height`.
struct Raster {
    int advance = 0;
    std::vector<uint8_t> coverage;  // advance x height, rows top-down
};

class FreeFont {
public:
    explicit FreeFont(std::string* error, const char* path = kFreeFont) {
        if (FT_Init_FreeType(&m_lib) != 0) {
            *error = "FreeType cannot start";
            return;
        }
        if (FT_New_Face(m_lib, path, 0, &m_face) != 0) {
            *error = std::string("cannot read the free font ") + path;
            m_face = nullptr;
        }
    }
    ~FreeFont() {
        if (m_face) FT_Done_Face(m_face);
        if (m_lib) FT_Done_FreeType(m_lib);
    }
    bool ok() const { return m_face != nullptr; }

    // Glyphs of a font whose cells are `height` rows; `pixelSize` picks the outline size.
    Raster Render(int code, int pixelSize, int height) {
        Raster r;
        FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(pixelSize));
        if (FT_Load_Char(m_face, static_cast<FT_ULong>(code), FT_LOAD_RENDER) != 0) return r;
        const FT_GlyphSlot g = m_face->glyph;
        r.advance = std::max(1, static_cast<int>((g->advance.x + 32) >> 6));
        r.coverage.assign(static_cast<size_t>(r.advance) * static_cast<size_t>(height), 0);
        const int top = BaselineRow(height) - g->bitmap_top;
        for (unsigned y = 0; y < g->bitmap.rows; ++y)
            for (unsigned x = 0; x < g->bitmap.width; ++x) {
                int cx = g->bitmap_left + static_cast<int>(x), cy = top + static_cast<int>(y);
                if (cx < 0 || cy < 0 || cx >= r.advance || cy >= height) continue;
                r.coverage[static_cast<size_t>(cy) * static_cast<size_t>(r.advance) + static_cast<size_t>(cx)] =
                    g->bitmap.buffer[y * static_cast<unsigned>(g->bitmap.pitch) + x];
            }
        return r;
    }
    // The row of a `height`-row cell on which the glyphs of the current size stand.
    int BaselineRow(int height) const {
        return static_cast<int>((m_face->size->metrics.ascender + 32) >> 6) + (height - LineHeight()) / 2;
    }
    int LineHeight() const {
        return static_cast<int>((m_face->size->metrics.ascender - m_face->size->metrics.descender + 63) >> 6);
    }

private:
    FT_Library m_lib = nullptr;
    FT_Face m_face = nullptr;
};

// The outline size whose line fits `height` rows.
int PixelSizeFor(FreeFont& font, int height) {
    int size = height;
    for (; size > 4; --size) {
        font.Render('A', size, height);
        if (font.LineHeight() <= height) break;
    }
    return size;
}

std::vector<uint8_t> BitmapFontFile(int height, int planeMode, int spacing, int stride,
                                    const std::vector<std::vector<uint8_t>>& records) {
    ByteWriter w;
    w.u16(0);
    w.u16(static_cast<uint16_t>(height));
    w.u16(static_cast<uint16_t>(planeMode));
    w.u16(0);
    w.i16(static_cast<int16_t>(spacing));
    w.u16(0);
    w.u16(static_cast<uint16_t>(stride));
    for (const auto& rec : records) {
        w.bytes(rec.data(), rec.size());
        w.zeros(static_cast<size_t>(stride) - rec.size());
    }
    return w.data();
}

}  // namespace

std::vector<uint8_t> BitmapFontBytes(const BitmapFontSpec& spec, std::string* error) {
    FreeFont font(error);
    if (!font.ok()) return {};
    const int size = PixelSizeFor(font, spec.height);
    std::vector<std::vector<uint8_t>> records(256);
    int widest = 0;
    for (int c = 0; c < 256; ++c) {
        std::vector<uint8_t>& rec = records[static_cast<size_t>(c)];
        if (c < kFirstCode || c > kLastCode) {
            rec = {0, 0};
            continue;
        }
        Raster r = font.Render(c, size, spec.height);
        const int w = r.advance + (spec.outline ? 1 : 0);
        widest = std::max(widest, w);
        rec.push_back(static_cast<uint8_t>(w));
        rec.push_back(static_cast<uint8_t>(w >> 8));
        std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(spec.height), 0);
        for (int y = 0; y < spec.height; ++y)
            for (int x = 0; x < r.advance; ++x) {
                uint8_t cov = r.coverage[static_cast<size_t>(y) * static_cast<size_t>(r.advance) + static_cast<size_t>(x)];
                uint8_t& out = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                if (spec.planeMode == 1) out = cov > 24 ? static_cast<uint8_t>(1 + (255 - cov) * 64 / 255) : 0;
                else out = cov >= 112 ? 1 : 0;
            }
        if (spec.outline && spec.planeMode == 0) {
            std::vector<uint8_t> ink = px;
            for (int y = 0; y < spec.height; ++y)
                for (int x = 0; x < w; ++x) {
                    if (ink[static_cast<size_t>(y * w + x)]) continue;
                    bool near = false;
                    for (int dy = -1; dy <= 1 && !near; ++dy)
                        for (int dx = -1; dx <= 1 && !near; ++dx) {
                            int nx = x + dx, ny = y + dy;
                            near = nx >= 0 && ny >= 0 && nx < w && ny < spec.height && ink[static_cast<size_t>(ny * w + nx)] == 1;
                        }
                    if (near) px[static_cast<size_t>(y * w + x)] = 255;
                }
        }
        rec.insert(rec.end(), px.begin(), px.end());
    }
    const int stride = 2 + widest * spec.height;
    return BitmapFontFile(spec.height, spec.planeMode, spec.spacing, stride, records);
}

std::vector<uint8_t> TextCoverage(const std::string& text, int height, int* width, std::string* error) {
    *width = 0;
    FreeFont font(error);
    if (!font.ok()) return {};
    const int size = PixelSizeFor(font, height);
    std::vector<Raster> glyphs;
    for (char c : text) {
        const int code = static_cast<unsigned char>(c);
        glyphs.push_back(font.Render(code >= kFirstCode && code <= kLastCode ? code : '?', size, height));
        *width += glyphs.back().advance;
    }
    std::vector<uint8_t> out(static_cast<size_t>(*width) * static_cast<size_t>(height), 0);
    int x0 = 0;
    for (const Raster& g : glyphs) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < g.advance; ++x)
                out[static_cast<size_t>(y) * static_cast<size_t>(*width) + static_cast<size_t>(x0 + x)] =
                    g.coverage[static_cast<size_t>(y) * static_cast<size_t>(g.advance) + static_cast<size_t>(x)];
        x0 += g.advance;
    }
    return out;
}

std::vector<uint8_t> BlockFontBytes(int width, int height, int spacing, int planeMode, uint8_t ink) {
    std::vector<std::vector<uint8_t>> records(256);
    for (int c = 0; c < 256; ++c) {
        const bool printable = c >= kFirstCode && c <= kLastCode && c != ' ';
        const int w = c == ' ' ? width : (printable ? width : 0);
        std::vector<uint8_t>& rec = records[static_cast<size_t>(c)];
        rec = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)};
        rec.insert(rec.end(), static_cast<size_t>(w) * static_cast<size_t>(height), printable ? ink : 0);
    }
    return BitmapFontFile(height, planeMode, spacing, 2 + width * height, records);
}

namespace {

std::vector<uint8_t> GuiFontFile(int atlasW, int atlasH, const std::vector<std::array<int32_t, 6>>& glyphs,
                                 const std::vector<uint32_t>& atlas) {
    ByteWriter w;
    w.i32(atlasW);
    w.i32(atlasH);
    w.i32(static_cast<int32_t>(glyphs.size()));
    w.i32(0);
    w.i32(0);
    for (const auto& g : glyphs)
        for (int32_t v : g) w.i32(v);
    for (uint32_t p : atlas) w.u32(p);
    return w.data();
}

}  // namespace

std::vector<uint8_t> GuiFontBytes(const GuiFontSpec& spec, std::string* error) {
    FreeFont font(error, spec.condensed ? kFreeFontCondensed : kFreeFont);
    if (!font.ok()) return {};
    const int height = spec.pixelSize + spec.pixelSize / 3;
    const int pad = std::max(0, -spec.letterSpacing);  // the game's spacing takes this back
    const int atlasW = 256;
    struct Cell {
        int code, x, y, w;
        Raster r;
    };
    std::vector<Cell> cells;
    int x = 0, y = 0;
    for (int c = kFirstCode + 1; c <= kLastCode; ++c) {
        Raster r = font.Render(c, spec.pixelSize, height);
        const int w = std::min(r.advance + pad, atlasW);
        if (x + w > atlasW) {
            x = 0;
            y += height;
        }
        cells.push_back(Cell{c, x, y, w, std::move(r)});
        x += w;
    }
    int atlasH = 8;
    while (atlasH < y + height) atlasH *= 2;
    std::vector<uint32_t> atlas(static_cast<size_t>(atlasW) * static_cast<size_t>(atlasH), spec.colour & 0xFFFFFF);
    // The game draws a GUI text line with its baseline on the given y: every glyph is lifted
    // by the cell's baseline row.
    font.Render('A', spec.pixelSize, height);
    const int baseline = font.BaselineRow(height);
    std::vector<std::array<int32_t, 6>> glyphs;
    for (const Cell& c : cells) {
        for (int gy = 0; gy < height; ++gy)
            for (int gx = 0; gx < c.r.advance && pad / 2 + gx < c.w; ++gx) {
                uint8_t cov = c.r.coverage[static_cast<size_t>(gy) * static_cast<size_t>(c.r.advance) + static_cast<size_t>(gx)];
                atlas[static_cast<size_t>(c.y + gy) * atlasW + static_cast<size_t>(c.x + pad / 2 + gx)] =
                    static_cast<uint32_t>(cov) << 24 | (spec.colour & 0xFFFFFF);
            }
        glyphs.push_back({c.code, c.x, c.y, c.w, height, baseline});
    }
    return GuiFontFile(atlasW, atlasH, glyphs, atlas);
}

std::vector<uint8_t> BlockGuiFontBytes(int w, int h) {
    std::vector<std::array<int32_t, 6>> glyphs;
    for (int c = kFirstCode + 1; c <= kLastCode; ++c) glyphs.push_back({c, 0, 0, w, h, 0});
    int atlasW = 2, atlasH = 2;
    while (atlasW < w) atlasW *= 2;
    while (atlasH < h) atlasH *= 2;
    std::vector<uint32_t> atlas(static_cast<size_t>(atlasW) * static_cast<size_t>(atlasH), 0xFFFFFFFF);
    return GuiFontFile(atlasW, atlasH, glyphs, atlas);
}

namespace {

// The outline size, cut and ink of GUI font `font`. The fonts with the game's widest blanks
// get a face large enough that their words do not drift apart: the status line and floating
// text fonts (27 to 30, blank 12) and the screens' title font (41, blank 8). The value font
// (34) is the narrow cut, so that a display mode's "1280x1024 60Hz" stands between its
// selector's arrows; the raised attribute value (36) is that font in green, the spell a hero
// does not own (40) the spell-name font (39) in grey, and the dimmed button font (49) grey.
// The title font (32: a hero's name, a screen's title) stands larger than the line set under
// it (37), and the lit font (38: a pointed-at button, the hero's own class) is the button font
// (47) in gold.
GuiFontSpec GuiFontLook(int font, int spacing) {
    constexpr uint32_t kRaised = 0x7CE07C, kGrey = 0x9A9A9A, kLit = 0xFFD860;
    GuiFontSpec spec{10 + (font % 4) * 2, spacing};
    if (font == 32) spec.pixelSize = 14;
    if (font == 38) {
        spec.pixelSize = GuiFontLook(47, spacing).pixelSize;
        spec.colour = kLit;
    }
    if (font >= 27 && font <= 30) spec.pixelSize = 24;
    if (font == 41) spec.pixelSize = 20;
    if (font == 34 || font == 36) {
        spec.pixelSize = 14;
        spec.condensed = true;
    }
    if (font == 36) spec.colour = kRaised;
    if (font == 40) {
        spec.pixelSize = 16;
        spec.colour = kGrey;
    }
    if (font == 49) spec.colour = kGrey;
    return spec;
}

bool WriteFonts(const std::string& root, std::string* error) {
    struct Bitmap {
        const char* name;
        BitmapFontSpec spec;
    };
    static const Bitmap kBitmapFonts[] = {
        {"ZEMFNT17.FNT", {12, 0, 1, false}}, {"ZEMFNT16.FNT", {8, 0, 1, false}},  {"ZEMFNT01.FNT", {12, 1, 1, false}},
        {"Z4FNT49.FNT", {10, 0, 1, false}},  {"ZEMFNT21.FNT", {14, 0, 1, true}},  {"ZEMFNT19.FNT", {12, 0, 1, true}},
        {"ZEMFNT18.FNT", {10, 0, 1, true}},  {"ZEMFNT13.FNT", {16, 0, 1, true}},  {"ZEMFNT14.FNT", {9, 0, 1, false}},
        {"ZEMFNT15.FNT", {11, 0, 1, false}}, {"ZEMFNT11.FNT", {14, 1, 1, false}}, {"ZEMFNT12.FNT", {10, 0, 1, false}},
        {"ZEMFNT09.FNT", {12, 0, 1, false}}, {"ZEMFNT10.FNT", {14, 0, 1, false}}, {"ZEMFNT08.FNT", {18, 0, 1, true}},
    };
    for (const Bitmap& f : kBitmapFonts) {
        std::vector<uint8_t> bytes = BitmapFontBytes(f.spec, error);
        if (bytes.empty() || !WriteFileBytes(root, f.name, bytes, error)) return false;
    }
    // The letter spacing the game gives each GUI font number (0: no font of that number).
    static const int kSpacing[51] = {0,  0,  0,  0,  0,  -9, -11, -10, -6, -2, 0,  -11, -10, -11, 0,  -5, -3,
                                     -3, -4, -6, -5, -3, -3, -3,  -13, -5, -5, -5, -4,  -4,  -4,  -2, -2, -1,
                                     -2, -3, -2, -2, -2, -2, -2,  -15, -15, -5, -2, -2, -2,  -2,  -2, -2, -5};
    for (int n = 5; n <= 50; ++n) {
        if (n == 10 || n == 14) continue;
        const GuiFontSpec spec = GuiFontLook(n, kSpacing[n]);
        std::vector<uint8_t> bytes = GuiFontBytes(spec, error);
        char name[48];
        std::snprintf(name, sizeof name, "Fonts/QRTZ_Font%02d.FNT", n);
        if (bytes.empty() || !WriteFileBytes(root, name, bytes, error)) return false;
    }
    return true;
}

}  // namespace

}  // namespace kit

VX_DEMO_STEP(font_files, 10, kit::WriteFonts);
