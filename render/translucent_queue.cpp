// Least form until the translucent queue is built: the call is noted.
#include "render/translucent_queue.h"

#include "shell/service_calls.h"

void FlushTranslucentQueue() { ServiceCall_Note("FlushTranslucentQueue()"); }
