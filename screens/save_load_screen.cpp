// The save and load screen: a save screen over the running world (from the game menu) or a
// load screen over the menu backdrop (from the main menu), run as a loop of frames until it
// is closed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "platform/sys/files.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/cursor.h"
#include "render/gui_page.h"
#include "render/gui_page_tables.h"
#include "render/gui_text.h"
#include "render/modal_frame.h"
#include "render/mouse_fields.h"
#include "render/string_files.h"
#include "render/video_texture.h"
#include "render/virtual_screen.h"
#include "screens/save_load.h"
#include "screens/save_load_local.h"
#include "screens/text_entry_box.h"
#include "screens/text_format.h"
#include "shell/audio.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/game_data.h"
#include "shell/game_loop.h"
#include "shell/input_devices.h"
#include "shell/level_services.h"
#include "shell/player_input.h"
#include "shell/spoke.h"
#include "shell/str_helpers.h"

namespace saveload {
// Runs the save and load screen as a loop of frames around one shared state, gScreen. Each frame
// rebuilds the list if asked, reads the details of the entry to show, draws everything while
// registering its mouse fields, and then lets TakeInput act on the field and menu command. Actions
// do not leave the loop themselves: CloseWith clears `open` and records the result and the next
// game state. After the loop SaveLoad_Run frees the list, makes the exit's quick save if one was
// asked for, and only then sets gGameState.
Screen gScreen = {};
}

