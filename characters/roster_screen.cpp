// The roster screen (game state 18): heroes flagged in the roster are shown as fallen and
// written back dead, then a click starts a new game.
#include <algorithm>
#include <cstdio>

#include "characters/roster_local.h"
#include "render/bitmap_font.h"
#include "render/canvas_draw.h"
#include "render/card_device.h"
#include "render/card_frame.h"
#include "render/cursor.h"
#include "render/image_load.h"
#include "render/input_frame.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "shell/audio.h"
#include "shell/entry.h"
#include "shell/game_loop.h"
#include "shell/idle.h"
#include "shell/input_devices.h"
#include "shell/str_helpers.h"

namespace {
constexpr const char* kBackdropFile = "HELLBACK.BMP";
constexpr const char* kHeroPictureFile = "INTERFACE/FALLENHERO.BMP";  // one picture for every hero
constexpr int kBackdropX = 100;
constexpr int kFrameColour = -65;
constexpr int kNameFont = 1;
constexpr int kNameColour = 235;
constexpr int kNameShadow = 191;
constexpr int kSoundClick = 23;
constexpr int kLifeDead = 3;

void OpenExistingOrFail() {
    if (!Roster_OpenExisting()) FatalError("ZORN4: Can't Open ROSTER.DAT");
}
}  // namespace

void Roster_DrawFallenHero(const PCRecord& hero, int index) {
    // Three pictures to a row, each further row 111 pixels lower in y value. Index 4 is column 1
    // of row 1: x = 115 + 69 = 184, y = 276 - 111 = 165.
    const int x = 115 + 69 * (index % 3);
    const int y = 276 - 111 * (index / 3);
    Bmp16* picture = Bmp16_Load(kHeroPictureFile);
    Canvas_BlitBmp16(picture, gCanvas, x, y);
    Canvas_DrawFrame(gCanvas, x - 1, y - 1, picture->width + 2, picture->height + 2, kFrameColour);
    Bitmap_Free(picture);
    char name[sizeof hero.name];
    // The precision stops the read one character short of the field's size, so a name without a
    // terminator is not read past its end.
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof hero.name) - 1, hero.name);
    Str_ToUpper(name);
    // Neighbours alternate between a name above and a name below the picture: index 0 puts its
    // text at y 263, index 1 at 344, which keeps long names from meeting.
    const int textY = index % 2 == 0 ? y - 13 : y + 68;
    Font_DrawTextShadowed(kNameFont, name, x + 30 - Font_TextWidth(kNameFont, name) / 2, textY, kNameColour,
                          kNameShadow);
}

// Collects the flagged slots, draws and rewrites their heroes, frees all the statuses, then waits
// for a click before moving to the new-game state.
void Roster_ShowFlagged() {
    for (int32_t& flag : gPendingFlags) flag = 0;
    gPendingCount = 0;
    gScreenPartyRow = 0;
    Bmp16* backdrop = Bmp16_Load(kBackdropFile);
    Canvas_BlitBmp16(backdrop, gCanvas, kBackdropX, 0);

    OpenExistingOrFail();
    bool flagged[kRosterSlots];
    // Copied up front because the second pass frees each slot's status before it decides whether
    // to show the hero.
    for (int slot = 0; slot < kRosterSlots; ++slot) flagged[slot] = gRosterHeader.status[slot] == ROSTER_FLAGGED;
    Roster_Close();

    OpenExistingOrFail();
    int shown = 0;
    for (int slot = 0; slot < kRosterSlots; ++slot) {
        gRosterHeader.status[slot] = ROSTER_FREE;
        PCRecord hero;
        if (!flagged[slot] || Roster_ReadHeroAt(slot, &hero) != 0) continue;
        // Raises the life state to at least the dead value; a higher one is kept.
        hero.lifeState = static_cast<int16_t>(std::max<int>(hero.lifeState, kLifeDead));
        hero.hitPoints = 0;
        // Counts only heroes actually drawn, so unflagged or unreadable slots leave no gaps on the
        // screen.
        Roster_DrawFallenHero(hero, shown++);
        Roster_PutHero(slot, hero, ROSTER_FREE);
    }
    // Roster_PutHero writes the file only for heroes shown. This last write also stores the freed
    // statuses of slots skipped after, or without, such a write.
    Roster_WriteHeader();
    Roster_Close();

    Cursor_Set(MPNTR_PNTR);
    Mouse_ResetButtons();
    DI_FlushKeyboard();
    Screen_MarkAllDirty();
    // Until a click (or the window's close request).
    while (!gQuitGame) {
        if (gD3DActive) Card_BeginFrame();
        IdleService();
        Mouse_Update(2);
        Input_UpdateFrame(2);
        // The click is noted here but acted on after Card_EndFrame, so a frame that was begun is
        // also ended before the loop is left.
        const bool clicked = (gMouseFlags & 3) != 0;
        // The swap leaves the back buffer undefined: the canvas goes to it every frame.
        Screen_MarkAllDirty();
        if (gD3DActive) Card_EndFrame();
        if (clicked) {
            Sound_Play(kSoundClick, 0);
            Mouse_ResetButtons();
            break;
        }
    }
    // Reached after a click and after a close request alike; the backdrop is released on both ways
    // out.
    gGameState = GS_NEWGAME;
    Bitmap_Free(backdrop);
}
