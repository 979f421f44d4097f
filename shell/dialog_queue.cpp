// Least form until the dialog queue is built: the call is noted.
#include "shell/dialog_queue.h"

#include "shell/service_calls.h"

void DialogQueue_Update() { ServiceCall_Note("DialogQueue_Update()"); }
