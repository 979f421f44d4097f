// Character creation's drawing: the panel with the hero's name and titles, the races,
// classes, attributes, traits and appearance rows, the menu buttons, and the mouse fields
// of the step. Also the wide-screen test and the help box the network pages show.
#include <algorithm>
#include <cstdio>

#include "characters/char_create.h"
#include "characters/char_create_local.h"
#include "characters/pc_traits.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "render/string_files.h"
#include "render/virtual_screen.h"
#include "screens/hud_pages.h"
#include "shell/str_helpers.h"

namespace {

// Paints one frame of the creation screen and registers its mouse fields in the same pass.
// CharCreate_Draw lays down the backdrop and panel, then hands the record and the step to one
// helper per group. In the create and name steps the helpers mix the record with the pending
// choices in gCharCreate; in other steps they show the record's own values. Choice fields are
// added only in the create step, beside the art they cover, so the name step looks the same but
// takes no choices. The help box and wide-screen test stand apart from this flow.
constexpr int kCreatePage = 12;
constexpr int kClassIconPage = 10;
constexpr int kTraitIconPage = 27;
constexpr int kAreaPanel = 55;
constexpr int kAreaPrevArrow = 57;
constexpr int kAreaNextArrow = 58;
constexpr int kAreaMinus = 59;
constexpr int kAreaPlus = 60;
constexpr int kAreaBackdrop = 201;
constexpr int kAreaBackdropWide = 209;
constexpr int kBackdropPage = 36;
constexpr int kBackdropPageWide = 37;
constexpr int kTextBytes = 128;

// Fonts.
constexpr int kTitleFont = 32;
constexpr int kSubtitleFont = 37;
constexpr int kLabelFont = 33;
constexpr int kOwnClassFont = 38;
constexpr int kClassFont = 47;
constexpr int kHelpFont = 13;

// Game texts.
constexpr int kTextAttribute = 1100;
constexpr int kTextRace = 1300;
constexpr int kTextClass = 1400;
constexpr int kTextSex = 1500;
constexpr int kTextAppearanceLabel = 5123;
constexpr int kTextMirrored = 5171;
constexpr int kTextHelpFirst = 5181;
constexpr int kTextHelpLast = 5190;
constexpr int kTextLevel = 5194;
constexpr int kTextSkin = 5208;
constexpr int kTextHairStyle = 5209;
constexpr int kTextHairColour = 5210;
constexpr int kTextPool = 5211;
constexpr int kTextClassCaption = 5212;
constexpr int kTextCreateTitle = 5213;
constexpr int kTextCreateSubtitle = 5214;
constexpr int kTextButton[6] = {0, 5270, 0, 5272, 5269, 5271};  // by menu button 1..5

// Layout on the virtual screen.
constexpr int kPanelX = 15, kPanelY = 15;
constexpr int kTitleCentreX = 241;
constexpr int kNameX = 122;
constexpr int kTitleY = 50, kSubtitleY = 67;
constexpr int kButtonLeftX = 16, kButtonUseX = 910, kButtonBackX = 1095, kButtonY = 948;
constexpr int kButtonW = 169, kButtonH = 52;
constexpr int kRaceX = 34, kRaceY = 92, kRaceW = 70, kRaceH = 77, kRacePitchX = 84, kRacePitchY = 84, kRacesPerRow = 5;
constexpr int kRaceSrcX = 2, kRaceSrcY = 790, kRaceSrcPitch = 72;  // race icons of the page art, in choice order
constexpr int kRaceNameY = 264;
constexpr int kClassX = 40, kClassY = 296, kClassPitch = 106, kClassIcon = 52;
// With the icons at y 296 the class name stands at 365 and the caption at 383, which keeps both
// above the first attribute row at 404.
constexpr int kClassNameDy = kClassIcon + 17, kClassCaptionDy = kClassIcon + 35;  // baselines under the icon
constexpr int kClassIconSrcX = 612, kClassIconSrcY = 320, kClassIconPitch = 54, kClassIconsPerRow = 7;
constexpr int kAttributeY = 404, kAttributePitch = 24, kAttributeNameX = 40, kAttributeValueX = 250;
constexpr int kMinusX = 300, kPlusX = 330, kStepW = 24, kStepH = 19;
// The rows' texts stand on their y; the step buttons and arrows lie level with the text.
constexpr int kStepDy = -15;
// The last of the six attribute rows stands at 404 + 5 * 24 = 524, so another row would land at
// 548 and run into this line.
constexpr int kPoolY = 552;
constexpr int kAppearanceY = 596, kAppearancePitch = 26, kAppearanceLabelX = 40;
constexpr int kPrevArrowX = 193, kNextArrowX = 401, kArrowW = 24, kArrowH = 19;
// Halfway between the outer edges of the two arrows: (193 + 401 + 24) / 2 = 309. Moving an arrow
// means working this out again.
constexpr int kValueCentreX = 309;
constexpr int kTraitX = 20, kTraitY = 728, kTraitPitchX = 38, kTraitPitchY = 48, kTraitsPerRow = 12;
constexpr int kTraitW = 35, kTraitH = 44, kTraitSrcPitchX = 36, kTraitSrcPitchY = 46, kTraitsPerSrcRow = 14;
// This is four source rows of 46, so the plain icons have room for 4 * 14 = 56 traits; a plain
// icon numbered 56 would be read from the lit icon of trait 0.
constexpr int kTraitLitRow = 184;  // the selected trait's icon lies this much lower
constexpr int kShownTraits = 8;    // traits drawn for a finished hero

// Str_TitleCase works in place, so the text is first copied into the caller's buffer and the
// string table stays as it was. Text longer than the buffer is cut.
void TitleCase(int id, char* out, size_t size) {
    std::snprintf(out, size, "%s", SysString_Text(id));
    Str_TitleCase(out);
}

int AddField(int32_t id, int x, int y, int w, int h) { return Mouse_AddField(id, x, y, w, h); }

void DrawTitles(const PCRecord& pc, int step) {
    char text[kTextBytes];
    if (step == CCSTEP_CREATE || step == CCSTEP_NAME) {
        TitleCase(kTextCreateTitle, text, sizeof text);
        GUIText_DrawCentred(kTitleFont, text, kTitleCentreX, kTitleY, 0);
        TitleCase(kTextCreateSubtitle, text, sizeof text);
        GUIText_DrawCentred(kSubtitleFont, text, kTitleCentreX, kSubtitleY, 0);
        return;
    }
    // The precision stops the read at the size of the name field, so a name that fills it with no
    // closing zero is not read past its end.
    std::snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof pc.name), pc.name);
    Str_TitleCase(text);
    GUIText_Draw(kTitleFont, text, kNameX, kTitleY, 0xFFFFFF);
    // Only the first class byte is named here; DrawClasses shows the others.
    std::snprintf(text, sizeof text, "%s %d - %s %s", SysString_Text(kTextLevel), pc.level,
                  SysString_Text(kTextRace + pc.race), SysString_Text(kTextClass + pc.classBytes[0]));
    Str_TitleCase(text);
    GUIText_Draw(kSubtitleFont, text, kNameX, kSubtitleY, 0xFFFFFF);
}

