// The HUD's PC display pictures: the status bar's off state, the health and experience bar
// animations, the eight pieces of the text frame, the title bar, the advance-cost bar and
// the poison drop.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/kit/datakit.h"
#include "tools/kit/pc_display_art.h"
#include "tools/kit/text_files.h"

namespace kit {

namespace {
constexpr uint32_t kKey = 0x00FF00;

// A w x h picture in `face` whose first and last columns are the key colour when `keyed`.
std::vector<uint32_t> Plate(int w, int h, uint32_t face, bool keyed) {
    std::vector<uint32_t> p(static_cast<size_t>(w) * static_cast<size_t>(h), face);
    if (keyed)
        for (int y = 0; y < h; ++y) {
            p[static_cast<size_t>(y) * static_cast<size_t>(w)] = kKey;
            p[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(w - 1)] = kKey;
        }
    return p;
}
}  // namespace

std::vector<PCDisplayPicture> PCDisplayPictures() {
    std::vector<PCDisplayPicture> list;
    list.push_back({"INTERFACE/PCSTATUSBARV2_02_OFF.BMP", 256, 64, 0x403830, true});
    char name[64];
    for (int i = 0; i <= 40; ++i) {
        std::snprintf(name, sizeof name, "INTERFACE/BAR_HANIM_V2/BAR_HANIM%04d.BMP", i);
        list.push_back({name, 128, 8, 0xC02020u + static_cast<uint32_t>(i) * 0x000400u, false});
    }
    for (int i = 0; i <= 16; ++i) {
        std::snprintf(name, sizeof name, "INTERFACE/BAR_XPANIM_V2/BAR_XPANIM%04d.BMP", i);
        list.push_back({name, 128, 8, 0x2040C0u + static_cast<uint32_t>(i) * 0x000400u, false});
    }
    for (const char* piece : {"TEXTULCORNER", "TEXTTOPBAR", "TEXTURCORNER", "TEXTRIGHTBAR", "TEXTBRCORNER",
                              "TEXTLEFTBAR", "TEXTBLCORNER", "TEXTBOTBAR"})
        list.push_back({std::string("INTERFACE/") + piece + ".BMP", 16, 16, 0x806040, true});
    list.push_back({"INTERFACE/TITLEBAR.BMP", 256, 24, 0x605030, true});
    list.push_back({"INTERFACE/ADVCOSTBAR.BMP", 128, 16, 0x504020, true});
    list.push_back({"INTERFACE/STATUSICONS/POISONDROP.BMP", 16, 16, 0x20A020, true});
    return list;
}

bool WritePCDisplayArt(const std::string& root, std::string* error) {
    for (const PCDisplayPicture& p : PCDisplayPictures())
        if (!WriteFileBytes(root, p.name, Bmp24Bytes(p.w, p.h, Plate(p.w, p.h, p.face, p.keyed)), error)) return false;
    return true;
}

}  // namespace kit

VX_DEMO_STEP(pc_display_art, 10, kit::WritePCDisplayArt);
