// The lobby service's answers to the event fetch, as the game's lobby client reads them: the
// input is one answer's text, read by the kit and delivered to the client's handlers (chat,
// players, latency, the game list with its port suffix, drops).
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

#include "net/lobby_client.h"
#include "net/lobby_kit.h"
#include "render/string_files.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/lobby_server/lobby_server.h"

namespace {

LobbyServer* sServer = nullptr;

// Logs in to the local server, enters the lobby room and lists its games; the event fetch then
// waits for an hour, so only the fuzzed answers reach the client.
// Each connection takes a nick of its own: the server still holds the ones a fuzzed drop ended.
bool Connect() {
    static int connections = 0;
    LobbyKit_SetPollInterval(0);
    if (!Lobby_Connect(("fuzz" + std::to_string(++connections)).c_str())) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (gGameSpyInterface.m_State == 1 && std::chrono::steady_clock::now() < until) Lobby_Pump();
    if (gGameSpyInterface.m_State != 2 || !Lobby_EnterTitleRoom()) return false;
    Lobby_StartGameListing();
    LobbyKit_SetPollInterval(3600 * 1000);
    Lobby_Pump();
    return true;
}

void Start() {
    if (sServer) return;
    fuzz::Start({});
    LoadSTRINGS();
    sServer = new LobbyServer("vornak", Lobby_KeySetting());
    if (!sServer->Start("127.0.0.1", 0)) abort();
    setenv("VORNAK_LOBBY_URL", ("http://127.0.0.1:" + std::to_string(sServer->Port())).c_str(), 1);
}

// Empties what one answer added, so the lists stay small from input to input.
void ForgetLists() {
    CGameSpyInterface& l = gGameSpyInterface;
    {
        std::lock_guard<std::mutex> lock(l.m_GamesLock);
        l.m_Games.clear();
    }
    {
        std::lock_guard<std::mutex> lock(l.m_PlayersLock);
        l.m_Players.clear();
    }
    {
        std::lock_guard<std::mutex> lock(l.m_ChatLock);
        l.m_ChatLines.clear();
    }
    l.TakeStatusLines();
    Lobby_BuildPlayerLines();
    Lobby_BuildGameLines();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Start();
    if (!gGameSpyInterface.m_Peer || LobbyKit_ConnectionState(gGameSpyInterface.m_Peer) != 1) {
        Lobby_Disconnect();
        if (!Connect()) abort();
    }
    LobbyKit_ReadEventAnswer(gGameSpyInterface.m_Peer, std::string_view(reinterpret_cast<const char*>(data), size));
    Lobby_Pump();
    Lobby_BuildPlayerLines();
    Lobby_BuildGameLines();
    for (size_t i = 0; i < 4; ++i) Lobby_GetGameAddress(static_cast<int32_t>(i));
    ForgetLists();
    return 0;
}
