// Card 0: the character sheet with its attribute buttons and derived lines, the equipment
// slots, and the pending attribute points applied when the card closes.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/pc_stats.h"
#include "characters/pc_traits.h"
#include "net/character_messages.h"
#include "render/gui_page.h"
#include "render/string_files.h"
#include "screens/hud_cards.h"
#include "screens/hud_cards_local.h"
#include "shell/hud_state.h"

namespace {

constexpr int kSheetPage = 8;
constexpr int kCardArea = 28, kCloseArea = 29;
constexpr int kAttrPanel = 98, kAttrPanelPoints = 99;
constexpr int kMinusLitArea = 113, kPlusLitArea = 114;
constexpr int32_t kCloseLit = 0x100;
constexpr uint32_t kCloseField = 0x408000;
// A slot's field id is this base plus its inventory slot number, so slot 120 gives 0x10078 and
// slot 133 gives 0x10085.
constexpr uint32_t kSlotField = 0x10000;

constexpr int kLabelFont = 33, kValueFont = 34, kRaisedFont = 36;
// The attribute names and the line labels are runs of strings: row k reads 1100 + k and derived
// line i reads 8100 + i, so both runs must keep the order of the rows drawn.
constexpr int kAttributeNames = 1100, kLevelWord = 5194, kHealthLabel = 5127, kManaLabel = 5239;
constexpr int kArmourLabel = 5114, kPointsLabel = 5211, kLineLabels = 8100;
constexpr int kRowPitch = 18;
// An attribute row's texts stand on the line 13 below the row's top, level with the derived
// lines beside them; its minus and plus buttons hang from the row's top.
constexpr int kRowBaseline = 13;
// The health, mana and armour lines sit between the equipment columns (x 45 + 52 and 434).
constexpr int kVitalLabelX = 100, kVitalValueRight = 224, kArmourLabelX = 272, kArmourValueRight = 410;
// The unspent points stand right of the attribute panel, level with its first row.
constexpr int kPointsLabelX = 352, kPointsValueRight = 476;
constexpr int kButtonW = 17, kButtonH = 27;

constexpr int kFirstEquipSlot = 120, kLastEquipSlot = 133, kLeftColumnLast = 126;
constexpr int kLeftColumnX = 45, kRightColumnX = 434, kSlotTop = 349, kSlotPitch = 55, kCell = 52;
constexpr int kHoverFramePage = 6, kHoverFrameArea = 27;
constexpr int kHeldGreySlot = 30;
constexpr int kMainHandSlot = 131;

// Reads the shared gTraitTotals, not the record, so the totals must belong to the character being
// shown; UI_DrawCharacterSheet calls PC_SumTraitBonuses before anything here is used.
int Total(int i) { return gTraitTotals[i]; }
// The unused derived value 4 is the damage bonus the ranges add.
int DamageBonus(const PCRecord& pc) { return pc.derived4; }
// Slots 131 to 133 map to handBonus[0] to [2]; any other slot, -1 included, gives 0 instead of an
// index outside that range.
int HandBonus(const PCRecord& pc, int slot) {
    if (slot >= 131 && slot <= 133) return pc.handBonus[slot - 131];
    return 0;
}
// The block value: the rating of the equipped shield.
int BlockValue(const PCRecord& pc) {
    const ItemInstance* shield = PC_Slot(pc, pc.shieldSlot);
    return shield && shield->itemId != 0 ? Item_Def(shield->itemId).armourValue : 0;
}
// Entry 12 being 0 is taken as the sign that the table is not built yet. The clamp makes
// attributes below 12 read entry 12 and those past the end read the last entry.
int SpeedReference(const PCRecord& pc) {
    if (gSpeedTable[12] == 0) Stats_InitTables();
    const int16_t attribute = pc.attributes[3][0];
    return gSpeedTable[std::clamp<int>(attribute, 12, kSpeedTableSize - 1)];
}

}  // namespace

