#include "shell/net_test_session.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "characters/roster.h"
#include "net/front_end_services.h"
#include "net/net_message.h"
#include "net/net_save_roster.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "net/party_messages.h"
#include "net/player_table_messages.h"
#include "net/qo_peer.h"
#include "net/session_join.h"
#include "platform/sys/sys.h"
#include "shell/debug_log.h"
#include "shell/spoke.h"

namespace {

constexpr uint32_t kGiveUpMs = 120000;        // the longest wait of one step
constexpr uint32_t kEnumerateAgainMs = 2000;  // a join asks the address again this often
constexpr uint32_t kWaitPassMs = 2;           // between two looks at the transport

bool sRan = false;
bool sHolding = false;  // the replay is held until the world is entered
int sPeerWaits = 0;     // nested waits on the other machines inside the world
bool sPeerHold = false;  // the replay is held for them

struct Settings {
    bool host = false;
    int players = 1;
    std::string address;  // join: the host's address
    std::string save;     // host: the savegame in "Save/" the session starts from ("" for none)
    int port = 0;
};

// Lets the held replay go on; false when it was not held.
bool ReleaseReplay() {
    if (!sHolding) return false;
    sHolding = false;
    plat::Replay_Hold(false);
    return true;
}

// A port number 1..65535, or 0.
int ParsePort(const std::string& text) {
    char* end = nullptr;
    const long port = std::strtol(text.c_str(), &end, 10);
    return end && *end == 0 && port > 0 && port < 65536 ? static_cast<int>(port) : 0;
}

bool ReadSettings(Settings* s) {
    const std::string host = plat::Setting("VORNAK_NET_HOST"), join = plat::Setting("VORNAK_NET_JOIN");
    if (!host.empty()) {
        s->host = true;
        s->port = ParsePort(host);
        s->players = std::atoi(plat::Setting("VORNAK_NET_PLAYERS", "1").c_str());
        s->save = plat::Setting("VORNAK_NET_SAVE");
        return s->port != 0 && s->players >= 1 && s->players <= kMaxNetPlayers;
    }
    const size_t colon = join.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    s->address = join.substr(0, colon);
    s->port = ParsePort(join.substr(colon + 1));
    return s->port != 0;
}

// Runs the session's message service until `done` holds; false after kGiveUpMs (logged).
// No frame passes meanwhile: a replay's passes count from the start of the game.
bool WaitFor(const char* what, const std::function<bool()>& done, const std::function<void()>& each = {}) {
    DebugLog("NET TEST: WAITING FOR %s", what);
    const uint32_t start = plat::GetMilliseconds();
    while (!done()) {
        if (plat::GetMilliseconds() - start > kGiveUpMs) {
            DebugLog("NET TEST: GAVE UP WAITING FOR %s", what);
            return false;
        }
        Multi_CheckForMessages();
        if (each) each();
        plat::SleepMs(kWaitPassMs);
    }
    DebugLog("NET TEST: DONE WAITING FOR %s", what);
    return true;
}

bool LocalIdKnown() { return gNetState.localPlayerId != 0 && Multi_GetPlayerIndex(gNetState.localPlayerId) >= 0; }

int PartyRowsOwnedBy(int32_t id) {
    int n = 0;
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        const int row = gPartyList[i];
        if (row >= 0 && row < kPartySize && gPCData[row].owner == id) ++n;
    }
    return n;
}

// The host's start test: every player in the session has a hero in the party and is ready.
bool EveryoneReady(int players) {
    if (Multi_GetPlayerCount() < players || gPartyCount != Multi_GetPlayerCount()) return false;
    for (int slot = 0; slot < kMaxNetPlayers; ++slot)
        if (gNetPlayerTable.playerId[slot] != 0 && !gNetPlayerTable.ready[slot]) return false;
    return true;
}

void OpenSession(bool host) {
    gNetState.running = 1;
    gNetState.isHost = host ? 1 : 0;
    gNetState.sessionOpen = 1;
    gNetState.sessionKind = host ? 1 : 2;
}

// In a session started from a savegame: the roster entry of the saved hero named as this
// player's own, or -1.
int SavedHeroNamedAsMine() {
    const char* mine = gPendingHeroes[0].name;
    for (int i = 0; i < gNetState.rosterCount && i < kNetSaveRosterEntries; ++i)
        if (std::strncmp(gNetSaveRoster.name[i], mine, std::min(sizeof gPendingHeroes[0].name,
                                                                 static_cast<size_t>(kNetSaveRosterNameBytes))) == 0)
            return i;
    return -1;
}

// Hands this player's hero to the host and says it is ready, as the session page does. In a
// session started from a savegame the player picks the saved hero named as its own instead.
bool BringHero() {
    PCRecord& hero = gPendingHeroes[0];
    hero.owner = gNetState.localPlayerId;
    if (gNetState.netSave) {
        const int index = SavedHeroNamedAsMine();
        if (index < 0) {
            DebugLog("NET TEST: NO SAVED HERO NAMED %.*s", static_cast<int>(sizeof hero.name), hero.name);
            return false;
        }
        NetMsg_REQUESTPC(index);
    } else {
        NetMsg_ADDPC(hero);
    }
    if (!WaitFor("THE HERO IN THE PARTY", [] { return PartyRowsOwnedBy(gNetState.localPlayerId) > 0; })) return false;
    NetMsg_PLAYER_READY(1);
    return true;
}

