#include "net/spoke_net_messages.h"

#include "shell/service_calls.h"

int32_t gNetActionRequest = 0;
int32_t gNetServiceWord = 0;

void NetMsg_PENTRY() { ServiceCall_Note("NetMsg_PENTRY()"); }
void NetMsg_SRQINIT() { ServiceCall_Note("NetMsg_SRQINIT()"); }
void NetMsg_ADDGENTPACK(int dest, int piece, int entity, float pose, int navIndex, int navBlocked) {
    ServiceCall_Note("NetMsg_ADDGENTPACK(%d, %d, %d, %g, %d, %d)", dest, piece, entity, pose, navIndex, navBlocked);
}
void NetMsg_GENTPACK(int dest) { ServiceCall_Note("NetMsg_GENTPACK(%d)", dest); }
void NetMsg_PCEXIT() { ServiceCall_Note("NetMsg_PCEXIT()"); }
void NetMsg_DELPC() { ServiceCall_Note("NetMsg_DELPC()"); }

void NetMsg_TMBLOCK() { ServiceCall_Note("NetMsg_TMBLOCK()"); }
void NetMsg_TERRMAPBLOCK(int windowX, int windowZ) {
    ServiceCall_Note("NetMsg_TERRMAPBLOCK(%d, %d)", windowX, windowZ);
}
