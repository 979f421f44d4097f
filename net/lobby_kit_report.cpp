// The lobby kit's calls outside a peer object: the availability check, reporting a hosted
// game and the query of a listed game's keys.
#include <chrono>
#include <memory>

#include "net/lobby_kit.h"
#include "net/lobby_kit_local.h"
#include "net/lobby_wire.h"

// Makes three kinds of blocking call to the lobby service, each over its own HTTP handle and none
// needing a peer object. A hosted game's report lives in a heap object: starting sends it once and
// hands the object to the caller, pumping sends it again when the interval has passed, and
// stopping withdraws and deletes it. First send and renewal share one function, told apart by
// whether the service has given an id yet. The availability check leaves its result in a file-wide
// value for the poll, while the query hands its lines straight to a callback.
struct LobbyKitReport {
    LobbyHttp http;
    std::string game, key;
    std::function<std::string(int32_t)> serverKey;
    std::string id;  // the service's report id
    int64_t lastMs = 0;
};

namespace {

int32_t sAvailability = 0;

// Steady time, so a change of the system clock neither hurries nor delays a renewal.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sends the report (first or renewal); false when the service does not take it.
bool SendReport(LobbyKitReport* report) {
    // Asked anew at each send, so a changed name or port reaches the service with the next
    // renewal.
    const std::string name = report->serverKey ? report->serverKey(1) : std::string();
    const std::string port = report->serverKey ? report->serverKey(4) : std::string();
    LobbyAnswer answer;
    if (!LobbyHttp_Call(&report->http, "report",
                        lobbywire::Form({{"game", report->game},
                                         {"key", report->key},
                                         {"name", name.substr(0, kLobbyKitMaxName)},
                                         {"port", port},
                                         {"report", report->id.empty() ? std::string("0") : report->id}}),
                        kLobbyKitCallMs, &answer))
        return false;
    // The first field can be read unchecked: a successful call guarantees a status line with at
    // least one field.
    if (answer[0][0] != "ok" || answer[0].size() != 2 || !LobbyField_Text(answer[0][1], 64) || answer[0][1].empty()) {
        LobbyKit_LogDropped("report", "status");
        return false;
    }
    report->id = answer[0][1];
    // Set only on success, so after a failed renewal the next pump tries again at once.
    report->lastMs = NowMs();
    return true;
}

}  // namespace

// Returns only once the result is set, so the poll gives 0 only before the first start.
void LobbyKit_AvailabilityStart(const char* game) {
    LobbyHttp http;
    LobbyAnswer answer;
    int32_t value = 0;
    const bool answered = game && LobbyHttp_Call(&http, "available", lobbywire::Form({{"game", game}}),
                                                 kLobbyKitCallMs, &answer);
    if (answered && answer[0][0] == "ok" && answer[0].size() == 2 && LobbyField_Number(answer[0][1], 1, 2, &value))
        sAvailability = value;
    else
        sAvailability = 2;
}

int32_t LobbyKit_AvailabilityPoll() { return sAvailability; }

LobbyKitReport* LobbyKit_StartReporting(int32_t queryPort, const char* game, const char* key,
                                        std::function<std::string(int32_t)> serverKey) {
    if (!game || !key) return nullptr;
    auto report = std::make_unique<LobbyKitReport>();
    if (!report->http.Usable()) return nullptr;
    report->game = game;
    report->key = key;
    report->serverKey = std::move(serverKey);
    // On refusal the unique_ptr frees the report; otherwise the caller owns it until
    // LobbyKit_StopReporting.
    if (!SendReport(report.get())) return nullptr;
    return report.release();
}

int32_t LobbyKit_PumpReporting(LobbyKitReport* report) {
    if (!report) return 1;
    // With the last success at 10000, a pump at 14999 returns 0 without a call and one at 15000
    // renews.
    if (NowMs() - report->lastMs < kLobbyKitReportMs) return 0;
    return SendReport(report) ? 0 : 1;
}

void LobbyKit_StopReporting(LobbyKitReport* report) {
    if (!report) return;
    LobbyAnswer answer;
    // The result is ignored: the report is freed either way, and the service drops an unrenewed
    // one by itself.
    LobbyHttp_Call(&report->http, "unreport", lobbywire::Form({{"report", report->id}}), kLobbyKitCallMs, &answer);
    delete report;
}

int32_t LobbyKit_QueryServer(const char* game, const char* key, int32_t queryPort, uint32_t gameHandle,
                             const std::function<void(int32_t, const char*)>& answerKey) {
    if (!game || !key) return 1;
    LobbyHttp http;
    LobbyAnswer answer;
    if (!LobbyHttp_Call(&http, "query",
                        lobbywire::Form({{"game", game}, {"key", key}, {"id", std::to_string(gameHandle)}}),
                        kLobbyKitCallMs, &answer) ||
        answer[0][0] != "ok")
        return 1;
    for (size_t i = 1; i < answer.size(); ++i) {
        const auto& f = answer[i];
        int32_t number = 0;
        if (f.size() != 3 || f[0] != "key" || !LobbyField_Number(f[1], 0, 255, &number) ||
            !LobbyField_Text(f[2], static_cast<size_t>(kLobbyKitMaxName))) {
            LobbyKit_LogDropped("query", "bad key line");
            continue;
        }
        // "key 4 6500" calls answerKey(4, "6500"); the pointer is valid only during the callback.
        if (answerKey) answerKey(number, f[2].c_str());
    }
    // Skipped lines still count as success, so 0 does not promise that a given key was delivered.
    return 0;
}
