// The status frames: GUI page 14, laid out from the left edge of the screen.
#include "screens/status_frame.h"

#include <cstdio>

#include "characters/pc_levels.h"
#include "characters/pc_record.h"
#include "creatures/creature_names.h"
#include "creatures/monster_data.h"
#include "render/card_draw.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "render/virtual_screen.h"
#include "screens/pc_views.h"
#include "script/npc_dialog_rec.h"
#include "shell/control_pc.h"
#include "shell/hud_state.h"

namespace {

constexpr int kPage = 14;
constexpr int kAreaFrame = 71, kAreaHealth = 72, kAreaMana = 73, kAreaExperience = 76;
constexpr int kAreaTargetMonster = 74, kAreaTargetCharacter = 75;
constexpr int kAreaMarkerStatus1 = 214, kAreaMarkerPoison = 215;
constexpr int kStatusPoison = 6, kStatusMarked = 1;  // the timed statuses with a marker
constexpr int kMarkerPitch = 18, kMarkerRaise = 3;
constexpr int kFrameX = 12, kFrameY = 16;
constexpr int kTargetGap = 28;                            // between the two frames
constexpr int kPortraitDX = 23 - kFrameX, kPortraitDY = 46 - kFrameY, kPortraitSize = 67;
constexpr int kNameDX = 187 - kFrameX, kNameY = 61;
constexpr int kLevelDX = 45, kLevelY = 125;               // the level under the portrait
constexpr int kFontName = 31, kFontLevel = 20;
constexpr int kFontFriendly = 20, kFontBelow = 25, kFontAbove = 43, kFontEven = 50;
constexpr int kPartyRows = 8;
constexpr uint8_t kNoFoe = 0xFF;  // the NPC record's foe byte while it is friendly to every PC

// A bar area drawn `width` wide from its own left edge, relative to the frame at (x, y).
void DrawBar(int area, int x, int y, int width) {
    if (width <= 0) return;
    const GUIArea& a = gGUIAreas[area];
    QRTZ_GUI_DrawArea(kPage, x + a.xOffset, y + a.yOffset, a.srcX, a.srcY, width, a.height);
}

void DrawPortrait(int slot, int x, int y) {
    VideoTexture* tex = UI_PortraitTexture(slot);
    if (!tex) return;
    Card_DrawTexture(tex, 0, static_cast<float>(GUI_ScaleX(x + kPortraitDX)),
                     static_cast<float>(GUI_ScaleY(y + kPortraitDY)), static_cast<float>(GUI_ScaleW(kPortraitSize)),
                     static_cast<float>(GUI_ScaleY(kPortraitSize)));
}

void DrawHealthAndMana(const MonsterData& m, int x, int y) {
    DrawBar(kAreaHealth, x, y, StatusFrame_BarWidth(gGUIAreas[kAreaHealth].width, m.hitPoints, m.maxHitPoints));
    DrawBar(kAreaMana, x, y, StatusFrame_BarWidth(gGUIAreas[kAreaMana].width, m.mana, m.maxMana));
}

// Poison first, then status 1, right to left from the end of the health bar.
void DrawMarkers(const MonsterData& m, int x, int y) {
    const GUIArea& bar = gGUIAreas[kAreaHealth];
    int right = x + bar.xOffset + bar.width;
    const int top = y + bar.yOffset - kMarkerRaise;
    for (int status : {kStatusPoison, kStatusMarked}) {
        if (m.statuses[status].value == 0) continue;
        const int area = status == kStatusPoison ? kAreaMarkerPoison : kAreaMarkerStatus1;
        right -= gGUIAreas[area].width;
        QRTZ_GUI_DrawAreaId(kPage, area, right, top);
        right -= kMarkerPitch - gGUIAreas[area].width;
    }
}

// The row's display name, the one the talk, the message log and the store heading give it.
void DrawName(int row, int x) {
    char name[40];
    std::snprintf(name, sizeof name, "%s", GetMonsterName(row));
    GUIText_DrawCentred(kFontName, name, x + kNameDX, kNameY, 0);
}

void DrawLevel(int level, int font, int x) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", level);
    GUIText_DrawCentred(font, text, x + kLevelDX, kLevelY, 0);
}