namespace {

using namespace saveload;

constexpr const char* kSaveFolder = "Save";
constexpr int kMenuPage = 25, kAreaMenuBackdrop = 144;
constexpr int kPanelPage = 28;
constexpr int kAreaPanel = 168, kAreaDivider = 169, kAreaArrowUp = 170, kAreaArrowDown = 171, kAreaThumb = 172;
constexpr int kAreaArrowUpLit = 173, kAreaArrowDownLit = 174, kAreaSelected = 175, kAreaEntry = 176;
constexpr int kTitleSave = 3028, kTitleLoad = 3029;
constexpr int kSubtitleSave = 5267, kSubtitleLoad = 5268;
constexpr int kButtonSave = 3030, kButtonLoad = 3035;  // + button number
constexpr int kTextTagButton = 3033;                   // the caption of the tag button
constexpr int kTextMember = 3046, kTextNewSave = 3047, kTextNewSaveTagged = 3048;
constexpr int kTitleFont = 41, kSubtitleFont = 34;
constexpr int kFontLine1 = 33, kFontLine2 = 34, kFontMember = 36;
constexpr int kNewMemberStep = 18, kStoredMemberStep = 15;
constexpr int kListX = kPanelX + 12;
constexpr int kArrowX = kListX + kEntryW + 8;
constexpr int kTrackTop = kEntryTop + kArrowSide;
constexpr int kSubtitleY = kPanelY + 26;
constexpr int kDividerY = kPanelY + 36;
constexpr int kMemberColumnStep = 150;  // a party too large for one column goes on in a second
constexpr int kButtonY = kPanelY + kPanelH + 8;
constexpr int kButtonStep = 172;
constexpr int kTagPromptFont = 35, kTagX = 640, kTagY = 512, kTagWidth = 240;
constexpr const char* kTagPrompt = "Enter Savegame Description Tag";
constexpr int kSoundRefused = 22;
constexpr int kTitleBytes = 128;

// The buttons each screen shows.
constexpr int kSaveButtons[] = {BTN_SAVE, BTN_QUIT, BTN_CLOSE, BTN_EXIT};
// There is no load button: a click on the entry already selected loads it.
constexpr int kLoadButtons[] = {BTN_CLOSE};

// Centres the row on x 640. Five places start at 210 and go on to 898 in steps of 172; a single
// one starts at 554.
int ButtonX(int place, int count) { return 640 - (count * kButtonStep) / 2 + place * kButtonStep; }

// Lines past kPaneLines are dropped, and longer text is cut to the line's buffer.
void AddLine(Pane* pane, int font, int x, int y, const char* text) {
    if (pane->count >= kPaneLines) return;
    PaneLine& l = pane->lines[pane->count++];
    l.font = font;
    l.x = x;
    l.y = y;
    std::snprintf(l.text, sizeof l.text, "%s", text);
}

// The place of party member line `i` whose first line lies at `firstY`: a column of lines
// `step` apart down to the pane's bottom, then a second column beside it.
void MemberPlace(int i, int firstY, int step, int* x, int* y) {
    // New-save members start 88 pixels above the pane's bottom and go 18 apart, so 88 / 18 + 1
    // gives 5 to a column; stored members start 91 above it at 15 apart, which gives 7. At least 1
    // keeps the divisions below valid.
    const int perColumn = std::max(1, (kPaneBottom - firstY) / step + 1);
    *x = kPaneTextX + (i / perColumn) * kMemberColumnStep;
    *y = firstY + (i % perColumn) * step;
}

// `text` drawn cut to what fits `width` pixels of its font.
void DrawCut(int font, const char* text, int x, int y, int width) {
    // Works on a copy, because the cut is made by writing a terminator into the text.
    char shown[128];
    std::snprintf(shown, sizeof shown, "%s", text);
    shown[GUIText_CharsInWidth(font, shown, width)] = '\0';
    GUIText_Draw(font, shown, x, y, 0xFFFFFF);
}

// The highest first entry that still fills the view: 7 with 12 saves, 0 with five or fewer.
int MaxFirst() { return std::max(0, gSaveListCount - kVisibleEntries); }

void Scroll(int step) {
    gScreen.first = std::clamp(gScreen.first + step, 0, MaxFirst());
    // The arrow lights for the wheel and the keys too, and also when the list is already at its
    // end.
    gScreen.arrowLitMs[step < 0 ? 0 : 1] = kArrowLitMs;
}

// The thumb follows the mouse along its track; letting go of the left button ends the drag.
void DragThumb() {
    if (DI_MouseButton(0) == 0) {
        gScreen.dragging = 0;
        return;
    }
    // The mouse is in screen pixels and the track in virtual ones, so its height is converted
    // first; a scaled height of 0 gives 0 instead of a division by zero.
    const int virtualY = GUI_ScaleY(kVirtualHeight) > 0 ? gMouse.y * kVirtualHeight / GUI_ScaleY(kVirtualHeight) : 0;
    const int at = std::clamp(virtualY - kTrackTop, 0, kTrackHeight);
    const int steps = gSaveListCount - kVisibleEntries;
    // The track is 240 high. With 15 saves there are 10 steps of 24 pixels, so a mouse 60 pixels
    // down gives 2.5, cut to entry 2. With five saves or fewer there is nothing to scroll.
    gScreen.first = steps > 0 ? std::clamp(static_cast<int>(at / (static_cast<double>(kTrackHeight) / steps)), 0, steps) : 0;
}

void CloseWith(int result, int state) {
    gScreen.open = 0;
    gScreen.result = result;
    // A state of 0 leaves gScreen.nextState as it is, so closing without a state does not erase
    // one already chosen.
    if (state) gScreen.nextState = state;
}

void EditTag() {
    // The box edits a copy, so cancelling or a refused text leaves gSaveTag as it was.
    char text[kSaveTagChars + 1];
    std::snprintf(text, sizeof text, "%s", gSaveTag);
    if (!UI_TextEntryBox(gScreen.row, text, kTagPrompt, kTagPromptFont, kTagX, kTagY, kTagWidth, 0, 0, 0,
                         kSaveTagChars, 0))
        return;
    if (!TakeTag(text)) Sound_Play(kSoundRefused, 0);
}

void PressButton(int button) {
    switch (button) {
        case BTN_SAVE: {
            // The heroes come first (gathered, or the hero to the roster); a failed roster
            // write is a failed save.
            int result = -1;
            // If the heroes are not ready nothing is written and the result stays -1. Either way
            // the result is reported and the screen closes. A selection of -1 writes a new save
            // without replacing one.
            if (PrepareHeroes(gScreen.row)) result = SaveOver(gScreen.row, gScreen.selected, SaveGame_WriteNamed);
            ReportSave(result);
            CloseWith(1, 0);
            break;
        }
        case BTN_QUIT:
            // A network game is not loaded from inside it: the quit leaves the session for the
            // main menu on every machine, as the exit does but without its save (the host's
            // leaving takes the joiners along). A single player goes on to the load screen.
            CloseWith(1, gNetState.running ? GS_HOSTQUIT : GS_LEAVEGAME);
            break;
        case BTN_CLOSE:
            CloseWith(gScreen.saveFlag ? 1 : -1, 0);
            break;
        case BTN_EXIT:
            CloseWith(1, GS_HOSTQUIT);
            // Only a request: SaveLoad_Run makes the save after the loop, and its outcome decides
            // whether the state chosen above takes effect.
            gScreen.exitSave = 1;
            break;
        default:
            break;
    }
}

// The upper bits name the kind of field and the lower 16 the entry: 0x10003 is entry 3. The index
// is also held below the list's count, so callers may use it on gSaveList directly.
bool IsEntry(int32_t id) { return (id & ~0xFFFF) == kFieldEntry && (id & 0xFFFF) < gSaveListCount; }

void TakeInput(int r, int command) {
    // A negative `r` also names a field, and this is enough to light it and to hover an entry;
    // only a positive one reaches the click handling further down.
    const int32_t id = r != 0 ? MouseButton_Id(r > 0 ? r : -r) : 0;
    gScreen.lit = id;
    gScreen.hover = IsEntry(id) ? (id & 0xFFFF) : -1;
    // Comes before the wheel and the keys, so their step is added to the position the drag has
    // just set.
    if (gScreen.dragging) DragThumb();
    const int wheel = gMouseDelta[2];
    if (wheel > 0 || command == MENUCMD_UP) Scroll(-1);
    if (wheel < 0 || command == MENUCMD_DOWN) Scroll(1);
    if (command == MENUCMD_ESCAPE || command == MENUCMD_JUMP || gReqMouseMenu) {
        // The request is used up here, so it does not close the screen again the next time it
        // opens.
        gReqMouseMenu = 0;
        CloseWith(gScreen.saveFlag ? 1 : -1, 0);
        return;
    }
    if (command == MENUCMD_RIGHTCLICK && IsEntry(id)) {
        DeleteEntry(id & 0xFFFF);
        // Returns at once, so the same input cannot also select the entry whose file was just
        // deleted.
        return;
    }
    if (r <= 0) return;
    if (IsEntry(id)) {
        ClickEntry(id & 0xFFFF);
    } else if ((id & ~0xFF) == kFieldButton) {
        PressButton(id & 0xFF);
    } else if (id == kFieldArrowUp) {
        Scroll(-1);
    } else if (id == kFieldArrowDown) {
        Scroll(1);
    } else if (id == kFieldThumb) {
        // The click only starts the drag; the list begins to move with the next frame's input.
        gScreen.dragging = 1;
    } else if (id == kFieldTag && gScreen.saveFlag) {
        EditTag();
    }
}

void DrawPicture(VideoTexture* picture) {
    if (!picture) return;
    Card_DrawTexture(picture, 0, static_cast<float>(GUI_ScaleX(kPictureX)), static_cast<float>(GUI_ScaleY(kPictureY)),
                     static_cast<float>(GUI_ScaleW(kPictureSide)), static_cast<float>(GUI_ScaleY(kPictureSide)));
}

void DrawArrowsAndThumb() {
    const int next = gMouseFieldCount;
    const bool upLit = gScreen.lit == kFieldArrowUp || gScreen.arrowLitMs[0] > 0;
    const bool downLit = gScreen.lit == kFieldArrowDown || gScreen.arrowLitMs[1] > 0;
    const GUIArea& up = gGUIAreas[kAreaArrowUp];
    const GUIArea& down = gGUIAreas[kAreaArrowDown];
    const GUIArea& thumb = gGUIAreas[kAreaThumb];
    const int downY = kTrackTop + kTrackHeight;
    QRTZ_GUI_DrawAreaId(kPanelPage, upLit ? kAreaArrowUpLit : kAreaArrowUp, kArrowX, kEntryTop);
    QRTZ_GUI_DrawAreaId(kPanelPage, downLit ? kAreaArrowDownLit : kAreaArrowDown, kArrowX, downY);
    const int steps = gSaveListCount - kVisibleEntries;
    // The thumb travels the track less its own height, so at the last step its lower edge meets
    // the down arrow. A list that fits the view keeps it at the top.
    const int thumbY = kTrackTop + (steps > 0 ? gScreen.first * (kTrackHeight - thumb.height) / steps : 0);
    QRTZ_GUI_DrawAreaId(kPanelPage, kAreaThumb, kArrowX, thumbY);
    // The hit boxes use the sizes of the unlit areas, so lighting an arrow does not change where
    // it can be clicked.
    MouseButton_AddVirtual(next, kFieldArrowUp, kArrowX, kEntryTop, up.width, up.height);
    MouseButton_AddVirtual(gMouseFieldCount, kFieldArrowDown, kArrowX, downY, down.width, down.height);
    MouseButton_AddVirtual(gMouseFieldCount, kFieldThumb, kArrowX, thumbY, thumb.width, thumb.height);
}

void DrawButtons() {
    // One row under the panel; the save screen's tag button closes it.
    const int* shown = gScreen.saveFlag ? kSaveButtons : kLoadButtons;
    // Must match the lengths of the two button arrays; the extra place on the save screen is for
    // the tag button.
    const int count = gScreen.saveFlag ? 4 : 1;
    const int places = gScreen.saveFlag ? count + 1 : count;
    const int caption = gScreen.saveFlag ? kButtonSave : kButtonLoad;
    for (int i = 0; i < count; ++i) {
        const int32_t id = kFieldButton + shown[i];
        // The caption is the base plus the button number: the save screen uses 3030, 3031, 3032
        // and 3034, and the load screen 3037. Number 3 is no button here because its text, 3033,
        // belongs to the tag button.
        QRTZ_GUI_DrawButton(id, gScreen.lit == id ? 2 : 0, ButtonX(i, places), kButtonY, SysString(caption + shown[i]),
                            gMouseFieldCount);
    }
    if (gScreen.saveFlag)
        QRTZ_GUI_DrawButton(kFieldTag, gScreen.lit == kFieldTag ? 2 : 0, ButtonX(count, places), kButtonY,
                            SysString(kTextTagButton), gMouseFieldCount);
}

}  // namespace