// The id joins the button number to CCFIELD_BUTTON. The name box tests that bit and takes the
// number back with & 0xFF, so button numbers must fit the low byte.
void DrawButton(int button, int x) {
    const int32_t id = CCFIELD_BUTTON + button;
    QRTZ_GUI_DrawButton(id, gCharCreate.litButton == button ? 2 : 0, x, kButtonY, SysString_Text(kTextButton[button]),
                        gMouseFieldCount);
}

// Back is drawn in each step, which also gives the name box a button to end on. New and Next share
// the left place, one for a hero on show and the other for creation.
void DrawButtons(int step) {
    const bool showing = step == CCSTEP_SHOW || step == 5;
    if (showing && gCharCreate.showNewHero) DrawButton(CCBUTTON_NEW, kButtonLeftX);
    if (step == CCSTEP_CREATE) DrawButton(CCBUTTON_NEXT, kButtonLeftX);
    DrawButton(CCBUTTON_BACK, kButtonBackX);
    if (showing && gCharCreate.showUseHero) DrawButton(CCBUTTON_USE, kButtonUseX);
}

void DrawClasses(const PCRecord& pc, int step) {
    char text[kTextBytes];
    const bool creating = step == CCSTEP_CREATE || step == CCSTEP_NAME;
    for (int i = 0; i < kCharCreateClasses; ++i) {
        // During creation the columns list the classes on offer, counted from 1; otherwise they
        // list the class bytes of the hero.
        const int heroClass = creating ? CharCreate_ClassOfIndex(i) : pc.classBytes[i];
        // A byte below 1 is an empty class slot. Its column stays blank, because x follows the
        // slot number and later classes do not move up.
        if (heroClass < 1) continue;
        const int x = kClassX + kClassPitch * i;
        const int icon = heroClass - 1;
        // Classes count from 1 but the icons from 0, seven to a row. Class 8 becomes icon 7, in
        // column 0 of row 1, read from 612, 374.
        QRTZ_GUI_DrawArea(kClassIconPage, x, kClassY, kClassIconSrcX + kClassIconPitch * (icon % kClassIconsPerRow),
                          kClassIconSrcY + kClassIconPitch * (icon / kClassIconsPerRow), kClassIcon, kClassIcon);
        TitleCase(kTextClass + heroClass, text, sizeof text);
        const bool own = heroClass == pc.classBytes[0];
        GUIText_DrawCentred(own ? kOwnClassFont : kClassFont, text, x, kClassY + kClassNameDy, kClassIcon);
        if (own) {
            TitleCase(kTextClassCaption, text, sizeof text);
            GUIText_DrawCentred(kClassFont, text, x, kClassY + kClassCaptionDy, kClassIcon);
        }
        // The field code carries the class number itself, not the column index.
        if (step == CCSTEP_CREATE) AddField(CCFIELD_CLASS + heroClass, x, kClassY, kClassIcon, kClassIcon);
    }
}

