// Renderer services the shell calls. The two-line box and the modal frame are least forms until
// the saved-games work.
#include "render/card_pending.h"

#include <cstdio>

#include "platform/input/input.h"
#include "platform/sys/files.h"
#include "render/screen.h"
#include "shell/service_calls.h"
#include "shell/input_devices.h"

// Least form until the saved-games work draws the box: the call is noted.
void UI_ShowTwoLineBox(const char* title, const char* text) { ServiceCall_Note("UI_ShowTwoLineBox(%s)", text); }
int32_t gTwoLineBoxHeight = 160;

void ModalFrame_Begin(int flags) {}
int32_t gModelLightListRebuild = 0;
