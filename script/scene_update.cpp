// Least form until the scene rules are built: the call is noted and, in single player or on
// the host, the waiting event commands advance.
#include "script/scene_update.h"

#include "net/net_state.h"
#include "script/event_queue.h"
#include "shell/service_calls.h"

void Scene_Update() {
    ServiceCall_Note("Scene_Update()");
    if (Net_HasWorldAuthority()) ProcessEvQueue();
}
