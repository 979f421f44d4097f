/*
 * Runs the frame of a modal screen: input is emptied, the world is updated and drawn with the HUD
 * over it, and the frame is then ended. The world step sets gModalFrameMode around its work and
 * puts the old value back.
 */
#include "render/modal_frame.h"

#include "net/net_state.h"
#include "render/canvas_draw.h"
#include "render/mouse_fields.h"
#include "render/typed_text.h"
#include "screens/hud_pages.h"
#include "shell/idle.h"
#include "shell/level_services.h"
#include "shell/level_tick.h"
#include "shell/move_controller.h"
#include "shell/player_input.h"
#include "shell/player_move.h"
#include "shell/player_targets.h"
#include "shell/speech_box.h"
#include "shell/world_to_screen.h"

int32_t gModalFrameMode = 0;
int32_t gHudRedrawFlag = 0;

namespace {
constexpr int32_t kModalWorldMode = 2;
}

void ModalFrame_Begin(int flags) {
    if (flags & 2) IdleService();
    gReqObjectAction = 0;
    Move_ResetKeys();
    Move_ClearKeyStates(1);
    if (flags & 1) Mouse_ResetLook();
    Mouse_ResetButtons();
    Input_PollKeys();
    ClearInputCommands();
    Mouse_ClearFields();
    ClearMouseOverTarget();
}

void ModalFrame_DrawWorld(int row) {
    const bool single = !gNetState.running;
    const int32_t saved = gModalFrameMode;
    if (single) gModalFrameMode = kModalWorldMode;
    IdleService();
    Level_UpdateCombatFlag();
    Player_Move(row);
    Level_UpdateAndRender(row);
    Mouse_ClearFields();
    if (gHudRedrawFlag && gCanvas) Canvas_FillRect(gCanvas, 0, 0, gCanvas->width, gCanvas->height, kModalCanvasFillColour);
    // The field number is read after the fields were cleared and handed from one HUD step to the
    // next, so their order matters.
    int field = gMouseFieldCount;
    field = UI_DrawStatusFrame(row, field);
    field = HUD_DrawActionBar(row, field);
    field = HUD_DrawMiniMapClock(row, field);
    DialogWindows_Update(field);
    if (single) gModalFrameMode = saved;
}

int ModalFrame_End() {
    // The stop answer is taken before Frame_End, which runs in both cases.
    const int stop = Level_FrameShouldStop();
    Frame_End();
    return stop ? 1 : 0;
}
