/*
 * Holds the session's state and player table, both zero at start, so each player slot begins free.
 */
#include "net/net_state.h"

#include "net/net_session.h"

NetState gNetState = {};
NetPlayerTable gNetPlayerTable = {};

void Net_DropEndedSession() {
    gNetState.sessionEnded = 0;
    gNetState.connectionLost = 0;
    gNetState.hostSilence = 0;
    gNetState.transferLock = 0;
    gNetState.entryWait = 0;
    gNetState.syncFlag = 0;
    gNetState.gameStarted = 0;
}
