// The lobby kit's peer object: log-in, the event pump, rooms, the game list and staging rooms.
#include "net/lobby_kit.h"

#include <chrono>
#include <cstring>
#include <deque>
#include <map>

#include "net/lobby_kit_local.h"
#include "net/lobby_wire.h"
#include "shell/debug_log.h"

// Holds one session with the matchmaking service and turns the service's answers into callbacks.
// Room, list and message requests block on one HTTP handle, while the log-in and the repeated
// event fetch take turns on the other without blocking. What they bring updates the peer's tables
// at once, but the callbacks wait in a queue that LobbyKit_Pump runs in order. A peer is created,
// registered and logged in, then pumped until the log-in is answered; session calls fail before
// that. Queued callbacks point back into the peer, so a shutdown asked for by one of them is
// delayed until the pump ends.
struct LobbyKitPeer {
    LobbyHttp http;    // the blocking calls
    LobbyHttp events;  // the log-in and the event fetch, which do not block
    LobbyKitCallbacks callbacks;
    std::string game, key, nick, session;
    bool loggedIn = false;
    bool dropped = false;
    // Indexed by room number. Only entries 0 (the lobby room) and 2 (the staging room) are set to
    // true here.
    bool inRoom[3] = {};
    bool listing = false;
    // Stays set after listing stops, so the listing flag decides whether it is called.
    std::function<void(int32_t, const char*, uint32_t, int32_t)> gameUpdate;
    std::function<void(int32_t, const char*)> nickProblem;  // the log-in's callbacks
    std::function<void(int32_t)> connectResult;
    bool loggingIn = false;  // the log-in call is under way (on the events handle)
    // Filled from game events whether or not listing is on; LobbyKit_GameInfo reads it.
    std::map<uint32_t, LobbyKitGameInfo> games;
    // A nick with no entry has no known latency, which is what LobbyKit_RequestPlayerInfo tests.
    std::map<std::string, int32_t> latency;
    std::deque<std::function<void()>> pending;  // callbacks waiting for the pump
    int64_t eventsRead = 0;  // the number of the last event read (the service numbers them)
    // -1 until the first fetch, which therefore starts without waiting for the interval.
    int64_t lastFetchMs = -1;
    // Counts failures in a row; an answered fetch sets it back to 0.
    int32_t failedFetches = 0;
    bool pumping = false;
    bool shutPending = false;
};

