// GUI pages: loading, release and the page and area draws.
#include "render/gui_page.h"

#include <cstdio>

#include "platform/sys/files.h"
#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/gui_draw_observer.h"
#include "render/image_load.h"
#include "render/screen.h"
#include "render/video_texture.h"
#include "render/virtual_screen.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/status_message.h"

// Keeps the interface pages in one table indexed by page number and draws from it. A page is read
// at once or only marked, in which case the first request for its texture or picture loads it.
// Each draw fetches the texture through LoadedTexture, works out the screen rectangle, tells the
// observer if one is set, and then passes the same rectangle to the card. Pictures and textures
// belong to the table entry, so pointers taken from it are good only until the page is released.
GUIPageEntry gGUIPages[kGUIPageSlots];
GUIImageObserver gGUIImageObserver = nullptr;

namespace {

// Checks against the rows of the page table, not the kGUIPageSlots entries of the array, because a
// page needs a definition to be loaded or drawn.
bool PageInTable(int page) { return page >= 0 && page < kGUIPages; }

// Loads the page when it waits for its first use.
void TakeFirstUse(int page) {
    // VX5150_LoadGUI clears the mark before it reads the file, so later requests cost only this
    // test.
    if (PageInTable(page) && gGUIPages[page].onFirstUse) VX5150_LoadGUIPage(page);
}

// The page's texture, or null after posting "<caller>:: GUI PAGE %d NOT LOADED" (waits for Enter).
VideoTexture* LoadedTexture(int page, const char* caller) {
    // Going through GUIPage_Texture lets a waiting page load before it can be reported as missing.
    // It also gives null for a page outside the table, so callers that get a texture may index
    // gGUIPageDefs and gGUIPages with that page.
    if (VideoTexture* tex = GUIPage_Texture(page)) return tex;
    char message[128];
    std::snprintf(message, sizeof message, "%s:: GUI PAGE %d NOT LOADED", caller, page);
    ShowStatusMessage(message, 1);
    return nullptr;
}

float ScaleX(int x) { return static_cast<float>(GUI_ScaleX(x)); }
float ScaleW(int w) { return static_cast<float>(GUI_ScaleW(w)); }
float ScaleY(int y) { return static_cast<float>(GUI_ScaleY(y)); }

void Observe(int page, int srcX, int srcY, int srcW, int srcH, float x, float y, float w, float h) {
    if (gGUIImageObserver) gGUIImageObserver(page, srcX, srcY, srcW, srcH, x, y, w, h);
}

}  // namespace

void VX5150_LoadGUI(int page, const char* file) {
    if (!PageInTable(page) || !file) return;
    GUIPageEntry& entry = gGUIPages[page];
    entry.onFirstUse = false;
    // The picture, not the texture, decides whether a page counts as loaded. A page that lost only
    // its texture to GUIPage_FreeTexture is therefore not rebuilt here; it has to be released
    // first.
    if (entry.bitmap) return;  // already loaded
    char path[300];
    std::snprintf(path, sizeof path, "interface_VX5150/%s", file);
    DebugLog("VX5150_LoadGUI( %d ) - LOADING %s", page, path);
    char message[360];
    if (!plat::FileExists(path)) {  // the image loaders would end with their own text
        std::snprintf(message, sizeof message, "VX5150 QRTZ_LoadGUIAssets() LOAD BMP FAIL on %s", path);
        FatalError(message);
    }
    // The page's kind selects how its picture is read, and most draws below pass the same kind on
    // to the card.
    switch (gGUIPageDefs[page].kind) {
        case kGUIPagePlain:
            entry.bitmap = Bmp8888_Load(path);
            break;
        case kGUIPageKeyed:
            entry.bitmap = Bmp8888_MaskLoad(path, kImageMaskKey);
            break;
        default:
            entry.bitmap = Bmp8888_AlphaLoad(path);
            break;
    }
    if (!entry.bitmap) {
        std::snprintf(message, sizeof message, "VX5150 QRTZ_LoadGUIAssets() LOAD BMP FAIL on %s", path);
        FatalError(message);
    }
    // Without a card (tests of the shell) the picture is kept and the page stays undrawable.
    if (!Card_Device()) return;
    entry.texture = CreateARGB8888(entry.bitmap);
    if (!entry.texture) {
        std::snprintf(message, sizeof message, "VX5150 QRTZ_LoadGUIAssets() LOAD VTEX FAIL on %s", path);
        FatalError(message);
    }
}

