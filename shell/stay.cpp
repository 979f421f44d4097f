/*
 * Runs one stay in the world from entry to return. EnterSpoke loads the spoke, gathers the players
 * and then loops while gGameState is GS_PLAY; a pass draws a frame or runs one modal screen, then
 * handles leaving or a change of spoke. Level_ChangeSpoke writes out the old spoke and loads the
 * next; Level_Leave removes the party, stages its heroes for the roster and unloads. In a network
 * game host and joiners keep in step through the location and segment-load bytes of
 * gNetPlayerTable, and the waits keep the idle service running so that messages can arrive.
 */
#include "shell/stay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "characters/party_roster.h"
#include "characters/pc_equipment.h"
#include "characters/pc_orders.h"
#include "characters/spoke_character_services.h"
#include "creatures/creature_actions.h"
#include "creatures/monster_data.h"
#include "creatures/spoke_creature_services.h"
#include "net/net_message.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "net/net_stats.h"
#include "net/party_messages.h"
#include "net/player_table_messages.h"
#include "net/script_messages.h"
#include "net/spoke_change_messages.h"
#include "net/spoke_net_messages.h"
#include "net/world_entry_messages.h"
#include "objects/gobj.h"
#include "objects/object_attach.h"
#include "objects/object_grid.h"
#include "objects/spoke_object_services.h"
#include "platform/sys/sys.h"
#include "render/card_device.h"
#include "render/card_frame.h"
#include "render/card_pending.h"
#include "render/card_state.h"
#include "render/cursor.h"
#include "render/overlay.h"
#include "render/screen.h"
#include "render/shadow_volumes.h"
#include "render/view.h"
#include "screens/lock_minigame.h"
#include "screens/save_load.h"
#include "screens/segment_files.h"
#include "screens/modal_run.h"
#include "script/message_packs.h"
#include "script/spoke_script_services.h"
#include "script/switch_rules.h"
#include "shell/control_pc.h"
#include "shell/debug_log.h"
#include "shell/dialog_queue.h"
#include "shell/entry.h"
#include "shell/environment.h"
#include "shell/frame_clock.h"
#include "shell/game_loop.h"
#include "shell/held_wait.h"
#include "shell/idle.h"
#include "shell/level_frame.h"
#include "shell/level_services.h"
#include "shell/level_tick.h"
#include "shell/message_log.h"
#include "shell/movies.h"
#include "shell/music.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "shell/spoke_tables.h"
#include "shell/status_lines.h"
#include "shell/world_to_screen.h"
#include "world/bsp.h"
#include "world/terrain_services.h"

int32_t gStayPendingScreen = 0;
int32_t gStayTextBoxRequest = 0;
int32_t gStayTextBoxText = 0;
int32_t gStayScreen17Request = 0;
int32_t gStayScreen17Gate = 0;
int32_t gStayScreen17Bits = 0;
int32_t gEndMovieCounter = 0;
int32_t gEndMovieRequest = 0;
int32_t gStayLeft = 0;
int32_t gSpokeFirstFrame = 0;
int32_t gChosenPC = 0;
int32_t gLoadPositionAnswer = -1;
int32_t gStayInWorld = 0;

namespace {

constexpr int kScreenWin = 16;
constexpr int kScreenTextBox = 9;
constexpr int kScreen17 = 17;
constexpr int kEndMovieFrames = 5;
constexpr int kHostSlot = 0;
constexpr int kLocInWorld = 1;
// A location of 0 means out of the world; a joiner reports 3 until its exit has been answered.
constexpr int kLocLeaving = 3;

bool IsClient() { return gNetState.running && !gNetState.isHost; }
bool IsHostNet() { return gNetState.running && gNetState.isHost; }
bool HostOrSingle() { return !gNetState.running || gNetState.isHost; }

// A player missing from the table is treated as slot 0, which keeps the result usable as an index.
int LocalSlot() {
    int slot = Multi_GetPlayerIndex(gNetState.localPlayerId);
    return slot < 0 ? 0 : slot;
}

// One pass of a wait: frame begin, idle service, frame end.
void WaitPass() {
    if (gD3DActive) Card_BeginFrame();
    IdleService();
    if (gD3DActive) Card_EndFrame();
}

void EndSession() {
    gNetState.sessionEnded = 1;
    gNetState.running = 0;
    gGameState = GS_HOSTQUIT;
}


// The first party member owned by the local player (single player: the first member).
int ChoosePC() {
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        int row = gPartyList[i];
        if (row < 0 || row >= kPartyRows) continue;
        if (!gNetState.running || gPCData[row].owner == gNetState.localPlayerId) return row;
    }
    FatalError("PCIDX == -1 : NO PC FOR PLAYER!");
    return -1;
}