namespace {

// One value shared by all peers, not a setting of each peer.
int32_t sPollIntervalMs = kLobbyKitPollMs;

// The steady clock keeps the poll interval right when the system time is changed.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string Num(int64_t v) { return std::to_string(v); }

// A call of a logged-in peer: the session goes first in the body.
bool SessionCall(LobbyKitPeer* peer, const char* op, std::vector<std::pair<std::string, std::string>> pairs,
                 LobbyAnswer* answer) {
    // Every session request stops here before log-in and after Lost, with nothing sent. Code that
    // logs out must therefore make the call before it clears loggedIn.
    if (!peer->loggedIn) return false;
    pairs.insert(pairs.begin(), {"session", peer->session});
    return LobbyHttp_Call(&peer->http, op, lobbywire::Form(pairs), kLobbyKitCallMs, answer);
}

bool IsOk(const LobbyAnswer& answer) { return !answer.empty() && answer[0][0] == "ok"; }

void Lost(LobbyKitPeer* peer, const std::string& reason) {
    // The state changes at once, so further session calls fail immediately, while the disconnected
    // callback waits its turn behind those already queued. The reason is captured by value because
    // the answer it came from is gone by then.
    peer->dropped = true;
    peer->loggedIn = false;
    peer->listing = false;
    for (bool& r : peer->inRoom) r = false;
    peer->pending.push_back([peer, reason] {
        if (peer->callbacks.disconnected) peer->callbacks.disconnected(reason.c_str());
    });
}

// One game line: game <kind> <id> <staging> <latency> <players> <max> <address> <name>.
bool ReadGame(LobbyKitPeer* peer, const std::vector<std::string>& f) {
    int32_t kind = 0, id = 0, staging = 0;
    LobbyKitGameInfo info;
    if (f.size() < 2 || !LobbyField_Number(f[1], 0, 3, &kind)) return false;
    // A clear needs only its kind, so "game 3" is complete; the other kinds must have exactly nine
    // fields.
    if (kind == 3) {
        peer->games.clear();
    } else {
        if (f.size() != 9 || !LobbyField_Number(f[2], 1, INT32_MAX, &id) ||
            !LobbyField_Number(f[3], 0, INT32_MAX, &staging) || !LobbyField_Number(f[4], -1, 600000, &info.latency) ||
            !LobbyField_Number(f[5], 0, 64, &info.players) || !LobbyField_Number(f[6], 0, 64, &info.maxPlayers) ||
            !LobbyField_Text(f[8], static_cast<size_t>(kLobbyKitMaxName)))
            return false;
        // A removal's address is not checked, because the entry is erased by its id alone.
        if (kind != 2 && !LobbyField_Address(f[7])) return false;
        info.address = f[7];
        if (kind == 2)
            peer->games.erase(static_cast<uint32_t>(id));
        else
            peer->games[static_cast<uint32_t>(id)] = info;
    }
    if (peer->listing && peer->gameUpdate) {
        const std::string name = kind == 3 ? std::string() : f[8];
        peer->pending.push_back([peer, kind, name, id, staging] {
            // Listing is checked again when the callback runs, since an earlier callback in the
            // same queue may have stopped it.
            if (peer->listing && peer->gameUpdate) peer->gameUpdate(kind, name.c_str(), static_cast<uint32_t>(id), staging);
        });
    }
    return true;
}

// Turns one event line into its queued callback; false for a malformed line.
bool ReadEvent(LobbyKitPeer* peer, const std::vector<std::string>& f) {
    const std::string& what = f[0];
    LobbyKitCallbacks& cb = peer->callbacks;
    // The queued calls hold a reference to the peer's callback table and copies of the text, so
    // they depend on the peer but not on the answer being read.
    auto queue = [peer](std::function<void()> call) { peer->pending.push_back(std::move(call)); };
    int32_t room = 0, value = 0;
    if (what == "say") {
        if (f.size() != 4 || !LobbyField_Number(f[1], 0, 2, &room) || !LobbyField_Nick(f[2]) ||
            !LobbyField_Text(f[3], static_cast<size_t>(kLobbyKitMaxText)))
            return false;
        // A message for a room the peer is not in is passed over without a callback, yet the line
        // still counts as well formed.
        if (peer->inRoom[room])
            queue([&cb, room, nick = f[2], text = f[3]] {
                if (cb.roomMessage) cb.roomMessage(room, nick.c_str(), text.c_str());
            });
    } else if (what == "joined") {
        if (f.size() != 2 || !LobbyField_Nick(f[1])) return false;
        queue([&cb, nick = f[1]] {
            if (cb.playerJoined) cb.playerJoined(nick.c_str());
        });
    } else if (what == "left") {
        if (f.size() != 3 || !LobbyField_Number(f[1], 0, 1, &value) || !LobbyField_Nick(f[2])) return false;
        // Tables change when the line is read, not when its callback runs. If one answer holds a
        // ping for "Mika" and then her leaving, the ping callback already finds no latency stored
        // for her.
        peer->latency.erase(f[2]);
        queue([&cb, value, nick = f[2]] {
            if (cb.playerLeft) cb.playerLeft(value, nick.c_str());
        });
    } else if (what == "renamed") {
        if (f.size() != 3 || !LobbyField_Nick(f[1]) || !LobbyField_Nick(f[2])) return false;
        if (auto it = peer->latency.find(f[1]); it != peer->latency.end()) {
            const int32_t v = it->second;
            // Erasing comes before storing, so a rename to the same nick keeps its value. A player
            // without a known latency stays without one under the new nick, unless that nick
            // already had an entry.
            peer->latency.erase(it);
            peer->latency[f[2]] = v;
        }
        queue([&cb, from = f[1], to = f[2]] {
            if (cb.playerRenamed) cb.playerRenamed(from.c_str(), to.c_str());
        });
    } else if (what == "ping") {
        if (f.size() != 3 || !LobbyField_Nick(f[1]) || !LobbyField_Number(f[2], 0, 600000, &value)) return false;
        peer->latency[f[1]] = value;
        queue([&cb, value, nick = f[1]] {
            if (cb.playerLatency) cb.playerLatency(nick.c_str(), value);
        });
    } else if (what == "game") {
        return ReadGame(peer, f);
    } else if (what == "leaveall") {
        queue([&cb] {
            if (cb.leaveAll) cb.leaveAll();
        });
    } else if (what == "drop") {
        if (f.size() != 2 || !LobbyField_Text(f[1], static_cast<size_t>(kLobbyKitMaxText))) return false;
        Lost(peer, f[1]);
    } else {
        return false;
    }
    return true;
}

void ReadEvents(LobbyKitPeer* peer, const LobbyAnswer& answer);

// Moves the event fetch on: starts one when the poll interval has passed since the last
// start, and reads its answer once it has come.
void FetchEvents(LobbyKitPeer* peer, int64_t now) {
    if (!peer->events.Busy()) {
        // The interval runs from start to start. With 50 ms and a fetch begun at 1000, a pump at
        // 1030 returns and one at 1050 begins the next fetch.
        if (peer->lastFetchMs >= 0 && now - peer->lastFetchMs < sPollIntervalMs) return;
        peer->lastFetchMs = now;
        // Sends back the number of the last event read: after an answer of "ok 12" the next fetch
        // carries read=12.
        const std::string body = lobbywire::Form(
            {{"session", peer->session}, {"latency", Num(peer->events.lastCallMs)}, {"read", Num(peer->eventsRead)}});
        if (!LobbyHttp_Start(&peer->events, "events", body, kLobbyKitEventsMs)) {
            // A fetch that can't start counts like one that fails later; kLobbyKitLostAfter
            // failures in a row end the session.
            if (++peer->failedFetches >= kLobbyKitLostAfter) Lost(peer, "lost the connection to the lobby");
            return;
        }
    }
    LobbyAnswer answer;
    const int32_t result = LobbyHttp_Poll(&peer->events, &answer);
    if (result == 0) return;
    if (result < 0) {
        if (++peer->failedFetches >= kLobbyKitLostAfter) Lost(peer, "lost the connection to the lobby");
        return;
    }
    // An answer that arrives ends the run of failures, even if ReadEvents then rejects its
    // content.
    peer->failedFetches = 0;
    ReadEvents(peer, answer);
}

void ReadEvents(LobbyKitPeer* peer, const LobbyAnswer& answer) {
    // The answer must have a first line with at least one field. A "gone" answer ends the session
    // with its own reason text when that is valid, otherwise with the word "gone".
    if (answer[0][0] == "gone") {
        Lost(peer, answer[0].size() > 1 && LobbyField_Text(answer[0][1], kLobbyKitMaxText) ? answer[0][1] : "gone");
        return;
    }
    // "ok <number of the last event carried>"; a service that numbers nothing answers "ok".
    int64_t last = peer->eventsRead;
    // "ok 12" sets the number to 12 and a plain "ok" keeps the old one. With a bad number the
    // whole answer is dropped and eventsRead stays, so the next fetch sends the same number again.
    if (!IsOk(answer) || answer[0].size() > 2 ||
        (answer[0].size() == 2 && !lobbywire::Number(answer[0][1], 0, INT32_MAX, &last))) {
        LobbyKit_LogDropped("events", "status");
        return;
    }
    peer->eventsRead = last;
    // A malformed line is logged and skipped without stopping the rest, but a drop event ends the
    // loop and the lines after it are ignored.
    for (size_t i = 1; i < answer.size() && !peer->dropped; ++i)
        if (!ReadEvent(peer, answer[i])) LobbyKit_LogDropped("events", "bad event");
}

// The log-in's answer: a nick problem, or the connect result (the session on success).
void ReadLogin(LobbyKitPeer* peer, bool answered, const LobbyAnswer& answer) {
    int32_t flag = 0;
    if (answered && answer[0][0] == "nick" && answer[0].size() == 2 && LobbyField_Number(answer[0][1], 0, 1, &flag)) {
        // A nick problem leaves the peer logged out and does not also call connectResult. The nick
        // is copied because a new log-in may replace it before the pump gets here.
        peer->pending.push_back([peer, flag, nick = peer->nick] {
            if (peer->nickProblem) peer->nickProblem(flag, nick.c_str());
        });
        return;
    }
    const bool ok = answered && IsOk(answer) && answer[0].size() == 2 && LobbyField_Text(answer[0][1], 64) &&
                    !answer[0][1].empty();
    if (ok) {
        // The session is in place before the result is queued, so the connect callback can already
        // make session calls. Events are numbered per session, hence the count starts again at 0.
        peer->session = answer[0][1];
        peer->eventsRead = 0;
        peer->loggedIn = true;
        peer->dropped = false;
        peer->failedFetches = 0;
    }
    peer->pending.push_back([peer, ok] {
        if (peer->connectResult) peer->connectResult(ok ? 1 : 0);
    });
}

// Moves a log-in under way on: its answer is read once it has come.
void PollLogin(LobbyKitPeer* peer) {
    LobbyAnswer answer;
    const int32_t result = LobbyHttp_Poll(&peer->events, &answer);
    if (result == 0) return;
    peer->loggingIn = false;
    // A failed call arrives here as not answered, which ReadLogin reports as connect result 0.
    ReadLogin(peer, result > 0, answer);
}

void FreePeer(LobbyKitPeer* peer) {
    // A peer that is still logged in says goodbye with a blocking call whose answer is ignored;
    // after a drop nothing is sent. Callbacks still queued are discarded with the peer.
    if (peer->loggedIn) {
        LobbyAnswer answer;
        SessionCall(peer, "logout", {}, &answer);
    }
    delete peer;
}

}  // namespace