void VX5150_LoadGUIPage(int page) {
    // The range test has to come first, since the file name is read from the table row.
    if (PageInTable(page)) VX5150_LoadGUI(page, gGUIPageDefs[page].file);
}

void VX5150_ReleaseGUI(int page) {
    if (!PageInTable(page)) return;
    GUIPageEntry& entry = gGUIPages[page];
    if (entry.bitmap) {
        if (entry.texture) {
            DebugLog("VX5150_ReleaseGUI( %d ) - RELEASING TEXTURE", page);
            Bitmap_Free(entry.bitmap);
            CC_FreeVideoTexture(entry.texture);
        } else {
            DebugLog("VX5150_ReleaseGUI( %d ) - VTEX NULL!", page);
            Bitmap_Free(entry.bitmap);
        }
    } else {
        DebugLog("VX5150_ReleaseGUI( %d ) - TEXTURE NOT LOADED", page);
        CC_FreeVideoTexture(entry.texture);  // a texture without its picture is freed as well
    }
    // Resetting the whole entry also drops a pending first-use mark, so a page released while it
    // waits is not loaded by a later draw.
    entry = GUIPageEntry{};
}

void GUIPage_LoadOnFirstUse(int page) {
    // A page whose picture is present is left alone, since there is nothing to delay.
    if (PageInTable(page) && !gGUIPages[page].bitmap) gGUIPages[page].onFirstUse = true;
}

void GUIPage_LoadWaiting() {
    for (int page = 0; page < kGUIPages; ++page) TakeFirstUse(page);
}

VideoTexture* GUIPage_Texture(int page) {
    TakeFirstUse(page);
    // Null also for a page loaded without a card, whose picture GUIPage_Bitmap still returns.
    return PageInTable(page) ? gGUIPages[page].texture : nullptr;
}

const Bmp8888* GUIPage_Bitmap(int page) {
    TakeFirstUse(page);
    return PageInTable(page) ? gGUIPages[page].bitmap : nullptr;
}

void GUIPage_FreeTexture(int page) {
    // Accepts the whole slot range, unlike the other functions here. The picture stays, so
    // GUIPage_Bitmap keeps working while draws of the page report it as not loaded.
    if (page < 0 || page >= kGUIPageSlots) return;
    CC_FreeVideoTexture(gGUIPages[page].texture);
    gGUIPages[page].texture = nullptr;
}

void QRTZ_GUI_Draw(int page, int x, int y) {
    VideoTexture* tex = LoadedTexture(page, "QRTZ_GUI_Draw");
    if (!tex) return;
    // Read only after the texture is known to exist, because fetching the texture may be what
    // loads the picture. Its pixel size serves as the size on the virtual screen.
    const Bmp8888* image = gGUIPages[page].bitmap;
    Observe(page, 0, 0, image->width, image->height, ScaleX(x), ScaleY(y), ScaleW(image->width), ScaleY(image->height));
    Card_DrawTexture(tex, gGUIPageDefs[page].kind, ScaleX(x), ScaleY(y), ScaleW(image->width), ScaleY(image->height));
}

