#include "shell/music.h"

int32_t gMusicOn = 0;

bool Music_IsStreaming() { return false; }
void Streams_Service() {}
void Music_Update() {}
void Music_Stop(int fade) {}
void Music_Pause(int pause) {}
