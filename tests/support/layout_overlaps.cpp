/*
 * While a LayoutRecorder lives, the GUI's text and image observers report each draw to it, and it
 * keeps them as a list of Drawn entries in draw order. Texts are boxed by the ink of their glyphs,
 * measured in the font's atlas, and images by the rectangle they fill. The queries then compare
 * entries pairwise: the index in the list tells what lies on top, and panels drawn later can
 * excuse a clash beneath them. Findings come back as readable sentences from Describe, so an empty
 * result means nothing was found. The observers are plain functions and reach the object through
 * s_recorder, which allows one recorder at a time.
 */
#include "tests/support/layout_overlaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>

#include "platform/sys/files.h"
#include "render/gui_draw_observer.h"
#include "render/gui_page_tables.h"
#include "render/gui_text.h"
#include "tools/kit/gui_pages.h"

namespace vxtest {

namespace {

// The recorder the observers report to; null outside a recorder's lifetime.
LayoutRecorder* s_recorder = nullptr;

// A glyph pixel counts as ink from this coverage on (the soft edge of a letter does not).
constexpr uint32_t kInkAlpha = 0x40;
constexpr size_t kFontHeaderBytes = 20, kGlyphBytes = 24;

// The atlas coverage of each GUI font, read from the font's file as the game read it.
struct Atlas {
    int w = 0, h = 0;
    std::vector<uint8_t> alpha;
};

const Atlas* FontAtlas(int font) {
    static std::map<int, Atlas> atlases;
    auto found = atlases.find(font);
    if (found != atlases.end()) return found->second.w > 0 ? &found->second : nullptr;
    // The entry is made before the file is read, so a font that fails stays in the map with w == 0
    // and is not tried again. Map entries do not move, so pointers handed out earlier stay valid
    // as fonts are added.
    Atlas& a = atlases[font];
    char path[64];
    std::snprintf(path, sizeof path, "Fonts\\QRTZ_Font%02d.FNT", font);
    std::vector<unsigned char> bytes;
    if (!plat::ReadWholeFile(path, &bytes) || bytes.size() < kFontHeaderBytes) return nullptr;
    // Assembles a little-endian 32-bit number byte by byte, whatever the alignment or the host's
    // byte order.
    auto i32 = [&](size_t at) {
        return static_cast<int32_t>(static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
                                    static_cast<uint32_t>(bytes[at + 2]) << 16 |
                                    static_cast<uint32_t>(bytes[at + 3]) << 24);
    };
    const int w = i32(0), h = i32(4), glyphs = i32(8);
    if (w <= 0 || h <= 0 || glyphs < 0) return nullptr;
    // The pixels follow the header and the glyph table: with 94 glyphs they start at 20 + 94 * 24
    // = 2276. Each takes four bytes with the alpha last, so the first alpha is byte 2279.
    const size_t start = kFontHeaderBytes + static_cast<size_t>(glyphs) * kGlyphBytes;
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (bytes.size() < start + pixels * 4) return nullptr;
    a.alpha.resize(pixels);
    for (size_t p = 0; p < pixels; ++p) a.alpha[p] = bytes[start + p * 4 + 3];
    // The size is set only after all checks have passed, because w > 0 marks a usable atlas.
    a.w = w;
    a.h = h;
    return &a;
}

// The screen box of a glyph's ink: the glyph quad cut down to the atlas pixels it inks; the
// whole quad when the font's file cannot be read; false for a glyph without ink.
bool GlyphInk(const Atlas* atlas, const CardVertex* q, LayoutBox* out) {
    // A glyph is six vertices, two triangles; number 0 is its top left corner and number 4 its
    // bottom right.
    const CardVertex& tl = q[0];
    const CardVertex& br = q[4];
    LayoutBox quad{tl.x, tl.y, br.x, br.y};
    if (!atlas) {
        *out = quad;
        return true;
    }
    const int cx0 = static_cast<int>(std::lround(tl.u * static_cast<float>(atlas->w)));
    const int cy0 = static_cast<int>(std::lround(tl.v * static_cast<float>(atlas->h)));
    const int cx1 = std::min(atlas->w, static_cast<int>(std::lround(br.u * static_cast<float>(atlas->w))));
    const int cy1 = std::min(atlas->h, static_cast<int>(std::lround(br.v * static_cast<float>(atlas->h))));
    if (cx1 <= cx0 || cy1 <= cy0) return false;
    // The box starts inside out, so the first inked pixel sets all four sides, and ix1 still at -1
    // means there was none.
    int ix0 = cx1, iy0 = cy1, ix1 = -1, iy1 = -1;
    for (int y = cy0; y < cy1; ++y)
        for (int x = cx0; x < cx1; ++x)
            if (atlas->alpha[static_cast<size_t>(y) * static_cast<size_t>(atlas->w) + static_cast<size_t>(x)] >=
                kInkAlpha) {
                ix0 = std::min(ix0, x);
                iy0 = std::min(iy0, y);
                ix1 = std::max(ix1, x);
                iy1 = std::max(iy1, y);
            }
    if (ix1 < 0) return false;
    // Screen pixels per atlas pixel. A cell of columns 100 to 109 drawn 20 wide at x = 50 gives 2;
    // ink in columns 102 to 106 then spans 54 to 64, the + 1 below taking in the whole last
    // column.
    const float sx = (quad.x1 - quad.x0) / static_cast<float>(cx1 - cx0);
    const float sy = (quad.y1 - quad.y0) / static_cast<float>(cy1 - cy0);
    *out =
        LayoutBox{quad.x0 + static_cast<float>(ix0 - cx0) * sx, quad.y0 + static_cast<float>(iy0 - cy0) * sy,
                  quad.x0 + static_cast<float>(ix1 + 1 - cx0) * sx, quad.y0 + static_cast<float>(iy1 + 1 - cy0) * sy};
    return true;
}

// The GUI area drawn from `page` whose source corner is (srcX, srcY), -1 for none.
int AreaAt(int page, int srcX, int srcY) {
    // The source corner alone could occur on several pages, so the page must match too; the lowest
    // area number wins.
    for (int a = 0; a < kGUIAreaCount; ++a)
        if (kit::kGUIAreaDemoPage[a] == page && gGUIAreas[a].srcX == srcX && gGUIAreas[a].srcY == srcY) return a;
    return -1;
}

// The data kit's picture of GUI page `page`, with its pixels' alpha as the game loads them.
const kit::GuiPagePicture& PagePicture(int page) {
    static std::map<int, kit::GuiPagePicture> pictures;
    auto found = pictures.find(page);
    if (found != pictures.end()) return found->second;
    kit::GuiPagePicture pic = kit::BuildGuiPage(page);
    for (uint32_t& c : pic.argb) {
        // Plain pages become fully opaque. On keyed pages pure green turns fully transparent and
        // everything else opaque. Other kinds keep the alpha they were built with.
        if (gGUIPageDefs[page].kind == kGUIPagePlain) c |= 0xFF000000u;
        if (gGUIPageDefs[page].kind == kGUIPageKeyed) c = (c & 0xFFFFFFu) == 0x00FF00u ? 0u : c | 0xFF000000u;
    }
    return pictures.emplace(page, std::move(pic)).first->second;
}

// True when every pixel of image `d`'s art that lands in `where` is opaque.
bool OpaqueOver(const Drawn& d, const LayoutBox& where) {
    // This also guards the table lookups in PagePicture, which need a valid page number.
    if (d.page < 0 || d.page >= kGUIPages || d.srcW <= 0 || d.srcH <= 0) return true;  // not page art
    const kit::GuiPagePicture& pic = PagePicture(d.page);
    // Art pixels per screen pixel. Rounding outwards below includes pixels touched only in part:
    // art 64 wide drawn 128 wide gives 0.5, so an overlap from 5 to 11 reads columns 2 to 5.
    // Anything beyond the picture's edge is left untested.
    const float sx = static_cast<float>(d.srcW) / (d.box.x1 - d.box.x0);
    const float sy = static_cast<float>(d.srcH) / (d.box.y1 - d.box.y0);
    const int x0 = d.srcX + static_cast<int>(std::floor((where.x0 - d.box.x0) * sx));
    const int y0 = d.srcY + static_cast<int>(std::floor((where.y0 - d.box.y0) * sy));
    const int x1 = d.srcX + static_cast<int>(std::ceil((where.x1 - d.box.x0) * sx));
    const int y1 = d.srcY + static_cast<int>(std::ceil((where.y1 - d.box.y0) * sy));
    for (int y = std::max(0, y0); y < std::min(pic.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(pic.width, x1); ++x)
            if ((pic.argb[static_cast<size_t>(y) * static_cast<size_t>(pic.width) + static_cast<size_t>(x)] >> 24) !=
                0xFFu)
                return false;
    return true;
}

const char* KindName(DrawnKind k) {
    switch (k) {
        case DrawnKind::Text:
            return "text";
        case DrawnKind::Icon:
            return "icon";
        case DrawnKind::Panel:
            return "panel";
        default:
            return "overlay";
    }
}

}  // namespace

LayoutBox LayoutBox::Meeting(const LayoutBox& o) const {
    // For boxes that do not overlap the result is inside out, so callers ask Meets first.
    return LayoutBox{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

std::string Describe(const Drawn& d) {
    char where[96];
    // Rounded outwards, so the printed box is never smaller than the real one.
    std::snprintf(where, sizeof where, " at (%d,%d)-(%d,%d)", static_cast<int>(std::floor(d.box.x0)),
                  static_cast<int>(std::floor(d.box.y0)), static_cast<int>(std::ceil(d.box.x1)),
                  static_cast<int>(std::ceil(d.box.y1)));
    std::string s = KindName(d.kind);
    if (d.kind == DrawnKind::Text) {
        s += " \"" + d.text + "\" font " + std::to_string(d.font);
    } else if (!d.text.empty()) {
        s += " " + d.text;
    } else {
        s += " page " + std::to_string(d.page);
        s += d.area >= 0 ? " area " + std::to_string(d.area)
                         : " cell (" + std::to_string(d.srcX) + "," + std::to_string(d.srcY) + ")";
    }
    return s + where;
}

namespace {
// Declared ahead because the constructor takes their addresses, while their bodies follow further
// down.
void OnText(int font, const char* text, const CardVertex* vertices, int glyphs);
void OnImage(int page, int srcX, int srcY, int srcW, int srcH, float x, float y, float w, float h);
}  // namespace

LayoutRecorder::LayoutRecorder(Classifier classify) : classify_(std::move(classify)) {
    s_recorder = this;
    gGUITextObserver = &OnText;
    gGUIImageObserver = &OnImage;
}

// Unhooks both observers outright instead of restoring earlier ones, so recorders must not be
// nested.
LayoutRecorder::~LayoutRecorder() {
    gGUITextObserver = nullptr;
    gGUIImageObserver = nullptr;
    s_recorder = nullptr;
}

namespace {

void OnText(int font, const char* text, const CardVertex* vertices, int glyphs) {
    if (!s_recorder) return;
    const Atlas* atlas = FontAtlas(font);
    Drawn d;
    // The text's box grows around the ink of each glyph. Glyphs without ink, such as spaces, add
    // nothing, and a text made only of them is not recorded.
    for (int g = 0; g < glyphs; ++g) {
        LayoutBox ink;
        if (!GlyphInk(atlas, vertices + 6 * g, &ink)) continue;
        d.box = d.glyphs.empty() ? ink
                                 : LayoutBox{std::min(d.box.x0, ink.x0), std::min(d.box.y0, ink.y0),
                                             std::max(d.box.x1, ink.x1), std::max(d.box.y1, ink.y1)};
        d.glyphs.push_back(ink);
    }
    if (d.glyphs.empty()) return;
    d.kind = DrawnKind::Text;
    d.text = text;
    d.font = font;
    s_recorder->Record(d);
}

void OnImage(int page, int srcX, int srcY, int srcW, int srcH, float x, float y, float w, float h) {
    if (!s_recorder) return;
    Drawn d;
    d.page = page;
    d.srcX = srcX;
    d.srcY = srcY;
    d.srcW = srcW;
    d.srcH = srcH;
    // -1 when no area starts at this corner; the classifier gets that value too, along with the
    // corner itself.
    d.area = AreaAt(page, srcX, srcY);
    d.kind = s_recorder->Classify(page, d.area, srcX, srcY);
    d.box = LayoutBox{x, y, x + w, y + h};
    s_recorder->Record(d);
}

}  // namespace

void LayoutRecorder::Record(Drawn d) {
    // The mark is the recorder's state at the moment of drawing, so changing it later does not
    // touch entries already listed.
    d.transient = transient_;
    drawn_.push_back(std::move(d));
}

// Enters a panel by hand at the current place in the draw order. Call it after drawing what the
// panel covers and before what is drawn on top of it.
void LayoutRecorder::AddPanel(const LayoutBox& box, const std::string& name) {
    Drawn d;
    d.kind = DrawnKind::Panel;
    d.box = box;
    d.text = name;
    Record(d);
}

// Expects a < b. A panel drawn after a hides the clash even if it came before b, since a is then
// gone from under b. One panel must hold the whole overlap; two that cover it together do not
// count. When both entries are lasting, a transient panel is no excuse, because the clash shows
// without it. The panel's opacity is not looked at here; TextsSeenThrough does that.
bool LayoutRecorder::HiddenAfter(size_t a, size_t b, const LayoutBox& where) const {
    const bool lasting = !drawn_[a].transient && !drawn_[b].transient;
    for (size_t p = a + 1; p < drawn_.size(); ++p)
        if (p != b && drawn_[p].kind == DrawnKind::Panel && !(lasting && drawn_[p].transient) &&
            drawn_[p].box.Holds(where))
            return true;
    return false;
}

std::vector<std::string> LayoutRecorder::TextOverlaps() const {
    std::vector<std::string> found;
    for (size_t a = 0; a < drawn_.size(); ++a) {
        if (drawn_[a].kind != DrawnKind::Text) continue;
        // Starting at a + 1 reports each pair once, with the earlier text first.
        for (size_t b = a + 1; b < drawn_.size(); ++b) {
            if (drawn_[b].kind != DrawnKind::Text || !drawn_[a].box.Meets(drawn_[b].box)) continue;
            if (HiddenAfter(a, b, drawn_[a].box.Meeting(drawn_[b].box))) continue;
            found.push_back(Describe(drawn_[a]) + " meets " + Describe(drawn_[b]));
        }
    }
    return found;
}

std::vector<std::string> LayoutRecorder::TextsOverIcons() const {
    std::vector<std::string> found;
    for (size_t t = 0; t < drawn_.size(); ++t) {
        if (drawn_[t].kind != DrawnKind::Text) continue;
        for (size_t i = 0; i < drawn_.size(); ++i) {
            if (drawn_[i].kind != DrawnKind::Icon || !drawn_[t].box.Meets(drawn_[i].box)) continue;
            // Text and icon may come in either order, but HiddenAfter needs the earlier one first.
            const size_t first = std::min(t, i), last = std::max(t, i);
            if (HiddenAfter(first, last, drawn_[t].box.Meeting(drawn_[i].box))) continue;
            // A count written on its item after the item.
            if (i < t && drawn_[i].box.Holds(drawn_[t].box)) continue;
            found.push_back(Describe(drawn_[t]) + (i < t ? " lies over " : " lies under ") + Describe(drawn_[i]));
        }
    }
    return found;
}

std::vector<std::string> LayoutRecorder::TextsSeenThrough(int page) const {
    std::vector<std::string> found;
    for (size_t t = 0; t < drawn_.size(); ++t) {
        if (drawn_[t].kind != DrawnKind::Text) continue;
        // Only panels drawn after the text can cover it. A page of -1 takes in panels of every
        // page, and a text can be reported once for each panel it shows through.
        for (size_t p = t + 1; p < drawn_.size(); ++p) {
            const Drawn& panel = drawn_[p];
            if (panel.kind != DrawnKind::Panel || (page != -1 && panel.page != page) ||
                !panel.box.Meets(drawn_[t].box))
                continue;
            if (!OpaqueOver(panel, panel.box.Meeting(drawn_[t].box)))
                found.push_back(Describe(drawn_[t]) + " reads through " + Describe(panel));
        }
    }
    return found;
}

std::vector<std::string> LayoutRecorder::DrawnOver(const LayoutBox& box, size_t mark) const {
    std::vector<std::string> found;
    // mark is an index into the draw order: entries before it are ignored, so a caller can ask
    // about just what was drawn from a given moment on.
    for (size_t i = mark; i < drawn_.size(); ++i)
        if (drawn_[i].kind != DrawnKind::Overlay && drawn_[i].box.Meets(box)) found.push_back(Describe(drawn_[i]));
    return found;
}

}  // namespace vxtest
