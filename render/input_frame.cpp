#include "render/input_frame.h"

#include "shell/bindings.h"
#include "shell/input_devices.h"
#include "shell/move_controller.h"

void Input_UpdateFrame(int mode) {
    DI_ReadKeyboard();
    Bindings_Update(mode);
    Move_CombineInputs();
}
