// Least forms owned by the save and load screen's work (the modal frame); deleted at its merge.
#include "screens/pending_lockmoon.h"

#include "render/card_device.h"
#include "render/card_frame.h"
#include "render/card_pending.h"
#include "shell/idle.h"
#include "shell/level_services.h"

void ModalFrame_DrawWorld(int, int) {
    if (gD3DActive) Card_BeginFrame();
    IdleService();
    Mouse_ClearFields();
}
int ModalFrame_End() {
    if (gD3DActive) Card_EndFrame();
    return Level_FrameShouldStop();
}