void DrawAttributes(const PCRecord& pc, int step) {
    char text[kTextBytes];
    const bool creating = step == CCSTEP_CREATE || step == CCSTEP_NAME;
    for (int a = 0; a < kCharCreateAttributes; ++a) {
        const int y = kAttributeY + kAttributePitch * a;
        TitleCase(kTextAttribute + a, text, sizeof text);
        GUIText_Draw(kLabelFont, text, kAttributeNameX, y, gCharCreate.litAttribute == a ? 0xFFE080 : 0xFFFFFF);
        // Points spent during creation are held in gCharCreate.increments and not yet in the
        // record, so they are added for display only: a base of 10 with 2 spent shows 12. A
        // finished hero shows the record's value alone.
        const int value = pc.attributes[a][0] + (creating ? gCharCreate.increments[a] : 0);
        std::snprintf(text, sizeof text, "%d", value);
        GUIText_Draw(kLabelFont, text, kAttributeValueX, y, 0xFFFFFF);
        // The name step still shows the pending values but gets no step buttons, so they cannot
        // change while the name is typed.
        if (step != CCSTEP_CREATE) continue;
        const int stepY = y + kStepDy;
        QRTZ_GUI_DrawAreaId(kCreatePage, kAreaMinus, kMinusX, stepY);
        // The code is a sum of group, direction and attribute index. The plus button differs only
        // in its direction part.
        AddField(CCFIELD_ATTRIBUTE + CCFIELD_PREV + a, kMinusX, stepY, kStepW, kStepH);
        QRTZ_GUI_DrawAreaId(kCreatePage, kAreaPlus, kPlusX, stepY);
        AddField(CCFIELD_ATTRIBUTE + CCFIELD_NEXT + a, kPlusX, stepY, kStepW, kStepH);
    }
    // The points left come from the pending pool during creation and from the record afterwards.
    std::snprintf(text, sizeof text, "%s %d", SysString_Text(kTextPool),
                  creating ? gCharCreate.pool : static_cast<int>(pc.attributePoints));
    Str_TitleCase(text);
    GUIText_Draw(kLabelFont, text, kAttributeNameX, kPoolY, 0xFFFFFF);
}

