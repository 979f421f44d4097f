#include "shell/movies.h"

void bink_SystemOpen(int flags) {}
void bink_SystemClose() {}
void bink_FocusHook(uint32_t type, uintptr_t wParam) {}
