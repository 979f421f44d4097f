#include "shell/movies.h"

int32_t gMovieInterrupted = 0;

void bink_SystemOpen(int flags) {}
void bink_SystemClose() {}
void bink_FocusHook(uint32_t type, uintptr_t wParam) {}
int32_t bink_ReleaseVideoObjects() { return 0; }
void VX5150_HandleIntro(int flags, int number) {}