void LobbyKit_ReadEventAnswer(LobbyKitPeer* peer, std::string_view text) {
    LobbyAnswer answer;
    // Takes the same path as a fetched answer, so the callbacks it produces still wait for
    // LobbyKit_Pump.
    if (peer && LobbyAnswer_Read(text, "events", &answer)) ReadEvents(peer, answer);
}

// Negative values become 0, which lets a pump start a new fetch whenever none is under way.
void LobbyKit_SetPollInterval(int32_t ms) { sPollIntervalMs = ms < 0 ? 0 : ms; }

LobbyKitPeer* LobbyKit_CreatePeer(const LobbyKitCallbacks& callbacks) {
    auto* peer = new LobbyKitPeer;
    // Both handles are needed, so the peer is given up if either can't be used. A peer that is
    // returned belongs to the caller until LobbyKit_ShutPeer.
    if (!peer->http.Usable() || !peer->events.Usable()) {
        delete peer;
        return nullptr;
    }
    peer->callbacks = callbacks;
    return peer;
}

bool LobbyKit_RegisterGame(LobbyKitPeer* peer, const char* game, const char* key) {
    // Each text must have 1 to 63 characters. They are only stored here; the log-in sends them.
    if (!peer || !game || !key || !*game || !*key || std::strlen(game) > 63 || std::strlen(key) > 63) return false;
    peer->game = game;
    peer->key = key;
    return true;
}

