// Least form until the speech box is built: its per-frame count.
#include "shell/speech_box.h"

#include "shell/service_calls.h"

int32_t gSpeechBoxFrameCount = 0;

void DialogWindows_Update() { ServiceCall_Note("DialogWindows_Update()"); }