bool RowActive(int row) { return row >= 0 && row < kPartyRows && Monster[row].inUse; }

// The joining machine announces its entry and waits for the host to let it in.
void ClientEntryHandshake() {
    // Raised before the request goes out, so that the answer handled inside WaitPass can lower it.
    gNetState.entryWait = 1;
    NetMsg_PENTRY();
    while (gNetState.entryWait) {
        WaitPass();
        if (Stay_WaitBroken()) {
            gNetState.entryWait = 0;
            gNetState.running = 0;
            gGameState = GS_HOSTQUIT;
            // InitLevel has already run when this wait starts, so a broken wait must also take the
            // level down.
            Level_Leave();
            return;
        }
    }
}

// A joiner starts loading only once slot 0 is in the world. A broken wait returns just like a
// finished one, so both callers test gGameState next.
void WaitForHostInWorld() {
    while (gNetPlayerTable.location[kHostSlot] != kLocInWorld) {
        WaitPass();
        if (Stay_WaitBroken()) return;
    }
}

void PlaceLocalParty() {
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        int row = gPartyList[i];
        // The slots are set up first, because Party_PlaceMember returns at once for a row without
        // an object.
        if (row >= 0 && row < kPartyRows && gPCData[row].owner == gNetState.localPlayerId) InitPCMonsterSlot(row);
    }
    Party_PlaceMembers(gNetState.localPlayerId);
    for (int player = 0; player < kMaxNetPlayers; ++player) Player_SelectFirstPC(player);
}

bool AllPlayersInWorld() {
    for (int i = 0; i < kMaxNetPlayers; ++i)
        if (gNetPlayerTable.playerId[i] != 0 && gNetPlayerTable.location[i] != kLocInWorld) return false;
    return true;
}


// Host: waits until every other present player has segment-load byte `value` (only those
// whose location is not 0 when `inWorldOnly`). The session pump runs in the idle service, so a
// player that leaves the session leaves the table and no longer holds the wait; one silent
// past the session's limit is removed from it; closing the window or the end of the session
// ends the wait too.
void HostWaitSegmentBytes(uint8_t value, bool inWorldOnly) {
    plat::ReplayPeerWait waiting;
    HeldWait held;
    const auto holds = [&](int slot) {
        return !(inWorldOnly && gNetPlayerTable.location[slot] == 0) && gNetPlayerTable.segmentLoad[slot] != value;
    };
    for (;;) {
        bool done = true;
        for (int i = 0; i < kMaxNetPlayers; ++i) {
            if (gNetPlayerTable.playerId[i] == 0 || gNetPlayerTable.playerId[i] == gNetState.localPlayerId) continue;
            if (holds(i)) done = false;
        }
        if (done || gQuitGame || !gNetState.running || gNetState.sessionEnded) return;
        if (gD3DActive) Card_BeginFrame();
        IdleService();
        held.Pass(holds);
        if (gD3DActive) Card_EndScene();
    }
}

// Reports segment-load `state` with where the party stands.
void SendSegLoadState(int state) {
    const float at[3] = {static_cast<float>(gPartyPosition[0]), static_cast<float>(gPartyPosition[1]),
                         static_cast<float>(gPartyPosition[2])};
    NetMsg_SEGLOAD(state, 0, 0, at);
}