// The frame of area `area` at (x, y) takes every click on it, from the fields drawn under it
// and from the world behind it: a plate that does nothing. Returns the next field.
int TakeClicks(int area, int x, int y, int nextField) {
    const GUIArea& a = gGUIAreas[area];
    return MouseFields_TakeBox(nextField, nextField, static_cast<int>(kHudBoxPlate), x + a.xOffset, y + a.yOffset,
                               a.width, a.height);
}

int DrawControlled(int row, int nextField) {
    const MonsterData& m = Monster[row];
    QRTZ_GUI_DrawAreaId(kPage, kAreaFrame, kFrameX, kFrameY);
    DrawPortrait(row, kFrameX, kFrameY);
    DrawHealthAndMana(m, kFrameX, kFrameY);
    if (row < kPartyRows) {
        const PCRecord& pc = gPCData[row];
        const int width = StatusFrame_ExperienceWidth(gGUIAreas[kAreaExperience].width, pc.experience, pc.level);
        DrawBar(kAreaExperience, kFrameX, kFrameY, width);
    }
    DrawMarkers(m, kFrameX, kFrameY);
    DrawName(row, kFrameX);
    DrawLevel(GetMonsterLevel(row), kFontLevel, kFrameX);
    return TakeClicks(kAreaFrame, kFrameX, kFrameY, nextField);
}

int TargetX() { return gGUIAreas[kAreaFrame].width + kTargetGap; }

int DrawTarget(int row, int nextField) {
    const MonsterData& m = Monster[row];
    const int x = TargetX(), y = kFrameY;
    const bool character = row < kPartyRows || m.npc != nullptr;
    const int area = character ? kAreaTargetCharacter : kAreaTargetMonster;
    QRTZ_GUI_DrawAreaId(kPage, area, x, y);
    // The target's slot is shared: until the frame's portraits are drawn again it may hold the
    // creature targeted before, whose face is not shown under this one's name.
    if (row < kPartyRows)
        DrawPortrait(row, x, y);
    else if (UI_PortraitShows(kPortraitTargetSlot, row))
        DrawPortrait(kPortraitTargetSlot, x, y);
    DrawHealthAndMana(m, x, y);
    DrawMarkers(m, x, y);
    DrawName(row, x);
    const bool friendly = row >= kPartyRows && m.npc && static_cast<uint8_t>(m.npc->hostileTo) == kNoFoe;
    const int level = GetMonsterLevel(row);
    DrawLevel(level, StatusFrame_LevelFont(GetMonsterLevel(gControlPC), level, friendly), x);
    return TakeClicks(area, x, y, nextField);
}

}  // namespace

StatusFrameBox StatusFrame_TargetReach() {
    const GUIArea& monster = gGUIAreas[kAreaTargetMonster];
    const GUIArea& character = gGUIAreas[kAreaTargetCharacter];
    const int w = monster.width > character.width ? monster.width : character.width;
    const int h = monster.height > character.height ? monster.height : character.height;
    return {TargetX(), kFrameY, TargetX() + w, kFrameY + h};
}

int StatusFrame_BarWidth(int fullWidth, int current, int maximum) {
    if (current <= 0 || maximum <= 0) return 0;
    if (current > maximum) current = maximum;
    return static_cast<int>(static_cast<long long>(fullWidth) * current / maximum);
}

int StatusFrame_ExperienceWidth(int fullWidth, long long experience, int level) {
    const long long from = PC_XPForLevel(level), to = PC_XPForLevel(level + 1);
    if (to <= from || experience <= from) return 0;
    if (experience >= to) return fullWidth;
    return static_cast<int>(fullWidth * (experience - from) / (to - from));
}

int StatusFrame_LevelFont(int controlLevel, int targetLevel, bool friendlyNPC) {
    if (friendlyNPC) return kFontFriendly;
    if (targetLevel < controlLevel - 1) return kFontBelow;
    if (targetLevel > controlLevel + 2) return kFontAbove;
    return kFontEven;
}

int UI_DrawStatusFrame(int row, int nextField) {
    if (!Monster_RowInTable(row) || !Monster[row].inUse) return nextField;
    GUI_SetHorzAnchor(-1);
    nextField = row == gControlPC ? DrawControlled(row, nextField) : DrawTarget(row, nextField);
    GUI_SetHorzAnchor(0);
    return nextField;
}
