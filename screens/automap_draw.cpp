// The automap window: finding the area that holds a point, uncovering the explored mask around
// the viewer, and drawing the map with the party, the nearby things and the revealed markers.
#include <cmath>
#include <cstring>
#include <vector>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/player_object_services.h"
#include "render/card_draw.h"
#include "render/gui_page.h"
#include "render/image_load.h"
#include "render/video_texture.h"
#include "render/virtual_screen.h"
#include "screens/automap_local.h"
#include "script/npc_dialog_rec.h"
#include "shell/debug_log.h"
#include "shell/spoke.h"
#include "world/bsp.h"

namespace {

constexpr int kIconPage = 20;        // the automap icons
constexpr int kIconViewer = 120;     // the viewer, turned to its heading
constexpr int kIconMarker = 121;     // a revealed marker of the map
constexpr int kIconFoe = 122;        // a creature (hostile or not an NPC)
constexpr int kIconProp = 123;       // a prop worth finding
constexpr int kIconFriend = 124;     // an NPC that is not hostile
constexpr int kIconItem = 125;       // an item on the ground
constexpr int kIconParty = 126;      // another party member
constexpr int kCondRevealAll = 20;   // the viewer sees every marker of its area
constexpr int kDetectionSkill = 33;  // the record statistic behind the marker radius (and the reach)
constexpr float kMarkerRadiusStep = 4096.0f;
constexpr float kNearPropRadiusMax = 1024.0f;
constexpr float kZoomFitStep = 0.8f;
constexpr int kWindowMargin = 2;
constexpr uint32_t kItemNotPickable = 0x40000;  // object flag
constexpr uint32_t kItemNeverShown = 0x1000000; // item definition flag
constexpr uint32_t kPropShown = PROPF_BASHABLE | PROPF_INSPECT | PROPF_SWITCH | PROPF_LADDER;
constexpr uint32_t kCreatureInactive = 0x100000;
constexpr int kTerrainSpokeCount = 4;

const float kNoOrigin[3] = {0, 0, 0};

const float* PieceOrigin(int piece) {
    if (piece < 0 || piece >= MAX_BSP_PIECES || !BSPMapTable[piece].map) return kNoOrigin;
    return BSPMapTable[piece].map->origin;
}

// Props that only show close by (the switches the PC must stand near).
bool NearProp(int record) { return record == 302 || record == 149 || record == 292 || record == 418; }

int Trunc(float v) { return static_cast<int>(v); }

struct Window {
    int x, y, w, h;
    float zoom;
    int slot;
    int px, py;          // the viewer's image pixel
    float viewX, viewY;  // its place in the window (virtual pixels)
};

// The place of image pixel (px, py) in the window; false when it lies outside the round window.
bool PlaceOf(const Window& win, int px, int py, float* outX, float* outY) {
    float rx = static_cast<float>(px - win.px), ry = static_cast<float>(py - win.py);
    if (win.zoom > 1.0f) {
        rx = static_cast<float>(Trunc(rx / win.zoom)) * win.zoom;
        ry = static_cast<float>(Trunc(ry / win.zoom)) * win.zoom;
    }
    rx /= win.zoom;
    ry /= win.zoom;
    const float limit = static_cast<float>(win.w) / 2 - kWindowMargin;
    if (rx * rx + ry * ry > limit * limit) return false;
    *outX = win.viewX + rx;
    *outY = win.viewY + ry;
    return true;
}

// Icon `area` of the icon page centred on the virtual point, its size divided by the zoom.
void DrawIcon(int area, float x, float y, float zoom) {
    VideoTexture* tex = GUIPage_Texture(kIconPage);
    if (!tex) return;
    const GUIArea& a = gGUIAreas[area];
    const float w = static_cast<float>(a.width) / zoom, h = static_cast<float>(a.height) / zoom;
    Card_DrawTextureAreaScaled(tex, 1, static_cast<float>(GUI_ScaleX(Trunc(x - w / 2))),
                               static_cast<float>(GUI_ScaleY(Trunc(y - h / 2))), static_cast<float>(GUI_ScaleW(Trunc(w))),
                               static_cast<float>(GUI_ScaleY(Trunc(h))), static_cast<float>(a.srcX),
                               static_cast<float>(a.srcY), static_cast<float>(a.width), static_cast<float>(a.height),
                               1.0f);
}

// A thing at a world point: drawn when it lies in the viewer's area and inside the window.
void DrawThing(const Window& win, const float* point, int icon) {
    int px = 0, py = 0;
    if (GameMap_FindArea(point, &px, &py) != win.slot) return;
    float x, y;
    if (PlaceOf(win, px, py, &x, &y)) DrawIcon(icon, x, y, win.zoom);
}

bool Within(const float* a, const float* b, float radius) {
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return dx * dx + dz * dz <= radius * radius;
}

void DrawWorldThings(const Window& win, const float* viewer, float radius, bool all) {
    const int count = gTerrObjCount < MAX_WORLDOBJECTS ? gTerrObjCount : MAX_WORLDOBJECTS;
    for (int i = 0; i < count; ++i) {
        const GOBJ* obj = gTerrObj[i];
        if (!obj) continue;
        const ObjTagClass kind = ObjTag_Class(obj->tag);
        if (kind == OBJCLASS_ITEM) {
            if ((obj->flags & kItemNotPickable) || (Item_Def(gTerrObjRecNo[i]).flags & kItemNeverShown)) continue;
            if (all || Within(obj->centre, viewer, radius)) DrawThing(win, obj->centre, kIconItem);
        } else if (kind == OBJCLASS_PROP) {
            const int record = gTerrObjRecNo[i];
            const uint32_t flags = PropRec_Flags(record);
            if (!(flags & kPropShown)) continue;
            float r = radius;
            if (NearProp(record) && (flags & PROPF_SWITCH)) r = std::fmin(radius / 6, kNearPropRadiusMax);
            if (all || Within(obj->centre, viewer, r)) DrawThing(win, obj->centre, kIconProp);
        }
    }
}

void DrawCreatures(const Window& win, const float* viewer, float radius, bool all) {
    for (int r = kPartyRows; r < MAX_MONSTER; ++r) {
        const MonsterData& m = Monster[r];
        if (!m.inUse || m.lifeState != 0 || (m.flags & kCreatureInactive) || m.bodyState == 13 ||
            m.bodyState == 17 || m.tintLevel == 255)
            continue;
        if (!all && !Within(m.position, viewer, radius)) continue;
        const bool friendly = m.npcNumber != 0 && m.npc && m.npc->hostileTo == -1;
        DrawThing(win, m.position, friendly ? kIconFriend : kIconFoe);
    }
}

// The map's revealed markers that lie on the picture of the viewer's area.
void DrawMarkers(const Window& win) {
    const MapAreaRow* row = gGameMap.slots[win.slot].row;
    if (gGameMap.firstMarker < 0 || !row) return;
    int count = 0;
    const MapMarkerRow* marks = GameMap_MarkerRows(&count);
    for (int i = gGameMap.firstMarker; i < count && marks[i].mapNumber == gGameMap.mapNumber; ++i) {
        const MapMarkerRow& mk = marks[i];
        if (!(mk.flags & kMarkerRevealed) || std::strncmp(mk.name[0], row->image, kMarkerNameBytes) != 0) continue;
        float x, y;
        if (PlaceOf(win, mk.pixel[0][0], mk.pixel[0][1], &x, &y)) DrawIcon(kIconMarker, x, y, win.zoom);
    }
}

// The round masks of the windows drawn so far (the compass panel and the map card), made on
// first use: opaque inside the circle that fills the window, clear outside.
struct RoundMask {
    int w, h;
    VideoTexture* texture;
};
RoundMask gRoundMasks[4] = {};

VideoTexture* RoundMaskFor(int w, int h) {
    for (const RoundMask& m : gRoundMasks)
        if (m.texture && m.w == w && m.h == h) return m.texture;
    if (w <= 0 || h <= 0 || w > 2048 || h > 2048) return nullptr;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    const float cx = w / 2.0f, cy = h / 2.0f, r = std::fmin(cx, cy);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const float dx = i + 0.5f - cx, dy = j + 0.5f - cy;
            pixels[static_cast<size_t>(j) * w + i] = dx * dx + dy * dy <= r * r ? 0xFFFFFFFFu : 0x00FFFFFFu;
        }
    Bmp8888 image{w, h, pixels.data()};
    VideoTexture* texture = CC_CreateARGB8888_SizeCorrect(&image);
    if (!texture) return nullptr;
    RoundMask* slot = &gRoundMasks[0];  // the first free one, else the oldest goes
    for (RoundMask& m : gRoundMasks)
        if (!m.texture) {
            slot = &m;
            break;
        }
    if (slot->texture) CC_FreeVideoTexture(slot->texture);
    *slot = RoundMask{w, h, texture};
    return texture;
}

}  // namespace

