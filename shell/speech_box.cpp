// Least form until the speech box is built: its per-frame count.
#include "shell/speech_box.h"

int32_t gSpeechBoxFrameCount = 0;

#include "shell/service_calls.h"

void DialogWindows_Update() { ServiceCall_Note("DialogWindows_Update()"); }
