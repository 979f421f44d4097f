// Least forms, each send noted, until the multiplayer work.
#include "net/script_messages.h"

#include "net/net_state.h"
#include "objects/script_object_services.h"
#include "shell/service_calls.h"

void NetMsg_DELTERRO(int index) {
    ServiceCall_Note("NetMsg_DELTERRO(%d)", index);
    DestroyTerrObject(index);
}

void NetMsg_PMAN(int row) { ServiceCall_Note("NetMsg_PMAN(%d)", row); }