// Takes a member out of the old spoke while that is still loaded. The order matters: the list
// removals use the present base, and the piece lookup needs the old BSP table, so this must run
// before UnloadSegment.
void PrepareMemberForChange(int row) {
    MonsterData& m = Monster[row];
    if (HostOrSingle() && m.riddenMount >= 0) DismountMonster(row, m.riddenMount, 1);
    m.targetRow = -1;
    m.engaged = 0;
    m.secondRow = -1;
    GOBJ* obj = m.obj;
    if (!obj) return;
    DetachAllItems(row);
    REMOLIST(obj, obj->base);
    RemoveFromBspLeaves(obj);
    if (obj->tileX >= 0 && obj->tileZ >= 0 && gWorldGrid) TileList_Remove(gWorldGrid, obj);
    int piece = FindBSPAtPoint(obj->base);
    // The position becomes relative to its piece: a base of 5100 with an origin of 5000 is left as
    // 100.
    if (piece >= 0 && BSPMapTable[piece].map)
        for (int i = 0; i < 3; ++i) obj->base[i] -= BSPMapTable[piece].map->origin[i];
}

void RemoveLocalPartyRows() {
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i)
        if (RowActive(gPartyList[i])) PCMonsterRemove(gPartyList[i]);
}

// Removes every party row still in use, as the host's removal of a leaving joiner's party
// does on that joiner: a joiner whose session ended before the host answered its exit still
// holds its own heroes and every other player's.
void RemoveRowsLeftInTheWorld() {
    for (int row = 0; row < kPartyRows; ++row) {
        if (!RowActive(row)) continue;
        DebugLog("*RETURN TO TOWN* PC %d LEFT IN THE WORLD: REMOVED", row);
        PCMonsterRemove(row);
    }
}

// Does one thing per pass, in order of priority: a pending screen, lock picking, the text box,
// screen 17, or else a normal frame. Requests further down stay set and wait for a later pass.
void RunStayPass() {
    int pc = gControlPC;
    if (gStayPendingScreen) {
        int code = gStayPendingScreen;
        // Cleared before the screen runs, so that a request made during it can survive to the next
        // pass.
        gStayPendingScreen = 0;
        Modal_Run(&gPCData[pc], pc, code);
        if (code == kScreenWin) gStayPendingScreen = kScreenWin;  // kept for the leave test below
    } else if (gPCActionMode[pc] == ACTMODE_LOCKPICK) {
        LockPick_Run(pc);
    } else if (gStayTextBoxRequest == kScreenTextBox) {
        gStayTextBoxRequest = 0;
        Modal_Run(&gPCData[pc], pc, kScreenTextBox);
    } else if (gStayScreen17Request == kScreen17) {
        gStayScreen17Request = 0;
        Modal_Run(&gPCData[pc], pc, kScreen17);
    } else {
        Level_Frame();
    }
}

}  // namespace

// A joiner's session ends when the host falls silent past the limit, or when the host took
// its player out of the session's table (it was silent while the session waited for it).
void CheckJoinerSession(int32_t ms) {
    // Only joiners are judged here. The silence count grows by ms on each call, and nothing in
    // this function resets it.
    if (gNetState.isHost || gNetState.sessionEnded) return;
    gNetState.hostSilence += ms;
    if (gNetState.hostSilence > Net_SilenceLimitMs()) {
        DebugLog("MULTIPLAYER: THE HOST WAS SILENT FOR %d MS: THE SESSION ENDS", gNetState.hostSilence);
        gNetState.sessionEnded = 1;
    }
    if (gNetState.localPlayerId != 0 && Multi_GetPlayerIndex(gNetState.localPlayerId) < 0) {
        DebugLog("MULTIPLAYER: THE HOST REMOVED THIS PLAYER FROM THE SESSION");
        gNetState.sessionEnded = 1;
    }
}

// Gives the time since the previous call. The first call gives 0, and a long gap between two waits
// counts as at most kFrameMsCap, so loading time is not taken for silence. The unsigned
// subtraction stays right when the millisecond counter wraps.
int32_t Stay_WaitPassMs() {
    static uint32_t last = 0;
    const uint32_t now = plat::GetMilliseconds();
    const uint32_t elapsed = last == 0 ? 0 : now - last;
    last = now;
    return elapsed > static_cast<uint32_t>(kFrameMsCap) ? kFrameMsCap : static_cast<int32_t>(elapsed);
}

