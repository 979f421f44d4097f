// Card 2: the hero's classes, the skills its classes open with their levels and practice
// bars, and the traits it owns.
#include <algorithm>
#include <cstdio>

#include "characters/pc_record.h"
#include "characters/pc_skills.h"
#include "characters/pc_traits.h"
#include "render/gui_page.h"
#include "render/string_files.h"
#include "screens/hud_cards.h"
#include "screens/hud_cards_local.h"
#include "shell/hud_state.h"

namespace {

// Paints the skills card for one hero and registers the mouse fields that go with it.
// UI_DrawSkillsCard is the way in: it updates gSkillList, paints the background, and then has the
// class, skill and trait helpers paint over it. The next field index goes into each helper that
// adds fields and comes back for the following call, so a dropped return value would let later
// fields reuse earlier indexes. Skill and trait fields carry a base constant plus the skill or
// trait number as their id.
constexpr int kSkillsPage = 10, kTraitPage = 27;
constexpr int kCardArea = 39, kCloseArea = 40, kSkillCellArea = 41;
constexpr int32_t kCloseLit = 0x800;
constexpr uint32_t kCloseField = 0x408002, kSkillField = 0x800000, kTraitField = 0x1000000;

constexpr int kClassEntries = 5;
constexpr int kClassNames = 1400, kPointsLabel = 5206, kGroupLabels = 8150, kTraitLabel = 5011;
constexpr int kClassFont = 31, kLabelFont = 33, kValueFont = 34, kLevelFont = 20;
constexpr int kClassX = 77, kClassPitch = 96, kClassNameY = 258, kClassIconY = 262, kClassIcon = 52;
constexpr uint32_t kLostClassColour = 0x808080;  // a lost class's icon, greyed
constexpr int kLabelX = 65, kPointsY = 400;

constexpr int kGroups = 5;  // groups 0..4 lie in rows; group 5 stands under its class
constexpr int kSpecialGroup = 5;
constexpr int kGroupRowY = 420, kGroupPitch = 50, kGroupLabelY = 445, kSkillX = 157, kSkillPitch = 37;
constexpr int kSpecialY = 321, kSpecialX = 65, kSpecialPitch = 40;
constexpr int kSkillCell = 36, kSkillIcon = 35;
constexpr int kPracticeBarArea = 42;

// Keep kTraitsShown no larger than kTraitsPerRow times the entries of kTraitRowY, here 11 times 2,
// because DrawTraits indexes that table with shown / kTraitsPerRow.
constexpr int kTraitsShown = 22, kTraitsPerRow = 11, kTraitX = 157, kTraitPitch = 34;
constexpr int kTraitRowY[2] = {680, 723};
constexpr int kTraitLabelY = 700;
constexpr int kTraitIconW = 34, kTraitIconH = 42;

void DrawClasses(const PCRecord& pc) {
    for (int i = 0; i < kClassEntries; ++i) {
        // The sign carries a state: a negative entry is a lost class, drawn from the same icon but
        // greyed. Zero is an empty entry, and skipping it still leaves its column blank because x
        // depends on i.
        const int entry = static_cast<int8_t>(pc.classBytes[i]);
        if (entry == 0) continue;
        const int cls = entry < 0 ? -entry : entry;
        const int x = kClassX + kClassPitch * i;
        ScreenText_Centred(kClassFont, SysString(kClassNames + cls), x + kClassIcon / 2, kClassNameY);
        // Icons sit seven to a row on the page and classes count from 1, so class 8 starts the
        // second row at 612, 374.
        const int sx = (cls - 1) % 7 * 54 + 612, sy = (cls - 1) / 7 * 54 + 320;
        if (entry < 0)
            QRTZ_GUI_DrawAreaEx(kSkillsPage, x, kClassIconY, sx, sy, kClassIcon, kClassIcon, kLostClassColour, 255, 0);
        else
            QRTZ_GUI_DrawArea(kSkillsPage, x, kClassIconY, sx, sy, kClassIcon, kClassIcon);
    }
}

int DrawSkill(const PCRecord& pc, int skill, int x, int y, int field) {
    QRTZ_GUI_DrawAreaId(kSkillsPage, kSkillCellArea, x, y);
    QRTZ_GUI_DrawArea(kSkillsPage, x, y, skill % 11 * 37 + 614, skill / 11 * 37 + 4, kSkillIcon, kSkillIcon);
    char text[16];
    std::snprintf(text, sizeof text, "%d", pc.skills[skill].level);
    Cards_TextRight(kLevelFont, text, x + kSkillIcon - 4, y + kSkillCell - 4);  // on the icon's corner
    const int cost = PC_SkillCost(pc, skill);
    const int64_t practice = pc.skills[skill].practice;
    // Practice is widened to 64 bits before the multiplication so that a large value cannot
    // overflow. A cost of zero or less gives no bar instead of a division by zero.
    const int percent = cost > 0 ? static_cast<int>(std::clamp<int64_t>(practice * 100 / cost, 0, 100)) : 0;
    if (percent > 0) {
        const GUIArea& bar = gGUIAreas[kPracticeBarArea];
        // The added 1 keeps a small percentage visible, and the clamp stops a full bar from
        // running over. With a bar 30 wide, 75 percent gives 23, while 100 percent gives 31 and is
        // cut to 30.
        const int width = std::clamp(static_cast<int>(percent * bar.width * 0.01 + 1), 1, bar.width);
        QRTZ_GUI_DrawArea(kSkillsPage, x + (kSkillCell - bar.width) / 2, y + kSkillCell, bar.srcX, bar.srcY, width,
                          bar.height);
    }
    return Cards_AddField(field, kSkillField + static_cast<uint32_t>(skill), x, y, kSkillCell, kSkillCell);
}

int DrawSkills(const PCRecord& pc, int field) {
    int inGroup[kGroups] = {};
    int inColumn[kClassEntries] = {};
    for (const SkillListRow& row : gSkillList) {
        if (row.group < 0 || row.skill < 0 || row.skill >= kSkillListRows) continue;
        const bool available = (row.flags & (SKILLF_KNOWN | SKILLF_OFFERED)) != 0;
        // A restricted skill is listed only once it is known or offered. Skipping comes before the
        // counters below move, so hidden skills leave no gap in their row.
        if (row.restricted && !available) continue;
        int x, y;
        if (row.group < kGroups) {
            x = kSkillX + kSkillPitch * inGroup[row.group]++;
            y = kGroupRowY + kGroupPitch * row.group;
        } else if (row.group == kSpecialGroup) {
            // Special skills line up under their class, using the same pitch as DrawClasses. The
            // second one of class column 1 lands at 65 + 96 + 40 = 201. The clamp keeps inColumn
            // indexed within its bounds.
            const int column = std::clamp<int>(row.classIndex, 0, kClassEntries - 1);
            x = kSpecialX + kClassPitch * column + kSpecialPitch * inColumn[column]++;
            y = kSpecialY;
        } else {
            continue;
        }
        field = DrawSkill(pc, row.skill, x, y, field);
    }
    return field;
}

int DrawTraits(const PCRecord& pc, int field) {
    GUIText_DrawWhite(kLabelFont, SysString(kTraitLabel), kLabelX, kTraitLabelY);
    int shown = 0;
    for (int t = 0; t < kTraitOffers && shown < kTraitsShown; ++t) {
        if (!PCRec_TestTrait(&pc, t)) continue;
        const int x = kTraitX + kTraitPitch * (shown % kTraitsPerRow), y = kTraitRowY[shown / kTraitsPerRow];
        QRTZ_GUI_DrawArea(kTraitPage, x, y, t % 14 * 36 + 2, t / 14 * 46 + 2, kTraitIconW, kTraitIconH);
        // While a trait choice is open the icons are still drawn but get no fields.
        if (gHud.traitChoiceOpen < 1)
            field = Cards_AddField(field, kTraitField + static_cast<uint32_t>(t), x, y, kTraitIconW, kTraitIconH);
        ++shown;
    }
    return field;
}

}  // namespace

int UI_DrawSkillsCard(const PCRecord& pc, int nextField) {
    // Must run before DrawSkills, which takes the groups, flags and restrictions from gSkillList
    // and not from pc.
    CharCreate_UpdateSkillList(pc);
    QRTZ_GUI_DrawAreaId(kSkillsPage, kCardArea, kCardX, kCardY);
    Cards_DrawNameAndHeader(pc, kCardX, kCardY);
    nextField = Cards_CloseButton(kSkillsPage, kCloseArea, Cards_Highlit(kCloseLit), kCloseField, nextField);
    DrawClasses(pc);
    char text[16];
    std::snprintf(text, sizeof text, "%d", pc.skillPoints);
    GUIText_DrawWhite(kLabelFont, SysString(kPointsLabel), kLabelX, kPointsY);
    GUIText_DrawWhite(kValueFont, text, kLabelX + 160, kPointsY);
    for (int k = 0; k < kGroups; ++k)
        GUIText_DrawWhite(kLabelFont, SysString(kGroupLabels + k), kLabelX, kGroupLabelY + kGroupPitch * k);
    nextField = DrawSkills(pc, nextField);
    return DrawTraits(pc, nextField);
}
