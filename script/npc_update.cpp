// Least form until the NPC work builds NPC behaviour: every call is noted; the conversation timer is
// counted down where the world's authority is.
#include "script/npc_update.h"

#include "net/net_state.h"
#include "script/npc_talk.h"
#include "shell/frame_clock.h"
#include "shell/service_calls.h"

void NPC_UpdateAll() {
    ServiceCall_Note("NPC_UpdateAll()");
    if (!Net_HasWorldAuthority()) return;
    gNPCTalkTimer = gNPCTalkTimer > gFrameMs ? gNPCTalkTimer - gFrameMs : 0;
}

void NPCMsgQ_Pump() { ServiceCall_Note("NPCMsgQ_Pump()"); }
