// Least form until the talk window is built: the call is noted.
#include "shell/talk_window.h"

#include "shell/service_calls.h"

void TalkWindow_End(int row) { ServiceCall_Note("TalkWindow_End(%d)", row); }
