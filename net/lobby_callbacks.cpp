// The lobby client's handlers of the kit's callbacks: they run inside Lobby_Pump (or a
// blocking room call) on the game thread and fill the locked lists and change marks.
#include <cstdlib>
#include <cstring>

#include "net/lobby_client.h"
#include "net/lobby_kit.h"
#include "render/string_files.h"
#include "shell/debug_log.h"

namespace {

// The kText values are entry numbers for SysString, which supplies the text around a nick.
constexpr int32_t kTextRoomPlayer = 5719;     // after a player's nick: in the lobby room
constexpr int32_t kTextRoomEmpty = 5720;
constexpr int32_t kTextNickBad = 5715;
constexpr int32_t kTextNickTaken = 5716;
constexpr int32_t kTextConnectFailed = 5717;
constexpr int32_t kTextConnected = 5718;
constexpr int32_t kTextRemoved = 5723;        // a disconnect reason holding it: removed by the service
constexpr int32_t kTextPlayerJoined = 5724;
constexpr int32_t kTextPlayerLeft = 5725;
constexpr int32_t kTextPlayerRenamed = 5726;
constexpr const char* kPortSuffix = " port:";

// The caller holds the list's lock. One line is added per call, so dropping one line, the oldest,
// is enough to keep the limit.
void AddCapped(std::vector<std::string>* lines, const std::string& line) {
    lines->push_back(line);
    if (lines->size() > static_cast<size_t>(kLobbyMaxLines)) lines->erase(lines->begin());
}

// Cuts a " port:<n>" suffix off `name`; its number (a valid port) or `fallback`.
int32_t CutPortSuffix(std::string* name, int32_t fallback) {
    // The last occurrence counts, so a game whose own name contains the suffix text keeps that
    // part.
    const size_t at = name->rfind(kPortSuffix);
    if (at == std::string::npos) return fallback;
    const std::string digits = name->substr(at + std::strlen(kPortSuffix));
    // The name is cut even if the number proves bad. "Arena port:7000" gives "Arena" and 7000;
    // "Arena port:70000" also gives "Arena", but with the fallback port.
    name->resize(at);
    char* end = nullptr;
    const long port = std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || *end != '\0' || port < 1 || port > 65535) {
        DebugLog("Lobby: a listed game carries a bad port; the session port is used");
        return fallback;
    }
    return static_cast<int32_t>(port);
}

void FillFromKit(LobbyGameEntry* entry) {
    LobbyKitGameInfo info;
    // When the kit has no information the entry keeps its numbers: the defaults of a new entry,
    // the earlier values of a listed one.
    if (!LobbyKit_GameInfo(gGameSpyInterface.m_Peer, entry->handle, &info)) return;
    entry->latency = info.latency;
    entry->players = info.players;
    entry->maxPlayers = info.maxPlayers;
}

}  // namespace

// Builds the table the kit calls into. Its functions hold a pointer to the global client, so they
// need no state of their own and mostly forward to the On... handlers.
LobbyKitCallbacks Lobby_PeerCallbacks() {
    CGameSpyInterface* l = &gGameSpyInterface;
    LobbyKitCallbacks cb;
    cb.disconnected = [l](const char* reason) {
        const std::string text = reason ? reason : "";
        l->AddChatLine(text);
        const char* removed = SysString(kTextRemoved);
        // The test for an empty text is needed because find reports an empty string as present
        // everywhere, which would turn every disconnect into reason 3. Reason 2 is the ordinary
        // one.
        l->OnDisconnected(*removed && text.find(removed) != std::string::npos ? 3 : 2);
    };
    cb.roomMessage = [l](int32_t room, const char* nick, const char* text) {
        // Messages from rooms other than 0 are dropped here.
        if (room == 0) l->OnRoomMessage((std::string(nick) + ": " + text).c_str());
    };
    cb.leaveAll = [l] { l->OnLeaveAll(); };
    cb.playerJoined = [l](const char* nick) { l->OnPlayerJoined(nick); };
    cb.playerLeft = [l](int32_t flag, const char* nick) { l->OnPlayerLeft(flag, nick); };
    cb.playerRenamed = [l](const char* from, const char* to) { l->OnPlayerRenamed(from, to); };
    cb.playerLatency = [l](const char* nick, int32_t value) { l->OnPlayerPing(nick, value); };
    cb.playerCrossLatency = [l](const char* nick, int32_t value) { l->OnPlayerPing(nick, value); };
    return cb;
}

