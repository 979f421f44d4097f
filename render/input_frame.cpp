/*
 * Turns one frame's device input into movement: the keyboard is read first, the bindings run next,
 * and the combined movement inputs then drive the controlled body.
 */
#include "render/input_frame.h"

#include "creatures/monster_data.h"
#include "shell/bindings.h"
#include "shell/camera.h"
#include "shell/control_pc.h"
#include "shell/dev_tune.h"
#include "shell/input_devices.h"
#include "shell/move_controller.h"
#include "shell/spoke.h"

namespace {
constexpr int kMenuMode = 2;
}

void Input_UpdateFrame(int mode) {
    DI_ReadKeyboard();
    Bindings_Update(mode);
    Move_CombineInputs();
    if (mode == kMenuMode) Move_ResetKeys();
    if (gInLevel == 1) {
        // The row is checked before it indexes Monster; without a usable body the movement keys
        // are reset.
        const bool body = Monster_RowInTable(gControlPC) && Monster[gControlPC].inUse && Monster[gControlPC].obj;
        if (body)
            Move_UpdatePlayer(Monster[gControlPC].obj);
        else
            Move_ResetKeys();
    }
    if (mode != kMenuMode) {
        DevTune_Update();
        Camera_UpdateDistance();
    }
}
