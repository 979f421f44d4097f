// Least form until the multiplayer work sends them: every call is noted.
#include "net/frame_packs.h"

#include "shell/service_calls.h"

void NetMsg_PUSHPACK() { ServiceCall_Note("NetMsg_PUSHPACK()"); }
void NetMsg_OBJSTREAM() { ServiceCall_Note("NetMsg_OBJSTREAM()"); }
void NetMsg_ANIMPACK() { ServiceCall_Note("NetMsg_ANIMPACK()"); }