namespace saveload {

// The entry must be a valid index, which TakeInput checks first. A load screen opens with the
// newest save selected, so a single click on that one already loads it.
void ClickEntry(int entry) {
    if (gScreen.saveFlag) {
        gScreen.selected = gScreen.selected == entry ? -1 : entry;
        return;
    }
    if (gScreen.selected != entry) {
        gScreen.selected = entry;
        return;
    }
    const int n = std::snprintf(gSaveGameName, sizeof gSaveGameName, "%s/%s", kSaveFolder, gSaveList[entry].fileName);
    if (n < 0 || static_cast<size_t>(n) >= sizeof gSaveGameName) {
        gSaveGameName[0] = '\0';  // a path that does not fit is refused, never cut
        return;
    }
    DebugLog("LOAD SCREEN: %s CHOSEN", gSaveGameName);
    CloseWith(0, 0);
}

// The list itself is not touched here: gSaveList still names the deleted file until the loop
// rebuilds it, since this frame may still use the old indices.
void DeleteEntry(int entry) {
    char path[kSaveNameBytes];
    const int n = std::snprintf(path, sizeof path, "%s/%s", kSaveFolder, gSaveList[entry].fileName);
    if (n > 0 && static_cast<size_t>(n) < sizeof path) {
        plat::DeleteFile(path);
        DebugLog("SAVE LIST: %s DELETED", path);
    }
    gScreen.selected = -1;
    gScreen.rebuild = 1;
}

void ShowEntry(int entry) {
    SaveList_FreeThumb();
    // Set before the read, so a file that cannot be read is tried once and not again on each
    // frame.
    gScreen.shown = entry;
    if (entry < 0 || entry >= gSaveListCount) return;
    char path[kSaveNameBytes];
    const int n = std::snprintf(path, sizeof path, "%s/%s", kSaveFolder, gSaveList[entry].fileName);
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) return;
    // Zeroed, so thumbTexture is null unless the reader sets it. On success gScreen owns the
    // details until SaveList_FreeThumb; on failure both are released here.
    SaveInfo* info = new SaveInfo{};
    if (SaveGame_ReadInfo(path, info) == 1) {
        gScreen.details = info;
    } else {
        if (info->thumbTexture) CC_FreeVideoTexture(info->thumbTexture);
        delete info;
    }
}

