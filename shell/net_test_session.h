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
// waits on the other machines, whose length varies from run to run.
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