CGameSpyInterface::CGameSpyInterface() = default;

CGameSpyInterface::~CGameSpyInterface() { Lobby_Shutdown(); }

void CGameSpyInterface::AddChatLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_ChatLock);
    AddCapped(&m_ChatLines, line);
    // The total counts every line ever added and does not shrink when old lines fall off;
    // CopyChatLines numbers the lines by it.
    ++m_ChatTotal;
    m_ChatChanged = 1;
}

void CGameSpyInterface::AddStatusLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_StatusLock);
    AddCapped(&m_StatusLines, line);
    m_StatusChanged = 1;
}

std::vector<std::string> CGameSpyInterface::TakeStatusLines() {
    std::lock_guard<std::mutex> lock(m_StatusLock);
    std::vector<std::string> lines;
    // The swap hands over all lines and leaves the list empty in one step under the lock, so no
    // line is lost or delivered twice.
    lines.swap(m_StatusLines);
    m_StatusChanged = 0;
    return lines;
}

// Copies the lines added since the caller's last call, leaving them in the list. Each reader keeps
// its own `seen` count, so several can follow the chat independently.
size_t CGameSpyInterface::CopyChatLines(uint64_t* seen, std::vector<std::string>* out) {
    std::lock_guard<std::mutex> lock(m_ChatLock);
    if (*seen > m_ChatTotal) *seen = 0;  // a count this list never reached: from its first line
    const uint64_t first = m_ChatTotal - m_ChatLines.size();
    const uint64_t from = *seen < first ? first : *seen;
    for (uint64_t i = from; i < m_ChatTotal; ++i) out->push_back(m_ChatLines[static_cast<size_t>(i - first)]);
    *seen = m_ChatTotal;
    m_ChatChanged = 0;
    return static_cast<size_t>(m_ChatTotal - from);
}

// Drops the connection state and everything learned through it.
void CGameSpyInterface::OnDisconnected(int32_t reason) {
    m_Dropped = reason;
    m_HasPeer = 0;
    // Pumping is switched off and its timer stopped before the peer is shut, so that no pump is
    // left working on a closed peer.
    m_PumpPeer = 0;
    Lobby_KillPumpTimer();
    if (m_Peer) LobbyKit_ShutPeer(m_Peer);
    m_Peer = nullptr;
    // Players and games belong to the lost connection; chat and status lines stay, so the reason
    // remains readable.
    Lobby_EmptyList(m_PlayersLock, m_Players, m_PlayersChanged);
    Lobby_EmptyList(m_GamesLock, m_Games, m_GamesChanged);
    if (m_StagingState == 1) Lobby_StopReporting();
}

void CGameSpyInterface::OnRoomMessage(const char* text) {
    if (m_Peer && LobbyKit_InRoom(m_Peer, 0)) AddChatLine(text);
}

void CGameSpyInterface::OnLeaveAll() {
    // Set even without a peer, before the early return.
    m_Leaving = 1;
    if (!m_Peer) return;
    LobbyKit_StopListingGames(m_Peer);
    // Each room is left only when joined. Room 0 and room 2 go before the general leave, and the
    // peer itself stays open: only OnDisconnected shuts it here.
    if (LobbyKit_InRoom(m_Peer, 2)) LobbyKit_LeaveRoom(m_Peer, 2);
    if (LobbyKit_InRoom(m_Peer, 0)) LobbyKit_LeaveRoom(m_Peer, 0);
    LobbyKit_Leave(m_Peer);
}

void CGameSpyInterface::OnPlayerJoined(const char* nick) {
    int32_t value = 0;
    // -1 marks an unknown latency, stored only when both the info request and the latency query
    // fail.
    if (!LobbyKit_RequestPlayerInfo(m_Peer, nick) && !LobbyKit_PlayerLatency(m_Peer, nick, &value)) value = -1;
    {
        std::lock_guard<std::mutex> lock(m_PlayersLock);
        m_Players[nick] = value;
        m_PlayersChanged = 1;
    }
    // The inner block has released the players lock by now, so this handler does not hold it while
    // AddChatLine takes the chat lock.
    AddChatLine(std::string(nick) + SysString(kTextPlayerJoined));
}

void CGameSpyInterface::OnPlayerLeft(int32_t flag, const char* nick) {
    // Only flag 0 is announced in the chat; the player leaves the list in either case.
    if (flag == 0) AddChatLine(std::string(nick) + SysString(kTextPlayerLeft));
    std::lock_guard<std::mutex> lock(m_PlayersLock);
    m_Players.erase(nick);
    m_PlayersChanged = 1;
}

