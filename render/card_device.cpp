#include "render/card_device.h"

#include "platform/sys/sys.h"
#include "shell/frame_timer.h"

int32_t gD3DActive = 1;

bool CC_CheckForD3D() { return plat::Sys_Init(); }

void Card_Initialize() { D3DTimer_Create(); }
