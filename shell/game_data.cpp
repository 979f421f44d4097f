#include "shell/game_data.h"

#include <cstdio>
#include <cstring>

#include "net/net_session.h"
#include "net/net_state.h"
#include "render/card_device.h"
#include "shell/config.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/frame_timer.h"
#include "shell/idle.h"
#include "shell/music.h"
#include "shell/random.h"
#include "shell/spoke.h"

char gSaveGameName[kSaveNameBytes] = "Z4GAME.SAV";

int InitStuff() {
    DebugLog("InitStuff(): Begin");
    FrameClock_ResetTimeScale();
    gMusicOn = 0;
    std::snprintf(gSaveGameName, sizeof gSaveGameName, "%s", "Z4GAME.SAV");
    NetMsg_Init();
    Spoke_ResetNumbers();
    gNetState.running = 0;
    gNetState.isHost = 0;
    Card_SetTimerActive(1);
    SeedRandom();
    IdleService();
    LoadCONFIG();
    DebugLog("LoadCONFIG(): Done");
    InitPlayers();
    DebugLog("InitPlayers(): Done");
    WorldTime_SetRate(12);
    SetWorldTime(gWorldTimeStart);
    DebugLog("SetWorldTime(): Done");
    gMusicOn = (gSoundSwitches & 1) ? 0 : 1;
    IdleService();
    DebugLog("InitStuff(): @EXIT");
    if (gD3DActive && D3DTimer_Failed()) {
        DebugLog("D3DTIMER FAILURE ABORT GAME");
        return -1;
    }
    DebugLog("InitStuff(): Done");
    return 0;
}

void ShutdownGame() {
    Card_SetTimerActive(2);
    if (gNetState.sessionOpen) {
        Multi_CloseSession();
        gNetState.sessionKind = 0;
        gNetState.running = 0;
        gNetState.isHost = 0;
        gNetState.location = 0;
    }
    SaveCONFIG();
    if (gMusicOn) Music_Stop(0);
}

void InitPlayers() {
    std::memset(&gNetPlayers, 0, sizeof gNetPlayers);
    gNetState.location = 0;
    gNetState.localPlayerId = 1;
    gNetPlayers.playerId[0] = 1;
}

void Spoke_ResetNumbers() {
    gSpokeNumber = 0;
    gEntryPoint = 0;
}
