#include "net/net_state.h"

NetState gNetState = {};
NetPlayerTable gNetPlayerTable = {};
