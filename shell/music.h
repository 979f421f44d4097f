// Music streams.
#pragma once

#include <cstdint>

extern int32_t gMusicOn;  // 1 when music may play

bool Music_IsStreaming();
// Volume fades of the open streams; every idle-service pass while music plays.
void Streams_Service();
void Music_Update();
void Music_Stop(int fade);
void Music_Pause(int pause);
