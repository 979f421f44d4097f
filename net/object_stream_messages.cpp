#include "net/object_stream_messages.h"

#include "objects/gobj.h"
#include "shell/service_calls.h"

void NetMsg_ADDOBJSTREAM(GOBJ* obj) { ServiceCall_Note("NetMsg_ADDOBJSTREAM(%d)", obj ? obj->tag : 0); }

void NetMsg_ADDOBJSTREAMLIST(GOBJ* head) {
    ServiceCall_Note("NetMsg_ADDOBJSTREAMLIST(%d)", head ? head->tag : 0);
}