void GameMap_FreeRoundMasks() {
    for (RoundMask& m : gRoundMasks) {
        if (m.texture) CC_FreeVideoTexture(m.texture);
        m = RoundMask{};
    }
}

int GameMap_FindArea(const float* point, int* pixelX, int* pixelY) {
    *pixelX = 0;
    *pixelY = 0;
    if (gGameMap.slotCount <= 0) return -1;
    const int piece = FindBSPAtPoint(point);
    for (int i = 0; i < gGameMap.slotCount; ++i) {
        const MapAreaRow* row = gGameMap.slots[i].row;
        if (!row || row->piece == kMapPieceNever || row->piece != piece) continue;
        const float* o = PieceOrigin(piece);
        bool inside = true;
        for (int a = 0; a < 3; ++a) {
            const float p = point[a] - o[a];
            if (!(row->box[a] <= p && p < row->box[3 + a])) inside = false;
        }
        if (!inside || row->pixelX1 == row->pixelX0 || row->pixelY0 == row->pixelY1) continue;
        const float unitsPerPixelX = (row->worldX1 - row->worldX0) / static_cast<float>(row->pixelX1 - row->pixelX0);
        const float unitsPerPixelY = (row->worldZ1 - row->worldZ0) / static_cast<float>(row->pixelY0 - row->pixelY1);
        *pixelX = Trunc(static_cast<float>(row->pixelX0) + (point[0] - (row->worldX0 + o[0])) / unitsPerPixelX);
        *pixelY = Trunc(static_cast<float>(row->pixelY0) - (point[2] - (row->worldZ0 + o[2])) / unitsPerPixelY);
        return i;
    }
    return -1;
}