void BuildPane(Pane* pane) {
    pane->picture = nullptr;
    pane->count = 0;
    char text[96];
    // The hovered entry wins over the selected one. With neither, a save screen describes the new
    // save and a load screen leaves the pane empty.
    const int entry = gScreen.hover >= 0 ? gScreen.hover : gScreen.selected;
    if (entry < 0 || entry >= gSaveListCount) {
        if (!gScreen.saveFlag) return;
        // The new save.
        pane->picture = gScreen.pictureTexture;
        if (gSaveTag[0])
            Text_Format(text, sizeof text, SysString(kTextNewSaveTagged), {gSaveNumber, gSaveTag});
        else
            Text_Format(text, sizeof text, SysString(kTextNewSave), {gSaveNumber});
        int y = kPaneTextY;
        AddLine(pane, kFontLine1, kPaneTextX, y, text);
        SaveGame_WorldTimeText(text, sizeof text);
        AddLine(pane, kFontLine2, kPaneTextX, y += 24, text);
        std::snprintf(text, sizeof text, "%s", SysString(kSpokeNameString + gSpokeNumber));
        Str_TitleCase(text);
        AddLine(pane, kFontLine2, kPaneTextX, y += 18, text);
        const int firstMember = y + 6 + kNewMemberStep;
        int shown = 0;
        for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
            const int row = gPartyList[i];
            // Rows out of range are skipped, and `shown` counts only the members drawn, so no gap
            // is left in the column.
            if (row < 0 || row >= kPartySize) continue;
            char name[sizeof gPCData[row].name + 1];
            // The name is copied as a fixed block and ended here, so a name that fills its whole
            // field is still a proper string.
            std::memcpy(name, gPCData[row].name, sizeof gPCData[row].name);
            name[sizeof gPCData[row].name] = '\0';
            const int16_t level = gPCData[row].level;
            Text_Format(text, sizeof text, SysString(kTextMember), {name, level});
            int x = 0, at = 0;
            MemberPlace(shown++, firstMember, kNewMemberStep, &x, &at);
            AddLine(pane, kFontMember, x, at, text);
        }
        return;
    }
    const SaveListEntry& e = gSaveList[entry];
    int y = kPaneTextY;
    AddLine(pane, kFontLine1, kPaneTextX, y, e.line1);
    AddLine(pane, kFontLine2, kPaneTextX, y += 24, e.line2);
    // The details belong to gScreen.shown; when another entry is to be described they are not used
    // for it.
    const SaveInfo* info = gScreen.shown == entry ? gScreen.details : nullptr;
    if (!info) return;  // unreadable: the pane shows the name's lines only
    pane->picture = info->thumbTexture;
    char description[kSaveDescriptionBytes + 1];
    std::memcpy(description, info->description, kSaveDescriptionBytes);
    description[kSaveDescriptionBytes] = '\0';
    AddLine(pane, kFontLine2, kPaneTextX, y += 18, description);
    const int firstMember = y + 6 + kStoredMemberStep;
    // The count comes from the savegame, so it is held to 0 to kSaveRows before it drives the
    // loop.
    const int members = std::clamp(static_cast<int>(info->memberCount), 0, kSaveRows);
    for (int i = 0; i < members; ++i) {
        const SaveInfoMember& m = info->members[i];
        char name[kSaveNameBytes32 + 1];
        std::memcpy(name, m.name, kSaveNameBytes32);
        name[kSaveNameBytes32] = '\0';
        Text_Format(text, sizeof text, SysString(kTextMember), {name, static_cast<int>(m.level)});
        int x = 0, at = 0;
        MemberPlace(i, firstMember, kStoredMemberStep, &x, &at);
        AddLine(pane, kFontMember, x, at, text);
    }
}

}  // namespace saveload

