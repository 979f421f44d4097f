/*
 * Projects world points to screen pixels and draws the label of the object under the mouse. The
 * two projection functions differ in what they do off screen: one rejects the point, the other
 * still delivers a pixel, clamped on request. Labels start from the shared gMouseOverTag, where 0
 * means no target; MouseOverLabel_Draw sorts the tag by object class, turns it into a table index
 * and hands it to the creature, item or prop helper. Those helpers index the tables directly and
 * rely on the checks made there.
 */
#include "shell/world_to_screen.h"

#include <cmath>
#include <cstdio>

#include "characters/item_instance.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/label_object_services.h"
#include "render/gui_text.h"
#include "render/screen.h"
#include "render/string_files.h"
#include "render/view.h"
#include "screens/hud_pages.h"
#include "shell/player_input.h"
#include "shell/spoke_tables.h"
#include "shell/str_helpers.h"

int32_t gMouseOverTag = 0;
int32_t gMouseOverSelected = 0;

namespace {
// True when `v` lies off 0..max. With `clamp`, or when `v` is no number or too large for an
// int (a point at the camera's depth), it is held to the nearer edge.
bool Outside(float& v, float max, int clamp) {
    // NaN fails both comparisons and so reaches the clamp below, where it becomes 0. The clamp is
    // forced for wild values because converting them to int is undefined. With max 639 and no
    // clamp, 700 stays 700 but still reports true.
    if (v >= 0.0f && v <= max) return false;
    const bool wild = !std::isfinite(v) || std::fabs(v) > 1.0e9f;
    if (clamp || wild) v = v > max ? max : 0.0f;
    return true;
}

constexpr uint32_t kHiddenLabel = MONF_INACTIVE | MONF_CONDITION_B;  // creatures that show no label
constexpr int kLabelStateLimit = 250;
constexpr int kNpcPropLabel = 139;  // this NPC shows the name of prop record 32
constexpr int kNpcLabelProp = 32;
constexpr int kExitNameStrings = 3500;
constexpr int kExitFont = 35;
constexpr int kExitNameBytes = 128;
constexpr int kReachStatSkill = 33;  // the record statistic behind reach and the automap reveal radius

// Props whose label needs the PC to be near.
bool NearLabelProp(int record) { return record == 302 || record == 149 || record == 292 || record == 418; }

// The PC's reach: its reach statistic x 128 + 1024, kept in 1024..2560.
float PCReach(int row) {
    // Rows outside the party count as level 0 and get the minimum of 1024. Level 5 gives 1664, and
    // level 12 already reaches the 2560 cap.
    int value = row >= 0 && row < kPartySize ? gPCData[row].skills[kReachStatSkill].level : 0;
    int r = value * 128 + 1024;
    if (r < 1024) r = 1024;
    if (r > 2560) r = 2560;
    return static_cast<float>(r);
}

void CreatureLabel(int creature) {
    const MonsterData& m = Monster[creature];
    if ((m.flags & kHiddenLabel) || m.bodyState > kLabelStateLimit) return;
    if (m.npcNumber == kNpcPropLabel) {
        LOADPROP(kNpcLabelProp);
        Tooltip_Text(kNpcLabelProp, kTooltipX, kTooltipY);
        return;
    }
    Tooltip_Creature(creature, kTooltipX, kTooltipY);
}

void ItemLabel(int index, int row) {
    int itemId = gTerrObjRecNo[index];
    int known = Item_IsKnown(itemId);
    if (const ItemInstance* instance = ObjectExt_ItemInstance(index)) {
        // The instance's flag can only add knowledge; when it is clear, the answer for the item
        // type stands.
        if (instance->flags & INST_KNOWN) known = 1;
        Tooltip_ItemInstance(instance, row, -1, kTooltipX, kTooltipY, known, -1, -1);
        return;
    }
    Tooltip_ItemDef(itemId, row, known, kTooltipX, kTooltipY);
}

void PropLabel(int32_t tag, int index, int row) {
    int record = gTerrObjRecNo[index];
    if (!(PropRec_Flags(record) & PROPF_LABELLED)) return;
    if (NearLabelProp(record)) {
        // Without a body to measure from, a near-only prop shows no label. The distance below
        // ignores height.
        if (row < 0 || row >= MAX_MONSTER || !Monster[row].obj) return;
        const float* a = gTerrObj[index]->base;
        const float* b = Monster[row].obj->base;
        float dx = a[0] - b[0], dz = a[2] - b[2];
        if (std::sqrt(dx * dx + dz * dz) > PCReach(row)) return;
    }
    // -2 suppresses the label, -1 means the prop is no exit and shows its own record's name, and
    // other values are rows of the exit table.
    int exitRow = ExitLabel_Find(tag);
    if (exitRow == -2) return;
    if (exitRow == -1) {
        Tooltip_Text(record, kTooltipX, kTooltipY);
        return;
    }
    char name[kExitNameBytes];
    // Copied to a local buffer because the title-casing edits the text in place; names longer than
    // 127 bytes are cut.
    std::snprintf(name, sizeof name, "%s", SysString(kExitNameStrings + ExitLabel_Row(exitRow).name));
    if (!name[0]) return;
    Str_TitleCase(name);
    GUIText_DrawCentred(kExitFont, name, 640, 20, 0);
}
}  // namespace

