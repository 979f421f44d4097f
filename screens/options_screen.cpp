// The options screen: the settings tab and the key-binding tab, four buttons (settings,
// keys, restore defaults, close), run as a menu loop until it is closed.
#include <cstdio>

#include "render/card_frame.h"
#include "render/cursor.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/modal_frame.h"
#include "render/mouse_fields.h"
#include "render/string_files.h"
#include "render/virtual_screen.h"
#include "screens/screen_services.h"
#include "shell/audio.h"
#include "shell/config.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/input_devices.h"
#include "shell/keybind_page.h"
#include "shell/level_services.h"
#include "shell/options_page.h"
#include "shell/player_input.h"
#include "shell/sound_table.h"
#include "shell/str_helpers.h"

int32_t gOptionsTab = 0;

namespace {

constexpr int kTabSettings = 0;
constexpr int kTabKeys = 1;
constexpr int kMenuPage = 25;
constexpr int kAreaMenuBackdrop = 144;
constexpr int kAreaSettingsFrame = 184;
constexpr int kAreaKeysFrame = 190;
constexpr int kAreaTabCaption = 185;
constexpr int kAreaTabCaptionLit = 186;
constexpr int kKeysPage = 31;
constexpr int32_t kFieldButton = 0x2000000;  // + button number
constexpr int32_t kLitField = 0x10000;       // a lit selector or key cell: its id + this
constexpr int32_t kLitButton = 0x20000;      // a lit button: its id + this
constexpr int kButtons = 4;
// The captions of the settings, keys, restore-defaults and close buttons. 4002 and 4003 are
// the difficulty selector's first two choices, so the last two buttons take the group's
// free ids 4013 and 4014.
constexpr int kButtonCaptions[kButtons] = {4000, 4001, 4013, 4014};
constexpr int kButtonX = 260;
constexpr int kButtonStep = 200;
constexpr int kButtonY = 900;
constexpr int kTabCaptions = 3;
constexpr int kTabCaption = 4010;  // + tab caption number
constexpr int kTabCaptionX = 40;
constexpr int kTabCaptionStep = 200;
constexpr int kTabCaptionY = 62;
// The caption's baseline in its plate: the caption font's capitals stand in the plate's middle.
constexpr int kTabCaptionBaseline = 26;
constexpr int kTitleSettings = 4045;
constexpr int kTitleKeys = 4044;
constexpr int kTitleFont = 41;
constexpr int kTitleY = 20;
constexpr int kCaptionFont = 34;
constexpr int kCursorDX = 290;  // the cursor starts here from the open tab's origin
constexpr int kCursorDY = 268;
constexpr int kClickSoundRow = 23;
constexpr int kTextBytes = 128;

enum Button : int { BTN_SETTINGS = 0, BTN_KEYS = 1, BTN_DEFAULTS = 2, BTN_CLOSE = 3 };

void TitleText(int id, char* out, size_t size) {
    std::snprintf(out, size, "%s", SysString(id));
    Str_TitleCase(out);
}

}  // namespace

void Options_LayOutTab(int tab) {
    if (tab == kTabSettings) {
        Options_LayoutSliders(kOptPageX, kOptPageY);
        Options_BackupConfig();
        Options_ConfigToWidgets();
    } else {
        Keys_LayoutActions(kKeysPageX, kKeysPageY);
        Keys_ReadBindings();
    }
}

void Options_Draw(int tab, int inGame, int32_t litField) {
    char text[kTextBytes];
    if (!inGame) QRTZ_GUI_DrawAreaId(kMenuPage, kAreaMenuBackdrop, 0, 0);
    if (tab == kTabSettings)
        QRTZ_GUI_DrawAreaId(kOptPage, kAreaSettingsFrame, kOptPageX, kOptPageY);
    else
        QRTZ_GUI_DrawAreaId(kKeysPage, kAreaKeysFrame, kKeysPageX, kKeysPageY);
    TitleText(tab == kTabSettings ? kTitleSettings : kTitleKeys, text, sizeof text);
    GUIText_DrawCentred(kTitleFont, text, kVirtualWidth / 2, kTitleY, 0);
    for (int i = 0; i < kTabCaptions; ++i) {
        const int x = kTabCaptionX + kTabCaptionStep * i;
        const int area = i == tab ? kAreaTabCaptionLit : kAreaTabCaption;
        QRTZ_GUI_DrawAreaId(kOptPage, area, x, kTabCaptionY);
        TitleText(kTabCaption + i, text, sizeof text);
        GUIText_DrawCentred(kCaptionFont, text, x + gGUIAreas[area].width / 2, kTabCaptionY + kTabCaptionBaseline, 0);
    }
    if (tab == kTabSettings) {
        Options_SetCaptions();
        Options_DrawAll();
        Options_PollWidgets();
        if ((litField & kOptFieldArrow) && (litField & kLitField)) {
            const int side = (litField & kOptFieldRight) ? 1 : 0;
            Options_DrawSelector(litField & 0xFF, side, side ? kOptAreaArrowRight : kOptAreaArrowLeft);
        }
    } else {
        Keys_DrawPage(kKeysPageX, kKeysPageY);
        Keys_CaptureKey();
        Keys_RegisterFields(kKeysPageX, kKeysPageY);
    }
    for (int b = 0; b < kButtons; ++b) {
        const int32_t id = kFieldButton + b;
        const int flags = litField == id + kLitButton ? 2 : 0;
        QRTZ_GUI_DrawButton(id, flags, kButtonX + kButtonStep * b, kButtonY, SysString(Options_ButtonCaption(b)),
                            gMouseFieldCount);
    }
}

