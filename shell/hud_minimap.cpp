// The compass panel in the top right corner: the automap around the PC, the zoom and
// open-map buttons, and the world clock.
#include <cstdio>

#include "creatures/monster_data.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "render/virtual_screen.h"
#include "screens/automap.h"
#include "screens/hud_pages.h"
#include "shell/frame_clock.h"
#include "shell/hud_state.h"
#include "shell/player_targets.h"

namespace {

constexpr int kPanelPage = 19;
constexpr int kPanelArea = 115;
constexpr int kPanelRight = 1276;         // the panel's right edge on the virtual screen
constexpr int kPanelY = 4;
constexpr int kLitButtonArea = 116;       // the lit zoom out, zoom in and open buttons follow
constexpr int kPanelButtons = 3;
constexpr int32_t kPanelButtonCode = 0x400600;  // + index: zoom out, zoom in, open the map card
constexpr int32_t kPanelButtonLit = 0x2000000;  // + index: the highlight of the hovered one
constexpr int kMapX = 8, kMapY = 8, kMapSide = 150;  // the map window inside the panel
constexpr int kClockFont = 20;
constexpr int kClockCentre = 83;          // the clock's centre from the panel's left edge
constexpr int kClockY = 185;

}  // namespace

int HUD_DrawMiniMapClock(int row, int fields) {
    GUI_SetHorzAnchor(1);
    const GUIArea& panel = gGUIAreas[kPanelArea];
    const int x = kPanelRight - panel.width;
    if (Monster_RowInTable(row))
        GameMap_Update(row, Monster[row].position, x + kMapX, kPanelY + kMapY, kMapSide, kMapSide, gGameMapZoom, 0);
    QRTZ_GUI_DrawAreaId(kPanelPage, kPanelArea, x, kPanelY);
    for (int i = 0; i < kPanelButtons; ++i) {
        const GUIArea& b = gGUIAreas[kLitButtonArea + i];
        const int next = MouseButton_AddVirtual(fields, kPanelButtonCode + i, x + b.xOffset, kPanelY + b.yOffset,
                                                b.width, b.height);
        if (next != -1) fields = next;
        if (gHud.highlight == kPanelButtonLit + i) QRTZ_GUI_DrawAreaId(kPanelPage, kLitButtonArea + i, x, kPanelY);
    }
    char clock[16];
    HUD_ClockText(gWorldClock.hhmm, clock, sizeof clock);
    GUIText_DrawWhite(kClockFont, clock, x + kClockCentre - GUIText_Width(kClockFont, clock) / 2, kClockY);
    // After its buttons the panel, with the map and the clock on it, takes the clicks on it:
    // nothing behind it answers.
    const int next =
        MouseButton_AddPlate(fields, static_cast<int>(kHudBoxPlate), x + panel.xOffset, kPanelY + panel.yOffset,
                             panel.width, panel.height);
    if (next != -1) fields = next;
    GUI_SetHorzAnchor(0);
    return fields;
}