// The index places the icon on screen and the trait number picks its art, and the two grids differ
// in width. Trait 15 at index 13 is drawn at 58, 776 from source 38, 48, or from 38, 232 when
// selected.
void DrawTraitIcon(int trait, int index, bool selected, bool field) {
    const int x = kTraitX + kTraitPitchX * (index % kTraitsPerRow);
    const int y = kTraitY + kTraitPitchY * (index / kTraitsPerRow);
    const int srcX = 2 + (trait % kTraitsPerSrcRow) * kTraitSrcPitchX;
    const int srcY = 2 + (trait / kTraitsPerSrcRow) * kTraitSrcPitchY + (selected ? kTraitLitRow : 0);
    QRTZ_GUI_DrawArea(kTraitIconPage, x, y, srcX, srcY, kTraitW, kTraitH);
    if (field) AddField(CCFIELD_TRAIT + trait, x, y, kTraitW, kTraitH);
}

void DrawTraits(const PCRecord& pc, int step) {
    int shown = 0;
    if (step == CCSTEP_CREATE || step == CCSTEP_NAME) {
        // The count goes up only for a trait on offer, so the icons close up with no gaps although
        // the field codes keep the real trait numbers. With no trait selected, gCharCreate.trait
        // is -1 and matches none.
        for (int t = 0; t < kTraitOffers; ++t)
            if (gTraitOffers[t]) DrawTraitIcon(t, shown++, t == gCharCreate.trait, step == CCSTEP_CREATE);
        return;
    }
    // The limit of eight stays below the twelve icons of a row, so a finished hero's traits take a
    // single row.
    for (int t = 0; t < kTraitOffers && shown < kShownTraits; ++t)
        if (PCRec_TestTrait(&pc, t)) DrawTraitIcon(t, shown++, false, false);
}

void DrawRaces(const PCRecord& pc, int step) {
    char text[kTextBytes];
    for (int c = 0; c < kCharCreateRaceChoices; ++c) {
        // Five icons to a row: choice 6 falls in column 1 of row 1, at 118, 176. The source art is
        // one long strip, so there the choice number alone sets the place.
        const int x = kRaceX + kRacePitchX * (c % kRacesPerRow);
        const int y = kRaceY + kRacePitchY * (c / kRacesPerRow);
        QRTZ_GUI_DrawArea(kCreatePage, x, y, kRaceSrcX + kRaceSrcPitch * c, kRaceSrcY, kRaceW, kRaceH);
        if (step == CCSTEP_CREATE) AddField(CCFIELD_RACE + c, x, y, kRaceW, kRaceH);
    }
    // The icons carry no mark for the chosen race, so this line is what tells the player the race
    // and sex now in the record.
    std::snprintf(text, sizeof text, "%s %s", SysString_Text(kTextRace + pc.race), SysString_Text(kTextSex + pc.sex));
    Str_TitleCase(text);
    GUIText_DrawCentred(kLabelFont, text, kPanelX, kRaceNameY, gGUIAreas[kAreaPanel].width);
}

// Style and colour values are shown as letters that wrap after 26: 0 gives A, 25 gives Z and 26
// gives A again. A row number outside 0 to 2 is read as hair colour.
void AppearanceValue(const PCRecord& pc, int row, char* out, size_t size) {
    switch (row) {
        case 0:
            std::snprintf(out, size, "%s", SysString_Text(kTextMirrored + (pc.mirrored ? 1 : 0)));
            break;
        case 1:
            std::snprintf(out, size, "%s %c", SysString_Text(kTextSkin), 'A' + pc.skinVariant % 26);
            break;
        case 2:
            std::snprintf(out, size, "%s %c", SysString_Text(kTextHairStyle), 'A' + pc.hairStyle % 26);
            break;
        default:
            std::snprintf(out, size, "%s %c", SysString_Text(kTextHairColour), 'A' + pc.hairColour % 26);
            break;
    }
    Str_TitleCase(out);
}