float GameMap_FitZoom(int slot, int w, int h, float zoom) {
    if (slot < 0 || slot >= gGameMap.slotCount || !gGameMap.slots[slot].image || zoom <= 0) return zoom;
    const Bmp8888* image = gGameMap.slots[slot].image;
    // This frame's zoom shows no more than the picture holds.
    while (w > 0 && static_cast<float>(image->width) / zoom < static_cast<float>(w)) zoom *= kZoomFitStep;
    while (h > 0 && static_cast<float>(image->height) / zoom < static_cast<float>(h)) zoom *= kZoomFitStep;
    return zoom;
}

void QRTZ_GameMap_DrawMapArea(VideoTexture* texture, int x, int y, int sx, int sy, int w, int h, float zoom,
                              int plain) {
    if (!texture) {
        DebugLog("QRTZ_GameMap_DrawMapArea:: MAP IMAGE NOT LOADED");
        return;
    }
    const float X = static_cast<float>(GUI_ScaleX(x)), Y = static_cast<float>(GUI_ScaleY(y));
    const float W = static_cast<float>(GUI_ScaleW(w)), H = static_cast<float>(GUI_ScaleY(h));
    if (plain) {
        Card_DrawTextureAreaScaled(texture, 0, X, Y, W, H, static_cast<float>(sx), static_cast<float>(sy),
                                   static_cast<float>(w), static_cast<float>(h), zoom);
        return;
    }
    Card_DrawTextureAreaMasked(texture, 1, X, Y, W, H, static_cast<float>(sx), static_cast<float>(sy),
                               static_cast<float>(w), static_cast<float>(h), zoom, RoundMaskFor(w, h), 0, 0);
}