int32_t Net_SilenceLimitMs() {
    // Read once, on the first call. A setting of 5000 gives 5000; text that is not a number, 0 or
    // a negative value gives kHostSilenceLimitMs.
    static const int32_t limit = [] {
        const int32_t ms = std::atoi(plat::Setting("VORNAK_NET_SILENCE_MS").c_str());
        return ms > 0 ? ms : kHostSilenceLimitMs;
    }();
    return limit;
}

// Meant to be asked once per pass of a wait, since it also advances the silence count. A closed
// window gives true and leaves gGameState as it is; an ended session gives true and sets
// GS_HOSTQUIT.
bool Stay_WaitBroken() {
    if (gQuitGame) return true;
    if (!gNetState.running) return false;
    CheckJoinerSession(Stay_WaitPassMs());
    if (gNetState.sessionEnded) {
        // This sets running to 0, so a later call returns false again; a caller has to act on the
        // first true.
        EndSession();
        return true;
    }
    return false;
}

void Net_CheckHostTimeout() {
    if (gGameState == GS_ROSTER || !gNetState.running) return;
    CheckJoinerSession(gFrameMs);
    if (gNetState.sessionEnded) {
        gNetState.running = 0;
        gGameState = GS_HOSTQUIT;
    }
}

// A joiner loads where the host says: it waits for the host to be in the world, asks for the
// position, and only then builds the level and announces itself.
void NetLoad_ClientEnter() {
    if (!IsClient()) return;
    gChosenPC = ChoosePC();
    WaitForHostInWorld();
    if (gGameState != GS_PLAY) return;
    // -1 stands for no answer yet, so it is set before the request is sent.
    gLoadPositionAnswer = -1;
    NetMsg_MPLOADPOS();
    while (gLoadPositionAnswer == -1) {
        WaitPass();
        if (Stay_WaitBroken()) return;
    }
    InitLevel();
    ClientEntryHandshake();
}