// Returns 0 on screen, else -1. The outputs stay unwritten for points behind the camera or without
// a usable projection, but are written for ordinary off-screen points.
int WorldToScreen(const CardView* view, const float* world, int* outX, int* outY) {
    float c[3], x, y;
    Card_WorldToCamera(view, world, c);
    if (c[2] < 0.0f) return -1;
    Card_ProjectPoint(view, c, &x, &y);
    // A point at the camera's own depth projects to no number: off screen.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1.0e9f || std::fabs(y) > 1.0e9f) return -1;
    *outX = static_cast<int>(x);
    *outY = static_cast<int>(y);
    // Tested on the floats, since -0.5 would truncate to pixel 0 and pass as visible.
    if (x < 0.0f || x >= static_cast<float>(gScreenWidth) || y < 0.0f || y >= static_cast<float>(gScreenHeight))
        return -1;
    return 0;
}

// A result of 0 means either slot 0 or no match.
int WorldTag_FindIndex(int32_t tag) {
    for (int i = 0; i < MAX_WORLDTAGS; ++i)
        if (gOBJTag[i] == tag) return i;
    return 0;
}

void ClearMouseOverTarget() { gMouseOverTag = gMouseOverSelected = 0; }

void MouseOverLabel_Draw(int row) {
    if (gCombatMode == 0 || gMouseOverTag == 0) return;
    const int32_t tag = gMouseOverTag;
    switch (ObjTag_Class(tag)) {
        case OBJCLASS_MONSTER: {
            int creature = ObjTag_ToRow(tag);
            // The tag may outlast its target, so the row or object is looked up again at each draw
            // and a vanished one gets no label.
            if (creature >= 0 && Monster[creature].inUse) CreatureLabel(creature);
            return;
        }
        case OBJCLASS_ITEM: {
            int index = ObjTag_ToWorldIndex(tag);
            if (index >= 0 && gTerrObj[index]) ItemLabel(index, row);
            return;
        }
        case OBJCLASS_PROP: {
            int index = ObjTag_ToWorldIndex(tag);
            if (index >= 0 && gTerrObj[index]) PropLabel(tag, index, row);
            return;
        }
        default:
            return;
    }
}

// Both outputs are always written, and 1 means off screen. There is no depth test as in
// WorldToScreen, so 0 says only that the projected values lie in range.
int WorldToScreenClamped(const CardView* view, const float* world, int* outX, int* outY, int clamp) {
    float c[3], x, y;
    Card_WorldToCamera(view, world, c);
    Card_ProjectPoint(view, c, &x, &y);
    // Each axis is handled in its own statement; joined by ||, an off-screen x would skip the
    // clamping of y.
    const bool offX = Outside(x, static_cast<float>(gScreenWidth - 1), clamp);
    const bool offY = Outside(y, static_cast<float>(gScreenHeight - 1), clamp);
    *outX = static_cast<int>(x);
    *outY = static_cast<int>(y);
    return offX || offY ? 1 : 0;
}