void LobbyKit_Login(LobbyKitPeer* peer, const char* nick, std::function<void(int32_t, const char*)> nickProblem,
                    std::function<void(int32_t)> connectResult) {
    if (!peer) return;
    peer->nick = nick ? nick : "";
    peer->nickProblem = std::move(nickProblem);
    peer->connectResult = std::move(connectResult);
    if (!LobbyField_Nick(peer->nick)) {
        // A nick that fails the local check gets a made-up "nick 0" answer, so the caller hears of
        // it through the pump just as if the service had refused it.
        LobbyAnswer bad = {{"nick", "0"}};
        ReadLogin(peer, true, bad);
        return;
    }
    peer->loggingIn = LobbyHttp_Start(&peer->events, "login",
                                      lobbywire::Form({{"game", peer->game}, {"key", peer->key}, {"nick", peer->nick}}),
                                      kLobbyKitCallMs);
    // A request that can't start still queues connect result 0, so the caller is not left waiting.
    if (!peer->loggingIn) {
        LobbyAnswer none;
        ReadLogin(peer, false, none);
    }
}

void LobbyKit_Pump(LobbyKitPeer* peer) {
    if (!peer || peer->pumping) return;
    peer->pumping = true;
    // The log-in and the event fetch share one handle, so a pump advances one or the other. The
    // first fetch comes in a pump after the one that completes the log-in.
    if (peer->loggingIn)
        PollLogin(peer);
    else if (peer->loggedIn)
        FetchEvents(peer, NowMs());
    // Callbacks queued by a running callback are also run in this pass. A shutdown request stops
    // the loop and the rest are not run.
    while (!peer->pending.empty() && !peer->shutPending) {
        // The call is taken off the queue before it runs, so it owns its data whatever the
        // callback does to the queue.
        std::function<void()> call = std::move(peer->pending.front());
        peer->pending.pop_front();
        call();
    }
    peer->pumping = false;
    // The peer must not be touched after this, as it may have been freed.
    if (peer->shutPending) FreePeer(peer);
}