void QRTZ_GUI_DrawBackdrop(int page, int area) {
    VideoTexture* tex = LoadedTexture(page, "QRTZ_GUI_DrawBackdrop");
    // The page is checked before the area, so a missing page posts its message even when the area
    // is out of range; a bad area alone draws nothing and says nothing.
    if (!tex || area < 0 || area >= kGUIAreaCount) return;
    const GUIArea& a = gGUIAreas[area];
    Observe(page, a.srcX, a.srcY, a.width, a.height, 0.0f, 0.0f, static_cast<float>(gScreenWidth),
            static_cast<float>(gScreenHeight));
    Card_DrawTextureArea(tex, gGUIPageDefs[page].kind, 0.0f, 0.0f, static_cast<float>(gScreenWidth),
                         static_cast<float>(gScreenHeight), static_cast<float>(a.srcX), static_cast<float>(a.srcY),
                         static_cast<float>(a.width), static_cast<float>(a.height));
}

void QRTZ_GUI_DrawArea(int page, int x, int y, int srcX, int srcY, int w, int h) {
    VideoTexture* tex = LoadedTexture(page, "QRTZ_GUI_DrawArea");
    if (!tex) return;
    Observe(page, srcX, srcY, w, h, ScaleX(x), ScaleY(y), ScaleW(w), ScaleY(h));
    // Only the destination is scaled. The source rectangle stays in page pixels, so w and h serve
    // both as the cut-out size and as the virtual size drawn.
    Card_DrawTextureArea(tex, gGUIPageDefs[page].kind, ScaleX(x), ScaleY(y), ScaleW(w), ScaleY(h),
                         static_cast<float>(srcX), static_cast<float>(srcY), static_cast<float>(w),
                         static_cast<float>(h));
}

void QRTZ_GUI_DrawAreaAt(int page, int screenX, int screenY, int srcX, int srcY, int w, int h) {
    // A missing page is reported under the name QRTZ_GUI_DrawArea, here and in
    // QRTZ_GUI_DrawAreaEx, so that message can come from any of the three.
    VideoTexture* tex = LoadedTexture(page, "QRTZ_GUI_DrawArea");
    if (!tex) return;
    Observe(page, srcX, srcY, w, h, static_cast<float>(screenX), static_cast<float>(screenY), ScaleW(w), ScaleY(h));
    Card_DrawTextureArea(tex, gGUIPageDefs[page].kind, static_cast<float>(screenX), static_cast<float>(screenY),
                         ScaleW(w), ScaleY(h), static_cast<float>(srcX), static_cast<float>(srcY),
                         static_cast<float>(w), static_cast<float>(h));
}

void QRTZ_GUI_DrawAreaEx(int page, int x, int y, int srcX, int srcY, int w, int h, uint32_t colour, int alpha,
                         int quarterTurns) {
    VideoTexture* tex = LoadedTexture(page, "QRTZ_GUI_DrawArea");
    if (!tex) return;
    // The observer gets the rectangle as it is before any quarter turn, and learns nothing of the
    // colour or alpha.
    Observe(page, srcX, srcY, w, h, ScaleX(x), ScaleY(y), ScaleW(w), ScaleY(h));
    // This path passes a colour and alpha where the plain area draws pass the page's kind.
    Card_DrawTextureAreaColoured(tex, colour, ScaleX(x), ScaleY(y), ScaleW(w), ScaleY(h), static_cast<float>(srcX),
                                 static_cast<float>(srcY), static_cast<float>(w), static_cast<float>(h), alpha,
                                 quarterTurns);
}

void QRTZ_GUI_DrawAreaId(int page, int area, int x, int y) {
    if (area < 0 || area >= kGUIAreaCount) {
        DebugLog("QRTZ_GUI_DrawAreaId(): no area %d", area);
        return;
    }
    const GUIArea& a = gGUIAreas[area];
    // The offsets are added before scaling, so they are in virtual units: x = 100 with an x offset
    // of -4 places the area at virtual 96.
    QRTZ_GUI_DrawArea(page, x + a.xOffset, y + a.yOffset, a.srcX, a.srcY, a.width, a.height);
}
