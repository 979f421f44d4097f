// The movement key states, request words and switches the console commands write.
#include "shell/player_input.h"

#include <cstring>
#include <initializer_list>

#include "shell/player_move.h"

// Slot 11 starts at 1, the same value as gMoveForwardMarker; every other slot starts released.
uint8_t gMoveKeys[kMoveSlots] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
uint8_t gMoveKeysHeld[kMoveSlots] = {};
uint8_t gMenuKeys[kMoveSlots] = {};
uint8_t gMoveTaps[3] = {};
int32_t gMoveForwardMarker = 1;

int32_t gAutoRun = 0;
int32_t gForwardHeld = 0;
uint32_t gLastForwardPress = 0, gLastRightPress = 0, gLastLeftPress = 0;
int32_t gCombatMode = 0;
int32_t gBlockingOn = 1;

int32_t gReqStatsPage = 0, gReqMagicDisplay = 0, gReqAutomap = 0, gReqSwapWeapon = 0, gReqGameMenu = 0;
int32_t gReqEquipPage = 0, gReqMouseMenu = 0, gReqQuestLog = 0, gReqChatLine = 0;
int32_t gQuestLogCompanion = 0;
int32_t gReqObjectAction = 0;
int32_t gActionButton = 0;
int32_t gReqCenterView = 0;
int32_t gMapZoomInKey = 0, gMapZoomOutKey = 0, gCamZoomInKey = 0, gCamZoomOutKey = 0, gViewDistInKey = 0,
        gViewDistOutKey = 0;

void ClearInputCommands() {
    for (int32_t* word : {&gReqStatsPage, &gReqMagicDisplay, &gReqAutomap, &gReqSwapWeapon, &gReqGameMenu,
                          &gReqEquipPage, &gReqMouseMenu, &gReqQuestLog, &gReqChatLine, &gQuestLogCompanion})
        *word = 0;
}

void Move_ClearKeyStates(int all) {
    if (all) {
        std::memset(gMenuKeys, 0, sizeof gMenuKeys);
        return;
    }
    // Clearing only bit 0 turns a fresh press of 3 into 2, so the key still counts as held but no
    // longer as unread; a released key stays 0.
    for (uint8_t& key : gMenuKeys) key = static_cast<uint8_t>(key & ~1);
}

void Move_AutoRunStep() {
    // While movement is frozen the forward press goes to the held set, where the blocking walk
    // reads it and from which Move_RestoreInput copies it back.
    if (gAutoRun) {
        (gMoveFrozen ? gMoveKeysHeld : gMoveKeys)[MOVE_FORWARD] = 1;
        gMoveKeys[MOVE_FORWARD_MARKER] = 1;
        gMoveForwardMarker = 1;
    } else if (!gForwardHeld) {
        // The held set is cleared as well, otherwise Move_RestoreInput would bring back a forward
        // key that nobody holds.
        gMoveKeys[MOVE_FORWARD] = gMoveKeysHeld[MOVE_FORWARD] = gMenuKeys[MOVE_FORWARD] = 0;
    }
}
