// The lobby kit's HTTP calls: one POST per call with a time limit and an answer size limit,
// and the checks every answer field passes before the kit uses it.
#include <algorithm>

#include "net/lobby_kit.h"
#include "net/lobby_kit_local.h"
#include "net/lobby_wire.h"
#include "platform/peer/tcp_query.h"
#include "shell/debug_log.h"

namespace {

// Never destroyed: the lobby client's global object may still call at exit.
std::string& Endpoint() {
    static auto* endpoint = new std::string("http://127.0.0.1:28910");
    return *endpoint;
}

}  // namespace

void LobbyKit_SetEndpoint(const std::string& url) {
    Endpoint() = url;
    while (!Endpoint().empty() && Endpoint().back() == '/') Endpoint().pop_back();
}

void LobbyKit_LogDropped(const char* op, const char* why) { DebugLog("Lobby: dropped an answer of %s (%s)", op, why); }

namespace {

std::string CallUrl(const char* op) { return Endpoint() + "/lobby/" + op; }

// The end of a call: false (logged) without an answer of status 200, else its lines.
bool Finish(LobbyHttp* http, const plat::HttpResult& result, LobbyAnswer* answer) {
    if (!result.answered) {
        DebugLog("Lobby: %s got no answer (%s)", http->op.c_str(), result.error.c_str());
        return false;
    }
    // The time in flight leaves out the caller's absences: it tells of the line, not of the
    // caller busy elsewhere.
    http->lastCallMs = result.elapsedMs;
    if (result.status != 200) {
        DebugLog("Lobby: %s answered with status %ld", http->op.c_str(), result.status);
        return false;
    }
    return LobbyAnswer_Read(result.body, http->op.c_str(), answer);
}

}  // namespace

bool LobbyHttp_Call(LobbyHttp* http, const char* op, const std::string& body, int32_t timeoutMs, LobbyAnswer* answer) {
    answer->clear();
    plat::HttpResult result;
    http->op = op;
    if (!http->post.Post(CallUrl(op), body, timeoutMs, lobbywire::kMaxMessageBytes, &result)) return false;
    return Finish(http, result, answer);
}

bool LobbyHttp_Start(LobbyHttp* http, const char* op, const std::string& body, int32_t timeoutMs) {
    http->op = op;
    return http->post.Start(CallUrl(op), body, timeoutMs, lobbywire::kMaxMessageBytes);
}

int32_t LobbyHttp_Poll(LobbyHttp* http, LobbyAnswer* answer) {
    if (!http->post.Busy()) return -1;
    plat::HttpResult result;
    if (!http->post.Poll(&result)) return 0;
    answer->clear();
    return Finish(http, result, answer) ? 1 : -1;
}

bool LobbyAnswer_Read(std::string_view text, const char* op, LobbyAnswer* answer) {
    answer->clear();
    std::vector<std::string_view> lines;
    if (text.size() > lobbywire::kMaxMessageBytes || !lobbywire::Lines(text, &lines)) {
        LobbyKit_LogDropped(op, "too long");
        return false;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> fields;
        if (!lobbywire::Fields(lines[i], &fields) || fields.empty()) {
            LobbyKit_LogDropped(op, "malformed line");
            if (i == 0) return false;  // without its status line the answer is useless
            continue;
        }
        answer->push_back(std::move(fields));
    }
    if (answer->empty()) {
        LobbyKit_LogDropped(op, "no status line");
        return false;
    }
    return true;
}

bool LobbyField_Text(const std::string& text, size_t maxBytes) {
    if (text.size() > maxBytes) return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

bool LobbyField_Nick(const std::string& nick) {
    return !nick.empty() && LobbyField_Text(nick, static_cast<size_t>(kLobbyKitMaxNick));
}

bool LobbyField_Address(const std::string& address) {
    return address.size() <= 15 && plat::IsDottedAddress(address);
}

bool LobbyField_Number(const std::string& text, int64_t lo, int64_t hi, int32_t* out) {
    int64_t v = 0;
    if (!lobbywire::Number(text, lo, hi, &v)) return false;
    *out = static_cast<int32_t>(v);
    return true;
}