void CGameSpyInterface::OnPlayerRenamed(const char* oldNick, const char* newNick) {
    {
        std::lock_guard<std::mutex> lock(m_PlayersLock);
        const auto it = m_Players.find(oldNick);
        // The latency is read before the erase, which invalidates the iterator. An unlisted old
        // nick starts at 0, and the new nick is listed all the same.
        const int32_t value = it == m_Players.end() ? 0 : it->second;
        if (it != m_Players.end()) m_Players.erase(it);
        m_Players[newNick] = value;
        m_PlayersChanged = 1;
    }
    AddChatLine(std::string(oldNick) + SysString(kTextPlayerRenamed) + newNick);
}

void CGameSpyInterface::OnPlayerPing(const char* nick, int32_t value) {
    std::lock_guard<std::mutex> lock(m_PlayersLock);
    // Stores the latest value from either latency callback; a nick not in the list yet gains an
    // entry.
    m_Players[nick] = value;
    m_PlayersChanged = 1;
}

void CGameSpyInterface::OnNickProblem(int32_t flag, const char* nick) {
    AddStatusLine(std::string(nick) + " " + SysString(flag ? kTextNickTaken : kTextNickBad));
    // The same state as after a failed connect.
    m_State = 3;
}

void CGameSpyInterface::OnConnectResult(int32_t success) {
    AddStatusLine(SysString(success ? kTextConnected : kTextConnectFailed));
    m_State = success == 1 ? 2 : 3;
}

void CGameSpyInterface::OnRoomPlayer(int32_t value, const char* nick) {
    // An empty nick reports an empty room, so this test must come before the value test, which
    // would otherwise return without a line.
    if (!nick || !*nick) {
        AddStatusLine(SysString(kTextRoomEmpty));
        return;
    }
    if (value == 0) return;
    // Pumping runs other handlers, and those lock the players list. The mutex is not recursive, so
    // it may be taken only after both pumps.
    Lobby_Pump();
    LobbyKit_RequestPlayerInfo(m_Peer, nick);
    Lobby_Pump();
    {
        std::lock_guard<std::mutex> lock(m_PlayersLock);
        m_Players[nick] = 0;
        m_PlayersChanged = 1;
    }
    AddStatusLine(std::string(nick) + " " + SysString(kTextRoomPlayer));
}

// Applies one change to the games list: kind 3 empties it, 0 adds, 1 updates and 2 removes. Other
// kinds only set the change mark.
void CGameSpyInterface::OnGameListUpdate(int32_t kind, const char* name, uint32_t handle, int32_t staging) {
    std::lock_guard<std::mutex> lock(m_GamesLock);
    std::string plain = name ? name : "";
    const int32_t port = CutPortSuffix(&plain, m_Port);
    // Searches m_Games and must be called with the games lock held, as it is throughout this
    // method.
    auto byHandle = [this, handle] {
        for (auto it = m_Games.begin(); it != m_Games.end(); ++it)
            if (it->handle == handle) return it;
        return m_Games.end();
    };
    if (kind == 3) {
        m_Games.clear();
    } else if (kind == 0) {
        // Entries with the same name go first, so a game that reappears under a new handle
        // replaces its old entry. Erase returns the next position, so only the other branch steps
        // on.
        for (auto it = m_Games.begin(); it != m_Games.end();) it = it->name == plain ? m_Games.erase(it) : it + 1;
        // A handle still listed here belongs to an entry with another name; that entry stays and
        // no second one is added.
        if (byHandle() == m_Games.end()) {
            LobbyGameEntry entry;
            entry.handle = handle;
            entry.name = plain;
            entry.staging = staging;
            entry.port = port;
            FillFromKit(&entry);
            m_Games.push_back(entry);
        }
    } else if (kind == 1) {
        const auto it = byHandle();
        if (it != m_Games.end()) {
            // An update without a name removes the game. The test uses the name after the port was
            // cut off, so a bare port suffix counts as no name.
            if (plain.empty()) {
                m_Games.erase(it);
            } else {
                it->name = plain;
                it->staging = staging;
                it->port = port;
                FillFromKit(&*it);
            }
        }
    } else if (kind == 2) {
        const auto it = byHandle();
        // An unknown handle is ignored, since a removal may name a game that is not listed.
        if (it != m_Games.end()) m_Games.erase(it);
    }
    m_GamesChanged = 1;
}