int32_t LobbyKit_ConnectionState(const LobbyKitPeer* peer) { return peer && peer->loggedIn && !peer->dropped ? 1 : 0; }

int32_t LobbyKit_InRoom(const LobbyKitPeer* peer, int32_t room) {
    // Room numbers other than 0 and 2 give 0, and the check also keeps the index inside the array.
    return peer && (room == 0 || room == 2) && peer->inRoom[room] ? 1 : 0;
}

bool LobbyKit_EnterLobbyRoom(LobbyKitPeer* peer, const std::function<void(int32_t, const char*)>& roomPlayer) {
    LobbyAnswer answer;
    if (!peer || !SessionCall(peer, "enter", {{"room", "0"}}, &answer) || !IsOk(answer)) return false;
    peer->inRoom[0] = true;
    std::vector<std::string> nicks;
    for (size_t i = 1; i < answer.size(); ++i) {
        const auto& f = answer[i];
        int32_t latency = 0;
        if (f.size() != 3 || f[0] != "player" || !LobbyField_Nick(f[1]) || !LobbyField_Number(f[2], 0, 600000, &latency)) {
            LobbyKit_LogDropped("enter", "bad player line");
            continue;
        }
        // A latency of 0 is not stored, so that player still counts as unmeasured.
        if (latency > 0) peer->latency[f[1]] = latency;
        nicks.push_back(f[1]);
    }
    if (roomPlayer) {
        // These calls are made directly, before the function returns, and not through the pump.
        // Each accepted player gives a call with 1; a room with none gives a single call with 0
        // and an empty nick.
        for (const std::string& nick : nicks) roomPlayer(1, nick.c_str());
        if (nicks.empty()) roomPlayer(0, "");
    }
    return true;
}

void LobbyKit_LeaveRoom(LobbyKitPeer* peer, int32_t room) {
    if (!peer || (room != 0 && room != 2)) return;
    LobbyAnswer answer;
    if (peer->inRoom[room]) SessionCall(peer, "leave", {{"room", Num(room)}}, &answer);
    // The room counts as left even if the request failed.
    peer->inRoom[room] = false;
}

void LobbyKit_Leave(LobbyKitPeer* peer) {
    if (!peer || !peer->loggedIn) return;
    LobbyAnswer answer;
    // Logs out but keeps the peer allocated, and queues no disconnected callback.
    SessionCall(peer, "logout", {}, &answer);
    peer->loggedIn = false;
    peer->listing = false;
    for (bool& r : peer->inRoom) r = false;
}