// Blocks for the whole stay and returns with gGameState saying what comes next. A save is loaded
// from saveName only when loadFlag is set and this machine is not a joiner; a joiner gets its
// position from the host.
void EnterSpoke(const char* saveName, int loadFlag) {
    // A single-player game starts here, after the menus, whether new or loaded.
    if (!gNetState.running) Net_DropEndedSession();
    HUD_ResetStayWords();
    ChatLog_Clear();
    OnScreenText_Clear();
    gOverlayPersist = 1;
    FreeTempLights();
    gStayPendingScreen = 0;
    gEndMovieCounter = 0;
    gStayLeft = 0;
    gLightMode = -1;
    gForceRelight = 1;
    WorldDat_Read();
    PC_ClearStayWords();
    PCOrder_Clear(-2);
    Monster_SetActivationRange();
    Cursor_Set(MPNTR_WAIT);

    DebugLog("ENTER SPOKE %d  MP: %d  Host: %d  loadFlag: %d fname: %s", gSpokeNumber, gNetState.running,
             gNetState.isHost, loadFlag, saveName ? saveName : "");

    bool entered = true;
    if (loadFlag) {
        if (IsClient()) {
            NetLoad_ClientEnter();
        } else {
            int failed = gNetState.running ? SaveGame_LoadHost(saveName) : SaveGame_Load(saveName);
            // Nonzero means failure: the world part below is skipped and the caller sees
            // GS_NEWGAME.
            if (failed) {
                gGameState = GS_NEWGAME;
                entered = false;
            } else {
                gChosenPC = ChoosePC();
            }
        }
    } else {
        gPartyPlaceWord = 0;
        gEndMovieRequest = 0;
        gChosenPC = ChoosePC();
        if (IsClient()) WaitForHostInWorld();
        // The wait for the host may have ended the session, and then no level is built.
        if (gGameState == GS_PLAY) {
            gLoadAtPosition = 0;
            InitLevel();
            if (IsClient())
                ClientEntryHandshake();
            else
                PlaceLocalParty();
        }
    }

    if (entered) {
        gSpokeFirstFrame = 1;
        Mouse_ResetButtons();
        gControlPC = gChosenPC;
        View_SetFollowedCreature(gControlPC);
        View_FollowCreature(&gMainView, gControlPC);
        Player_SetControlledPC(gControlPC);
        ComputePCOwnerIndexes();
        FreeTempLights();
        Level_ResetStayCounters();
        FrameClock_Reset(0);
        Mouse_ResetButtons();
        Card_SetTimerActive(2);
        Card_ClearOverlays();
        ModalFrame_Begin(1);
        Card_EnableMultisampleToggle(1);
        FrameClock_ResetTimeScale();
        // Tells the others that this machine is ready; the loop below holds it until all players
        // in the table have said the same.
        Multi_SetPlayerLocation(kLocInWorld);

        // Every player must be in the world; the host gives up on one silent past the limit.
        HeldWait held;
        for (bool first = true; gGameState == GS_PLAY; first = false) {
            if (gD3DActive) Card_BeginFrame();
            IdleService();
            if (IsHostNet()) held.Pass([](int slot) { return gNetPlayerTable.location[slot] != kLocInWorld; });
            bool all = AllPlayersInWorld();
            if (Stay_WaitBroken()) {
                if (gD3DActive) Card_EndFrame();
                if (gGameState == GS_PLAY) gGameState = GS_EXIT;
                Level_Leave();
                break;
            }
            if (gD3DActive) Card_EndFrame();
            // Single player gets through on the second pass at the latest. This test comes after
            // the one for a broken wait, so an ended session wins over a full table.
            if (all || (!gNetState.running && !first)) break;
        }

        if (gMusicOn) Music_EnterSpoke(gSpokeNumber);
        gOverlayPersist = 0;
        gStayInWorld = 1;

        bool firstPass = true;
        NetStats_WorldFrameBreak();
        while (gGameState == GS_PLAY) {
            RunStayPass();
            if (firstPass) {
                // The first pass after the entry carries the entry's own work.
                NetStats_WorldFrameBreak();
                firstPass = false;
                // The clock and counters start afresh, so the long first pass does not count as a
                // long frame.
                FrameClock_Reset(0);
                Level_ResetStayCounters();
                Cursor_SetPosition(gScreenWidth / 2, gScreenHeight / 2, true);
                Cursor_Set(MPNTR_PNTR);
            }
            Net_CheckHostTimeout();
            if (gGameState == GS_PLAY) gNpcRequestWord = 0;
            // A closed window leaves the world like the game menu's exit.
            if (gQuitGame && gGameState == GS_PLAY) gGameState = GS_EXIT;
            int s = gGameState;
            if (s == GS_GAMEEND || s == GS_HOSTQUIT || s == GS_LEAVEGAME || s == GS_ROSTER || s == GS_NEWGAME ||
                s == GS_EXIT) {
                // Level_Leave ends with a state other than GS_PLAY, so the continue below leaves
                // the loop.
                Level_Leave();
                // Two things ask for the end movies: the win screen kept by RunStayPass, and
                // gEndMovieRequest. The counter is only tested for being above 0, then cleared.
                if (gStayPendingScreen == kScreenWin) gEndMovieCounter = kEndMovieFrames;
                if (gEndMovieRequest) {
                    gEndMovieRequest = 0;
                    gEndMovieCounter = kEndMovieFrames;
                }
                if (gEndMovieCounter > 0) {
                    VX5150_HandleIntro(1, 5);
                    VX5150_HandleIntro(1, 4);
                    gEndMovieCounter = 0;
                }
                gStayPendingScreen = 0;
                continue;
            }
            if (s != GS_PLAY) continue;
            // While its own byte says ready, a joiner runs no world passes. It waits for the byte
            // to change and then looks for a pending change of spoke.
            if (IsClient() && gNetPlayerTable.segmentLoad[LocalSlot()] == SEGLOAD_READY) {
                plat::ReplayPeerWait waiting;
                while (gNetPlayerTable.segmentLoad[LocalSlot()] == SEGLOAD_READY) {
                    WaitPass();
                    if (Stay_WaitBroken()) break;
                }
            }
            if (Spoke_ChangePending() && gGameState == GS_PLAY) {
                // Saved while the old spoke is still loaded and gSpokeNumber still names it.
                if (HostOrSingle()) SaveGame_Save(gControlPC);
                Level_ChangeSpoke();
                NetStats_WorldFrameBreak();
                if (gD3DActive) Card_ClearOverlays();
                Level_ResetStayCounters();
                FrameClock_Reset(0);
            }
        }
        gStayInWorld = 0;
    }

    FrameClock_ResetTimeScale();
    Card_EnableMultisampleToggle(0);
    Card_SetTimerActive(2);
    if (gMusicOn) Music_LeaveSpoke();
}