int Host(const Settings& s) {
    gNetPort = s.port;
    qoPeer_SetPort(static_cast<uint16_t>(gNetPort));
    if (qoPeer_InitPeer() < 0 || !gNetworkConnectionPage.HostSession()) {
        DebugLog("NET TEST: CANNOT HOST ON PORT %d", gNetPort);
        return 0;
    }
    OpenSession(true);
    DebugLog("NET TEST: HOSTING %s ON PORT %d", gNetSessionName, gNetPort);
    if (!s.save.empty() && !NetSaveRoster_Start(("Save/" + s.save).c_str())) {
        DebugLog("NET TEST: CANNOT START FROM SAVEGAME %s", s.save.c_str());
        return 0;
    }
    if (!WaitFor("THE HOST'S OWN PLAYER", LocalIdKnown) || !BringHero()) return 0;
    const int players = s.players;
    if (!WaitFor("EVERY PLAYER READY", [players] { return EveryoneReady(players); })) return 0;
    gFrontEndClosing = 1;
    DebugLog("HOST GAME STARTED SPOKE: %d", gSpokeNumber);
    NetMsg_STARTGAME(gSpokeNumber, gEntryNumber);
    return 1;
}

int Join(const Settings& s) {
    gNetPort = s.port;
    if (qoPeer_InitHostingPeer() < 0) {
        DebugLog("NET TEST: THE TRANSPORT DOES NOT START");
        return 0;
    }
    qoPeer_SetPort(static_cast<uint16_t>(gNetPort));
    qoPeer_EnumAvailableHost(s.address.c_str(), gNetPort);
    uint32_t asked = plat::GetMilliseconds();
    const auto found = [] {
        if (qoPeer_UpdateHostList() || gSessionNames.empty())
            qoPeer_GetHostList(&gSessionNames, &gSessionInstances, &gSessionPlayerCounts);
        return !gSessionNames.empty();
    };
    const auto askAgain = [&s, &asked] {
        if (plat::GetMilliseconds() - asked < kEnumerateAgainMs) return;
        qoPeer_CancelEnumHosts();
        qoPeer_EnumAvailableHost(s.address.c_str(), gNetPort);
        asked = plat::GetMilliseconds();
    };
    if (!WaitFor("A SESSION AT THE ADDRESS", found, askAgain)) return 0;
    qoPeer_CancelEnumHosts();
    if (!Multi_JoinSession(0)) {
        DebugLog("NET TEST: CANNOT JOIN %s", gSessionNames[0].c_str());
        return 0;
    }
    OpenSession(false);
    DebugLog("NET TEST: JOINED %s", gSessionNames[0].c_str());
    // The host sends a new player the save roster before its party: once the host's hero is
    // in the party here, this machine knows whether the session starts from a savegame.
    if (!WaitFor("THE PLAYER TABLE", LocalIdKnown) ||
        !WaitFor("THE HOST'S HERO", [] { return PartyRowsOwnedBy(NetMsg_HostPlayerId()) > 0; }) || !BringHero())
        return 0;
    if (!WaitFor("THE START", [] { return gNetState.gameStarted != 0; })) return 0;
    return 2;
}

}  // namespace

bool NetTestSession_Wanted() {
    return !sRan && (!plat::Setting("VORNAK_NET_HOST").empty() || !plat::Setting("VORNAK_NET_JOIN").empty());
}

void NetTestSession_HoldReplay() {
    if (!NetTestSession_Wanted()) return;
    sHolding = true;
    plat::Replay_Hold(true);
}

int NetTestSession_Run() {
    sRan = true;
    Settings s;
    if (!ReadSettings(&s)) {
        DebugLog("NET TEST: BAD SETTING");
        ReleaseReplay();
        return 0;
    }
    Multi_ResetNetState();
    Roster_LoadHero(0);
    if (gPendingCount == 0) {
        DebugLog("NET TEST: NO HERO IN ROSTER SLOT 0");
        ReleaseReplay();
        return 0;
    }
    // The hero's name names the player and the session, as the front end's name entry would.
    std::snprintf(gNetPlayerName, sizeof gNetPlayerName, "%.*s", static_cast<int>(sizeof gPendingHeroes[0].name),
                  gPendingHeroes[0].name);
    constexpr int kNameRoom = kFrontEndTextBytes - 2 - static_cast<int>(sizeof kSessionVersionString - 1);
    std::snprintf(gNetSessionName, sizeof gNetSessionName, "%.*s %s", kNameRoom, gNetPlayerName,
                  kSessionVersionString);
    const int result = s.host ? Host(s) : Join(s);
    if (result == 0) {
        Multi_CloseSession();
        Multi_ResetNetState();
        ReleaseReplay();  // the menu takes the replay from here
    }
    return result;
}

void NetTestSession_EnteredWorld() {
    if (ReleaseReplay()) DebugLog("NET TEST: IN THE WORLD");
}

void NetTestSession_WaitOnPeers(bool waiting) {
    if (!sRan) return;
    sPeerWaits += waiting ? 1 : -1;
    if (sPeerWaits < 0) sPeerWaits = 0;
    // The hold before the world's first frame is the start-up's own.
    const bool hold = sPeerWaits > 0 && !sHolding;
    if (hold == sPeerHold) return;
    sPeerHold = hold;
    plat::Replay_Hold(hold);
}
