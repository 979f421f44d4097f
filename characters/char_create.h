// Character creation: the modal screen that shows the roster hero of a mode or builds a new
// one (race and sex, class, appearance, extra attribute points, a creation trait, a name),
// with a 3D preview of the hero beside the choices. A hero made here is written
// to roster slot 0 before the screen returns.
#pragma once

#include <cstdint>

struct CardView;
struct PCRecord;

constexpr int kCharCreateRaceChoices = 9;     // race/sex choices 0..8
constexpr int kCharCreateClasses = 4;         // the class list {1, 2, 3, 4}
constexpr int kCharCreateAppearanceRows = 4;  // mirrored, skin, hair style, hair colour
constexpr int kCharCreateNameBytes = 32;      // a name holds at most 31 characters
constexpr int kCharCreatePreviewInfo = 1;     // model-info index of the preview body

// Steps of the screen.
constexpr int CCSTEP_SHOW = 0;    // showing a hero (a roster hero or the default one)
constexpr int CCSTEP_CREATE = 1;  // choosing
constexpr int CCSTEP_NAME = 4;    // typing the name

// Mouse field codes of the screen (the low bits name the entry).
constexpr int32_t CCFIELD_TRAIT = 0x1000000;       // + trait 0..39
constexpr int32_t CCFIELD_APPEARANCE = 0x8000000;  // + row, with CCFIELD_NEXT or CCFIELD_PREV
constexpr int32_t CCFIELD_ATTRIBUTE = 0x80000;     // + attribute, with CCFIELD_NEXT (plus) or CCFIELD_PREV (minus)
constexpr int32_t CCFIELD_RACE = 0x4000000;        // + choice 0..8
constexpr int32_t CCFIELD_CLASS = 0x20000000;      // + class 1..4
constexpr int32_t CCFIELD_BUTTON = 0x400000;       // + menu button 1..5
constexpr int32_t CCFIELD_NEXT = 0x100;
constexpr int32_t CCFIELD_PREV = 0x200;

// Menu buttons.
constexpr int CCBUTTON_NEXT = 1;
constexpr int CCBUTTON_USE = 3;
constexpr int CCBUTTON_NEW = 4;
constexpr int CCBUTTON_BACK = 5;

// Runs the screen for roster slot `mode` (2 multiplayer, 1 single player, 0 the hero being
// made); returns the roster slot of the hero chosen or made, -1 when the player backs out.
int CharCreate_Run(int mode, int fromNetworkPage);
// Draws one frame of the screen for `step` and registers its mouse fields from `firstField`
// on; returns the next free field number.
int CharCreate_Draw(const PCRecord* pc, int step, int firstField);
// Modal name entry into `name` (at most `maxLength` characters, cut to what fits `width` in
// `font`); ends on Enter, Escape or a menu button. The pressed button (or -1) is left in
// gCharCreateNameButton for the caller.
void CharCreate_NameEntry(PCRecord* pc, char* name, int font, int x, int y, int width, int maxLength,
                          int fromNetworkPage);
extern int32_t gCharCreateNameButton;
// The race of a race/sex choice and its sex; any other choice gives race 0, sex 0.
int CharCreate_RaceChoice(int choice, int* sex);

// 1 when the screen is wider than the 4:3 layout area.
int UI_IsWideScreen();
// The help box of game texts 5181..5190, centred on the screen moved by (dx, dy).
void UI_ShowHelpBox(int dx, int dy);
// The same help box where other screens show it (the session page): texts 5181..5190 in a
// box centred on the screen's middle moved by dx (kept 32 inside both edges), its top at half
// the screen height + dy - 60.
void CharHelp_ShowTooltip(int dx, int dy);

// The 3D preview: one body object with its skin and a hair or mane object.
void CharCreate_InitPreviewView(CardView* view);
void CharCreate_LoadPreview(int modelKind, int modelInfoIndex, int hairModel, int hairAttachFlags, int skinVariant,
                            int hairColour);
void CharCreate_FreePreview(int modelInfoIndex);
void CharCreate_DrawPreview();
void CharCreate_SetPreviewSkin(int modelKind, int skinVariant, int hairColour);
// The item model number of the hair the preview wears (0 for none) and its attach flags.
int CharCreate_PreviewHair(int modelKind, int skinVariant, int hairStyle, int hairColour, int* attachFlags);
void CharCreate_LoadPreviewHair(int hairModel, int attachFlags);
void CharCreate_FreePreviewHair();
void CharCreate_DrawPreviewHair();
// The preview light: placed relative to the model, range and colour of the preview.
void CharCreate_SetLight();
