// The lobby kit's HTTP calls: one POST per call with a time limit and an answer size limit,
// and the checks every answer field passes before the kit uses it.
#include <arpa/inet.h>

#include <algorithm>
#include <mutex>

#include "net/lobby_kit.h"
#include "net/lobby_kit_local.h"
#include "net/lobby_wire.h"
#include "platform/http/http_libs.h"
#include "shell/debug_log.h"

namespace {

// Never destroyed: the lobby client's global object may still call at exit.
std::string& Endpoint() {
    static auto* endpoint = new std::string("http://127.0.0.1:28910");
    return *endpoint;
}

size_t CollectAnswer(char* data, size_t size, size_t count, void* user) {
    auto* text = static_cast<std::string*>(user);
    const size_t bytes = size * count;
    if (text->size() + bytes > lobbywire::kMaxMessageBytes) return 0;  // too long: the call fails
    text->append(data, bytes);
    return bytes;
}

}  // namespace

void LobbyKit_SetEndpoint(const std::string& url) {
    Endpoint() = url;
    while (!Endpoint().empty() && Endpoint().back() == '/') Endpoint().pop_back();
}

LobbyHttp::LobbyHttp() {
    const plat::HttpLibs* lib = plat::Http_Libs();
    curl = lib ? lib->curl_easy_init() : nullptr;
}

// A handle exists only when the library was loaded.
LobbyHttp::~LobbyHttp() {
    const plat::HttpLibs* lib = plat::Http_Libs();
    if (multi) {
        if (busy) lib->curl_multi_remove_handle(static_cast<CURLM*>(multi), static_cast<CURL*>(curl));
        lib->curl_multi_cleanup(static_cast<CURLM*>(multi));
    }
    if (curl) lib->curl_easy_cleanup(static_cast<CURL*>(curl));
}

void LobbyKit_LogDropped(const char* op, const char* why) { DebugLog("Lobby: dropped an answer of %s (%s)", op, why); }

namespace {

// Sets a call up on the handle: the body and answer live in `http` until the call ends.
void Prepare(LobbyHttp* http, const char* op, std::string body, int32_t timeoutMs) {
    const plat::HttpLibs* lib = plat::Http_Libs();
    CURL* curl = static_cast<CURL*>(http->curl);
    http->op = op;
    http->url = Endpoint() + "/lobby/" + op;
    http->body = std::move(body);
    http->text.clear();
    lib->curl_easy_setopt(curl, CURLOPT_URL, http->url.c_str());
    lib->curl_easy_setopt(curl, CURLOPT_POST, 1L);
    lib->curl_easy_setopt(curl, CURLOPT_POSTFIELDS, http->body.c_str());
    lib->curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(http->body.size()));
    lib->curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    lib->curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
    lib->curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib->curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectAnswer);
    lib->curl_easy_setopt(curl, CURLOPT_WRITEDATA, &http->text);
}

// The end of a call: false (logged) without an answer of status 200, else its lines.
bool Finish(LobbyHttp* http, CURLcode code, LobbyAnswer* answer) {
    const plat::HttpLibs* lib = plat::Http_Libs();
    CURL* curl = static_cast<CURL*>(http->curl);
    if (code != CURLE_OK) {
        DebugLog("Lobby: %s got no answer (%s)", http->op.c_str(), lib->curl_easy_strerror(code));
        return false;
    }
    curl_off_t micros = 0;
    lib->curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME_T, &micros);
    http->lastCallMs = static_cast<int32_t>(std::min<curl_off_t>(micros / 1000, 600000));
    long status = 0;
    lib->curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        DebugLog("Lobby: %s answered with status %ld", http->op.c_str(), status);
        return false;
    }
    return LobbyAnswer_Read(http->text, http->op.c_str(), answer);
}

}  // namespace

bool LobbyHttp_Call(LobbyHttp* http, const char* op, const std::string& body, int32_t timeoutMs, LobbyAnswer* answer) {
    answer->clear();
    if (!http->curl || http->busy) return false;
    Prepare(http, op, body, timeoutMs);
    return Finish(http, plat::Http_Libs()->curl_easy_perform(static_cast<CURL*>(http->curl)), answer);
}

bool LobbyHttp_Start(LobbyHttp* http, const char* op, const std::string& body, int32_t timeoutMs) {
    if (!http->curl || http->busy) return false;
    const plat::HttpLibs* lib = plat::Http_Libs();
    if (!http->multi) http->multi = lib->curl_multi_init();
    if (!http->multi) return false;
    Prepare(http, op, body, timeoutMs);
    if (lib->curl_multi_add_handle(static_cast<CURLM*>(http->multi), static_cast<CURL*>(http->curl)) != CURLM_OK) return false;
    http->busy = true;
    return true;
}

int32_t LobbyHttp_Poll(LobbyHttp* http, LobbyAnswer* answer) {
    if (!http->busy) return -1;
    const plat::HttpLibs* lib = plat::Http_Libs();
    CURLM* multi = static_cast<CURLM*>(http->multi);
    int running = 0;
    lib->curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = lib->curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        const CURLcode code = msg->data.result;
        lib->curl_multi_remove_handle(multi, static_cast<CURL*>(http->curl));
        http->busy = false;
        answer->clear();
        return Finish(http, code, answer) ? 1 : -1;
    }
    return 0;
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
    in_addr a{};
    return address.size() <= 15 && inet_pton(AF_INET, address.c_str(), &a) == 1;
}

bool LobbyField_Number(const std::string& text, int64_t lo, int64_t hi, int32_t* out) {
    int64_t v = 0;
    if (!lobbywire::Number(text, lo, hi, &v)) return false;
    *out = static_cast<int32_t>(v);
    return true;
}