int Options_ButtonCaption(int button) { return button >= 0 && button < kButtons ? kButtonCaptions[button] : 0; }

int Options_Run(int inGame, int flag) {
    DebugLog("OPTIONS SCREEN: OPEN (tab %d)", gOptionsTab);
    VX5150_LoadGUIPage(kOptPage);
    VX5150_LoadGUIPage(kKeysPage);
    if (!inGame) VX5150_LoadGUIPage(kMenuPage);
    ModalFrame_Begin(0);
    // In the world the cursor is placed only while the mouse turns the view (no free pointer).
    if (!inGame || gCombatMode == 0) {
        const int originX = gOptionsTab == kTabSettings ? kOptPageX : kKeysPageX;
        const int originY = gOptionsTab == kTabSettings ? kOptPageY : kKeysPageY;
        Cursor_SetPosition(GUI_ScaleX(originX + kCursorDX), GUI_ScaleY(originY + kCursorDY), true);
        Cursor_Set(MPNTR_PNTR);
    }
    Mouse_ResetButtons();
    int laidOut = -1;
    int32_t lit = 0;
    bool open = true;
    while (open && !gQuitGame) {
        UIFrame_Begin(flag);
        if (laidOut != gOptionsTab) {
            Options_LayOutTab(gOptionsTab);
            laidOut = gOptionsTab;
        }
        Mouse_ClearFields();
        Options_Draw(gOptionsTab, inGame, lit);
        const int r = Mouse_Update(2);
        // The keyboard is read but no binding runs here: the page captures keys itself,
        // and Escape must reach the menu command (it is bound to the game menu).
        DI_ReadKeyboard();
        Options_SliderDrag();
        const int command = Input_ReadMenuCommand();
        lit = 0;
        const int32_t id = r != 0 ? MouseButton_Id(r > 0 ? r : -r) : 0;
        if (r < 0) {
            if (id & (kOptFieldArrow | kKeyFieldCell)) lit = id + kLitField;
            if (id & kFieldButton) lit = id + kLitButton;
        } else if (r > 0) {
            if (gOptionsTab == kTabSettings && (id & kOptFieldKnob) && !(id & kOptFieldArrow)) {
                Options_SliderGrab(id & 0xFF);
            } else if (id & kOptFieldArrow) {
                if (gOptionsTab == kTabSettings) {
                    Options_SelectorClicked(id & 0xFF, (id & kOptFieldLeft) ? -1 : 1);
                } else {
                    Sound_Play(gMonSound.handle[kClickSoundRow], 0);
                    Keys_StartEdit(id);
                }
            } else if (id & kFieldButton) {
                switch (id & 0xFF) {
                    case BTN_SETTINGS:
                        gOptionsTab = kTabSettings;
                        break;
                    case BTN_KEYS:
                        gOptionsTab = kTabKeys;
                        break;
                    case BTN_DEFAULTS:
                        if (gOptionsTab == kTabSettings)
                            Options_ResetDefaults();
                        else
                            Keys_RestoreDefaults(kKeysPageX, kKeysPageY);
                        break;
                    case BTN_CLOSE:
                        open = false;
                        break;
                    default:
                        break;
                }
            }
        }
        if (command == MENUCMD_ESCAPE || command == MENUCMD_JUMP) open = false;
        UIFrame_End();
    }
    // A drag still held when the screen closes was never applied: drop it.
    if (gOptDrag.dragging) Options_RevertToBackup();
    gKeyEdit.editing = 0;
    VX5150_ReleaseGUI(kKeysPage);
    VX5150_ReleaseGUI(kOptPage);
    ModalFrame_Begin(0);
    DebugLog("OPTIONS SCREEN: CLOSED");
    return inGame ? 1 : -1;
}