// Starts from 80 and stays within 5 to 100: parts of 10, 5 and 0 give 95, while parts adding up to
// 40 give 120, shown as 100.
int CharSheet_HitPercent(const PCRecord& pc) {
    const int sum = pc.derived1 + pc.bonusTotals[1] + Total(0) + 80;
    return std::clamp(sum, 5, 100);
}

// Writes "low-high" and returns `out`, so a call can stand as a printf argument; `out` must hold
// 32 bytes. An empty or null slot falls back to the first natural weapon. With count 2, sides 6
// and bonuses of 3 in total the range is 5 to 15.
char* PC_FormatDamageRange(const PCRecord& pc, int slot, int bonus, char* out) {
    const ItemInstance* item = PC_Slot(pc, slot);
    if (!item || item->itemId == 0) item = &pc.naturalWeapons[0];
    const ItemDef& def = Item_Def(item->itemId);
    const int64_t add = static_cast<int64_t>(def.damageBonus) + DamageBonus(pc) + bonus;
    int64_t low = def.damageCount + add;
    int64_t high = static_cast<int64_t>(def.damageCount) * def.damageSides + add;
    const double p = pc.bonusTotals[3] + Total(1);
    // The percentage is taken from each end separately and cut toward zero before it is added: at
    // 10 percent, 5 gains 0 and 15 gains 1, so 5-15 becomes 5-16.
    low += static_cast<int64_t>(std::trunc(static_cast<double>(low) * p * 0.01));
    high += static_cast<int64_t>(std::trunc(static_cast<double>(high) * p * 0.01));
    std::snprintf(out, 32, "%lld-%lld", static_cast<long long>(low), static_cast<long long>(high));
    return out;
}

void CharSheet_LineValue(const PCRecord& pc, int row, int line, char* out, int outBytes) {
    (void)row;
    const size_t n = static_cast<size_t>(outBytes);
    out[0] = '\0';
    switch (line) {
        case 0:
            std::snprintf(out, n, "(%s %d)  %d%c", SysString(kLevelWord), pc.level, CharSheet_HitPercent(pc), '%');
            break;
        case 1: {
            char main[32], off[32];
            PC_FormatDamageRange(pc, pc.weaponSlots[0], HandBonus(pc, pc.weaponSlots[0]), main);
            // Slot -1 means no second weapon, and only the first range is shown. Each range needs
            // its own buffer because the final format reads both.
            if (pc.weaponSlots[1] != -1)
                std::snprintf(out, n, "%s/%s", main,
                              PC_FormatDamageRange(pc, pc.weaponSlots[1], HandBonus(pc, pc.weaponSlots[1]), off));
            else
                std::snprintf(out, n, "%s", main);
            break;
        }
        case 2:
            // The sum is kept in hundredths: 250 is shown as 2.50.
            std::snprintf(out, n, "%3.2f", (pc.derived3 + pc.bonusTotals[6] + Total(2)) * 0.01);
            break;
        // The division is between integers, so the result moves in steps of 100 before the trait
        // total is added. With a reference of 300, a speed of 200 gives 500 / 200 = 2 and "+100";
        // a speed of 600 gives 0 and "-100". The floor of 200 also keeps the divisor from reaching
        // zero.
        case 3: {
            // Whole numbers, as the sheet has always shown it.
            const int a = (800 - SpeedReference(pc)) / std::max(pc.speedValue + pc.bonusTotals[4], 200);
            const int v = Total(3) - static_cast<int>(std::trunc(100 - std::trunc(a * 100.0)));
            std::snprintf(out, n, "%s%d", v >= 0 ? "+" : "", v);
            break;
        }
        case 4: {
            // The attribute's share shrinks as the level grows: 50 gives 10.00 at level 1 and 50 *
            // 0.2 / 1.1 = 9.09 at level 11. Bonuses are added after the division, so level does
            // not weaken them.
            double first = pc.attributes[3][0] * 0.2 / ((pc.level - 1) * 0.01 + 1) + pc.bonusTotals[2] + Total(4);
            first = std::max(first, 0.0);
            double second = 0.0;
            // Without a block value the second figure stays 0. Otherwise half the level of the
            // skill required by the item in slot 131 is added: block 10, skill level 4 and
            // character level 10 give (2 + 10) / 2 = 6.00.
            const int block = BlockValue(pc);
            if (block > 0) {
                const ItemInstance* main = PC_Slot(pc, kMainHandSlot);
                const int skill = main && main->itemId ? Item_Def(main->itemId).requiredSkill : -1;
                const int level = skill >= 0 && skill < kPCSkills ? pc.skills[skill].level : 0;
                second = std::max((level * 0.5 + block) / (pc.level * 0.1 + 1), 0.0);
            }
            std::snprintf(out, n, "%2.02f%c%2.02f", first, '/', second);
            break;
        }
        case 5:
            std::snprintf(out, n, "%d", pc.derived5 + pc.bonusTotals[5] + Total(5));
            break;
        default:
            break;
    }
}