// `entry` picks the save and `slot` its place on screen: slot 2 lies 120 pixels below the first.
// Boxes are 56 high at a step of 60, so four pixels between them belong to no entry. The field
// carries `entry`, so a click does not depend on the scroll position.
void SaveList_DrawEntry(int entry, int slot, bool selected) {
    const SaveListEntry& e = gSaveList[entry];
    const int y = kEntryTop + slot * kEntryStep;
    // Drawn first, so the entry's own area goes over it.
    if (selected) QRTZ_GUI_DrawAreaId(kPanelPage, kAreaSelected, kListX, y);
    QRTZ_GUI_DrawAreaId(kPanelPage, kAreaEntry, kListX, y);
    const int textWidth = kEntryW - 2 * kEntryTextX;
    DrawCut(kFontLine1, e.line1, kListX + kEntryTextX, y + kEntryLine1Y, textWidth);
    DrawCut(kFontLine2, e.line2, kListX + kEntryTextX, y + kEntryLine2Y, textWidth);
    DrawCut(kFontLine2, e.line3, kListX + kEntryTextX, y + kEntryLine3Y, textWidth);
    MouseButton_AddVirtual(gMouseFieldCount, kFieldEntry + entry, kListX, y, kEntryW, kEntryH);
}

// Drawing also registers the mouse fields, so the loop clears the old ones before this call and
// reads the mouse after it.
void SaveLoad_Draw() {
    char text[kTitleBytes];
    if (!gScreen.saveFlag) QRTZ_GUI_DrawAreaId(kMenuPage, kAreaMenuBackdrop, 0, 0);
    QRTZ_GUI_DrawAreaId(kPanelPage, kAreaPanel, kPanelX, kPanelY);
    // Copied first, because Str_TitleCase changes the text it is given.
    std::snprintf(text, sizeof text, "%s", SysString(gScreen.saveFlag ? kTitleSave : kTitleLoad));
    Str_TitleCase(text);
    GUIText_DrawCentred(kTitleFont, text, 640, kPanelY - 30, 0);
    GUIText_DrawCentred(kSubtitleFont, SysString(gScreen.saveFlag ? kSubtitleSave : kSubtitleLoad), 640, kSubtitleY, 0);
    QRTZ_GUI_DrawAreaId(kPanelPage, kAreaDivider, 640 - gGUIAreas[kAreaDivider].width / 2, kDividerY);
    Pane pane;
    BuildPane(&pane);
    DrawPicture(pane.picture);
    for (int i = 0; i < pane.count; ++i) {
        const PaneLine& l = pane.lines[i];
        // In the first column this leaves 298 pixels for the text, in the second 148.
        DrawCut(l.font, l.text, l.x, l.y, kPictureX - kPaneGap - l.x);  // texts stop short of the picture
    }
    for (int slot = 0; slot < kVisibleEntries; ++slot) {
        const int entry = gScreen.first + slot;
        if (entry >= gSaveListCount) break;
        SaveList_DrawEntry(entry, slot, entry == gScreen.selected);
    }
    DrawArrowsAndThumb();
    DrawButtons();
}

