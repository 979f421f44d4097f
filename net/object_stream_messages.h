// The object-stream messages a host sends when world objects move. Least form until the
// multiplayer work sends them: every send is noted (only other machines need them).
#pragma once

struct GOBJ;

// Appends one object's placement to the host's object stream.
void NetMsg_ADDOBJSTREAM(GOBJ* obj);
// Appends the placements of the moved chain from `head`.
void NetMsg_ADDOBJSTREAMLIST(GOBJ* head);