// Draws one of two layouts: plain attributes with the six derived lines, or, when charHasPoints is
// 1, the attribute panel with its buttons. Returns the next free mouse field, which the caller
// must pass on.
int UI_DrawCharacterSheet(const PCRecord& pc, int x, int y, int nextField) {
    PC_SumTraitBonuses(pc);
    Cards_DrawNameAndHeader(pc, x, y);
    const bool points = gHud.charHasPoints == 1;
    QRTZ_GUI_DrawAreaId(kSheetPage, points ? kAttrPanelPoints : kAttrPanel, x, y);
    char text[64];
    for (int k = 0; k < kHudAttributes; ++k) {
        const int ry = y + 72 + kRowPitch * k, line = ry + kRowBaseline;
        GUIText_DrawWhite(kLabelFont, SysString(kAttributeNames + k), x + 52, line);
        if (!points) {
            std::snprintf(text, sizeof text, "%d", pc.attributes[k][0]);
            Cards_TextRight(kValueFont, text, x + 224, line);
            continue;
        }
        const int pending = gHud.attrPending[k];
        // Pending points are only added for display; the record keeps its old value until
        // PC_ApplyAttributePoints.
        std::snprintf(text, sizeof text, "%d", pc.attributes[k][0] + pending);
        ScreenText_Centred(pending > 0 ? kRaisedFont : kValueFont, text, x + 283, line);
        const int32_t hover = gHud.hoverAttribute;
        // The low byte holds the row and the flag bits tell which button is lit; -1 means no
        // hover.
        const bool hoverRow = hover != -1 && (hover & 0xFF) == k;
        if (hoverRow && (hover & kHudAttrLower)) QRTZ_GUI_DrawAreaId(kSheetPage, kMinusLitArea, x + 242, ry);
        if (hoverRow && (hover & kHudAttrRaise)) QRTZ_GUI_DrawAreaId(kSheetPage, kPlusLitArea, x + 302, ry);
    }
    // The buttons from the last row up: a button is 27 high and the rows 18 apart, so the row
    // below would otherwise take the lower part of each button (the first field found wins).
    for (int k = kHudAttributes - 1; points && k >= 0; --k) {
        const int ry = y + 72 + kRowPitch * k;
        // Minus exists only where a pending point can be taken back, and plus only while unspent
        // points remain, so with the last point placed a row can still be lowered.
        if (gHud.attrPending[k] > 0)
            nextField = Cards_AddField(nextField, kFieldAttrLower + k, x + 242, ry, kButtonW, kButtonH);
        if (pc.attributePoints > 0)
            nextField = Cards_AddField(nextField, kFieldAttrRaise + k, x + 302, ry, kButtonW, kButtonH);
    }
    std::snprintf(text, sizeof text, "%d%c%d", pc.hitPoints, '/', pc.maxHitPoints);
    GUIText_DrawWhite(kLabelFont, SysString(kHealthLabel), x + kVitalLabelX, y + 547);
    Cards_TextRight(kValueFont, text, x + kVitalValueRight, y + 547);
    std::snprintf(text, sizeof text, "%d%c%d", pc.mana, '/', pc.maxMana);
    GUIText_DrawWhite(kLabelFont, SysString(kManaLabel), x + kVitalLabelX, y + 565);
    Cards_TextRight(kValueFont, text, x + kVitalValueRight, y + 565);
    std::snprintf(text, sizeof text, "%d", pc.armourTotal + pc.shieldArmour);
    GUIText_DrawWhite(kLabelFont, SysString(kArmourLabel), x + kArmourLabelX, y + 547);
    Cards_TextRight(kValueFont, text, x + kArmourValueRight, y + 547);
    if (points) {
        std::snprintf(text, sizeof text, "%d", pc.attributePoints);
        GUIText_DrawWhite(kLabelFont, SysString(kPointsLabel), x + kPointsLabelX, y + 85);
        Cards_TextRight(kValueFont, text, x + kPointsValueRight, y + 85);
        // Leaves before the derived lines, whose labels from x + 272 would run over the plus
        // buttons at x + 302.
        return nextField;
    }
    for (int i = 0; i < 6; ++i) {
        const int ry = y + 85 + kRowPitch * i;
        CharSheet_LineValue(pc, -1, i, text, sizeof text);
        GUIText_DrawWhite(kLabelFont, SysString(kLineLabels + i), x + 272, ry);
        Cards_TextRight(kValueFont, text, x + 444, ry);
    }
    return nextField;
}