void GameMap_Update(int row, const float* position, int x, int y, int w, int h, float zoom, int plain) {
    if (gGameMap.slotCount <= 0 || !position) return;
    Window win{x, y, w, h, zoom, -1, 0, 0, 0, 0};
    win.slot = GameMap_FindArea(position, &win.px, &win.py);
    if (win.slot < 0) return;
    GameMap_RevealAround(win.slot, win.px, win.py);
    const GameMapSlot& slot = gGameMap.slots[win.slot];
    if (!slot.image || win.zoom <= 0) return;
    const float imageW = static_cast<float>(slot.image->width), imageH = static_cast<float>(slot.image->height);
    win.zoom = GameMap_FitZoom(win.slot, w, h, win.zoom);
    const float srcW = static_cast<float>(w) * win.zoom, srcH = static_cast<float>(h) * win.zoom;
    float sx = static_cast<float>(win.px) - srcW / 2, sy = static_cast<float>(win.py) - srcH / 2;
    sx = std::fmax(0.0f, std::fmin(sx, imageW - srcW));
    sy = std::fmax(0.0f, std::fmin(sy, imageH - srcH));
    // What the clamp moved the source by moves the viewer off the window's centre.
    win.viewX = static_cast<float>(x) + (static_cast<float>(win.px) - sx) / win.zoom;
    win.viewY = static_cast<float>(y) + (static_cast<float>(win.py) - sy) / win.zoom;
    if (w > 0 && h > 0)
        QRTZ_GameMap_DrawMapArea(slot.texture, x, y, Trunc(sx), Trunc(sy), w, h, win.zoom, plain);
    DrawMarkers(win);
    const bool viewerRow = Monster_RowInTable(row);
    const bool all = viewerRow && Monster_HasCondition(Monster[row], kCondRevealAll);
    const int detection = row >= 0 && row < kPartySize ? gPCData[row].skills[kDetectionSkill].level : 0;
    if (all || detection > 0) {
        float radius = kMarkerRadiusStep * static_cast<float>(detection + 1);
        if (gSpokeNumber >= kTerrainSpokeCount) radius /= 2;
        DrawWorldThings(win, position, radius, all);
        DrawCreatures(win, position, radius, all);
    }
    for (int r = 0; r < kPartyRows; ++r)
        if (r != row && Monster[r].inUse) DrawThing(win, Monster[r].position, kIconParty);
    VideoTexture* icons = GUIPage_Texture(kIconPage);
    if (!icons) return;
    const GUIArea& a = gGUIAreas[kIconViewer];
    const float heading = viewerRow ? Monster[row].angles[1] : 0.0f;
    Card_DrawTextureAreaRotated(icons, 1, static_cast<float>(GUI_ScaleX(Trunc(win.viewX - a.width / 2.0f))),
                                static_cast<float>(GUI_ScaleY(Trunc(win.viewY - a.height / 2.0f))),
                                static_cast<float>(GUI_ScaleW(a.width)), static_cast<float>(GUI_ScaleY(a.height)),
                                static_cast<float>(a.srcX), static_cast<float>(a.srcY), static_cast<float>(a.width),
                                static_cast<float>(a.height), 1.0f, Trunc(heading));
}