// Moves the running game to the spoke in gSpokeChange. The host waits until the others are ready,
// the old spoke is unloaded, the new one is loaded, and play resumes when the players in the world
// have loaded it. The host or a single player also writes the old spoke to file and places the
// party; a joiner does neither.
void Level_ChangeSpoke() {
    gPlacedByLoader = 0;
    if (IsHostNet()) {
        SendSegLoadState(SEGLOAD_READY);
        HostWaitSegmentBytes(SEGLOAD_READY, false);
    }
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        int row = gPartyList[i];
        if (row < 0 || row >= kPartyRows) continue;
        gPCStayWord[row] = 0;
        if (RowActive(row)) PrepareMemberForChange(row);
    }
    if (HostOrSingle()) {
        char name[32];
        // Must come before UnloadSegment and before gSpokeNumber changes, since the file is named
        // after the old spoke.
        SegWrite_Segment(Seg_GamFileName(gSpokeNumber, name), 1);
        WorldDat_Write();
    }
    UnloadSegment();

    // These are set before LoadSegment, which is given no arguments and has to find the target
    // spoke in them.
    gSpokeNumber = gSpokeChange.spoke;
    gEntryNumber = gSpokeChange.entry;
    gLoadAtPosition = gSpokeChange.exactEntry;
    std::memcpy(gLoadPosition, gSpokeChange.point, sizeof gLoadPosition);
    LoadSegment();

    if (HostOrSingle()) {
        if (gSpokeChange.exactEntry) {
            for (int i = 0; i < 3; ++i) gPartyPosition[i] = static_cast<int32_t>(gSpokeChange.point[i]);
            gSavedHeading = static_cast<int32_t>(Monster[gControlPC].angles[1]);
            float p[3] = {static_cast<float>(gPartyPosition[0]), static_cast<float>(gPartyPosition[1]),
                          static_cast<float>(gPartyPosition[2])};
            // gPlacedByLoader was cleared at the top, so a nonzero value here comes from the load,
            // and the point is taken as final. Otherwise a point given with a piece is relative to
            // it: 100 with an origin of 5000 becomes 5100. Without a usable piece, a spoke with
            // terrain passes the point through TerrainHeightAt.
            if (!gPlacedByLoader) {
                int piece = gSpokeChange.piece;
                if (piece >= 0 && piece < gBSPCount && BSPMapTable[piece].map) {
                    for (int k = 0; k < 3; ++k) p[k] += BSPMapTable[piece].map->origin[k];
                } else if (gSpokeHasTerrain) {
                    TerrainHeightAt(p, 1);
                }
            }
            for (int k = 0; k < 3; ++k) gPartyPosition[k] = static_cast<int32_t>(p[k]);
            // The members are placed around the requested point.
            for (int k = 0; k < 3; ++k) gEntryPoint[k] = gPartyPosition[k];
            // Party_PlaceMember reads the heading from here, so the party keeps the direction the
            // controlled hero faced before the change.
            gEntryPoint[3] = gSavedHeading;
        }
        // Members of all players are placed here, not just the local ones. PrepareMemberForChange
        // has taken their bodies off the lists, as Party_PlaceMember needs.
        for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
            int row = gPartyList[i];
            if (!RowActive(row)) continue;
            Party_PlaceMember(row, i);
            ResetMonsterActions(row);
            PC_RecalcEquipment(row, 0);
        }
        if (gSpokeChange.switchIndex != -1) Switch_SetQuiet(-1, gSpokeChange.switchIndex, gSpokeChange.switchValue);
    }

    // Back to neutral values, so that the next change does not inherit this one's point, piece or
    // switch.
    gSpokeChange.entry = 0;
    gPlacedByLoader = 0;
    gSpokeChange.piece = -1;
    gSpokeChange.switchIndex = -1;
    gSpokeChange.switchValue = 0;
    gSpokeChange.exactEntry = 0;
    ClearMouseOverTarget();
    Input_PollKeys();
    Mouse_ResetButtons();

    if (IsHostNet()) {
        // Second half of the handshake: the host names the spoke, waits for SEGLOAD_LOADED from
        // the players in the world, then sends SEGLOAD_RUNNING, which is what a joiner waits for
        // below.
        NetMsg_SEGLOAD(SEGLOAD_KNOWN, gSpokeNumber, gLoadAtPosition, gLoadPosition);
        HostWaitSegmentBytes(SEGLOAD_LOADED, true);
        SendSegLoadState(SEGLOAD_RUNNING);
    } else if (IsClient()) {
        SendSegLoadState(SEGLOAD_LOADED);
        plat::ReplayPeerWait waiting;
        while (gNetPlayerTable.segmentLoad[LocalSlot()] != SEGLOAD_RUNNING) {
            if (gD3DActive) Card_BeginFrame();
            IdleService();
            if (gD3DActive) Card_EndScene();
            if (Stay_WaitBroken()) {
                // With the wait broken, no answer is expected to update this byte any more, so it
                // is reset by hand.
                gNetPlayerTable.segmentLoad[LocalSlot()] = 0;
                break;
            }
        }
    }
    Mouse_ResetButtons();
    gLastUnderWater = 0;
}