void LobbyKit_StartListingGames(LobbyKitPeer* peer, const std::vector<int32_t>& keys,
                                std::function<void(int32_t, const char*, uint32_t, int32_t)> update) {
    if (!peer) return;
    std::string keyText;
    // Keys 3, 8 and 10 become the text "3,8,10".
    for (int32_t k : keys) keyText += (keyText.empty() ? "" : ",") + Num(k);
    LobbyAnswer answer;
    if (!SessionCall(peer, "list", {{"on", "1"}, {"keys", keyText}}, &answer) || !IsOk(answer)) return;
    // Set only once the service agrees, so a refused request leaves an earlier listing and its
    // callback as they were.
    peer->gameUpdate = std::move(update);
    peer->listing = true;
}

void LobbyKit_StopListingGames(LobbyKitPeer* peer) {
    if (!peer) return;
    LobbyAnswer answer;
    if (peer->listing) SessionCall(peer, "list", {{"on", "0"}}, &answer);
    // Cleared whatever the service answers, which also silences game updates already queued.
    peer->listing = false;
}

void LobbyKit_SendRoomMessage(LobbyKitPeer* peer, int32_t room, const char* text) {
    if (!peer || !text || room != 0 || !peer->inRoom[0]) return;
    LobbyAnswer answer;
    // Text beyond kLobbyKitMaxText bytes is cut off, and the service's answer is not looked at.
    SessionCall(peer, "say", {{"room", "0"}, {"text", std::string(text).substr(0, kLobbyKitMaxText)}}, &answer);
}

bool LobbyKit_RequestPlayerInfo(LobbyKitPeer* peer, const char* nick) {
    // Sends no request: true means that no latency is stored for the nick yet.
    return peer && nick && peer->latency.find(nick) == peer->latency.end();
}

bool LobbyKit_PlayerLatency(const LobbyKitPeer* peer, const char* nick, int32_t* latency) {
    if (!peer || !nick) return false;
    const auto it = peer->latency.find(nick);
    // The caller's value is left unchanged when the latency is unknown.
    if (it == peer->latency.end()) return false;
    *latency = it->second;
    return true;
}

bool LobbyKit_CreateStagingRoom(LobbyKitPeer* peer, const char* name, int32_t maxPlayers, int32_t port) {
    LobbyAnswer answer;
    if (!peer || !name ||
        !SessionCall(peer, "stage", {{"name", std::string(name).substr(0, kLobbyKitMaxName)}, {"max", Num(maxPlayers)},
                                     {"port", Num(port)}},
                     &answer) ||
        !IsOk(answer))
        return false;
    // The same flag marks a room created here and one entered by LobbyKit_JoinStagingRoom, so it
    // can't tell the two apart.
    peer->inRoom[2] = true;
    return true;
}

bool LobbyKit_JoinStagingRoom(LobbyKitPeer* peer, uint32_t game) {
    LobbyAnswer answer;
    if (!peer || !SessionCall(peer, "joinstage", {{"game", Num(game)}}, &answer) || !IsOk(answer)) return false;
    peer->inRoom[2] = true;
    return true;
}

void LobbyKit_SendLaunchNotice(LobbyKitPeer* peer, const char* text, int32_t flag) {
    // Works from a created or a joined staging room, as both set this flag.
    if (!peer || !text || !peer->inRoom[2]) return;
    LobbyAnswer answer;
    SessionCall(peer, "launch", {{"text", std::string(text).substr(0, kLobbyKitMaxText)}, {"flag", Num(flag)}}, &answer);
}

void LobbyKit_ShutPeer(LobbyKitPeer* peer) {
    if (!peer) return;
    // Either way the caller must drop its pointer after this call.
    if (peer->pumping)
        peer->shutPending = true;  // freed when the pump that called back returns
    else
        FreePeer(peer);
}

bool LobbyKit_GameInfo(const LobbyKitPeer* peer, uint32_t game, LobbyKitGameInfo* info) {
    if (!peer) return false;
    const auto it = peer->games.find(game);
    if (it == peer->games.end()) return false;
    *info = it->second;
    return true;
}
