// Where the interface's pieces land while a page is drawn, and which of them collide.
//
// A LayoutRecorder, while it lives, hears every GUI text drawn (its string and the box its
// ink covers on the screen) and every GUI page image drawn (its page, the GUI area it was cut
// from, its screen rectangle), in draw order. A classifier says what each image is to the
// player: an icon or button that is read (Icon), a backdrop that things sit on (Panel), or a
// light-up frame laid over an icon (Overlay, ignored). The checks then list:
//   - two texts whose ink boxes meet;
//   - a text that meets an icon, unless the text was drawn after the icon and lies wholly on
//     it (a count on its item);
//   - anything drawn over a rectangle from a mark on (a page over the minimap);
//   - a text that reads through page art laid over it that is not opaque there (a row under
//     a prompt's box).
// A Panel drawn after the earlier of two things over the whole of their meeting hides it
// there (a box drawn once more over a page and what lay over it, a tooltip over a page and
// the tooltip's own lines), so that pair is not listed. A transient panel (a tooltip, which
// moves with the pointer) hides nothing between two things that stay on screen.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vxtest {

// Screen pixels; right and bottom exclusive.
struct LayoutBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Meets(const LayoutBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool Holds(const LayoutBox& o) const { return x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1; }
    LayoutBox Meeting(const LayoutBox& o) const;
};

enum class DrawnKind { Text, Icon, Panel, Overlay };

struct Drawn {
    DrawnKind kind = DrawnKind::Text;
    LayoutBox box;
    std::string text;  // the string of a text
    int font = -1;     // a text's GUI font
    int page = -1;     // an image's page
    int area = -1;     // an image's GUI area, -1 when its source is no area (icons, grid cells)
    int srcX = 0, srcY = 0;
    int srcW = 0, srcH = 0;  // an image's source size
    std::vector<LayoutBox> glyphs{};  // a text's inked glyphs, in order
    bool transient = false;           // shown only for a moment (a tooltip under the pointer)
};

// "text "Health 48/48" font 33 at (68,690)-(120,704)" and the like.
std::string Describe(const Drawn& d);

class LayoutRecorder {
public:
    // What an image of `page` cut at (srcX, srcY) is; `area` is the GUI area whose page and
    // source corner it matches, -1 for none.
    using Classifier = std::function<DrawnKind(int page, int area, int srcX, int srcY)>;
    explicit LayoutRecorder(Classifier classify);
    ~LayoutRecorder();
    LayoutRecorder(const LayoutRecorder&) = delete;
    LayoutRecorder& operator=(const LayoutRecorder&) = delete;

    // What is recorded from now on while `on` shows only for a moment (a tooltip).
    void SetTransient(bool on) { transient_ = on; }
    // A backdrop drawn by other means (a tooltip's frame box), in draw order.
    void AddPanel(const LayoutBox& box, const std::string& name);
    // The number of things drawn so far (a mark for DrawnOver).
    size_t Mark() const { return drawn_.size(); }
    const std::vector<Drawn>& Things() const { return drawn_; }
    void Clear() { drawn_.clear(); }

    std::vector<std::string> TextOverlaps() const;
    std::vector<std::string> TextsOverIcons() const;
    // Everything but overlays drawn from `mark` on that meets `box`.
    std::vector<std::string> DrawnOver(const LayoutBox& box, size_t mark) const;
    // Texts under a later panel of the data kit's page art (of GUI page `page`, or any page
    // for -1) whose pixels over the text are not all opaque.
    std::vector<std::string> TextsSeenThrough(int page = -1) const;

    // Called by the draw observers.
    void Record(Drawn d);
    DrawnKind Classify(int page, int area, int srcX, int srcY) const { return classify_(page, area, srcX, srcY); }

private:
    // True when a panel drawn after thing `a`, other than thing `b`, covers `where`; a
    // transient panel only when `a` or `b` is transient too.
    bool HiddenAfter(size_t a, size_t b, const LayoutBox& where) const;

    Classifier classify_;
    std::vector<Drawn> drawn_;
    bool transient_ = false;
};

}  // namespace vxtest
