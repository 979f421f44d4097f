// Hosting, joining and closing a session, and the join record's test.
#include "net/session_join.h"

#include <cstring>

#include "net/connection_page.h"
#include "net/connection_page_local.h"
#include "net/front_end_services.h"
#include "net/lobby_client.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "net/net_stats.h"
#include "net/qo_peer.h"
#include "render/string_files.h"
#include "shell/byte_io.h"
#include "shell/entry.h"

namespace {

// Opens, joins and closes sessions, and makes sure both ends run the same build and language. A
// joiner first checks the version at the end of the session's name, then sends a record of magic
// and version word, which Multi_CheckJoinUserData compares on the host. The hosting and joining
// paths change gNetState's session flags only once the transport accepts; sessionKind becomes 1
// for a host and 2 for a joiner.
constexpr int32_t kTextWrongVersion = 5170;

}  // namespace

// Only the low 24 bits of the hash are kept, to leave room for the language. With language 'E'
// (0x45) and a hash of 0x1A2B3C4D the word is 0x452B3C4D. It can come out negative, which is
// harmless because it is only compared for equality.
int32_t Multi_JoinVersionWord() {
    uint32_t hash = 2166136261u;  // FNV-1a over the version string
    for (const char* c = kSessionVersionString; *c; ++c) hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(gLanguage)) << 24 | (hash & 0xFFFFFFu));
}

JoinUserData Multi_MakeJoinUserData() { return JoinUserData{kJoinMagic, Multi_JoinVersionWord()}; }

uint32_t Multi_CheckJoinUserData(uint32_t size, const void* data) {
    // The whole record must be there before its words are read.
    if (size < sizeof(JoinUserData) || !data) return 1;
    // Reads exactly 8 bytes however long the record is, in the order Multi_JoinSession writes
    // them.
    ByteReader r(static_cast<const uint8_t*>(data), sizeof(JoinUserData));
    const uint32_t magic = r.u32();
    const int32_t version = r.i32();
    return magic == kJoinMagic && version == Multi_JoinVersionWord() ? 0 : 1;
}

bool Multi_SessionNameHasVersion(const char* name) {
    const size_t n = sizeof kSessionVersionString - 1;
    const size_t length = std::strlen(name);
    // The version string has 12 characters, so for "Den VX5150 1.60K" (16) the tail starts at
    // offset 4 and matches. A shorter name is compared whole, which keeps the pointer inside it.
    const char* tail = length >= n ? name + (length - n) : name;
    return std::strcmp(tail, kSessionVersionString) == 0;
}

bool CNetworkConnectionPage::HostSession() {
    const int32_t result = qoPeer_HostSession(gNetSessionName, gNetPlayerName, gNetPasswordText,
                                              static_cast<uint16_t>(gNetPort), false);
    if (result < 0) return false;
    qoPeer_SetJoinCallback(&Multi_CheckJoinUserData);
    gNetState.isHost = 1;
    gNetState.sessionKind = 1;
    gNetState.sessionOpen = 1;
    gNetState.running = 1;  // the session's messages flow from now on, in the front end too
    return true;
}

bool Multi_HostSessionNat() {
    const std::string resolver = FrontEnd_ResolverAddress(), user = Lobby_ResolverUserSetting();
    const int32_t result = qoPeer_HostSessionNat(gNetSessionName, gNetPlayerName, gNetPasswordText,
                                                 static_cast<uint16_t>(gNetPort), false, true, resolver.c_str(),
                                                 user.c_str());
    if (result < 0) return false;
    gNetState.isHost = 1;
    gNetState.sessionKind = 1;
    gNetState.sessionOpen = 1;
    gNetState.running = 1;  // the session's messages flow from now on, in the front end too
    return true;
}

int Multi_HostThroughResolver() {
    Page_Status(kTextResolverHosting);
    // Must come before hosting, so that the reset cannot undo the flags Multi_HostSessionNat sets
    // on success.
    Multi_ResetNetState();
    if (qoPeer_InitHostingPeer() < 0) {
        if (gNetConnectionPage) gNetConnectionPage->ReleasePage();
        return -1;
    }
    if (Multi_HostSessionNat()) {
        Page_Status(kTextHosting);
        gNetState.isHost = 1;
        if (gNetConnectionPage) gNetConnectionPage->Refresh();
        return 1;
    }
    if (gNetConnectionPage) gNetConnectionPage->SetPageState(kPageLobby);
    Page_Status(kTextResolverHostFailed);
    return -1;
}

bool Multi_JoinSession(int32_t index) {
    const JoinUserData join = Multi_MakeJoinUserData();
    // Names and instances are separate lists, so the index is checked against both before either
    // is read.
    if (index < 0 || static_cast<size_t>(index) >= gSessionNames.size() ||
        static_cast<size_t>(index) >= gSessionInstances.size())
        return false;
    if (!Multi_SessionNameHasVersion(gSessionNames[static_cast<size_t>(index)].c_str())) {
        FrontEnd_AddStatusLine(SysString(kTextWrongVersion));
        return false;
    }
    ByteWriter w;
    w.u32(join.magic);
    w.i32(join.version);
    if (!qoPeer_Connect(gNetPlayerName, gNetPasswordText, gSessionInstances[static_cast<size_t>(index)],
                        static_cast<uint32_t>(w.size()), w.data().data()))
        return false;
    // Reaching this point means only that the request went out; the outcome and the local player
    // id arrive later through Multi_OnConnectResult.
    gNetState.isHost = 0;
    gNetState.sessionKind = 2;
    gNetState.sessionOpen = 1;
    gNetState.running = 1;  // the session's messages flow from now on, in the front end too
    return true;
}

void Multi_CloseSession() {
    if (gNetState.sessionOpen) NetStats_Log();  // while the connections are still there
    FrontEnd_KillTimer(kConnectWaitTimerId);
    Lobby_LeaveRooms();
    // Id 0 marks an empty slot. The id is copied out first because the removal may change the
    // table entry.
    for (int slot = 0; slot < kMaxNetPlayers; ++slot)
        if (const int32_t id = gNetPlayerTable.playerId[slot]; id != 0) Multi_RemovePlayer(id);
    qoPeer_Close();
    gLobbyConnected = 0;
    gLobbyBusy = 0;
    // While this flag is set, Multi_OnPlayerJoining refuses arrivals, so leaving it up would close
    // the next hosted session to everyone.
    gFrontEndClosing = 0;
    gNetState.sessionOpen = 0;
}
