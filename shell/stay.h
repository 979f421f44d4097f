// The stay in the world: entering it, changing spoke inside it and leaving it.
#pragma once

#include <cstdint>

extern int32_t gStayPendingScreen;    // screen code the level frame asked for, 0 none
extern int32_t gStayTextBoxRequest;   // 9 while a text box is asked for
extern int32_t gStayTextBoxText;      // text id the asked-for text box shows
extern int32_t gStayScreen17Request;  // 17 while the moonbridge travel page is asked for
extern int32_t gStayScreen17Gate;     // the gate it opens for
extern int32_t gStayScreen17Bits;     // the further known destinations it shows
extern int32_t gEndMovieCounter;
extern int32_t gEndMovieRequest;
extern int32_t gStayLeft;  // 1 once Level_Leave has run in this stay
extern int32_t gSpokeFirstFrame;
extern int32_t gChosenPC;
extern int32_t gLoadPositionAnswer;  // -1 until the host answers
extern int32_t gStayInWorld;  // 1 from the world loop's first frame until the stay ends
constexpr int32_t kHostSilenceLimitMs = 60000;
// The session's silence limit: kHostSilenceLimitMs, or the VORNAK_NET_SILENCE_MS setting (tests
// shorten it). A joiner that hears nothing from its host for longer leaves the session; a
// player that sends nothing for longer while the host's session waits for it is removed.
int32_t Net_SilenceLimitMs();

// Enters the world (fresh, or from the savegame `saveName` when loadFlag is set) and runs
// the level frames until the stay ends; leaves gGameState at the state to go to next.
void EnterSpoke(const char* saveName, int loadFlag);
void Level_ChangeSpoke();
void Level_Leave();
void Party_ReturnToRoster();
void Party_StageMember(int row, int pick);
// One pass of a joiner's wait on its host: `ms` more of host silence. Sets the session-ended
// flag after the silence limit, or once the host removed this player from the session.
void CheckJoinerSession(int32_t ms);
// Once per pass of the stay loop: ends a joiner's session after the silence limit of host
// silence, or once the host removed its player from the session.
void Net_CheckHostTimeout();
void NetLoad_ClientEnter();
// True when a network wait must give up: the session ended, the host fell silent, the host
// removed this joiner's player from the session or the window was closed. Sets gGameState 15 and stops the network game when the session ended.
// A wait pass plays no frame, so a joiner's host silence grows there by Stay_WaitPassMs, not
// by the frame clock: a replayed game's frame clock steps a fixed time per pass however fast
// a wait spins, and the host's load of a spoke would read as a minute of silence.
bool Stay_WaitBroken();
// The wall-clock milliseconds since the previous call (0 on the first), at most a frame's cap.
int32_t Stay_WaitPassMs();
