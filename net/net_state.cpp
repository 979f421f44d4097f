#include "net/net_state.h"

NetState gNetState = {};
NetPlayerTable gNetPlayerTable = {};
int32_t gPVPMode = 0;