int UI_DrawCharacterCard(int row, int nextField) {
    if (row < 0 || row >= kPartySize) return nextField;
    const PCRecord& pc = gPCData[row];
    QRTZ_GUI_DrawAreaId(kSheetPage, kCardArea, kCardX, kCardY);
    nextField = UI_DrawCharacterSheet(pc, kCardX, kCardY, nextField);
    for (int slot = kFirstEquipSlot; slot <= kLastEquipSlot; ++slot) {
        const bool left = slot <= kLeftColumnLast;
        const int x = left ? kLeftColumnX : kRightColumnX;
        // Seven slots per column, each counted from its own first slot: 120 and 127 both start at
        // y 349, 126 and 133 both end at 679.
        const int y = kSlotTop + kSlotPitch * (slot - (left ? kFirstEquipSlot : kLeftColumnLast + 1));
        const ItemInstance& item = pc.inventory[slot];
        if (item.itemId != 0) Cards_DrawIcon(Item_Def(item.itemId).iconId, x, y, HUD_Carried() == slot, kHeldGreySlot);
        if (gHud.hoverInventory == slot) {
            QRTZ_GUI_DrawAreaId(kHoverFramePage, kHoverFrameArea, x, y);
            if (item.itemId != 0) {
                gTipInvSlot = slot;
                gTipAnchor[TIPANCHOR_INVENTORY] = {x + 62, -y};
            }
        }
        // Empty slots get a field too.
        nextField = Cards_AddField(nextField, kSlotField + slot, x, y, kCell, kCell);
    }
    return Cards_CloseButton(kSheetPage, kCloseArea, Cards_Highlit(kCloseLit), kCloseField, nextField);
}

// Moves the pending points into the record and clears them, so a second call changes nothing and
// sends nothing. A row outside the party returns early and leaves them pending.
void PC_ApplyAttributePoints(int row) {
    if (row < 0 || row >= kPartySize) return;
    PCRecord& pc = gPCData[row];
    bool spent = false;
    for (int k = 0; k < kHudAttributes; ++k) {
        const int pending = gHud.attrPending[k];
        // Both stored values of the attribute rise together, though the sheet shows only the
        // first. The sum is formed as int and capped, so 32760 + 10 becomes 32767 and does not
        // wrap in 16 bits.
        for (int v = 0; v < 2 && pending > 0; ++v)
            pc.attributes[k][v] = static_cast<int16_t>(std::min(pc.attributes[k][v] + pending, 32767));
        spent |= pending > 0;
        gHud.attrPending[k] = 0;
    }
    gHud.hoverAttribute = -1;
    // Closing the sheet without a spent point changes nothing the other machines hold.
    if (spent) NetMsg_PCATTR(row);
}