// Takes this machine out of the world. Bodies are removed first, then the heroes are staged for
// the roster, then the spoke and models are unloaded. The removal walks gPartyList, which
// Party_ReturnToRoster clears, so that order must stay.
void Level_Leave() {
    DebugLog("*RETURN TO TOWN* (gPartyN=%d)", gPartyCount);
    // A second call in the same stay repeats none of the clean-up and just settles the state;
    // EnterSpoke clears gStayLeft for the next stay.
    if (gStayLeft) {
        DebugLog("*RETURN TO TOWN* RE-ENTRY, SO EXIT");
        gPartyWords[0] = 0;
        if (gGameState != GS_ROSTER) gGameState = GS_NEWGAME;
        return;
    }
    Cursor_Set(MPNTR_WAIT);
    if (IsHostNet()) {
        // Status 3 sends the joiners out of the world; the host keeps the state it leaves for.
        const int32_t leaveState = gGameState;
        NetMsg_GAMESTATUS(3, 0);
        gGameState = leaveState;
        DebugLog("*RETURN TO TOWN* HOST PLAYER LEAVING...");
        int32_t waited = 0;
        for (;;) {
            bool others = false;
            for (int i = 0; i < kMaxNetPlayers; ++i)
                if (gNetPlayerTable.playerId[i] != 0 && gNetPlayerTable.playerId[i] != gNetState.localPlayerId &&
                    gNetPlayerTable.location[i] != 0)
                    others = true;
            // A closed window waits as the game menu's quit does: the joiners' leaves are taken
            // in while the world still runs. A peer that never leaves is given up after the
            // session's silence limit.
            if (!others || waited > Net_SilenceLimitMs()) break;
            if (gD3DActive) Card_BeginFrame();
            IdleService();
            Level_UpdateCombatFlag();
            Level_UpdateAndRender(gControlPC);
            if (gD3DActive) Card_EndFrame();
            // At least 1 per pass, so the limit is reached even when gFrameMs is 0.
            waited += gFrameMs > 0 ? gFrameMs : 1;
        }
        DebugLog("HOST ALONE: READY TO RETURN TO TOWN");
        Multi_SetPlayerLocation(0);
        RemoveLocalPartyRows();
        DebugLog("HOST ALONE: DONE HOST PC REMOVE");
    } else if (IsClient()) {
        DebugLog("*RETURN TO TOWN* REMOTE PLAYER LEAVING (WAIT DELPARTY)");
        Multi_SetPlayerLocation(kLocLeaving);
        // The entry flag serves the exit too: it is raised before NetMsg_PCEXIT, and the loop runs
        // until it is lowered.
        gNetState.entryWait = 1;
        NetMsg_PCEXIT();
        while (gNetState.entryWait) {
            if (gD3DActive) Card_BeginFrame();
            IdleService();
            if (Stay_WaitBroken()) {
                // Lowering the flag ends the loop after this pass, and the local clean-up below
                // still runs.
                gNetState.entryWait = 0;
                gNetState.running = 0;
                gGameState = GS_HOSTQUIT;
            }
            if (gD3DActive) Card_EndScene();
        }
    } else {
        DebugLog("*RETURN TO TOWN* PLAYER LEAVING...");
        RemoveLocalPartyRows();
    }
    // No hero's body outlives the stay, whether or not the host's removal came.
    RemoveRowsLeftInTheWorld();
    Multi_SetPlayerLocation(0);
    DebugLog("RETURN TO TOWN: PLOC_TOWN");
    Party_ReturnToRoster();
    DebugLog("RETURN TO TOWN: PARTY RETURNED");
    UnloadSegment();
    DebugLog("RETURN TO TOWN: SPOKE UNLOADED");
    Shadow_ReleaseBuffers();
    UnloadModels();
    DebugLog("RETURN TO TOWN: MODELS UNLOADED");
    DialogQueue_Clear();
    QuestText_Close();
    DebugLog("RETURN TO TOWN: CLEANUP DONE");
    Level_ResetStayCounters();
    if (gGameState == GS_LOADREQUEST || gGameState == GS_LEAVEGAME)
        gGameState = GS_LOADREQUEST;
    else if (gGameState != GS_ROSTER)
        gGameState = GS_NEWGAME;
    gStayLeft = 1;
    gInLevel = 0;
    Card_SetTimerActive(2);
}

