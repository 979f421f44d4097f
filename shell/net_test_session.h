// Test-only start of a network game, in place of the multiplayer front end: the process
// hosts a session or joins one by address with the hero of roster slot 0, and the game
// starts on the current spoke (0 after start-up) as the front end would start it.
//
//   VORNAK_NET_HOST=<port>             host a local-network session on the port
//   VORNAK_NET_PLAYERS=<n>             (host) start once n players, the host included, are in
//                                      the session with their heroes in the party, all ready
//   VORNAK_NET_SAVE=<file>             (host) start the session from savegame "Save/<file>":
//                                      every player picks the saved hero named as its own
//   VORNAK_NET_JOIN=<address>:<port>   join the session found at that address
//
// The session is named "<hero name> VX5150 1.60K". Each step is logged as "NET TEST: ...";
// a step that does not finish within two minutes of waiting gives up (logged) and the game
// returns to the main menu. The input replay is held from the program's start until the
// world loop's first frame: its frames count the passes in the world, not start-up and the
// waits on the other machines, whose length varies from run to run; later waits on them in
// the world hold it again (NetTestSession_WaitOnPeers).
#pragma once

// True while one of the settings asks for a test session that has not been started yet.
bool NetTestSession_Wanted();
// At the program's start: holds the input replay when a test session is wanted.
void NetTestSession_HoldReplay();
// Sets the session up and waits, without passing frames, until the game starts: 1 hosting,
// 2 joined (as the front end's loop returns), 0 when it gave up. Runs once per process.
int NetTestSession_Run();
// The world loop is about to run its first frame: the held replay goes on.
void NetTestSession_EnteredWorld();
// In the world, a wait on the other machines begins (true) or ends (false), such as the
// segment-load states of a change of spoke or the terrain block transfer's lock: the replay
// is held while any such wait runs (they nest), so its frames keep counting the passes the
// world plays, whatever the other machines take. Nothing outside a test session.
void NetTestSession_WaitOnPeers(bool waiting);

// Holds the replay for the scope of one wait on the other machines.
class NetTestPeerWait {
public:
    NetTestPeerWait() { NetTestSession_WaitOnPeers(true); }
    ~NetTestPeerWait() { NetTestSession_WaitOnPeers(false); }
    NetTestPeerWait(const NetTestPeerWait&) = delete;
    NetTestPeerWait& operator=(const NetTestPeerWait&) = delete;
};
