// The speech box: the framed box that shows an NPC's current line.
#pragma once

#include <cstdint>

extern int32_t gSpeechBoxFrameCount;  // speech-box lines drawn this frame

// The message windows of a level frame: the message log, the speech box and the chat panel.
void DialogWindows_Update();
