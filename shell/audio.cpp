#include "shell/audio.h"

int Audio_Open(unsigned window) { return 0; }
void Audio_Close() {}