void DrawAppearance(const PCRecord& pc, int step) {
    char text[kTextBytes];
    for (int row = 0; row < kCharCreateAppearanceRows; ++row) {
        // A row that does not apply to the race leaves its place empty, since y comes from the row
        // number; the rows below keep their positions.
        if (!CharCreate_AppearanceRowShown(row, pc.race)) continue;
        const int y = kAppearanceY + kAppearancePitch * row;
        TitleCase(kTextAppearanceLabel + row, text, sizeof text);
        GUIText_Draw(kLabelFont, text, kAppearanceLabelX, y, 0xFFFFFF);
        AppearanceValue(pc, row, text, sizeof text);
        GUIText_Draw(kLabelFont, text, kValueCentreX - GUIText_Width(kLabelFont, text) / 2, y, 0xFFFFFF);
        if (step != CCSTEP_CREATE) continue;
        const int arrowY = y + kStepDy;
        QRTZ_GUI_DrawAreaId(kCreatePage, kAreaPrevArrow, kPrevArrowX, arrowY);
        AddField(CCFIELD_APPEARANCE + CCFIELD_PREV + row, kPrevArrowX, arrowY, kArrowW, kArrowH);
        QRTZ_GUI_DrawAreaId(kCreatePage, kAreaNextArrow, kNextArrowX, arrowY);
        AddField(CCFIELD_APPEARANCE + CCFIELD_NEXT + row, kNextArrowX, arrowY, kArrowW, kArrowH);
    }
}

}  // namespace

// A difference of half a unit or less counts as equal, so a rounding remainder does not switch the
// backdrop.
int UI_IsWideScreen() { return gScreenWidth - GUI_EffectiveWidth() > 0.5 ? 1 : 0; }

void UI_ShowHelpBox(int dx, int dy) {
    int widest = 0;
    // The box is sized to its longest line, so the texts are measured in the same font they are
    // drawn in.
    for (int id = kTextHelpFirst; id <= kTextHelpLast; ++id)
        widest = std::max(widest, GUIText_Width(kHelpFont, SysString_Text(id)));
    constexpr int kLineH = 16, kMargin = 32, kPad = 13;
    const int boxW = widest + 2 * kPad;
    int x = kVirtualWidth / 2 + dx - widest / 2;
    // The right limit is applied first and the left margin last, so a box too wide for the screen
    // starts at the left margin and runs over on the right.
    x = std::max(kMargin, std::min(x, kVirtualWidth - boxW - kMargin));
    const int y = kVirtualHeight / 2 + dy - 60;
    // Both ends count: 5190 - 5181 + 1 = 10 lines, which makes the box 10 * 16 + 26 = 186 high.
    const int lines = kTextHelpLast - kTextHelpFirst + 1;
    UI_DrawFrameBox(x, y, boxW, lines * kLineH + 2 * kPad, 1);
    for (int i = 0; i < lines; ++i)
        GUIText_DrawWhite(kHelpFont, SysString_Text(kTextHelpFirst + i), x + kPad, y + kPad + kLineH * i);
}

void CharHelp_ShowTooltip(int dx, int dy) { UI_ShowHelpBox(dx, dy); }

// The record must not be null. Fields are added to those already registered, so a caller drawing
// each frame clears them first, as CharCreate_NameEntry does, and the returned count takes in
// earlier fields too.
int CharCreate_Draw(const PCRecord* pc, int step, int firstField) {
    (void)firstField;  // fields are numbered in registration order after those already in the frame
    if (UI_IsWideScreen())
        QRTZ_GUI_DrawBackdrop(kBackdropPageWide, kAreaBackdropWide);
    else
        QRTZ_GUI_DrawBackdrop(kBackdropPage, kAreaBackdrop);
    // The panel goes over the backdrop and under the texts and icons, so it has to be drawn
    // between them.
    QRTZ_GUI_DrawAreaId(kCreatePage, kAreaPanel, kPanelX, kPanelY);
    DrawTitles(*pc, step);
    DrawButtons(step);
    DrawClasses(*pc, step);
    DrawAttributes(*pc, step);
    DrawTraits(*pc, step);
    DrawRaces(*pc, step);
    DrawAppearance(*pc, step);
    return gMouseFieldCount;
}