// Copies a hero into pending slot `pick`. Timed statuses are cleared before the copy is made, so
// the staged record is without them. A row or pick out of range does nothing.
void Party_StageMember(int row, int pick) {
    if (row < 0 || row >= kPartyRows || pick < 0 || pick >= kMaxPartyRows) return;
    gPendingRows[pick] = row;
    gPendingFlags[pick] = 1;
    PCRecord_ClearTimedStatuses(row);
    std::memcpy(&gPendingHeroes[pick], &gPCData[row], sizeof(PCRecord));
    PC_CopyPortrait(pick, row);
}

// Stages the local player's heroes in slots without gaps: with rows 2, 5 and 3 in the party and 5
// owned by another player, 2 goes to slot 0 and 3 to slot 1.
void Party_ReturnToRoster() {
    gPendingCount = 0;
    for (int i = 0; i < kMaxPartyRows; ++i) gPendingRows[i] = gPendingFlags[i] = 0;
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        int row = gPartyList[i];
        if (row < 0 || row >= kPartyRows || gPCData[row].owner != gNetState.localPlayerId) continue;
        Party_StageMember(row, gPendingCount);
        ++gPendingCount;
    }
    if (gNetState.running) {
        DebugLog("MULTIPLAYER: SENDING NetMsg_DELPC() TO HOST");
        NetMsg_DELPC();
    }
    // The records have been copied by now, so the party can be emptied.
    for (int i = 0; i < kMaxPartyRows; ++i) gPartyRosterSlot[i] = gPartyList[i] = 0;
    gPartyCount = 0;
    gPartyWords[0] = 0;
    // GS_LEAVEGAME turns into GS_LOADREQUEST, while GS_EXIT, GS_HOSTQUIT and GS_GAMEEND turn into
    // GS_NEWGAME.
    if (gGameState == GS_LOADREQUEST || gGameState == GS_LEAVEGAME)
        gGameState = GS_LOADREQUEST;
    else
        gGameState = GS_NEWGAME;
}