int SaveLoad_Run(int row, int saveFlag, int mode) {
    DebugLog("%s SCREEN: OPEN (PC %d)", saveFlag ? "SAVE" : "LOAD", row);
    // Everything is reset on opening, so no selection, scroll position or pending exit is carried
    // over from an earlier visit.
    gScreen = Screen{};
    gScreen.open = 1;
    gScreen.row = row;
    gScreen.saveFlag = saveFlag;
    gScreen.selected = saveFlag ? -1 : 0;
    gScreen.hover = gScreen.shown = -1;
    gScreen.result = saveFlag ? 1 : -1;
    ModalFrame_Begin(0);
    // A save screen opened while gCombatMode is set leaves the cursor's place and shape alone.
    if (!saveFlag || gCombatMode == 0) {
        Cursor_SetPosition(GUI_ScaleX(kCursorX), GUI_ScaleY(kCursorY), true);
        Cursor_Set(MPNTR_PNTR);
    }
    if (!saveFlag) VX5150_LoadGUIPage(kMenuPage);
    VX5150_LoadGUIPage(kPanelPage);
    // Comes before the first frame of the screen is drawn, so the picture does not show the panel.
    if (saveFlag) CapturePicture();
    SaveList_Build();
    // Undoes the load screen's preset selection of entry 0 when there is no save to select; it has
    // to wait until the list is built.
    if (gSaveListCount == 0) gScreen.selected = -1;
    gSaveTag[0] = '\0';
    // When gQuitGame ends the loop, the result is still the one set on opening unless an action
    // has replaced it.
    while (gScreen.open && !gQuitGame) {
        if (saveFlag)
            ModalFrame_DrawWorld(row);
        else
            UIFrame_Begin(mode);
        if (gScreen.rebuild) {
            gScreen.rebuild = 0;
            SaveList_Free();
            SaveList_Build();
            // The new list may be shorter, so the scroll position is held to it, and the hover is
            // dropped because its index belonged to the old list.
            gScreen.first = std::clamp(gScreen.first, 0, MaxFirst());
            gScreen.hover = -1;
        }
        const int toShow = gScreen.hover >= 0 ? gScreen.hover : gScreen.selected;
        // Done before drawing, so the pane has the entry's details in the same frame; an unchanged
        // entry is not read from disk again.
        if (toShow != gScreen.shown) ShowEntry(toShow);
        Mouse_ClearFields();
        SaveLoad_Draw();
        const int r = Mouse_Update(2);
        // The keyboard is read but no binding runs: Escape (bound to the game menu) must reach
        // the menu command.
        DI_ReadKeyboard();
        const int command = Input_ReadMenuCommand();
        // Runs before TakeInput, so an arrow lit in this frame keeps its full 200 ms.
        for (int32_t& lit : gScreen.arrowLitMs) lit = std::max(0, lit - gFrameMs);
        TakeInput(r, command);
        const int toShowAfter = gScreen.hover >= 0 ? gScreen.hover : gScreen.selected;
        // Skipped while a rebuild is pending, since the indices still refer to the old list with
        // the deleted file in it.
        if (toShowAfter != gScreen.shown && !gScreen.rebuild) ShowEntry(toShowAfter);
        if (saveFlag) {
            // Only an open screen is closed here, so a result the player has just chosen is not
            // overwritten.
            if (ModalFrame_End() && gScreen.open) CloseWith(1, 0);
        } else {
            UIFrame_End();
        }
    }
    SaveList_Free();
    if (!saveFlag) VX5150_ReleaseGUI(kMenuPage);
    DebugLog("%s SCREEN: CLOSED (%d)", saveFlag ? "SAVE" : "LOAD", gScreen.result);
    const int result = gScreen.result;
    const int state = gScreen.nextState;
    gScreen.open = 0;
    // The exit's final quick save comes after the screen is gone, and before the stay is told
    // to end: it gathers the players' heroes over world frames as every save does. Its picture
    // is the world captured when the screen opened, not the screen drawn over it since.
    const bool leave = !gScreen.exitSave || !Net_HasWorldAuthority() || ExitSave(row);
    // Waits until after the exit's save, which uses this picture.
    FreePicture();
    // After a failed exit save `leave` is false, and the state is not set, so the world goes on.
    if (state && leave) gGameState = state;
    ModalFrame_Begin(0);
    return result;
}
